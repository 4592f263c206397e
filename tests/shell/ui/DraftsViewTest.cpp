/*
 * Writes an outbox file with two drafts and one message that is no draft, opens it through the
 * outbox manager and runs the drafts view over it. The single test then follows the view through
 * filling, sorting, selecting, printing and deleting, and reads the effects from the recording
 * pane, the fake box views and the manager.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/OutboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/ListIds.h"
#include "kit/MessagePane.h"
#include "shell/ui/FolderViewFixture.h"
#include "shell/ui/ViewDrafts.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class DraftsViewTest : public test::FolderViewFixture {
protected:
    void SetUp() override {
        FolderViewFixture::SetUp();
        views.ExistAndLoad({kViewOutbox, kViewDrafts, kViewDeletedItems});
        outbox.SetFolder(profile.string());
        outbox.SetViews(&views);
        {
            COutboxFile file;
            ASSERT_TRUE(file.Open(profile.string(), COutboxFile::kFileName));
            for (int id : {1, 2, 3}) {
                COutboxRow row;
                row.messageId = id;
                // Message 2 is no draft and must not be listed, which leaves two rows.
                row.draftFlag = id != 2;
                // A higher id is older: draft 3 is three seconds before kNow, draft 1 one second.
                row.timeStamp = kNow - id;
                row.recipientsText = "44770090012" + std::to_string(id);
                row.messageText = "draft " + std::to_string(id);
                ASSERT_TRUE(file.AddRow(row));
            }
            // The file is closed before the manager opens the same file.
            file.Close();
        }
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        view = new CViewDrafts(frame, outbox, profile.string());
        view->SetMessagePane(&pane);
        view->SetBoxViews(&views);
        view->LoadDrafts();
    }
    void TearDown() override {
        // The base fixture is torn down first, while the outbox that the view was built on is
        // still open.
        FolderViewFixture::TearDown();
        outbox.Close();
    }
    std::string Text(long row, int column) { return view->GetItemText(row, column).utf8_string(); }

    test::RecordingPane pane;
    COutboxManager outbox;
    CViewDrafts* view = nullptr;
};

TEST_F(DraftsViewTest, FillsWithItsColumnTextsShowsAndDeletes) {
    ASSERT_EQ(view->GetItemCount(), 2);
    ASSERT_EQ(view->GetColumnCount(), 7);
    EXPECT_EQ(Text(0, 2), "447700900123");
    EXPECT_EQ(Text(0, 3), "draft 3");
    // This is kNow less the three seconds of draft 3.
    EXPECT_EQ(Text(0, 4), "Sun 2025/06/15 15:06:37");
    EXPECT_EQ(Text(0, 5), "Unsent");
    EXPECT_EQ(Text(0, 6), "3");
    EXPECT_EQ(Text(1, 3), "draft 1");
    // "Created" sorts by the hidden key: oldest first.
    view->SortByColumn(outboxcol::kCreated, true);
    EXPECT_EQ(Text(0, 3), "draft 3");
    view->SortByColumn(outboxcol::kCreated, false);
    EXPECT_EQ(Text(0, 3), "draft 1");

    // After the descending sort row 0 is draft 1 and row 1 is draft 3, hence "outbox 3".
    view->SelectOnly(1);
    EXPECT_EQ(pane.calls.back(), "outbox 3");
    wxCommandEvent print(wxEVT_MENU, listids::kCmdPrint);
    view->GetEventHandler()->ProcessEvent(print);
    EXPECT_EQ(pane.calls.back(), "print");

    view->SelectAll();
    wxCommandEvent del(wxEVT_MENU, listids::kCmdDelete);
    view->GetEventHandler()->ProcessEvent(del);
    // Deleting drafts from this view asks no question.
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(view->GetItemCount(), 0);
    // The ids arrive in the order of the rows as sorted now, newest first.
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(outbox.GetDraftsCount(), 0);
    // With no drafts left the folder label carries no count.
    EXPECT_EQ(views.labels["Drafts"], "Drafts");
    EXPECT_EQ(pane.calls.back(), "none");
}

}  // namespace
}  // namespace missivant
