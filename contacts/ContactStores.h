// CContactStores: the contact store and the group store of one profile, wired to
// each other, opened and closed together. It is also what the rest of the program
// asks of them through the gateway's interfaces: IContactGroupStore (the inbox
// rules) and IContactLookup (the sent item results, the send/receive status).
//
//   CContactStores stores;                 // one per application, for the whole run
//   stores.SetListener(&views);            // optional: the windows (null: none)
//   stores.Open(dataFolder);               // at profile opening; false on failure
//   inbox.SetContactGroupStore(&stores);   // and FindContact for the lookups
//   ...
//   stores.Close();                        // at profile closing (files released)
//
// The stores hold contacts_fs2.dat and groups.dat exclusively while open. UI thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "gateway/ContactGroupStore.h"
#include "gateway/ContactLookup.h"

namespace missivant {

class CContactStores final : public IContactGroupStore, public IContactLookup {
public:
    CContactStores();
    ~CContactStores() override;

    void SetListener(IContactStoreListener* listener);
    void SetLinkedSources(ILinkedContactSources* sources) { contacts_.SetLinkedSources(sources); }
    void SetGroupDialogs(IGroupDialogs* dialogs) { groups_.SetDialogs(dialogs); }

    // Sets the data folder and loads groups.dat and contacts_fs2.dat (each created
    // when missing), then repairs the groups (CGroupsManager::RepairGroups: a split
    // in progress finished, members of contacts that are gone pruned, counts set).
    // False when either file cannot be opened (both are closed again).
    bool Open(const std::string& dataFolder);
    // Closes both files and empties the maps; true when both files closed.
    bool Close();
    bool IsOpen() const { return contacts_.IsOpen() && groups_.IsOpen(); }

    CContactsManager& Contacts() { return contacts_; }
    CGroupsManager& Groups() { return groups_; }

    // IContactGroupStore
    bool HasContact(std::uint32_t contactId) override;
    bool AddContact(const std::string& mobileNumber, bool international) override;
    bool FindGroup(std::uint32_t groupId, std::string& name) override;
    bool UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add) override;
    // A rules run: the groups' members are kept in memory until EndRun (see
    // CGroupsManager::BeginMembershipRun), so a run is linear in messages plus members.
    void BeginRun() override { groups_.BeginMembershipRun(); }
    void EndRun() override { groups_.EndMembershipRun(); }
    bool ListGroups(std::vector<CGroupChoice>& groups) override;

    // IContactLookup: FindContactByID without loading sub-groups; `entry` untouched
    // when not found.
    bool FindContact(std::uint32_t contactId, CContactEntry& entry) override;

private:
    CContactsManager contacts_;
    CGroupsManager groups_;
};

}  // namespace missivant
