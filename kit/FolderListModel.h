// CFolderListModel: the rows of a folder list (Inbox, Outbox, Sent Items, Drafts,
// Deleted Items, templates, rich pages) without any window: per row the record
// position in the folder file (the row's item data), the message id, the image
// index, the selected flag, the table's sort key as an integer and the texts of
// every column of the view's table, hidden key columns included. The list window
// (CXTListViewEx) is virtual and asks the model for each text it paints; hidden key
// columns are never shown as columns, they only order the rows.
//
// Two kinds of rows: a row that carries its texts (small lists: templates, rich
// pages), and a lean row (no texts) whose texts the model's text source
// (IListRowTexts) makes from the row's record when they are asked for; the texts
// of the rows asked last are kept in a small cache. A lean row costs a few dozen
// bytes whatever its message, so that lists of 100,000 messages stay small. Changing
// one text of a lean row (SetCell) gives it its own texts from then on; ReplaceRow
// puts a fresh row (lean again) in its place.
//
// Rows are kept in the shown order. New rows go on top (O(1)); a position -> row
// index is rebuilt lazily after the order changed. Selection is a flag of the
// row, so it follows the row through sorts, inserts and removals. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace missivant {

struct ListColumn {
    const char* caption;
    int width;  // 0: a hidden key column
};

enum class SortCompare { Text, Numeric };

// A click on `clicked` sorts by the key column `key`.
struct ListSortMap {
    int clicked;
    int key;
    SortCompare compare;
};

struct ListTable {
    std::vector<ListColumn> columns;
    std::vector<ListSortMap> sorts;
    bool imageInColumn0 = true;  // message views show the row's image in column 0

    // The key column and comparison a click on `clicked` sorts by.
    ListSortMap SortFor(int clicked) const;
    // Columns with a width, in table order (the columns of the list window).
    std::vector<int> VisibleColumns() const;
    // The column the rows' integer sort key stands for (the key of the table's first
    // sort), or -1.
    int KeyColumn() const { return sorts.empty() ? -1 : sorts.front().key; }
};

// The column tables of the folder views.
const ListTable& InboxListTable();
const ListTable& OutboxListTable();
const ListTable& DraftsListTable();
const ListTable& SentListTable();
const ListTable& DeletedListTable();
const ListTable& TemplatesListTable();
const ListTable& RichMessagesListTable();

// Column numbers of the message tables.
namespace inboxcol {
inline constexpr int kFrom = 2, kDisplayName = 3, kMessage = 4, kReceived = 5, kMessageId = 6, kSortN = 7;
}
namespace outboxcol {
inline constexpr int kTo = 2, kMessage = 3, kCreated = 4, kStatus = 5, kMessageId = 6, kServerId = 7,
                     kDateSort = 8;
}
namespace sentcol {
inline constexpr int kTo = 2, kMessage = 3, kSent = 4, kServerId = 5, kMessageId = 6, kStatus = 7;
}
namespace deletedcol {
inline constexpr int kFrom = 2, kTo = 3, kMessage = 4, kDateTime = 5, kSource = 6, kMessageId = 7,
                     kSortBy = 8;
}

struct FolderListRow {
    std::int32_t position = 0;  // record position in the folder file (item data)
    std::uint32_t messageId = 0;
    std::int16_t image = -1;
    bool selected = false;
    // The value of the table's key column (ListTable::KeyColumn) as an integer, when
    // `hasKey`: sorts by that column compare these instead of texts.
    bool hasKey = false;
    std::int64_t key = 0;
    // What the text source needs beside the position to find and show the record
    // (e.g. which file it lies in, which wording a status takes); 0 for rows that
    // carry their texts.
    std::uint8_t source = 0;
    std::uint8_t variant = 0;
    // Every column's text, in table order, each ended by '\0'; empty for a lean row.
    std::string cells;

    // Builds `cells` from one text per column (missing columns are empty).
    void SetTexts(const std::vector<std::string>& texts, std::size_t columnCount);
    // Appends the next column's text (builders that fill the columns in order).
    void AppendCell(std::string_view text);
    std::string_view Cell(int column) const;
    void SetCell(int column, std::string_view text, std::size_t columnCount);
};

// Makes the texts of lean rows from their records.
class IListRowTexts {
public:
    virtual ~IListRowTexts() = default;
    // Appends every column's text of `row` (as FolderListRow::cells holds them) to
    // `cells`; false when its record can no longer be read (the row then shows no text).
    virtual bool MakeCells(const FolderListRow& row, std::string& cells) = 0;
    // For a sort: the text of `column` of each row of `rows` (position, message id),
    // in their order, into `texts` (empty for a row whose record can no longer be
    // read), made in one pass over the file instead of one read a row. False when the
    // source does not do it; the model then asks each row's cells.
    virtual bool MakeColumn(const std::vector<std::pair<std::int32_t, std::uint32_t>>& /*rows*/,
                            int /*column*/, std::vector<std::string>& /*texts*/) {
        return false;
    }
};

// "%d %s" with "Item" / "Items" when at most one row is selected, else
// "%s items selected" with the grouped selected count.
std::string StatusBarCountText(int rowCount, int selectedCount);

class CFolderListModel {
public:
    explicit CFolderListModel(const ListTable& table);
    ~CFolderListModel();
    CFolderListModel(const CFolderListModel&) = delete;
    CFolderListModel& operator=(const CFolderListModel&) = delete;

    const ListTable& GetTable() const { return *table_; }
    std::size_t GetColumnCount() const { return table_->columns.size(); }
    int GetCount() const { return static_cast<int>(rows_.size()); }
    void Clear();

    // The source of the texts of lean rows; with none, lean rows show no text.
    void SetTextSource(std::unique_ptr<IListRowTexts> source);
    bool HasTextSource() const { return source_ != nullptr; }

    // Puts the row on top (index 0) of the shown order.
    void InsertTop(FolderListRow row);
    // Puts the row at the bottom (loading in shown order).
    void Append(FolderListRow row);
    // Puts a lean row (no texts, not selected, no key) at the bottom: what a fill of
    // many rows whose texts come later appends, without building a FolderListRow.
    void AppendLean(std::int32_t position, int image);
    // The same for `count` rows at once, one per position, in their order.
    void AppendLean(const std::int32_t* positions, std::size_t count, int image);
    // Puts the row at `index` of the shown order (clamped to the rows there are).
    void InsertAt(int index, FolderListRow row);
    // Puts `row` in the place of the row at `index`, keeping that row's selection.
    void ReplaceRow(int index, FolderListRow row);
    // Index of the first row whose position is `position`, or -1.
    int FindByPosition(std::int32_t position) const;
    // Removes the row at `position`; false when no row carries it.
    bool RemoveByPosition(std::int32_t position);
    void RemoveAt(int index);
    // Removes the rows at `indexes` (any order, repeats and bad indexes ignored) in
    // one pass, so that removing many rows costs one walk of the list.
    void RemoveRows(std::vector<int> indexes);
    // Removes the first row at each of `positions` (positions no row carries are
    // ignored) in one pass; how many rows went. Commands over many rows collect the
    // positions and remove them at the end: the position map stays built meanwhile.
    int RemoveByPositions(const std::vector<std::int32_t>& positions);

    // The row at `index`; its `cells` only when the row carries its own texts.
    FolderListRow GetRow(int index) const;
    std::int32_t GetPosition(int index) const { return At(index).position; }
    std::uint32_t GetMessageId(int index) const { return At(index).messageId; }
    int GetImage(int index) const { return At(index).image; }
    bool IsLean(int index) const { return At(index).texts == kNoTexts; }
    std::uint8_t GetSource(int index) const { return At(index).source; }
    // The text of a cell. For a lean row the view stays valid until the row changes
    // or the texts of many other rows were asked for; copy it to keep it longer.
    std::string_view GetCell(int index, int column) const;
    void SetCell(int index, int column, std::string_view text);
    // Replaces every text of the row at `index` (cells as FolderListRow keeps them).
    void SetCells(int index, std::string cells);
    void SetImage(int index, int image) { Mutable(index).image = static_cast<std::int16_t>(image); }

    // Sorts every row by what a click on `clickedColumn` sorts by (the sort table);
    // equal keys keep their order. The clicked column is remembered for the arrow.
    void Sort(int clickedColumn, bool ascending);
    int GetSortColumn() const { return sortColumn_; }
    bool IsSortAscending() const { return ascending_; }

    // Selection (kept with the row).
    void SetSelected(int index, bool selected);
    bool IsSelected(int index) const { return (At(index).flags & kSelected) != 0; }
    int GetSelectedCount() const { return selectedCount_; }
    void SelectAll();
    void DeselectAll();
    // Indexes of the selected rows, top to bottom.
    std::vector<int> GetSelectedIndexes() const;
    // (position, message id) of the selected rows, top to bottom: what multi-row
    // commands walk, so that a row that fails does not stop the others.
    std::vector<std::pair<std::int32_t, std::uint32_t>> SnapshotSelection() const;

    // Bytes the model holds for its rows (rows, own texts and position index).
    std::size_t GetMemoryBytes() const;

private:
    static constexpr std::uint32_t kNoTexts = 0xFFFFFFFFu;
    static constexpr std::uint8_t kSelected = 1, kHasKey = 2;
    struct Row {
        std::int64_t key;
        std::int32_t position;
        std::uint32_t messageId;
        std::uint32_t texts;  // slot in texts_, or kNoTexts for a lean row
        std::int16_t image;
        std::uint8_t source;
        std::uint8_t variant : 4;
        std::uint8_t flags : 4;
    };
    struct TextCache;
    struct PositionIndex;

    const Row& At(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    Row& Mutable(int index) { return rows_[static_cast<std::size_t>(index)]; }
    Row Store(FolderListRow&& row);
    void Release(Row& row);
    FolderListRow Lean(const Row& row) const;
    // The texts of the row: its own, or the cached ones the source made.
    const std::string& CellsOf(const Row& row) const;
    void Forget(const Row& row) const;
    void IndexDirty() { indexValid_ = false; }
    void BuildIndex() const;

    const ListTable* table_;
    std::deque<Row> rows_;
    std::vector<std::string> texts_;  // own texts of rows that carry them
    std::vector<std::uint32_t> freeTexts_;
    std::unique_ptr<IListRowTexts> source_;
    std::unique_ptr<TextCache> cache_;
    int selectedCount_ = 0;
    int sortColumn_ = -1;
    bool ascending_ = true;
    mutable bool indexValid_ = false;
    std::unique_ptr<PositionIndex> index_;
};

}  // namespace missivant
