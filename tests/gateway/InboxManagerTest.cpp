/*
 * Runs CInboxManager against real inbox files in a temporary profile folder and checks both the
 * stored records and what the views are told. A test usually writes rows through a separate
 * CInboxFile, opens the manager on the result, changes something through the manager, and then
 * reads records back by id and byte position. Positions are multiples of one fixed record size, so
 * expected places in the file can be worked out from the order of the rows. The settings object is
 * shared across the process, which is why the fixture clears it before and after a test. The last
 * test adds a second thread that appends while the test's own thread reads and rewrites the same
 * file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gateway/FakeBoxViews.h"
#include "gateway/InboxManager.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "shell/EventManager.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// The length in bytes of one stored record. The row at index n starts at n * kSize, so the first
// three rows lie at 0, 1368 and 2736, and a file of three whole rows is 4104 bytes long.
constexpr std::int32_t kSize = 1368;

// Makes a live, unread row unless the flags say otherwise. The time stamp grows with the id (id 40
// gives 1700000040), so rows with different ids also differ in time. The record position is left
// unset here, because the append fills it in.
CInboxRow InRow(std::int32_t id, std::string text, std::int32_t read = 0, std::int32_t deleted = 0) {
    CInboxRow row;
    row.messageId = id;
    row.messageText = std::move(text);
    row.senderNumber = "447700900123";
    row.receivingNumber = "447700900999";
    row.timeStamp = 1'700'000'000 + id;
    row.encoding = 7;
    row.readFlag = read;
    row.deletedFlag = deleted;
    return row;
}

// A progress display that records what it was told.
class RecordingProgress final : public IProgressDisplay {
public:
    void Show(const std::string& t, int s) override {
        text = t;
        steps = s;
        shown = true;
    }
    void Update(int step, const std::string&) override { updates.push_back(step); }
    // Clears only the shown flag. The text, the step total and the updates stay, so a test can
    // check them after the operation has closed the display.
    void Close() override { shown = false; }
    bool IsShown() const override { return shown; }
    std::string text;
    // Starts at -1, which tells "Show was not called" apart from a call with zero steps.
    int steps = -1;
    bool shown = false;
    std::vector<int> updates;
};

class InboxManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        profile = dir.path() / "anna";
        std::filesystem::create_directory(profile);
        // The same settings object serves all tests in the process, so what an earlier one left is
        // cleared before this test's folder and user name go in.
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(profile.string());
        settings.SetUsername("anna");
        settings.SetProfileOpenCheck([] { return true; });
        manager.SetFolder(profile.string());
        manager.SetViews(&views);
        manager.SetEventSink(&events);
    }
    void TearDown() override {
        CSettingsFile& settings = GetSettingsFile();
        settings.SetProfileOpenCheck(nullptr);
        settings.Clear(true);
        // A test may have registered a display that is one of its own local variables. That object
        // is gone by now, so the global pointer to it must not survive into the next test.
        SetProgressDisplay(nullptr);
    }

    // Writes the rows in the given order, so the row at index n ends up at n * kSize. The file is
    // closed again before the manager opens it by itself. An ASSERT in here ends only this helper,
    // not the test that called it.
    void WriteFixture(std::vector<CInboxRow> rows) {
        CInboxFile file;
        ASSERT_TRUE(file.Open(profile.string(), CInboxFile::kFileName));
        for (auto& row : rows) ASSERT_TRUE(file.AddRow(row));
        ASSERT_TRUE(file.Close());
    }
    // Fetches the stored record, not a copy the manager may hold, so flag checks see what was
    // really written. The manager's file must be open. The read is done under the file lock, and a
    // failure is an EXPECT because ASSERT cannot be used in a function that returns a value.
    CInboxRow ReadBack(std::int32_t id, std::int32_t position) {
        auto lock = manager.LockFile();
        CInboxRow row;
        row.messageId = id;
        row.recordPosition = position;
        EXPECT_TRUE(manager.GetFile().ReloadRow(row)) << id;
        return row;
    }

    // Members are destroyed in reverse order. The manager goes first, while the views and events
    // it points to still exist, and the folder object goes last. Keep the folder at the top and
    // the manager at the bottom when adding members.
    test::TempDir dir;
    std::filesystem::path profile;
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::FakeBoxViews views;
    CEventManager events;
    CInboxManager manager;
};

TEST_F(InboxManagerTest, OpenCountsLiveAndUnreadRowsAndRaisesTheLastIdSetting) {
    WriteFixture({InRow(5, "a", 1), InRow(9, "b"), InRow(12, "c", 0, 1), InRow(7, "d")});
    GetSettingsFile().SetLastInboxMessageID(10);
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    // Row 12 is deleted and stays out of both counts: 5, 9 and 7 are live, and of these 9 and 7
    // are unread. Its id still counts as the highest one, which lifts the setting from 10 to 12.
    EXPECT_EQ(manager.GetMessageCount(), 3);
    EXPECT_EQ(manager.GetUnreadCount(), 2);
    EXPECT_EQ(manager.GetHighestId(), 12u);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (2)");
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 12);
    // Saved at once: a fresh read of the profile's settings file has it.
    CSettingsFile onDisk;
    onDisk.SetDataFolder(profile.string());
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.GetLastInboxMessageID(), 12);
    EXPECT_EQ(events.GetCount(), 0);  // no rules file is no error
}

TEST_F(InboxManagerTest, OpenLeavesAHigherLastIdSettingAlone) {
    WriteFixture({InRow(5, "a"), InRow(9, "b")});
    GetSettingsFile().SetLastInboxMessageID(20);
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 20);
    // The highest id in the file is 9, below the setting of 20, so nothing changes. The absent
    // settings file shows that Open does not save when it has nothing to raise.
    EXPECT_FALSE(std::filesystem::exists(profile / "settings.dat"));
}

TEST_F(InboxManagerTest, OnlyDeletedRowsGiveZeroCountsButAHighestId) {
    WriteFixture({InRow(31, "a", 0, 1), InRow(30, "b", 1, 1)});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    EXPECT_EQ(manager.GetMessageCount(), 0);
    EXPECT_EQ(manager.GetUnreadCount(), 0);
    // The highest id belongs to the first record here, so it has to come from comparing the ids
    // and not from taking the last row. With no unread rows the caption drops the number
    // altogether instead of showing a zero.
    EXPECT_EQ(manager.GetHighestId(), 31u);
    EXPECT_EQ(views.labels["Inbox"], "Inbox");
}

TEST_F(InboxManagerTest, UnreadableRulesRaiseAWarningEventButTheInboxOpens) {
    std::ofstream(profile / "inboxrules.dat", std::ios::binary) << "\x05\x00garbage";
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    ASSERT_EQ(events.GetCount(), 1);
    CEventItem item;
    ASSERT_TRUE(events.GetFirst(item));
    EXPECT_EQ(item.kind, kEventServiceError);
    EXPECT_EQ(item.code, 3000);
    EXPECT_EQ(item.type, "Warning");
    EXPECT_EQ(item.description, "Inbox Rules could not be loaded");
    EXPECT_EQ(item.advice, "Create a new Inbox rule, then try again. Contact support if necessary.");
    // The failed load leaves an empty rule list behind and is reported through the event alone;
    // the result of Open stays true.
    EXPECT_EQ(manager.GetRules().GetCount(), 0);
}

TEST_F(InboxManagerTest, FailedOpenStillLoadsTheRules) {
    CInboxRules rules;
    CInboxRule rule;
    rule.matchText = "x";
    rules.AddRule(rule);
    // Saved through a separate rules object, so the one rule the manager holds at the end can only
    // have come from the disk.
    ASSERT_TRUE(rules.Save((profile / "inboxrules.dat").string()));
    std::filesystem::create_directory(profile / "inbox_fs2.dat");  // cannot be opened as a file
    EXPECT_FALSE(manager.Open(CInboxFile::kFileName));
    EXPECT_EQ(manager.GetRules().GetCount(), 1);
}

TEST_F(InboxManagerTest, SaveAndLoadRulesUseTheDataFolder) {
    // No fixture was written, so this also shows that Open succeeds in a folder that has no inbox
    // file yet.
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    CInboxRule rule;
    rule.name = "r";
    manager.GetRules().AddRule(rule);
    ASSERT_TRUE(manager.SaveRules());
    EXPECT_TRUE(std::filesystem::exists(profile / "inboxrules.dat"));
    // Emptying the list in memory first makes the later count of 1 prove that the rule was read
    // back from the file.
    manager.GetRules().RemoveAll();
    ASSERT_TRUE(manager.LoadRules());
    EXPECT_EQ(manager.GetRules().GetCount(), 1);
    EXPECT_EQ(manager.GetRulesPath(), (profile / "inboxrules.dat").string());
}

TEST_F(InboxManagerTest, IncomingRowsGoToTheInboxListOrToDeletedItems) {
    WriteFixture({InRow(5, "a")});
    views.ExistAndLoad({kViewInbox, kViewDeletedItems});
    GetSettingsFile().SetLastInboxMessageID(5);
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));

    auto row = InRow(40, "new");
    ASSERT_TRUE(manager.AddIncomingRow(row));
    // The append writes the new position into the caller's row. Row 5 fills bytes 0 to 1367, so
    // the new record starts at 1368.
    EXPECT_EQ(row.recordPosition, kSize);
    ASSERT_EQ(views.incoming.size(), 1u);
    EXPECT_EQ(views.incoming[0], std::make_pair(0, 40));
    EXPECT_EQ(views.incomingPositions, (std::vector<std::int32_t>{kSize}));  // the row's record
    EXPECT_FALSE(manager.IsRulesDeleted());
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 40);

    auto flagged = InRow(41, "already deleted", 0, 1);
    ASSERT_TRUE(manager.AddIncomingRow(flagged));
    EXPECT_EQ(views.incoming.size(), 1u);  // no announcement for it
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{41}));
    EXPECT_TRUE(manager.IsRulesDeleted());
    // A row that arrives with its deleted flag set is still stored like the others, as the third
    // record. Only the list it is shown in differs.
    EXPECT_EQ(ReadBack(41, 2 * kSize).deletedFlag, 1);
    // The counts wait for the next caption refresh.
    EXPECT_EQ(manager.GetMessageCount(), 1);
}

TEST_F(InboxManagerTest, IncomingDeletedRowSkipsAnUnfilledDeletedItemsList) {
    // Sets up a Deleted Items box that exists but whose list has not been loaded. The row is then
    // not pushed into that list, while the rules-deleted flag is raised all the same.
    views.existing = {kViewDeletedItems};
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    auto flagged = InRow(41, "x", 0, 1);
    ASSERT_TRUE(manager.AddIncomingRow(flagged));
    EXPECT_TRUE(views.deletedItems.empty());
    EXPECT_TRUE(manager.IsRulesDeleted());
}

TEST_F(InboxManagerTest, AppendToAClosedFileFailsAndRaisesNothing) {
    GetSettingsFile().SetLastInboxMessageID(5);
    auto row = InRow(40, "new");
    EXPECT_FALSE(manager.AddIncomingRow(row));
    // The setting follows stored rows only. Had it moved to 40, it would name a message that is
    // not in the file.
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 5);
    EXPECT_TRUE(views.incoming.empty());
}

TEST_F(InboxManagerTest, APageOfIncomingRowsIsAppendedAtOnceAndRaisesTheLastIdOnce) {
    WriteFixture({InRow(5, "a")});
    views.ExistAndLoad({kViewInbox, kViewDeletedItems});
    GetSettingsFile().SetLastInboxMessageID(5);
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));

    std::vector<CInboxRow> page = {InRow(40, "one"), InRow(42, "two", 0, 1), InRow(41, "three")};
    // The result counts stored rows, so the deleted row 42 is included although it is not
    // announced as incoming.
    ASSERT_EQ(manager.AddIncomingRows(page), 3u);
    for (std::size_t i = 0; i < page.size(); ++i) {
        // The fixture's row holds position 0, which is why the page begins one record further on:
        // 1368, 2736 and 4104.
        EXPECT_EQ(page[i].recordPosition, static_cast<std::int32_t>((i + 1) * kSize));
        EXPECT_EQ(ReadBack(page[i].messageId, page[i].recordPosition).messageText, page[i].messageText);
    }
    // Row 42 is passed over in the announcements, so 41 gets number 1 even though it is the third
    // row of the page.
    EXPECT_EQ(views.incoming, (std::vector<std::pair<int, std::int32_t>>{{0, 40}, {1, 41}}));
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{42}));
    EXPECT_TRUE(manager.IsRulesDeleted());
    // The new value is the largest id of the page, found in its middle row, and not the id of the
    // last row, 41.
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 42);

    // Deleting one of them by id finds it through the positions kept from the append.
    EXPECT_TRUE(manager.DeleteMessages({41}));
    EXPECT_EQ(ReadBack(41, 3 * kSize).deletedFlag, 1);
}

TEST_F(InboxManagerTest, APageAfterATornTailStartsAtTheLastWholeRecord) {
    WriteFixture({InRow(5, "a")});
    {
        // What a kill in the middle of an append leaves: part of a record.
        std::ofstream torn(profile / CInboxFile::kFileName, std::ios::binary | std::ios::app);
        // The file is now 1468 bytes long: one whole record and 100 stray bytes. Appending at the
        // end of the file would put the next record at 1468, off the multiples of the record size
        // that positions rely on.
        torn << std::string(100, 'x');
    }
    views.ExistAndLoad({kViewInbox});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));

    std::vector<CInboxRow> page = {InRow(40, "one"), InRow(41, "two")};
    ASSERT_EQ(manager.AddIncomingRows(page), 2u);
    EXPECT_EQ(views.incomingPositions, (std::vector<std::int32_t>{kSize, 2 * kSize}));
    for (std::size_t i = 0; i < page.size(); ++i) {
        EXPECT_EQ(page[i].recordPosition, static_cast<std::int32_t>((i + 1) * kSize));
        EXPECT_EQ(ReadBack(page[i].messageId, page[i].recordPosition).messageText, page[i].messageText);
    }
    // Three whole records and nothing else: the first new record was written over the 100 stray
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(profile / CInboxFile::kFileName), 3u * kSize);
}

TEST_F(InboxManagerTest, APageThatCannotBeWrittenStoresNothingAndKeepsTheLastId) {
    GetSettingsFile().SetLastInboxMessageID(5);
    std::vector<CInboxRow> page = {InRow(40, "one"), InRow(41, "two")};
    EXPECT_EQ(manager.AddIncomingRows(page), 0u);  // the file is not open
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 5);
    EXPECT_TRUE(views.incoming.empty());
}

TEST_F(InboxManagerTest, DeleteFindsARecordWrittenPastThePositionIndex) {
    WriteFixture({InRow(5, "a")});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    {
        // A record the manager did not append (its position is not known to it).
        auto lock = manager.LockFile();
        auto row = InRow(8, "b");
        ASSERT_TRUE(manager.GetFile().AddRow(row));
    }
    // Row 8 went straight into the file, so neither the scan in Open nor the manager's own appends
    // saw it. The delete must still reach it at 1368, while an id that is in no record gives
    // false.
    EXPECT_TRUE(manager.DeleteMessages({8}));
    EXPECT_EQ(ReadBack(8, kSize).deletedFlag, 1);
    EXPECT_FALSE(manager.DeleteMessages({99}));
}

TEST_F(InboxManagerTest, UpdateCaptionFoldsInTheNewMessages) {
    WriteFixture({InRow(5, "a"), InRow(6, "b", 1)});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    ASSERT_EQ(manager.GetUnreadCount(), 1);
    // New messages are held apart from the unread count until a caption update. The update with 0
    // adds the 3 to the 1 unread row, giving 4, and empties the holding count, so the update with
    // -1 starts from 4 and gives 3 without adding them again.
    manager.AddNewMessages(3);
    manager.UpdateCaption(0);
    EXPECT_EQ(manager.GetUnreadCount(), 4);
    EXPECT_EQ(manager.GetNewMessageCount(), 0);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (4)");
    manager.UpdateCaption(-1);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (3)");
}

TEST_F(InboxManagerTest, DeleteLowersTheCountsOnceAndPurgesTheSecondTime) {
    WriteFixture({InRow(5, "a"), InRow(6, "b", 1), InRow(7, "c")});
    views.ExistAndLoad({kViewInbox, kViewDeletedItems});
    // The fake list holds record positions, not ids: rows 5, 6 and 7 in that order. After the
    // delete only the position of row 7 may remain.
    views.lists[kViewInbox] = {0, kSize, 2 * kSize};
    views.currentView = kViewInbox;
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    ASSERT_EQ(manager.GetUnreadCount(), 2);

    // 5 listed twice: moved to Deleted Items once, not purged.
    EXPECT_TRUE(manager.DeleteMessages({5, 6, 5}));
    // Two of the three live rows leave the count. The unread count falls only from 2 to 1, because
    // row 6 had been read already.
    EXPECT_EQ(manager.GetMessageCount(), 1);
    EXPECT_EQ(manager.GetUnreadCount(), 1);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (1)");
    EXPECT_EQ(views.lists[kViewInbox], (std::vector<std::int32_t>{2 * kSize}));
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{5, 6}));
    // The status bar is refreshed once for the whole batch, not once for each id.
    EXPECT_EQ(views.CountCalls("StatusBar 1"), 1);
    auto row = ReadBack(5, 0);
    EXPECT_EQ(row.deletedFlag, 1);
    EXPECT_EQ(row.purgedFlag, 0);

    // Row 5 is already in Deleted Items, so this second delete sets the purged flag. The counts
    // stay as they are, since the row left them the first time, and it is not added to the deleted
    // list again.
    EXPECT_TRUE(manager.DeleteMessage(5, 0));
    EXPECT_EQ(ReadBack(5, 0).purgedFlag, 1);
    EXPECT_EQ(manager.GetMessageCount(), 1);
    EXPECT_EQ(views.deletedItems.size(), 2u);

    EXPECT_FALSE(manager.DeleteMessage(7, 0));  // another id at that position
    EXPECT_FALSE(manager.DeleteMessages({99}));
}

// Builds an enabled rule that deletes messages whose text contains the given words. A rule made
// without these values would not do for the matching tests, so callers change single fields of
// this one.
CInboxRule DeleteRule(const std::string& match) {
    CInboxRule rule;
    rule.subject = CInboxRule::kSubjectText;
    rule.op = CInboxRule::kOperatorContains;
    rule.action = CInboxRule::kActionDelete;
    rule.enabled = 1;
    rule.matchText = match;
    return rule;
}

TEST_F(InboxManagerTest, ApplyRulesDeletesMatchesReportsAndRecounts) {
    WriteFixture(
        {InRow(1, "STOP now"), InRow(2, "hello"), InRow(3, "please stop it", 1), InRow(4, "stop", 0, 1)});
    views.ExistAndLoad({kViewInbox, kViewDeletedItems});
    views.lists[kViewInbox] = {0, kSize, 2 * kSize};
    RecordingProgress progress;
    SetProgressDisplay(&progress);
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    // The match ignores case: "STOP now" and "please stop it" both count. Row 4 also contains the
    // word but is already deleted, so the report speaks of 2 messages and not 3.
    manager.GetRules().AddRule(DeleteRule("stop"));
    ASSERT_EQ(manager.GetMessageCount(), 3);

    std::string text = "unchanged";
    ASSERT_TRUE(manager.ApplyRules(text));
    EXPECT_EQ(
        text,
        "Rules successfully applied to current Inbox.\n\n2 Inbox messages were matched to one or more "
        "rules.\nCorresponding rule actions have been completed.\n\nInbox rules have deleted one or more "
        "incoming messages. See the 'Deleted Items' box for details.");
    EXPECT_EQ(progress.text, "Processing Inbox Rules....");
    // The total passed to Show is the live message count, 3, yet the updates run up to 4. A
    // progress display must therefore accept a step above its announced total.
    EXPECT_EQ(progress.steps, 3);
    EXPECT_EQ(progress.updates, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(progress.shown);
    EXPECT_TRUE(manager.IsRulesDeleted());
    EXPECT_EQ(ReadBack(1, 0).deletedFlag, 1);
    EXPECT_EQ(ReadBack(2, kSize).deletedFlag, 0);
    EXPECT_EQ(ReadBack(3, 2 * kSize).deletedFlag, 1);
    EXPECT_EQ(views.lists[kViewInbox], (std::vector<std::int32_t>{kSize}));
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{1, 3}));
    // The counts follow the file again.
    EXPECT_EQ(manager.GetMessageCount(), 1);
    // Row 2 is the only one left, and it is unread. Row 3 was read, so its removal lowers the
    // message count but not the unread count.
    EXPECT_EQ(manager.GetUnreadCount(), 1);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (1)");
}

TEST_F(InboxManagerTest, ApplyRulesWithOneOrNoMatch) {
    WriteFixture({InRow(1, "hello"), InRow(2, "bye")});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    manager.GetRules().AddRule(DeleteRule("nothing like it"));
    std::string text = "caller's own text";
    ASSERT_TRUE(manager.ApplyRules(text));
    // Without a match the text is left untouched, so a caller has to put its own wording in before
    // the call.
    EXPECT_EQ(text, "caller's own text");
    EXPECT_FALSE(manager.IsRulesDeleted());

    manager.GetRules().RemoveAll();
    CInboxRule none = DeleteRule("hello");
    // A match is counted even when the rule's action changes nothing. The report then uses the
    // singular form and leaves out the closing paragraph about deleted messages.
    none.action = CInboxRule::kActionNone;  // matches, does nothing
    manager.GetRules().AddRule(none);
    ASSERT_TRUE(manager.ApplyRules(text));
    EXPECT_EQ(text,
              "Rules successfully applied to current Inbox.\n\n1 Inbox message was matched to one or more "
              "rules.\nCorresponding rule actions have been completed.");
    EXPECT_EQ(ReadBack(1, 0).deletedFlag, 0);
    EXPECT_EQ(manager.GetMessageCount(), 2);
}

TEST_F(InboxManagerTest, ClearResetsEverything) {
    WriteFixture({InRow(1, "hello")});
    views.ExistAndLoad({kViewInbox});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    // Together with the open file and its one unread row, these calls move the values checked
    // below away from their defaults. The checks after Clear thus see a real reset and not values
    // that were never changed.
    manager.GetRules().AddRule(DeleteRule("x"));
    manager.AddNewMessages(2);
    manager.SetRetrievalDone(true);
    manager.SetRulesDeleted(true);
    ASSERT_TRUE(manager.Clear());
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_EQ(manager.GetMessageCount(), 0);
    EXPECT_EQ(manager.GetUnreadCount(), 0);
    EXPECT_EQ(manager.GetHighestId(), 0u);
    EXPECT_EQ(manager.GetNewMessageCount(), 0);
    EXPECT_FALSE(manager.IsRetrievalDone());
    EXPECT_FALSE(manager.IsRulesDeleted());
    EXPECT_EQ(manager.GetRules().GetCount(), 0);
    EXPECT_EQ(views.CountCalls("Clear 1"), 1);
    EXPECT_EQ(views.labels["Inbox"], "Inbox");
}

// The receive thread appends while the UI thread scans and rewrites the same file and
// folds the new-message count into the caption: every row and every count arrives.
TEST_F(InboxManagerTest, ReceiveThreadAppendsWhileTheUiThreadScans) {
    WriteFixture({InRow(1, "first")});
    views.ExistAndLoad({kViewInbox});
    ASSERT_TRUE(manager.Open(CInboxFile::kFileName));
    constexpr int kRows = 200;
    // Written by the receiver thread and read by the condition on the test's thread, hence atomic.
    // It is set after the last append, so the loop cannot end while rows are still to come.
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < kRows; ++i) {
            auto row = InRow(100 + i, "incoming " + std::to_string(i));
            EXPECT_TRUE(manager.AddIncomingRow(row));
            manager.AddNewMessages(1);
        }
        manager.SetRetrievalDone(true);
        done = true;
    });
    int scans = 0;
    ASSERT_TRUE(ui.RunUntil(
        [&] {
            // A view reading the file directly, under the file lock.
            {
                // Held over the whole scan. First and next reads share the file's reading place,
                // and an append between them could disturb it. The block ends before the caption
                // update, which gives the receiver a chance to get in.
                auto lock = manager.LockFile();
                CInboxRow row;
                int count = 0;
                for (bool ok = manager.GetFile().ReadFirstRow(row); ok;
                     ok = manager.GetFile().ReadNextRow(row))
                    ++count;
                EXPECT_GE(count, 1);
                if (count > 0) {
                    // Mark the first message read, as the Inbox view does.
                    row.messageId = 1;
                    row.recordPosition = 0;
                    // After the scan the row still holds what the last read left in it. Loading
                    // record 0 afresh before the update keeps another message's fields from being
                    // written over the first one.
                    EXPECT_TRUE(manager.GetFile().ReloadRow(row));
                    row.readFlag = 1;
                    EXPECT_TRUE(manager.GetFile().UpdateRow(row));
                }
            }
            manager.UpdateCaption(0);
            ++scans;
            return done.load();
        },
        60'000));
    receiver.join();
    // The receiver has finished, but calls it queued for this thread may still be waiting. They
    // must run before the announcements are counted.
    ui.RunPending();
    EXPECT_GT(scans, 0);
    EXPECT_TRUE(manager.IsRetrievalDone());
    // The caption updates only add to the unread count: 1 at the start and 200 new ones make 201.
    // Marking row 1 read went directly to the file, so a recount is needed to arrive at 200.
    ASSERT_TRUE(manager.Recount());
    EXPECT_EQ(manager.GetMessageCount(), kRows + 1);
    EXPECT_EQ(manager.GetUnreadCount(), kRows);
    EXPECT_EQ(views.incoming.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) EXPECT_EQ(views.incoming[i], std::make_pair(i, 100 + i));
    EXPECT_EQ(views.threadViolations, 0);
    // The receiver used the ids 100 to 299, so the setting must end at 299.
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 100 + kRows - 1);
}

}  // namespace
}  // namespace missivant
