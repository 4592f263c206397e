#include "shell/ProfileContacts.h"

#include "contacts/ContactStores.h"

namespace missivant {

CProfileContacts::CProfileContacts() : stores_(std::make_unique<CContactStores>()) {}

CProfileContacts::~CProfileContacts() = default;

bool CProfileContacts::Open(const std::string& dataFolder) {
    return stores_->Open(dataFolder);
}

bool CProfileContacts::Close() {
    return stores_->Close();
}

bool CProfileContacts::UpdateCustomFieldTitles() {
    return !IsOpen() || stores_->Contacts().UpdateCustomFieldTitles();
}

bool CProfileContacts::IsOpen() const {
    return stores_->IsOpen();
}

IContactGroupStore& CProfileContacts::GroupStore() {
    return *stores_;
}

IContactLookup& CProfileContacts::Lookup() {
    return *stores_;
}

}  // namespace missivant
