// The contact views of the frame session: the contact subsystem's view factory
// over the frame (owner, tip, status pane), the view manager (current view and
// group), the navigation pane (the Groups branch, the drop target) and the Inbox
// view (sender names); the frame's contact commands go to it. The linked contact
// folders and external sources reach the pane's branches and their views through
// CFrameLinkedSources.
#include <wx/treectrl.h>

#include "contacts/ui/ContactViewFactory.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameLinkedSources.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewInbox.h"
#include "shell/ui/ViewManager.h"

namespace missivant {

namespace {

// The item of a group under the Groups branch; 0 when none.
FolderItemId FindGroupItem(const CShortcutPaneMail& pane, std::uint32_t groupId) {
    const CFolderTreeModel& model = pane.GetModel();
    const CFolderItem* root = model.GetItem(pane.GetGroupsRoot());
    if (root == nullptr) return 0;
    for (const FolderItemId child : root->children) {
        CFolderInfo info;
        if (model.GetFolderInfo(child, info) && info.kind == view_id::kContactsGroup &&
            static_cast<std::uint32_t>(info.data) == groupId)
            return child;
    }
    return 0;
}

}  // namespace

void CFrameSession::WireInboxContacts(wxWindow* inbox) {
    CContactViewFactory::AttachInboxDrag(inbox);
    auto* view = dynamic_cast<CViewInbox*>(inbox);
    if (view == nullptr) return;
    InboxContactCommands commands;
    commands.isKnown = [this](std::uint32_t contactId) { return contactViews_->IsKnownContact(contactId); };
    commands.add = [this](IQVRXContactCollection& senders) { contactViews_->AddSendersToContacts(senders); };
    commands.edit = [this](IQVRXContactCollection& senders) { contactViews_->EditSenderContact(senders); };
    commands.manageGroups = [this](IQVRXContactCollection& senders) {
        contactViews_->ManageSenderGroups(senders);
    };
    view->SetContactCommands(std::move(commands));
}

void CFrameSession::InstallContactViews() {
    CContactFrameHooks hooks;
    hooks.owner = [this]() -> wxWindow* { return &frame_; };
    hooks.currentViewId = [this] { return views_->GetModel().GetCurrentListView(); };
    hooks.currentGroupName = [this] { return views_->GetModel().GetCurrentGroupName(); };
    hooks.status = [this](const std::string& text) { frame_.GetStatusPanes().SetMessageText(text.c_str()); };
    hooks.showItemCount = [this] { views_->ShowItemCount(); };
    hooks.showTip = [this](const std::string& title, const std::string& text) {
        frame_.ShowTip(wxString::FromUTF8(title), wxString::FromUTF8(text));
    };
    hooks.updateSenderNames = [this](std::uint32_t contactId, const std::string& text) {
        if (auto* inbox = dynamic_cast<CViewInbox*>(views_->GetInboxView()))
            inbox->UpdateSenderNames(contactId, text);
    };
    hooks.reloadInbox = [this] {
        if (!views_->IsViewLoaded(view_id::kInbox)) return;
        views_->ClearView(view_id::kInbox);
        if (views_->GetModel().GetCurrentListView() == view_id::kInbox) views_->LoadView(view_id::kInbox, {});
    };
    hooks.selectedTreeItem = [this](int& kind, std::int32_t& data) {
        CFolderInfo info;
        if (pane_ == nullptr || !pane_->GetModel().GetFolderInfo(pane_->GetSelectedItem(), info))
            return false;
        kind = info.kind;
        data = info.data;
        return true;
    };
    hooks.addGroupItem = [this](std::uint32_t groupId, const std::string& name) {
        if (pane_ != nullptr && FindGroupItem(*pane_, groupId) == 0)
            pane_->AddGroupItem(CGroupChoice{groupId, name});
    };
    hooks.removeGroupItem = [this](std::uint32_t groupId, const std::string&) {
        if (pane_ == nullptr) return;
        if (const FolderItemId item = FindGroupItem(*pane_, groupId)) pane_->DeleteFolderItem(item);
    };
    hooks.renameGroupItem = [this](std::uint32_t groupId, const std::string& name) {
        if (pane_ == nullptr) return;
        if (const FolderItemId item = FindGroupItem(*pane_, groupId)) pane_->SetItemText(item, name);
    };
    hooks.rebuildGroupItems = [this] {
        if (pane_ != nullptr && session_.GetContactStores().IsOpen())
            pane_->RebuildGroups(&session_.GetContactStores().GroupStore());
    };
    hooks.viewClosing = [this](wxWindow* view) {
        // A group's view that goes while shown gives its place to the Groups view, a
        // linked folder's or source's to the home page.
        if (frame_.GetListWindow() != view) return;
        if (views_->GetModel().GetCurrentListView() != view_id::kContactsGroup) {
            views_->ShowHomePage();
            return;
        }
        views_->SwitchAppView(view_id::kGroups);
        if (!views_->IsViewLoaded(view_id::kGroups, {})) views_->LoadView(view_id::kGroups, {});
    };
    contactViews_ =
        std::make_unique<CContactViewFactory>(session_.GetContactStores().Stores(), std::move(hooks));
    views_->SetGroupViewFinder(
        [this](int id, const std::string& name) { return contactViews_->FindNamedView(id, name); });
    linkedSources_ = std::make_unique<CFrameLinkedSources>(frame_, session_.GetContactStores().Linked(),
                                                           *contactViews_, *views_, pane_);
    for (const int id : CContactViewFactory::FrameCommands()) {
        frame_.SetCommandHandler(id, [this, id] { contactViews_->RunCommand(id); });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
    // Delete: what the list on display deletes; with nothing to delete there and a
    // group selected in the tree, that group (as the Delete key in the tree).
    const auto listDeletes = [this] {
        wxWindow* view = frame_.GetListWindow();
        if (view == nullptr) return false;
        wxUpdateUIEvent state(res::ID_DELETE);
        state.SetEventObject(view);
        return view->GetEventHandler()->ProcessEventLocally(state) &&
               (!state.GetSetEnabled() || state.GetEnabled());
    };
    const auto treeGroupSelected = [this] {
        return session_.IsOpen() && pane_ != nullptr && pane_->GetSelectedKind() == view_id::kContactsGroup;
    };
    frame_.SetCommandHandler(res::ID_DELETE, [this, listDeletes, treeGroupSelected] {
        if (listDeletes())
            RunInListView(res::ID_DELETE);
        else if (treeGroupSelected())
            frame_.RunCommand(res::ID_DELETE_TREE_GROUP);
    });
    frame_.SetCommandState(res::ID_DELETE, [listDeletes, treeGroupSelected](wxUpdateUIEvent& event) {
        event.Enable(listDeletes() || treeGroupSelected());
    });
    if (pane_ != nullptr)
        contactViews_->InstallTreeDropTarget(
            pane_->GetTree(), [this](const wxTreeItemId& item, int& kind, std::int32_t& data) {
                CFolderInfo info;
                if (!pane_->GetModel().GetFolderInfo(pane_->GetModelItem(item), info)) return false;
                kind = info.kind;
                data = info.data;
                return true;
            });
}

}  // namespace missivant
