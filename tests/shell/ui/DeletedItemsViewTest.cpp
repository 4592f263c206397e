/*
 * Runs the Deleted Items view on real inbox, outbox and sent files and checks what it lists,
 * purges and puts back. The fixture writes four deleted records, opens the three managers on them
 * and only then loads the view, an order the setup depends on. Results are read from the view's
 * rows, from the calls recorded by the pane and the box views, and from the sent record's flags as
 * reloaded from its file. Drafts and queued messages both come from the outbox file.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/ListIds.h"
#include "kit/MessagePane.h"
#include "shell/ui/FolderViewFixture.h"
#include "shell/ui/ViewDeletedItems.h"
#include "kit/FolderRecords.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class DeletedItemsViewTest : public test::FolderViewFixture {
protected:
    void SetUp() override {
        FolderViewFixture::SetUp();
        views.ExistAndLoad({kViewInbox, kViewOutbox, kViewSentItems, kViewDrafts, kViewDeletedItems});
        for (auto* m : std::initializer_list<CThreadManager*>{&inbox, &outbox, &sent})
            m->SetFolder(profile.string());
        // Lets the managers report rows they put back, which the undelete test reads from the
        // recorded calls.
        inbox.SetViews(&views);
        outbox.SetViews(&views);
        sent.SetViews(&views);
        Open();
    }
    void TearDown() override {
        FolderViewFixture::TearDown();
        inbox.Close();
        outbox.Close();
        sent.Close();
    }
    void Open() {
        // The inbox message is read and three days older; the sent one went to a group too.
        test::FolderRecords records = test::DeletedRecords(kNow);
        records.sent[0].groupsText = "Friends";
        records.inbox[0].readFlag = 1;
        // Three days are 259200 seconds, which moves the row from 2025/06/15 15:06:40 to
        // 2025/06/12 15:06:40 and makes it the only one with a different time.
        records.inbox[0].timeStamp = kNow - 86400 * 3;
        ASSERT_NO_FATAL_FAILURE(test::WriteRecords(profile.string(), records));
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        view = new CViewDeletedItems(frame, inbox, outbox, sent);
        view->SetMessagePane(&pane);
        view->SetBoxViews(&views);
        view->LoadDeletedItems();
    }
    std::string Text(long row, int column) { return view->GetItemText(row, column).utf8_string(); }
    // Reads the deleted and purged flags of sent message 1 from the file, not from the view, so a
    // change made only on screen would not pass.
    std::pair<int, int> SentFlags() {
        CSentboxRow row;
        row.messageId = 1;
        row.recordPosition = 0;
        EXPECT_TRUE(sent.GetFile().ReloadRow(row));
        return {row.deletedFlag, row.purgedFlag};
    }

    test::RecordingPane pane;
    CInboxManager inbox;
    COutboxManager outbox;
    CSentboxManager sent;
    // Created with the frame as parent, which owns and deletes it; the fixture never deletes it
    // itself.
    CViewDeletedItems* view = nullptr;
};

TEST_F(DeletedItemsViewTest, FillsFromTheThreeFilesWithItsColumnTexts) {
    ASSERT_EQ(view->GetItemCount(), 4);
    ASSERT_EQ(view->GetColumnCount(), 8);
    // Holds the six columns from column 2 on, so expected[r][c] is compared with column c + 2:
    // "got two", at index 2, is the text of column 4.
    const std::vector<std::vector<std::string>> expected = {
        {"", "447700900333", "draft four", "Sun 2025/06/15 15:06:40", "Drafts", "4"},
        {"", "447700900333", "queued three", "Sun 2025/06/15 15:06:40", "Outbox", "3"},
        {"447700900222", "", "got two", "Thr 2025/06/12 15:06:40", "Inbox", "2"},
        {"", "447700900111; Friends", "sent one", "Sun 2025/06/15 15:06:40", "Sent Items", "1"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(Text(r, c + 2), expected[r][c]) << r << " " << c;
    // "Date / Time" sorts by the hidden seconds key: the Inbox row is oldest.
    view->SortByColumn(deletedcol::kDateTime, true);
    EXPECT_EQ(Text(0, 4), "got two");

    // Selection shows the record by its Source.
    view->SelectOnly(0);
    // The recorded text gives the inbox id and then the sent id, with 0 for the one that does not
    // apply: "message 2 0" is inbox message 2, "message 0 1" is sent message 1.
    EXPECT_EQ(pane.calls.back(), "message 2 0");
    view->SelectOnly(1);  // equal keys keep their order
    EXPECT_EQ(pane.calls.back(), "outbox 4");
    view->SelectOnly(3);
    // After the sort the three rows with the same time keep the order 4, 3, 1 below the inbox row,
    // so row 3 is the sent message.
    EXPECT_EQ(pane.calls.back(), "message 0 1");
}

TEST_F(DeletedItemsViewTest, PurgeAllPurgesEveryRowWithoutAnotherQuestion) {
    view->PurgeAll();
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(view->GetItemCount(), 0);
    // Purging sets the second flag beside the deleted one; the record itself can still be reloaded
    // from the file.
    EXPECT_EQ(SentFlags(), std::make_pair(1, 1));
    EXPECT_EQ(pane.calls.back(), "none");
}

TEST_F(DeletedItemsViewTest, UndeleteAndAddedRowsById) {
    view->SelectOnly(3);  // the Sent Items row, at the bottom
    // Sent through the view's event handler, so the command takes the same path as a choice from
    // the menu.
    wxCommandEvent undelete(wxEVT_MENU, listids::kCmdUndeleteSelected);
    view->GetEventHandler()->ProcessEvent(undelete);
    EXPECT_EQ(view->GetItemCount(), 3);
    EXPECT_EQ(SentFlags(), std::make_pair(0, 0));
    // Put back into Sent Items inside one row batch of the views.
    ASSERT_GE(views.calls.size(), 3u);
    // Only the last three calls are compared, because loading may have recorded others before
    // them; the size check above keeps end() - 3 inside the vector.
    EXPECT_EQ(std::vector<std::string>(views.calls.end() - 3, views.calls.end()),
              (std::vector<std::string>{"BeginRowBatch", "InsertSent 1", "EndRowBatch"}));

    CSentboxRow again;
    again.messageId = 1;
    again.recordPosition = 0;
    EXPECT_TRUE(view->AddSentRow(again));
    // The added row is found at the top, not at the bottom where it stood before; an unknown id
    // gives -1.
    EXPECT_EQ(view->FindRowById(0, 1), 0);
    EXPECT_EQ(view->FindRowById(0, 7), -1);
    EXPECT_TRUE(view->DeleteRowById(0, 1));
    EXPECT_EQ(view->GetItemCount(), 3);
    view->DeleteAllRows();
    EXPECT_EQ(view->GetItemCount(), 0);
    // Emptying the view also ends its loaded state, so it no longer counts as filled.
    EXPECT_FALSE(view->IsLoaded());
}

}  // namespace
}  // namespace missivant
