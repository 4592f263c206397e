#include "contacts/ContactStores.h"

namespace missivant {

CContactStores::CContactStores() {
    contacts_.SetGroupsManager(&groups_);
    groups_.SetContactsManager(&contacts_);
}

CContactStores::~CContactStores() {
    Close();
}

void CContactStores::SetListener(IContactStoreListener* listener) {
    contacts_.SetListener(listener);
    groups_.SetListener(listener);
}

bool CContactStores::Open(const std::string& dataFolder) {
    Close();
    contacts_.SetDataFolder(dataFolder);
    groups_.SetDataFolder(dataFolder);
    if (!groups_.Load(CGroupsFile::kFileName) || !contacts_.Load(CContactsFile::kFileName)) {
        Close();
        return false;
    }
    // What a stop between two writes left (a delete not yet pruned, a count not yet
    // set, a split half done) is put right before anything uses the groups; a group
    // that cannot be repaired now stays usable and is tried again at the next open.
    groups_.RepairGroups([this](std::uint32_t contactId) { return contacts_.HasContact(contactId); });
    return true;
}

bool CContactStores::Close() {
    const bool contactsClosed = contacts_.Close();
    const bool groupsClosed = groups_.Close();
    // A closed profile has no contacts or groups to answer with.
    contacts_.GetContacts().RemoveAll();
    contacts_.GetIndex().RemoveAll();
    groups_.GetGroups().RemoveAll();
    return contactsClosed && groupsClosed;
}

bool CContactStores::HasContact(std::uint32_t contactId) {
    return contacts_.HasContact(contactId);
}

bool CContactStores::AddContact(const std::string& mobileNumber, bool international) {
    CContactEntry entry;
    entry.SetMobileNumber(mobileNumber);
    entry.SetInternational(international);
    entry.GetFormattedNumber();
    return contacts_.AddContact(entry, true);
}

bool CContactStores::FindGroup(std::uint32_t groupId, std::string& name) {
    const CGroupEntry* group = groups_.GetGroups().Find(groupId);
    if (!group) return false;
    name = group->GetName();
    return true;
}

bool CContactStores::UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add) {
    if (!groups_.GetGroups().Contains(groupId)) return false;
    return groups_.UpdateGroupMembership(groupId, contactId, add);
}

bool CContactStores::ListGroups(std::vector<CGroupChoice>& groups) {
    groups.clear();
    std::vector<CGroupEntry> records;
    if (!groups_.ReadGroupRecords(records)) return false;
    for (const CGroupEntry& group : records)
        if (!group.IsDeleted()) groups.push_back({group.GetGroupID(), group.GetName()});
    return true;
}

bool CContactStores::FindContact(std::uint32_t contactId, CContactEntry& entry) {
    CContactEntry found;
    if (!contacts_.FindContactByID(contactId, found, false)) return false;
    entry = found;
    return true;
}

}  // namespace missivant
