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
    entry.SetInternational(number.empty() || number[0] != '0');
    entry.UpdateContactID();
    return stores_->Contacts().AddContact(entry, true) ? entry.GetContactID() : 0;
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
