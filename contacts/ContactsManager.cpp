#include "contacts/ContactsManager.h"

#include <optional>

#include "contacts/GroupsManager.h"
#include "contacts/LinkedSources.h"
#include "contacts/StoreListener.h"
#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

class CNullListener final : public IContactStoreListener {};
class CNoSources final : public ILinkedContactSources {};

constexpr const char* kRebuildFailureTail =
    "\n\nPlease report this message to support. It is strongly recommended that you close, then restart the "
    "Missivant.";

}  // namespace

IContactStoreListener& NullContactStoreListener() {
    static CNullListener listener;
    return listener;
}

ILinkedContactSources& NoLinkedContactSources() {
    static CNoSources sources;
    return sources;
}

// --- CContactIndex / CContacts -------------------------------------------------

bool CContactIndex::Lookup(std::uint32_t contactId, std::int32_t& position) const {
    const auto it = map_.find(contactId);
    if (it == map_.end()) return false;
    position = it->second;
    return true;
}

bool CContacts::Lookup(std::uint32_t contactId, CContactEntry& out) const {
    const CContactEntry* found = Find(contactId);
    if (!found) return false;
    out = *found;
    return true;
}

const CContactEntry* CContacts::Find(std::uint32_t contactId) const {
    const auto it = map_.find(contactId);
    return it == map_.end() ? nullptr : &it->second;
}

bool CContacts::RemoveKey(std::uint32_t contactId) {
    walking_ = false;  // an erase may take the cursor's entry
    return map_.erase(contactId) != 0;
}

void CContacts::RemoveAll() {
    walking_ = false;
    map_.clear();
}

bool CContacts::GetFirstContact(CContactEntry& out) {
    cursor_ = map_.begin();
    walking_ = true;
    return GetNextContact(out);
}

bool CContacts::GetNextContact(CContactEntry& out) {
    if (!walking_ || cursor_ == map_.end()) {
        walking_ = false;
        return false;
    }
    out = cursor_->second;
    ++cursor_;
    return true;
}

// --- CContactsManager -----------------------------------------------------------

CContactsManager::CContactsManager()
    : listener_(&NullContactStoreListener()), sources_(&NoLinkedContactSources()) {}

CContactsManager::~CContactsManager() {
    file_.Close();
}

void CContactsManager::SetListener(IContactStoreListener* listener) {
    listener_ = listener ? listener : &NullContactStoreListener();
}

void CContactsManager::SetLinkedSources(ILinkedContactSources* sources) {
    sources_ = sources ? sources : &NoLinkedContactSources();
}

void CContactsManager::Remember(const CContactEntry& entry) {
    index_.AddContact(entry);
    contacts_.SetContact(entry);
}

bool CContactsManager::Load(const std::string& fileName) {
    index_.RemoveAll();
    contacts_.RemoveAll();
    damaged_ = 0;
    auto& settings = GetSettingsFile();
    if (!file_.IsOpen() && !file_.Open(folder_, fileName)) {
        settings.SetInt(settings_keys::kContactItemCount, 0);
        return false;
    }
    const std::int32_t records = file_.GetRecordCount(CContactEntry::kRecordSize);
    if (settings.GetInt(settings_keys::kContactItemCount) < records)
        settings.SetInt(settings_keys::kContactItemCount, records);
    ProgressGuard progress("Indexing Contacts...", settings.GetInt(settings_keys::kContactItemCount));

    // Every record by the fixed stride: a damaged record (no marker) is counted and
    // stepped over, so that it hides no contact behind it.
    CContactEntry::Record record{};
    CContactEntry entry;
    std::int32_t walked = 0;
    std::int32_t position = 0;
    for (bool ok = file_.ReadFirst(record.data(), record.size(), &position); ok;
         ok = file_.ReadNext(record.data(), record.size(), &position)) {
        if (!HasRecordMarker(record.data(), CContactEntry::kMarkerOffset)) {
            ++damaged_;
        } else if (GetI32(record.data() + CContactEntry::kDeletedOffset) == 0) {
            entry.FromRecord(record);
            entry.SetFilePosition(position);
            Remember(entry);
        }
        ++walked;
        if ((walked & 0xFF) == 0) Progress().Update(walked);
    }
    settings.SetInt(settings_keys::kContactItemCount, walked);
    if (damaged_ > 0) {
        MessageBoxes().Show("Warning. " + std::to_string(damaged_) +
                                " damaged contact record(s) in the contacts file were skipped.",
                            BoxIcon::Warning);
    }
    return true;
}

bool CContactsManager::Close() {
    return file_.Close();
}

bool CContactsManager::AddContact(CContactEntry& entry, bool addToMapAndView) {
    const std::uint32_t id = entry.UpdateContactID();
    if (id < 2 || index_.Contains(id)) return false;
    if (!file_.AddContact(entry)) return false;
    modified_ = true;
    index_.AddContact(entry);
    if (!addToMapAndView) return true;
    contacts_.SetContact(entry);
    return listener_->ContactAdded(entry);
}

bool CContactsManager::UpdateContact(CContactEntry& entry, bool updateMap) {
    if (!file_.UpdateContact(entry)) return false;
    modified_ = true;
    if (updateMap) contacts_.SetContact(entry);
    return true;
}

bool CContactsManager::RefreshContactViews(CContactEntry entry) {
    return listener_->ContactChanged(entry);
}

void CContactsManager::DeleteContacts(IQVRXContactCollection* contacts) {
    if (!contacts) return;
    const int count = contacts->GetContactCount();
    const bool bulk = count > 10;
    std::optional<ProgressGuard> progress;
    if (count > 50) progress.emplace("Deleting Contacts...", count);

    CContactEntry entry;
    bool ok = contacts->GetFirstContact(entry);
    if (ok) {
        modified_ = true;
        // The one-by-one path restarts from the first contact after each removal;
        // `handled` keeps a collection whose removal does not work from handing the
        // same contact out again, and `rounds` bounds the walk.
        std::unordered_set<std::uint32_t> handled;
        int rounds = 0;
        int step = 0;
        while (ok) {
            if (progress) Progress().Update(++step);
            const std::uint32_t id = entry.GetContactID();
            if (!bulk && handled.count(id)) {
                ok = contacts->GetNextContact(entry);
                continue;
            }
            if (entry.GetSourceIndex() == -1) {
                entry.SetDeleted(true);
                if (!file_.UpdateContact(entry)) break;
                if (bulk) {
                    ok = contacts->GetNextContact(entry);
                    continue;
                }
                contacts->RemoveContact(entry);
                if (groups_) groups_->RemoveContactFromAllGroups(id);
                index_.RemoveKey(id);
                contacts_.RemoveKey(id);
                listener_->ContactRemoved(id);
            } else if (bulk) {
                ok = contacts->GetNextContact(entry);
                continue;
            } else {
                contacts->RemoveContact(entry);
            }
            handled.insert(id);
            if (++rounds > count) break;
            ok = contacts->GetFirstContact(entry);
        }
        if (bulk) Rebuild();
    }
    progress.reset();
    listener_->ContactsDeleted();
}

bool CContactsManager::Rebuild() {
    auto fail = [](const std::string& text) {
        MessageBoxes().Show(text + kRebuildFailureTail, BoxIcon::Warning);
        return false;
    };
    if (groups_) {
        if (!groups_->PruneMembers())
            return fail("Missivant was unable to rebuild Groups after deleting multiple contacts.");
        groups_->Close();
        if (!groups_->Load(CGroupsFile::kFileName))
            return fail("Missivant was unable to re-index the group file.");
    }
    Close();
    if (!Load(CContactsFile::kFileName)) return fail("Missivant was unable to re-index the contacts file.");
    if (!listener_->ReloadGroupsView()) return fail("Missivant was unable to load the groups.");
    listener_->ReloadContactsView();
    UnloadGroupViews();
    listener_->ReloadInboxView();
    return true;
}

void CContactsManager::UnloadGroupViews() {
    const int views = listener_->GetGroupViewCount();
    ProgressGuard progress("Unloading Group Views...", views);
    for (int i = 0; i < views; ++i) {
        Progress().Update(i + 1);
        listener_->UnloadGroupView(i);
    }
}

bool CContactsManager::DeleteAll() {
    if (!file_.Close()) return false;
    // The path stays set after the close: Backup copies to contacts_fs2.bak and
    // deletes the file.
    const bool deleted = file_.Backup(true);
    if (!Load(CContactsFile::kFileName)) {
        MessageBoxes().Show("Unable to open the Contacts File. Program ending", BoxIcon::None);
        return false;
    }
    modified_ = true;
    return deleted;
}

std::vector<std::string> CContactsManager::GetCustomFieldTitles() {
    std::vector<std::string> titles;
    for (int i = 1; i <= CContactEntry::kCustomFieldCount; ++i) {
        const std::string key = "Custom" + std::to_string(i) + "Name";
        std::string title = GetSettingsFile().GetValue(key);
        if (title.empty()) title = "Custom " + std::to_string(i);
        titles.push_back(std::move(title));
    }
    return titles;
}

bool CContactsManager::UpdateCustomFieldTitles() {
    return listener_->UpdateCustomFieldTitles(GetCustomFieldTitles());
}

bool CContactsManager::FindContactByID(std::uint32_t contactId, CContactEntry& out, bool loadSubGroups) {
    std::int32_t position = 0;
    if (index_.Lookup(contactId, position)) {
        out.SetContactID(contactId);
        out.SetFilePosition(position);
        out.SetSourceIndex(-1);
        return file_.ReloadContact(out);
    }
    for (int f = 0, n = sources_->GetFolderCount(); f < n; ++f) {
        if (sources_->IsFolderLoaded(f) && sources_->FindInFolder(f, contactId, out)) return true;
    }
    for (int s = 0, n = sources_->GetSourceCount(); s < n; ++s) {
        if (!sources_->IsSplit(s)) {
            if (sources_->FindInSource(s, contactId, out)) return true;
            continue;
        }
        if (!loadSubGroups) continue;
        for (int g = 0, m = sources_->GetSubGroupCount(s); g < m; ++g) {
            if (!sources_->IsSubGroupLoaded(s, g) && !sources_->LoadSubGroup(s, g)) continue;
            if (sources_->FindInSubGroup(s, g, contactId, out)) return true;
        }
    }
    return false;
}

std::unordered_set<std::uint32_t> CContactsManager::CollectLiveIds() {
    std::unordered_set<std::uint32_t> live;
    live.reserve(index_.Map().size());
    CContactEntry::Record record{};
    std::int32_t position = 0;
    for (bool ok = file_.ReadFirst(record.data(), record.size(), &position); ok;
         ok = file_.ReadNext(record.data(), record.size(), &position)) {
        if (!HasRecordMarker(record.data(), CContactEntry::kMarkerOffset)) continue;
        if (GetI32(record.data() + CContactEntry::kDeletedOffset) != 0) continue;
        const std::uint32_t id = GetU32(record.data());
        std::int32_t indexed = 0;
        if (index_.Lookup(id, indexed) && indexed == position) live.insert(id);
    }
    return live;
}

}  // namespace missivant
