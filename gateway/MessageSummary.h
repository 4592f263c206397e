// CMessageSummary: one message of any folder described without regard to its
// folder: the search results hand messages out as summaries, and the display of a
// sent message, the message export and the report printing read them. Value type.
#pragma once

#include <cstdint>
#include <string>

namespace missivant {

// Folder kinds of a summary.
enum FolderKind : std::int32_t {
    kFolderDraft = 1,
    kFolderDeletedItem = 2,
    kFolderInbox = 3,
    kFolderOutbox = 4,
    kFolderSentbox = 5,
};

// "Draft", "Deleted Item", "Inbox", "Outbox", "Sentbox"; "Invalid!" for any other kind.
// The search results map a folder name back to its kind with these same texts.
std::string GetFolderKindName(std::int32_t kind);

class CMessageSummary {
public:
    // Empty texts and 0 in every number.
    void Reset() { *this = CMessageSummary(); }
    std::string GetKindName() const { return GetFolderKindName(folderKind); }

    std::string message;         // the message text
    std::string to;              // recipients text (empty for an Inbox message)
    std::string group;           // groups text
    std::string status;          // status text as the message lists show it
    std::string dateTime;        // date and time as the message lists show them
    std::int64_t timeStamp = 0;  // seconds since 1970
    std::int32_t reserved = 0;
    std::uint32_t messageId = 0;      // the message's local id
    std::int32_t folderKind = 0;      // FolderKind
    std::int32_t searchFlag = 0;      // carried by the search results
    std::int32_t recordPosition = 0;  // of the message's record in its folder file
    std::int32_t openFlag = 0;        // must be 0 for the sent-results command to open it
    std::string from;                 // sender of an Inbox message
};

}  // namespace missivant
