/*
 * Turns a folder kind number into its display text; any number outside the five kinds, such as the
 * 0 of a fresh summary, gives "Invalid!".
 */
#include "gateway/MessageSummary.h"

namespace missivant {

std::string GetFolderKindName(std::int32_t kind) {
    switch (kind) {
        case kFolderDraft:
            return "Draft";
        case kFolderDeletedItem:
            return "Deleted Item";
        case kFolderInbox:
            return "Inbox";
        case kFolderOutbox:
            return "Outbox";
        case kFolderSentbox:
            return "Sentbox";
        default:
            return "Invalid!";
    }
}

}  // namespace missivant
