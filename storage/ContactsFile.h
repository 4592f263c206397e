// CContactsFile: the record file contacts_fs2.dat of a profile, one 836-byte record
// per contact (layout in ContactEntry.h). It is also a contact collection over the
// whole file, so that every contact can be handed to any consumer of contacts.
// Owned by the contacts store, opened while a profile is open. Deleted contacts stay
// in the file, flagged, until compaction.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"
#include "storage/ISAMFile.h"

namespace missivant {

class CContactsFile : public CISAMFile, public IQVRXContactCollection {
public:
    static constexpr const char* kFileName = "contacts_fs2.dat";

    // Packs and appends the entry and stores its record position in it; false when
    // its contact id is 0 (nothing is written) or the append fails.
    bool AddContact(CContactEntry& entry);
    // Packs the entries and appends their records with one write (an import's block
    // of new contacts), storing each one's record position in it; false, with nothing
    // written, when an entry's contact id is 0 or the append fails.
    bool AddContacts(const std::vector<CContactEntry*>& entries);

    // The walk over every record in file order, deleted ones included (consumers
    // skip them by the flag); false at the end, on a short read or a missing marker.
    bool GetFirstContact(CContactEntry& entry) override;
    bool GetNextContact(CContactEntry& entry) override;
    // File size / 836; 0 when the file is empty or not open. A walk in progress
    // is not disturbed.
    int GetContactCount() override;
    // The file drops contacts only through the deleted flag and compaction: does
    // nothing and gives false.
    bool RemoveContact(const CContactEntry& entry) override;

    // Rewrites the record at the entry's position, only when the record there carries
    // the marker and the entry's contact id.
    bool UpdateContact(CContactEntry& entry);
    // Re-reads the record at the entry's position into the entry. False unless the
    // marker is present and, when the entry carries a contact id (not 0), the record
    // holds the same id, so that a stale position never yields another contact.
    bool ReloadContact(CContactEntry& entry);

    // Drops every record whose deleted flag is set (copy "cntctcmp.dat", progress
    // "Compacting Contacts..."). Closes the file on success.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);

private:
    bool Unpack(bool ok, const CContactEntry::Record& record, std::int32_t position, CContactEntry& entry);
};

}  // namespace missivant
