/*
 * Defines the column tables of the folder views and keeps the rows of one list in shown order.
 * Each row packs its texts into one string with a NUL after every column, so reading a cell means
 * counting separators. A sort asks the table which column holds the key, reads that cell from each
 * row and then moves whole rows, flags included. Two things must stay in step with the rows:
 * selectedCount_, changed wherever a flagged row comes, goes or flips, and the position index,
 * marked dirty when existing rows shift.
 */
#include "shell/kit/FolderListModel.h"

#include <algorithm>
#include <charconv>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

ListTable MakeTable(std::vector<ListColumn> columns, std::vector<ListSortMap> sorts, bool image = true) {
    ListTable t;
    t.columns = std::move(columns);
    t.sorts = std::move(sorts);
    t.imageInColumn0 = image;
    return t;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z and compares bytes as unsigned, so UTF-8 bytes above 127 sort after all ASCII.
// When one text is the start of the other, the shorter comes first: "Re" before "re: hi".
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Skips leading spaces and reads digits up to the first other character: "  42x" gives 42. Text
// without a number, or a number too large for 64 bits, leaves the 0 it started with, so such rows
// sort as zero.
std::int64_t WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

}  // namespace

// The first matching map wins. A column without one is its own key, compared as text: in the
// Inbox, column 5 gives key 7, while column 2 gives key 2.
ListSortMap ListTable::SortFor(int clicked) const {
    for (const auto& s : sorts)
        if (s.clicked == clicked) return s;
    return {clicked, clicked, SortCompare::Text};
}

// The result maps a window column to its table column, and the two differ once a hidden column
// comes earlier. For the Sent table it is 0, 1, 2, 3, 4, 7, so window column 5 shows table column
// 7.
std::vector<int> ListTable::VisibleColumns() const {
    std::vector<int> v;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) v.push_back(static_cast<int>(i));
    return v;
}

const ListTable& InboxListTable() {
    // Built on the first call and kept for the rest of the program, which matters because a model
    // stores only a pointer to its table. The order of the columns must match the numbers in
    // inboxcol, and the sort map uses the same numbers: Received (5) sorts by SortN (7), here as
    // text.
    static const ListTable t = MakeTable({{" ", 24},
                                          {" ", 21},
                                          {"From", 100},
                                          {"Display Name", 150},
                                          {"Message", 400},
                                          {"Received", 170},
                                          {"Message ID", 0},
                                          {"SortN", 0}},
                                         {{5, 7, SortCompare::Text}});
    return t;
}

const ListTable& OutboxListTable() {
    static const ListTable t = MakeTable({{" ", 24},
                                          {" ", 21},
                                          {"To", 100},
                                          {"Message", 200},
                                          {"Created", 170},
                                          {"Status", 120},
                                          {"Message ID", 120},
                                          {"Server Message ID", 120},
                                          {"DateSortID", 0}},
                                         {{4, 8, SortCompare::Numeric}});
    return t;
}

const ListTable& DraftsListTable() {
    // Has the Outbox column order, with the server id in column 7 hidden.
    static const ListTable t = MakeTable({{" ", 24},
                                          {" ", 21},
                                          {"To", 100},
                                          {"Message", 200},
                                          {"Created", 170},
                                          {"Status", 120},
                                          {"Message ID", 120},
                                          {"Server Message ID", 0},
                                          {"DateSort", 0}},
                                         {{4, 8, SortCompare::Numeric}});
    return t;
}

const ListTable& SentListTable() {
    // A click on Sent (4) orders by the hidden server id in column 5 as a number, not by the date
    // text on screen.
    static const ListTable t = MakeTable({{" ", 24},
                                          {" ", 21},
                                          {"To", 100},
                                          {"Message", 200},
                                          {"Sent", 140},
                                          {"Server Msg ID", 0},
                                          {"Internal Msg ID", 0},
                                          {"Message Status (double click the message to see detail)", 400}},
                                         {{4, 5, SortCompare::Numeric}});
    return t;
}

const ListTable& DeletedListTable() {
    static const ListTable t = MakeTable({{" ", 24},
                                          {" ", 21},
                                          {"From", 100},
                                          {"To", 100},
                                          {"Message", 280},
                                          {"Date / Time", 170},
                                          {"Source", 120},
                                          {"Message ID", 120},
                                          {"SortBy", 0}},
                                         {{5, 8, SortCompare::Numeric}});
    return t;
}

const ListTable& TemplatesListTable() {
    // Column 0 holds a name instead of an image, and with no sort maps a click sorts by the
    // clicked column's own text.
    static const ListTable t =
        MakeTable({{"Template Name", 180}, {"Description", 400}, {"TemplateID", 0}}, {}, false);
    return t;
}

const ListTable& RichMessagesListTable() {
    static const ListTable t = MakeTable({{"Lumi-card Name", 600}, {"ID", 0}}, {}, false);
    return t;
}

void FolderListRow::SetTexts(const std::vector<std::string>& texts, std::size_t columnCount) {
    cells.clear();
    // Starts at one byte per column for the terminators, then adds the text lengths. For "a" and
    // "bc" in three columns that is 3 + 3 = 6 bytes, stored as a, NUL, b, c, NUL, NUL.
    std::size_t size = columnCount;
    for (std::size_t i = 0; i < columnCount && i < texts.size(); ++i) size += texts[i].size();
    cells.reserve(size);
    for (std::size_t i = 0; i < columnCount; ++i) {
        if (i < texts.size()) {
            const std::string& t = texts[i];
            // A text never carries the separator.
            for (char c : t) cells.push_back(c == '\0' ? ' ' : c);
        }
        cells.push_back('\0');
    }
}

void FolderListRow::AppendCell(std::string_view text) {
    const std::size_t at = cells.size();
    cells.append(text);
    // Starts at the new text, since replacing from the front would wipe out the separators of the
    // earlier columns.
    for (std::size_t i = at; i < cells.size(); ++i)
        if (cells[i] == '\0') cells[i] = ' ';
    cells.push_back('\0');
}

// Steps over one separator per preceding column. With a, NUL, b, c, NUL, NUL, column 1 starts at
// byte 2 and ends at 4, giving "bc"; a column past the last gives an empty view. The view points
// into `cells` and is valid only until that string changes.
std::string_view FolderListRow::Cell(int column) const {
    std::size_t start = 0;
    for (int i = 0; i < column; ++i) {
        const std::size_t end = cells.find('\0', start);
        if (end == std::string::npos) return {};
        start = end + 1;
    }
    if (start >= cells.size()) return {};
    const std::size_t end = cells.find('\0', start);
    return std::string_view(cells).substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void FolderListRow::SetCell(int column, std::string_view text, std::size_t columnCount) {
    // The texts are copied out first because SetTexts clears the string that the views from Cell
    // point into. A column out of range leaves the texts as they were.
    std::vector<std::string> texts(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i) texts[i] = std::string(Cell(static_cast<int>(i)));
    if (column >= 0 && static_cast<std::size_t>(column) < columnCount)
        texts[static_cast<std::size_t>(column)] = std::string(text);
    SetTexts(texts, columnCount);
}

std::string StatusBarCountText(int rowCount, int selectedCount) {
    // One selected row still shows the row count: (5, 1) gives "5 Items", (1, 0) gives "1 Item"
    // and (5, 2) gives "2 items selected".
    if (selectedCount >= 2)
        return FormatNumberGrouped(static_cast<std::uint32_t>(selectedCount)) + " items selected";
    return std::to_string(rowCount) + (rowCount == 1 ? " Item" : " Items");
}

void CFolderListModel::Clear() {
    rows_.clear();
    selectedCount_ = 0;
    IndexDirty();
}

void CFolderListModel::InsertTop(FolderListRow row) {
    if (row.selected) ++selectedCount_;
    rows_.push_front(std::move(row));
    IndexDirty();
}

void CFolderListModel::Append(FolderListRow row) {
    if (row.selected) ++selectedCount_;
    // Adding at the bottom moves no other row, so a valid index can be extended instead of
    // rebuilt. emplace keeps an entry that is already there, so the topmost row still wins for a
    // repeated position.
    if (indexValid_) index_.emplace(row.position, rows_.size());
    rows_.push_back(std::move(row));
}

void CFolderListModel::InsertAt(int index, FolderListRow row) {
    // A negative index also lands at the bottom, not on top.
    if (index < 0 || index >= GetCount()) {
        Append(std::move(row));
        return;
    }
    if (row.selected) ++selectedCount_;
    rows_.insert(rows_.begin() + index, std::move(row));
    IndexDirty();
}

void CFolderListModel::BuildIndex() const {
    index_.clear();
    index_.reserve(rows_.size());
    // Walks top to bottom and emplace ignores repeats, which is what makes the first row with a
    // position the one that is found.
    for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i].position, i);
    indexValid_ = true;
}

int CFolderListModel::FindByPosition(std::int32_t position) const {
    if (!indexValid_) BuildIndex();
    const auto it = index_.find(position);
    return it == index_.end() ? -1 : static_cast<int>(it->second);
}

void CFolderListModel::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    if (rows_[static_cast<std::size_t>(index)].selected) --selectedCount_;
    rows_.erase(rows_.begin() + index);
    IndexDirty();
}

// The sorted, unique indexes are walked alongside the rows while kept rows slide down over the
// gaps. With five rows and indexes 3, 1, 1, -2, rows 1 and 3 go, row 2 moves to slot 1, row 4 to
// slot 2, and `kept` ends at 3.
void CFolderListModel::RemoveRows(std::vector<int> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    auto next = indexes.begin();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        while (next != indexes.end() && *next < static_cast<int>(i)) ++next;
        if (next != indexes.end() && *next == static_cast<int>(i)) {
            if (rows_[i].selected) --selectedCount_;
            continue;
        }
        // The test avoids moving a row onto itself, which could lose its text.
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.resize(kept);
    IndexDirty();
}

// Takes out only the topmost match. The removal dirties the index, so a loop over this call
// rebuilds it each time; RemoveRows suits many rows better.
bool CFolderListModel::RemoveByPosition(std::int32_t position) {
    const int index = FindByPosition(position);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
}

// `index` must be a valid row. Changing a key column does not move the row; that takes another
// Sort.
void CFolderListModel::SetCell(int index, int column, std::string_view text) {
    Mutable(index).SetCell(column, text, GetColumnCount());
}

void CFolderListModel::Sort(int clickedColumn, bool ascending) {
    sortColumn_ = clickedColumn;
    ascending_ = ascending;
    const ListSortMap map = table_->SortFor(clickedColumn);
    // Keys beside their row numbers, sorted in one pass; the row number breaks ties,
    // so equal keys keep their order.
    std::vector<std::uint32_t> order(rows_.size());
    if (map.compare == SortCompare::Numeric) {
        std::vector<std::pair<std::int64_t, std::uint32_t>> keys(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            keys[i] = {WholeNumber(rows_[i].Cell(map.key)), static_cast<std::uint32_t>(i)};
        std::sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
            // Descending turns round only the key comparison. The tie rule below stays ascending,
            // so equal rows keep their order in both directions.
            if (a.first != b.first) return ascending ? a.first < b.first : b.first < a.first;
            return a.second < b.second;
        });
        for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
    } else {
        // Each key's first 16 bytes, folded, as two big-endian words: most
        // comparisons are two integer compares (the date keys fit whole).
        struct TextKey {
            std::uint64_t hi, lo;
            // Points into the row's `cells`, so no row may be moved or changed until the sort is
            // over.
            std::string_view full;
            std::uint32_t second;
        };
        std::vector<TextKey> keys(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const std::string_view k = rows_[i].Cell(map.key);
            std::uint64_t words[2] = {0, 0};
            // The first byte goes into the top bits, so comparing the integers gives the same
            // order as comparing the bytes. "Ab" folds to 0x61, 0x62 and becomes
            // 0x6162000000000000; unused bytes stay zero, which puts a shorter key before a longer
            // one that starts with it.
            for (std::size_t b = 0; b < 16 && b < k.size(); ++b)
                words[b / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(FoldAscii(k[b])))
                                << (8 * (7 - b % 8));
            keys[i] = {words[0], words[1], k, static_cast<std::uint32_t>(i)};
        }
        std::sort(keys.begin(), keys.end(), [ascending](const TextKey& a, const TextKey& b) {
            int c = 0;
            // The full texts are compared only when both words match and at least one key is
            // longer than 16 bytes.
            if (a.hi != b.hi)
                c = a.hi < b.hi ? -1 : 1;
            else if (a.lo != b.lo)
                c = a.lo < b.lo ? -1 : 1;
            else if (a.full.size() > 16 || b.full.size() > 16)
                c = CompareNoCase(a.full, b.full);
            else if (a.full.size() != b.full.size())
                c = a.full.size() < b.full.size() ? -1 : 1;
            if (c != 0) return ascending ? c < 0 : c > 0;
            return a.second < b.second;
        });
        for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
    }
    std::deque<FolderListRow> sorted;
    // order[i] is the old index of the row that belongs at i, so 2, 0, 1 puts old row 2 on top.
    // Each old index occurs once, so no row is moved from twice.
    for (std::uint32_t i : order) sorted.push_back(std::move(rows_[i]));
    rows_.swap(sorted);
    IndexDirty();
}

void CFolderListModel::SetSelected(int index, bool selected) {
    if (index < 0 || index >= GetCount()) return;
    FolderListRow& row = Mutable(index);
    // Without this return, selecting a selected row again would count it twice.
    if (row.selected == selected) return;
    row.selected = selected;
    selectedCount_ += selected ? 1 : -1;
}

void CFolderListModel::SelectAll() {
    for (auto& row : rows_) row.selected = true;
    selectedCount_ = GetCount();
}

void CFolderListModel::DeselectAll() {
    for (auto& row : rows_) row.selected = false;
    selectedCount_ = 0;
}

std::vector<int> CFolderListModel::GetSelectedIndexes() const {
    std::vector<int> v;
    v.reserve(static_cast<std::size_t>(selectedCount_));
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected) v.push_back(static_cast<int>(i));
    return v;
}

// Copies values instead of indexes, so the result still names the right rows after some have been
// removed.
std::vector<std::pair<std::int32_t, std::uint32_t>> CFolderListModel::SnapshotSelection() const {
    std::vector<std::pair<std::int32_t, std::uint32_t>> v;
    for (const auto& row : rows_)
        if (row.selected) v.emplace_back(row.position, row.messageId);
    return v;
}

}  // namespace missivant
