/*
 * Exercises CSentboxManager, which keeps the sent message file, an in-memory index of messages
 * awaiting their report and the list views in step. Most tests open a file through the manager,
 * act on it and then check the index, the recorded view calls or records read back by id and
 * position. Records are 1968 bytes apart, so the positions are multiples of that number. The
 * manager must be closed before another object opens the file, and a fixed clock makes message
 * ages exact. The last test drives the index without a manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gateway/FakeBoxViews.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Message ages are measured from this moment, since the fixture's clock starts here and stands
// still until a test advances it.
constexpr std::int64_t kNow = 1'700'000'000;

// By default a live message without a report, 100 seconds old at kNow. The id is part of the text,
// so rows with different ids don't count as duplicates unless a test changes the text.
CSentboxRow SentRow(std::int32_t id, std::int32_t summary = 0, std::int32_t deleted = 0) {
    CSentboxRow row;
    row.messageId = id;
    row.messageText = "Meeting at 10 " + std::to_string(id);
    row.recipientsText = "Anna; 447700900123";
    row.groupsText = "Team";
    row.recipientCount = 2;
    row.timeStamp = kNow - 100;
    row.statusSummaryCode = summary;
    row.deletedFlag = deleted;
    return row;
}

// Writes a sentbox_fs2.dat fixture with `rows` (their positions stored back).
void WriteFixture(const test::TempDir& dir, std::vector<CSentboxRow>& rows) {
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    // Rows are taken by reference because AddRow writes the position into each one, and tests use
    // it later to address the record.
    for (auto& row : rows) ASSERT_TRUE(file.AddRow(row));
    ASSERT_TRUE(file.Close());
}

// The record at `position`, read through the manager's open file under its lock
// (the file is held exclusively while the manager has it open).
CSentboxRow ReadBack(CSentboxManager& manager, std::int32_t id, std::int32_t position) {
    auto lock = manager.LockFile();
    CSentboxRow row;
    row.messageId = id;
    row.recordPosition = position;
    // EXPECT is used because a fatal ASSERT can't stand in a function that returns a value.
    EXPECT_TRUE(manager.GetFile().ReloadRow(row)) << id;
    return row;
}

// Members are destroyed in reverse order, so the manager goes first, while the views, the
// dispatcher and the folder it works with still exist. New members that the manager uses belong
// above it.
class SentboxManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(&clock);
        // Makes the test thread the UI thread, so views may be called from it directly and work
        // from other threads is queued to it.
        ui.AdoptCurrentThread();
        manager.SetFolder(dir.path().string());
        manager.SetViews(&views);
    }
    // The clock is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    void TearDown() override { SetClock(nullptr); }

    test::TempDir dir;
    FixedClock clock{kNow};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::FakeBoxViews views;
    CSentboxManager manager;
};

TEST_F(SentboxManagerTest, OpenIndexesLiveRowsAwaitingTheirReport) {
    // A row is indexed only if it isn't deleted and its summary code is 0. That leaves 101 and
    // 104, since 102 and 105 have codes 3 and 11 and 103 is deleted.
    std::vector<CSentboxRow> rows = {SentRow(101, 0), SentRow(102, 3), SentRow(103, 0, 1), SentRow(104, 0),
                                     SentRow(105, 11)};
    WriteFixture(dir, rows);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    EXPECT_EQ(manager.GetIndex().GetCount(), 2);
    CSentboxRow entry;
    ASSERT_TRUE(manager.GetIndex().Lookup(104, entry));
    // Three records lie before this one, so it starts at 3 * 1968 = 5904. Rows left out of the
    // index still take up their place in the file.
    EXPECT_EQ(entry.recordPosition, 3 * 1968);
    EXPECT_EQ(entry.messageText, rows[3].messageText);
    EXPECT_TRUE(manager.GetIndex().Lookup(101, entry));
    EXPECT_FALSE(manager.GetIndex().Lookup(103, entry));  // deleted
    EXPECT_FALSE(manager.GetIndex().Lookup(102, entry));  // final report
}

TEST_F(SentboxManagerTest, OpenWithOnlyFinalReportsGivesAnEmptyIndex) {
    std::vector<CSentboxRow> rows = {SentRow(101, 1), SentRow(102, 18)};
    WriteFixture(dir, rows);
    // Finding nothing to index is not an error, so Open still succeeds.
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    EXPECT_EQ(manager.GetIndex().GetCount(), 0);
}

TEST_F(SentboxManagerTest, ReopenAfterCompactionReplacesEntriesWithFreshPositions) {
    std::vector<CSentboxRow> rows = {SentRow(101, 0, 1), SentRow(102, 0)};
    WriteFixture(dir, rows);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    CSentboxRow entry;
    ASSERT_TRUE(manager.GetIndex().Lookup(102, entry));
    EXPECT_EQ(entry.recordPosition, 1968);
    // The manager has to let go of the file before another object can open it for compaction. From
    // the compaction until the next Open, the positions in the index are out of date.
    ASSERT_TRUE(manager.Close());
    EXPECT_EQ(manager.GetIndex().GetCount(), 1);  // Close leaves the index alone

    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    std::int32_t total = 0, kept = 0;
    ASSERT_TRUE(file.Compact(&total, &kept, true));
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    ASSERT_TRUE(manager.GetIndex().Lookup(102, entry));
    // Dropping the deleted 101 moves 102 from 1968 to 0. The count is still 1, so the fresh entry
    // took the place of the old one.
    EXPECT_EQ(entry.recordPosition, 0);
    EXPECT_EQ(manager.GetIndex().GetCount(), 1);
}

TEST_F(SentboxManagerTest, OpenFailsOnAnUnopenableFile) {
    // Open copes with a missing file, as the AddRow tests show, but a missing folder makes it fail
    // and leaves the manager closed.
    manager.SetFolder((dir.path() / "missing-folder").string());
    EXPECT_FALSE(manager.Open(CSentboxFile::kFileName));
    EXPECT_FALSE(manager.IsOpen());
}

TEST_F(SentboxManagerTest, AddRowAppendsIndexesAndShowsTheRow) {
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    auto a = SentRow(201, 0);
    auto b = SentRow(202, 5);  // indexed whatever its status
    ASSERT_TRUE(manager.AddRow(a));
    ASSERT_TRUE(manager.AddRow(b));
    // AddRow writes the position into the caller's row: the first row took 0, so the second starts
    // one record later.
    EXPECT_EQ(b.recordPosition, 1968);
    EXPECT_EQ(manager.GetIndex().GetCount(), 2);
    EXPECT_EQ(views.CountCalls("InsertSent"), 2);
    EXPECT_EQ(ReadBack(manager, 202, 1968).messageText, b.messageText);
}

TEST_F(SentboxManagerTest, AddRowFromTheSendThreadReachesTheListOnTheUiThread) {
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    // Shared between the two threads, so it is atomic. It is set only after AddRow has returned.
    std::atomic<bool> done{false};
    std::thread sender([&] {
        auto row = SentRow(301);
        EXPECT_TRUE(manager.AddRow(row));
        done = true;
    });
    // Runs queued UI work on this thread until the sender is done. The join comes afterwards,
    // because a thread blocked in join can't serve the queue.
    ASSERT_TRUE(ui.RunUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(views.CountCalls("InsertSent"), 1);
    EXPECT_EQ(views.threadViolations, 0);
}

TEST_F(SentboxManagerTest, UpdateRowRequiresTheSameIdAtThePosition) {
    std::vector<CSentboxRow> rows = {SentRow(101), SentRow(102)};
    WriteFixture(dir, rows);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    auto row = rows[1];
    row.statusSummaryCode = 1;
    EXPECT_TRUE(manager.UpdateRow(row));
    // Writing 102 here would overwrite another message. The refused call must leave both records
    // alone: 102 keeps the code 1 from the first update and 101 still has 0.
    row.recordPosition = 0;  // holds 101
    EXPECT_FALSE(manager.UpdateRow(row));
    EXPECT_EQ(ReadBack(manager, 102, 1968).statusSummaryCode, 1);
    EXPECT_EQ(ReadBack(manager, 101, 0).statusSummaryCode, 0);
}

TEST_F(SentboxManagerTest, RecentDuplicateAtItsExactBoundaries) {
    COutboxRow out;
    // Together with the next three fields this matches SentRow(7), so a case gives false only
    // through the one thing it varies.
    out.messageText = "Meeting at 10 7";
    out.recipientsText = "Anna; 447700900123";
    out.groupsText = "Team";
    out.recipientCount = 2;

    struct Case {
        const char* what;
        std::int64_t age;
        std::int32_t replyCode;
        std::int32_t deleted;
        // Null leaves the compared fields matching, so the outcome then rests on age, reply code
        // or deleted flag.
        void (*change)(CSentboxRow&);
        bool duplicate;
    };
    // Three days are 3 * 86400 = 259200 seconds, and a message counts only while it is younger
    // than that: 259199 is a duplicate, 259200 is not.
    const Case cases[] = {
        {"a second younger than three days", 259199, 0, 0, nullptr, true},
        {"exactly three days old", 259200, 0, 0, nullptr, false},
        {"older", 259201, 0, 0, nullptr, false},
        {"just sent", 0, 0, 0, nullptr, true},
        {"reply code 1", 10, 1, 0, nullptr, false},
        {"deleted", 10, 0, 1, nullptr, false},
        {"other text case", 10, 0, 0, [](CSentboxRow& r) { r.messageText = "meeting at 10 7"; }, false},
        {"other recipients", 10, 0, 0, [](CSentboxRow& r) { r.recipientsText = "Anna"; }, false},
        {"other groups", 10, 0, 0, [](CSentboxRow& r) { r.groupsText = ""; }, false},
        {"other recipient count", 10, 0, 0, [](CSentboxRow& r) { r.recipientCount = 3; }, false},
    };
    for (const auto& c : cases) {
        test::TempDir caseDir;
        auto row = SentRow(7);
        row.timeStamp = kNow - c.age;
        row.serviceReplyCode = c.replyCode;
        row.deletedFlag = c.deleted;
        if (c.change) c.change(row);
        // The row with id 6 has another text, so the candidate is the second record. Each case has
        // its own folder and manager, so no earlier case can supply a match.
        std::vector<CSentboxRow> rows = {SentRow(6), row};
        WriteFixture(caseDir, rows);
        CSentboxManager sent;
        sent.SetFolder(caseDir.path().string());
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        EXPECT_EQ(sent.IsRecentDuplicate(out), c.duplicate) << c.what;
    }
}

TEST_F(SentboxManagerTest, RecentDuplicateOnAnEmptyOrClosedFileIsFalse) {
    COutboxRow out;
    // The manager isn't open yet, and the answer is a plain false. The same holds below for a
    // newly created file without records.
    EXPECT_FALSE(manager.IsRecentDuplicate(out));
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    EXPECT_FALSE(manager.IsRecentDuplicate(out));
}

// Copies the fields the duplicate check compares. No time is copied, because the age is taken from
// the sent row.
COutboxRow OutboxCopyOf(const CSentboxRow& sent) {
    COutboxRow out;
    out.messageText = sent.messageText;
    out.recipientsText = sent.recipientsText;
    out.groupsText = sent.groupsText;
    out.recipientCount = sent.recipientCount;
    return out;
}

// The duplicate test follows what happens to Sent Items while the profile is open:
// messages sent now, deletes, restores written straight into the file by a view,
// a compaction that moves records, and time passing.
TEST_F(SentboxManagerTest, RecentDuplicateFollowsSendsDeletesRestoresAndCompaction) {
    std::vector<CSentboxRow> rows = {SentRow(101, 0, 1), SentRow(102)};
    rows[0].messageText = "dropped by the compaction";
    WriteFixture(dir, rows);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    const COutboxRow before = OutboxCopyOf(rows[1]);
    EXPECT_TRUE(manager.IsRecentDuplicate(before));

    auto sentNow = SentRow(103);
    sentNow.timeStamp = kNow;
    const COutboxRow now = OutboxCopyOf(sentNow);
    // Building the row isn't enough: until AddRow stores it, there is nothing to match.
    EXPECT_FALSE(manager.IsRecentDuplicate(now));
    ASSERT_TRUE(manager.AddRow(sentNow));
    EXPECT_TRUE(manager.IsRecentDuplicate(now));

    // AddRow left the record's position in sentNow, and DeleteMessage needs it along with the id.
    ASSERT_TRUE(manager.DeleteMessage(103, sentNow.recordPosition));
    EXPECT_FALSE(manager.IsRecentDuplicate(now));
    {  // Deleted Items puts the message back by rewriting its record.
        // ReadBack takes the same lock again inside this block, so the lock must be one that a
        // thread can hold twice.
        auto lock = manager.LockFile();
        auto restored = ReadBack(manager, 103, sentNow.recordPosition);
        restored.deletedFlag = 0;
        // The flag is cleared through the file object, without calling a manager method for it,
        // yet the next check must find the message again.
        ASSERT_TRUE(manager.GetFile().UpdateRow(restored));
    }
    EXPECT_TRUE(manager.IsRecentDuplicate(now));

    ASSERT_TRUE(manager.Close());
    std::int32_t total = 0, kept = 0;
    // While the manager is closed, its own file object is opened directly for the compaction. The
    // deleted 101 is dropped, and 102 and 103 are kept.
    ASSERT_TRUE(manager.GetFile().Open(dir.path().string(), CSentboxFile::kFileName));
    ASSERT_TRUE(manager.GetFile().Compact(&total, &kept, true));
    ASSERT_EQ(kept, 2);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    EXPECT_TRUE(manager.IsRecentDuplicate(before));  // now at position 0
    EXPECT_TRUE(manager.IsRecentDuplicate(now));
    EXPECT_FALSE(manager.IsRecentDuplicate(OutboxCopyOf(rows[0])));

    // 102 was 100 seconds old and reaches 100 + 259200 - 100 = 259200, so it drops out, while 103
    // is at 259100 and still counts. Another 100 seconds bring 103 to the limit as well.
    clock.Advance(CSentboxManager::kDuplicateWindowSeconds - 100);  // 102 is now exactly three days old
    EXPECT_FALSE(manager.IsRecentDuplicate(before));
    EXPECT_TRUE(manager.IsRecentDuplicate(now));
    clock.Advance(100);
    EXPECT_FALSE(manager.IsRecentDuplicate(now));
}

// Messages whose text, recipients, groups and count collide on the look-up key still
// have to match field by field; many sends of one text each stay apart.
TEST_F(SentboxManagerTest, RecentDuplicateComparesEveryFieldAmongManyCandidates) {
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    for (int i = 0; i < 50; ++i) {
        auto row = SentRow(500 + i);
        row.messageText = "Same text";
        // Runs from "44770090" for 0 to "447700949" for 49. Apart from the ids, the rows differ
        // only in this field and in the reply code of the last one.
        row.recipientsText = "4477009" + std::to_string(i);
        row.recipientCount = 1;
        row.serviceReplyCode = i == 49 ? 1 : 0;
        ASSERT_TRUE(manager.AddRow(row));
    }
    COutboxRow out;
    out.messageText = "Same text";
    out.groupsText = "Team";
    out.recipientCount = 1;
    out.recipientsText = "44770090";
    EXPECT_TRUE(manager.IsRecentDuplicate(out));
    out.recipientsText = "447700948";
    EXPECT_TRUE(manager.IsRecentDuplicate(out));
    out.recipientsText = "447700949";  // refused by the service
    EXPECT_FALSE(manager.IsRecentDuplicate(out));
    // This would be number 50, one past the last message sent, so no row carries it.
    out.recipientsText = "447700950";
    EXPECT_FALSE(manager.IsRecentDuplicate(out));
    out.recipientsText = "44770090";
    // The recipients match the first row again, but the stored count is 1, so one differing field
    // is enough to rule it out.
    out.recipientCount = 2;
    EXPECT_FALSE(manager.IsRecentDuplicate(out));
}

TEST_F(SentboxManagerTest, FirstDeleteMovesToDeletedItemsSecondPurges) {
    std::vector<CSentboxRow> rows = {SentRow(101), SentRow(102)};
    WriteFixture(dir, rows);
    views.ExistAndLoad({kViewSentItems, kViewDeletedItems});
    // The list holds record positions, not ids, so 1968 stands for message 102.
    views.lists[kViewSentItems] = {0, 1968};
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    ASSERT_EQ(manager.GetIndex().GetCount(), 2);

    ASSERT_TRUE(manager.DeleteMessage(102, 1968));
    EXPECT_FALSE(manager.GetIndex().Contains(102));  // no longer asked for its report
    EXPECT_EQ(views.lists[kViewSentItems], (std::vector<std::int32_t>{0}));
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{102}));
    auto stored = ReadBack(manager, 102, 1968);
    EXPECT_EQ(stored.deletedFlag, 1);
    EXPECT_EQ(stored.purgedFlag, 0);

    const auto callsBefore = views.calls.size();
    // The same call on a message already deleted sets the purged flag as well. The record stays in
    // the file and can still be read at its position.
    ASSERT_TRUE(manager.DeleteMessage(102, 1968));
    EXPECT_EQ(views.calls.size(), callsBefore);  // a purge touches no view
    stored = ReadBack(manager, 102, 1968);
    EXPECT_EQ(stored.deletedFlag, 1);
    EXPECT_EQ(stored.purgedFlag, 1);
}

TEST_F(SentboxManagerTest, DeleteAtAPositionHoldingAnotherIdChangesNothing) {
    std::vector<CSentboxRow> rows = {SentRow(101), SentRow(102)};
    WriteFixture(dir, rows);
    const std::string before = test::ReadFile(dir / CSentboxFile::kFileName);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    // Position 0 holds 101, so the delete is refused and 102 stays in the index.
    EXPECT_FALSE(manager.DeleteMessage(102, 0));
    EXPECT_TRUE(manager.GetIndex().Contains(102));
    // Closing releases the exclusive hold so that the file can be read. Comparing the whole
    // contents would also reveal a change to 101.
    ASSERT_TRUE(manager.Close());
    EXPECT_EQ(test::ReadFile(dir / CSentboxFile::kFileName), before);
}

TEST_F(SentboxManagerTest, DeleteMessagesMovesAnIdListedTwiceOnlyOnce) {
    std::vector<CSentboxRow> rows = {SentRow(101), SentRow(102), SentRow(103)};
    WriteFixture(dir, rows);
    views.currentView = kViewSentItems;
    views.existing.insert(kViewSentItems);
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    // Only ids are passed, so the manager finds the positions itself. A second delete of 103 would
    // purge it, so the repeated id must be handled once.
    EXPECT_TRUE(manager.DeleteMessages({103, 101, 103}));
    EXPECT_EQ(views.CountCalls("StatusBar 3"), 1);
    const auto row103 = ReadBack(manager, 103, 2 * 1968);
    EXPECT_EQ(row103.deletedFlag, 1);
    EXPECT_EQ(row103.purgedFlag, 0);  // deleted, not purged by accident
    EXPECT_EQ(ReadBack(manager, 101, 0).deletedFlag, 1);
    EXPECT_EQ(ReadBack(manager, 102, 1968).deletedFlag, 0);

    // An id that can't be found makes the result false but doesn't hold back the others: 102 is
    // deleted all the same. An empty list counts as success.
    EXPECT_FALSE(manager.DeleteMessages({102, 999}));  // 999 is nowhere
    EXPECT_EQ(ReadBack(manager, 102, 1968).deletedFlag, 1);
    EXPECT_TRUE(manager.DeleteMessages({}));
}

TEST_F(SentboxManagerTest, ClearEmptiesViewAndIndex) {
    std::vector<CSentboxRow> rows = {SentRow(101)};
    WriteFixture(dir, rows);
    views.ExistAndLoad({kViewSentItems});
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    // Clear also closes the manager, so it has to be opened again before further use, and it
    // leaves the view marked as not loaded.
    ASSERT_TRUE(manager.Clear());
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_EQ(manager.GetIndex().GetCount(), 0);
    EXPECT_EQ(views.CountCalls("Clear 3"), 1);
    EXPECT_FALSE(views.IsViewLoaded(kViewSentItems));
}

TEST(SentboxActiveIndex, WalkSkipsEntriesRemovedMeanwhileAndGivesLatestCopies) {
    CSentboxActiveIndex index;
    for (int id = 1; id <= 5; ++id) index.SetAt(SentRow(id));
    std::vector<std::int32_t> seen;
    CSentboxRow row;
    // No walk order is assumed: whichever id comes first is noted, and the others count as not yet
    // visited.
    ASSERT_TRUE(index.GetFirst(row));
    seen.push_back(row.messageId);
    // Another thread removes every entry not seen yet but one, and replaces that one.
    std::int32_t survivor = 0;
    for (int id = 1; id <= 5; ++id) {
        if (id == seen[0]) continue;
        // The lowest unvisited id survives: 2 if the walk began with 1, otherwise 1. It gets
        // summary code 2, and the other three are removed.
        if (survivor == 0) {
            survivor = id;
            auto changed = SentRow(id);
            changed.statusSummaryCode = 2;
            // Joining at once means the change is complete before the walk goes on. If the index
            // kept its lock between GetFirst and GetNext, this join would hang.
            std::thread([&] { index.SetAt(changed); }).join();
        } else {
            std::thread([&] { index.RemoveKey(static_cast<std::uint32_t>(id)); }).join();
        }
    }
    while (index.GetNext(row)) {
        seen.push_back(row.messageId);
        EXPECT_EQ(row.messageId, survivor);
        EXPECT_EQ(row.statusSummaryCode, 2);
    }
    // The first entry and the survivor make two. Removed entries are skipped, and the survivor
    // arrives with its new code, not as a copy from the start of the walk.
    EXPECT_EQ(seen.size(), 2u);
    // Asking again past the end goes on returning false.
    EXPECT_FALSE(index.GetNext(row));
    index.RemoveAll();
    EXPECT_FALSE(index.GetFirst(row));
    EXPECT_EQ(index.GetCount(), 0);
}

}  // namespace
}  // namespace missivant
