// The message search of the Find and Manage window: one pass over each chosen box
// file (Sent Items, Inbox, and the outbox file with the Outbox and Drafts), in file
// order and under the box manager's lock, comparing each row's recipients, sender,
// list texts, message text or time with the search value, and writing every match
// as a message row. Recipient files are opened read-only and shared, never
// created, and named from the message id. Headless; UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "contacts/SearchFilter.h"
#include "contacts/SearchResultsModel.h"

namespace missivant {

class CInboxManager;
class CInboxRow;
class COutboxManager;
class COutboxRow;
class CSentboxManager;
class CSentboxRow;
class IContactLookup;

// What the message search reads. Any pointer may be null: that box is skipped.
struct MessageSearchStores {
    CSentboxManager* sent = nullptr;
    CInboxManager* inbox = nullptr;
    COutboxManager* outbox = nullptr;
    IContactLookup* contacts = nullptr;  // the names of Inbox senders
    std::string dataFolder;
};

// Whether the recipient file of message `messageId` holds a recipient whose number
// is exactly `number`. False when the file is missing or cannot be opened.
bool IsMessageRecipient(const std::string& dataFolder, std::uint32_t messageId, const std::string& number);

// The status text of an outbox row in the results.
std::string OutboxStatusText(const COutboxRow& row);
// The contact id an Inbox sender is looked up by (digits only); below 2: none.
std::uint32_t SenderContactId(const std::string& senderNumber);

CSearchResultRow MakeSentMessageRow(const CSentboxRow& row);
CSearchResultRow MakeInboxMessageRow(const CInboxRow& row, IContactLookup* contacts);
CSearchResultRow MakeOutboxMessageRow(const COutboxRow& row);

// Runs the message search of `filter` into `sink`. True.
bool SearchMessages(const CSearchFilterParameters& filter, const MessageSearchStores& stores,
                    ISearchResultSink& sink);

}  // namespace missivant
