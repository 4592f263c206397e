// IContactStoreListener: what the contact and group stores ask of the windows that
// show their data (the all-contacts view, the group contacts views, the Groups view,
// the Groups branch of the navigation tree and the sender names of the Inbox view).
// The shell installs one implementation; the stores call it on the UI thread after
// their files changed. Every call has a harmless default, so a store without
// windows (tests, tools) works with the null listener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant {

class IContactStoreListener {
public:
    virtual ~IContactStoreListener() = default;

    // --- contacts -----------------------------------------------------------
    // A contact was stored: insert its row into the all-contacts view when that view
    // exists (and refresh its item count). False when the view could not take it.
    virtual bool ContactAdded(const CContactEntry&) { return true; }
    // A contact was edited: rewrite its row in the all-contacts view (when loaded)
    // and in every group contacts view. The result is the all-contacts view's.
    virtual bool ContactChanged(const CContactEntry&) { return true; }
    // A contact was deleted one by one: drop its row from the all-contacts view and
    // from every group contacts view, and clear the Inbox's sender name for it.
    virtual void ContactRemoved(std::uint32_t /*contactId*/) {}
    // A delete of contacts ended: refresh the item count of the current contact view
    // (and reload the current group's contacts view).
    virtual void ContactsDeleted() {}
    // After a rebuild of the stores: refill the Groups view when it exists (false
    // when that fails), reset the all-contacts view (reloaded when it is current,
    // emptied otherwise) and reload the Inbox view when it is loaded.
    virtual bool ReloadGroupsView() { return true; }
    virtual void ReloadContactsView() {}
    virtual void ReloadInboxView() {}
    // The group contacts views: how many exist; empty and mark unloaded view `index`.
    virtual int GetGroupViewCount() { return 0; }
    virtual void UnloadGroupView(int /*index*/) {}
    // Retitle the custom-field columns of every contact view; false when one failed.
    virtual bool UpdateCustomFieldTitles(const std::vector<std::string>& /*titles*/) { return true; }

    // --- groups -------------------------------------------------------------
    // A group was created: its row in the Groups view and its item under the Groups
    // branch. False when the view could not take the row.
    virtual bool GroupAdded(const CGroupEntry&) { return true; }
    // A group's record changed (name or member count): rewrite its row in the Groups
    // view when that view is loaded.
    virtual void GroupChanged(const CGroupEntry&) {}
    // A group was deleted: its row, its tree item (when the item's text equals the
    // name) and its contacts view go.
    virtual void GroupRemoved(const CGroupEntry&) {}
    // Group editing: whether the navigation tree exists; the group's item text; the
    // whole Groups branch and Groups view rebuilt (false when the view failed).
    virtual bool HasNavigationTree() { return true; }
    virtual bool GroupRenamed(const CGroupEntry&) { return true; }
    virtual bool GroupsRebuilt() { return true; }
};

// The listener that does nothing (the default of the stores).
IContactStoreListener& NullContactStoreListener();

}  // namespace missivant
