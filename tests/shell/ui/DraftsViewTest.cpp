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
#include "shell/kit/FolderListModel.h"
#include "shell/kit/ListIds.h"
#include "shell/kit/MessagePane.h"
#include "shell/ui/ViewDrafts.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

constexpr std::int64_t kNow = 1750000000;  // Sun 2025/06/15 15:06:40 UTC

class FakePane : public IMessagePane {
public:
    std::vector<std::string> calls;
    void ShowMessage(const CInboxRow*, const CSentboxRow*, bool) override {}
    void ShowOutboxRow(const COutboxRow* row, bool) override {
        calls.push_back("outbox " + std::to_string(row ? row->messageId : 0));
    }
    void ShowNoMessage() override { calls.push_back("none"); }
    void PrintShown() override { calls.push_back("print"); }
    void PreviewShown() override { calls.push_back("preview"); }
};

class DraftsViewTest : public testing::Test {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        SetClock(&clock);
        SetMessageBoxes(&boxes);
        views.ExistAndLoad({kViewOutbox, kViewDrafts, kViewDeletedItems});
        outbox.SetFolder(profile.string());
        outbox.SetViews(&views);
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        {
            COutboxFile file;
            ASSERT_TRUE(file.Open(profile.string(), COutboxFile::kFileName));
            for (int id : {1, 2, 3}) {
                COutboxRow row;
                row.messageId = id;
                row.draftFlag = id != 2;
                row.timeStamp = kNow - id;
                row.recipientsText = "44770090012" + std::to_string(id);
                row.messageText = "draft " + std::to_string(id);
                ASSERT_TRUE(file.AddRow(row));
            }
            file.Close();
        }
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        view = new CViewDrafts(frame, outbox, profile.string());
        view->SetMessagePane(&pane);
        view->SetBoxViews(&views);
        view->LoadDrafts();
    }
    void TearDown() override {
        frame->Destroy();
        outbox.Close();
        SetMessageBoxes(nullptr);
        SetClock(nullptr);
    }
    std::string Text(long row, int column) { return view->GetItemText(row, column).utf8_string(); }

    test::TempDir dir;
    std::filesystem::path profile = dir / "anna";
    test::ScopedProfileSettings settings{profile};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    FixedClock clock{kNow};
    test::ScriptedBoxes boxes;
    test::FakeBoxViews views;
    FakePane pane;
    COutboxManager outbox;
    wxFrame* frame = nullptr;
    CViewDrafts* view = nullptr;
};

TEST_F(DraftsViewTest, FillsWithItsColumnTextsShowsAndDeletes) {
    ASSERT_EQ(view->GetItemCount(), 2);
    ASSERT_EQ(view->GetColumnCount(), 7);
    EXPECT_EQ(Text(0, 2), "447700900123 ");
    EXPECT_EQ(Text(0, 3), "draft 3");
    EXPECT_EQ(Text(0, 4), "Sun 2025/06/15 15:06:37");
    EXPECT_EQ(Text(0, 5), "Unsent");
    EXPECT_EQ(Text(0, 6), "3");
    EXPECT_EQ(Text(1, 3), "draft 1");
    // "Created" sorts by the hidden key: oldest first.
    view->SortByColumn(outboxcol::kCreated, true);
    EXPECT_EQ(Text(0, 3), "draft 3");
    view->SortByColumn(outboxcol::kCreated, false);
    EXPECT_EQ(Text(0, 3), "draft 1");

    view->SelectOnly(1);
    EXPECT_EQ(pane.calls.back(), "outbox 3");
    wxCommandEvent print(wxEVT_MENU, listids::kCmdPrint);
    view->GetEventHandler()->ProcessEvent(print);
    EXPECT_EQ(pane.calls.back(), "print");

    view->SelectAll();
    wxCommandEvent del(wxEVT_MENU, listids::kCmdDelete);
    view->GetEventHandler()->ProcessEvent(del);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(outbox.GetDraftsCount(), 0);
    EXPECT_EQ(views.labels["Drafts"], "Drafts");
    EXPECT_EQ(pane.calls.back(), "none");
}

}  // namespace
}  // namespace missivant
