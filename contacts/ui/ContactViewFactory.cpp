/*
 * Creates the contact and group views on request, keeps most of them for reuse, and holds them in
 * step with the contact stores. Impl does the work: it registers itself with the stores as
 * listener, so a change made in a dialog, a command or a drop comes back as a callback that
 * updates rows, tree items and Inbox names through the frame's hooks. Views that are not on
 * display are often just marked as not loaded. The navigation tree's drop target decodes dragged
 * contacts and passes them to the drop logic, which reaches the group views through Impl as well.
 */
#include "contacts/ui/ContactViewFactory.h"

#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <filesystem>

#include "contacts/ContactStores.h"
#include "contacts/DropOnTree.h"
#include "contacts/StoreListener.h"
#include "contacts/ViewRegistry.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactViewFrame.h"
#include "contacts/ui/ContactViews.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "contacts/ui/GroupPropertiesDlg.h"
#include "contacts/ui/LinkedViews.h"
#include "platform/UiServices.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// These numbers serve as view ids in Make, as results of the currentViewId hook and, for 6 and 7,
// as kinds of tree items. A value changed here has to change in the frame and the tree too.
constexpr int kViewContacts = 6;
constexpr int kViewGroup = 7;
constexpr int kViewPurged = 8;
constexpr int kViewGroups = 9;
constexpr int kViewExternal = 11;
constexpr int kViewExternalSubgroup = 13;
constexpr int kViewInteract = 14;
constexpr int kViewLinkedFolder = 17;
// The same number as kViewGroups, but compared with the kind of a tree item: it is the branch that
// opens when a drag passes over it.
constexpr int kKindGroupsBranch = 9;

// RunCommand handles these ids and FrameCommands lists them for the frame, so a new command has to
// be added in both places.
constexpr int kCmdNewContact = 32791;
constexpr int kCmdNewGroup = 32792;
constexpr int kCmdSplitGroups = 33075;
constexpr int kCmdDeleteViewedGroup = 33126;
constexpr int kCmdDeleteViewedGroupAndContacts = 33127;
constexpr int kCmdEditTreeGroup = 33071;
constexpr int kCmdDeleteTreeGroup = 33070;
constexpr int kCmdDeleteAllContacts = 32888;

template <class F>
auto Call(const F& f, decltype(f()) fallback) {
    // Calling an empty std::function throws, so an unset hook yields the fallback. For
    // currentViewId that is 0, which equals none of the view ids above, so every test for a
    // particular view fails.
    return f ? f() : fallback;
}

}  // namespace

// The one object behind the factory. It listens to the stores, serves drops as IDropViews, and
// owns the dialogs and the bookkeeping of the views, while the windows themselves belong to their
// wx parents.
class CContactViewFactory::Impl final : public IContactStoreListener, public IDropViews {
public:
    // The dialogs start without a parent window, because the frame may not exist yet; SetOwners
    // supplies it before they are used. The stores learn of this object last, when the members and
    // view hooks their callbacks depend on are ready.
    Impl(CContactStores& stores, CContactFrameHooks hooks)
        : stores_(stores),
          hooks_(std::move(hooks)),
          viewHooks_(std::make_shared<CContactViewHooks>()),
          contactDialogs_(
              nullptr, stores,
              ListFolders{GetSettingsFile().GetProfilesRoot(), GetResourceLibrary().GetProgramFolder()}),
          groupDialogs_(nullptr, stores, &contactDialogs_),
          groupViews_(true) {
        viewHooks_->status = hooks_.status;
        viewHooks_->updateSenderNames = hooks_.updateSenderNames;
        viewHooks_->currentViewId = hooks_.currentViewId;
        // This lambda and the ones below capture this, so views must not call them once Impl is
        // gone.
        viewHooks_->hasMessageCommand = [this](int command) { return OffersMessageCommand(command); };
        viewHooks_->messageCommand = [this](int command, IQVRXContactCollection& contacts) {
            RunMessageCommand(command, contacts);
        };
        // Anything other than the personalised command becomes a standard message to the groups.
        viewHooks_->groupMessageCommand = [this](int command, IQVRXGroupCollection& groups) {
            if (Frame().IsAvailable())
                Frame().NewMessageToGroups(groups, command == contact_cmd::kPersonalisedMessage);
        };
        // The registry key changes first, then the tree item, so a lookup by the new name already
        // finds the open view when the tree is updated.
        viewHooks_->groupRenamed = [this](const std::string& oldName, const CGroupEntry& group) {
            groupViews_.RenameView(oldName, group.GetName());
            if (hooks_.renameGroupItem) hooks_.renameGroupItem(group.GetGroupID(), group.GetName());
        };
        groupViews_.SetDestroy([this](CViewContactsGroup* view) { DestroyView(view); });
        folderViews_.SetDestroy([this](CViewContactsOutlook* view) { DestroyView(view); });
        sourceViews_.SetDestroy([this](CViewContactsXDB* view) { DestroyView(view); });
        stores_.SetListener(this);
        stores_.SetGroupDialogs(&groupDialogs_);
    }
    // The stores are held by reference and outlive this object, so they must not keep pointers to
    // it or to its dialogs.
    ~Impl() override {
        stores_.SetListener(nullptr);
        stores_.SetGroupDialogs(nullptr);
    }

    // The frame hears of the closing first, while the pointer is still valid, because Destroy
    // deletes a child window at once.
    void DestroyView(wxWindow* view) {
        if (hooks_.viewClosing) hooks_.viewClosing(view);
        view->Destroy();
    }

    wxWindow* Owner() { return hooks_.owner ? hooks_.owner() : nullptr; }

    // --- message commands of the contact views ----------------------------------
    IContactViewFrame& Frame() {
        // Callers need no null test: until SetViewFrame is called they get this shared object with
        // the base class's own behaviour.
        static IContactViewFrame none;
        return frame_ != nullptr ? *frame_ : none;
    }
    // The reply-link messages are offered by the all-contacts view (and the external
    // sub-group view) only.
    bool OffersMessageCommand(int command) {
        // With a group view (7) current, both reply-link commands are refused and the others
        // offered. With view 6 or 13 current, all are offered. An unset currentViewId hook counts
        // as 0 and so refuses the reply-link ones.
        if (!Frame().IsAvailable()) return false;
        if (command != contact_cmd::kReplyLinkMessage && command != contact_cmd::kReplyLinkMessage2)
            return true;
        const int current = Call(hooks_.currentViewId, 0);
        return current == kViewContacts || current == kViewExternalSubgroup;
    }
    void RunMessageCommand(int command, IQVRXContactCollection& contacts) {
        // Asked again here, so a command that arrives without a prior check, or after the view has
        // changed, is dropped.
        if (!OffersMessageCommand(command)) return;
        switch (command) {
            case contact_cmd::kNewMessage:
                Frame().NewMessageToContacts(contacts, ContactMessageKind::Standard);
                return;
            case contact_cmd::kPersonalisedMessage:
                Frame().NewMessageToContacts(contacts, ContactMessageKind::Personalised);
                return;
            case contact_cmd::kReplyLinkMessage:
                Frame().NewMessageToContacts(contacts, ContactMessageKind::ReplyLink);
                return;
            case contact_cmd::kReplyLinkMessage2:
                Frame().NewMessageToContacts(contacts, ContactMessageKind::ReplyLinkAuto);
                return;
            case contact_cmd::kFindMessages: {
                // Preset with the first selected row's contact (an external source's
                // row as its columns show it); the plain search without one.
                CContactEntry contact;
                auto* external = dynamic_cast<CViewContactsXDB*>(&contacts);
                const bool found = external != nullptr ? external->GetSelectedRowContact(contact)
                                                       : contacts.GetFirstContact(contact);
                // The pointer refers to a local entry, so FindMessages may use it only during the
                // call.
                Frame().FindMessages(found ? &contact : nullptr);
                return;
            }
            default:
                return;
        }
    }
    // The owner hook is asked afresh each time, so the dialogs follow a main window that appears
    // or changes later.
    void SetOwners() {
        contactDialogs_.SetParent(Owner());
        groupDialogs_.SetParent(Owner());
    }

    // Returns the view for an id, creating it if needed. The all-contacts, groups and external
    // sub-group views exist once each; group, source and folder views are kept once per name; the
    // purged and interact views are new on every call. When a kept view is returned, the parent
    // argument has no effect. An unknown id gives null.
    wxWindow* Make(wxWindow* parent, int id, const std::string& name) {
        SetOwners();
        switch (id) {
            case kViewContacts:
                if (contacts_ == nullptr)
                    contacts_ = new CViewContacts(parent, stores_, viewHooks_, &contactDialogs_);
                return contacts_;
            case kViewGroup: {
                if (CViewContactsGroup* kept = groupViews_.Peek(name)) return kept;
                auto* view = new CViewContactsGroup(parent, stores_, viewHooks_, &contactDialogs_);
                // AddView is given no name, so the name has to be set just before it. The next
                // Make with this name then finds the view through Peek.
                groupViews_.SetCurrentName(name);
                groupViews_.AddView(view);
                CGroupEntry group;
                // The id is what later ties the view to its group when the name changes, see
                // GroupViewById. If no group has this name, the view is still returned but without
                // an id.
                if (FindGroupExact(name, group)) view->SetGroupId(group.GetGroupID());
                return view;
            }
            case kViewPurged:
                return new CViewPurgedContacts(parent);
            case kViewGroups:
                if (groupsView_ == nullptr) groupsView_ = new CViewGroups(parent, stores_, viewHooks_);
                return groupsView_;
            case kViewInteract:
                return new CViewInteract(parent);
            case kViewExternal: {
                if (CViewContactsXDB* kept = sourceViews_.Peek(name)) return kept;
                auto* view = new CViewContactsXDB(parent, Linked(), viewHooks_);
                sourceViews_.SetCurrentName(name);
                sourceViews_.AddView(view);
                return view;
            }
            case kViewExternalSubgroup:
                if (subgroup_ == nullptr)
                    subgroup_ = new CViewContactsXDBSubgroup(parent, Linked(), viewHooks_);
                return subgroup_;
            case kViewLinkedFolder: {
                if (CViewContactsOutlook* kept = folderViews_.Peek(name)) return kept;
                auto* view = new CViewContactsOutlook(parent, Linked(), viewHooks_);
                folderViews_.SetCurrentName(name);
                // Name and index both describe the view about to be added, so they are set before
                // AddView. For linked folders the name is the entry id, which RefillFolderView
                // uses as its key.
                folderViews_.SetCurrentIndex(FindLinkedFolder(Linked(), name));
                folderViews_.AddView(view);
                return view;
            }
            default:
                return nullptr;
        }
    }

    // Looks for a name that is equal character by character before falling back to the manager's
    // own search, so an exact match wins over whatever else FindGroupByName would accept.
    bool FindGroupExact(const std::string& name, CGroupEntry& out) {
        for (const CGroupEntry& g : stores_.Groups().GetGroups().GetAll()) {
            if (g.GetName() != name) continue;
            out = g;
            return true;
        }
        return stores_.Groups().FindGroupByName(name, out);
    }

    // Searches by id because, after a rename in the store, the view is still registered under the
    // old name.
    CViewContactsGroup* GroupViewById(std::uint32_t id) {
        for (CViewContactsGroup* view : groupViews_.Views())
            if (view->GetGroupId() == id) return view;
        return nullptr;
    }

    ILinkedContactSources& Linked() { return stores_.Contacts().GetLinkedSources(); }

    // --- linked sources ------------------------------------------------------
    bool RemoveFolderViews() {
        while (folderViews_.GetCount() > 0) folderViews_.RemoveView(folderViews_.At(0)->GetRegisteredName());
        // The loop above takes view 0 each round because the list shrinks under it. Counting
        // upwards through three views would remove the first and third and miss the second.
        return true;
    }
    // Loads at once, whether or not the view is on display. False means that no view exists for
    // this entry id.
    bool RefillFolderView(const std::string& entryId) {
        CViewContactsOutlook* view = folderViews_.Peek(entryId);
        if (view == nullptr) return false;
        view->LoadContacts();
        return true;
    }
    void SourcesChanged() {
        // A source that is gone takes its view; the others are filled again from the
        // new index (now when on display, else at their next visit).
        std::vector<std::string> gone;
        for (CViewContactsXDB* view : sourceViews_.Views()) {
            const int source = Linked().FindIndexByName(view->GetRegisteredName());
            // The index is looked up by name again, since positions may have shifted in the new
            // index. IsSplit is asked only for a valid index, and a split source loses its view
            // just like a missing one.
            if (source < 0 || Linked().IsSplit(source))
                gone.push_back(view->GetRegisteredName());
            else if (IsShownView(kViewExternal, view))
                view->LoadContacts(true);
            else
                view->MarkNotLoaded();
        }
        // Removal waits for the end of the loop above, because it changes the registry that the
        // loop walks through.
        for (const std::string& name : gone) sourceViews_.RemoveView(name);
    }
    // Both tests are needed: the id tells which kind of view is current, and IsShown tells which
    // of several views of that kind it is.
    bool IsShownView(int id, wxWindow* view) {
        return Call(hooks_.currentViewId, 0) == id && view->IsShown();
    }

    // After a compaction the files were rewritten: the shown contact views are
    // filled again, the others when next shown.
    void RefreshAfterCompaction() {
        const int current = Call(hooks_.currentViewId, 0);
        if (contacts_ != nullptr) {
            if (current == kViewContacts)
                contacts_->LoadContacts();
            else
                contacts_->MarkNotLoaded();
        }
        if (groupsView_ != nullptr) {
            if (current == kViewGroups)
                groupsView_->Load();
            else
                groupsView_->MarkNotLoaded();
        }
        // All group views share id 7, so the id alone would reload every one of them; IsShown
        // narrows it to the one on display.
        for (CViewContactsGroup* view : groupViews_.Views()) {
            if (current == kViewGroup && view->IsShown())
                view->LoadGroupContacts();
            else
                view->MarkNotLoaded();
        }
        ShowCountIfCurrent();
    }

    // Makes no test of its own for the current view: it just passes the request to the frame.
    void ShowCountIfCurrent() {
        if (hooks_.showItemCount) hooks_.showItemCount();
    }

    // --- frame commands ------------------------------------------------------
    void RunCommand(int id) {
        SetOwners();
        // With the stores closed every command is ignored without a message.
        if (!stores_.IsOpen()) return;
        CGroupsManager& groups = stores_.Groups();
        int kind = 0;
        std::int32_t data = 0;
        // Kind and data mean something only when this is true. An unset hook counts as no
        // selection.
        const bool hasSelection = hooks_.selectedTreeItem && hooks_.selectedTreeItem(kind, data);
        switch (id) {
            case kCmdNewContact: {
                // A new contact starts in the group selected in the tree: kind 7 with data 12
                // gives preset 12. Any other selection, or none, gives 0.
                const std::uint32_t preset =
                    hasSelection && kind == kViewGroup ? static_cast<std::uint32_t>(data) : 0;
                CContactEntry entry;
                if (contactDialogs_.NewContact(entry, preset) && hooks_.updateSenderNames)
                    hooks_.updateSenderNames(entry.GetContactID(), entry.GetDisplayText());
                return;
            }
            case kCmdNewGroup: {
                CGroupEntry group;
                groups.NewGroupDialog(group, false, false, false);
                return;
            }
            case kCmdSplitGroups: {
                CGroupSplitDlg dialog(Owner());
                // The limit is read from the dialog after it closes, and the busy cursor starts
                // only then, so it covers the split and not the user's typing.
                if (dialog.ShowModal() == wxID_OK) {
                    wxBusyCursor wait;
                    groups.SplitGroups(dialog.m_nMaxPerGroup);
                }
                return;
            }
            case kCmdDeleteViewedGroup:
            case kCmdDeleteViewedGroupAndContacts: {
                // Works on the group on display, found by its name, whereas the tree commands
                // below work on the selected item, found by its id. Both delete commands share
                // this path and differ in the flag that says whether the contacts go too.
                if (Call(hooks_.currentViewId, 0) != kViewGroup) return;
                CGroupEntry group;
                if (!groups.FindGroupByName(Call(hooks_.currentGroupName, std::string()), group)) return;
                if (!groups.DeleteGroup(&group, id == kCmdDeleteViewedGroupAndContacts, true, false))
                    MessageBoxes().Show(contact_view_texts::kGroupsDeleteFailed, BoxIcon::Warning);
                return;
            }
            case kCmdDeleteTreeGroup: {
                CGroupEntry group;
                if (!hasSelection || kind != kViewGroup ||
                    !groups.GetGroups().Lookup(static_cast<std::uint32_t>(data), group))
                    return;
                if (MessageBoxes().AskYesNo(contact_view_texts::kDeleteTreeGroup + group.GetName()) !=
                    BoxAnswer::Yes)
                    return;
                // The entry is a copy, so it still carries id and name after the record is gone.
                // GroupRemoved is called directly to take away the row, the tree item and the open
                // view.
                if (groups.DeleteGroupRecord(group)) GroupRemoved(group);
                return;
            }
            case kCmdDeleteAllContacts:
                DeleteAllContacts();
                return;
            case kCmdEditTreeGroup: {
                if (!hasSelection || kind != kViewGroup) return;
                wxBusyCursor wait;
                // The result is the text of the failure, and an empty one means success.
                const std::string failure = groups.EditGroup(static_cast<std::uint32_t>(data));
                if (!failure.empty()) MessageBoxes().Show(failure, BoxIcon::Warning);
                return;
            }
            default:
                return;
        }
    }

    // Delete All Contacts: after two questions the contacts file starts empty and
    // every group loses its members.
    void DeleteAllContacts() {
        // Either question answered with anything but Yes leaves everything as it was.
        if (MessageBoxes().AskYesNo(contact_view_texts::kDeleteAllQuestion) != BoxAnswer::Yes) return;
        if (MessageBoxes().AskYesNo(contact_view_texts::kDeleteAllSure, false, std::string()) != BoxAnswer::Yes)
            return;
        wxBusyCursor wait;
        // A failure stops here, before any group file is touched, so the groups keep their members
        // as long as the contacts exist.
        if (!stores_.Contacts().DeleteAll()) {
            MessageBoxes().Show(contact_view_texts::kDeleteAllFailed, BoxIcon::Information);
            return;
        }
        ReloadContactsView();
        CGroupsManager& groups = stores_.Groups();
        for (CGroupEntry group : groups.GetGroups().GetAll()) {
            std::error_code error;
            // With an error code passed in, remove does not throw. It returns false both when the
            // file was not there and when it could not be deleted, and in both cases the group's
            // stored count is left alone.
            if (!std::filesystem::remove(groups.GetGroupFileName(group.GetGroupID(), true), error)) continue;
            group.SetMemberCount(0);
            groups.UpdateGroup(group);
        }
        // Follows the removal of the member files, so a group view filled again after this does
        // not read the old members.
        stores_.Contacts().UnloadGroupViews();
        ReloadGroupsView();
        ShowCountIfCurrent();
        MessageBoxes().Show(contact_view_texts::kDeleteAllDone, BoxIcon::Information);
    }

    // --- the Inbox's senders ---------------------------------------------------
    // The selected senders, one entry per contact id.
    static void CollectSenders(IQVRXContactCollection& senders, CContacts& contacts) {
        // Several selected messages can come from one sender: three messages from two senders
        // leave two entries.
        CContactEntry entry;
        for (bool more = senders.GetFirstContact(entry); more; more = senders.GetNextContact(entry))
            contacts.SetContact(entry);
    }
    static void SetInternationalFlag(CContactEntry& entry) {
        const std::string code = GetSettingsFile().GetCountryCode();
        // The search for the code is limited to position 0, so it is a prefix test. With code
        // "+44", a number starting "+4479" is not international and one starting "+3361" is. An
        // empty code would match every number as a prefix, so it is tested separately and counts
        // as international.
        entry.SetInternational(code.empty() || entry.GetMobileNumber().rfind(code, 0) != 0);
    }
    // With the stores closed no contact counts as known.
    bool IsKnownContact(std::uint32_t contactId) {
        return stores_.IsOpen() && stores_.Contacts().GetContacts().Contains(contactId);
    }
    void AddSendersToContacts(IQVRXContactCollection& senders) {
        SetOwners();
        if (!stores_.IsOpen()) return;
        CContacts contacts;
        CollectSenders(senders, contacts);
        // The count is of distinct senders, so several messages from one person still open the
        // dialog. With two or more senders the contacts are added without asking.
        if (contacts.GetContactCount() == 1) {
            CContactEntry entry;
            contacts.GetFirstContact(entry);
            SetInternationalFlag(entry);
            if (contactDialogs_.NewContactFrom(entry) && hooks_.updateSenderNames)
                hooks_.updateSenderNames(entry.GetContactID(), entry.GetDisplayText());
            return;
        }
        int added = 0;
        CContactEntry entry;
        for (bool more = contacts.GetFirstContact(entry); more; more = contacts.GetNextContact(entry)) {
            // Contacts already stored are left untouched and not counted.
            if (IsKnownContact(entry.GetContactID())) continue;
            SetInternationalFlag(entry);
            if (stores_.Contacts().AddContact(entry, true)) {
                ++added;
                if (hooks_.updateSenderNames) hooks_.updateSenderNames(entry.GetContactID(), entry.GetDisplayText());
            }
        }
        // The message appears from two new contacts up. Two senders of whom one is already known
        // give a count of 1 and no message.
        if (added > 1)
            MessageBoxes().Show(FormatText(contact_view_texts::kContactsCreated, added), BoxIcon::Information);
    }
    // Just the first selected sender is used. The dialog edits the stored contact found by that
    // sender's id, not the entry the Inbox supplied, and a sender who is not stored is ignored.
    void EditSenderContact(IQVRXContactCollection& senders) {
        SetOwners();
        CContactEntry sender, contact;
        if (!stores_.IsOpen() || !senders.GetFirstContact(sender) ||
            !stores_.Contacts().GetContacts().Lookup(sender.GetContactID(), contact))
            return;
        if (contactDialogs_.EditContact(contact) && hooks_.updateSenderNames)
            hooks_.updateSenderNames(contact.GetContactID(), contact.GetDisplayText());
    }
    void ManageSenderGroups(IQVRXContactCollection& senders) {
        if (!stores_.IsOpen()) return;
        CContacts contacts;
        CollectSenders(senders, contacts);
        // The dialog gets a pointer to the local collection, which works because ShowModal does
        // not return until the dialog is closed.
        CContactGroupAssignmentDlg dialog(Owner(), stores_, &contacts);
        dialog.ShowModal();
        // Senders the dialog added as contacts show their names in the Inbox.
        CContactEntry entry, stored;
        // The dialog's result is not consulted: names come from the store however it was closed.
        // An unset hook ends the loop before its first round, and senders not in the store are
        // skipped.
        for (bool more = contacts.GetFirstContact(entry); more && hooks_.updateSenderNames;
             more = contacts.GetNextContact(entry))
            if (stores_.IsOpen() && stores_.Contacts().GetContacts().Lookup(entry.GetContactID(), stored))
                hooks_.updateSenderNames(stored.GetContactID(), stored.GetDisplayText());
    }

    // --- IContactStoreListener ------------------------------------------------
    bool ContactAdded(const CContactEntry& contact) override {
        // A view that is missing or not loaded needs no row, as it reads the stored contacts when
        // it is filled. That counts as success.
        if (contacts_ == nullptr || !contacts_->IsLoaded()) return true;
        const bool ok = contacts_->InsertContactRow(contact, 0);
        ShowCountIfCurrent();
        return ok;
    }
    // Updates the loaded group views too, but the result reports on the all-contacts view alone.
    bool ContactChanged(const CContactEntry& contact) override {
        for (CViewContactsGroup* view : groupViews_.Views())
            if (view->IsLoaded()) view->UpdateContactRow(contact);
        if (contacts_ == nullptr || !contacts_->IsLoaded()) return true;
        return contacts_->UpdateContactRow(contact);
    }
    // The row is removed from every group view as well, and the empty name is passed on for the
    // Inbox's rows of this contact.
    void ContactRemoved(std::uint32_t contactId) override {
        if (contacts_ != nullptr) contacts_->DeleteContactRow(contactId);
        for (CViewContactsGroup* view : groupViews_.Views()) view->DeleteContactRow(contactId);
        if (hooks_.updateSenderNames) hooks_.updateSenderNames(contactId, {});
    }
    void ContactsDeleted() override {
        const int current = Call(hooks_.currentViewId, 0);
        // Reloads the group view on display, if there is one. For any other current view just the
        // item count is refreshed.
        if (current == kViewGroup) {
            if (CViewContactsGroup* view = groupViews_.Peek(Call(hooks_.currentGroupName, std::string())))
                view->LoadGroupContacts();
        }
        ShowCountIfCurrent();
    }
    bool ReloadGroupsView() override {
        // Without a groups view there is nothing that could fail, hence true.
        if (groupsView_ == nullptr) return true;
        return groupsView_->LoadGroups(&stores_.Groups().GetGroups());
    }
    void ReloadContactsView() override {
        if (contacts_ == nullptr) return;
        // Loading is put off while another view is current, which avoids filling a list nobody is
        // looking at.
        if (Call(hooks_.currentViewId, 0) == kViewContacts)
            contacts_->LoadContacts();
        else
            contacts_->MarkNotLoaded();
    }
    void ReloadInboxView() override {
        if (hooks_.reloadInbox) hooks_.reloadInbox();
    }
    int GetGroupViewCount() override { return groupViews_.GetCount(); }
    // Indexes run from 0 to GetGroupViewCount() - 1, and one outside that range is ignored.
    void UnloadGroupView(int index) override {
        if (index >= 0 && index < groupViews_.GetCount()) groupViews_.At(index)->MarkNotLoaded();
    }
    bool UpdateCustomFieldTitles(const std::vector<std::string>& titles) override {
        bool ok = true;
        // The call stands to the left of && here and below on purpose: written the other way
        // round, the first failure would keep the remaining views from getting their new titles.
        if (contacts_ != nullptr) ok = contacts_->UpdateCustomColumnTitles(titles) && ok;
        for (CViewContactsGroup* view : groupViews_.Views())
            ok = view->UpdateCustomColumnTitles(titles) && ok;
        for (CViewContactsXDB* view : sourceViews_.Views()) ok = view->UpdateCustomColumnTitles(titles) && ok;
        return ok;
    }
    bool GroupAdded(const CGroupEntry& group) override {
        // The tree item is added in any case, while the row is inserted only into a loaded groups
        // view.
        if (hooks_.addGroupItem) hooks_.addGroupItem(group.GetGroupID(), group.GetName());
        if (groupsView_ == nullptr || !groupsView_->IsLoaded()) return true;
        const bool ok = groupsView_->InsertGroupRow(group);
        ShowCountIfCurrent();
        return ok;
    }
    // Updates the row and the registered name of an open view, but not the tree item, which is
    // GroupRenamed's task.
    void GroupChanged(const CGroupEntry& group) override {
        if (groupsView_ != nullptr && groupsView_->IsLoaded()) groupsView_->UpdateGroupRow(group);
        FollowRename(group);
    }
    void GroupRemoved(const CGroupEntry& group) override {
        if (groupsView_ != nullptr) groupsView_->DeleteGroupRow(group);
        ShowCountIfCurrent();
        if (hooks_.removeGroupItem) hooks_.removeGroupItem(group.GetGroupID(), group.GetName());
        // The view may still be registered under an earlier name, so it is found by id and removed
        // by the name it is registered under. The group's current name is the fallback for a view
        // that does not carry the id.
        if (CViewContactsGroup* view = GroupViewById(group.GetGroupID())) {
            groupViews_.RemoveView(view->GetRegisteredName());
        } else {
            groupViews_.RemoveView(group.GetName());
        }
    }
    bool HasNavigationTree() override { return true; }
    bool GroupRenamed(const CGroupEntry& group) override {
        FollowRename(group);
        if (hooks_.renameGroupItem) hooks_.renameGroupItem(group.GetGroupID(), group.GetName());
        return true;
    }
    bool GroupsRebuilt() override {
        if (hooks_.rebuildGroupItems) hooks_.rebuildGroupItems();
        // The ids link the open views to the rebuilt groups. A view whose id is no longer in the
        // store is left as it is.
        for (CViewContactsGroup* view : groupViews_.Views()) {
            CGroupEntry group;
            if (stores_.Groups().GetGroups().Lookup(view->GetGroupId(), group)) FollowRename(group);
        }
        return ReloadGroupsView();
    }
    // If a view is registered as "Staff" and its group is now called "Team", the id finds the view
    // and its key becomes "Team". Otherwise Make would find nothing under "Team" and create a
    // second view for the same group. An unchanged name does nothing.
    void FollowRename(const CGroupEntry& group) {
        CViewContactsGroup* view = GroupViewById(group.GetGroupID());
        if (view != nullptr && view->GetRegisteredName() != group.GetName())
            groupViews_.RenameView(view->GetRegisteredName(), group.GetName());
    }

    // --- IDropViews -----------------------------------------------------------
    bool IsGroupViewLoaded(const std::string& group) override {
        // The drop calls name a group that may never have been opened. Peek then gives null, and
        // this and the methods below treat it as not loaded, empty or nothing to do, without
        // creating a view.
        CViewContactsGroup* view = groupViews_.Peek(group);
        return view != nullptr && view->IsLoaded();
    }
    int GetGroupViewRowCount(const std::string& group) override {
        CViewContactsGroup* view = groupViews_.Peek(group);
        return view != nullptr ? view->GetItemCount() : 0;
    }
    void UnloadGroupView(const std::string& group) override {
        if (CViewContactsGroup* view = groupViews_.Peek(group)) view->MarkNotLoaded();
    }
    // Stops repainting while a drop changes many rows. wx counts Freeze calls, so each one needs
    // its EndGroupViewChange, under the same group name.
    void BeginGroupViewChange(const std::string& group) override {
        if (CViewContactsGroup* view = groupViews_.Peek(group)) view->Freeze();
    }
    void EndGroupViewChange(const std::string& group) override {
        if (CViewContactsGroup* view = groupViews_.Peek(group)) view->Thaw();
    }
    bool AddOrUpdateGroupViewRow(const std::string& group, const CContactEntry& contact) override {
        CViewContactsGroup* view = groupViews_.Peek(group);
        // True because nothing went wrong: a view that is not loaded picks up the contact when it
        // is next filled.
        if (view == nullptr || !view->IsLoaded()) return true;
        // The current row count is passed as the position, which is the one after the last row.
        return view->AddOrUpdateContactRow(contact, view->GetItemCount(), true);
    }
    bool DeleteGroupViewRow(const std::string& group, std::uint32_t contactId) override {
        if (CViewContactsGroup* view = groupViews_.Peek(group)) view->DeleteContactRow(contactId);
        return true;  // a row that is not shown is gone already
    }
    void ShowTip(const std::string& title, const std::string& text) override {
        if (hooks_.showTip) hooks_.showTip(title, text);
    }
    // Clears the selection in the view the rows were dragged from. For a drag from the Inbox no
    // selection is touched here.
    void AfterDrop(DragSource source) override {
        if (Call(hooks_.currentViewId, 0) == kViewGroup) ShowCountIfCurrent();
        if (source == DragSource::Contacts && contacts_ != nullptr) contacts_->DeselectAll();
        if (source == DragSource::GroupContacts) {
            if (CViewContactsGroup* view = groupViews_.Peek(Call(hooks_.currentGroupName, std::string())))
                view->DeselectAll();
        }
    }

    // Not owned, and used again in the destructor, so the stores have to live longer than this
    // object.
    CContactStores& stores_;
    CContactFrameHooks hooks_;
    // Null until SetViewFrame is called and not owned; read it through Frame(), which copes with
    // null.
    IContactViewFrame* frame_ = nullptr;
    // One object handed to every view that takes hooks, so that a hook set later, such as
    // importDroppedFiles, is set in one place.
    std::shared_ptr<CContactViewHooks> viewHooks_;
    // Declared before groupDialogs_, which is given its address, and therefore also destroyed
    // after it.
    CWxContactDialogs contactDialogs_;
    CWxGroupDialogs groupDialogs_;
    // Null until Make creates the view. The wx parent deletes its child windows, so this pointer
    // and the two below are good only as long as that parent lives.
    CViewContacts* contacts_ = nullptr;
    CViewGroups* groupsView_ = nullptr;
    CViewContactsXDBSubgroup* subgroup_ = nullptr;
    // These registries hold the views that exist once per name, and each hands a view to
    // DestroyView when it is to go.
    CViewRegistry<CViewContactsGroup> groupViews_;
    CViewRegistry<CViewContactsOutlook> folderViews_;
    CViewRegistry<CViewContactsXDB> sourceViews_;
};

// ---------------------------------------------------------------------------------
// The navigation tree as a drop target.

namespace {

// Accepts two kinds of data on the tree: dragged contacts, which need an item under the mouse, and
// files, which may land anywhere. Deliver and DeliverFiles are public so that the functions below
// can run a drop without a mouse drag.
class CContactTreeDropTarget final : public wxDropTarget {
public:
    CContactTreeDropTarget(wxTreeCtrl* tree, TreeItemInfo info, CContactViewFactory::Impl& views)
        : tree_(tree), info_(std::move(info)), views_(views) {
        // Dragged contact rows, or files from the desktop (they go to the import).
        data_ = new wxCustomDataObject(wxDataFormat(kContactDragFormat));
        files_ = new wxFileDataObject;
        composite_ = new wxDataObjectComposite;
        composite_->Add(data_, true);
        composite_->Add(files_);
        // The drop target now owns the composite, which in turn owns the two objects added to it,
        // so none of the three is deleted here.
        SetDataObject(composite_);
    }

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        // Files are accepted at any position, so no item is marked as their target.
        if (GetMatchingPair() == wxDataFormat(wxDF_FILENAME)) {
            ClearHighlight();
            return wxDragCopy;
        }
        const wxTreeItemId item = ItemAt(x, y);
        if (item != highlighted_) ClearHighlight();
        int kind = 0;
        std::int32_t data = 0;
        if (!item.IsOk() || !info_(item, kind, data)) return wxDragNone;
        // Opens the branch so that the groups inside it can be reached without letting go of the
        // mouse. The branch itself takes no drop.
        if (kind == kKindGroupsBranch) {
            tree_->Expand(item);
            return wxDragNone;
        }
        if (kind != kViewContacts && kind != kViewGroup) return wxDragNone;
        // The selected item never shows the highlight: a drop there does nothing.
        if (item == tree_->GetSelection()) return wxDragNone;
        tree_->SetItemDropHighlight(item, true);
        highlighted_ = item;
        // A proposed move is reported as a copy, while other results pass through unchanged.
        return def == wxDragMove ? wxDragCopy : def;
    }
    void OnLeave() override { ClearHighlight(); }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
        ClearHighlight();
        // Has to come before any use of the data objects, since GetData is what fills them.
        if (!GetData()) return wxDragNone;
        if (composite_->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
            std::vector<std::string> paths;
            for (const wxString& file : files_->GetFilenames()) paths.push_back(file.utf8_string());
            return DeliverFiles(paths) ? wxDragCopy : wxDragNone;
        }
        // Built with an explicit length, so zero bytes inside the data do not cut it short.
        const std::string payload(static_cast<const char*>(data_->GetData()), data_->GetSize());
        return Deliver(ItemAt(x, y), payload) ? def : wxDragNone;
    }

    // Files dropped anywhere on the tree go to the import of dropped files, as on a
    // contact view (owned by the main window).
    bool DeliverFiles(const std::vector<std::string>& paths) {
        ClearHighlight();
        if (paths.empty()) return false;
        // The import is supplied through SetImportDroppedFiles. Until then the user gets a message
        // and the drop counts as not done.
        if (!views_.viewHooks_->importDroppedFiles) {
            MessageBoxes().Show(contact_view_texts::kImportNotAvailable, BoxIcon::Information);
            return false;
        }
        // The view argument is null because the files landed on the tree and not on a contact
        // view.
        views_.viewHooks_->importDroppedFiles(nullptr, paths);
        return true;
    }

    bool Deliver(const wxTreeItemId& item, const std::string& payload) {
        ClearHighlight();
        DragSource source = DragSource::Contacts;
        std::vector<CContactEntry> contacts;
        // A position without an item, or data that cannot be decoded, ends the drop before
        // anything is changed.
        if (!item.IsOk() || !DecodeDragPayload(payload, source, contacts)) return false;
        CDropTreeItem target;
        // An item the callback does not know is still passed on, marked as not existing, and the
        // drop logic decides what to do with it.
        target.exists = info_(item, target.kind, target.data);
        CDropTreeItem selected;
        const wxTreeItemId selection = tree_->GetSelection();
        selected.exists = selection.IsOk() && info_(selection, selected.kind, selected.data);
        CDropOnTree drop(views_.stores_, views_);
        wxBusyCursor wait;
        // The third argument tells whether the drop landed on the selected item itself. Any
        // outcome other than Done is reported as false.
        return drop.Drop(target, selected, selection.IsOk() && selection == item, source, contacts) ==
               CDropOnTree::Outcome::Done;
    }

private:
    wxTreeItemId ItemAt(wxCoord x, wxCoord y) const {
        int flags = 0;
        const wxTreeItemId item = tree_->HitTest(wxPoint(x, y), flags);
        // HitTest can also name an item for a point beside its label or in the indent. Such points
        // count as no item, so a drop needs the label or the icon.
        return (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) ? item : wxTreeItemId();
    }
    // At most one item is marked at a time, the one remembered here, so clearing it is enough.
    void ClearHighlight() {
        if (highlighted_.IsOk()) tree_->SetItemDropHighlight(highlighted_, false);
        highlighted_ = wxTreeItemId();
    }

    wxTreeCtrl* tree_;
    TreeItemInfo info_;
    // Used on every drop, so the factory has to live as long as the tree can receive one.
    CContactViewFactory::Impl& views_;
    wxCustomDataObject* data_;
    wxFileDataObject* files_;
    wxDataObjectComposite* composite_;
    wxTreeItemId highlighted_;
};

}  // namespace

bool DeliverContactDrop(wxDropTarget* target, const wxTreeItemId& item, const std::string& payload) {
    // The cast gives null for a null pointer or for a different kind of drop target, and the
    // result is then false.
    auto* contacts = dynamic_cast<CContactTreeDropTarget*>(target);
    return contacts != nullptr && contacts->Deliver(item, payload);
}

bool DeliverFileDrop(wxDropTarget* target, const std::vector<std::string>& paths) {
    auto* contacts = dynamic_cast<CContactTreeDropTarget*>(target);
    return contacts != nullptr && contacts->DeliverFiles(paths);
}

// ---------------------------------------------------------------------------------

CContactViewFactory::CContactViewFactory(CContactStores& stores, CContactFrameHooks hooks)
    : impl_(std::make_unique<Impl>(stores, std::move(hooks))) {}

// Defined here, where Impl is a complete type, as deleting it through the unique_ptr requires.
// Impl's destructor then signs off from the stores.
CContactViewFactory::~CContactViewFactory() = default;

wxWindow* CContactViewFactory::MakeListView(wxWindow* parent, int id, const std::string& name) {
    return impl_->Make(parent, id, name);
}

// Looks up without creating. For ids whose views are not kept by name the answer is null, even if
// such a view exists.
wxWindow* CContactViewFactory::FindNamedView(int id, const std::string& name) {
    switch (id) {
        case kViewGroup:
            return impl_->groupViews_.Peek(name);
        case kViewExternal:
            return impl_->sourceViews_.Peek(name);
        case kViewLinkedFolder:
            return impl_->folderViews_.Peek(name);
        default:
            return nullptr;
    }
}

bool CContactViewFactory::RemoveLinkedFolderViews() {
    return impl_->RemoveFolderViews();
}

bool CContactViewFactory::RefillLinkedFolderView(const std::string& entryId) {
    return impl_->RefillFolderView(entryId);
}

void CContactViewFactory::ExternalSourcesChanged() {
    impl_->SourcesChanged();
}

bool CContactViewFactory::RemoveExternalSourceView(const std::string& name) {
    return impl_->sourceViews_.RemoveView(name);
}

bool CContactViewFactory::FillSubgroupView(int source, int subGroup) {
    // The sub-group view must have been made through MakeListView before; until then the result is
    // false.
    return impl_->subgroup_ != nullptr && impl_->subgroup_->LoadSubGroup(source, subGroup);
}

void CContactViewFactory::RefreshAfterCompaction() {
    impl_->RefreshAfterCompaction();
}

int CContactViewFactory::GetLinkedFolderViewCount() const {
    return impl_->folderViews_.GetCount();
}

int CContactViewFactory::GetExternalSourceViewCount() const {
    return impl_->sourceViews_.GetCount();
}

const std::vector<int>& CContactViewFactory::FrameCommands() {
    // A static list, so the returned reference stays valid for the whole run.
    static const std::vector<int> commands = {kCmdNewContact,
                                              kCmdNewGroup,
                                              kCmdSplitGroups,
                                              kCmdDeleteViewedGroup,
                                              kCmdDeleteViewedGroupAndContacts,
                                              kCmdEditTreeGroup,
                                              kCmdDeleteTreeGroup,
                                              kCmdDeleteAllContacts};
    return commands;
}

void CContactViewFactory::RunCommand(int id) {
    impl_->RunCommand(id);
}

bool CContactViewFactory::IsKnownContact(std::uint32_t contactId) {
    return impl_->IsKnownContact(contactId);
}

void CContactViewFactory::AddSendersToContacts(IQVRXContactCollection& senders) {
    impl_->AddSendersToContacts(senders);
}

void CContactViewFactory::EditSenderContact(IQVRXContactCollection& senders) {
    impl_->EditSenderContact(senders);
}

void CContactViewFactory::ManageSenderGroups(IQVRXContactCollection& senders) {
    impl_->ManageSenderGroups(senders);
}

void CContactViewFactory::AttachInboxDrag(wxWindow* inboxView) {
    // A window that does not offer its selection as contacts is left without drag support.
    auto* senders = dynamic_cast<IQVRXContactCollection*>(inboxView);
    if (senders == nullptr) return;
    // The selection is read when the drag starts, not when this is bound. The handler is bound to
    // the same window it points to, so it does not outlive it.
    inboxView->Bind(wxEVT_LIST_BEGIN_DRAG, [inboxView, senders](wxListEvent&) {
        std::vector<CContactEntry> contacts;
        CContactEntry entry;
        // Each selected row adds an entry, so one sender can appear several times, unlike in
        // CollectSenders.
        for (bool ok = senders->GetFirstContact(entry); ok; ok = senders->GetNextContact(entry))
            contacts.push_back(entry);
        StartContactDrag(inboxView, DragSource::Inbox, contacts);
    });
}

// Passing null is allowed and puts the factory back to the state before a frame was set. A frame
// about to be destroyed has to be withdrawn this way first.
void CContactViewFactory::SetViewFrame(IContactViewFrame* frame) {
    impl_->frame_ = frame;
}

void CContactViewFactory::SetImportDroppedFiles(
    std::function<void(wxWindow* view, const std::vector<std::string>& paths)> import) {
    impl_->viewHooks_->importDroppedFiles = std::move(import);
}

wxDropTarget* CContactViewFactory::InstallTreeDropTarget(wxTreeCtrl* tree, TreeItemInfo info) {
    // The target keeps a reference to Impl, and the returned pointer is good until the tree is
    // destroyed or gets another target.
    auto* target = new CContactTreeDropTarget(tree, std::move(info), *impl_);
    tree->SetDropTarget(target);  // the tree owns it
    return target;
}

// Null until the view has been made through MakeListView; asking does not create it.
wxWindow* CContactViewFactory::GetContactsView() const {
    return impl_->contacts_;
}

wxWindow* CContactViewFactory::GetGroupsView() const {
    return impl_->groupsView_;
}

int CContactViewFactory::GetGroupViewCount() const {
    return impl_->groupViews_.GetCount();
}

}  // namespace missivant
