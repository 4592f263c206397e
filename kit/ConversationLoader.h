// Loads the items of a conversation with one contact: every live Sent Items row
// that has the contact among its recipients, each followed by the live Inbox
// rows that answer it (same referring batch id, sender number equal to that
// recipient's number exactly). A conversation opened from an Inbox message
// (`shownInboxId` above 0) shows that message too when it answers nothing sent,
// in its place by time. Sent Items and the Inbox are each read once (the
// Inbox rows are indexed by batch id and sender), and the recipient file of every
// live sent row once, under each manager's file lock in turn. UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/ConversationLayout.h"

namespace missivant {

class CSentboxManager;
class CInboxManager;
class CSentboxRow;

struct ConversationLoadResult {
    std::vector<ConversationEntry> items;  // oldest first, not yet cut to 50
    std::int32_t lastInboxId = 0;          // the id of the last answering Inbox row
};

// The text appended to a sent message's text (" :// " and the reply link's online
// text when its options ask for it); empty for none. Null: nothing is appended.
using ReplyLinkSuffix = std::function<std::string(const CSentboxRow& row)>;

ConversationLoadResult LoadConversationItems(CSentboxManager& sentbox, CInboxManager& inbox,
                                             const std::string& messagesFolder, std::int32_t contactId,
                                             const ReplyLinkSuffix& suffix = {},
                                             std::int32_t shownInboxId = 0);

}  // namespace missivant
