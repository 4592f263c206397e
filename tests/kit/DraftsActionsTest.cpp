/*
 * Stores drafts with chosen flags in an Outbox file, lists the live ones through COutboxManager
 * and checks what DeleteSelectedDrafts does to the list, the records, the drafts count and the
 * views. Open writes the records, opens the manager on them and fills the list, so each test calls
 * it before it selects rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/OutboxManager.h"
#include "platform/Dispatcher.h"
#include "kit/DraftsActions.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class DraftsActionsTest : public testing::Test {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        outbox.SetFolder(dir.path().string());
        outbox.SetViews(&views);
        views.ExistAndLoad({kViewOutbox, kViewDrafts, kViewDeletedItems});
    }
    void TearDown() override {
        outbox.Close();
    }
    // Rows (id, draft, deleted, purged).
    void Open(std::vector<std::tuple<int, int, int, int>> rows) {
        {
            // The block ends the writer's use of the file before the manager opens the same file
            // below.
            COutboxFile file;
            ASSERT_TRUE(file.Open(dir.path().string(), COutboxFile::kFileName));
            for (const auto& [id, draft, deleted, purged] : rows) {
                COutboxRow row;
                row.messageId = id;
                row.draftFlag = draft;
                row.deletedFlag = deleted;
                row.purgedFlag = purged;
                row.messageText = "draft " + std::to_string(id);
                ASSERT_TRUE(file.AddRow(row));
            }
            file.Close();
        }
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        for (const COutboxRow& row : ReadDraftRows(outbox))
            InsertOutboxListRow(list, row, dir.path().string());
    }
    int IndexOf(std::uint32_t id) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetRow(i).messageId == id) return i;
        return -1;
    }

    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path()};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::FakeBoxViews views;
    COutboxManager outbox;
    CFolderListModel list{DraftsListTable()};
};

TEST_F(DraftsActionsTest, ListsLiveDraftsOnlyNewestOnTop) {
    // Row 2 is no draft, row 3 is deleted and row 4 is also purged, which leaves 1 and 5; the
    // drafts count follows the same rule.
    Open({{1, 1, 0, 0}, {2, 0, 0, 0}, {3, 1, 1, 0}, {4, 1, 1, 1}, {5, 1, 0, 0}});
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetRow(0).messageId, 5u);
    EXPECT_EQ(list.GetRow(1).messageId, 1u);
    EXPECT_EQ(outbox.GetDraftsCount(), 2);
}

TEST_F(DraftsActionsTest, DeleteMovesDraftsAndLowersTheCount) {
    Open({{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}});
    std::map<std::uint32_t, std::int32_t> positions;
    // Saved now, because deleted rows leave the list and the records are read again by position at
    // the end.
    for (int i = 0; i < list.GetCount(); ++i) positions[list.GetRow(i).messageId] = list.GetRow(i).position;
    // Draft 3's list row names an id its record does not carry.
    FolderListRow stale = list.GetRow(IndexOf(3));
    list.RemoveAt(IndexOf(3));
    stale.messageId = 42;
    // The list is now 42, 2, 1 from the top. Record 3 does not carry id 42, so that row has to
    // fail while the two below it go through.
    list.InsertTop(stale);
    list.SelectAll();
    EXPECT_EQ(DeleteSelectedDrafts(outbox, list, views), 2);
    // In list order, from the top down.
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{2, 1}));
    // Three drafts less the two that were moved; the one that failed still counts.
    EXPECT_EQ(outbox.GetDraftsCount(), 1);
    EXPECT_EQ(views.labels["Drafts"], "Drafts (1)");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.IsSelected(0));
    for (std::uint32_t id : {1u, 2u, 3u}) {
        COutboxRow row;
        row.messageId = static_cast<std::int32_t>(id);
        row.recordPosition = positions.at(id);
        ASSERT_TRUE(outbox.GetFile().ReloadRow(row));
        // The flag of record 3 stays 0, since the row that named 42 was refused.
        EXPECT_EQ(row.deletedFlag, id == 3 ? 0 : 1) << id;
    }
}

TEST_F(DraftsActionsTest, DeleteOfManyDraftsTakesExactlyTheSelectedOnesInOnePass) {
    std::vector<std::tuple<int, int, int, int>> rows;
    for (int id = 1; id <= 30; ++id) rows.emplace_back(id, 1, 0, 0);
    Open(rows);
    std::vector<std::uint32_t> kept;
    for (int i = 0; i < list.GetCount(); ++i) {
        // Picks ids 3, 6, 9 and so on up to 30, ten of the thirty, so the removed rows lie
        // scattered between rows that stay.
        if (list.GetMessageId(i) % 3 == 0)
            list.SetSelected(i, true);
        else
            kept.push_back(list.GetMessageId(i));
    }
    // Drops the calls made while opening, so that front() below is the first call of the delete.
    views.calls.clear();
    EXPECT_EQ(DeleteSelectedDrafts(outbox, list, views), 10);
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetMessageId(i));
    EXPECT_EQ(shown, kept);  // the other rows, in their order
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // The rows went to Deleted Items inside one row batch; the counts were shown once.
    ASSERT_FALSE(views.calls.empty());
    // Calling front() on an empty vector is undefined, hence the ASSERT before it.
    EXPECT_EQ(views.calls.front(), "BeginRowBatch");
    EXPECT_EQ(views.CountCalls("AddDeleted "), 10);
    EXPECT_EQ(views.CountCalls("EndRowBatch"), 1);
    EXPECT_EQ(views.CountCalls("StatusBar "), 1);
    EXPECT_EQ(outbox.GetDraftsCount(), 20);
    EXPECT_EQ(views.labels["Drafts"], "Drafts (20)");
}

}  // namespace
}  // namespace missivant
