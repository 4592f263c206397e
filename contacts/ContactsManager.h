// CContactsManager: the contact store of the open profile. It holds the contacts
// file contacts_fs2.dat (exclusively, while the profile is open) and two maps over
// its live records: the contact index (contact id -> record position) and CContacts
// (contact id -> a copy of the contact). Every window that creates, edits, deletes
// or looks up an internal contact goes through it; FindContactByID extends the
// look-up to the linked folders and the external sources.
//
// One contact per contact id (the last nine digits of the number): adding a number
// whose id is stored already, or that has no digits (id below 2), is refused.
// Used on the UI thread only; no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contacts/Collections.h"
#include "storage/ContactsFile.h"

namespace missivant {

class CGroupsManager;
class IContactStoreListener;
class ILinkedContactSources;

// Contact id -> byte position of the contact's record.
class CContactIndex {
public:
    void AddContact(const CContactEntry& entry) {
        map_[entry.GetContactID()] = entry.GetFilePosition();
        ++version_;
    }
    bool Lookup(std::uint32_t contactId, std::int32_t& position) const;
    bool Contains(std::uint32_t contactId) const { return map_.count(contactId) != 0; }
    bool RemoveKey(std::uint32_t contactId) {
        ++version_;
        return map_.erase(contactId) != 0;
    }
    void RemoveAll() {
        map_.clear();
        ++version_;
    }
    void Reserve(std::size_t n) { map_.reserve(n); }
    // Adds id -> position unless the id is there; false when it was.
    bool Insert(std::uint32_t contactId, std::int32_t position) {
        ++version_;
        return map_.emplace(contactId, position).second;
    }
    int GetCount() const { return static_cast<int>(map_.size()); }
    const std::unordered_map<std::uint32_t, std::int32_t>& Map() const { return map_; }
    // Changes with every change of the index (what was loaded knows whether it is
    // still the whole index).
    std::uint64_t GetVersion() const { return version_; }

private:
    std::unordered_map<std::uint32_t, std::int32_t> map_;
    std::uint64_t version_ = 0;
};

// Contact id -> contact; also a collection over its entries. The contacts of the
// last load are kept as their record images (the file as it was read) and decoded
// when asked for; entries set one by one are kept decoded and take precedence. So a
// load costs one read of the file and one pass over it, whatever its size.
class CContacts final : public IQVRXContactCollection {
public:
    void SetContact(const CContactEntry& entry);
    bool Lookup(std::uint32_t contactId, CContactEntry& out) const;
    bool Contains(std::uint32_t contactId) const;
    // Contains, for scans that must tell contacts apart without a set of their ids:
    // the record slot (record position / record size) of a contact of the last load,
    // which no other contact of the map shares and which is below GetSlotCount();
    // kHeldWithoutSlot for a contact the map holds otherwise (set since the load);
    // kNotHeld when the map does not hold it.
    static constexpr std::int32_t kNotHeld = -2, kHeldWithoutSlot = -1;
    std::int32_t HeldSlot(std::uint32_t contactId) const;
    // HeldSlot of each of `count` ids, into `slots`.
    void HeldSlots(const std::uint32_t* ids, std::size_t count, std::int32_t* slots) const;
    std::size_t GetSlotCount() const { return slotIds_.size(); }
    bool RemoveKey(std::uint32_t contactId);
    void RemoveAll();

    // Takes the file image of a load (`owner` keeps `image` alive: a mapping of the
    // file or a copy) and the live records in it (id, position); the index must map
    // each of them to its position while they stay loaded. Remove an id from the map
    // before removing it from the index.
    void SetLoaded(std::shared_ptr<const void> owner, const std::uint8_t* image, std::size_t size,
                   std::vector<std::pair<std::uint32_t, std::int32_t>> records, const CContactIndex* index);
    // Keeps a decoded copy of a loaded record, so that the record can be rewritten on
    // disk without changing what the map holds.
    void Detach(std::uint32_t contactId);

    bool GetFirstContact(CContactEntry& out) override;
    bool GetNextContact(CContactEntry& out) override;
    int GetContactCount() override { return static_cast<int>(set_.size() + loadedCount_); }
    // Removes the entry under the contact's id; ends the walk in progress.
    bool RemoveContact(const CContactEntry& contact) override { return RemoveKey(contact.GetContactID()); }
    // A walk in the collection's order without decoding, for scans over many
    // contacts: `visit` gets a contact's record image (`entry` null) when it is a
    // record of the last load, else its entry (`image` null); the walk stops when
    // `visit` answers false. Does not move the collection's cursor.
    void ForEachContactView(
        const std::function<bool(const CContactEntry* entry, const std::uint8_t* image)>& visit) const;

private:
    // Whether `id` is one of the loaded records still in the map; gives its position.
    bool IsLoaded(std::uint32_t id, std::int32_t& position) const;
    void Decode(std::int32_t position, CContactEntry& out) const;
    // The id the image holds at `position` (inside the image), from the slot copy when
    // the record there was one of the load's live records.
    std::uint32_t StoredId(std::int32_t position) const;

    std::unordered_map<std::uint32_t, CContactEntry> set_;
    std::shared_ptr<const void> imageOwner_;
    const std::uint8_t* image_ = nullptr;
    std::size_t imageSize_ = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> loaded_;  // in file order
    // Per record slot of the image (position / record size): the id of the live record
    // loaded from it, 0 for the others. The ids of a loaded image never change (a record
    // is rewritten in place only under its own id), so this answers for the image
    // without reaching into it: 4 bytes a record instead of a cache miss per look-up.
    std::vector<std::uint32_t> slotIds_;
    std::unordered_set<std::uint32_t> hidden_;                    // loaded ids removed or set again since
    std::size_t loadedCount_ = 0;
    const CContactIndex* index_ = nullptr;
    // Whether the index held exactly the load's records, each at its record slot, when
    // they were set; true while its version is still `loadVersion_`.
    bool indexIsLoad_ = false;
    std::uint64_t loadVersion_ = 0;
    // The walk: the entries set one by one, then the loaded records.
    std::unordered_map<std::uint32_t, CContactEntry>::const_iterator setCursor_{};
    std::size_t loadedCursor_ = 0;
    bool walking_ = false;
};

class CContactsManager {
public:
    CContactsManager();
    ~CContactsManager();
    CContactsManager(const CContactsManager&) = delete;
    CContactsManager& operator=(const CContactsManager&) = delete;

    // The profile's data folder (set before Load), the group store that membership
    // changes and rebuilds use, the windows and the linked sources (null: none).
    void SetDataFolder(const std::string& folder) { folder_ = folder; }
    const std::string& GetDataFolder() const { return folder_; }
    void SetGroupsManager(CGroupsManager* groups) { groups_ = groups; }
    void SetListener(IContactStoreListener* listener);
    void SetLinkedSources(ILinkedContactSources* sources);
    ILinkedContactSources& GetLinkedSources() { return *sources_; }

    // Opens `fileName` in the data folder (created when missing) and indexes every
    // live record. A damaged record (no marker) is stepped over by the record size,
    // counted, and reported once; every live contact after it is indexed. Sets
    // ContactItemCount to the number of records. False (ContactItemCount 0) when the
    // file cannot be opened.
    bool Load(const std::string& fileName = CContactsFile::kFileName);
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // Damaged records met by the last Load.
    int GetDamagedRecordCount() const { return damaged_; }

    // Computes the entry's contact id and appends its record; false (nothing written)
    // for an id below 2 or one already stored. With `addToMapAndView` the map takes a
    // copy and the listener shows it (its answer is the result).
    bool AddContact(CContactEntry& entry, bool addToMapAndView);
    // The same for a block of new contacts (an import), with one write for the whole
    // block; neither the map nor the views take them. False, with nothing written or
    // indexed, when an entry's id is below 2, stored already or repeated in the block,
    // or when the append fails.
    bool AddContacts(const std::vector<CContactEntry*>& entries);
    // Rewrites the entry's record in place (the stored record must carry the marker
    // and the same id); with `updateMap` the map takes a copy.
    bool UpdateContact(CContactEntry& entry, bool updateMap);
    // Rewrites the contact's rows in the contact views.
    bool RefreshContactViews(CContactEntry entry);
    // Deletes the internal contacts a collection hands out (entries of external
    // sources are only dropped from the collection). Up to 10 one by one (each
    // removed from every group, the maps and the views), more by flagging them and
    // one Rebuild. Hands out no contact twice and ends after at most count + 1
    // rounds, whatever the collection's RemoveContact answers.
    void DeleteContacts(IQVRXContactCollection* contacts);
    // After a contact's record was flagged deleted by its caller: removes the id from
    // every group, the map and the index, and its rows from the views.
    void ForgetContact(std::uint32_t contactId);
    // Tells the views that a delete of contacts ended (item counts).
    void NotifyContactsDeleted();
    // After a bulk delete: prunes the member files, reloads groups.dat and the
    // contacts file, then lets the views refill. Reports the failing step; false.
    bool Rebuild();
    // Empties and unloads every group contacts view.
    void UnloadGroupViews();
    // Backs the contacts file up to contacts_fs2.bak, deletes it and loads an empty
    // one. True when the file was deleted and the new one loaded.
    bool DeleteAll();
    bool IsModified() const { return modified_; }
    // Retitles the custom-field columns of every contact view from Custom1Name to
    // Custom5Name (defaults "Custom 1" to "Custom 5").
    bool UpdateCustomFieldTitles();
    static std::vector<std::string> GetCustomFieldTitles();

    // The one look-up of a contact id across every source: the internal store (its
    // record re-read; the result is that of the re-read), then the loaded linked
    // folders, then the external sources (split sources only with `loadSubGroups`,
    // loading a sub-group that is not in memory).
    bool FindContactByID(std::uint32_t contactId, CContactEntry& out, bool loadSubGroups);
    // The same look-up (sub-groups not loaded) for a pass that needs only the number
    // a message goes to: an internal contact read from the bulk image gets only the
    // fields of its number (UnpackContactNumber), the others keep the values `out`
    // had; any other contact is read whole.
    bool FindContactNumber(std::uint32_t contactId, CContactEntry& out);

    // While a bulk read is open (nested opens count), FindContactByID reads internal
    // records from one read-only image of the contacts file taken at the first open,
    // not from the file once per contact. For passes that change no contact, such as
    // the expansion of a message's recipients.
    void BeginBulkRead();
    void EndBulkRead();
    class CBulkRead {
    public:
        explicit CBulkRead(CContactsManager& manager) : manager_(manager) { manager_.BeginBulkRead(); }
        ~CBulkRead() { manager_.EndBulkRead(); }
        CBulkRead(const CBulkRead&) = delete;
        CBulkRead& operator=(const CBulkRead&) = delete;

    private:
        CContactsManager& manager_;
    };

    // Whether the index holds the id.
    bool HasContact(std::uint32_t contactId) const { return index_.Contains(contactId); }
    // The ids of the index whose record at the indexed position carries the marker,
    // the same id and no deleted flag (one sequential read of the file).
    std::unordered_set<std::uint32_t> CollectLiveIds();

    CContactsFile& GetFile() { return file_; }
    CContactIndex& GetIndex() { return index_; }
    CContacts& GetContacts() { return contacts_; }

private:
    CContactsFile file_;
    std::string folder_;
    CContactIndex index_;
    CContacts contacts_;
    bool modified_ = false;
    int damaged_ = 0;
    CGroupsManager* groups_ = nullptr;
    IContactStoreListener* listener_;
    ILinkedContactSources* sources_;
    void DropBulkImage();
    // The record image at `position` in the bulk image; nullptr when no bulk read is
    // open or the image does not cover it. The caller checks marker and id.
    const std::uint8_t* BulkRecord(std::int32_t position) const;

    int bulkDepth_ = 0;
    // The image of the bulk reads: kept between them while it is a shared mapping,
    // which `bulkIdentity_` (device, inode; 0 for a copy) names.
    std::shared_ptr<const void> bulkOwner_;
    const std::uint8_t* bulkImage_ = nullptr;
    std::size_t bulkSize_ = 0;
    std::pair<std::uint64_t, std::uint64_t> bulkIdentity_{};
};

}  // namespace missivant
