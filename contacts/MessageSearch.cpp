/*
 * Searches the box files for messages that meet one criterion and turns each match into a result
 * row of text cells. SearchMessages picks the passes by scope and criterion; a pass walks its file
 * under the manager's lock and tests the raw record image, so that a row object is unpacked for
 * matches alone. The recipient criteria instead gather (id, position) candidates, read the
 * recipient files with the lock released, then take the lock again to reload the rows that
 * matched. In each pass the result rows are written last, when the pass no longer holds its lock.
 */
#include "contacts/MessageSearch.h"

#include <cstring>
#include <utility>
#include <vector>

#include "contacts/SearchMatching.h"
#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "gateway/StatusTexts.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

using namespace search;

// A text field of a record image as the row codecs read it, without a copy when
// the field is UTF-8.
std::string_view FieldView(const std::uint8_t* image, std::size_t offset, std::size_t width,
                           std::string& scratch) {
    const char* p = reinterpret_cast<const char*>(image + offset);
    // A text that fills its field has no terminating zero, so the look for one stops at `width`: a
    // zero at byte 5 gives 5 bytes, none in a field of 20 gives all 20.
    const void* nul = std::memchr(p, 0, width);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : width;
    const std::string_view bytes(p, n);
    // The result points into the image here and into `scratch` below, so it holds only until the
    // image goes or `scratch` is written again. Bytes that are not valid UTF-8 are read as
    // Windows-1252.
    if (IsValidUtf8(bytes)) return bytes;
    scratch = Utf8FromWindows1252(bytes);
    return scratch;
}

// Both ends count: with a range of 100 to 200, the times 100 and 200 match and 201 does not. A
// start after the end matches nothing.
bool InRange(std::int64_t t, const CSearchFilterParameters& f) {
    return f.startTime <= t && t <= f.endTime;
}

std::string Trimmed(const std::string& text) {
    return TrimBlanks(text);
}

// Builds the row that all three boxes share. The record position and the message id travel with
// it, so that a later command can find the stored record again.
CSearchResultRow MessageRow(int image, bool deleted, const char* type, std::string toFrom, std::string group,
                            std::int64_t time, std::string message, std::string status, std::int32_t position,
                            std::int32_t messageId) {
    CSearchResultRow row;
    // The deleted picture takes the place of the box's own, so a deleted message looks the same
    // whichever box it came from; the type cell still names the box.
    row.image = deleted ? resultimage::kDeleted : image;
    row.itemData = static_cast<std::uint32_t>(messageId);
    // Cells are told apart by their place alone, so the order here has to stay in step with the
    // result columns. The first and the last of the ten stay empty.
    row.cells = {std::string(),
                 type,
                 std::move(toFrom),
                 std::move(group),
                 FormatDateTime(time),
                 std::move(message),
                 std::move(status),
                 deleted ? "1" : "0",
                 std::to_string(position),
                 std::string()};
    return row;
}

// Criteria that read the recipient file; the others are decided on the record image.
bool ByRecipient(int criterion) {
    return criterion == kCritSentTo || criterion == kCritSentOrReceived;
}

// The list texts of a row ("To" then "Group", joined).
template <class Record>
std::string_view ListTexts(const std::uint8_t* image, std::string& joined, std::string& scratch) {
    // The first text is copied into `joined` before the second is read, because both reads may use
    // `scratch` and the second would overwrite the first.
    joined.assign(FieldView(image, Record::kRecipientsTextAt, Record::kListTextWidth, scratch));
    joined.append(FieldView(image, Record::kGroupsTextAt, Record::kListTextWidth, scratch));
    return joined;
}

// Decides an outgoing row (Sent Items or outbox file) on its record image for
// criteria 8, 9 and 10.
template <class Record>
bool MatchOutgoingImage(const std::uint8_t* image, const CSearchFilterParameters& filter,
                        const CSearchMatcher& matcher, std::string& joined, std::string& scratch) {
    // The recipient criteria do not get this far: the callers put those rows aside as candidates
    // first. Any other criterion matches nothing.
    switch (filter.criterion) {
        case kCritToGroupText:
            return matcher.Match(ListTexts<Record>(image, joined, scratch));
        case kCritMessageText:
            return matcher.Match(
                FieldView(image, Record::kMessageTextAt, Record::kMessageTextWidth, scratch));
        case kCritDateSent:
            return InRange(GetI64(image + Record::kTimeStampAt), filter);
        default:
            return false;
    }
}

// The rows of a recipient criterion: the candidates (id, record position) whose
// recipient file lists the number are read again at their positions, under the
// owner's lock, which `lock()` takes. The recipient files are read outside it.
template <class Row, class File, class Lock>
void AddRecipientMatches(const std::vector<std::pair<std::uint32_t, std::int32_t>>& candidates,
                         const MessageSearchStores& stores, const std::string& number, File& file, Lock lock,
                         std::vector<Row>& matches) {
    // For a criterion decided on the image there are no candidates, and the lock is not taken a
    // second time.
    if (candidates.empty()) return;
    std::vector<std::pair<std::uint32_t, std::int32_t>> found;
    // Each test opens a file of its own, which is slow for a long list; doing it before `lock()`
    // keeps the box free for other users meanwhile.
    for (const auto& candidate : candidates)
        if (IsMessageRecipient(stores.dataFolder, candidate.first, number)) found.push_back(candidate);
    auto held = lock();
    // The box may have changed while the lock was released, so the row is read afresh by its id
    // and position, and one that cannot be reloaded is left out of the results.
    for (const auto& [id, position] : found) {
        Row row;
        row.messageId = static_cast<std::int32_t>(id);
        row.SetRecordPosition(position);
        if (file.ReloadRow(row)) matches.push_back(std::move(row));
    }
}

void SearchSent(const CSearchFilterParameters& filter, const MessageSearchStores& stores, bool includeDeleted,
                const CSearchMatcher& matcher, CSearchResultWriter& writer) {
    using R = SentboxRecord;
    CSentboxManager& sent = *stores.sent;
    std::vector<CSentboxRow> matches;
    std::vector<std::pair<std::uint32_t, std::int32_t>> candidates;  // criteria 3 and 5
    {
        // The block ends the lock's life before AddRecipientMatches, which takes the same lock
        // itself after reading the recipient files.
        auto lock = sent.LockFile();
        if (!sent.GetFile().IsOpen()) return;
        std::string joined, scratch;
        sent.GetFile().ForEachRecord([&](const std::uint8_t* image, std::int32_t position) {
            // Returning true from the callback goes on to the next record, so each test here skips
            // one record and not the rest of the file.
            if (GetI32(image + R::kPurgedFlagAt) != 0) return true;
            if (GetI32(image + R::kDeletedFlagAt) != 0 && !includeDeleted) return true;
            const std::uint32_t id = GetU32(image + R::kMessageIdAt);
            if (ByRecipient(filter.criterion)) {
                // The image does not settle a recipient criterion, so just the id (which names the
                // recipient file) and the position (for reading the row back) are kept.
                candidates.emplace_back(id, position);
                return true;
            }
            if (!MatchOutgoingImage<R>(image, filter, matcher, joined, scratch)) return true;
            // Unpacking waits until the image has matched, which spares building a row for each
            // record passed over. The position comes from the walk and is set separately.
            CSentboxRow row;
            row.UnpackRecord(image);
            row.SetRecordPosition(position);
            matches.push_back(std::move(row));
            return true;
        });
    }
    // Either this call or the walk fills `matches`, not both: a recipient criterion yields
    // candidates, any other leaves them empty.
    AddRecipientMatches(
        candidates, stores, filter.value, sent.GetFile(), [&sent] { return sent.LockFile(); }, matches);
    for (const CSentboxRow& row : matches) writer.Add(MakeSentMessageRow(row));
}

void SearchInbox(const CSearchFilterParameters& filter, const MessageSearchStores& stores,
                 bool includeDeleted, const CSearchMatcher& matcher, CSearchResultWriter& writer) {
    using R = InboxRecord;
    CInboxManager& inbox = *stores.inbox;
    std::vector<CInboxRow> matches;
    {
        // The lock covers just the walk. The sender names are looked up from the copied rows
        // afterwards, so the contact look-up does not run inside the Inbox lock.
        auto lock = inbox.LockFile();
        if (!inbox.GetFile().IsOpen()) return;
        std::string scratch;
        inbox.GetFile().ForEachRecord([&](const std::uint8_t* image, std::int32_t position) {
            if (GetI32(image + R::kPurgedFlagAt) != 0) return true;
            if (GetI32(image + R::kDeletedFlagAt) != 0 && !includeDeleted) return true;
            bool match = false;
            // The sender's number is in the record, so even "sent or received" is decided here
            // without a recipient file. It goes through the matcher, while the outgoing boxes
            // compare recipient numbers for equality.
            switch (filter.criterion) {
                case kCritReceivedFrom:
                case kCritSentOrReceived:
                    match = matcher.Match(FieldView(image, R::kSenderNumberAt, R::kNumberWidth, scratch));
                    break;
                case kCritMessageText:
                    match = matcher.Match(FieldView(image, R::kMessageTextAt, R::kMessageTextWidth, scratch));
                    break;
                case kCritDateReceived:
                    match = InRange(GetI64(image + R::kTimeStampAt), filter);
                    break;
                default:
                    break;
            }
            if (!match) return true;
            CInboxRow row;
            row.UnpackRecord(image);
            row.SetRecordPosition(position);
            matches.push_back(std::move(row));
            return true;
        });
    }
    for (const CInboxRow& row : matches) writer.Add(MakeInboxMessageRow(row, stores.contacts));
}

void SearchOutbox(const CSearchFilterParameters& filter, const MessageSearchStores& stores,
                  bool includeDeleted, const CSearchMatcher& matcher, CSearchResultWriter& writer) {
    using R = OutboxRecord;
    COutboxManager& outbox = *stores.outbox;
    std::vector<COutboxRow> matches;
    std::vector<std::pair<std::uint32_t, std::int32_t>> candidates;
    {
        // As in SearchSent, this lock must end before AddRecipientMatches takes it again.
        auto lock = outbox.Lock();
        if (!outbox.GetFile().IsOpen()) return;
        std::string joined, scratch;
        outbox.GetFile().ForEachRecord([&](const std::uint8_t* image, std::int32_t position) {
            if (GetI32(image + R::kPurgedFlagAt) != 0) return true;
            if (GetI32(image + R::kDeletedFlagAt) != 0 && !includeDeleted) return true;
            // Accepted by the service: the send thread is about to file it in Sent Items.
            if (GetU32(image + R::kServerMessageIdAt) != 0 && GetI32(image + R::kLastHttpStatusAt) == 200 &&
                GetI32(image + R::kServiceReplyCodeAt) == 0)
                return true;
            // Drafts share this file with the Outbox but have not been sent, so their time stamps
            // must not count as sending dates.
            if (filter.criterion == kCritDateSent && GetI32(image + R::kDraftFlagAt) != 0) return true;
            const std::uint32_t id = GetU32(image + R::kMessageIdAt);
            if (ByRecipient(filter.criterion)) {
                candidates.emplace_back(id, position);
                return true;
            }
            if (!MatchOutgoingImage<R>(image, filter, matcher, joined, scratch)) return true;
            COutboxRow row;
            row.UnpackRecord(image);
            row.SetRecordPosition(position);
            matches.push_back(std::move(row));
            return true;
        });
    }
    AddRecipientMatches(
        candidates, stores, filter.value, outbox.GetFile(), [&outbox] { return outbox.Lock(); }, matches);
    for (const COutboxRow& row : matches) writer.Add(MakeOutboxMessageRow(row));
}

}  // namespace

// Walks the message's recipient file up to the first equal number. The comparison is of whole
// texts with no clean-up, so a number written with a leading "+" does not equal the same digits
// without it. An empty data folder gives false before any path is built.
bool IsMessageRecipient(const std::string& dataFolder, std::uint32_t messageId, const std::string& number) {
    if (dataFolder.empty()) return false;
    CRecipientFile file;
    if (!file.OpenExisting(GetMessagesFolder(dataFolder),
                           MakeRecipientFileName(MakeMessageBaseName(messageId)), true))
        return false;
    CRecipientRecord record;
    for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record))
        if (record.number == number) return true;
    return false;
}

// The HTTP status is judged first, then the service's reply. A status of 503 gives the failure
// words for it or, when there are none, "HTTP/Extended Error 503"; 0 and 200 go on to the reply
// code.
std::string OutboxStatusText(const COutboxRow& row) {
    if (row.lastHttpStatus != 200 && row.lastHttpStatus != 0) {
        if (std::string words = GetSendFailureText(row.lastHttpStatus); !words.empty()) return words;
        return std::string("HTTP/Extended Error ").append(std::to_string(row.lastHttpStatus));
    }
    // An answer that carried neither a batch id nor a reply code sent nothing.
    if (row.sentFlag == 0 && row.serverMessageId == 0 && row.serviceReplyCode == 0) return "Unsent";
    return GetMessageStatusText(row.serviceReplyCode);
}

// Ids 0 and 1 both come back as 0, so a caller has one value to test for "no contact".
std::uint32_t SenderContactId(const std::string& senderNumber) {
    const std::uint32_t id = CContactEntry::CalcContactID(senderNumber);
    return id < 2 ? 0 : id;
}

CSearchResultRow MakeSentMessageRow(const CSentboxRow& row) {
    return MessageRow(resultimage::kSent, row.deletedFlag != 0, "Sentbox", Trimmed(row.recipientsText),
                      row.groupsText, row.timeStamp, row.messageText, GetSentStatusSummaryText(row),
                      row.recordPosition, row.messageId);
}

// The sender shows as the contact's display text when the look-up finds one that is not empty; in
// the other cases, a null `contacts` included, the number itself stays.
CSearchResultRow MakeInboxMessageRow(const CInboxRow& row, IContactLookup* contacts) {
    std::string from = row.senderNumber;
    const std::uint32_t id = SenderContactId(row.senderNumber);
    CContactEntry contact;
    if (id != 0 && contacts && contacts->FindContact(id, contact)) {
        std::string name = contact.GetDisplayText();
        if (!name.empty()) from = std::move(name);
    }
    return MessageRow(resultimage::kInbox, row.deletedFlag != 0, "Inbox", std::move(from), std::string(),
                      row.timeStamp, row.messageText, row.readFlag == 1 ? "Read" : "Unread",
                      row.recordPosition, row.messageId);
}

// The draft flag changes the type text alone; drafts and Outbox rows share one picture.
CSearchResultRow MakeOutboxMessageRow(const COutboxRow& row) {
    return MessageRow(resultimage::kOutbox, row.deletedFlag != 0, row.draftFlag != 0 ? "Draft" : "Outbox",
                      Trimmed(row.recipientsText), row.groupsText, row.timeStamp, row.messageText,
                      OutboxStatusText(row), row.recordPosition, row.messageId);
}

// Runs up to three passes, with results in the order Sent Items, Inbox, outbox file. A null store,
// a box outside the scope or a criterion that does not suit the box skips that pass, and the
// answer is still true.
bool SearchMessages(const CSearchFilterParameters& filter, const MessageSearchStores& stores,
                    ISearchResultSink& sink) {
    // The deleted scope is not a box of its own: it lets deleted rows of the chosen boxes through.
    // Purged rows stay out either way.
    const bool includeDeleted = HasScope(filter.scope, kScopeDeleted);
    CSearchResultWriter writer(sink, kModeMessages, filter.keepResults);
    const CSearchMatcher matcher(filter.valueKind, filter.op, filter.value, filter.caseSensitive);
    const int c = filter.criterion;
    // A criterion may suit both directions: message text and "sent or received" search all the
    // boxes, "date sent" just the outgoing ones, and "received from" and "date received" just the
    // Inbox.
    const bool outgoing = c == kCritSentTo || c == kCritSentOrReceived || c == kCritToGroupText ||
                          c == kCritMessageText || c == kCritDateSent;
    const bool incoming =
        c == kCritReceivedFrom || c == kCritSentOrReceived || c == kCritMessageText || c == kCritDateReceived;
    if (stores.sent && HasScope(filter.scope, kScopeSentbox) && outgoing)
        SearchSent(filter, stores, includeDeleted, matcher, writer);
    if (stores.inbox && HasScope(filter.scope, kScopeInbox) && incoming)
        SearchInbox(filter, stores, includeDeleted, matcher, writer);
    if (stores.outbox && HasScope(filter.scope, kScopeOutboxFile) && outgoing)
        SearchOutbox(filter, stores, includeDeleted, matcher, writer);
    return true;
}

}  // namespace missivant
