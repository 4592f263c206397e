// Readers of the service's multi-line replies: the inbox page (a header line
// and one line per message) and the delivery report (a status line and one
// line per recipient and message part), with the summary codes of a sent
// message's delivery outcome. Free functions without state; worker threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/SentboxRow.h"
#include "gateway/XmlText.h"

namespace missivant {

// The first line of an inbox page, "status|description|count", is read into a
// CInboxReplyHeader (InboxManager.h) that the caller makes empty.
// True when the status, the description and the count were read.
bool ParseInboxReplyHeader(std::string_view line, CInboxReplyHeader& header);

// One message line of an inbox page:
// "id|sender|text|time|receiver|referring batch id|encoding".
struct InboxLineFields {
    std::uint32_t id = 0;  // 0 when the field is empty
    std::string sender;
    std::string text;  // UTF-8 as received
    std::string receiver;
    std::int64_t time = 0;  // 0 when the time is not a valid "YYYY-MM-DD HH:MM:SS" local time
    std::uint32_t referringBatchId = 0;
    int encoding = 7;  // 16, 8 or 7
};

// True when all seven fields are present. The id and sender are taken from the
// left and the time, receiver, batch id and encoding from the right, so that a
// message text holding '|' keeps every field in its place.
// `times` (when given) converts the time, caching the local time of each hour.
bool ParseInboxLineFields(std::string_view line, InboxLineFields& fields,
                          CLocalDateTimeParser* times = nullptr);

// One message line into a new inbox row: message id, sender, text (UTF-8 as
// received), time stamp (0 when the time is not valid), receiving number,
// referring batch id and encoding. True when all seven fields were present.
bool ParseInboxLine(std::string_view line, CInboxRow& row, CLocalDateTimeParser* times = nullptr);

// Stores one received row (the inbox manager's AddIncomingRow); false when it could not.
using IncomingRowSink = std::function<bool(CInboxRow& row)>;

// Reads a whole inbox page: the header (false when it cannot be read, or the
// reply is empty or has no first line), then, when the header's count is at
// least 1, every message line that ends with a line feed. Each row with a text
// gets its UTF-16 text and is marked Unicode with encoding 16, and goes to
// `store`; `stored` counts the rows stored. The page stops at the first row that
// cannot be stored (`appendFailed` set), so that no later row is stored past it.
bool ParseInboxReply(std::string_view reply, CInboxReplyHeader& header, const IncomingRowSink& store,
                     int& stored, bool* appendFailed = nullptr);

// Stores the rows of one page at once (the inbox manager's AddIncomingRows) and
// returns how many of them, from the first, were stored.
using IncomingPageSink = std::function<std::size_t(std::vector<CInboxRow>& rows)>;

// The same reading, with the page's rows handed to `store` together, so that they
// reach the file in one write. `appendFailed` is set when `store` stored fewer rows
// than it was given.
bool ParseInboxPage(std::string_view reply, CInboxReplyHeader& header, const IncomingPageSink& store,
                    int& stored, bool* appendFailed = nullptr);

// One recipient line of a delivery report, "number|status|..." (the reader
// appends "|0"): false when either separator is missing; the status stays 0
// when its field is empty.
bool ParseReportLine(std::string_view line, std::string& number, int& status);

// The class of a recipient's delivery status: 0 delivered (11, 30), 2 pending
// (0, 1, 70), 5 on the way to the handset (10, 12, 64), 4 no report yet (-1),
// 1 failed (anything else).
int ClassifyRecipientStatus(int status);

// What a delivery report says, per recipient number.
struct StatusReportEntries {
    std::map<std::string, int> statusByNumber;
    int entries = 0;
};

// Reads a delivery report. Returns 0 when the report's recipient lines were read
// into `out` (at least one), or the summary code that ends the reading at once:
// 11 for an empty reply or a report without entries, 3 for a reply without a
// first line, 5 when the first line's code is not 0. The first line's code goes
// to `firstLineCode` when the reply has one. With `allowConcatenation`, lines of
// the parts of one message to the same number are merged into one entry.
int ReadStatusReport(std::string_view reply, bool allowConcatenation, StatusReportEntries& out,
                     int& firstLineCode);

// The recipients of the sent message whose status the report rewrote, by class.
struct RecipientTally {
    int rewrites = 0;
    int delivered = 0;
    int failed = 0;
    int onTheWay = 0;
    int noReport = 0;
    int other = 0;
    void Count(int status);
};

// The summary code (3, 6, 8..18) of `entries` report entries of which `tally`
// reached the recipient file, for a message of `recipientCount` recipients.
int SummarizeStatusReport(int entries, const RecipientTally& tally, int recipientCount);

// Reads a delivery report for a sent row and rewrites the delivery status of
// each reported recipient in the row's recipient file (msg_<id>.rlst in the
// Messages folder of `dataFolder`). Returns the summary code (3, 5, 6 or 8..18);
// the first line's code goes to `firstLineCode`. `recipientFileFailed` is set
// when the report had entries but the recipient file could not be opened (the
// summary is then 6, as for a report that names unknown numbers).
int ParseStatusReport(std::string_view reply, const CSentboxRow& row, const std::string& dataFolder,
                      int& firstLineCode, bool* recipientFileFailed = nullptr);

}  // namespace missivant
