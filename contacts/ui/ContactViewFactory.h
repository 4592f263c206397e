// CContactViewFactory: the contact subsystem's part of the main window. The
// frame's view manager asks it for the contact views (ids 6, 7, 8, 9, 11, 13,
// 14, 17) and for the kept view of a group, external source or linked folder by
// name; it keeps one view per group in a registry that follows renames and
// removes a deleted group's view, and one per source and linked folder
// (contacts/ui/LinkedViews.h). It is the contact and group stores' windows
// (their listener) and their dialogs, runs the frame's contact commands (New
// Contact, New Group, Split Groups, Edit Group, the deletes of the group on
// display or selected in the tree, Delete All Contacts), the Inbox's contact
// commands, and makes the navigation tree a drop target for dragged contacts. The
// frame reaches it through this header only, which names no contact type. What
// it needs of the frame comes in CContactFrameHooks. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxTreeCtrl;
class wxTreeItemId;
class wxWindow;
class wxDropTarget;

namespace missivant {

class CContactStores;
class IContactViewFrame;
class IQVRXContactCollection;

struct CContactFrameHooks {
    // The owner of the dialogs (the main window).
    std::function<wxWindow*()> owner;
    // The main window's current list view id and the group the view manager shows.
    std::function<int()> currentViewId;
    std::function<std::string()> currentGroupName;
    // The status pane's message, the item count of the view on display, the tip.
    std::function<void(const std::string&)> status;
    std::function<void()> showItemCount;
    std::function<void(const std::string& title, const std::string& text)> showTip;
    // The Inbox: sender names after an edit, after a delete; a reload after a rebuild.
    std::function<void(std::uint32_t contactId, const std::string& displayText)> updateSenderNames;
    std::function<void()> reloadInbox;
    // The tree's selected item: its folder kind and data (false when none).
    std::function<bool(int& kind, std::int32_t& data)> selectedTreeItem;
    // The Groups branch of the tree.
    std::function<void(std::uint32_t groupId, const std::string& name)> addGroupItem;
    std::function<void(std::uint32_t groupId, const std::string& name)> removeGroupItem;
    std::function<void(std::uint32_t groupId, const std::string& name)> renameGroupItem;
    std::function<void()> rebuildGroupItems;
    // A view is about to be destroyed (the frame stops showing it first).
    std::function<void(wxWindow* view)> viewClosing;
};

// Folder kind and data of a tree item; false when the item carries none.
using TreeItemInfo = std::function<bool(const wxTreeItemId& item, int& kind, std::int32_t& data)>;

class CContactViewFactory {
public:
    // Becomes the stores' listener and group dialogs (given back in the destructor).
    CContactViewFactory(CContactStores& stores, CContactFrameHooks hooks);
    ~CContactViewFactory();
    CContactViewFactory(const CContactViewFactory&) = delete;
    CContactViewFactory& operator=(const CContactViewFactory&) = delete;

    // The view of a list view id (6, 7 with a group name, 8, 9, 11 with a source
    // name, 13, 14, 17 with a linked folder's entry id); nullptr for others.
    wxWindow* MakeListView(wxWindow* parent, int id, const std::string& name);
    // The kept view of a named view (7 a group's, 11 a source's, 17 a linked
    // folder's); nullptr when none is kept.
    wxWindow* FindNamedView(int id, const std::string& name);
    static bool IsNamedView(int id) { return id == 7 || id == 11 || id == 17; }

    // The linked folders and external sources changed (the link's and the source
    // manager's notices): every linked folder's view goes (a relink); one folder's
    // view is filled again (false when it has none); the source views follow the
    // new collection (a source gone takes its view, the others are filled again);
    // one source's view goes (its link removed).
    bool RemoveLinkedFolderViews();
    bool RefillLinkedFolderView(const std::string& entryId);
    void ExternalSourcesChanged();
    bool RemoveExternalSourceView(const std::string& name);
    // The external sub-group view (view id 13, made once shown) filled with
    // sub-group `subGroup` of source `source`; false when it has not been made.
    bool FillSubgroupView(int source, int subGroup);
    // The files were compacted: the contact views are filled again (the shown one
    // now, the others when next shown).
    void RefreshAfterCompaction();

    // The frame commands it runs.
    static const std::vector<int>& FrameCommands();
    void RunCommand(int id);

    // The Inbox's commands over its selected senders (a collection of the senders'
    // numbers): Add to Contacts (one sender through the contact dialog, several
    // stored at once), Edit Contact (the first sender's stored contact) and Add to
    // Contacts and Manage Groups; and whether a sender's id is a stored contact.
    bool IsKnownContact(std::uint32_t contactId);
    void AddSendersToContacts(IQVRXContactCollection& senders);
    void EditSenderContact(IQVRXContactCollection& senders);
    void ManageSenderGroups(IQVRXContactCollection& senders);

    // Lets the Inbox view's selected messages be dragged (their senders) onto the tree;
    // `inboxView` must be a contact collection of senders.
    static void AttachInboxDrag(wxWindow* inboxView);

    // What the views' message commands open (new messages to the selected contacts or
    // groups, Find Messages); null: the commands are not offered.
    void SetViewFrame(IContactViewFrame* frame);

    // What files dropped on a contact view or on the tree go to (empty: the views say the import is
    // not available).
    void SetImportDroppedFiles(std::function<void(wxWindow* view, const std::vector<std::string>& paths)> import);

    // Makes `tree` accept dragged contacts and dropped files; `info` tells the kind of its items.
    wxDropTarget* InstallTreeDropTarget(wxTreeCtrl* tree, TreeItemInfo info);

    // The views made so far (nullptr while not made).
    wxWindow* GetContactsView() const;
    wxWindow* GetGroupsView() const;
    int GetGroupViewCount() const;
    int GetLinkedFolderViewCount() const;
    int GetExternalSourceViewCount() const;

    class Impl;
    Impl& GetImpl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Delivers `payload` (the drag data of contact rows) to a tree's contact drop
// target as if it was dropped on `item`; false when nothing was done.
bool DeliverContactDrop(wxDropTarget* target, const wxTreeItemId& item, const std::string& payload);
// Delivers files to a tree's contact drop target as if they were dropped on it;
// false when nothing was done.
bool DeliverFileDrop(wxDropTarget* target, const std::vector<std::string>& paths);

}  // namespace missivant
