/*
 * Compares two ways of filling a message list that must look the same: one model keeps the cell
 * texts it is given, and a lean one gets them through a text source that reads the folder
 * manager's records. Each test writes records, opens the manager, runs the same insert, update,
 * load or sort calls on both models and then compares them cell by cell. Because lean rows depend
 * on the saved record, a record has to be changed in the file before its row is updated. The last
 * test checks that the list's time conversion follows a change of time zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// 2025-06-15 15:06:40 UTC in Unix seconds; the fixed clock and the record times are all based on
// it.
constexpr std::int64_t kNow = 1750000000;

// Every cell of both lists, row by row.
void ExpectSameTexts(const CFolderListModel& withTexts, const CFolderListModel& lean) {
    // Unequal counts end the comparison here, before a row missing from one list is read. The
    // assertion leaves only this helper, so the calling test carries on.
    ASSERT_EQ(withTexts.GetCount(), lean.GetCount());
    for (int i = 0; i < lean.GetCount(); ++i) {
        EXPECT_TRUE(lean.IsLean(i));
        EXPECT_EQ(withTexts.GetImage(i), lean.GetImage(i)) << i;
        for (int c = 0; c < static_cast<int>(lean.GetColumnCount()); ++c)
            EXPECT_EQ(withTexts.GetCell(i, c), lean.GetCell(i, c)) << "row " << i << " column " << c;
    }
}

// Member order matters here: settings is built from dir and scope from ui, so both must be
// declared after them. Members are destroyed in reverse, so the temporary folder outlasts the
// managers that work in it.
class LeanMessageRowsTest : public testing::Test {
protected:
    // Sets only the folders. Each test opens the managers itself, after writing whatever records
    // it needs.
    void SetUp() override {
        SetClock(&clock);
        ui.AdoptCurrentThread();
        inbox.SetFolder(dir.path().string());
        outbox.SetFolder(dir.path().string());
    }
    // The managers are closed while the fixed clock is still installed. The clock is then taken
    // out, because it is a member of this fixture and would leave a dangling pointer behind.
    void TearDown() override {
        inbox.Close();
        outbox.Close();
        SetClock(nullptr);
    }

    FixedClock clock{kNow};
    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path()};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    CInboxManager inbox;
    COutboxManager outbox;
    CNullContactLookup none;
};

TEST_F(LeanMessageRowsTest, InboxRowsShowTheRecordsTextsAndFollowUpdates) {
    std::vector<CInboxRow> rows;
    {
        // The records are written through a file object of their own, which is closed before the
        // manager opens the same file.
        CInboxFile file;
        ASSERT_TRUE(file.Open(dir.path().string(), CInboxFile::kFileName));
        const char* texts[] = {"first", "", ""};
        for (int i = 0; i < 3; ++i) {
            CInboxRow row;
            row.messageId = i + 1;
            row.senderNumber = "44770090012" + std::to_string(i);
            // The third text is longer than a list cell may show, to exercise the cut to
            // kMaxListTextChars; the second is empty.
            row.messageText = i == 2 ? std::string(1500, 'y') : texts[i];
            row.timeStamp = kNow - i * 86400;
            row.readFlag = i % 2;
            ASSERT_TRUE(file.AddRow(row));
            rows.push_back(row);
        }
        file.Close();
    }
    ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
    CFolderListModel withTexts(InboxListTable());
    CFolderListModel lean(InboxListTable());
    // The return type is spelled out so that the lambda hands back the fixture's own lookup by
    // reference; a deduced type would be a copy.
    lean.SetTextSource(MakeInboxListTexts(inbox, [this]() -> IContactLookup& { return none; }));
    for (const CInboxRow& row : rows) {
        InsertInboxListRow(withTexts, row, none);
        InsertInboxListRow(lean, row, none);
    }
    ExpectSameTexts(withTexts, lean);
    // Inserted rows go on top, so the record added last, the one with 1500 characters, is row 0,
    // and message 2 is row 1.
    EXPECT_EQ(lean.GetCell(0, inboxcol::kMessage).size(), kMaxListTextChars);

    // The record changes (read, new text): the lean row shows the saved record.
    CInboxRow changed = rows[1];
    changed.readFlag = 1;
    changed.messageText = "edited";
    {
        // The lock covers the direct write to the manager's file and is released at the end of the
        // block, before the lists read again.
        auto lock = inbox.LockFile();
        ASSERT_TRUE(inbox.GetFile().UpdateRow(changed));
    }
    // Selected before the update, to show that refreshing a row keeps its selection.
    lean.SetSelected(1, true);
    ASSERT_TRUE(UpdateInboxListRow(lean, changed));
    ASSERT_TRUE(UpdateInboxListRow(withTexts, changed));
    ExpectSameTexts(withTexts, lean);
    EXPECT_EQ(lean.GetCell(1, inboxcol::kMessage), "edited");
    EXPECT_TRUE(lean.IsSelected(1));
    lean.Sort(inboxcol::kReceived, true);
    withTexts.Sort(inboxcol::kReceived, true);
    ExpectSameTexts(withTexts, lean);
    EXPECT_TRUE(DeleteInboxListRow(lean, changed));
    EXPECT_EQ(lean.GetCount(), 2);
}

// The same status reads differently after an insert and after an update: 500 is "HTTP/Extended
// Error 500" at first and "HTTP Error 500" once the row is updated. A lean row therefore has to
// remember which wording applies, since the record alone does not tell.
TEST_F(LeanMessageRowsTest, OutboxRowsTakeTheStatusWordingOfAnInsertOrAnUpdate) {
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    std::vector<COutboxRow> rows;
    for (int i = 0; i < 2; ++i) {
        COutboxRow row;
        row.messageId = i + 1;
        row.recipientsText = "4477009001" + std::to_string(i);
        row.groupsText = i ? "Team" : "";
        row.messageText = "queued " + std::to_string(i);
        row.timeStamp = kNow + i;
        row.lastHttpStatus = 500;
        ASSERT_TRUE(outbox.AddRow(row));
        rows.push_back(row);
    }
    CFolderListModel withTexts(OutboxListTable());
    CFolderListModel lean(OutboxListTable());
    lean.SetTextSource(MakeOutboxListTexts(outbox, dir.path().string()));
    for (const COutboxRow& row : rows) {
        InsertOutboxListRow(withTexts, row, dir.path().string());
        InsertOutboxListRow(lean, row, dir.path().string());
    }
    ExpectSameTexts(withTexts, lean);
    EXPECT_EQ(lean.GetCell(0, outboxcol::kStatus), "HTTP/Extended Error 500");
    // rows[1] was inserted last and sits at row 0; rows[0] is at row 1.
    ASSERT_TRUE(UpdateOutboxListRow(lean, rows[1], dir.path().string()));
    ASSERT_TRUE(UpdateOutboxListRow(withTexts, rows[1], dir.path().string()));
    ExpectSameTexts(withTexts, lean);
    EXPECT_EQ(lean.GetCell(0, outboxcol::kStatus), "HTTP Error 500");
    // A send phase shown by hand stays until the row is updated from its record.
    lean.SetCell(1, outboxcol::kStatus, "Sending message...");
    EXPECT_EQ(lean.GetCell(1, outboxcol::kStatus), "Sending message...");
    // Setting one cell by hand must not disturb the others, which still come from the record.
    EXPECT_EQ(lean.GetCell(1, outboxcol::kMessage), "queued 0");
    ASSERT_TRUE(UpdateOutboxListRow(lean, rows[0], dir.path().string()));
    EXPECT_EQ(lean.GetCell(1, outboxcol::kStatus), "HTTP Error 500");
    // Message 2 was created one second after message 1, so passing false puts the newest first.
    lean.Sort(outboxcol::kCreated, false);
    EXPECT_EQ(lean.GetMessageId(0), 2u);
}

TEST_F(LeanMessageRowsTest, FirstShowingPutsInEveryLiveRowInTheFoldersOrder) {
    {
        CInboxFile file;
        ASSERT_TRUE(file.Open(dir.path().string(), CInboxFile::kFileName));
        for (int i = 1; i <= 4; ++i) {
            CInboxRow row;
            row.messageId = i;
            row.senderNumber = "44770090012" + std::to_string(i);
            row.messageText = "got " + std::to_string(i);
            row.timeStamp = kNow - i;
            // Only message 3 is marked deleted, so three of the four records should be listed.
            row.deletedFlag = i == 3;
            ASSERT_TRUE(file.AddRow(row));
        }
        file.Close();
    }
    ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
    CFolderListModel withTexts(InboxListTable());
    CFolderListModel lean(InboxListTable());
    lean.SetTextSource(MakeInboxListTexts(inbox, [this]() -> IContactLookup& { return none; }));
    lean.Append(FolderListRow());  // a row of an earlier showing goes
    EXPECT_EQ(LoadInboxList(withTexts, inbox, none), 3);
    EXPECT_EQ(LoadInboxList(lean, inbox, none), 3);
    ExpectSameTexts(withTexts, lean);
    ASSERT_EQ(lean.GetCount(), 3);
    // The times fall as the ids rise, so sorting by time would put message 1 on top. Getting 4, 2,
    // 1 proves that the inbox follows file order, reversed.
    EXPECT_EQ(lean.GetMessageId(0), 4u);  // the file's last record on top
    EXPECT_EQ(lean.GetMessageId(1), 2u);
    EXPECT_EQ(lean.GetMessageId(2), 1u);

    // The queue comes out by creation time, then message id, the newest on top.
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    // Messages 1 and 3 share a time, so the id decides between them. Ascending order is 4, 2, 1,
    // 3, and with the newest on top the list reads 3, 1, 2, 4.
    const std::int64_t created[] = {kNow + 5, kNow, kNow + 5, kNow - 1};
    for (int i = 1; i <= 4; ++i) {
        COutboxRow row;
        row.messageId = i;
        row.recipientsText = "4477009001" + std::to_string(i);
        row.messageText = "queued " + std::to_string(i);
        row.timeStamp = created[i - 1];
        ASSERT_TRUE(outbox.AddRow(row));
    }
    CFolderListModel queued(OutboxListTable());
    queued.SetTextSource(MakeOutboxListTexts(outbox, dir.path().string()));
    CFolderListModel queuedTexts(OutboxListTable());
    EXPECT_EQ(LoadOutboxList(queued, outbox, dir.path().string()), 4);
    EXPECT_EQ(LoadOutboxList(queuedTexts, outbox, dir.path().string()), 4);
    ExpectSameTexts(queuedTexts, queued);
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < queued.GetCount(); ++i) shown.push_back(queued.GetMessageId(i));
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{3, 1, 2, 4}));

    // A queued row whose record no longer carries its message id is not shown, as the
    // queue's own walk does not hand it out.
    COutboxQueueEntry entry;
    // The position is looked up before the record is damaged, while message 2 can still be found.
    ASSERT_TRUE(outbox.GetQueue().LookupEntry(2, entry));
    {
        // Opening for both reading and writing keeps the existing contents; output mode alone
        // would empty the file. The block closes the stream, so the change is written out before
        // the list is loaded again.
        std::fstream file(dir.path() / COutboxFile::kFileName, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(entry.recordPosition);
        // The message id is at the start of the record, low byte first, so this turns id 2 into 9
        // while the queue still has its entry for 2.
        const char otherId[4] = {9, 0, 0, 0};
        file.write(otherId, sizeof otherId);
    }
    EXPECT_EQ(LoadOutboxList(queued, outbox, dir.path().string()), 3);
    shown.clear();
    for (int i = 0; i < queued.GetCount(); ++i) shown.push_back(queued.GetMessageId(i));
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{3, 1, 4}));
}

// The list's conversion must match GetSecondsSince2000 after each switch, so no offset from an
// earlier zone may linger. New York has different offsets at kNow (summer) and 1700000000
// (November), Kathmandu's is not a whole number of hours, and UTC comes back at the end to check
// the return to an earlier zone.
TEST(ListSecondsSince2000, AgreesWithTheZoneAfterItChanges) {
    const char* old = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer from getenv; afterwards old only
    // tells whether TZ was set at all.
    const std::string saved = old ? old : "";
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kathmandu", "UTC"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (std::int64_t t : {std::int64_t{946684800}, kNow, std::int64_t{1700000000}})
            EXPECT_EQ(ListSecondsSince2000(t), GetSecondsSince2000(t)) << zone << " " << t;
    }
    // Puts the zone back for later tests in this process. A variable that was unset is removed
    // again, as an empty TZ is not the same as none.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace missivant
