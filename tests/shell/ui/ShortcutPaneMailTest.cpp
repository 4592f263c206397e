// The navigation pane in a test window: the tree's items, icons and groups, a
// selection carried out through the navigator with the tree disabled meanwhile,
// the right click that selects the clicked item before its menu, the double
// click that edits the group, an item missing from the folder map, and the
// status-pane menus built from their definitions.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/FrameCommands.h"
#include "shell/ViewIds.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Stands in for the contact store with a plain list of groups. Just ListGroups has anything to
// give; the other calls answer false, so a test that passes owes nothing to contacts or
// memberships.
class Groups final : public IContactGroupStore {
public:
    bool HasContact(std::uint32_t) override { return false; }
    bool AddContact(const std::string&, bool) override { return false; }
    bool FindGroup(std::uint32_t, std::string&) override { return false; }
    bool UpdateGroupMembership(std::uint32_t, std::uint32_t, bool) override { return false; }
    // Replaces whatever `out` held and reports success even for an empty list, so having no groups
    // is not a failure.
    bool ListGroups(std::vector<CGroupChoice>& out) override {
        out = groups;
        return true;
    }
    // Public so that a test can swap the list between two rebuilds. The number is the group's id,
    // which later comes back as the item's data.
    std::vector<CGroupChoice> groups{{4, "Friends"}, {9, "Work"}};
};

// Writes the home, view and content switches to one log in call order, so a test can compare the
// whole sequence at once. The remaining calls return fixed answers and leave no trace in it.
class Navigator final : public IFolderNavigator {
public:
    void ShowHomePage() override { log.push_back("home"); }
    void SwitchAppView(int id, const std::string& name) override {
        // The name is added only when there is one: id 1 without a name logs "view 1", id 7 with
        // "Work" logs "view 7 Work".
        log.push_back("view " + std::to_string(id) + (name.empty() ? "" : " " + name));
        // Sampled inside the call because the tree is enabled again once the selection has
        // finished, when a test could no longer see that it had been disabled.
        treeEnabledDuringSwitch = tree != nullptr && tree->IsEnabled();
    }
    void SwitchContentView(int id) override { log.push_back("content " + std::to_string(id)); }
    bool IsViewLoaded(int, const std::string&) override { return true; }
    void LoadView(int, const std::string&) override {}
    bool IsProfileOpen() override { return true; }
    void ShowItemCount() override {}
    void ShowStatusLine(bool) override {}
    void ClearStatusMessage() override {}
    void ShowResourcePage(const std::string&, int) override {}
    // Accepts any text as a group and hands it back unchanged, so no lookup can fail here.
    bool FindGroupByName(const std::string& text, std::string& name) override {
        name = text;
        return true;
    }
    std::vector<std::string> log;
    wxTreeCtrl* tree = nullptr;
    // Starts as true so that a test expecting false passes only if a view switch really took
    // place.
    bool treeEnabledDuringSwitch = true;
};

class ShortcutPaneMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        frame = new wxFrame(nullptr, wxID_ANY, "pane");
        pane = new CShortcutPaneMail(frame, &navigator);
        // The tree exists only once the pane is built, so the navigator, which the pane's
        // constructor needs, gets it afterwards.
        navigator.tree = pane->GetTree();
        // Takes the place of the popup, which would wait for a user. It notes the state at the
        // moment the menu would appear, so a test can tell what had already happened by then.
        pane->SetMenuPresenter([this](wxWindow* owner, wxMenu& menu, int menuId) {
            shownMenus.push_back(menuId);
            menuOwner = owner;
            // Labels describe the latest menu only, whereas `shownMenus` keeps growing through the
            // test.
            menuLabels.clear();
            for (const wxMenuItem* item : menu.GetMenuItems())
                menuLabels.push_back(item->GetItemLabel().ToStdString());
            selectionWhenMenuShown = pane->GetSelectedItemText();
            logSizeWhenMenuShown = navigator.log.size();
        });
        frame->SetClientSize(300, 600);
        frame->Show();
        wxTheApp->Yield(true);
    }
    void TearDown() override {
        // Destroying a frame only queues it; the idle pass deletes it, and the pane with it, while
        // the navigator and boxes they use still exist. The boxes are unhooked last because they
        // die with the fixture.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        SetMessageBoxes(nullptr);
    }
    // Counts from zero in the order of the root's children that the first test checks: 1 is
    // Groups, 3 Lumi-cards, 5 Drafts, 6 Inbox, 7 Outbox. The index must be below nine, as nothing
    // checks it.
    FolderItemId Folder(int index) const {
        return pane->GetModel().GetChildren(pane->GetModel().GetRoot())[index];
    }
    // Lists direct children only, in tree order. The cookie carries the position from one call to
    // the next, and an invalid item ends the walk, so a leaf gives an empty list.
    std::vector<std::string> ChildTexts(const wxTreeItemId& parent) const {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = pane->GetTree()->GetFirstChild(parent, cookie); c.IsOk();
             c = pane->GetTree()->GetNextChild(parent, cookie))
            texts.push_back(pane->GetTree()->GetItemText(c).ToStdString());
        return texts;
    }
    // Hands the event straight to the tree's handlers, which run before this returns, so the
    // selection and the recorded menu can be checked on the next line.
    void RightClick(const wxTreeItemId& item) {
        wxTreeEvent event(wxEVT_TREE_ITEM_RIGHT_CLICK, pane->GetTree(), item);
        pane->GetTree()->ProcessWindowEvent(event);
    }

    test::ScriptedBoxes boxes;
    Navigator navigator;
    wxFrame* frame = nullptr;
    CShortcutPaneMail* pane = nullptr;
    std::vector<int> shownMenus;
    std::vector<std::string> menuLabels;
    wxWindow* menuOwner = nullptr;
    std::string selectionWhenMenuShown;
    std::size_t logSizeWhenMenuShown = 0;
};

TEST_F(ShortcutPaneMailTest, TheTreeShowsItsItemsIconsAndGroups) {
    wxTreeCtrl* tree = pane->GetTree();
    EXPECT_EQ(tree->GetId(), kFolderTreeControlId);
    EXPECT_EQ(pane->GetImageList()->GetImageCount(), 17);
    EXPECT_EQ(pane->GetCaption()->GetLabel(), "My Text Missivant");
    EXPECT_EQ(ChildTexts(tree->GetRootItem()),
              (std::vector<std::string>{"Missivant Home", "Contact Folders", "External Contacts"}));
    // The control's own root is not the model's root: the three top entries hang from the first,
    // the nine folders from the second.
    const wxTreeItemId root = pane->GetTreeItem(pane->GetModel().GetRoot());
    EXPECT_EQ(ChildTexts(root),
              (std::vector<std::string>{"Contacts", "Groups", "Templates", "Lumi-cards", "Deleted Items",
                                        "Drafts", "Inbox", "Outbox", "Sent Items"}));
    EXPECT_TRUE(tree->IsBold(root));
    EXPECT_TRUE(tree->IsExpanded(root));
    EXPECT_EQ(tree->GetSelection(), root);
    // Images count from zero, so 16 is the last of the 17.
    EXPECT_EQ(tree->GetItemImage(pane->GetTreeItem(Folder(3))), 16);  // Lumi-cards

    Groups store;
    EXPECT_TRUE(pane->RebuildGroups(&store));
    const wxTreeItemId groups = pane->GetTreeItem(pane->GetGroupsRoot());
    EXPECT_EQ(ChildTexts(groups), (std::vector<std::string>{"Friends", "Work"}));
    store.groups = {{5, "Club"}};
    pane->RebuildGroups(&store);
    // The parent item fetched before the second rebuild is used again here, so a rebuild must keep
    // that item and replace its children rather than add to them.
    EXPECT_EQ(ChildTexts(groups), (std::vector<std::string>{"Club"}));
    EXPECT_TRUE(pane->ClearGroups());
    EXPECT_TRUE(ChildTexts(groups).empty());
    EXPECT_TRUE(navigator.log.empty());  // rebuilding selects nothing
}

TEST_F(ShortcutPaneMailTest, ASelectionRunsItsKindWithTheTreeDisabled) {
    pane->GetTree()->SelectItem(pane->GetTreeItem(Folder(6)));  // Inbox
    EXPECT_EQ(navigator.log, (std::vector<std::string>{"view 1", "content 1"}));
    EXPECT_FALSE(navigator.treeEnabledDuringSwitch);
    EXPECT_TRUE(pane->GetTree()->IsEnabled());
    EXPECT_EQ(pane->GetCaption()->GetLabel(), "Inbox");
    EXPECT_EQ(pane->GetSelectedKind(), 1);

    // While the frame announces new messages, a selection does not switch views.
    navigator.log.clear();
    pane->SetIgnoreSelection(true);
    pane->SelectRoot();
    pane->SetIgnoreSelection(false);
    EXPECT_TRUE(navigator.log.empty());
    // The flag holds back the navigation, not the selection itself, which has moved from Inbox to
    // the root.
    EXPECT_EQ(pane->GetSelectedItem(), pane->GetModel().GetRoot());
}

TEST_F(ShortcutPaneMailTest, RightClickSelectsTheClickedItemThenShowsItsMenu) {
    Groups store;
    pane->RebuildGroups(&store);
    pane->ExpandItem(pane->GetGroupsRoot());
    // The second group in the store, {9, "Work"}, which is why the item data checked below is 9.
    const FolderItemId work = pane->GetModel().GetChildren(pane->GetGroupsRoot())[1];
    RightClick(pane->GetTreeItem(work));
    EXPECT_EQ(shownMenus, (std::vector<int>{27072}));
    EXPECT_EQ(selectionWhenMenuShown, "Work");
    EXPECT_EQ(pane->GetSelectedItemData(), 9);
    // The selection's rules ran before the menu came up.
    EXPECT_EQ(navigator.log, (std::vector<std::string>{"view 7 Work"}));
    // The log already had its one entry when the menu came up, and it still has just that one at
    // the end.
    EXPECT_EQ(logSizeWhenMenuShown, 1u);
    EXPECT_EQ(menuOwner, frame);
    EXPECT_EQ(menuLabels.size(), 6u);

    RightClick(pane->GetTreeItem(Folder(6)));  // Inbox
    EXPECT_EQ(shownMenus.back(), 27083);
    EXPECT_EQ(menuLabels, (std::vector<std::string>{"Create new Incoming Message Rule...",
                                                    "Manage Incoming Message Rules..."}));
    RightClick(pane->GetTreeItem(Folder(7)));  // Outbox: no menu
    // Still two, from Work and Inbox: the Outbox click adds no menu but does move the selection.
    EXPECT_EQ(shownMenus.size(), 2u);
    EXPECT_EQ(pane->GetSelectedItemText(), "Outbox");
}

TEST_F(ShortcutPaneMailTest, DoubleClickEditsTheGroup) {
    int edits = 0;
    // Caught at the frame, the pane's parent, so a count of one shows that activating the Groups
    // folder sent exactly one edit command up to it.
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++edits; }, MenuItemIdOf(command_id::kEditTreeGroup));
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, pane->GetTree(), pane->GetTreeItem(Folder(1)));
    pane->GetTree()->ProcessWindowEvent(event);
    EXPECT_EQ(edits, 1);
}

TEST_F(ShortcutPaneMailTest, AnItemMissingFromTheFolderMapIsReported) {
    wxTreeCtrl* tree = pane->GetTree();
    // Added directly to the control, so the model never learns of it and the selection finds no
    // folder behind the item.
    const wxTreeItemId stray = tree->AppendItem(tree->GetRootItem(), "Stray");
    tree->SelectItem(stray);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Internal application error. Please contact support.");
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::None);
    // The error path has to enable the tree again too, or the pane would stop responding after the
    // message.
    EXPECT_TRUE(tree->IsEnabled());
    EXPECT_TRUE(navigator.log.empty());
}

TEST_F(ShortcutPaneMailTest, FolderCountsAndStatusPaneMenus) {
    pane->SetFolderCount("Drafts", 2);
    const wxTreeItemId drafts = pane->GetTreeItem(Folder(5));
    EXPECT_EQ(pane->GetTree()->GetItemText(drafts), "Drafts (2)");
    EXPECT_TRUE(pane->GetTree()->IsBold(drafts));

    for (const bool open : {true, false}) {
        // The menu is neither attached to a menu bar nor popped up, so the test has to delete it
        // itself.
        std::unique_ptr<wxMenu> menu(
            BuildMenu(CFrameCommands::StatusPaneMenu(command_id::kUserPaneMenu, open)));
        EXPECT_EQ(menu->GetMenuItemCount(), 4u);
        EXPECT_TRUE(menu->IsEnabled(MenuItemIdOf(command_id::kRegister)));
        EXPECT_EQ(menu->IsEnabled(MenuItemIdOf(command_id::kAccountSettings)), open);
        EXPECT_EQ(menu->IsEnabled(MenuItemIdOf(command_id::kLogOut)), open);
        // Positions count from zero and the separator is one of the four entries, so it is the
        // third.
        EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
    }
}

}  // namespace
}  // namespace missivant
