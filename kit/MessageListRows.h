// The message rows of the folder lists as pure functions of a row: the texts of
// every column (hidden keys included), the image and the keys, plus the thin
// model calls that insert, update and remove a row by its record position. Every
// list that shows messages (Inbox, Outbox, Drafts, Sent Items, Deleted Items)
// fills its columns through these, so they all agree on the column tables of
// FolderListModel.h. UI thread only (the contact lookup is).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/FolderListModel.h"

namespace missivant {

class CInboxManager;
class CInboxRow;
class COutboxManager;
class COutboxRow;
class CSentboxManager;
class CSentboxRow;
class IContactLookup;

// Most characters of a narrow column text that a list shows.
inline constexpr std::size_t kMaxListTextChars = 1022;

// The local weekday ("Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"), a blank and
// the local "%Y/%m/%d %H:%M:%S": the date and time every message view shows.
std::string FormatDayDateTime(std::int64_t t);
// "%04d%02d%02d%02d%02d%02d" of the local time: the Inbox's hidden sort key.
std::string FormatSortKey(std::int64_t t);
// GetSecondsSince2000 without a time zone look-up per call: the local start of 2000
// is computed again only after the zone changed (per thread).
std::int32_t ListSecondsSince2000(std::int64_t t);
// `text` cut to kMaxListTextChars characters (on a character boundary).
std::string CutListText(std::string_view text);

int GetInboxRowImage(const CInboxRow& row);
int GetOutboxRowImage(int lastHttpStatus, int serviceReplyCode);
int GetSentRowImage(const CSentboxRow& row);
int GetSentRowImage(int summaryCode);

// "Status" of a queued row older than a minute: automatic sends leave it alone
// (the send thread sends a row only within 60 s of its queuing); Send/Receive
// stamps it anew and sends it.
inline constexpr char kHeldBackText[] =
    "Not sent within a minute of queuing, so no longer sent automatically: Send/Receive sends it now. Or "
    "Delete, or Double Click to open and re-send.";

// "Status" of an Outbox or Drafts row; `inserted` picks the wording of a new list
// row ("HTTP/Extended Error %d") or of an update ("HTTP Error %d") of an HTTP
// status; a network failure is said in words (GetSendFailureText).
std::string OutboxStatusText(const COutboxRow& row, bool inserted);
// The "To" cell: the entries of the recipients and groups lists (each list as the
// compose window keeps it, entries ended by ";"), trimmed, joined by "; ".
std::string ToColumnText(const std::string& recipients, const std::string& groups);
// The Inbox's "Display Name" of a sender: the contact's display text when the
// sender's contact id (ContactIdFromNumber) is above 1 and names a contact; else empty.
std::string InboxDisplayName(const std::string& senderNumber, IContactLookup& contacts);

// Message text of a row: the UTF-16 text when the row is Unicode (read from
// `dataFolder` for outbox and sent rows), whole; else the narrow text, cut.
std::string InboxMessageColumn(CInboxRow row);
std::string OutboxMessageColumn(COutboxRow row, const std::string& dataFolder);
std::string SentMessageColumn(CSentboxRow row, const std::string& dataFolder);

FolderListRow MakeInboxListRow(const CInboxRow& row, IContactLookup& contacts);
FolderListRow MakeOutboxListRow(const COutboxRow& row, bool inserted, const std::string& dataFolder);
FolderListRow MakeSentListRow(const CSentboxRow& row, const std::string& dataFolder);
FolderListRow MakeDeletedInboxListRow(const CInboxRow& row);

// Lean rows (no texts; position, id, image and the integer sort key of the table:
// the Inbox's local "%Y%m%d%H%M%S", the Outbox's seconds since 2000, the Sent
// Items' server message id) for lists whose model has a text source.
FolderListRow LeanInboxListRow(const CInboxRow& row);
FolderListRow LeanOutboxListRow(const COutboxRow& row, bool inserted);
FolderListRow LeanSentListRow(const CSentboxRow& row);

// The first showing of a folder: empties `list` and puts in every live row of the
// folder, each row going from the file straight into the list (no copy of the folder
// in between) under the manager's lock. Inbox and Sent Items in file order (the
// last record on top); the Outbox's queue by creation time (then message id), the
// newest on top. Return the number of rows put in.
int LoadInboxList(CFolderListModel& list, CInboxManager& inbox, IContactLookup& contacts);
int LoadSentList(CFolderListModel& list, CSentboxManager& sent, const std::string& dataFolder);
int LoadOutboxList(CFolderListModel& list, COutboxManager& outbox, const std::string& dataFolder);

// Text sources of lean message rows: each re-reads the row's record (position and
// message id) under its manager's lock and makes the texts Make*ListRow makes. The
// Inbox's asks `contacts` for the lookup each time (the view may change it).
std::unique_ptr<IListRowTexts> MakeInboxListTexts(CInboxManager& inbox,
                                                  std::function<IContactLookup&()> contacts);
std::unique_ptr<IListRowTexts> MakeOutboxListTexts(COutboxManager& outbox, std::string dataFolder);
std::unique_ptr<IListRowTexts> MakeSentListTexts(CSentboxManager& sent, std::string dataFolder);

// Model calls (list row found by record position, first match wins). A model with
// a text source gets lean rows, one without gets rows that carry their texts.
bool InsertInboxListRow(CFolderListModel& list, const CInboxRow& row, IContactLookup& contacts);
// Image and columns From, Message, Received and Message ID; the display name and
// sort key stay (a lean row takes every text from the record again).
bool UpdateInboxListRow(CFolderListModel& list, const CInboxRow& row);
bool DeleteInboxListRow(CFolderListModel& list, const CInboxRow& row);
bool InsertOutboxListRow(CFolderListModel& list, const COutboxRow& row, const std::string& dataFolder);
bool UpdateOutboxListRow(CFolderListModel& list, const COutboxRow& row, const std::string& dataFolder);
// False for a message id of 0.
bool DeleteOutboxListRow(CFolderListModel& list, const COutboxRow& row);
bool InsertSentListRow(CFolderListModel& list, const CSentboxRow& row, const std::string& dataFolder);
bool InsertDeletedInboxListRow(CFolderListModel& list, const CInboxRow& row);

// The text a forwarded message starts with: "Fwd>>:\r\n" and the text, or the
// text alone when that would be longer than 160 characters.
std::string ForwardText(const std::string& text);

// One line of the Inbox's Copy: "Received" without its weekday, trimmed, "From",
// "Display Name" and "Message", tab-separated, ended by CR LF.
std::string InboxCopyLine(const CFolderListModel& list, int index);

// Send phase of the Outbox's status column: (status text, image).
struct SendPhaseShown {
    std::string status;
    int image;
};
SendPhaseShown SendPhaseDisplay(int phase);

}  // namespace missivant
