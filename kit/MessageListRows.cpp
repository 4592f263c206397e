/*
 * Turns stored message records into list rows in two forms: full rows that carry their cell texts,
 * and lean rows with only position, id, image and an integer key. Loading goes through the insert
 * functions, which pick the form by whether the list model has a text source. The text source
 * classes lock the folder's manager, read a lean row's record again and pass it through the same
 * functions that build full rows, so both forms show the same texts. The record position ties a
 * list row to its record, and the message id confirms that the record there is still the same
 * message.
 */
#include "kit/MessageListRows.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/OutboxManager.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "gateway/StatusTexts.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/InboxFile.h"
#include "storage/InboxRecord.h"
#include "storage/OutboxFile.h"
#include "storage/OutboxRecord.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The result is written into a struct of the caller's own, not the shared buffer of localtime. It
// is zeroed first so that no field is left unset if the conversion fails.
std::tm Local(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The two bytes
// C3 A9 of one accented letter therefore count as 1.
std::size_t CountChars(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string Unsigned(std::uint32_t v) {
    return FormatULong(v);
}

const char* DayName(const std::tm& tm) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};
    return kDays[(tm.tm_wday >= 0 && tm.tm_wday < 7) ? tm.tm_wday : 0];
}

// `text` cut to kMaxListTextChars characters, without a copy.
std::string_view CutListView(std::string_view text) {
    // The view returned points into the caller's string, so it must be used or copied while that
    // string lives. A temporary is fine only within the same full expression.
    if (text.size() <= kMaxListTextChars) return text;  // fewer bytes than the limit: fewer characters
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cut is made at the first byte of the character after the limit, so the last kept
        // character still has all its continuation bytes. Cutting by bytes could leave half a
        // character at the end.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == kMaxListTextChars) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// Writes `value` as `width` digits (zero padded; values out of range are written whole).
void PutDigits(std::string& out, int value, int width) {
    // Only widths 2 and 4 are range checked. A year of 10000 is written with five digits, so a key
    // holding it loses its fixed width but no digit is dropped.
    if (value < 0 || (width == 4 && value > 9999) || (width == 2 && value > 99)) {
        out += std::to_string(value);
        return;
    }
    // The buffer allows a width of at most 4. Digits are filled from the right: 7 with width 2
    // stores '7', then '0' before it, giving "07".
    char buf[4];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

std::string DayDateTimeOf(const std::tm& tm) {
    std::string s;
    // The text is 23 characters for a four-digit year, such as "Thr 2024/03/07 09:05:02".
    // InboxCopyLine relies on the weekday and blank being exactly four characters.
    s.reserve(24);
    s += DayName(tm);
    s += ' ';
    PutDigits(s, tm.tm_year + 1900, 4);
    s += '/';
    PutDigits(s, tm.tm_mon + 1, 2);
    s += '/';
    PutDigits(s, tm.tm_mday, 2);
    s += ' ';
    PutDigits(s, tm.tm_hour, 2);
    s += ':';
    PutDigits(s, tm.tm_min, 2);
    s += ':';
    PutDigits(s, tm.tm_sec, 2);
    return s;
}

// Year first and zero padding make text order equal time order: 2024/03/07 09:05:02 becomes
// "20240307090502". Without the padding, month 10 would sort before month 9.
std::string SortKeyOf(const std::tm& tm) {
    std::string s;
    s.reserve(15);
    PutDigits(s, tm.tm_year + 1900, 4);
    PutDigits(s, tm.tm_mon + 1, 2);
    PutDigits(s, tm.tm_mday, 2);
    PutDigits(s, tm.tm_hour, 2);
    PutDigits(s, tm.tm_min, 2);
    PutDigits(s, tm.tm_sec, 2);
    return s;
}

// The sort key's digits as one number (same order as the text of fixed width).
std::int64_t SortKeyNumber(const std::tm& tm) {
    // The cast comes before the first multiplication so that the whole chain runs in 64 bits. A
    // value such as 20240307090502 is far beyond 32 bits.
    return ((((static_cast<std::int64_t>(tm.tm_year + 1900) * 100 + tm.tm_mon + 1) * 100 + tm.tm_mday) * 100 +
             tm.tm_hour) *
                100 +
            tm.tm_min) *
               100 +
           tm.tm_sec;
}

// Re-reads the record a lean row stands for under the manager's lock.
template <class Row, class Manager>
bool ReloadListRecord(Manager& manager, std::unique_lock<std::recursive_mutex> /*held*/,
                      const FolderListRow& shown, Row& row) {
    // The lock is a by-value parameter, so it is taken before this body runs and held until the
    // read is over. The row is reset because callers pass the same member again and again, and
    // fields of the previous message must not remain.
    row = Row();
    row.messageId = static_cast<std::int32_t>(shown.messageId);
    row.recordPosition = shown.position;
    return manager.GetFile().IsOpen() && manager.GetFile().ReloadRow(row);
}

// Each row's index by its record position; false when two rows share a position.
bool IndexByPosition(const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows,
                     std::unordered_map<std::int32_t, std::size_t>& wanted) {
    wanted.reserve(rows.size());
    // The map can hold just one index per position. With two rows at one position the second would
    // never get its text, so the pass is refused instead.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!wanted.emplace(rows[i].first, i).second) return false;
    return true;
}

// The text of `column` of each of `rows` (position, message id) in one sequential
// pass over the manager's file under its lock: a record gets `text(record)` when a
// row names its position and id. False when the file is closed or two rows share a
// position (the caller then reads row by row).
template <class Row, class Manager, class Text>
bool ColumnInOnePass(Manager& manager, std::unique_lock<std::recursive_mutex> /*held*/,
                     const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows,
                     std::vector<std::string>& texts, Text text) {
    // The lock parameter keeps the manager's file locked for the whole pass, including the calls
    // of `text`.
    auto& file = manager.GetFile();
    if (!file.IsOpen()) return false;
    std::unordered_map<std::int32_t, std::size_t> wanted;
    if (!IndexByPosition(rows, wanted)) return false;
    // A row whose record is not met in the pass keeps this empty text, and the result is still
    // true. False is kept for the cases where the pass was not made at all.
    texts.assign(rows.size(), std::string());
    Row row;
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row)) {
        const auto it = wanted.find(row.recordPosition);
        // The position alone is not enough, since the record there may now belong to another
        // message than the one the list row stands for. Such a record is passed over.
        if (it == wanted.end() || rows[it->second].second != static_cast<std::uint32_t>(row.messageId)) continue;
        texts[it->second] = text(row);
    }
    return true;
}

// Texts of Inbox rows. `row_` is a working record reused by MakeCells, so one object must not
// serve two threads at once. The contact lookup is asked for through a function, because a stored
// reference would keep pointing to an old lookup after a change.
class InboxListTexts final : public IListRowTexts {
public:
    InboxListTexts(CInboxManager& inbox, std::function<IContactLookup&()> contacts)
        : inbox_(inbox), contacts_(std::move(contacts)) {}
    bool MakeCells(const FolderListRow& shown, std::string& cells) override {
        if (!ReloadListRecord(inbox_, inbox_.LockFile(), shown, row_)) return false;
        // The file lock was released when the reload returned, so the contact is looked up and the
        // cells are built without holding it.
        cells = MakeInboxListRow(row_, contacts_()).cells;
        return true;
    }
    bool MakeColumn(const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows, int column,
                    std::vector<std::string>& texts) override {
        // Fetched once for the whole column, so all its names come from the same lookup.
        IContactLookup& contacts = contacts_();
        if (column == inboxcol::kFrom || column == inboxcol::kDisplayName)
            return SenderColumn(rows, column == inboxcol::kDisplayName, contacts, texts);
        return ColumnInOnePass<CInboxRow>(inbox_, inbox_.LockFile(), rows, texts, [&](const CInboxRow& row) {
            // The texts MakeInboxListRow puts in these columns, without the others.
            switch (column) {
                case inboxcol::kFrom:
                    return std::string(CutListView(row.senderNumber));
                case inboxcol::kDisplayName:
                    return std::string(CutListView(InboxDisplayName(row.senderNumber, contacts)));
                case inboxcol::kMessage:
                    // InboxMessageColumn takes its row by value, so it is called only for encoding
                    // 16. A narrow text is cut directly, which spares a copy of the whole record.
                    return row.encoding == 16 ? InboxMessageColumn(row) : std::string(CutListView(row.messageText));
                // A full row is built for one cell here. The text is copied into its own string
                // before the temporary row goes away.
                default:
                    return std::string(MakeInboxListRow(row, contacts).Cell(column));
            }
        });
    }

private:
    // The sender's number (or the name shown for it) of each row, read straight from
    // the record images: a sort by sender need not unpack the message texts.
    bool SenderColumn(const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows, bool names,
                      IContactLookup& contacts, std::vector<std::string>& texts) {
        // Locked here rather than through a parameter, and held until return, because the record
        // images are read directly from the file's walk.
        auto lock = inbox_.LockFile();
        CInboxFile& file = inbox_.GetFile();
        if (!file.IsOpen()) return false;
        std::unordered_map<std::int32_t, std::size_t> wanted;
        if (!IndexByPosition(rows, wanted)) return false;
        texts.assign(rows.size(), std::string());
        // Declared outside the callback so that its storage can be reused from record to record.
        std::string sender;
        file.ForEachRecord([&](const std::uint8_t* image, std::int32_t position) {
            const auto it = wanted.find(position);
            // The id is compared straight from the image, before any field is unpacked. Records
            // that no row asks for cost only a map look-up.
            if (it == wanted.end() ||
                rows[it->second].second != static_cast<std::uint32_t>(GetI32(image + InboxRecord::kMessageIdAt)))
                return true;
            AssignNarrowField(sender, image + InboxRecord::kSenderNumberAt, InboxRecord::kNumberWidth);
            texts[it->second] = names ? std::string(CutListView(InboxDisplayName(sender, contacts)))
                                      : std::string(CutListView(sender));
            return true;
        });
        return true;
    }

    CInboxManager& inbox_;
    std::function<IContactLookup&()> contacts_;
    CInboxRow row_;
};

// Texts of Outbox rows. Unlike the other two sources it must honour the row's variant, since the
// wording of an HTTP error differs between a new and an updated row.
class OutboxListTexts final : public IListRowTexts {
public:
    OutboxListTexts(COutboxManager& outbox, std::string dataFolder)
        : outbox_(outbox), dataFolder_(std::move(dataFolder)) {}
    bool MakeCells(const FolderListRow& shown, std::string& cells) override {
        if (!ReloadListRecord(outbox_, outbox_.Lock(), shown, row_)) return false;
        // Variant 0 is what LeanOutboxListRow stores for an inserted row and 1 for an updated one.
        // The two places must agree on this, or the status wording would change when the text is
        // read later.
        cells = MakeOutboxListRow(row_, shown.variant == 0, dataFolder_).cells;
        return true;
    }
    bool MakeColumn(const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows, int column,
                    std::vector<std::string>& texts) override {
        // The status text depends on the row's variant, which the rows do not carry here.
        if (column == outboxcol::kStatus) return false;
        return ColumnInOnePass<COutboxRow>(outbox_, outbox_.Lock(), rows, texts, [&](const COutboxRow& row) {
            // The `true` has no effect: only the status cell depends on it, and that column was
            // refused above.
            return std::string(MakeOutboxListRow(row, true, dataFolder_).Cell(column));
        });
    }

private:
    COutboxManager& outbox_;
    std::string dataFolder_;
    COutboxRow row_;
};

// Texts of Sent Items rows. No column needs more than the record and the data folder, so
// MakeColumn accepts them all and takes one cell of a full row for each matching record.
class SentListTexts final : public IListRowTexts {
public:
    SentListTexts(CSentboxManager& sent, std::string dataFolder)
        : sent_(sent), dataFolder_(std::move(dataFolder)) {}
    bool MakeCells(const FolderListRow& shown, std::string& cells) override {
        if (!ReloadListRecord(sent_, sent_.LockFile(), shown, row_)) return false;
        cells = MakeSentListRow(row_, dataFolder_).cells;
        return true;
    }
    bool MakeColumn(const std::vector<std::pair<std::int32_t, std::uint32_t>>& rows, int column,
                    std::vector<std::string>& texts) override {
        return ColumnInOnePass<CSentboxRow>(sent_, sent_.LockFile(), rows, texts, [&](const CSentboxRow& row) {
            return std::string(MakeSentListRow(row, dataFolder_).Cell(column));
        });
    }

private:
    CSentboxManager& sent_;
    std::string dataFolder_;
    CSentboxRow row_;
};

}  // namespace

std::string FormatDayDateTime(std::int64_t t) {
    return DayDateTimeOf(Local(t));
}

std::string FormatSortKey(std::int64_t t) {
    return SortKeyOf(Local(t));
}

std::int32_t ListSecondsSince2000(std::int64_t t) {
    // The zone as the last tzset() left it (what the local time conversions use).
    struct Zone {
        long offset;
        int daylight;
        // The comparison of two zones compares these as pointers, not as text. A new pointer with
        // the same name merely causes one more computation.
        const char* names[2];
        bool operator==(const Zone&) const = default;
    };
    thread_local bool known = false;
    thread_local Zone zone{};
    thread_local std::int64_t start = 0;
    // Reading these globals is cheap, and a change in any of them shows that the cached start may
    // no longer hold.
    const Zone now{timezone, daylight, {tzname[0], tzname[1]}};
    if (!known || !(now == zone)) {
        // For time 0 the function gives minus the start of 2000, so negating it gives the start
        // itself. In UTC it gives -946684800, the start becomes 946684800, and a time of 946684860
        // yields 60.
        start = -static_cast<std::int64_t>(GetSecondsSince2000(0));  // mktime: runs tzset()
        // Read again rather than taken from `now`, because the call above may have updated the
        // globals. Keeping the older values would make the next call compute the start again.
        zone = Zone{timezone, daylight, {tzname[0], tzname[1]}};
        known = true;
    }
    // Times before 2000 give negative numbers. The 32-bit result covers about 68 years on either
    // side of the start.
    return static_cast<std::int32_t>(t - start);
}

std::string CutListText(std::string_view text) {
    return std::string(CutListView(text));
}

int GetInboxRowImage(const CInboxRow& row) {
    // Only the value 1 counts as read; any other value of the flag gives the unread image.
    const bool read = row.readFlag == 1;
    // A message id of 0 has its own pair of images, so it is tested before the usual pair is
    // chosen.
    if (row.messageId == 0) return read ? 13 : 12;
    return read ? 0 : 1;
}

int GetOutboxRowImage(int lastHttpStatus, int serviceReplyCode) {
    // A reply code overrides a good HTTP status: status 200 with code 0 gives 9, while 200 with
    // code 5 and 404 with code 0 both give 2. Status 0 counts as no error.
    return (serviceReplyCode == 0 && (lastHttpStatus == 0 || lastHttpStatus == 200)) ? 9 : 2;
}

// Several codes share an image. A code outside 0 to 17, negative ones included, gets the same
// image as codes 3 to 7, so a new code still shows something.
int GetSentRowImage(int code) {
    switch (code) {
        case 0:
            return 11;
        case 1:
            return 6;
        case 2:
            return 5;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            return 7;
        case 8:
            return 3;
        case 9:
            return 2;
        case 10:
        case 11:
        case 12:
        case 14:
            return 9;
        case 13:
        case 15:
            return 4;
        case 16:
            return 8;
        case 17:
            return 2;
        default:
            return 7;
    }
}

int GetSentRowImage(const CSentboxRow& row) {
    return GetSentRowImage(row.statusSummaryCode);
}

std::string OutboxStatusText(const COutboxRow& row, bool inserted) {
    // Tested first, so an expired row shows this text whatever HTTP status or reply code it also
    // holds.
    if (row.IsExpired()) return kHeldBackText;
    if (row.lastHttpStatus == 0 || row.lastHttpStatus == 200) {
        // An answer that carried neither a batch id nor a reply code sent nothing.
        if (row.sentFlag == 0 && row.serverMessageId == 0 && row.serviceReplyCode == 0) return "Unsent";
        // Reply code 0 can still arrive here, when the row is marked as sent or has a server
        // message id.
        return GetMessageStatusText(row.serviceReplyCode);
    }
    // A network failure in words; an HTTP status as the service gave it.
    if (std::string words = GetSendFailureText(row.lastHttpStatus); !words.empty()) return words;
    // Reached only when there are no words for the status. A status of 500 reads "HTTP/Extended
    // Error 500" in a new row and "HTTP Error 500" after an update.
    return (inserted ? "HTTP/Extended Error " : "HTTP Error ") + std::to_string(row.lastHttpStatus);
}

std::string ToColumnText(const std::string& recipients, const std::string& groups) {
    // The compose window keeps each list as it shows it ("Ann; Bob; "): the cell
    // names every entry once, separated like the lists, with no separator at an end.
    std::string text;
    for (const std::string* list : {&recipients, &groups}) {
        std::size_t start = 0;
        // The test includes the end so that a last entry without ";" is seen. For "Ann; Bob; " the
        // starts are 0, 4 and 9; the last piece is only a blank and is dropped, and start 11 ends
        // the loop. An empty list gives one empty piece.
        while (start <= list->size()) {
            std::size_t end = list->find(';', start);
            if (end == std::string::npos) end = list->size();
            const std::string entry = TrimBlanks(std::string_view(*list).substr(start, end - start));
            // The separator goes before an entry and only when something is already there. It is
            // therefore correct across both lists, even if the first one is empty.
            if (!entry.empty()) text.append(text.empty() ? "" : "; ").append(entry);
            start = end + 1;
        }
    }
    return text;
}

std::string InboxDisplayName(const std::string& senderNumber, IContactLookup& contacts) {
    const std::uint32_t id = ContactIdFromNumber(senderNumber);
    // Ids 0 and 1 are not looked up. The empty result leaves the name cell blank, and the sender's
    // number is still shown in its own column.
    if (id <= 1) return {};
    CContactEntry entry;
    if (!contacts.FindContact(id, entry)) return {};
    return ContactDisplayText(entry);
}

// The row is a copy, so fetching the Unicode text does not touch the caller's record. If there is
// no such text, the narrow text is shown instead.
std::string InboxMessageColumn(CInboxRow row) {
    if (row.encoding == 16)
        if (const auto* text = row.GetUnicodeText({})) return Utf8FromUtf16(*text);
    return CutListText(row.messageText);
}

std::string OutboxMessageColumn(COutboxRow row, const std::string& dataFolder) {
    // Either flag is enough to try the Unicode text. When it cannot be had, for example because
    // the lookup in the data folder gives nothing, the row falls back to the narrow text rather
    // than an empty cell.
    if (row.sideFileFlag != 0 || row.unicodeFlag != 0)
        if (const auto* text = row.GetUnicodeText(dataFolder)) return Utf8FromUtf16(*text);
    return CutListText(row.messageText);
}

std::string SentMessageColumn(CSentboxRow row, const std::string& dataFolder) {
    // The same choice as for Outbox rows: Unicode text whole if there is one, else the narrow text
    // cut to the list limit.
    if (row.sideFileFlag != 0 || row.unicodeFlag != 0)
        if (const auto* text = row.GetUnicodeText(dataFolder)) return Utf8FromUtf16(*text);
    return CutListText(row.messageText);
}

FolderListRow MakeInboxListRow(const CInboxRow& row, IContactLookup& contacts) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetInboxRowImage(row));
    const std::tm tm = Local(row.timeStamp);  // once for the date text and the sort key
    const std::string date = DayDateTimeOf(tm);
    const std::string key = SortKeyOf(tm);
    const std::string id = Unsigned(static_cast<std::uint32_t>(row.messageId));
    const std::string name = InboxDisplayName(row.senderNumber, contacts);
    const std::string_view sender = CutListView(row.senderNumber);
    const std::string_view shownName = CutListView(name);
    // `wide` owns the text that `message` may point into, so it must stay alive until the cells
    // are appended. It is left empty for other encodings.
    const std::string wide = row.encoding == 16 ? InboxMessageColumn(row) : std::string();
    const std::string_view message =
        row.encoding == 16 ? std::string_view(wide) : CutListView(row.messageText);
    // Sums the text lengths plus one byte for each of the eight cells, so that the appends need
    // not keep growing the buffer.
    r.cells.reserve(8 + sender.size() + shownName.size() + message.size() + date.size() + id.size() +
                    key.size());
    // The append order is the column order by which cells are later read, so it must match the
    // inboxcol constants. The first two columns have no text.
    r.AppendCell({});
    r.AppendCell({});
    r.AppendCell(sender);
    r.AppendCell(shownName);
    r.AppendCell(message);
    r.AppendCell(date);
    r.AppendCell(id);
    r.AppendCell(key);
    r.hasKey = true;
    // The same digits as the last cell, as a number, so sorting by key agrees with sorting by that
    // text.
    r.key = SortKeyNumber(tm);
    return r;
}

FolderListRow MakeOutboxListRow(const COutboxRow& row, bool inserted, const std::string& dataFolder) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetOutboxRowImage(row.lastHttpStatus, row.serviceReplyCode));
    // Texts stand in the order of the outboxcol constants, the first two empty. The recipients are
    // joined before the cut, so the limit applies to the whole cell. The last text is the same
    // number as the key below.
    r.SetTexts({"", "", CutListText(ToColumnText(row.recipientsText, row.groupsText)),
                OutboxMessageColumn(row, dataFolder), FormatDayDateTime(row.timeStamp),
                OutboxStatusText(row, inserted), Unsigned(static_cast<std::uint32_t>(row.messageId)),
                Unsigned(row.serverMessageId), std::to_string(ListSecondsSince2000(row.timeStamp))},
               OutboxListTable().columns.size());
    r.hasKey = true;
    r.key = ListSecondsSince2000(row.timeStamp);
    return r;
}

FolderListRow MakeSentListRow(const CSentboxRow& row, const std::string& dataFolder) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetSentRowImage(row));
    r.SetTexts(
        {"", "", CutListText(ToColumnText(row.recipientsText, row.groupsText)),
         SentMessageColumn(row, dataFolder), FormatDayDateTime(row.timeStamp), Unsigned(row.serverMessageId),
         Unsigned(static_cast<std::uint32_t>(row.messageId)), CutListText(GetSentStatusSummaryText(row))},
        SentListTable().columns.size());
    r.hasKey = true;
    // Sent rows are keyed by server message id, not by time. Rows with the id 0 all share one key.
    r.key = row.serverMessageId;
    return r;
}

// Needs no contact lookup, so the cell after the sender stays empty. Its key is seconds since 2000
// and not the 14-digit number of Inbox rows, so the two kinds of key cannot be compared within one
// list.
FolderListRow MakeDeletedInboxListRow(const CInboxRow& row) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    // Only the read state decides here; a message id of 0 gets no image of its own as it does in
    // GetInboxRowImage.
    r.image = static_cast<std::int16_t>(row.readFlag == 1 ? 0 : 1);
    r.SetTexts(
        {"", "", CutListText(row.senderNumber), "", CutListText(row.messageText),
         FormatDayDateTime(row.timeStamp), "Inbox", Unsigned(static_cast<std::uint32_t>(row.messageId)),
         std::to_string(ListSecondsSince2000(row.timeStamp))},
        DeletedListTable().columns.size());
    r.hasKey = true;
    r.key = ListSecondsSince2000(row.timeStamp);
    return r;
}

// Image and key must be computed as in MakeInboxListRow. Otherwise a list would look or sort
// differently depending on whether its model has a text source.
FolderListRow LeanInboxListRow(const CInboxRow& row) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetInboxRowImage(row));
    r.hasKey = true;
    r.key = SortKeyNumber(Local(row.timeStamp));
    return r;
}

FolderListRow LeanOutboxListRow(const COutboxRow& row, bool inserted) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetOutboxRowImage(row.lastHttpStatus, row.serviceReplyCode));
    r.hasKey = true;
    r.key = ListSecondsSince2000(row.timeStamp);
    // The wording cannot be worked out from the record later, so it is remembered here for the
    // text source.
    r.variant = inserted ? 0 : 1;
    return r;
}

FolderListRow LeanSentListRow(const CSentboxRow& row) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(GetSentRowImage(row));
    r.hasKey = true;
    r.key = row.serverMessageId;
    return r;
}

// The returned object keeps a reference to the manager, which must outlive it. The same holds for
// the two factories below.
std::unique_ptr<IListRowTexts> MakeInboxListTexts(CInboxManager& inbox,
                                                  std::function<IContactLookup&()> contacts) {
    return std::make_unique<InboxListTexts>(inbox, std::move(contacts));
}

std::unique_ptr<IListRowTexts> MakeOutboxListTexts(COutboxManager& outbox, std::string dataFolder) {
    return std::make_unique<OutboxListTexts>(outbox, std::move(dataFolder));
}

std::unique_ptr<IListRowTexts> MakeSentListTexts(CSentboxManager& sent, std::string dataFolder) {
    return std::make_unique<SentListTexts>(sent, std::move(dataFolder));
}

namespace {

// Empties `list` and puts in every live row of the manager's file through `insert`,
// under the file's lock; gives the number put in.
template <class Row, class Manager, class Insert>
int LoadLiveRows(CFolderListModel& list, Manager& manager, Insert insert) {
    // Cleared before the file is checked, so a closed file leaves an empty list and not the rows
    // of an earlier showing.
    list.Clear();
    int count = 0;
    // Held through the whole loop, so each insert also runs under the lock and the records cannot
    // shift between reads.
    auto lock = manager.LockFile();
    auto& file = manager.GetFile();
    if (!file.IsOpen()) return 0;
    Row row;
    // A purged record has its deleted flag set too.
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
        if (row.deletedFlag == 0 && insert(row)) ++count;
    return count;
}

}  // namespace

// Each record is inserted on top of the previous one: records A, B, C in the file show as C, B, A.
int LoadInboxList(CFolderListModel& list, CInboxManager& inbox, IContactLookup& contacts) {
    return LoadLiveRows<CInboxRow>(
        list, inbox, [&](const CInboxRow& row) { return InsertInboxListRow(list, row, contacts); });
}

int LoadSentList(CFolderListModel& list, CSentboxManager& sent, const std::string& dataFolder) {
    return LoadLiveRows<CSentboxRow>(
        list, sent, [&](const CSentboxRow& row) { return InsertSentListRow(list, row, dataFolder); });
}

int LoadOutboxList(CFolderListModel& list, COutboxManager& outbox, const std::string& dataFolder) {
    list.Clear();
    // Held to the end, so that the keys, the queue entries and the record ids gathered below
    // describe the same state.
    auto lock = outbox.Lock();
    COutboxActiveList& queue = outbox.GetQueue();
    // The queue's own order is its hash order: its entries are ordered by creation
    // time (then id) first.
    struct Queued {
        std::int64_t timeStamp;
        std::int32_t messageId;
    };
    std::vector<Queued> order;
    {
        // The keys are copied first, and each is then looked up for its time. An id without an
        // entry is simply left out.
        const std::vector<std::uint32_t> ids = queue.GetKeys();
        order.reserve(ids.size());
        COutboxQueueEntry entry;
        for (const std::uint32_t id : ids)
            if (queue.LookupEntry(id, entry)) order.push_back({entry.timeStamp, entry.messageId});
    }
    // Oldest first, because later inserts land on top. The id settles equal times: (100, id 7),
    // (100, id 9) and (90, id 12) sort as 12, 7, 9 and show as 9, 7, 12. Without it, such messages
    // could change places between loads.
    std::sort(order.begin(), order.end(), [](const Queued& a, const Queued& b) {
        return a.timeStamp != b.timeStamp ? a.timeStamp < b.timeStamp : a.messageId < b.messageId;
    });
    // A lean row needs only what the queue's entry holds, once the record at the
    // entry's position is known to be the message's: one pass over the file gives
    // the message id of every record. A row whose record that pass did not reach,
    // and a row with its texts, is read from the file as the queue's walk reads it.
    std::vector<std::int32_t> recordIds;
    COutboxFile& file = outbox.GetFile();
    // Skipped when rows must carry their texts or the file is closed. The id table then stays
    // empty, the index test below fails for all entries, and each row is looked up in the queue.
    if (list.HasTextSource() && file.IsOpen())
        file.ForEachRecord([&recordIds](const std::uint8_t* image, std::int32_t) {
            recordIds.push_back(GetI32(image));
            return true;
        });
    int count = 0;
    COutboxQueueEntry entry;
    for (const Queued& queued : order) {
        const auto id = static_cast<std::uint32_t>(queued.messageId);
        // The sorted list keeps only time and id, so the full entry is fetched again here.
        if (!queue.LookupEntry(id, entry)) continue;
        // Records have a fixed size, so a position of 2 * kSize is index 2 in the table. This
        // relies on the pass giving one id per record in file order. A negative position makes a
        // meaningless index, but the sign is tested before it is used.
        const auto index = static_cast<std::size_t>(entry.recordPosition) / OutboxRecord::kSize;
        COutboxRow row;
        if (entry.recordPosition >= 0 && entry.recordPosition % OutboxRecord::kSize == 0 &&
            index < recordIds.size() && recordIds[index] == entry.messageId) {
            // Fills the row from memory, which saves one file read per message. It is done only
            // after the id at that position has matched.
            entry.ApplyTo(row);
        } else if (!queue.Lookup(id, row)) {
            // Neither source could give the row, so it is left out and not counted.
            continue;
        }
        if (InsertOutboxListRow(list, row, dataFolder)) ++count;
    }
    return count;
}

bool InsertInboxListRow(CFolderListModel& list, const CInboxRow& row, IContactLookup& contacts) {
    // A lean row asks for no contact, so loading a large folder does no name look-ups until texts
    // are wanted.
    list.InsertTop(list.HasTextSource() ? LeanInboxListRow(row) : MakeInboxListRow(row, contacts));
    return true;
}

bool UpdateInboxListRow(CFolderListModel& list, const CInboxRow& row) {
    const int index = list.FindByPosition(row.recordPosition);
    if (index < 0) return false;
    if (list.HasTextSource()) {
        // The whole row is replaced, so its sort key follows a changed time stamp as well.
        list.ReplaceRow(index, LeanInboxListRow(row));
        return true;
    }
    list.SetImage(index, GetInboxRowImage(row));
    list.SetCell(index, inboxcol::kFrom, CutListText(row.senderNumber));
    list.SetCell(index, inboxcol::kMessage, InboxMessageColumn(row));
    list.SetCell(index, inboxcol::kReceived, FormatDayDateTime(row.timeStamp));
    list.SetCell(index, inboxcol::kMessageId, Unsigned(static_cast<std::uint32_t>(row.messageId)));
    return true;
}

bool DeleteInboxListRow(CFolderListModel& list, const CInboxRow& row) {
    return list.RemoveByPosition(row.recordPosition);
}

bool InsertOutboxListRow(CFolderListModel& list, const COutboxRow& row, const std::string& dataFolder) {
    // `true` gives the wording of a new row; the update below passes false, so an error text can
    // change its wording after the first update.
    list.InsertTop(list.HasTextSource() ? LeanOutboxListRow(row, true)
                                        : MakeOutboxListRow(row, true, dataFolder));
    return true;
}

bool UpdateOutboxListRow(CFolderListModel& list, const COutboxRow& row, const std::string& dataFolder) {
    const int index = list.FindByPosition(row.recordPosition);
    if (index < 0) return false;
    if (list.HasTextSource()) {
        list.ReplaceRow(index, LeanOutboxListRow(row, false));
        return true;
    }
    FolderListRow r = MakeOutboxListRow(row, false, dataFolder);
    list.SetImage(index, r.image);
    // The loop needs the constants from kTo to kDateSort to be consecutive. The two columns before
    // kTo hold no text and are left alone.
    for (int c = outboxcol::kTo; c <= outboxcol::kDateSort; ++c) list.SetCell(index, c, r.Cell(c));
    return true;
}

bool DeleteOutboxListRow(CFolderListModel& list, const COutboxRow& row) {
    if (row.messageId == 0) return false;
    return list.RemoveByPosition(row.recordPosition);
}

bool InsertSentListRow(CFolderListModel& list, const CSentboxRow& row, const std::string& dataFolder) {
    list.InsertTop(list.HasTextSource() ? LeanSentListRow(row) : MakeSentListRow(row, dataFolder));
    return true;
}

bool InsertDeletedInboxListRow(CFolderListModel& list, const CInboxRow& row) {
    // A full row is inserted here whether or not the list has a text source, as there is no lean
    // form for deleted messages.
    list.InsertTop(MakeDeletedInboxListRow(row));
    return true;
}

std::string ForwardText(const std::string& text) {
    // The prefix has 8 characters, CR and LF included. A text of 152 characters still gets it,
    // while one of 153 would reach 161 and is returned unchanged. Characters are counted, not
    // bytes.
    std::string forward = "Fwd>>:\r\n" + text;
    if (CountChars(forward) > 160) return text;
    return forward;
}

std::string InboxCopyLine(const CFolderListModel& list, int index) {
    std::string_view received = list.GetCell(index, inboxcol::kReceived);
    // Drops the weekday and its blank: "Thr 2024/03/07 09:05:02" leaves "2024/03/07 09:05:02". The
    // length test keeps substr from throwing on a shorter cell, whose field is then empty while
    // the tabs stay in place.
    received = received.size() > 4 ? received.substr(4) : std::string_view{};
    std::string line = TrimBlanks(received);
    // Each cell is copied into the line before the next one is asked for, so no view has to
    // outlive a later GetCell call.
    line += '\t';
    line += list.GetCell(index, inboxcol::kFrom);
    line += '\t';
    line += list.GetCell(index, inboxcol::kDisplayName);
    line += '\t';
    line += list.GetCell(index, inboxcol::kMessage);
    line += "\r\n";
    return line;
}

// Phase 4 shows the same words as an expired row in OutboxStatusText. A phase without a case of
// its own, such as 3, gives an empty text with image 9, the image GetOutboxRowImage uses when
// there is no error.
SendPhaseShown SendPhaseDisplay(int phase) {
    switch (phase) {
        case 1:
            return {"Building message for sending...", 10};
        case 2:
            return {"Sending message...", 5};
        case 4:
            return {kHeldBackText, 2};
        default:
            return {"", 9};
    }
}

}  // namespace missivant
