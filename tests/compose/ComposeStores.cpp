/*
 * Builds contact and group records on the stack and hands them to the one set of stores it owns,
 * turning each yes-or-no result into an id or 0. Open comes before any record is added, and the
 * contact ids handed back are what AddGroup takes as members.
 */
#include "ComposeStores.h"

#include "contacts/ContactStores.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant::test {

ComposeStores::ComposeStores() : stores_(std::make_unique<CContactStores>()) {}
ComposeStores::~ComposeStores() {
    stores_->Close();
}

bool ComposeStores::Open(const std::string& dataFolder) {
    return stores_->Open(dataFolder);
}

std::uint32_t ComposeStores::AddContact(const std::string& name, const std::string& number) {
    CContactEntry entry;
    entry.SetDisplayName(name);
    entry.SetMobileNumber(number);
    // "447700900001" is international and "07700900001" is not; an empty number also counts as
    // international.
    entry.SetInternational(number.empty() || number[0] != '0');
    entry.UpdateContactID();
    return stores_->Contacts().AddContact(entry, true) ? entry.GetContactID() : 0;
}

std::uint32_t ComposeStores::AddContact(CContactEntry entry) {
    entry.UpdateContactID();
    return stores_->Contacts().AddContact(entry, true) ? entry.GetContactID() : 0;
}

bool ComposeStores::SetFirstName(std::uint32_t id, const std::string& name) {
    CContactEntry entry;
    // The stored record is loaded first so that the update changes only its first name.
    if (!stores_->Contacts().FindContactByID(id, entry, false)) return false;
    entry.SetFirstName(name);
    return stores_->Contacts().UpdateContact(entry, true);
}

std::uint32_t ComposeStores::AddGroup(const std::string& name, const std::vector<std::uint32_t>& members) {
    CGroupEntry entry;
    if (!stores_->Groups().SaveGroup(name, entry, false, &members, 0, static_cast<int>(members.size())))
        return 0;
    return entry.GetGroupID();
}

CContactStores& ComposeStores::Stores() {
    return *stores_;
}

}  // namespace missivant::test
