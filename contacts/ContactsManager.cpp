#include "contacts/ContactsManager.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "contacts/GroupsManager.h"
#include "contacts/LinkedSources.h"
#include "contacts/StoreListener.h"
#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "storage/ContactNumberFields.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

class CNullListener final : public IContactStoreListener {};
class CNoSources final : public ILinkedContactSources {};

constexpr const char* kRebuildFailureTail =
    "\n\nPlease report this message to support. It is strongly recommended that you close, then restart "
    "Missivant.";

// The whole content of an open file, read-only: a private mapping of the file, or a
// copy when it cannot be mapped. Nothing truncates the contacts file while the store
// holds it (replacements go through a rename), and records rewritten in place
// without the map are detached from the image first (CContacts::Detach).
// With `shared` the mapping follows later writes to the file (a shared mapping of
// its pages) and `identity`, when given, receives the file's device and inode (both
// 0 for a copy, which follows nothing).
void MapWholeFile(CISAMFile& file, std::shared_ptr<const void>& owner, const std::uint8_t*& data,
                  std::size_t& size, bool shared = false,
                  std::pair<std::uint64_t, std::uint64_t>* identity = nullptr) {
    owner.reset();
    data = nullptr;
    size = 0;
    if (identity) *identity = {};
    const std::int32_t length = file.GetFileSize();
    if (length <= 0) return;
    const int fd = ::open(file.GetName(true).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ,
                              (shared ? MAP_SHARED : MAP_PRIVATE) | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (mapped != MAP_FAILED && identity && known) *identity = {st.st_dev, st.st_ino};
        if (mapped != MAP_FAILED) {
            const auto bytes = static_cast<std::size_t>(length);
            owner = std::shared_ptr<const void>(
                mapped, [bytes](const void* p) { ::munmap(const_cast<void*>(p), bytes); });
            data = static_cast<const std::uint8_t*>(mapped);
            size = bytes;
            return;
        }
    }
    auto copy = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(length));
    if (!file.ReadAt(copy->data(), copy->size(), 0)) return;
    data = copy->data();
    size = copy->size();
    owner = std::move(copy);
}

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

void CContacts::SetContact(const CContactEntry& entry) {
    const std::uint32_t id = entry.GetContactID();
    std::int32_t position = 0;
    if (IsLoaded(id, position)) {
        hidden_.insert(id);
        --loadedCount_;
    }
    set_[id] = entry;
}

bool CContacts::IsLoaded(std::uint32_t id, std::int32_t& position) const {
    if (!index_ || loadedCount_ == 0 || !index_->Lookup(id, position)) return false;
    // Records appended after the load lie beyond the image.
    if (position < 0 || static_cast<std::size_t>(position) + CContactEntry::kRecordSize > imageSize_)
        return false;
    if (StoredId(position) != id) return false;
    return hidden_.empty() || hidden_.count(id) == 0;
}

std::uint32_t CContacts::StoredId(std::int32_t position) const {
    const auto at = static_cast<std::size_t>(position);
    if (at % CContactEntry::kRecordSize == 0) {
        const std::size_t slot = at / CContactEntry::kRecordSize;
        if (slot < slotIds_.size() && slotIds_[slot] != 0) return slotIds_[slot];
    }
    return GetU32(image_ + position);
}

void CContacts::Decode(std::int32_t position, CContactEntry& out) const {
    CContactEntry::Record record;
    std::copy_n(image_ + position, record.size(), record.begin());
    out.FromRecord(record);
    out.SetFilePosition(position);
    out.SetSourceIndex(-1);
}

bool CContacts::Lookup(std::uint32_t contactId, CContactEntry& out) const {
    const auto it = set_.find(contactId);
    if (it != set_.end()) {
        out = it->second;
        return true;
    }
    std::int32_t position = 0;
    if (!IsLoaded(contactId, position)) return false;
    Decode(position, out);
    return true;
}

bool CContacts::Contains(std::uint32_t contactId) const {
    std::int32_t position = 0;
    return (!set_.empty() && set_.count(contactId) != 0) || IsLoaded(contactId, position);
}

std::int32_t CContacts::HeldSlot(std::uint32_t contactId) const {
    if (!set_.empty() && set_.count(contactId) != 0) return kHeldWithoutSlot;
    std::int32_t position = 0;
    if (!IsLoaded(contactId, position)) return kNotHeld;
    // A loaded record off the record stride has no slot of its own.
    const auto at = static_cast<std::size_t>(position);
    if (at % CContactEntry::kRecordSize != 0) return kHeldWithoutSlot;
    return static_cast<std::int32_t>(at / CContactEntry::kRecordSize);
}

void CContacts::HeldSlots(const std::uint32_t* ids, std::size_t count, std::int32_t* slots) const {
    if (!set_.empty() || !hidden_.empty() || index_ == nullptr || loadedCount_ == 0) {
        for (std::size_t i = 0; i < count; ++i) slots[i] = HeldSlot(ids[i]);
        return;
    }
    const auto& positions = index_->Map();
    const auto end = positions.end();
    if (indexIsLoad_ && index_->GetVersion() == loadVersion_) {
        // Only the records of the last load, none hidden, and the index as the load
        // made it: an id it holds is a loaded record, at its slot.
        for (std::size_t i = 0; i < count; ++i) {
            const auto it = positions.find(ids[i]);
            slots[i] = it == end ? kNotHeld
                                 : static_cast<std::int32_t>(static_cast<std::size_t>(it->second) /
                                                             CContactEntry::kRecordSize);
        }
        return;
    }
    // The index changed since: a contact is held when it still sends its id to the
    // slot that the load found it in. The rest takes the full check.
    const std::size_t slotCount = slotIds_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = ids[i];
        const auto it = positions.find(id);
        if (it == end) {
            slots[i] = kNotHeld;
            continue;
        }
        const auto at = static_cast<std::uint32_t>(it->second);
        const std::size_t slot = at / CContactEntry::kRecordSize;
        if (id != 0 && it->second >= 0 && at % CContactEntry::kRecordSize == 0 && slot < slotCount &&
            slotIds_[slot] == id) {
            slots[i] = static_cast<std::int32_t>(slot);
            continue;
        }
        slots[i] = HeldSlot(id);
    }
}

bool CContacts::RemoveKey(std::uint32_t contactId) {
    walking_ = false;  // an erase may take the cursor's entry
    std::int32_t position = 0;
    if (IsLoaded(contactId, position)) {
        hidden_.insert(contactId);
        --loadedCount_;
        return true;
    }
    return set_.erase(contactId) != 0;
}

void CContacts::RemoveAll() {
    walking_ = false;
    set_.clear();
    imageOwner_.reset();
    image_ = nullptr;
    imageSize_ = 0;
    loaded_.clear();
    slotIds_.clear();
    hidden_.clear();
    loadedCount_ = 0;
    indexIsLoad_ = false;
}

void CContacts::SetLoaded(std::shared_ptr<const void> owner, const std::uint8_t* image, std::size_t size,
                          std::vector<std::pair<std::uint32_t, std::int32_t>> records,
                          const CContactIndex* index) {
    RemoveAll();
    imageOwner_ = std::move(owner);
    image_ = image;
    imageSize_ = size;
    loaded_ = std::move(records);
    loadedCount_ = loaded_.size();
    slotIds_.assign(size / CContactEntry::kRecordSize, 0);
    std::size_t placed = 0;
    for (const auto& [id, position] : loaded_) {
        const auto at = static_cast<std::size_t>(position);
        if (position >= 0 && at % CContactEntry::kRecordSize == 0 &&
            at / CContactEntry::kRecordSize < slotIds_.size()) {
            slotIds_[at / CContactEntry::kRecordSize] = id;
            ++placed;
        }
    }
    index_ = index;
    // The index maps each loaded record to its position (the caller's promise): with
    // as many entries as there are records, it holds nothing else.
    indexIsLoad_ = index != nullptr && placed == loaded_.size() &&
                   static_cast<std::size_t>(index->GetCount()) == loaded_.size();
    loadVersion_ = index != nullptr ? index->GetVersion() : 0;
}

void CContacts::Detach(std::uint32_t contactId) {
    std::int32_t position = 0;
    if (!IsLoaded(contactId, position)) return;
    CContactEntry entry;
    Decode(position, entry);
    SetContact(entry);
}

bool CContacts::GetFirstContact(CContactEntry& out) {
    setCursor_ = set_.begin();
    loadedCursor_ = 0;
    walking_ = true;
    return GetNextContact(out);
}

bool CContacts::GetNextContact(CContactEntry& out) {
    if (!walking_) return false;
    if (setCursor_ != set_.end()) {
        out = setCursor_->second;
        ++setCursor_;
        return true;
    }
    while (loadedCursor_ < loaded_.size()) {
        const auto [id, at] = loaded_[loadedCursor_++];
        std::int32_t position = 0;
        if (IsLoaded(id, position) && position == at) {
            Decode(position, out);
            return true;
        }
    }
    walking_ = false;
    return false;
}

void CContacts::ForEachContactView(
    const std::function<bool(const CContactEntry* entry, const std::uint8_t* image)>& visit) const {
    for (const auto& [id, entry] : set_)
        if (!visit(&entry, nullptr)) return;
    for (const auto& [id, at] : loaded_) {
        std::int32_t position = 0;
        if (IsLoaded(id, position) && position == at && !visit(nullptr, image_ + position)) return;
    }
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

    // The whole file at once (mapped, or read when it cannot be mapped), then every
    // record by the fixed stride: a damaged record (no marker) is counted and stepped
    // over, so that it hides no contact behind it. A short tail is not a record.
    std::shared_ptr<const void> owner;
    const std::uint8_t* image = nullptr;
    std::size_t size = 0;
    std::pair<std::uint64_t, std::uint64_t> identity;
    MapWholeFile(file_, owner, image, size, true, &identity);
    // The bulk reads start from this image while the file stays as it is: its pages
    // are mapped already by the walk below. A copy would go stale.
    DropBulkImage();
    if (identity.second != 0) {
        bulkOwner_ = owner;
        bulkImage_ = image;
        bulkSize_ = size;
        bulkIdentity_ = identity;
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> live;
    live.reserve(static_cast<std::size_t>(records > 0 ? records : 0));
    index_.Reserve(static_cast<std::size_t>(records > 0 ? records : 0));
    std::int32_t walked = 0;
    for (std::size_t at = 0; at + CContactEntry::kRecordSize <= size; at += CContactEntry::kRecordSize) {
        const std::uint8_t* record = image + at;
        const auto position = static_cast<std::int32_t>(at);
        if (!HasRecordMarker(record, CContactEntry::kMarkerOffset)) {
            ++damaged_;
        } else if (GetI32(record + CContactEntry::kDeletedOffset) == 0) {
            const std::uint32_t id = GetU32(record);
            // The first record of an id wins; a later one of the same id is not indexed.
            if (index_.Insert(id, position)) live.emplace_back(id, position);
        }
        ++walked;
        if ((walked & 0xFFF) == 0) Progress().Update(walked);
    }
    contacts_.SetLoaded(std::move(owner), image, size, std::move(live), &index_);
    settings.SetInt(settings_keys::kContactItemCount, walked);
    if (damaged_ > 0) {
        MessageBoxes().Show("Warning. " + std::to_string(damaged_) +
                                " damaged contact record(s) in the contacts file were skipped.",
                            BoxIcon::Warning);
    }
    return true;
}

bool CContactsManager::Close() {
    DropBulkImage();
    return file_.Close();
}

bool CContactsManager::AddContact(CContactEntry& entry, bool addToMapAndView) {
    const std::uint32_t id = entry.UpdateContactID();
    if (id < 2 || index_.Contains(id)) return false;
    entry.GetFormattedNumber();  // stored with the record, whichever way the contact was made
    if (!file_.AddContact(entry)) return false;
    modified_ = true;
    index_.AddContact(entry);
    if (!addToMapAndView) return true;
    contacts_.SetContact(entry);
    return listener_->ContactAdded(entry);
}

bool CContactsManager::AddContacts(const std::vector<CContactEntry*>& entries) {
    std::unordered_set<std::uint32_t> ids;
    ids.reserve(entries.size());
    for (CContactEntry* entry : entries) {
        const std::uint32_t id = entry->UpdateContactID();
        if (id < 2 || index_.Contains(id) || !ids.insert(id).second) return false;
    }
    if (!file_.AddContacts(entries)) return false;
    modified_ = true;
    for (const CContactEntry* entry : entries) index_.AddContact(*entry);
    return true;
}

bool CContactsManager::UpdateContact(CContactEntry& entry, bool updateMap) {
    // The map keeps its own copy of a record rewritten without it.
    if (!updateMap) contacts_.Detach(entry.GetContactID());
    entry.GetFormattedNumber();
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
                contacts_.RemoveKey(id);  // before the index, which tells the map its loaded records
                index_.RemoveKey(id);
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

void CContactsManager::ForgetContact(std::uint32_t contactId) {
    modified_ = true;
    if (groups_) groups_->RemoveContactFromAllGroups(contactId);
    contacts_.RemoveKey(contactId);  // before the index, which tells the map its loaded records
    index_.RemoveKey(contactId);
    listener_->ContactRemoved(contactId);
}

void CContactsManager::NotifyContactsDeleted() { listener_->ContactsDeleted(); }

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

void CContactsManager::BeginBulkRead() {
    if (bulkDepth_++ > 0) return;
    // The image of the last bulk read serves again while it is a shared mapping of
    // the file as it stands: the same file (a replacement is a new inode) of the same
    // size. Records written since are in it; a new mapping costs a fault per page.
    struct stat st {};
    const bool same = bulkImage_ != nullptr && bulkIdentity_.second != 0 &&
                      ::stat(file_.GetName(true).c_str(), &st) == 0 && st.st_dev == bulkIdentity_.first &&
                      st.st_ino == bulkIdentity_.second && static_cast<std::size_t>(st.st_size) == bulkSize_;
    if (!same) MapWholeFile(file_, bulkOwner_, bulkImage_, bulkSize_, true, &bulkIdentity_);
}

void CContactsManager::EndBulkRead() {
    if (bulkDepth_ == 0 || --bulkDepth_ > 0) return;
    // A shared mapping is kept for the next bulk read; a copy would go stale.
    if (bulkIdentity_.second == 0) DropBulkImage();
}

void CContactsManager::DropBulkImage() {
    bulkOwner_.reset();
    bulkImage_ = nullptr;
    bulkSize_ = 0;
    bulkIdentity_ = {};
}

const std::uint8_t* CContactsManager::BulkRecord(std::int32_t position) const {
    const auto at = static_cast<std::size_t>(position);
    if (bulkDepth_ == 0 || bulkImage_ == nullptr || position < 0 ||
        at + CContactEntry::kRecordSize > bulkSize_)
        return nullptr;
    return bulkImage_ + at;
}

bool CContactsManager::FindContactNumber(std::uint32_t contactId, CContactEntry& out) {
    std::int32_t position = 0;
    if (!index_.Lookup(contactId, position)) return FindContactByID(contactId, out, false);
    const std::uint8_t* image = BulkRecord(position);
    if (image == nullptr) return FindContactByID(contactId, out, false);
    if (!HasRecordMarker(image, CContactEntry::kMarkerOffset) || GetU32(image) != contactId) return false;
    UnpackContactNumber(image, out);
    out.SetFilePosition(position);
    out.SetSourceIndex(-1);
    return true;
}

bool CContactsManager::FindContactByID(std::uint32_t contactId, CContactEntry& out, bool loadSubGroups) {
    std::int32_t position = 0;
    if (index_.Lookup(contactId, position)) {
        out.SetContactID(contactId);
        out.SetFilePosition(position);
        out.SetSourceIndex(-1);
        if (const std::uint8_t* image = BulkRecord(position)) {
            // The same checks as a re-read of the record.
            if (!HasRecordMarker(image, CContactEntry::kMarkerOffset) || GetU32(image) != contactId)
                return false;
            CContactEntry::Record record;
            std::memcpy(record.data(), image, record.size());
            out.FromRecord(record);
            return true;
        }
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
    std::shared_ptr<const void> owner;
    const std::uint8_t* image = nullptr;
    std::size_t size = 0;
    MapWholeFile(file_, owner, image, size);
    for (std::size_t at = 0; at + CContactEntry::kRecordSize <= size; at += CContactEntry::kRecordSize) {
        const std::uint8_t* record = image + at;
        if (!HasRecordMarker(record, CContactEntry::kMarkerOffset)) continue;
        if (GetI32(record + CContactEntry::kDeletedOffset) != 0) continue;
        const std::uint32_t id = GetU32(record);
        std::int32_t indexed = 0;
        if (index_.Lookup(id, indexed) && indexed == static_cast<std::int32_t>(at)) live.insert(id);
    }
    return live;
}

}  // namespace missivant
