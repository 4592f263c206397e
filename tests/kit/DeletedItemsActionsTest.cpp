/*
 * Fills a list with deleted rows from the Inbox, Outbox and Sent Items files, then purges or
 * undeletes the selected ones and checks the list, the managers and the stored records. The
 * fixture writes the records to a temporary folder, opens the managers on it and loads the list.
 * Tests call Open first, then Remember if they need record positions afterwards, because handled
 * rows leave the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Dispatcher.h"
#include "kit/DeletedItemsActions.h"
#include "kit/FolderListModel.h"
#include "kit/FolderRecords.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// In UTC this is Sunday 2025/06/15 15:06:40, the text the date cell is expected to show.
constexpr std::int64_t kNow = 1750000000;

// A text matches when it starts with a full folder name in the same case: "Inbox 2" counts as the
// Inbox, but "Sent" is too short for "Sent Items" and gives kNone.
TEST(DeletedSourceOf, NamesTheFourFoldersByTheirBeginning) {
    struct Case {
        const char* text;
        DeletedSource source;
    } cases[] = {{"Outbox", DeletedSource::kOutbox}, {"Drafts", DeletedSource::kDrafts},
                 {"Inbox", DeletedSource::kInbox},   {"Sent Items", DeletedSource::kSentItems},
                 {"Inbox 2", DeletedSource::kInbox}, {"Sent", DeletedSource::kNone},
                 {"", DeletedSource::kNone},         {"inbox", DeletedSource::kNone}};
    for (const Case& c : cases) EXPECT_EQ(DeletedSourceOf(c.text), c.source) << c.text;
}

// Run with rows that carry their texts and with lean rows whose texts come from the files.
class DeletedItemsActionsTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        inbox.SetFolder(dir.path().string());
        outbox.SetFolder(dir.path().string());
        sent.SetFolder(dir.path().string());
        inbox.SetViews(&views);
        outbox.SetViews(&views);
        sent.SetViews(&views);
        views.ExistAndLoad({kViewInbox, kViewOutbox, kViewSentItems, kViewDrafts, kViewDeletedItems});
    }
    void TearDown() override {
        inbox.Close();
        outbox.Close();
        sent.Close();
    }
    // One deleted row of each kind (sent 1 awaiting its report, inbox 2, outbox 3,
    // draft 4), a purged sent row 5 and a live inbox row 6.
    void Open() {
        test::FolderRecords records = test::DeletedRecords(kNow);
        // Keeps the deleted flag of the row it is copied from. Neither this row nor the live one
        // may be listed, so four of the six rows are expected.
        CSentboxRow purged = records.sent[0];
        purged.messageId = 5;
        purged.purgedFlag = 1;
        records.sent.push_back(purged);
        CInboxRow live = records.inbox[0];
        live.messageId = 6;
        live.deletedFlag = 0;
        records.inbox.push_back(live);
        // Without the macro a fatal failure in the helper would end only the helper, not Open.
        ASSERT_NO_FATAL_FAILURE(test::WriteRecords(dir.path().string(), records));
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        if (GetParam()) {
            list.SetTextSource(MakeDeletedListTexts(stores));
            EXPECT_EQ(LoadDeletedRows(stores, list), 4);
        } else {
            // Each row lands above the one before, so ReadDeletedRows must give them as 1, 2, 3, 4
            // for the list to show 4, 3, 2, 1.
            for (FolderListRow& row : ReadDeletedRows(stores)) list.InsertTop(std::move(row));
        }
    }
    int IndexOf(std::uint32_t id) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetRow(i).messageId == id) return i;
        return -1;
    }
    // (deleted, purged) flags of the record of list row `id` as its file has them now.
    template <class Row, class Manager>
    std::pair<int, int> FlagsIn(Manager& m, std::uint32_t id, std::int32_t position) {
        // The id and the position together tell ReloadRow which record to read.
        Row row;
        row.messageId = static_cast<std::int32_t>(id);
        row.recordPosition = position;
        EXPECT_TRUE(m.GetFile().ReloadRow(row));
        return {row.deletedFlag, row.purgedFlag};
    }
    std::pair<int, int> Flags(std::uint32_t id) {
        // Throws for an id Remember did not see, so Remember must run while the row is still
        // listed.
        const std::int32_t position = positions.at(id);
        if (id == 1) return FlagsIn<CSentboxRow>(sent, id, position);
        if (id == 2) return FlagsIn<CInboxRow>(inbox, id, position);
        // Ids 3 and 4 both end here: drafts are kept in the Outbox file.
        return FlagsIn<COutboxRow>(outbox, id, position);
    }
    void Remember() {
        for (int i = 0; i < list.GetCount(); ++i)
            positions[list.GetRow(i).messageId] = list.GetRow(i).position;
    }

    // Members are destroyed from last to first: the list before stores, stores before the
    // managers, the managers before views, so the pointers between them do not outlast their
    // targets.
    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path()};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::FakeBoxViews views;
    CInboxManager inbox;
    COutboxManager outbox;
    CSentboxManager sent;
    DeletedItemsStores stores{&inbox, &outbox, &sent};
    CFolderListModel list{DeletedListTable()};
    std::map<std::uint32_t, std::int32_t> positions;
};

TEST_P(DeletedItemsActionsTest, FillsOutboxFirstThenInboxThenSentWithTheRowConventions) {
    Open();
    ASSERT_EQ(list.GetCount(), 4);
    const char* sources[] = {"Drafts", "Outbox", "Inbox", "Sent Items"};
    const char* messages[] = {"draft four", "queued three", "got two", "sent one"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetCell(i, deletedcol::kSource), sources[i]);
        EXPECT_EQ(list.GetCell(i, deletedcol::kMessage), messages[i]);
    }
    // A received row fills From and leaves To empty; a sent row does the reverse.
    EXPECT_EQ(list.GetCell(2, deletedcol::kFrom), "447700900222");
    EXPECT_EQ(list.GetCell(2, deletedcol::kTo), "");
    EXPECT_EQ(list.GetCell(3, deletedcol::kFrom), "");
    EXPECT_EQ(list.GetCell(3, deletedcol::kTo), "447700900111");
    EXPECT_EQ(list.GetCell(3, deletedcol::kMessageId), "1");
    EXPECT_EQ(list.GetCell(3, deletedcol::kDateTime), "Sun 2025/06/15 15:06:40");
    EXPECT_EQ(list.GetRow(2).image, 1);  // unread
}

TEST_P(DeletedItemsActionsTest, PurgeSetsThePurgedFlagPerSource) {
    Open();
    Remember();
    list.SelectAll();
    EXPECT_EQ(PurgeSelectedDeletedRows(stores, list), 4);
    EXPECT_EQ(list.GetCount(), 0);
    // Purging adds the second flag and leaves the deleted flag set; the record can still be read
    // at its old position.
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) EXPECT_EQ(Flags(id), std::make_pair(1, 1)) << id;
}

TEST_P(DeletedItemsActionsTest, UndeletePutsEachRowBackIntoItsFolder) {
    Open();
    Remember();
    const int draftsBefore = outbox.GetDraftsCount();
    const int liveBefore = inbox.GetMessageCount();
    list.SelectAll();
    EXPECT_EQ(UndeleteSelectedDeletedRows(stores, list, views), 4);
    EXPECT_EQ(list.GetCount(), 0);
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) EXPECT_EQ(Flags(id), std::make_pair(0, 0)) << id;
    // Only message 3 joins the queue; the draft raises the drafts count instead.
    EXPECT_TRUE(outbox.GetQueue().Contains(3));
    EXPECT_FALSE(outbox.GetQueue().Contains(4));
    EXPECT_EQ(outbox.GetDraftsCount(), draftsBefore + 1);
    CSentboxIndexEntry entry;
    // Sent 1 still awaits its report, so it has to be in the index again, with the position of its
    // record.
    ASSERT_TRUE(sent.GetIndex().LookupEntry(1, entry));
    EXPECT_EQ(entry.recordPosition, positions.at(1));
    EXPECT_EQ(inbox.GetMessageCount(), liveBefore + 1);
    std::vector<std::string> inserts;
    for (const std::string& call : views.calls)
        if (call.starts_with("Insert")) inserts.push_back(call);
    // The calls end in 4, 3, 2, 1: rows are handled from the top of the list down.
    EXPECT_EQ(inserts, (std::vector<std::string>{"InsertOutbox 4 4", "InsertOutbox 2 3", "InsertInbox 2",
                                                 "InsertSent 1"}));
}

TEST_P(DeletedItemsActionsTest, AFailingRowStaysSelectedAndTheOthersAreProcessed) {
    Open();
    Remember();
    // The Inbox row now names another id at its position; a row with an unknown Source.
    FolderListRow stale = list.GetRow(IndexOf(2));
    // The position still leads to record 2, so id 99 cannot match what is stored there.
    list.RemoveAt(IndexOf(2));
    stale.messageId = 99;
    list.InsertTop(stale);
    FolderListRow odd = list.GetRow(IndexOf(3));
    odd.SetCell(deletedcol::kSource, "Elsewhere", DeletedListTable().columns.size());
    odd.source = 0;  // the row's Source text decides
    odd.messageId = 3;
    list.RemoveAt(IndexOf(3));
    list.InsertTop(odd);
    // From the top the list is now 3, 99, 4, 1. The rows that must fail come first, so the others
    // are reached only if a failure does not end the run.
    list.SelectAll();
    EXPECT_EQ(UndeleteSelectedDeletedRows(stores, list, views), 2);  // sent 1, draft 4
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSelectedCount(), 2);
    // Still deleted and not purged: the failed undelete left the record alone.
    EXPECT_EQ(Flags(3), std::make_pair(1, 0));
    EXPECT_EQ(PurgeSelectedDeletedRows(stores, list), 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Flags(2), std::make_pair(1, 0));
}

// True is the lean kind, as in the GetParam() branch of Open.
INSTANTIATE_TEST_SUITE_P(RowKinds, DeletedItemsActionsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Lean" : "WithTexts";
                         });

}  // namespace
}  // namespace missivant
