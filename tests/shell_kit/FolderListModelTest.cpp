/*
 * Checks the list model behind the folder views: which columns a table shows, which column a click
 * really sorts by, and how rows keep their identity while they are inserted, removed, sorted and
 * selected. A row is known by its position value, not by its index, so the tests compare the
 * sequence of positions after each change and look rows up by position to see that the lookup has
 * kept pace. The last test covers the page arithmetic for printing, which is independent of the
 * model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/kit/FolderListModel.h"
#include "shell/kit/PrintPagination.h"

namespace missivant {
namespace {

// The message ID is the position divided by ten, so position 10 gives ID 1. Fewer texts than
// columns may be passed; the cells left over read as empty.
FolderListRow Row(std::int32_t position, std::vector<std::string> texts, const ListTable& table) {
    FolderListRow r;
    r.position = position;
    r.messageId = static_cast<std::uint32_t>(position / 10);
    r.SetTexts(texts, table.columns.size());
    return r;
}

// Positions from the top row down, the form in which the tests compare the outcome of a change.
std::vector<std::int32_t> Order(const CFolderListModel& m) {
    std::vector<std::int32_t> v;
    for (int i = 0; i < m.GetCount(); ++i) v.push_back(m.GetRow(i).position);
    return v;
}

TEST(FolderListModelTest, TablesHaveTheirColumnsAndHiddenKeys) {
    EXPECT_EQ(InboxListTable().columns.size(), 8u);
    EXPECT_EQ(InboxListTable().VisibleColumns(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(OutboxListTable().VisibleColumns(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(DraftsListTable().VisibleColumns(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SentListTable().VisibleColumns(), (std::vector<int>{0, 1, 2, 3, 4, 7}));
    EXPECT_STREQ(SentListTable().columns[7].caption,
                 "Message Status (double click the message to see detail)");
    EXPECT_EQ(TemplatesListTable().VisibleColumns(), (std::vector<int>{0, 1}));
    struct Case {
        const ListTable* table;
        int clicked, key;
        SortCompare compare;
    } cases[] = {
        {&InboxListTable(), 5, 7, SortCompare::Text},     {&InboxListTable(), 2, 2, SortCompare::Text},
        {&OutboxListTable(), 4, 8, SortCompare::Numeric}, {&DraftsListTable(), 4, 8, SortCompare::Numeric},
        {&SentListTable(), 4, 5, SortCompare::Numeric},   {&DeletedListTable(), 5, 8, SortCompare::Numeric},
        {&TemplatesListTable(), 1, 1, SortCompare::Text},
    };
    for (const auto& c : cases) {
        // A click on a visible column may sort by a hidden one: column 4 of the sent table sorts
        // by column 5, which is not among its visible columns, and as a number.
        const ListSortMap m = c.table->SortFor(c.clicked);
        EXPECT_EQ(m.key, c.key) << c.clicked;
        EXPECT_EQ(m.compare, c.compare) << c.clicked;
    }
}

TEST(FolderListModelTest, CellsRoundTripAndReplace) {
    const auto& t = InboxListTable();
    // The length 3 keeps the NUL inside the string, which a plain literal would end at. The cell
    // gives it back as a space, and the cells after it stay in their places.
    FolderListRow r =
        Row(10, {"", "", "447700", "Ann", std::string("a\0b", 3), "Mon 2025/01/01 00:00:00"}, t);
    EXPECT_EQ(r.Cell(2), "447700");
    EXPECT_EQ(r.Cell(4), "a b");
    EXPECT_EQ(r.Cell(7), "");
    r.SetCell(3, "Bob", t.columns.size());
    EXPECT_EQ(r.Cell(3), "Bob");
    EXPECT_EQ(r.Cell(2), "447700");
    EXPECT_EQ(r.Cell(5), "Mon 2025/01/01 00:00:00");
}

TEST(FolderListModelTest, InsertOnTopFindAndRemoveByPosition) {
    CFolderListModel m(InboxListTable());
    // Each row goes above the one before, so the last inserted, 300, comes first.
    for (int p : {100, 200, 300}) m.InsertTop(Row(p, {}, m.GetTable()));
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{300, 200, 100}));
    EXPECT_EQ(m.FindByPosition(100), 2);
    EXPECT_EQ(m.FindByPosition(999), -1);
    EXPECT_FALSE(m.RemoveByPosition(999));
    EXPECT_TRUE(m.RemoveByPosition(200));
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{300, 100}));
    // Inserting on top moves the other rows down: position 100 goes from index 1 to 2, so an index
    // remembered from before the insert would now be wrong.
    m.InsertTop(Row(400, {}, m.GetTable()));
    EXPECT_EQ(m.FindByPosition(100), 2);
    m.Append(Row(500, {}, m.GetTable()));
    EXPECT_EQ(m.FindByPosition(500), 3);
}

TEST(FolderListModelTest, RemoveRowsTakesManyRowsInOnePass) {
    struct Case {
        std::vector<int> indexes;
        std::vector<std::int32_t> left;
        int selectedLeft;
    };
    // Rows 1 and 3 (positions 200 and 400) are selected in each case. Indexes may come unsorted,
    // repeated or out of range: {1, 1, -1, 9} removes 200 once and leaves one selected row.
    const Case cases[] = {
        {{}, {100, 200, 300, 400, 500}, 2},
        {{4, 0, 2}, {200, 400}, 2},
        {{1, 1, -1, 9}, {100, 300, 400, 500}, 1},
        {{0, 1, 2, 3, 4}, {}, 0},
    };
    for (const Case& c : cases) {
        CFolderListModel m(InboxListTable());
        for (int p : {100, 200, 300, 400, 500}) m.Append(Row(p, {}, m.GetTable()));
        m.SetSelected(1, true);
        m.SetSelected(3, true);
        EXPECT_EQ(m.FindByPosition(300), 2);  // the position map is built before
        m.RemoveRows(c.indexes);
        EXPECT_EQ(Order(m), c.left);
        EXPECT_EQ(m.GetSelectedCount(), c.selectedLeft);
        for (std::size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(m.FindByPosition(c.left[i]), static_cast<int>(i));
    }
}

TEST(FolderListModelTest, ReceivedSortsBySortKeyAndNumericKeysSortAsNumbers) {
    const auto& t = InboxListTable();
    CFolderListModel m(t);
    // "Received" texts in weekday order would sort wrongly as text; the key decides.
    m.Append(Row(1, {"", "", "b", "", "", "Wed 2025/01/01 10:00:00", "1", "20250101100000"}, t));
    m.Append(Row(2, {"", "", "A", "", "", "Fri 2024/12/27 10:00:00", "2", "20241227100000"}, t));
    m.Append(Row(3, {"", "", "c", "", "", "Mon 2025/01/06 10:00:00", "3", "20250106100000"}, t));
    // As text the days would sort Fri, Mon, Wed, giving 2, 3, 1; the key in column 7 gives 2, 1,
    // 3.
    m.Sort(inboxcol::kReceived, true);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_EQ(m.GetSortColumn(), inboxcol::kReceived);
    m.Sort(inboxcol::kReceived, false);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{3, 1, 2}));
    m.Sort(inboxcol::kFrom, true);  // text, case ignored
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{2, 1, 3}));

    const auto& o = OutboxListTable();
    CFolderListModel out(o);
    out.Append(Row(1, {"", "", "", "", "", "", "", "", "900"}, o));
    out.Append(Row(2, {"", "", "", "", "", "", "", "", "1000"}, o));
    out.Append(Row(3, {"", "", "", "", "", "", "", "", "80"}, o));
    // As numbers 80, 900, 1000 give 3, 1, 2; as text "1000" would come first.
    out.Sort(outboxcol::kCreated, true);
    EXPECT_EQ(Order(out), (std::vector<std::int32_t>{3, 1, 2}));
}

TEST(FolderListModelTest, TextSortIgnoresCaseBeyondTheFirstSixteenBytesAndKeepsTies) {
    const auto& t = InboxListTable();
    CFolderListModel m(t);
    // Sixteen equal bytes put the deciding letter at the seventeenth, so comparing a fixed prefix
    // of that length cannot settle the order.
    const std::string p(16, 'x');
    m.Append(Row(1, {"", "", p + "C"}, t));
    m.Append(Row(2, {"", "", p + "a"}, t));
    m.Append(Row(3, {"", "", "X"}, t));
    m.Append(Row(4, {"", "", p + "B"}, t));
    m.Append(Row(5, {"", "", "x"}, t));  // equal to "X" ignoring case: keeps its place after it
    m.Append(Row(6, {"", "", p}, t));
    m.Sort(inboxcol::kFrom, true);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{3, 5, 6, 2, 4, 1}));
    // Not the ascending order reversed: the equal rows 3 and 5 keep their insertion order in both
    // directions.
    m.Sort(inboxcol::kFrom, false);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{1, 4, 2, 6, 3, 5}));
}

TEST(FolderListModelTest, SelectionFollowsRowsThroughSortInsertAndRemove) {
    const auto& t = InboxListTable();
    CFolderListModel m(t);
    m.Append(Row(10, {"", "", "c"}, t));
    m.Append(Row(20, {"", "", "a"}, t));
    m.Append(Row(30, {"", "", "b"}, t));
    m.SetSelected(0, true);  // position 10
    m.SetSelected(2, true);  // position 30
    m.SetSelected(2, true);  // twice counts once
    EXPECT_EQ(m.GetSelectedCount(), 2);
    m.Sort(inboxcol::kFrom, true);  // 20, 30, 10
    EXPECT_EQ(m.GetSelectedIndexes(), (std::vector<int>{1, 2}));
    m.InsertTop(Row(40, {"", "", "d"}, t));
    EXPECT_EQ(m.GetSelectedIndexes(), (std::vector<int>{2, 3}));
    const auto snap = m.SnapshotSelection();
    ASSERT_EQ(snap.size(), 2u);
    // Each pair is position and message ID, in list order after the sort: 30 before 10, whose ID
    // is 10 / 10 = 1.
    EXPECT_EQ(snap[0].first, 30);
    EXPECT_EQ(snap[1].first, 10);
    EXPECT_EQ(snap[1].second, 1u);
    EXPECT_TRUE(m.RemoveByPosition(30));
    EXPECT_EQ(m.GetSelectedCount(), 1);
    m.SelectAll();
    EXPECT_EQ(m.GetSelectedCount(), 3);
    m.DeselectAll();
    EXPECT_EQ(m.GetSelectedCount(), 0);
    EXPECT_TRUE(m.GetSelectedIndexes().empty());
}

// The selection is named from two selected rows on: one of three still reads "3 Items". Thousands
// are grouped with a comma.
TEST(FolderListModelTest, StatusBarCountTexts) {
    struct Case {
        int rows, selected;
        const char* text;
    } cases[] = {
        {0, 0, "0 Items"},
        {1, 0, "1 Item"},
        {1, 1, "1 Item"},
        {3, 1, "3 Items"},
        {1234, 1234, "1,234 items selected"},
        {5, 2, "2 items selected"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusBarCountText(c.rows, c.selected), c.text);
}

TEST(PrintPaginationTest, PagesAreOnePlusCeilingOfTheRest) {
    struct Case {
        // With 33 lines on the first page and 43 on each later one, 76 lines fill two pages
        // exactly and 77 need a third. No lines still make one page.
        int lines, pages;
    } cases[] = {{0, 1}, {1, 1}, {33, 1}, {34, 2}, {76, 2}, {77, 3}, {119, 3}, {120, 4}};
    for (const auto& c : cases) {
        CPrintPagination p;
        EXPECT_EQ(p.Calculate(-1050, c.lines), c.pages) << c.lines;
        EXPECT_EQ(p.firstPageLines, 33);
        EXPECT_EQ(p.laterPageLines, 43);
    }
    CPrintPagination tiny;  // a printable area too small for any line still makes progress
    // Four pages for three lines means none on the first page and one on each later page; a later
    // page of zero lines would leave nothing to divide by.
    EXPECT_EQ(tiny.Calculate(-100, 3), 4);
}

}  // namespace
}  // namespace missivant
