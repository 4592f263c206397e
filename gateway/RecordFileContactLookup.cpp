/*
 * Finds contacts by id through a position map built once, re-reading the record on each lookup.
 */
#include "gateway/RecordFileContactLookup.h"

namespace missivant {

void CRecordFileContactLookup::BuildIndex() {
    // Set before the open, so a file that cannot be opened is not tried again on later lookups.
    indexed_ = true;
    if (folder_.empty() || !file_.OpenExisting(folder_, CContactsFile::kFileName, true)) return;
    CContactEntry entry;
    for (bool ok = file_.GetFirstContact(entry); ok; ok = file_.GetNextContact(entry)) {
        if (!entry.IsDeleted() && entry.GetContactID() >= 2)
            positions_.emplace(entry.GetContactID(), entry.GetFilePosition());
    }
}

bool CRecordFileContactLookup::FindContact(std::uint32_t contactId, CContactEntry& entry) {
    if (!indexed_) BuildIndex();
    const auto it = positions_.find(contactId);
    if (it == positions_.end()) return false;
    CContactEntry found;
    found.SetContactID(contactId);
    found.SetFilePosition(it->second);
    // Read into a local object, so the caller's entry stays untouched on failure.
    if (!file_.ReloadContact(found) || found.IsDeleted()) return false;
    entry = found;
    return true;
}

}  // namespace missivant
