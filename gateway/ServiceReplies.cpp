/*
 * Turns the service's inbox pages and delivery reports into inbox rows and recipient statuses. A
 * page is read header first, then line by line into rows that go to the caller's sink in one call.
 * A report is first reduced to a map from number to status, which is then matched against the sent
 * message's recipient file; the matching records are rewritten and tallied, and the tally gives
 * the summary code. Both readings take a line only up to its line feed, so an unterminated last
 * line is dropped.
 */
#include "gateway/ServiceReplies.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gateway/ReplyFields.h"
#include "gateway/XmlText.h"
#include "platform/TextCodec.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"

namespace missivant {
namespace {

bool IsOneOf(int value, std::initializer_list<int> set) {
    for (const int v : set)
        if (v == value) return true;
    return false;
}

}  // namespace

// An empty count field still succeeds and leaves messageCount as the caller set it, which is why
// the caller passes an empty header.
bool ParseInboxReplyHeader(std::string_view line, CInboxReplyHeader& header) {
    int pos = 0;
    std::string field;
    if (!ExtractNextField(line, '|', pos, field)) return false;
    header.status = ReadDecimalInt(field);
    if (!ExtractNextField(line, '|', pos, field)) return false;
    header.description = field;
    if (!ExtractNextField(line, 0, pos, field)) return false;
    if (!field.empty()) header.messageCount = ReadDecimalInt(field);
    return true;
}

bool ParseInboxLineFields(std::string_view line, InboxLineFields& fields, CLocalDateTimeParser* times) {
    // id|sender| ... text ... |time|receiver|batch|encoding
    const std::size_t s1 = line.find('|');
    if (s1 == std::string_view::npos) return false;
    const std::size_t s2 = line.find('|', s1 + 1);
    if (s2 == std::string_view::npos) return false;
    // Filled from the right: right[0] precedes the encoding and right[3] the time. In
    // "7|44|a|b|T|55|12|7bit" the text lies between s2 and right[3], giving "a|b".
    std::array<std::size_t, 4> right{};  // the last four separators, from the right
    std::size_t end = line.size();
    for (std::size_t& r : right) {
        if (end == 0) return false;
        const std::size_t at = line.rfind('|', end - 1);
        // A separator at or before s2 already belongs to the id or sender, so a line with fewer
        // than six separators is refused.
        if (at == std::string_view::npos || at <= s2) return false;
        r = at;
        end = at;
    }
    const std::string_view id = line.substr(0, s1);
    if (!id.empty()) fields.id = ReadDecimalUInt32(id);
    fields.sender.assign(line.substr(s1 + 1, s2 - s1 - 1));
    fields.text.assign(line.substr(s2 + 1, right[3] - s2 - 1));
    fields.time = 0;
    const std::string_view time = line.substr(right[3] + 1, right[2] - right[3] - 1);
    // "YYYY-MM-DD HH:MM:SS" is exactly 19 characters; any other length leaves the time at 0.
    if (time.size() == 19) fields.time = times ? times->Parse(time) : ParseLocalDateTime(time);
    fields.receiver.assign(line.substr(right[2] + 1, right[1] - right[2] - 1));
    const std::string_view batch = line.substr(right[1] + 1, right[0] - right[1] - 1);
    if (!batch.empty()) fields.referringBatchId = ReadDecimalUInt32(batch);
    const std::string_view encoding = line.substr(right[0] + 1);
    fields.encoding = encoding == "16bit" ? 16 : encoding == "8bit" ? 8 : 7;
    return true;
}

bool ParseInboxLine(std::string_view line, CInboxRow& row, CLocalDateTimeParser* times) {
    InboxLineFields fields;
    if (!ParseInboxLineFields(line, fields, times)) return false;
    // The row keeps the id signed, so one above 2147483647 turns negative.
    row.messageId = static_cast<std::int32_t>(fields.id);
    row.senderNumber = std::move(fields.sender);
    row.messageText = std::move(fields.text);
    // An invalid time leaves the new row's own initial time stamp in place.
    if (fields.time != 0) row.timeStamp = fields.time;
    row.receivingNumber = std::move(fields.receiver);
    row.serverMessageId = fields.referringBatchId;
    row.encoding = fields.encoding;
    return true;
}

bool ParseInboxPage(std::string_view reply, CInboxReplyHeader& header, const IncomingPageSink& store,
                    int& stored, bool* appendFailed) {
    stored = 0;
    if (appendFailed) *appendFailed = false;
    const std::size_t headerEnd = reply.find('\n');
    if (reply.empty() || headerEnd == std::string_view::npos || headerEnd == 0) return false;
    if (!ParseInboxReplyHeader(reply.substr(0, headerEnd), header)) return false;
    // The count only decides whether lines are read at all; it does not limit how many are.
    if (header.messageCount < 1) return true;
    std::vector<CInboxRow> rows;
    // The cap keeps a huge count in the reply from reserving a huge block; the vector still grows
    // beyond 10000 rows if they come.
    rows.reserve(static_cast<std::size_t>(std::min(header.messageCount, 10000)));
    CLocalDateTimeParser times;
    std::size_t start = headerEnd + 1;
    for (std::size_t end; (end = reply.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = reply.substr(start, end - start);
        if (line.empty()) continue;
        CInboxRow row;
        // An unreadable line is skipped without setting appendFailed, and the rest of the page is
        // still read.
        if (!ParseInboxLine(line, row, &times)) continue;
        if (!row.messageText.empty()) {
            const std::u16string text = Utf16FromUtf8(row.messageText);
            // Only when the row accepts the UTF-16 text do the flags change and 16 replace the
            // encoding from the line; otherwise the row goes on as parsed.
            if (!text.empty() && row.SetUnicodeText(text)) {
                row.sideFileFlag = 1;
                row.unicodeFlag = 1;
                row.encoding = 16;
            }
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return true;
    // The bound keeps `stored` within the page even if the sink returns a larger number.
    const std::size_t count = std::min(store(rows), rows.size());
    stored = static_cast<int>(count);
    if (count < rows.size() && appendFailed) *appendFailed = true;
    return true;
}

bool ParseInboxReply(std::string_view reply, CInboxReplyHeader& header, const IncomingRowSink& store,
                     int& stored, bool* appendFailed) {
    // Adapts the row sink to the page sink by stopping at the first refusal. With five rows and
    // the third refused it returns 2, so ParseInboxPage sets stored to 2 and reports the failed
    // append.
    const IncomingPageSink page = [&store](std::vector<CInboxRow>& rows) {
        std::size_t count = 0;
        while (count < rows.size() && store(rows[count])) ++count;
        return count;
    };
    return ParseInboxPage(reply, header, page, stored, appendFailed);
}

bool ParseReportLine(std::string_view line, std::string& number, int& status) {
    int pos = 0;
    std::string field;
    if (!ExtractNextField(line, '|', pos, number)) return false;
    if (!ExtractNextField(line, '|', pos, field)) return false;
    if (!field.empty()) status = ReadDecimalInt(field);
    return true;
}

int ClassifyRecipientStatus(int status) {
    switch (status) {
        case 11:
        case 30:
            return 0;
        case 0:
        case 1:
        case 70:
            return 2;
        case 10:
        case 12:
        case 64:
            return 5;
        case -1:
            return 4;
        default:
            return 1;
    }
}

int ReadStatusReport(std::string_view reply, bool allowConcatenation, StatusReportEntries& out,
                     int& firstLineCode) {
    if (reply.empty()) return 11;
    const std::size_t firstEnd = reply.find('\n');
    if (firstEnd == std::string_view::npos || firstEnd == 0) return 3;
    int pos = 0;
    std::string field;
    const std::string_view first = reply.substr(0, firstEnd);
    // A first line without a '|' keeps -1 and so ends the reading with 5, like any other non-zero
    // code.
    int code = -1;
    if (ExtractNextField(first, '|', pos, field)) code = ReadDecimalInt(field);
    firstLineCode = code;
    if (code != 0) return 5;

    std::size_t start = firstEnd + 1;
    for (std::size_t end; (end = reply.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = reply.substr(start, end - start);
        if (line.empty()) continue;
        std::string number;
        int status = 0;
        // The added "|0" closes the status field when it is the last one: "44|11" becomes
        // "44|11|0".
        if (!ParseReportLine(std::string(line) + "|0", number, status)) continue;
        if (!allowConcatenation) {
            // Here entries counts lines, not distinct numbers: a number listed twice adds 2, while
            // the map keeps only the later status.
            ++out.entries;
            out.statusByNumber[number] = status;
            continue;
        }
        const auto it = out.statusByNumber.find(number);
        if (it == out.statusByNumber.end()) {
            ++out.entries;
            out.statusByNumber.emplace(number, status);
            continue;
        }
        // Merges a further part into the number's status without counting a new entry. 11 then 10
        // gives 10, 10 then 11 stays 10, and 10 then 22 gives 22, which no later part changes.
        int& old = it->second;
        if (status == 11) continue;  // a delivered part leaves what the others said
        if (IsOneOf(old, {22, 31, 32, 33, 50, 51, 52, 53, 54, 56})) continue;  // a failed part stays
        if (IsOneOf(status, {0, 10, 12, 70})) {
            if (old == 11) old = status;  // a part still on its way
        } else {
            old = status;
        }
    }
    return out.entries == 0 ? 11 : 0;
}

void RecipientTally::Count(int status) {
    switch (ClassifyRecipientStatus(status)) {
        case 0:
            ++delivered;
            break;
        case 1:
            ++failed;
            break;
        case 4:
            ++noReport;
            break;
        case 5:
            ++onTheWay;
            break;
        // Of the classes ClassifyRecipientStatus returns, only 2 (pending) lands here.
        default:
            ++other;
            break;
    }
}

// The order of the tests matters. Entries that missed the file and surplus entries are ruled out
// first; with at least one entry, n = 0 therefore ends at 3 before zero counts could match it. Of
// 10 recipients, 7 delivered and 3 failed give 13, while 7 delivered and 3 unreported give 15.
int SummarizeStatusReport(int entries, const RecipientTally& t, int n) {
    if (t.rewrites < entries) return 6;
    if (entries > n) return 3;
    if (t.delivered == n) return 8;
    if (t.failed == n) return 9;
    if (t.other == n) return 10;
    if (t.noReport == n) return 11;
    if (t.onTheWay == n) return 12;
    if (t.delivered > 0) {
        if (t.delivered + t.failed == n) return 13;
        if (t.delivered + t.other == n) return 14;
        if (t.delivered + t.onTheWay == n) return 16;
        return 15;
    }
    if (t.failed > 0) return 17;
    return 18;
}

int ParseStatusReport(std::string_view reply, const CSentboxRow& row, const std::string& dataFolder,
                      int& firstLineCode, bool* recipientFileFailed) {
    if (recipientFileFailed) *recipientFileFailed = false;
    StatusReportEntries report;
    // A non-zero code returns before the recipient file is opened, so the stored statuses stay as
    // they were.
    if (const int early = ReadStatusReport(reply, row.allowConcatenation != 0, report, firstLineCode);
        early != 0)
        return early;

    RecipientTally tally;
    const std::string folder = GetMessagesFolder(dataFolder);
    const std::string name = MakeRecipientFileName(row.SideFileBaseName());
    CRecipientFile reader;
    CRecipientFile writer;
    // One object walks the records while the other writes to the same file.
    if (reader.OpenExisting(folder, name, true) && writer.OpenExisting(folder, name, true)) {
        CRecipientRecord record;
        for (bool more = reader.ReadFirstRecipient(record); more; more = reader.ReadNextRecipient(record)) {
            const auto it = report.statusByNumber.find(record.number);
            // Recipients the report does not name keep their stored status and stay out of the
            // tally.
            if (it == report.statusByNumber.end()) continue;
            record.status = it->second;
            // The class is counted even when the update fails, but rewrites is not, so a failed
            // update can bring rewrites below entries and give summary 6.
            if (writer.UpdateRecipient(record)) ++tally.rewrites;
            tally.Count(record.status);
        }
    } else if (recipientFileFailed) {
        *recipientFileFailed = true;
    }
    return SummarizeStatusReport(report.entries, tally, row.recipientCount);
}

}  // namespace missivant
