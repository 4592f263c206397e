/*
 * Ties the lifetime of a profile's contact stores to that of its linked sources, which the stores
 * use through a plain pointer. Open readies the linked sources before the stores, and the two are
 * closed by separate calls, so the stores can be closed and opened again without
 * CloseLinkedSources.
 */
#include "shell/ProfileContacts.h"

#include "contacts/ContactStores.h"
#include "sources/LinkedContactSources.h"
#include "storage/GroupsFile.h"
#include "storage/SettingsFile.h"

namespace missivant {

CProfileContacts::CProfileContacts()
    : linked_(std::make_unique<CLinkedContactSources>()), stores_(std::make_unique<CContactStores>()) {
    stores_->SetLinkedSources(linked_.get());
}

// Members are destroyed in reverse order, so the stores go before the linked sources they point
// to.
CProfileContacts::~CProfileContacts() {
    linked_->Close();
}

bool CProfileContacts::Open(const std::string& dataFolder, std::string* failedFile) {
    linked_->Open(dataFolder);
    if (stores_->Open(dataFolder)) return true;
    if (failedFile != nullptr) {
        // The groups file is loaded first: when it loads on its own, the contacts file failed.
        CGroupsManager& groups = stores_->Groups();
        // Loading the groups again is only a probe to name the file at fault; the stores are
        // closed afterwards so that nothing of it stays loaded.
        groups.SetDataFolder(dataFolder);
        *failedFile = groups.Load(CGroupsFile::kFileName) ? "Contacts" : "Groups";
        stores_->Close();
    }
    return false;
}

// Sources already loaded or loading are left alone, and the contact folders are loaded only when a
// root folder is set.
void CProfileContacts::AutoloadLinkedSources() {
    CSettingsFile& settings = GetSettingsFile();
    if (settings.GetInt(settings_keys::kXdbAutoload) != 0 && !linked_->Manager().IsLoaded() &&
        !linked_->Manager().IsLoading()) {
        linked_->Manager().SetAutoload(true);
        linked_->Manager().LoadAll(true);
    }
    if (settings.GetInt(settings_keys::kOutlookAutoload) != 0 &&
        !settings.GetValue(kContactFolderRootKey).empty())
        linked_->Link().Load();
}

void CProfileContacts::CloseLinkedSources() {
    linked_->Close();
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
