#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "gateway/StatusTexts.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "kit/SentItemsActions.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

constexpr std::int64_t kNow = 1750000000;
constexpr int kDone = 5;  // a final status summary code

// Run with rows that carry their texts and with lean rows whose texts come from the file.
class SentItemsActionsTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        sent.SetFolder(dir.path().string());
    }
    void TearDown() override {
        sent.Close();
    }
    // Writes rows (id, summary code, deleted flag), opens the manager and fills the list.
    void Open(std::vector<std::tuple<std::int32_t, int, int>> rows) {
        {
            CSentboxFile file;
            ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
            for (const auto& [id, code, deleted] : rows) {
                CSentboxRow row;
                row.messageId = id;
                row.serverMessageId = static_cast<std::uint32_t>(id * 10);
                row.statusSummaryCode = code;
                row.deletedFlag = deleted;
                row.recipientsText = "4477009001" + std::to_string(id);
                row.messageText = "text " + std::to_string(id);
                ASSERT_TRUE(file.AddRow(row));
            }
            file.Close();
        }
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        if (GetParam()) list.SetTextSource(MakeSentListTexts(sent, dir.path().string()));
        LoadSentList(list, sent, dir.path().string());
    }
    CSentboxRow Read(std::int32_t id) {
        const int index = IndexOf(id);
        CSentboxRow row;
        EXPECT_TRUE(ReloadSentRow(sent, positions.at(id), static_cast<std::uint32_t>(id), row));
        (void)index;
        return row;
    }
    int IndexOf(std::int32_t id) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetRow(i).messageId == static_cast<std::uint32_t>(id)) return i;
        return -1;
    }
    // The list row of `id` is replaced by one naming `otherId` at the same position.
    void MakeStale(std::int32_t id, std::int32_t otherId) {
        CSentboxRow row = Read(id);
        row.messageId = otherId;
        ASSERT_TRUE(list.RemoveByPosition(row.recordPosition));
        InsertSentListRow(list, row, dir.path().string());
    }
    void RememberPositions() {
        for (int i = 0; i < list.GetCount(); ++i)
            positions[static_cast<std::int32_t>(list.GetRow(i).messageId)] = list.GetRow(i).position;
    }

    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path()};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    CSentboxManager sent;
    CFolderListModel list{SentListTable()};
    test::FakeBoxViews views;
    std::map<std::int32_t, std::int32_t> positions;
};

TEST(SentCountdownText, NeverBelowZero) {
    struct Case {
        std::int64_t next;
        const char* text;
    } cases[] = {{kNow + 45, "Checking status in 45 seconds"},
                 {kNow, "Checking status in 0 seconds"},
                 {kNow - 30, "Checking status in 0 seconds"}};
    for (const Case& c : cases) EXPECT_EQ(SentCountdownText(c.next, kNow), c.text);
}

TEST_P(SentItemsActionsTest, LoadsLiveRowsNewestOnTop) {
    Open({{1, kDone, 0}, {2, kDone, 1}, {3, kDone, 0}});
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetRow(0).messageId, 3u);
    EXPECT_EQ(list.GetCell(0, sentcol::kServerId), "30");
    EXPECT_EQ(list.GetRow(1).messageId, 1u);
}

TEST_P(SentItemsActionsTest, StatusUpdates) {
    Open({{1, 0, 0}, {2, kDone, 0}});
    RememberPositions();
    // Unknown id: nothing changes.
    const std::string before(list.GetCell(IndexOf(2), sentcol::kStatus));
    EXPECT_EQ(ApplySentStatus(sent, list, 2, kNow), -1);
    EXPECT_EQ(list.GetCell(IndexOf(2), sentcol::kStatus), before);

    // Code 1: countdown, still indexed, nothing saved.
    CSentboxRow row = Read(1);
    row.statusSummaryCode = 1;
    row.nextStatusCheckTime = kNow + 45;
    sent.GetIndex().SetAt(row);
    EXPECT_EQ(ApplySentStatus(sent, list, 1, kNow), IndexOf(1));
    EXPECT_EQ(list.GetCell(IndexOf(1), sentcol::kStatus), "Checking status in 45 seconds");
    EXPECT_EQ(list.GetRow(IndexOf(1)).image, GetSentRowImage(1));
    CSentboxIndexEntry entry;
    EXPECT_TRUE(sent.GetIndex().LookupEntry(1, entry));
    EXPECT_EQ(Read(1).statusSummaryCode, 0);

    // A final code: saved, shown, out of the index.
    row.statusSummaryCode = kDone;
    sent.GetIndex().SetAt(row);
    EXPECT_EQ(ApplySentStatus(sent, list, 1, kNow), IndexOf(1));
    EXPECT_EQ(Read(1).statusSummaryCode, kDone);
    EXPECT_EQ(list.GetCell(IndexOf(1), sentcol::kStatus), GetSentStatusSummaryText(Read(1)));
    EXPECT_EQ(list.GetRow(IndexOf(1)).image, GetSentRowImage(kDone));
    EXPECT_FALSE(sent.GetIndex().LookupEntry(1, entry));
}

TEST_P(SentItemsActionsTest, FinalStatusOfARowNotInTheListIsSavedAndUnindexed) {
    Open({{1, 0, 0}});
    RememberPositions();
    CSentboxRow row = Read(1);
    list.Clear();
    row.statusSummaryCode = kDone;
    sent.GetIndex().SetAt(row);
    EXPECT_EQ(ApplySentStatus(sent, list, 1, kNow), -1);
    EXPECT_EQ(Read(1).statusSummaryCode, kDone);
    CSentboxIndexEntry entry;
    EXPECT_FALSE(sent.GetIndex().LookupEntry(1, entry));
}

TEST_P(SentItemsActionsTest, DeleteMovesSelectedRowsAndLeavesAStaleOneSelected) {
    Open({{1, 0, 0}, {2, kDone, 0}, {3, kDone, 0}, {4, kDone, 0}});
    RememberPositions();
    for (int id : {1, 3}) list.SetSelected(IndexOf(id), true);
    // The list row of 2 names id 99, which its record does not carry.
    MakeStale(2, 99);
    list.SetSelected(IndexOf(99), true);
    EXPECT_EQ(DeleteSelectedSentRows(sent, list, views), 2);
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{3, 1}));  // list order
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_GE(IndexOf(99), 0);
    EXPECT_TRUE(list.IsSelected(IndexOf(99)));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(Read(1).deletedFlag, 1);
    EXPECT_EQ(Read(3).deletedFlag, 1);
    EXPECT_EQ(Read(4).deletedFlag, 0);
    CSentboxIndexEntry entry;
    EXPECT_FALSE(sent.GetIndex().LookupEntry(1, entry));
}

TEST_P(SentItemsActionsTest, DeleteOfManyRowsTakesExactlyTheSelectedOnesUnderOneRowBatch) {
    std::vector<std::tuple<std::int32_t, int, int>> rows;
    for (std::int32_t id = 1; id <= 60; ++id) rows.emplace_back(id, kDone, 0);
    Open(rows);
    RememberPositions();
    std::vector<std::int32_t> kept;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto id = static_cast<std::int32_t>(list.GetMessageId(i));
        if (id % 3 == 0)
            list.SetSelected(i, true);
        else
            kept.push_back(id);
    }
    EXPECT_EQ(DeleteSelectedSentRows(sent, list, views), 20);
    std::vector<std::int32_t> shown;
    for (int i = 0; i < list.GetCount(); ++i) shown.push_back(static_cast<std::int32_t>(list.GetMessageId(i)));
    EXPECT_EQ(shown, kept);  // the other rows, in their order
    EXPECT_EQ(list.GetSelectedCount(), 0);
    for (std::int32_t id : kept) EXPECT_EQ(list.FindByPosition(positions.at(id)), IndexOf(id));
    // The rows went to Deleted Items inside one row batch of the views.
    ASSERT_EQ(views.calls.size(), 22u);
    EXPECT_EQ(views.calls.front(), "BeginRowBatch");
    EXPECT_EQ(views.calls.back(), "EndRowBatch");
    EXPECT_EQ(views.CountCalls("AddDeleted "), 20);
    for (std::int32_t id = 3; id <= 60; id += 3) EXPECT_EQ(Read(id).deletedFlag, 1);
}

TEST_P(SentItemsActionsTest, StatusOfARowThatLeftTheIndexShowsItsRecord) {
    // The check saved the final state and dropped the id before the notice came.
    Open({{1, 0, 0}, {2, 0, 0}});
    RememberPositions();
    CSentboxRow row = Read(1);
    row.statusSummaryCode = kDone;
    ASSERT_TRUE(sent.StoreDeliveryStatus(row));
    sent.GetIndex().RemoveKey(1);
    const int index = ApplySentStatus(sent, list, 1, kNow);
    ASSERT_EQ(index, IndexOf(1));
    EXPECT_EQ(std::string(list.GetCell(index, sentcol::kStatus)), GetSentStatusSummaryText(row));
    EXPECT_EQ(list.GetImage(index), GetSentRowImage(kDone));
    EXPECT_EQ(ApplySentStatus(sent, list, 1, kNow), -1);  // shown as stored already
    // An id the file does not have changes nothing.
    EXPECT_EQ(ApplySentStatus(sent, list, 77, kNow), -1);
}

TEST_P(SentItemsActionsTest, GetDeliveryReportConditions) {
    Open({{1, 0, 0}, {2, kDone, 0}, {3, kDone, 0}});
    RememberPositions();
    MakeStale(3, 77);
    bool asked = false;
    auto online = [&asked] { return asked = true; };
    auto offline = [] { return false; };
    struct Case {
        int id;  // 0: no selection
        int view;
        bool isOnline;
        DeliveryReportOutcome outcome;
        bool askedOnline;
    } cases[] = {
        {2, kViewInbox, true, DeliveryReportOutcome::kNotCurrentView, false},
        {0, kViewSentItems, true, DeliveryReportOutcome::kNoSelection, false},
        {1, kViewSentItems, true, DeliveryReportOutcome::kAlreadyIndexed, false},
        {77, kViewSentItems, true, DeliveryReportOutcome::kStale, false},
        {2, kViewSentItems, false, DeliveryReportOutcome::kOffline, false},
        {2, kViewSentItems, true, DeliveryReportOutcome::kAsked, true},
    };
    for (const Case& c : cases) {
        asked = false;
        const int index = c.id ? IndexOf(c.id) : -1;
        std::function<bool()> check = c.isOnline ? std::function<bool()>(online) : offline;
        EXPECT_EQ(RequestDeliveryReport(sent, list, index, c.view, check, kNow), c.outcome) << c.id;
        EXPECT_EQ(asked, c.askedOnline) << c.id;
    }
    CSentboxIndexEntry entry;
    ASSERT_TRUE(sent.GetIndex().LookupEntry(2, entry));
    EXPECT_EQ(entry.statusSummaryCode, 0);
    EXPECT_EQ(entry.nextStatusCheckTime, kNow);
    EXPECT_EQ(entry.recordPosition, positions.at(2));
}

INSTANTIATE_TEST_SUITE_P(RowKinds, SentItemsActionsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Lean" : "WithTexts";
                         });

}  // namespace
}  // namespace missivant
