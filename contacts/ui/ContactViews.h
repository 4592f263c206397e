// The contact list views of the main window: the all-contacts view (view id 6),
// one view per group (7), the Groups view (9), the purged-contacts view (8) and
// the large-list placeholder (14). Each list is a virtual report list
// (CXTListViewEx) over a row model whose row key is the contact or group id; what
// the rows hold and how they are walked is contacts/ContactRows.h. The views hand
// their selected rows out as a contact (or group) collection, answer the view
// manager (IManagedView), start drags of their rows onto the navigation tree and
// carry the commands every contact view shares. What they need of the windows
// above them comes in through CContactViewHooks. UI thread only.
#pragma once

#include <wx/menu.h>
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/ContactRows.h"
#include "contacts/DropOnTree.h"
#include "kit/DropFiles.h"
#include "kit/ui/ManagedView.h"
#include "kit/ui/XTListViewEx.h"

class wxImageList;

namespace missivant {

class CContactStores;
class IContactDialogs;
class IGroupDialogs;

// Commands of the contact and group views.
namespace contact_cmd {
inline constexpr int kDelete = 32773;
inline constexpr int kFindMessages = 32775;
inline constexpr int kNewContact = 32791;
inline constexpr int kNewGroup = 32792;
inline constexpr int kEditContact = 32813;
inline constexpr int kShowConversation = 32874;
inline constexpr int kNewMessage = 32892;
inline constexpr int kNewGroupMessage = 32893;
inline constexpr int kEditGroup = 32967;
inline constexpr int kRenameGroup = 32968;
inline constexpr int kPersonalisedMessage = 33062;
inline constexpr int kDeleteGroups = 33122;
inline constexpr int kDeleteGroupsAndContacts = 33123;
inline constexpr int kReplyLinkMessage = 33136;
inline constexpr int kReplyLinkMessage2 = 33138;
inline constexpr int kNewGroupDialog = 2500;
inline constexpr int kSelectAll = 57642;
// The id a menu item carries for a command (menu ids stay below 0x7fff).
using listids::MenuIdOf;

// Appends (command, text) entries to a popup menu under their menu ids; 0 is a separator.
void AppendItems(wxMenu& menu, const std::vector<std::pair<int, const char*>>& items);

// Binds a command's handler, or its state, under its own id and its menu id.
template <class Handler>
void BindCommand(wxWindow* window, int command, Handler handler) {
    window->Bind(wxEVT_MENU, handler, command);
    if (MenuIdOf(command) != command) window->Bind(wxEVT_MENU, handler, MenuIdOf(command));
}
template <class Handler>
void BindState(wxWindow* window, int command, Handler handler) {
    window->Bind(wxEVT_UPDATE_UI, handler, command);
    if (MenuIdOf(command) != command) window->Bind(wxEVT_UPDATE_UI, handler, MenuIdOf(command));
}
}  // namespace contact_cmd

namespace contact_view_texts {
inline constexpr char kDeleteOne[] = "The selected Contact is about to be deleted. Continue?";
inline constexpr char kDeleteMany[] = "You have selected %d contacts for deletion. Continue?";
inline constexpr char kAlreadyDeleted[] = "This contact has already been deleted.\n\n";
inline constexpr char kCannotEdit[] = "Unable to edit this Contact.\n\n";
inline constexpr char kLoading[] = "Loading contacts...";
inline constexpr char kInteract[] =
    "This group item represents a large list. Click here if you want to load and view the list. It may "
    "take a few moments to load.";
inline constexpr char kGroupsDeleteFailed[] =
    "Warning. An error occurred deleting one or more groups. Please restart Missivant, then select "
    "Support | Compact Folders and ensure your Groups and / or Contacts have been correctly deleted.";
inline constexpr char kDeleteTreeGroup[] = "Delete the Group: ";
inline constexpr char kDeleteAllQuestion[] =
    "This action will Delete All Contacts and empty all groups.\n\nWould you like to Delete All your Contacts "
    "and empty all groups?";
inline constexpr char kDeleteAllSure[] = "Are you sure. All your Contacts are about to be deleted?";
inline constexpr char kDeleteAllFailed[] =
    "All contacts were NOT successfully deleted. It is suggested that you close and then restart "
    "Missivant. If problems persist, then please contact support.";
inline constexpr char kDeleteAllDone[] = "All contacts have been deleted.";
inline constexpr char kContactsCreated[] = "%d new Contact entries were created.";
inline constexpr char kImportNotAvailable[] = "Importing dropped files is not available in this version.";
}  // namespace contact_view_texts

// What the contact views ask of the windows above them; every member may be empty.
struct CContactViewHooks {
    // The main frame's status message pane.
    std::function<void(const std::string&)> status;
    // The Inbox's sender names after a contact was edited.
    std::function<void(std::uint32_t contactId, const std::string& displayText)> updateSenderNames;
    // The message commands (new message, personalised, reply-link, find messages)
    // over a view's selected contacts; the view tells whether the command is offered.
    std::function<void(int command, IQVRXContactCollection& contacts)> messageCommand;
    std::function<bool(int command)> hasMessageCommand;
    // The group message commands of the Groups view.
    std::function<void(int command, IQVRXGroupCollection& groups)> groupMessageCommand;
    // Files dropped on a contact view (the import of dropped files).
    std::function<void(wxWindow* view, const std::vector<std::string>& paths)> importDroppedFiles;
    // A group renamed in the Groups view (its tree item and contacts view follow).
    std::function<void(const std::string& oldName, const CGroupEntry& group)> groupRenamed;
    // The current list view id of the main window.
    std::function<int()> currentViewId;
};

// Carries the rows of a drag: where they came from and, per contact, its id,
// mobile number and display name.
std::string EncodeDragPayload(DragSource source, const std::vector<CContactEntry>& contacts);
bool DecodeDragPayload(const std::string& payload, DragSource& source, std::vector<CContactEntry>& contacts);
// The private format of the drag data.
extern const char kContactDragFormat[];
// Starts a drag of `contacts` from `view` (returns when the drop ended).
void StartContactDrag(wxWindow* view, DragSource source, const std::vector<CContactEntry>& contacts);

// After many contacts were deleted (the search results' delete): the group members
// pruned, both stores reloaded, and the Groups, contacts and group views refilled
// or marked for a refill. Each failure is reported (warning) and ends it: false.
bool RebuildContactsAfterBulkDelete(CContactStores& stores);

class CViewContactsBase : public CXTListViewEx,
                          public IManagedView,
                          public IQVRXContactCollection,
                          public CDropFilesBase {
public:
    CViewContactsBase(wxWindow* parent, CContactStores& stores, const ListTable& table,
                      std::shared_ptr<CContactViewHooks> hooks, IContactDialogs* dialogs);
    ~CViewContactsBase() override;

    CContactStores& Stores() { return stores_; }
    CContactRows Rows() { return CContactRows(Model()); }

    // Rows (the store, the dialogs and the drop change them).
    bool InsertContactRow(const CContactEntry& contact, int index);
    bool UpdateContactRow(const CContactEntry& contact);
    bool AddOrUpdateContactRow(const CContactEntry& contact, int index, bool updateFirst);
    bool DeleteContactRow(std::uint32_t contactId);
    void ClearRows();
    // The custom columns (6 to 10) titled `titles`.
    bool UpdateCustomColumnTitles(const std::vector<std::string>& titles);
    // Contact ids of the selected rows, top to bottom (what the frame addresses).
    std::vector<std::uint32_t> GetSelectedContactIds();
    // The first selected row's contact re-read from the contacts file; false unless
    // the record still carries the row's id.
    bool GetSelectedContact(CContactEntry& entry);

    // The name the registry keeps the view under (a group's name).
    const std::string& GetRegisteredName() const { return name_; }
    void SetRegisteredName(const std::string& name) { name_ = name; }

    // IQVRXContactCollection: the selected rows, top to bottom.
    bool GetFirstContact(CContactEntry& out) override;
    bool GetNextContact(CContactEntry& out) override;
    int GetContactCount() override;
    bool RemoveContact(const CContactEntry& contact) override;

    // IManagedView.
    bool IsLoaded() override { return loaded_; }
    void MarkNotLoaded() override;
    int GetItemCount() override { return Model().GetCount(); }
    void ClearSelection() override { CXTListViewEx::ClearSelection(); }

    // Commands.
    virtual void EditSelectedContact();
    // Asks, then deletes the selected contacts from the store.
    void DeleteSelectedContacts();
    // The contacts of the selected rows as a drag carries them.
    std::vector<CContactEntry> GetDragContacts();
    virtual DragSource GetDragSource() const = 0;

protected:
    void OnSelectionChanged() override;
    void OnDeleteKey() override { DeleteSelectedContacts(); }
    // Rows that carry only their id get their texts when painted.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    // Whether a row's edit after the dialog tells the Inbox.
    void AfterEdit(CContactEntry& entry);

    CContactStores& stores_;
    std::shared_ptr<CContactViewHooks> hooks_;
    IContactDialogs* dialogs_;
    bool loaded_ = false;

private:
    void BindCommands();
    void OnCommand(int command);
    void OnRightDown(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);

    std::unique_ptr<wxImageList> images_;
    std::string name_;
    std::unique_ptr<CContactSelectionWalk> walk_;
};

// All contacts (view id 6).
class CViewContacts : public CViewContactsBase {
public:
    CViewContacts(wxWindow* parent, CContactStores& stores, std::shared_ptr<CContactViewHooks> hooks,
                  IContactDialogs* dialogs);
    // Every live contact; the progress above 500 and the sort below 1000 follow the
    // count of the previous load (ContactItemCount), which it then stores.
    void LoadContacts();
    void Load() override { LoadContacts(); }
    DragSource GetDragSource() const override { return DragSource::Contacts; }
};

// The contacts of one group (view id 7), registered under the group's name.
class CViewContactsGroup : public CViewContactsBase {
public:
    CViewContactsGroup(wxWindow* parent, CContactStores& stores, std::shared_ptr<CContactViewHooks> hooks,
                       IContactDialogs* dialogs);
    std::uint32_t GetGroupId() const { return groupId_; }
    void SetGroupId(std::uint32_t id) { groupId_ = id; }
    // The group's live members (the group found by the registered name).
    void LoadGroupContacts();
    void Load() override { LoadGroupContacts(); }
    void EditSelectedContact() override;
    DragSource GetDragSource() const override { return DragSource::GroupContacts; }

private:
    std::uint32_t groupId_ = 0;
};

// The Groups view (view id 9).
class CViewGroups : public CXTListViewEx, public IManagedView, public IQVRXGroupCollection {
public:
    CViewGroups(wxWindow* parent, CContactStores& stores, std::shared_ptr<CContactViewHooks> hooks);

    // Every live group (each on top, so the rows stand in the reverse of the walk).
    bool LoadGroups(IQVRXGroupCollection* groups);
    bool InsertGroupRow(const CGroupEntry& group);
    bool UpdateGroupRow(const CGroupEntry& group);
    bool DeleteGroupRow(const CGroupEntry& group);
    bool GetSelectedGroup(CGroupEntry& out);

    // IQVRXGroupCollection.
    bool GetFirstGroup(CGroupEntry& out) override;
    bool GetNextGroup(CGroupEntry& out) override;
    int GetGroupCount() override;

    // IManagedView.
    bool IsLoaded() override { return loaded_; }
    void Load() override;
    void MarkNotLoaded() override;
    int GetItemCount() override { return Model().GetCount(); }
    void ClearSelection() override { CXTListViewEx::ClearSelection(); }

    void EditSelectedGroup();
    // Asks, then deletes the selected groups (one rebuild at the end); true when
    // every group went and the rebuild succeeded.
    bool DeleteSelectedGroups(bool withContacts);
    // Ends an in-place rename of row `index`; false when the name was refused.
    bool EndRename(int index, const std::string& text, bool cancelled);

protected:
    void OnSelectionChanged() override { UpdateStatusBarCount(); }
    void OnDeleteKey() override { RunDelete(false); }

private:
    void RunDelete(bool withContacts);
    void OnRightDown(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);

    CContactStores& stores_;
    std::shared_ptr<CContactViewHooks> hooks_;
    std::unique_ptr<wxImageList> images_;
    std::unique_ptr<CGroupSelectionWalk> walk_;
    bool loaded_ = false;
};

// The purged contacts (view id 8): never shows rows (compaction drops them).
class CViewPurgedContacts : public wxListCtrl, public IManagedView {
public:
    explicit CViewPurgedContacts(wxWindow* parent);
    bool LoadContacts();
    bool IsLoaded() override { return false; }
    void Load() override { LoadContacts(); }
    int GetItemCount() override { return wxListCtrl::GetItemCount(); }
};

// The large-list placeholder (view id 14): one sentence at (10, 10).
class CViewInteract : public wxPanel {
public:
    explicit CViewInteract(wxWindow* parent);

private:
    void OnPaint(wxPaintEvent& event);
};

}  // namespace missivant
