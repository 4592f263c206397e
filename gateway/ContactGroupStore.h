// IContactGroupStore: what the inbox rules need of the profile's contacts and
// groups: whether a contact exists, adding one for a sender, finding a group and
// changing its members. The contacts subsystem's stores (CContactStores)
// implement it. Used on the UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

// A group as a choice list shows it.
struct CGroupChoice {
    std::uint32_t id = 0;
    std::string name;
    bool operator==(const CGroupChoice&) const = default;
};

class IContactGroupStore {
public:
    virtual ~IContactGroupStore() = default;

    // Whether a live contact carries `contactId`.
    virtual bool HasContact(std::uint32_t contactId) = 0;
    // Adds a contact for `mobileNumber` (its id computed from the number), with its
    // number-is-international flag, and shows it in the contacts list; false when a
    // contact of that id exists or the contact cannot be stored.
    virtual bool AddContact(const std::string& mobileNumber, bool international) = 0;
    // The name of the live group `groupId`; false when there is none.
    virtual bool FindGroup(std::uint32_t groupId, std::string& name) = 0;
    // Adds `contactId` to the group's members (a member already there is left alone)
    // or removes it, keeping the group's member count in step; true on success,
    // also for removing a contact that was not a member.
    virtual bool UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add) = 0;
    // A rules run asks about every message's sender: between BeginRun and EndRun a
    // store may read its contacts, groups and members once into lookup structures
    // and keep its changes there, writing them out by EndRun at the latest, so that a
    // run costs time in proportion to messages plus contacts. Runs do not nest.
    virtual void BeginRun() {}
    virtual void EndRun() {}
    // Every live group in the store's order (the rule editor's group choice); false
    // when not all groups could be read (`groups` then holds those that were).
    virtual bool ListGroups(std::vector<CGroupChoice>& groups) {
        groups.clear();
        return false;
    }
};

// Brackets a rules run on a store (null: nothing).
class CContactGroupRun {
public:
    explicit CContactGroupRun(IContactGroupStore* store) : store_(store) {
        if (store_) store_->BeginRun();
    }
    ~CContactGroupRun() {
        if (store_) store_->EndRun();
    }
    CContactGroupRun(const CContactGroupRun&) = delete;
    CContactGroupRun& operator=(const CContactGroupRun&) = delete;

private:
    IContactGroupStore* store_;
};

}  // namespace missivant
