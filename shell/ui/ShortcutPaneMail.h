// CShortcutPaneMail: the navigation pane of the main window's left column: a
// caption and the folder tree (control 643) with its 17 icons. The items and
// their rules are CFolderTreeModel's; this panel mirrors the model into the tree
// control and wires its notifications: a selection runs the selection rules of
// the item's kind through the navigator (the view manager), a right click
// selects the clicked item and then shows that kind's menu, a double click sends
// the Edit Group command (33071) and the Delete key on a group Delete Group
// (33070). Menu commands go up to the frame. UI thread only.
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/FolderTreeModel.h"

class wxMenu;
class wxStaticText;
class wxImageList;

namespace missivant {

// A wx menu of a menu definition (disabled entries disabled, id 0 a separator);
// item ids are MenuItemIdOf the commands.
wxMenu* BuildMenu(const CMenuDefinition& definition);

class CShortcutPaneMail : public wxPanel {
public:
    // Shows a context menu (default: PopupMenu at the mouse on the pane). Tests
    // replace it to look at the menu without a pop-up loop.
    using MenuPresenter = std::function<void(wxWindow* owner, wxMenu& menu, int menuId)>;

    // `navigator` carries out selections (may be null: selections do nothing).
    CShortcutPaneMail(wxWindow* parent, IFolderNavigator* navigator);
    ~CShortcutPaneMail() override;

    wxTreeCtrl* GetTree() const { return tree_; }
    wxStaticText* GetCaption() const { return caption_; }
    wxImageList* GetImageList() const { return images_; }
    const CFolderTreeModel& GetModel() const { return model_; }
    void SetMenuPresenter(MenuPresenter presenter) { presenter_ = std::move(presenter); }

    wxTreeItemId GetTreeItem(FolderItemId id) const;
    FolderItemId GetModelItem(const wxTreeItemId& item) const;

    // Groups, sources and Outlook folders (CFolderTreeModel), mirrored into the tree.
    bool RebuildGroups(IContactGroupStore* store);
    FolderItemId AddGroupItem(const CGroupChoice& group);
    bool ClearGroups();
    void RebuildExternalContacts(const std::vector<CExternalSourceItem>& sources, bool expand);
    bool RemoveItem(const std::string& sourceName);
    void AddOutlookFolders(const std::vector<COutlookFolderItem>& folders);
    bool RemoveOutlookFolders();
    bool DeleteFolderItem(FolderItemId id);
    void SetItemText(FolderItemId id, const std::string& text);
    void SetFolderCount(const std::string& folder, int count);

    void SelectRoot();
    void SelectItem(FolderItemId id);
    void ExpandItem(FolderItemId id);
    void ExpandOutlookBranch();
    // The tree's highlight and the pane's caption follow list view `id` (with the
    // `name` of a group or source), whichever way it was shown; no view switches.
    void FollowView(int id, const std::string& name);
    // The same for the home page itself: the Home item, not a branch whose page is
    // shown in the home page's place.
    void FollowHome();
    // Shows list view `id` by selecting its item, as a click on it would (the list,
    // its content row and its count); false when no item stands for it.
    bool ShowView(int id);
    // While set, a selection change does not switch the view.
    void SetIgnoreSelection(bool ignore) { model_.SetIgnoreSelection(ignore); }

    FolderItemId GetSelectedItem() const { return model_.GetSelection(); }
    std::string GetSelectedItemText() const;
    int GetSelectedKind() const { return model_.GetSelectedKind(); }
    std::int32_t GetSelectedItemData() const { return model_.GetSelectedItemData(); }
    FolderItemId GetGroupsRoot() const { return model_.GetGroupsRoot(); }

    // The tree's colours follow the pane's (the frame's theme pass).
    void ApplyThemeColors(bool themed);

private:
    void BuildImages();
    wxTreeItemId AppendFromModel(const wxTreeItemId& parent, FolderItemId id);
    void SyncChildren(FolderItemId id);
    void ForgetTreeItems(const wxTreeItemId& item);
    void RunSelection(FolderItemId id);
    void OnSelectionChanged(wxTreeEvent& event);
    void OnRightClick(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    // Sends command `commandId` to the frame as its menu item would.
    void SendToFrame(int commandId);

    IFolderNavigator* navigator_;
    CFolderTreeModel model_;
    wxStaticText* caption_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxImageList* images_ = nullptr;
    wxTreeItemId hiddenRoot_;
    std::map<FolderItemId, wxTreeItemId> treeItems_;
    MenuPresenter presenter_;
    bool mirroring_ = false;  // the tree is being changed to follow the model
    unsigned selectionRuns_ = 0;  // selections run so far (ShowView runs one when the control is silent)
    bool themed_ = false;
};

}  // namespace missivant
