/*
 * Runs the outbox manager on real outbox files in a temporary folder, with fake views that record
 * calls and labels, and with the test thread acting as the UI thread. Records are usually written
 * first through a separate file object; Open then sorts them into the send queue and the drafts
 * count. Adding, updating, deleting and clearing must afterwards keep file, queue, counts and
 * views in step. A record is addressed by its message id together with its byte position, and
 * direct work on the manager's file is done under the manager's lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gateway/FakeBoxViews.h"
#include "gateway/OutboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Size of one outbox record in bytes, so record n, counted from 0, starts at n * kSize.
constexpr std::int32_t kSize = 1976;

// The fields that decide whether a record is queued, counted as a draft or passed over. The tests
// fill it in braces, so the order of the members matters.
struct RowSpec {
    std::int32_t id;
    std::int32_t draft;
    std::int32_t sent;
    std::int32_t replyCode;
    std::int32_t deleted;
};

// Rows built here share recipients, groups and time but not the text, which contains the id. Two
// of them with different ids are therefore not duplicates of each other.
COutboxRow OutRow(const RowSpec& spec) {
    COutboxRow row;
    row.messageId = spec.id;
    row.messageText = "Hello " + std::to_string(spec.id);
    row.recipientsText = "447700900123";
    row.groupsText = "";
    row.recipientCount = 1;
    row.draftFlag = spec.draft;
    row.sentFlag = spec.sent;
    row.serviceReplyCode = spec.replyCode;
    row.deletedFlag = spec.deleted;
    row.timeStamp = 1'700'000'000;
    return row;
}

// Uses a file object of its own and closes it, so the manager opens a finished file. A failed
// ASSERT leaves this helper but not the calling test.
void WriteFixture(const test::TempDir& dir, const std::vector<RowSpec>& specs) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), COutboxFile::kFileName));
    for (const auto& spec : specs) {
        // A named copy, because AddRow writes the new position back into the row.
        auto row = OutRow(spec);
        ASSERT_TRUE(file.AddRow(row));
    }
    ASSERT_TRUE(file.Close());
}

// Reads a record from the file itself rather than from the queue. The id must match the one stored
// at the position; otherwise the check fails and the row comes back without the record's values.
COutboxRow ReadBack(COutboxManager& manager, std::int32_t id, std::int32_t position) {
    auto lock = manager.Lock();
    COutboxRow row;
    row.messageId = id;
    row.recordPosition = position;
    EXPECT_TRUE(manager.GetFile().ReloadRow(row)) << id;
    return row;
}

std::vector<std::uint32_t> QueuedIds(COutboxActiveList& queue) {
    auto ids = queue.GetKeys();
    // Sorted because the tests do not rely on the order in which the queue lists its keys.
    std::sort(ids.begin(), ids.end());
    return ids;
}

class OutboxManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the test thread the UI thread before the manager is given views to call.
        ui.AdoptCurrentThread();
        manager.SetFolder(dir.path().string());
        manager.SetViews(&views);
        // These views exist, but their lists are not marked as loaded; a test that needs a filled
        // list adds it to views.loaded.
        views.existing = {kViewOutbox, kViewDrafts, kViewDeletedItems};
    }

    // Members are destroyed in reverse order, so the manager goes first, while the views, the
    // dispatcher and the folder it was given still exist.
    test::TempDir dir;
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::FakeBoxViews views;
    COutboxManager manager;
};

TEST_F(OutboxManagerTest, OpenBuildsQueueDraftsCountSendPendingAndLabels) {
    WriteFixture(dir, {
                          {1, 0, 1, 0, 0},   // sent and accepted: not queued
                          {2, 0, 1, 1, 0},   // accepted with code 1: not queued
                          {3, 0, 1, 2, 0},   // refused: queued again
                          {4, 0, 1, -1, 0},  // negative code counts as above 1: queued
                          {5, 0, 0, 0, 0},   // never sent: queued
                          {6, 1, 0, 0, 0},   // draft never sent: counted
                          {7, 1, 1, 0, 0},   // draft sent: still counted
                          {8, 0, 0, 0, 1},   // deleted: neither
                          {9, 1, 0, 0, 1},   // deleted draft: neither
                      });
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    EXPECT_EQ(QueuedIds(manager.GetQueue()), (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_EQ(manager.GetDraftsCount(), 2);
    // A flag, not a count: three messages are queued and the value is 1.
    EXPECT_EQ(manager.IsSendPending(), 1);
    EXPECT_EQ(views.labels["Outbox"], "Outbox (3)");
    EXPECT_EQ(views.labels["Drafts"], "Drafts (2)");
    COutboxRow queued;
    ASSERT_TRUE(manager.GetQueue().Lookup(4, queued));
    // Message 4 is the fourth record, so it starts at 3 * 1976 = 5928.
    EXPECT_EQ(queued.recordPosition, 3 * kSize);
    EXPECT_EQ(queued.messageText, "Hello 4");
}

// Accepted messages leave nothing to send, and at zero the labels carry no number at all, not
// "(0)".
TEST_F(OutboxManagerTest, OnlyAcceptedRowsGiveAnEmptyQueueAndABareLabel) {
    WriteFixture(dir, {{1, 0, 1, 0, 0}, {2, 0, 1, 1, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    EXPECT_EQ(manager.GetQueue().GetCount(), 0);
    EXPECT_EQ(manager.IsSendPending(), 0);
    EXPECT_EQ(views.labels["Outbox"], "Outbox");
    EXPECT_EQ(views.labels["Drafts"], "Drafts");
}

// The folder does not exist and Open does not succeed by making it. The labels are still set, so
// the views do not go without a text after a failure.
TEST_F(OutboxManagerTest, FailedOpenStillShowsTheCounts) {
    manager.SetFolder((dir.path() / "nowhere").string());
    EXPECT_FALSE(manager.Open(COutboxFile::kFileName));
    EXPECT_EQ(views.labels["Outbox"], "Outbox");
    EXPECT_EQ(manager.IsSendPending(), 0);
}

// A message goes to the queue and the Outbox view, a draft to the drafts count and the Drafts
// view. The recorded calls name the view first, 2 for the outbox and 4 for drafts, and then the
// message id.
TEST_F(OutboxManagerTest, AddRowQueuesMessagesAndCountsDrafts) {
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    auto message = OutRow({11, 0, 0, 0, 0});
    ASSERT_TRUE(manager.AddRow(message));
    EXPECT_EQ(message.recordPosition, 0);
    EXPECT_TRUE(manager.GetQueue().Contains(11));
    EXPECT_EQ(manager.IsSendPending(), 1);
    EXPECT_EQ(views.CountCalls("InsertOutbox 2 11"), 1);
    EXPECT_EQ(views.labels["Outbox"], "Outbox (1)");

    auto draft = OutRow({12, 1, 0, 0, 0});
    ASSERT_TRUE(manager.AddRow(draft));
    EXPECT_EQ(draft.recordPosition, kSize);
    EXPECT_FALSE(manager.GetQueue().Contains(12));
    EXPECT_EQ(manager.GetDraftsCount(), 1);
    EXPECT_EQ(views.CountCalls("InsertOutbox 4 12"), 1);
    EXPECT_EQ(views.labels["Drafts"], "Drafts (1)");
    EXPECT_EQ(ReadBack(manager, 12, kSize).draftFlag, 1);
}

// A new draft counts in the Drafts folder whether its view was made, not made, or
// no views are attached at all.
TEST_F(OutboxManagerTest, AddRowCountsADraftWhateverViewsExist) {
    struct Case {
        const char* name;
        std::vector<int> existing;
        bool attached;
    };
    const Case cases[] = {
        {"drafts view made", {kViewOutbox, kViewDrafts}, true},
        {"no drafts view yet", {kViewOutbox}, true},
        {"no views", {}, false},
    };
    std::int32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeBoxViews caseViews;
        caseViews.existing = {c.existing.begin(), c.existing.end()};
        manager.SetViews(c.attached ? &caseViews : nullptr);
        // All three cases use the same file, so drafts 21, 22 and 23 pile up and the count before
        // each AddRow is 0, 1 and 2. That is why the checks compare with the count before and not
        // with a fixed number.
        ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
        const int before = manager.GetDraftsCount();
        auto draft = OutRow({++id, 1, 0, 0, 0});
        ASSERT_TRUE(manager.AddRow(draft));
        EXPECT_EQ(manager.GetDraftsCount(), before + 1);
        EXPECT_FALSE(manager.GetQueue().Contains(static_cast<std::uint32_t>(id)));
        const bool listed = caseViews.CountCalls("InsertOutbox 4 " + std::to_string(id)) == 1;
        // Two existing views stand for the case in which the Drafts view was made; only there may
        // the new draft appear in a list, though it is counted in all three.
        EXPECT_EQ(listed, c.attached && c.existing.size() == 2u);
        if (c.attached) {
            EXPECT_EQ(caseViews.labels["Drafts"], "Drafts (" + std::to_string(before + 1) + ")");
        }
        // Opened again, the file gives the same count.
        ASSERT_TRUE(manager.Close());
        ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
        EXPECT_EQ(manager.GetDraftsCount(), before + 1);
        ASSERT_TRUE(manager.Close());
    }
    // The views made in the loop live for one pass each, and the last case attached none, so the
    // fixture's own are put back.
    manager.SetViews(&views);
}

// Without a successful write nothing is queued. UpdateRow differs here: it queues its row even
// when the rewrite fails.
TEST_F(OutboxManagerTest, AddRowToAClosedFileFailsButShowsTheCounts) {
    auto message = OutRow({11, 0, 0, 0, 0});
    EXPECT_FALSE(manager.AddRow(message));
    EXPECT_EQ(manager.GetQueue().GetCount(), 0);
    EXPECT_EQ(manager.IsSendPending(), 0);
    EXPECT_EQ(views.labels["Outbox"], "Outbox");
}

// Message 1 was sent and accepted, so Open leaves it out of the queue. UpdateRow puts a row that
// is not a draft into the queue without looking at that, and the rewritten record can be read back
// from the file.
TEST_F(OutboxManagerTest, UpdateRowQueuesANonDraftAndRewritesIt) {
    WriteFixture(dir, {{1, 0, 1, 0, 0}, {2, 1, 0, 0, 0}});
    views.loaded = {kViewOutbox};
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    ASSERT_EQ(manager.GetQueue().GetCount(), 0);
    auto row = ReadBack(manager, 1, 0);
    row.attemptCount = 2;
    ASSERT_TRUE(manager.UpdateRow(row));
    COutboxRow queued;
    ASSERT_TRUE(manager.GetQueue().Lookup(1, queued));
    EXPECT_EQ(queued.attemptCount, 2);
    EXPECT_EQ(views.CountCalls("UpdateOutbox 2 1"), 1);
    EXPECT_EQ(ReadBack(manager, 1, 0).attemptCount, 2);

    // A draft is not queued; its list row is rewritten only once the Drafts list is filled.
    auto draft = ReadBack(manager, 2, kSize);
    ASSERT_TRUE(manager.UpdateRow(draft));
    EXPECT_FALSE(manager.GetQueue().Contains(2));
    EXPECT_EQ(views.CountCalls("UpdateOutbox 4"), 0);
    views.loaded.insert(kViewDrafts);
    ASSERT_TRUE(manager.UpdateRow(draft));
    EXPECT_EQ(views.CountCalls("UpdateOutbox 4 2"), 1);

    // A failed rewrite (another id at the position) still leaves the row queued.
    auto stray = OutRow({77, 0, 0, 0, 0});
    // Position 0 belongs to message 1, so the file refuses the rewrite for id 77.
    stray.recordPosition = 0;
    EXPECT_FALSE(manager.UpdateRow(stray));
    EXPECT_TRUE(manager.GetQueue().Contains(77));
}

// The send thread updates a row while the UI thread takes the same lock again and again. If
// UpdateRow kept the lock while it waited for the views, the view's own call to IsSendPending
// could not get it and both threads would stand still.
TEST_F(OutboxManagerTest, SendThreadUpdateReachesTheViewsAfterReleasingTheLock) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}});
    views.loaded = {kViewOutbox};
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    // A view that, when told of the update on the UI thread, takes the manager's lock:
    // this only works when the send thread no longer holds it.
    struct LockingViews : test::FakeBoxViews {
        COutboxManager* manager = nullptr;
        // -1 means that the view has not been told yet, a value that differs from the 1 expected
        // later. It is atomic because it may be touched by more than one thread.
        std::atomic<int> sendPendingSeen{-1};
        void UpdateOutboxListRow(int viewId, const COutboxRow& row) override {
            test::FakeBoxViews::UpdateOutboxListRow(viewId, row);
            sendPendingSeen = manager->IsSendPending();
        }
    } lockingViews;
    lockingViews.manager = &manager;
    lockingViews.ExistAndLoad({kViewOutbox});
    manager.SetViews(&lockingViews);

    std::atomic<bool> done{false};
    std::thread sender([&] {
        auto row = ReadBack(manager, 1, 0);
        row.attemptCount = 1;
        row.lastHttpStatus = 200;
        EXPECT_TRUE(manager.UpdateRow(row));
        done = true;
    });
    // The UI thread keeps asking for send pending under the lock, as the timer does.
    ASSERT_TRUE(ui.RunUntil([&] {
        // RunUntil carries on with the UI thread's work until the sender is done, so the view
        // update can be delivered here. The sender is joined only after that; joining first would
        // leave nobody to run the update.
        manager.IsSendPending();
        return done.load();
    }));
    sender.join();
    EXPECT_EQ(lockingViews.sendPendingSeen, 1);
    EXPECT_EQ(lockingViews.threadViolations, 0);
}

// A duplicate is a queued message with the same text, groups and recipient count under another id.
// Without the exception for its own id, a queued message would count as its own duplicate.
TEST_F(OutboxManagerTest, PendingDuplicateIgnoresTheRowsOwnId) {
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    auto first = OutRow({21, 0, 0, 0, 0});
    ASSERT_TRUE(manager.AddRow(first));
    EXPECT_FALSE(manager.HasPendingDuplicate(first));
    auto same = first;
    same.messageId = 22;
    EXPECT_TRUE(manager.HasPendingDuplicate(same));
    auto otherCount = same;
    otherCount.recipientCount = 2;
    EXPECT_FALSE(manager.HasPendingDuplicate(otherCount));
    auto otherGroups = same;
    otherGroups.groupsText = "Team";
    EXPECT_FALSE(manager.HasPendingDuplicate(otherGroups));
    auto otherText = same;
    // Differs from the queued "Hello 21" in the case of one letter, which is enough to make it
    // another message.
    otherText.messageText = "hello 21";
    EXPECT_FALSE(manager.HasPendingDuplicate(otherText));
}

TEST_F(OutboxManagerTest, QueuedRowsAreReadBackFromTheFileWithTheQueuesBookkeeping) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    // The queue keeps no copy of the texts: they come from the record.
    {
        // ReadBack takes the lock a second time on this thread, so Lock has to allow nesting.
        auto lock = manager.Lock();
        auto stored = ReadBack(manager, 1, 0);
        stored.messageText = "Changed in the file";
        // Written through the file and not through the manager, so the queue is not told of the
        // new text. Lookup can return it only by reading the record again.
        ASSERT_TRUE(manager.GetFile().UpdateRow(stored));
    }
    COutboxRow queued;
    ASSERT_TRUE(manager.GetQueue().Lookup(1, queued));
    EXPECT_EQ(queued.messageText, "Changed in the file");

    // What the record does not store stays with the entry: the options and a UTF-16
    // text held only in memory.
    auto row = OutRow({2, 0, 0, 0, 0});
    row.unicodeFlag = 1;
    row.allowConcatenation = 1;
    row.maximumPartCount = 3;
    row.SetUnicodeText(u"\u041f\u0440");
    ASSERT_TRUE(manager.AddRow(row));
    ASSERT_TRUE(manager.GetQueue().Lookup(2, queued));
    EXPECT_EQ(queued.unicodeFlag, 1);
    EXPECT_EQ(queued.allowConcatenation, 1);
    EXPECT_EQ(queued.maximumPartCount, 3);
    ASSERT_NE(queued.HeldUnicodeText(), nullptr);
    EXPECT_EQ(*queued.HeldUnicodeText(), u"\u041f\u0440");
    EXPECT_EQ(queued.messageText, "Hello 2");

    // A walk hands out full rows and skips one whose record is gone.
    auto stray = OutRow({77, 0, 0, 0, 0});
    // The record at position 0 has id 1, so entry 77 can be queued but its row cannot be read
    // back. The walk and Lookup then leave it out, while Contains, which asks for the entry alone,
    // still finds it.
    stray.recordPosition = 0;  // another id's record
    manager.GetQueue().Add(stray);
    std::vector<std::int32_t> walked;
    for (bool ok = manager.GetQueue().GetFirst(queued); ok; ok = manager.GetQueue().GetNext(queued)) {
        EXPECT_FALSE(queued.messageText.empty());
        walked.push_back(queued.messageId);
    }
    // The walk promises no order, so the ids are sorted before they are compared.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(manager.GetQueue().Lookup(77, queued));
    EXPECT_TRUE(manager.GetQueue().Contains(77));
}

// Message 5 is added straight to the file after Open, so the manager has not seen its position.
// DeleteMessages must still find it there, and reports failure for an id that the file does not
// hold.
TEST_F(OutboxManagerTest, DeleteFindsARecordWrittenPastThePositionIndex) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    {
        auto lock = manager.Lock();
        auto row = OutRow({5, 1, 0, 0, 0});
        ASSERT_TRUE(manager.GetFile().AddRow(row));
    }
    EXPECT_TRUE(manager.DeleteMessages({5, 1}));
    EXPECT_EQ(ReadBack(manager, 5, kSize).deletedFlag, 1);
    EXPECT_EQ(ReadBack(manager, 1, 0).deletedFlag, 1);
    EXPECT_FALSE(manager.GetQueue().Contains(1));
    EXPECT_FALSE(manager.DeleteMessages({99}));
}

TEST(MessageRowExpiry, ExpiresOneSecondAfterSixtySeconds) {
    FixedClock clock(1'700'000'060);
    // Replaces the clock for the whole process. The test clock is a local object, so it has to be
    // taken out again before the test returns.
    SetClock(&clock);
    COutboxRow row;
    row.timeStamp = 1'700'000'000;
    EXPECT_FALSE(row.IsExpired());  // exactly 60 s
    clock.Advance(1);
    EXPECT_TRUE(row.IsExpired());
    clock.Set(1'700'000'000);
    EXPECT_FALSE(row.IsExpired());
    SetClock(nullptr);
}

// The drafts count follows the list: deleting a draft that the Drafts list does not show marks the
// record as deleted but leaves the count at 2. Draft 2 is listed, so deleting it brings the count
// to 1.
TEST_F(OutboxManagerTest, DeletingADraftLowersTheCountOnlyWhenItsListRowWasRemoved) {
    WriteFixture(dir, {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    ASSERT_EQ(manager.GetDraftsCount(), 2);
    // The fake lists hold record positions, not message ids; kSize is the place of the second
    // record.
    views.lists[kViewDrafts] = {kSize};  // only draft 2 is in the list

    EXPECT_TRUE(manager.DeleteMessages({1}));
    EXPECT_EQ(manager.GetDraftsCount(), 2);
    EXPECT_EQ(ReadBack(manager, 1, 0).deletedFlag, 1);

    EXPECT_TRUE(manager.DeleteMessages({2}));
    EXPECT_EQ(manager.GetDraftsCount(), 1);
    EXPECT_EQ(views.labels["Drafts"], "Drafts (1)");
    EXPECT_TRUE(views.deletedItems.empty());  // drafts are not added to Deleted Items
}

TEST_F(OutboxManagerTest, DeletingAQueuedRowTakesItOutOfTheQueue) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}});
    views.lists[kViewOutbox] = {0, kSize};
    views.currentView = kViewOutbox;
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    ASSERT_EQ(manager.GetQueue().GetCount(), 2);

    // The repeated id must act once. A second delete of the same message would purge it, which the
    // purgedFlag check below rules out.
    EXPECT_TRUE(manager.DeleteMessages({2, 2}));
    EXPECT_FALSE(manager.GetQueue().Contains(2));
    EXPECT_EQ(views.lists[kViewOutbox], (std::vector<std::int32_t>{0}));
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(views.labels["Outbox"], "Outbox (1)");
    const auto row = ReadBack(manager, 2, kSize);
    EXPECT_EQ(row.deletedFlag, 1);
    EXPECT_EQ(row.purgedFlag, 0);

    // Second delete: purged, nothing else changes.
    const auto callsBefore = views.deletedItems.size();
    EXPECT_TRUE(manager.DeleteMessage(2, kSize));
    EXPECT_EQ(ReadBack(manager, 2, kSize).purgedFlag, 1);
    EXPECT_EQ(views.deletedItems.size(), callsBefore);

    // kSize is the position of message 2, so the call is refused and message 1 stays queued and
    // unharmed.
    EXPECT_FALSE(manager.DeleteMessage(1, kSize));  // position holds another id
    EXPECT_TRUE(manager.GetQueue().Contains(1));
}

// Clear also closes the file, so the manager has to be opened again before rows can be added.
TEST_F(OutboxManagerTest, ClearEmptiesListsQueueAndCounts) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}, {2, 1, 0, 0, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    ASSERT_TRUE(manager.Clear());
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_EQ(manager.GetQueue().GetCount(), 0);
    EXPECT_EQ(manager.GetDraftsCount(), 0);
    EXPECT_EQ(manager.IsSendPending(), 0);
    EXPECT_EQ(views.CountCalls("Clear 2"), 1);
    EXPECT_EQ(views.CountCalls("Clear 4"), 1);
    EXPECT_EQ(views.labels["Outbox"], "Outbox");
    EXPECT_TRUE(manager.Close());  // closing a closed file is fine
}

// Unlike Clear, Close ends access to the file only: the queue, the drafts count and send pending
// keep their last values until something else changes them.
TEST_F(OutboxManagerTest, CloseLeavesQueueAndCounts) {
    WriteFixture(dir, {{1, 0, 0, 0, 0}, {2, 1, 0, 0, 0}});
    ASSERT_TRUE(manager.Open(COutboxFile::kFileName));
    ASSERT_TRUE(manager.Close());
    EXPECT_EQ(manager.GetQueue().GetCount(), 1);
    EXPECT_EQ(manager.GetDraftsCount(), 1);
    EXPECT_EQ(manager.IsSendPending(), 1);
}

// Message boxes that record what they were asked to show.
class RecordingBoxes final : public IMessageBoxes {
public:
    // Fills the three vectors together, so the entries at one index describe the same box.
    void Show(const std::string& text, BoxIcon icon, const std::string& caption) override {
        shown.push_back(text);
        icons.push_back(icon);
        captions.push_back(caption);
    }
    // Both questions get an answer that declines, so no action is confirmed by accident.
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
    std::vector<std::string> shown;
    std::vector<BoxIcon> icons;
    std::vector<std::string> captions;
};

// An id is handed out only when the settings could be saved with it. A failed save gives 0, which
// is therefore not a usable id, and shows a single warning.
TEST_F(OutboxManagerTest, NextMessageIdComesFromTheSettingsAndFailureIsToldOnce) {
    CSettingsFile& settings = GetSettingsFile();
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    // A profile folder that matches the user: ids are handed out and saved.
    const auto profile = dir.path() / "anna";
    std::filesystem::create_directory(profile);
    // The settings object serves the whole process, so it is emptied before and after the test to
    // keep one test's values from reaching another.
    settings.Clear(true);
    settings.SetDataFolder(profile.string());
    settings.SetUsername("anna");
    settings.SetProfileOpenCheck([] { return true; });
    const std::uint32_t first = manager.GetNextMessageId();
    const std::uint32_t second = manager.GetNextMessageId();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(boxes.shown.empty());

    // A data folder that is not the user's: the save fails, so no id.
    const auto other = dir.path() / "bob";
    std::filesystem::create_directory(other);
    // The user is still anna while the folder is now named bob, and this mismatch is what makes
    // the save fail.
    settings.SetDataFolder(other.string());
    EXPECT_EQ(manager.GetNextMessageId(), 0u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              "Internal failure. Unable to get next Message ID.\n\nIf errors persist, then please contact "
              "support.");
    EXPECT_EQ(boxes.icons[0], BoxIcon::Warning);
    EXPECT_EQ(boxes.captions[0], "Missivant");

    // Takes out the check and the boxes again, because the boxes are a local object that ends with
    // this test.
    settings.SetProfileOpenCheck(nullptr);
    settings.Clear(true);
    SetMessageBoxes(nullptr);
}

// The first row may be even, since it is handed out before the first removal. After that only the
// ten odd ids remain, which gives at most 1 + 10 = 11 rows seen.
TEST(OutboxActiveList, WalkNeverHandsOutARowRemovedBetweenSteps) {
    COutboxActiveList queue;
    for (int id = 1; id <= 20; ++id) queue.Add(OutRow({id, 0, 0, 0, 0}));
    COutboxRow row;
    std::vector<std::int32_t> seen;
    for (bool ok = queue.GetFirst(row); ok; ok = queue.GetNext(row)) {
        seen.push_back(row.messageId);
        // The send thread removes the next rows meanwhile.
        std::thread sender([&] {
            // Rows are removed while the keys are walked, so GetKeys has to return a snapshot and
            // not a view of the live queue.
            for (auto id : queue.GetKeys())
                if (id % 2 == 0) queue.Remove(id);
        });
        // Joined within the step, so the removal falls between two steps of the walk and the
        // result does not depend on thread timing.
        sender.join();
        if (seen.size() > 1) {
            EXPECT_NE(row.messageId % 2, 0) << row.messageId;
        }
    }
    EXPECT_LE(seen.size(), 11u);
    EXPECT_EQ(queue.GetCount(), 10);
    // Removing an id that is already gone reports false and does no harm.
    EXPECT_FALSE(queue.Remove(2));
    EXPECT_TRUE(queue.Remove(1));
}

}  // namespace
}  // namespace missivant
