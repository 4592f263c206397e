/*
 * Checks the list model behind the folder views, along with the status bar text and the page count
 * for printing. Rows come in two kinds: ones that carry their texts and lean ones whose texts a
 * text source makes on demand. Tests name rows by record position, because indexes change with
 * sorts, inserts and removals, and the position map and the selection have to follow.
 * CountingTexts counts the reads, which shows when the cache or an integer key spared one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/FolderListModel.h"
#include "kit/PrintPagination.h"

namespace missivant {
namespace {

// The id is the position divided by 10, so 100 gives 10 and positions below 10 give 0. No integer
// key is set, and texts left out at the end read as empty cells.
FolderListRow Row(std::int32_t position, std::vector<std::string> texts, const ListTable& table) {
    FolderListRow r;
    r.position = position;
    r.messageId = static_cast<std::uint32_t>(position / 10);
    r.SetTexts(texts, table.columns.size());
    return r;
}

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
    // Hidden columns need not be the last ones: 5 and 6 are hidden here while 7 shows.
    EXPECT_EQ(SentListTable().VisibleColumns(), (std::vector<int>{0, 1, 2, 3, 4, 7}));
    EXPECT_STREQ(SentListTable().columns[7].caption,
                 "Message Status (double click the message to see detail)");
    EXPECT_EQ(TemplatesListTable().VisibleColumns(), (std::vector<int>{0, 1}));
    // A click may sort by another column: Inbox column 5 sorts by hidden column 7, while column 2
    // sorts by itself. Text order suits that Inbox key because its digits have a fixed width; keys
    // of varying width need Numeric.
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
        const ListSortMap m = c.table->SortFor(c.clicked);
        EXPECT_EQ(m.key, c.key) << c.clicked;
        EXPECT_EQ(m.compare, c.compare) << c.clicked;
    }
}

TEST(FolderListModelTest, CellsRoundTripAndReplace) {
    const auto& t = InboxListTable();
    // The explicit length keeps the NUL in the text; Cell gives it back as a space.
    FolderListRow r =
        Row(10, {"", "", "447700", "Ann", std::string("a\0b", 3), "Mon 2025/01/01 00:00:00"}, t);
    EXPECT_EQ(r.Cell(2), "447700");
    EXPECT_EQ(r.Cell(4), "a b");
    EXPECT_EQ(r.Cell(7), "");
    // Replacing one cell must leave the cells before and after it as they were.
    r.SetCell(3, "Bob", t.columns.size());
    EXPECT_EQ(r.Cell(3), "Bob");
    EXPECT_EQ(r.Cell(2), "447700");
    EXPECT_EQ(r.Cell(5), "Mon 2025/01/01 00:00:00");
}

TEST(FolderListModelTest, InsertOnTopFindAndRemoveByPosition) {
    CFolderListModel m(InboxListTable());
    for (int p : {100, 200, 300}) m.InsertTop(Row(p, {}, m.GetTable()));
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{300, 200, 100}));
    EXPECT_EQ(m.FindByPosition(100), 2);
    EXPECT_EQ(m.FindByPosition(999), -1);
    EXPECT_FALSE(m.RemoveByPosition(999));
    EXPECT_TRUE(m.RemoveByPosition(200));
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{300, 100}));
    m.InsertTop(Row(400, {}, m.GetTable()));
    // Back at index 2: removing 200 moved it up to 1, and the new top row pushed it down again.
    EXPECT_EQ(m.FindByPosition(100), 2);
    m.Append(Row(500, {}, m.GetTable()));
    EXPECT_EQ(m.FindByPosition(500), 3);
}

// Indexes refer to the list as it was before the call and may be unsorted. Doubles count once and
// indexes outside the list are ignored: {1, 1, -1, 9} takes just 200, not the 300 that would move
// into its place.
TEST(FolderListModelTest, RemoveRowsTakesManyRowsInOnePass) {
    struct Case {
        std::vector<int> indexes;
        std::vector<std::int32_t> left;
        int selectedLeft;
    };
    const Case cases[] = {
        {{}, {100, 200, 300, 400, 500}, 2},
        {{4, 0, 2}, {200, 400}, 2},
        {{1, 1, -1, 9}, {100, 300, 400, 500}, 1},
        {{0, 1, 2, 3, 4}, {}, 0},
    };
    for (const Case& c : cases) {
        CFolderListModel m(InboxListTable());
        for (int p : {100, 200, 300, 400, 500}) m.Append(Row(p, {}, m.GetTable()));
        // Selects 200 and 400, so the case that removes 200 alone leaves one selected.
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

// The result counts rows removed, not positions given: {200, 200, 999, -1} names one row that
// exists, so it is 1.
TEST(FolderListModelTest, RemoveByPositionsTakesExactlyTheNamedRowsInOnePass) {
    struct Case {
        std::vector<std::int32_t> positions;
        std::vector<std::int32_t> left;
        int removed;
    };
    const Case cases[] = {
        {{}, {100, 200, 300, 400, 500}, 0},
        {{500, 100, 300}, {200, 400}, 3},
        {{200, 200, 999, -1}, {100, 300, 400, 500}, 1},
        {{100, 200, 300, 400, 500}, {}, 5},
    };
    for (const Case& c : cases) {
        CFolderListModel m(InboxListTable());
        for (int p : {100, 200, 300, 400, 500}) m.Append(Row(p, {}, m.GetTable()));
        m.SetSelected(1, true);
        EXPECT_EQ(m.RemoveByPositions(c.positions), c.removed);
        EXPECT_EQ(Order(m), c.left);
        // Only 200 is selected, so the count is 1 while it is left and 0 once it is gone.
        EXPECT_EQ(m.GetSelectedCount(), std::count(c.left.begin(), c.left.end(), 200));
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
    // As text the weekdays would give Fri, Mon, Wed, that is 2, 3, 1; the keys give 2, 1, 3.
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
    // As text "1000" would come before "80" and "900"; as numbers the order is 80, 900, 1000.
    out.Sort(outboxcol::kCreated, true);
    EXPECT_EQ(Order(out), (std::vector<std::int32_t>{3, 1, 2}));
}

TEST(FolderListModelTest, TextSortIgnoresCaseBeyondTheFirstSixteenBytesAndKeepsTies) {
    const auto& t = InboxListTable();
    CFolderListModel m(t);
    // Four rows begin with these sixteen bytes, so a comparison of that prefix leaves them equal
    // and the rest of the text must decide.
    const std::string p(16, 'x');
    m.Append(Row(1, {"", "", p + "C"}, t));
    m.Append(Row(2, {"", "", p + "a"}, t));
    m.Append(Row(3, {"", "", "X"}, t));
    m.Append(Row(4, {"", "", p + "B"}, t));
    m.Append(Row(5, {"", "", "x"}, t));  // equal to "X" ignoring case: keeps its place after it
    m.Append(Row(6, {"", "", p}, t));
    // With case respected, "a" would come after "B" and "C", and row 2 would follow 4 and 1.
    m.Sort(inboxcol::kFrom, true);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{3, 5, 6, 2, 4, 1}));
    m.Sort(inboxcol::kFrom, false);
    // Not the plain reverse of the order above: the equal rows 3 and 5 keep their order in this
    // direction too.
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
    // The new top row moves both selected rows down by one and is not selected itself.
    m.InsertTop(Row(40, {"", "", "d"}, t));
    EXPECT_EQ(m.GetSelectedIndexes(), (std::vector<int>{2, 3}));
    // Pairs of position and message id in list order, which still name the rows after indexes have
    // changed. The id 1 checked below is position 10 divided by 10 in Row.
    const auto snap = m.SnapshotSelection();
    ASSERT_EQ(snap.size(), 2u);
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

// Texts made from the row alone (column 2 "n<position>", the message id and the key
// in the hidden columns), each call counted; a message id of 0 stands for a record
// that can no longer be read.
class CountingTexts : public IListRowTexts {
public:
    explicit CountingTexts(int& calls) : calls_(calls) {}
    bool MakeCells(const FolderListRow& row, std::string& cells) override {
        ++calls_;
        if (row.messageId == 0) return false;
        // A temporary row packs the texts into the form the model stores; the result is appended
        // to what the caller passed.
        FolderListRow r;
        r.SetTexts({"", "", "n" + std::to_string(row.position), "", "", "", std::to_string(row.messageId),
                    std::to_string(row.key)},
                   InboxListTable().columns.size());
        cells.append(r.cells);
        return true;
    }

private:
    int& calls_;
};

// Leaves the cells empty. The key counts as set even when it is 0, and the default id 1 keeps the
// record readable for CountingTexts.
FolderListRow LeanRow(std::int32_t position, std::int64_t key, std::uint32_t id = 1) {
    FolderListRow r;
    r.position = position;
    r.messageId = id;
    r.hasKey = true;
    r.key = key;
    return r;
}

class LeanRowsTest : public testing::Test {
protected:
    LeanRowsTest() { m.SetTextSource(std::make_unique<CountingTexts>(calls)); }
    // Declared before m, so it is still alive while m and the text source it owns are destroyed.
    int calls = 0;
    CFolderListModel m{InboxListTable()};
};

TEST_F(LeanRowsTest, TextsAreMadeWhenAskedAndKeptForTheRowsShownLast) {
    for (int p = 1; p <= 200; ++p) m.Append(LeanRow(p, 0));
    m.InsertTop(LeanRow(999, 0, 0));  // its record is gone
    EXPECT_EQ(calls, 0);              // nothing is made before it is shown
    EXPECT_EQ(m.GetCell(1, inboxcol::kFrom), "n1");
    EXPECT_EQ(m.GetCell(1, inboxcol::kMessageId), "1");
    EXPECT_EQ(m.GetCell(1, inboxcol::kMessage), "");
    EXPECT_EQ(calls, 1);  // one record read for every column of the row
    EXPECT_EQ(m.GetCell(0, inboxcol::kFrom), "");
    EXPECT_TRUE(m.IsLean(1));
    // The texts went to the cache, not into the row, which stays lean.
    EXPECT_TRUE(m.GetRow(1).cells.empty());
    // A screen of rows is read once; the cache stays small, so a row asked for again
    // after many others is read again.
    calls = 0;
    // The first pass makes 19 reads and the second none, so the cache holds at least these 20
    // rows.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= 20; ++i) EXPECT_EQ(m.GetCell(i, inboxcol::kFrom), "n" + std::to_string(i));
    EXPECT_EQ(calls, 19);  // row 1 was cached already
    // Another 180 rows push row 1 out of the cache.
    for (int i = 21; i <= 200; ++i) m.GetCell(i, inboxcol::kFrom);
    calls = 0;
    EXPECT_EQ(m.GetCell(1, inboxcol::kFrom), "n1");
    EXPECT_EQ(calls, 1);

    CFolderListModel none(InboxListTable());  // no source: a lean row shows no text
    none.Append(LeanRow(1, 0));
    EXPECT_EQ(none.GetCell(0, inboxcol::kFrom), "");
}

TEST_F(LeanRowsTest, AppendLeanIsAppendOfABareRowAndCachedTextsStillGoWithTheirRow) {
    CFolderListModel plain(InboxListTable());
    for (int p = 1; p <= 3; ++p) {
        FolderListRow row;
        row.position = p;
        row.image = 2;
        plain.Append(row);
        // Gives just a position and an image, so the id stays 0 and there is no key.
        m.AppendLean(p, 2);
    }
    ASSERT_EQ(m.GetCount(), plain.GetCount());
    for (int i = 0; i < 3; ++i) {
        const FolderListRow a = m.GetRow(i), b = plain.GetRow(i);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.messageId, b.messageId);
        EXPECT_EQ(a.image, b.image);
        EXPECT_EQ(a.selected, b.selected);
        EXPECT_EQ(a.hasKey, b.hasKey);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.source, b.source);
        EXPECT_TRUE(m.IsLean(i));
    }
    EXPECT_EQ(m.FindByPosition(2), 1);
    m.AppendLean(7, 0);  // after the index was built
    EXPECT_EQ(m.FindByPosition(7), 3);
    // Many at once: the same rows, found by the index too.
    CFolderListModel many(InboxListTable());
    const std::int32_t positions[] = {1, 2, 3, 7};
    // Takes a pointer, a count and one image for the whole run; position 7 needs a call of its own
    // because its image differs.
    many.AppendLean(positions, 3, 2);
    EXPECT_EQ(many.FindByPosition(3), 2);
    many.AppendLean(positions + 3, 1, 0);
    ASSERT_EQ(many.GetCount(), m.GetCount());
    for (int i = 0; i < m.GetCount(); ++i) {
        EXPECT_EQ(many.GetPosition(i), m.GetPosition(i));
        EXPECT_EQ(many.GetImage(i), m.GetImage(i));
        EXPECT_TRUE(many.IsLean(i));
        EXPECT_FALSE(many.IsSelected(i));
        EXPECT_FALSE(many.GetRow(i).hasKey);
    }
    EXPECT_EQ(many.FindByPosition(7), 3);
    // A cached text is dropped when its row is replaced, and the cache works on after
    // every entry was dropped or cleared.
    EXPECT_EQ(m.GetCell(0, inboxcol::kMessageId), "");  // message id 0: the source has no record
    EXPECT_EQ(m.GetCell(3, inboxcol::kFrom), "");
    m.ReplaceRow(0, LeanRow(1, 0, 5));
    EXPECT_EQ(m.GetCell(0, inboxcol::kMessageId), "5");
    m.Clear();
    // Position 1 is used again after Clear, so a cached "5" left from before would show up below.
    m.AppendLean(1, 0);
    m.ReplaceRow(0, LeanRow(1, 0, 9));
    calls = 0;
    EXPECT_EQ(m.GetCell(0, inboxcol::kMessageId), "9");
    EXPECT_EQ(m.GetCell(0, inboxcol::kFrom), "n1");
    EXPECT_EQ(calls, 1);
}

TEST_F(LeanRowsTest, SetCellGivesTheRowItsOwnTextsAndReplaceRowMakesItLeanAgain) {
    m.Append(LeanRow(10, 5));
    m.Append(LeanRow(20, 6));
    m.SetSelected(0, true);
    // Setting one cell first fetches the row's other texts, since the row has to hold them itself
    // from now on.
    m.SetCell(0, inboxcol::kDisplayName, "Ann");
    EXPECT_FALSE(m.IsLean(0));
    calls = 0;
    EXPECT_EQ(m.GetCell(0, inboxcol::kDisplayName), "Ann");
    EXPECT_EQ(m.GetCell(0, inboxcol::kFrom), "n10");  // the other texts are kept
    EXPECT_EQ(calls, 0);
    // The new row does not come in selected, yet the selection of the row it replaces is kept.
    m.ReplaceRow(0, LeanRow(10, 7, 3));
    EXPECT_TRUE(m.IsLean(0));
    EXPECT_TRUE(m.IsSelected(0));
    EXPECT_EQ(m.GetSelectedCount(), 1);
    EXPECT_EQ(m.GetMessageId(0), 3u);
    EXPECT_EQ(m.GetCell(0, inboxcol::kDisplayName), "");
    EXPECT_EQ(m.GetCell(0, inboxcol::kMessageId), "3");  // not the cached texts of before
    m.ReplaceRow(1, LeanRow(30, 8));                     // a new position: the position map follows
    EXPECT_EQ(m.FindByPosition(30), 1);
    EXPECT_EQ(m.FindByPosition(20), -1);
}

TEST_F(LeanRowsTest, KeySortsCompareIntegersOtherSortsReadTheTexts) {
    const std::int64_t keys[] = {20250106100000, 20241227100000, 20250101100000};
    for (int i = 0; i < 3; ++i) m.Append(LeanRow(i + 1, keys[i]));
    m.SetSelected(0, true);
    // The integer keys decide here, so no record is read.
    m.Sort(inboxcol::kReceived, true);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m.GetSelectedIndexes(), (std::vector<int>{2}));
    // This column has no integer key, so the texts have to be made.
    m.Sort(inboxcol::kFrom, false);  // "n3", "n2", "n1"
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_GT(calls, 0);
    // A key column changed by hand no longer sorts by the row's integer key.
    m.SetCell(0, inboxcol::kSortN, "20200101000000");
    m.Sort(inboxcol::kReceived, true);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{3, 2, 1}));
    // A row that carries its texts without a key: the others sort by their key texts.
    m.Append(Row(4, {"", "", "x", "", "", "", "", "20250102000000"}, m.GetTable()));
    // Position 4 has a key text between those of 1 and 2, and position 3 keeps its 2020 text, so
    // from the newest down the order is 1, 4, 2, 3.
    m.Sort(inboxcol::kReceived, false);
    EXPECT_EQ(Order(m), (std::vector<std::int32_t>{1, 4, 2, 3}));
}

TEST_F(LeanRowsTest, ALeanRowCostsFewBytes) {
    for (int p = 0; p < 10000; ++p) m.InsertTop(LeanRow(p * 100, p));
    EXPECT_EQ(m.FindByPosition(0), 9999);  // with the position map built
    EXPECT_LT(m.GetMemoryBytes() / 10000, 100u);
    // Takes the three rows added last from the top, so the bottom row moves from index 9999 to
    // 9996.
    m.RemoveRows({0, 1, 2});
    EXPECT_EQ(m.GetCount(), 9997);
    EXPECT_EQ(m.FindByPosition(0), 9996);
}

// One selected row leaves the text at the number of rows; from two on, it gives the number
// selected. One row is "Item", zero is "Items", and thousands get a comma.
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

// The first page takes 33 lines and each later one 43, so 76 lines (33 + 43) fill two pages and 77
// start a third. No lines still make one page.
TEST(PrintPaginationTest, PagesAreOnePlusCeilingOfTheRest) {
    struct Case {
        int lines, pages;
    } cases[] = {{0, 1}, {1, 1}, {33, 1}, {34, 2}, {76, 2}, {77, 3}, {119, 3}, {120, 4}};
    for (const auto& c : cases) {
        CPrintPagination p;
        EXPECT_EQ(p.Calculate(-1050, c.lines), c.pages) << c.lines;
        EXPECT_EQ(p.firstPageLines, 33);
        EXPECT_EQ(p.laterPageLines, 43);
    }
    CPrintPagination tiny;  // a printable area too small for any line still makes progress
    // Four pages for three lines fit a first page with no line and one line on each later page.
    EXPECT_EQ(tiny.Calculate(-100, 3), 4);
}

}  // namespace
}  // namespace missivant
