// CFolderListModel: the rows of a folder list (Inbox, Outbox, Sent Items, Drafts,
// Deleted Items, templates, rich pages) without any window: per row the record
// position in the folder file (the row's item data), the message id, the image
// index, the selected flag and the texts of every column of the view's table,
// hidden key columns included. The list window (CXTListViewEx) is virtual and
// asks the model for each text it paints; hidden key columns are never shown as
// columns, they only order the rows.
//
// Rows are kept in the shown order. New rows go on top (O(1)); a position -> row
// index is rebuilt lazily after the order changed. Selection is a flag of the
// row, so it follows the row through sorts, inserts and removals. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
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
    std::string cells;  // every column's text, in table order, each ended by '\0'

    // Builds `cells` from one text per column (missing columns are empty).
    void SetTexts(const std::vector<std::string>& texts, std::size_t columnCount);
    // Appends the next column's text (builders that fill the columns in order).
    void AppendCell(std::string_view text);
    std::string_view Cell(int column) const;
    void SetCell(int column, std::string_view text, std::size_t columnCount);
};

// "%d %s" with "Item" / "Items" when at most one row is selected, else
// "%s items selected" with the grouped selected count.
std::string StatusBarCountText(int rowCount, int selectedCount);

class CFolderListModel {
public:
    explicit CFolderListModel(const ListTable& table) : table_(&table) {}

    const ListTable& GetTable() const { return *table_; }
    std::size_t GetColumnCount() const { return table_->columns.size(); }
    int GetCount() const { return static_cast<int>(rows_.size()); }
    void Clear();

    // Puts the row on top (index 0) of the shown order.
    void InsertTop(FolderListRow row);
    // Puts the row at the bottom (loading in shown order).
    void Append(FolderListRow row);
    // Puts the row at `index` of the shown order (clamped to the rows there are).
    void InsertAt(int index, FolderListRow row);
    // Index of the first row whose position is `position`, or -1.
    int FindByPosition(std::int32_t position) const;
    // Removes the row at `position`; false when no row carries it.
    bool RemoveByPosition(std::int32_t position);
    void RemoveAt(int index);
    // Removes the rows at `indexes` (any order, repeats and bad indexes ignored) in
    // one pass, so that removing many rows costs one walk of the list.
    void RemoveRows(std::vector<int> indexes);

    const FolderListRow& GetRow(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    std::string_view GetCell(int index, int column) const { return GetRow(index).Cell(column); }
    void SetCell(int index, int column, std::string_view text);
    // Replaces every text of the row at `index` (cells as FolderListRow keeps them).
    void SetCells(int index, std::string cells) { Mutable(index).cells = std::move(cells); }
    void SetImage(int index, int image) { Mutable(index).image = static_cast<std::int16_t>(image); }

    // Sorts every row by what a click on `clickedColumn` sorts by (the sort table);
    // equal keys keep their order. The clicked column is remembered for the arrow.
    void Sort(int clickedColumn, bool ascending);
    int GetSortColumn() const { return sortColumn_; }
    bool IsSortAscending() const { return ascending_; }

    // Selection (kept with the row).
    void SetSelected(int index, bool selected);
    bool IsSelected(int index) const { return GetRow(index).selected; }
    int GetSelectedCount() const { return selectedCount_; }
    void SelectAll();
    void DeselectAll();
    // Indexes of the selected rows, top to bottom.
    std::vector<int> GetSelectedIndexes() const;
    // (position, message id) of the selected rows, top to bottom: what multi-row
    // commands walk, so that a row that fails does not stop the others.
    std::vector<std::pair<std::int32_t, std::uint32_t>> SnapshotSelection() const;

private:
    FolderListRow& Mutable(int index) { return rows_[static_cast<std::size_t>(index)]; }
    void IndexDirty() { indexValid_ = false; }
    void BuildIndex() const;

    const ListTable* table_;
    std::deque<FolderListRow> rows_;
    int selectedCount_ = 0;
    int sortColumn_ = -1;
    bool ascending_ = true;
    mutable bool indexValid_ = false;
    mutable std::unordered_map<std::int32_t, std::size_t> index_;
};

}  // namespace missivant
