// The view manager in a test window: every list view id shows its view or the
// placeholder with the content row its table gives, views are made once and
// kept, the content row comes back at a usable height, the preview pane toggles
// twice back to where it was, and the box managers' calls reach the tree and
// the status bar.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gateway/InboxRow.h"
#include "shell/ViewIds.h"
#include "shell/ViewManagerModel.h"
#include "shell/ui/ManagedView.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/SplitterViewHost.h"
#include "shell/ui/ViewManager.h"

namespace missivant {
namespace {

// A list view that counts its fills.
class TestView final : public wxPanel, public IManagedView, public IFolderListRows {
public:
    TestView(wxWindow* parent, int id) : wxPanel(parent), id_(id) {}
    bool IsLoaded() override { return loaded; }
    void Load() override {
        loaded = true;
        ++loads;
    }
    void MarkNotLoaded() override { loaded = false; }
    // A home page shows no list.
    int GetItemCount() override { return id_ == view_id::kHomePage ? kNotAList : 10 + id_; }
    void ClearSelection() override { ++selectionClears; }
    void ClearList() override { loaded = false; }
    bool loaded = false;
    int loads = 0;
    int selectionClears = 0;

private:
    int id_;
};

class RecordingHost final : public CSplitterViewHost {
public:
    using CSplitterViewHost::CSplitterViewHost;
    void ShowStatusItemCount(int count) override { counts.push_back(count); }
    void ClearStatusMessage() override { counts.push_back(kCleared); }
    static constexpr int kCleared = -100;  // no count shown
    void SetCurrentListView(int viewId, wxWindow* view) override {
        currentId = viewId;
        currentView = view;
    }
    std::vector<int> counts;
    int currentId = 0;
    wxWindow* currentView = nullptr;
};

class ViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        host = std::make_unique<RecordingHost>(frame);
        manager = std::make_unique<CViewManager>(*host);
        manager->SetListViewFactory([this](wxWindow* parent, int id, const std::string& name) -> wxWindow* {
            if (!builtIds.count(id)) return nullptr;
            ++made[CViewManagerModel::ViewKey(id, name)];
            return new TestView(parent, id);
        });
        frame->SetClientSize(800, 600);
        frame->Show();
        wxTheApp->Yield(true);
    }
    void TearDown() override {
        manager.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        host.reset();
    }
    void Settle() {
        host->GetSplitter()->UpdateSize();
        wxTheApp->Yield(true);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<CViewManager> manager;
    std::set<int> builtIds{1, 5, 6, 7};
    std::map<std::string, int> made;
};

TEST_F(ViewManagerTest, EveryListViewIdShowsItsViewOrThePlaceholder) {
    for (const auto& info : ListViewTable()) {
        SCOPED_TRACE(info.id);
        manager->SwitchAppView(info.id, "Friends");
        wxWindow* shown = host->GetListView();
        if (builtIds.count(info.id)) {
            EXPECT_NE(dynamic_cast<TestView*>(shown), nullptr);
            EXPECT_EQ(shown, manager->GetListView(info.id, "Friends"));
        } else {
            EXPECT_EQ(shown, manager->GetListPlaceholder());
            EXPECT_EQ(manager->GetListView(info.id, "Friends"), nullptr);
        }
        EXPECT_TRUE(shown->IsShown());
        EXPECT_EQ(host->GetSplitter()->GetWindow1(), shown);
        EXPECT_EQ(host->IsContentRowShown(), info.contentRowShown);
        EXPECT_EQ(manager->GetModel().GetCurrentListView(), info.id);
        EXPECT_EQ(host->currentId, info.id);
        EXPECT_EQ(host->currentView, shown);
    }
    // Each view was made once and is kept; a group is kept by its name.
    manager->SwitchAppView(1);
    manager->SwitchAppView(6);
    manager->SwitchAppView(7, "Work");
    manager->SwitchAppView(7, "Friends");
    EXPECT_EQ(made,
              (std::map<std::string, int>{{"1", 1}, {"5", 1}, {"6", 1}, {"7:Friends", 1}, {"7:Work", 1}}));
    EXPECT_EQ(manager->GetInboxView(), manager->GetListView(1));
    EXPECT_EQ(manager->GetDeletedItemsView(), manager->GetListView(5));
    EXPECT_EQ(manager->GetOutboxView(), nullptr);
    // Showing a kept view again starts it unselected.
    EXPECT_GE(dynamic_cast<TestView*>(manager->GetListView(1))->selectionClears, 2);
    // An unused id changes nothing.
    manager->SwitchAppView(12);
    EXPECT_EQ(manager->GetModel().GetCurrentListView(), 7);
}

TEST_F(ViewManagerTest, SwitchingToTheShownViewChangesNothing) {
    manager->SwitchAppView(1);
    auto* inbox = dynamic_cast<TestView*>(manager->GetListView(1));
    const int clears = inbox->selectionClears;
    manager->SwitchAppView(1);
    EXPECT_EQ(inbox->selectionClears, clears);
    manager->SwitchAppView(14);
    EXPECT_EQ(host->GetListView(), manager->GetListPlaceholder());
}

TEST_F(ViewManagerTest, TheContentRowComesBackWithAUsableHeight) {
    manager->SwitchAppView(1);
    Settle();
    ASSERT_TRUE(host->IsContentRowShown());
    // The user dragged the content row almost shut.
    wxSplitterWindow* splitter = host->GetSplitter();
    splitter->SetSashPosition(splitter->GetClientSize().GetHeight() - splitter->GetSashSize() - 20);
    Settle();
    EXPECT_LT(host->GetContentRowHeight(), 50);
    manager->SwitchAppView(6);  // Contacts: no content row
    Settle();
    EXPECT_FALSE(host->IsContentRowShown());
    EXPECT_TRUE(manager->GetModel().IsContentRowHidden());
    manager->SwitchAppView(1);
    Settle();
    EXPECT_TRUE(host->IsContentRowShown());
    EXPECT_EQ(host->GetContentRowHeight(), kRestoredContentRowHeight);
}

TEST_F(ViewManagerTest, PreviewPaneToggledTwiceRestoresTheContentRow) {
    manager->SwitchAppView(1);
    Settle();
    const int height = host->GetContentRowHeight();
    ASSERT_GE(height, 50);
    manager->SetPreviewPane(false);
    Settle();
    EXPECT_FALSE(host->IsContentRowShown());
    manager->SwitchAppView(2);  // stays hidden while the preview pane is off
    EXPECT_FALSE(host->IsContentRowShown());
    manager->SwitchContentView(content_id::kMessage);
    EXPECT_FALSE(host->IsContentRowShown());
    manager->SetPreviewPane(true);
    Settle();
    EXPECT_TRUE(host->IsContentRowShown());
    EXPECT_EQ(host->GetContentRowHeight(), height);
    // Off and on in a view without a content row leaves it hidden.
    manager->SwitchAppView(6);
    manager->SetPreviewPane(false);
    manager->SetPreviewPane(true);
    EXPECT_FALSE(host->IsContentRowShown());
}

TEST_F(ViewManagerTest, ContentViewsShowTheirPlaceholder) {
    manager->SwitchAppView(1);
    manager->SwitchContentView(content_id::kRichContent);
    EXPECT_EQ(host->GetContentView(), manager->GetContentPlaceholder());
    EXPECT_EQ(manager->GetRichContentView(), nullptr);
    EXPECT_EQ(manager->GetModel().GetCurrentContentView(), content_id::kRichContent);
}

TEST_F(ViewManagerTest, AListViewBringsItsOwnContentView) {
    manager->SetContentViewFactory([](wxWindow* parent, int contentId) { return new TestView(parent, contentId); });
    builtIds.insert(view_id::kRichMessages);
    // However the list is reached, the content row shows the list's own pane, never the
    // empty panel left from before.
    manager->SwitchAppView(view_id::kRichMessages);
    EXPECT_EQ(manager->GetModel().GetCurrentContentView(), content_id::kRichMessageContent);
    EXPECT_EQ(host->GetContentView(), manager->GetRichMessageContentView());
    EXPECT_NE(host->GetContentView(), manager->GetContentPlaceholder());
    manager->SwitchAppView(view_id::kSentItems);
    EXPECT_EQ(host->GetContentView(), manager->GetMessageView());
    manager->SwitchAppView(view_id::kContacts);  // no content row; the pane stays as it was
    EXPECT_EQ(manager->GetModel().GetCurrentContentView(), content_id::kMessage);
    manager->SwitchAppView(view_id::kRichMessages);
    EXPECT_EQ(host->GetContentView(), manager->GetRichMessageContentView());
    EXPECT_TRUE(host->IsContentRowShown());
}

// Over a page without a list (a contacts import ending on the Contact Folders page) the
// item count is cleared, not shown as "0 Items".
TEST_F(ViewManagerTest, APageWithoutAListClearsTheItemCount) {
    manager->SwitchAppView(1);
    builtIds.insert(view_id::kHomePage);
    host->counts.clear();
    manager->SwitchAppView(view_id::kHomePage);
    manager->ShowItemCount();
    EXPECT_EQ(host->counts, (std::vector<int>{RecordingHost::kCleared, RecordingHost::kCleared}));
    manager->SwitchAppView(1);
    host->counts.clear();
    manager->ShowItemCount();
    EXPECT_EQ(host->counts, (std::vector<int>{11}));
}

TEST_F(ViewManagerTest, BoxViewCallsReachTheViewsTreeAndStatusBar) {
    auto* pane = new CShortcutPaneMail(frame, manager.get());
    manager->SetNavigationPane(pane);
    IBoxViews& views = *manager;
    EXPECT_FALSE(views.ViewExists(kViewInbox));  // not made yet
    EXPECT_EQ(views.InsertInboxListRow(CInboxRow()), -1);
    manager->SwitchAppView(1);
    EXPECT_EQ(host->counts, (std::vector<int>{11}));  // a list view shown shows its count
    EXPECT_TRUE(views.ViewExists(kViewInbox));
    EXPECT_FALSE(views.ViewExists(kViewOutbox));  // not built: placeholder only
    EXPECT_FALSE(views.IsViewLoaded(kViewInbox));
    EXPECT_EQ(views.GetCurrentViewId(), kViewInbox);
    views.UpdateStatusBarCount(kViewInbox);
    views.UpdateStatusBarCount(kViewOutbox);  // not the view shown
    EXPECT_EQ(host->counts, (std::vector<int>{11, 11}));
    views.SetFolderCount(kFolderNameInbox, 4);
    const wxTreeCtrl* tree = pane->GetTree();
    const wxTreeItemId inbox = pane->GetTreeItem(pane->GetModel().GetChildren(pane->GetModel().GetRoot())[6]);
    EXPECT_EQ(tree->GetItemText(inbox), "Inbox (4)");
    EXPECT_TRUE(tree->IsBold(inbox));
    views.SetFolderCount(kFolderNameInbox, 0);
    EXPECT_EQ(tree->GetItemText(inbox), "Inbox");
    EXPECT_FALSE(tree->IsBold(inbox));
    manager->SwitchAppView(6);
    EXPECT_EQ(views.GetCurrentViewId(), 0);

    int resets = 0;
    manager->GetIncomingNotice().SetScheduleReset([&] { ++resets; });
    views.OnIncomingMessage(-1, 1368, 5);
    EXPECT_EQ(resets, 1);
    manager->OnStatusUpdate(5, 2);  // no conversation window: nothing happens

    manager->SwitchAppView(7, "Friends");
    auto* group = dynamic_cast<TestView*>(manager->GetListView(7, "Friends"));
    group->loaded = true;
    views.MarkGroupViewNotLoaded("Friends");
    EXPECT_FALSE(group->loaded);
    manager->SetNavigationPane(nullptr);
}

TEST_F(ViewManagerTest, SwitchingViewsAndFolderCountsAreFast) {
    auto* pane = new CShortcutPaneMail(frame, manager.get());
    manager->SetNavigationPane(pane);
    for (int i = 0; i < 50; ++i)
        pane->AddGroupItem({static_cast<std::uint32_t>(i + 1), "Group " + std::to_string(i)});
    manager->SwitchAppView(1);
    manager->SwitchAppView(6);
    using Clock = std::chrono::steady_clock;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> switches;
    std::vector<double> counts;
    for (int i = 0; i < 100; ++i) {
        auto start = Clock::now();
        manager->SwitchAppView(i % 2 == 0 ? 1 : 6);
        switches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        manager->SetFolderCount(kFolderNameInbox, i);
        counts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    EXPECT_LT(median(switches), 5.0);
    EXPECT_LT(median(counts), 5.0);
    manager->SetNavigationPane(nullptr);
}

}  // namespace
}  // namespace missivant
