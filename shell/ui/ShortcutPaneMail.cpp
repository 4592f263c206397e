/*
 * Mirrors the folder model into a tree control and turns tree events into navigator runs, context
 * menus and frame commands. `treeItems_` leads from a model id to its tree item, and the data
 * attached to each tree item leads back, so both must change together. A user's selection passes
 * through OnSelectionChanged into the model and then to RunSelection, which calls the navigator.
 * Code that changes the tree only to follow the model sets `mirroring_` meanwhile, so that the
 * resulting events do not switch the view.
 */
#include "shell/ui/ShortcutPaneMail.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <exception>
#include <memory>

#include "platform/UiServices.h"
#include "res/Commands.h"
#include "kit/ui/ControlHelpers.h"
#include "shell/ViewIds.h"

namespace missivant {

namespace texts = folder_tree_texts;

namespace {

// The model item behind a tree item.
class CFolderItemData final : public wxTreeItemData {
public:
    // The tree control owns this object and deletes it with its item.
    explicit CFolderItemData(FolderItemId id) : id_(id) {}
    FolderItemId GetId() const { return id_; }

private:
    FolderItemId id_;
};

// One 16 x 16 icon: a coloured shape per image index.
wxBitmap DrawFolderIcon(int index) {
    // The index picks the colour, and its remainder by 4 picks the shape. Index 5, for example,
    // takes the sixth colour and, as 5 % 4 is 1, the person.
    static const wxColour kColours[kFolderImageCount] = {
        {70, 130, 180}, {218, 165, 32}, {106, 90, 205},  {128, 128, 128}, {60, 179, 113}, {30, 144, 255},
        {255, 140, 0},  {46, 139, 87},  {112, 128, 144}, {178, 34, 34},   {0, 128, 128},  {139, 69, 19},
        {85, 107, 47},  {139, 69, 19},  {184, 134, 11},  {0, 114, 198},   {199, 21, 133}};
    wxBitmap bitmap(16, 16, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour& colour = kColours[index % kFolderImageCount];
    dc.SetPen(wxPen(colour.ChangeLightness(60)));
    dc.SetBrush(wxBrush(colour));
    switch (index % 4) {
        case 0:
            dc.DrawRectangle(2, 4, 12, 9);  // a folder
            dc.DrawRectangle(2, 2, 6, 3);
            break;
        case 1:
            dc.DrawCircle(8, 6, 3);  // a person
            dc.DrawRoundedRectangle(3, 10, 10, 5, 2);
            break;
        case 2:
            dc.DrawRectangle(3, 2, 10, 12);  // a page
            break;
        default:
            dc.DrawRoundedRectangle(1, 3, 14, 10, 3);  // an envelope
            dc.DrawLine(1, 4, 8, 9);
            dc.DrawLine(8, 9, 15, 4);
            break;
    }
    // The bitmap must leave the device context before it is handed out, as a bitmap still selected
    // into one cannot be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// PopupMenu returns only when the menu has closed, so the caller may free the menu straight
// afterwards.
void DefaultPresenter(wxWindow* owner, wxMenu& menu, int /*menuId*/) {
    owner->PopupMenu(&menu);
}

}  // namespace

// The caller owns the returned menu unless it attaches it to a window or another menu.
wxMenu* BuildMenu(const CMenuDefinition& definition) {
    auto* menu = new wxMenu();
    for (const auto& entry : definition.entries) {
        if (entry.id == 0) {
            menu->AppendSeparator();
            continue;
        }
        const int id = MenuItemIdOf(entry.id);
        menu->Append(id, wxString::FromUTF8(entry.text));
        // Enable finds the item by its id, so it has to come after Append.
        menu->Enable(id, entry.enabled);
    }
    return menu;
}

// The tree is filled and its first item selected before the handlers are bound, so building the
// pane starts no navigation. The first view has to be shown by a later call.
CShortcutPaneMail::CShortcutPaneMail(wxWindow* parent, IFolderNavigator* navigator)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ShortcutPaneMail"),
      navigator_(navigator),
      presenter_(DefaultPresenter) {
    caption_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(texts::kPaneCaption));
    caption_->SetFont(caption_->GetFont().Bold());
    tree_ = new wxTreeCtrl(this, kFolderTreeControlId, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    BuildImages();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(caption_, 0, wxEXPAND | wxALL, 4);
    sizer->Add(tree_, 1, wxEXPAND);
    SetSizer(sizer);

    mirroring_ = true;
    model_.Build();
    // The control allows a single root, so the model's top-level items hang under this invisible
    // one. It carries no item data and therefore has no model id.
    hiddenRoot_ = tree_->AddRoot("");
    for (const FolderItemId id : model_.GetTopLevel()) AppendFromModel(hiddenRoot_, id);
    tree_->Expand(GetTreeItem(model_.GetRoot()));
    tree_->SelectItem(GetTreeItem(model_.GetRoot()));
    mirroring_ = false;

    tree_->Bind(wxEVT_TREE_SEL_CHANGED, &CShortcutPaneMail::OnSelectionChanged, this);
    tree_->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CShortcutPaneMail::OnRightClick, this);
    tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CShortcutPaneMail::OnActivated, this);
    tree_->Bind(wxEVT_TREE_KEY_DOWN, &CShortcutPaneMail::OnKeyDown, this);
    DropToolTipOnClick(tree_);  // a click may open a view, a dialog or a menu
}

CShortcutPaneMail::~CShortcutPaneMail() {
    mirroring_ = true;  // the tree's items go with it; no selection runs any more
}

void CShortcutPaneMail::BuildImages() {
    images_ = new wxImageList(16, 16, true, kFolderImageCount);
    for (int i = 0; i < kFolderImageCount; ++i) images_->Add(DrawFolderIcon(i));
    // AssignImageList passes ownership to the tree, so `images_` is only a borrowed pointer and
    // must not be deleted here.
    tree_->AssignImageList(images_);
}

// An unknown id gives an invalid item rather than an error; callers test it with IsOk.
wxTreeItemId CShortcutPaneMail::GetTreeItem(FolderItemId id) const {
    const auto it = treeItems_.find(id);
    return it == treeItems_.end() ? wxTreeItemId() : it->second;
}

// The reverse of GetTreeItem. It returns 0, used here for "no item", for an invalid tree item and
// for one without data, such as the hidden root.
FolderItemId CShortcutPaneMail::GetModelItem(const wxTreeItemId& item) const {
    if (!item.IsOk()) return 0;
    const auto* data = dynamic_cast<CFolderItemData*>(tree_->GetItemData(item));
    return data != nullptr ? data->GetId() : 0;
}

// Adds the item and then its whole subtree, parent first, because each child needs its parent's
// tree item. Each one is entered in `treeItems_` on the way. An id unknown to the model adds
// nothing.
wxTreeItemId CShortcutPaneMail::AppendFromModel(const wxTreeItemId& parent, FolderItemId id) {
    const CFolderItem* item = model_.GetItem(id);
    if (item == nullptr) return {};
    const wxTreeItemId treeItem = tree_->AppendItem(parent, wxString::FromUTF8(item->text), item->image,
                                                    item->image, new CFolderItemData(id));
    if (item->bold) tree_->SetItemBold(treeItem, true);
    treeItems_[id] = treeItem;
    for (const FolderItemId child : item->children) AppendFromModel(treeItem, child);
    return treeItem;
}

// Drops the map entries of everything below `item`, but not its own entry. With 2 and 3 under item
// 1, and 4 under 2, it erases 4, 2 and 3 and keeps 1. It must run before the tree items are
// deleted, because the ids are read from their data.
void CShortcutPaneMail::ForgetTreeItems(const wxTreeItemId& item) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree_->GetFirstChild(item, cookie); child.IsOk();
         child = tree_->GetNextChild(item, cookie)) {
        ForgetTreeItems(child);
        treeItems_.erase(GetModelItem(child));
    }
}

// Rebuilds everything below one branch from the model, so the model has to be changed first. The
// branch's own tree item stays, and with it the map entry that other calls rely on.
void CShortcutPaneMail::SyncChildren(FolderItemId id) {
    const wxTreeItemId item = GetTreeItem(id);
    if (!item.IsOk()) return;
    // Deleting the selected child can make the control select another item; the flag keeps that
    // from running as a user's choice.
    mirroring_ = true;
    ForgetTreeItems(item);
    tree_->DeleteChildren(item);
    for (const FolderItemId child : model_.GetChildren(id)) AppendFromModel(item, child);
    mirroring_ = false;
}

bool CShortcutPaneMail::RebuildGroups(IContactGroupStore* store) {
    const bool ok = model_.RebuildGroups(store);
    // Done whatever the result, so the tree shows what the model now holds even when the rebuild
    // reports failure.
    SyncChildren(model_.GetGroupsRoot());
    return ok;
}

FolderItemId CShortcutPaneMail::AddGroupItem(const CGroupChoice& group) {
    const FolderItemId id = model_.AddGroupItem(group);
    // A new group only needs one more item, so the branch is not rebuilt and its other tree items
    // stay valid. Id 0 means that the model added nothing.
    if (id != 0) AppendFromModel(GetTreeItem(model_.GetGroupsRoot()), id);
    return id;
}

bool CShortcutPaneMail::ClearGroups() {
    const bool ok = model_.ClearGroups();
    SyncChildren(model_.GetGroupsRoot());
    return ok;
}

// Replaces the whole branch, its top item included. The old branch is found and removed before the
// model rebuilds, while GetExternalRoot still gives the id under which it was entered. The new
// branch goes to the end of the top level.
void CShortcutPaneMail::RebuildExternalContacts(const std::vector<CExternalSourceItem>& sources,
                                                bool expand) {
    mirroring_ = true;
    const wxTreeItemId old = GetTreeItem(model_.GetExternalRoot());
    if (old.IsOk()) {
        ForgetTreeItems(old);
        treeItems_.erase(model_.GetExternalRoot());
        tree_->Delete(old);
    }
    const FolderItemId branch = model_.RebuildExternalContacts(sources);
    const wxTreeItemId item = AppendFromModel(hiddenRoot_, branch);
    mirroring_ = false;
    if (expand) tree_->Expand(item);
    // `mirroring_` is already off, so this selection counts as a user's and opens the branch's
    // view.
    tree_->SelectItem(item);
}

bool CShortcutPaneMail::RemoveItem(const std::string& sourceName) {
    const FolderItemId branch = model_.GetExternalRoot();
    const bool ok = model_.RemoveExternalSource(sourceName);
    SyncChildren(branch);
    return ok;
}

void CShortcutPaneMail::AddOutlookFolders(const std::vector<COutlookFolderItem>& folders) {
    model_.AddOutlookFolders(folders);
    SyncChildren(model_.GetOutlookRoot());
    // Made outside the mirroring, so a change of selection here runs the branch's view as a click
    // would.
    tree_->SelectItem(GetTreeItem(model_.GetOutlookRoot()));
}

bool CShortcutPaneMail::RemoveOutlookFolders() {
    const bool ok = model_.RemoveOutlookFolders();
    SyncChildren(model_.GetOutlookRoot());
    return ok;
}

// Removes the item from the model and the tree. The map entries of the subtree and of the item
// itself go before the tree item, whose data they are found by. The result is true only if the
// model agreed and the tree had the item.
bool CShortcutPaneMail::DeleteFolderItem(FolderItemId id) {
    const wxTreeItemId item = GetTreeItem(id);
    const bool ok = model_.DeleteFolderItem(id);
    if (item.IsOk()) {
        mirroring_ = true;
        ForgetTreeItems(item);
        treeItems_.erase(id);
        tree_->Delete(item);
        mirroring_ = false;
    }
    return ok && item.IsOk();
}

void CShortcutPaneMail::SetItemText(FolderItemId id, const std::string& text) {
    if (!model_.SetItemText(id, text)) return;
    tree_->SetItemText(GetTreeItem(id), wxString::FromUTF8(text));
}

// The model works out the new text and weight and tells which item changed; this only copies them
// to the control. The caption changes only when that item is the selected one.
void CShortcutPaneMail::SetFolderCount(const std::string& folder, int count) {
    const FolderItemId id = model_.SetFolderCount(folder, count);
    const wxTreeItemId item = GetTreeItem(id);
    if (!item.IsOk()) return;
    const CFolderItem* changed = model_.GetItem(id);
    tree_->SetItemText(item, wxString::FromUTF8(changed->text));
    tree_->SetItemBold(item, changed->bold);
    if (id == model_.GetSelection()) caption_->SetLabel(wxString::FromUTF8(changed->text));
}

// Moves the highlight without running the selection. Because the handler is muted by `mirroring_`,
// the model's selection and the caption have to be set by hand afterwards. A view that no item
// stands for leaves everything as it was.
void CShortcutPaneMail::FollowView(int id, const std::string& name) {
    const FolderItemId found = model_.FindItemForView(id, name);
    const wxTreeItemId item = GetTreeItem(found);
    if (!item.IsOk()) return;
    if (tree_->GetSelection() != item) {
        mirroring_ = true;
        tree_->SelectItem(item);
        mirroring_ = false;
    }
    model_.Select(found);
    caption_->SetLabel(wxString::FromUTF8(model_.GetItem(found)->text));
}

void CShortcutPaneMail::FollowHome() {
    const FolderItemId home = model_.GetRoot();
    const wxTreeItemId item = GetTreeItem(home);
    if (!item.IsOk()) return;
    if (tree_->GetSelection() != item) {
        mirroring_ = true;
        tree_->SelectItem(item);
        mirroring_ = false;
    }
    model_.Select(home);
    caption_->SetLabel(wxString::FromUTF8(model_.GetItem(home)->text));
}

bool CShortcutPaneMail::ShowView(int id) {
    const FolderItemId found = model_.FindItemForView(id, {});
    const wxTreeItemId item = GetTreeItem(found);
    if (!item.IsOk()) return false;
    // RunSelection raises this counter, which shows whether SelectItem led to a run. If it was 7
    // and is 8 afterwards, the event handler did the work; if it is still 7, the run is made
    // below. The view is thus shown once, not twice.
    const unsigned runs = selectionRuns_;
    if (tree_->GetSelection() != item) tree_->SelectItem(item);
    if (selectionRuns_ == runs) {
        // The control reports no change for the item it already shows.
        model_.Select(found);
        RunSelection(found);
    }
    return true;
}

void CShortcutPaneMail::SelectRoot() {
    SelectItem(model_.GetRoot());
}

void CShortcutPaneMail::SelectItem(FolderItemId id) {
    const wxTreeItemId item = GetTreeItem(id);
    // Not muted, so a change of selection here runs like a click.
    if (item.IsOk()) tree_->SelectItem(item);
}

void CShortcutPaneMail::ExpandItem(FolderItemId id) {
    const wxTreeItemId item = GetTreeItem(id);
    if (item.IsOk()) tree_->Expand(item);
}

void CShortcutPaneMail::ExpandOutlookBranch() {
    ExpandItem(model_.GetOutlookRoot());
}

std::string CShortcutPaneMail::GetSelectedItemText() const {
    const CFolderItem* item = model_.GetItem(model_.GetSelection());
    return item != nullptr ? item->text : std::string();
}

// The colours are read from the pane, so the pane must have received its own before this is
// called.
void CShortcutPaneMail::ApplyThemeColors(bool themed) {
    themed_ = themed;
    tree_->SetBackgroundColour(GetBackgroundColour());
    tree_->SetForegroundColour(GetForegroundColour());
    Refresh();
}

// Carries out one selection: it updates the caption, fetches the item's folder data and hands both
// to the navigator. An id without folder data brings an error box instead, and without a navigator
// only the caption changes.
void CShortcutPaneMail::RunSelection(FolderItemId id) {
    ++selectionRuns_;
    wxBusyCursor busy;
    // Keeps further clicks and keys from starting a second selection while the navigator works.
    // Each path below must reach the Enable at the end.
    tree_->Disable();
    const CFolderItem* item = model_.GetItem(id);
    if (item != nullptr) caption_->SetLabel(wxString::FromUTF8(item->text));
    CFolderInfo info;
    if (item == nullptr || !model_.GetFolderInfo(id, info)) {
        MessageBoxes().Show(texts::kInternalError, BoxIcon::None);
    } else if (navigator_ != nullptr) {
        // A failed view change ends in a message box. If the exception left this method, the tree
        // would stay disabled and the error would pass into the event loop.
        try {
            RunFolderSelection(*item, info, *navigator_);
        } catch (const std::exception& error) {
            MessageBoxes().Show(std::string("Unable to complete the task.\n\n") + error.what(),
                                BoxIcon::Warning);
        } catch (...) {
            MessageBoxes().Show("Unable to complete the task.\n\n", BoxIcon::Warning);
        }
    }
    tree_->Enable();
}

void CShortcutPaneMail::OnSelectionChanged(wxTreeEvent& event) {
    if (mirroring_) return;
    const FolderItemId id = GetModelItem(event.GetItem());
    // The model learns of the selection even while views are not to be switched, so that
    // GetSelectedItem and the menus match the highlight.
    model_.Select(id);
    if (model_.IsIgnoringSelection()) return;
    RunSelection(id);
}

void CShortcutPaneMail::OnRightClick(wxTreeEvent& event) {
    const wxTreeItemId clicked = event.GetItem();
    if (!clicked.IsOk()) return;
    const FolderItemId id = GetModelItem(clicked);
    // The menu acts on the item under the mouse: it becomes the selection first,
    // with the selection's rules.
    if (tree_->GetSelection() != clicked) {
        tree_->SelectItem(clicked);
        // The handler normally records the item during SelectItem. This comparison notices when it
        // did not, and the same steps are then taken here, in the same order.
        if (model_.GetSelection() != id) {  // the control did not report the change
            model_.Select(id);
            if (!model_.IsIgnoringSelection()) RunSelection(id);
        }
    }
    caption_->SetLabel(tree_->GetItemText(clicked));
    CFolderInfo info;
    if (id == 0 || !model_.GetFolderInfo(id, info)) {
        MessageBoxes().Show(texts::kInternalError, BoxIcon::None);
        return;
    }
    const CMenuDefinition definition = model_.GetMenu(id);
    // Menu id 0 stands for an item kind that has no context menu.
    if (definition.menuId == 0) return;
    std::unique_ptr<wxMenu> menu(BuildMenu(definition));
    wxWindow* owner = wxGetTopLevelParent(this);
    // The top-level window is the owner, so the chosen commands arrive at the frame; the pane
    // stands in only if there is none. The menu is freed on return, so a presenter must not keep
    // it.
    presenter_(owner != nullptr ? owner : this, *menu, definition.menuId);
}

// ProcessEvent runs the handler at once, so the command is finished, dialogs included, when this
// returns.
void CShortcutPaneMail::SendToFrame(int commandId) {
    wxCommandEvent command(wxEVT_MENU, MenuItemIdOf(commandId));
    command.SetEventObject(this);
    wxWindow* owner = wxGetTopLevelParent(this);
    (owner != nullptr ? owner : this)->GetEventHandler()->ProcessEvent(command);
}

void CShortcutPaneMail::OnActivated(wxTreeEvent& event) {
    SendToFrame(command_id::kEditTreeGroup);
    // Skip leaves the control its own response to the activation.
    event.Skip();
}

void CShortcutPaneMail::OnKeyDown(wxTreeEvent& event) {
    // The Delete key deletes the selected group (after its question).
    if (event.GetKeyCode() == WXK_DELETE && GetSelectedKind() == view_id::kContactsGroup) {
        SendToFrame(res::ID_DELETE_TREE_GROUP);
        return;
    }
    event.Skip();
}

}  // namespace missivant
