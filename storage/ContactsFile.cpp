/*
 * Stores contacts as fixed-size records: entries are packed into record images on the way in, and
 * on the way out the record marker is checked before an entry is filled. The file position links
 * the two sides. Appends and walks leave it in the entry, and UpdateContact and ReloadContact go
 * back to the record through it, refusing a negative one. GetFirstContact starts the walk that
 * GetNextContact continues.
 */
#include "storage/ContactsFile.h"

#include <cstring>

#include "platform/Bytes.h"

namespace missivant {

bool CContactsFile::AddContact(CContactEntry& entry) {
    if (entry.GetContactID() == 0) return false;
    const auto& record = entry.ToRecord();
    std::int32_t position = -1;
    if (!AppendRecord(record.data(), record.size(), &position)) return false;
    entry.SetFilePosition(position);
    return true;
}

bool CContactsFile::AddContacts(const std::vector<CContactEntry*>& entries) {
    constexpr std::size_t size = CContactEntry::kRecordSize;
    std::vector<std::uint8_t> block(entries.size() * size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->GetContactID() == 0) return false;
        std::memcpy(block.data() + i * size, entries[i]->ToRecord().data(), size);
    }
    std::int32_t position = -1;
    if (!AppendRecords(block.data(), size, entries.size(), &position)) return false;
    // AppendRecords gives one position, that of the first record, and the others follow at the
    // record size: when the first is at 1672, the entries get 1672, 2508, 3344 and so on.
    for (CContactEntry* entry : entries) {
        entry->SetFilePosition(position);
        position += static_cast<std::int32_t>(size);
    }
    return true;
}

bool CContactsFile::Unpack(bool ok, const CContactEntry::Record& record, std::int32_t position,
                           CContactEntry& entry) {
    // A failed read and a missing marker both leave the entry as it was, so a walk that ends keeps
    // the last contact in it.
    if (!ok || !HasRecordMarker(record.data(), CContactEntry::kMarkerOffset)) return false;
    entry.FromRecord(record);
    entry.SetFilePosition(position);
    return true;
}

bool CContactsFile::GetFirstContact(CContactEntry& entry) {
    CContactEntry::Record record{};
    std::int32_t position = -1;
    const bool ok = ReadFirst(record.data(), record.size(), &position);
    return Unpack(ok, record, position, entry);
}

bool CContactsFile::GetNextContact(CContactEntry& entry) {
    CContactEntry::Record record{};
    std::int32_t position = -1;
    const bool ok = ReadNext(record.data(), record.size(), &position);
    return Unpack(ok, record, position, entry);
}

int CContactsFile::GetContactCount() {
    if (!IsOpen()) return 0;
    // The size is taken at the end of the stream: keep the place of a walk.
    const std::int32_t here = Tell();
    const int count = GetRecordCount(CContactEntry::kRecordSize);
    if (here >= 0) Seek(here);
    return count;
}

bool CContactsFile::RemoveContact(const CContactEntry&) {
    return false;
}

bool CContactsFile::UpdateContact(CContactEntry& entry) {
    if (entry.GetFilePosition() < 0) return false;
    const auto& record = entry.ToRecord();
    return RewriteRecordInPlace(*this, record.data(), record.size(), entry.GetFilePosition(),
                                CContactEntry::kMarkerOffset);
}

bool CContactsFile::ReloadContact(CContactEntry& entry) {
    const std::int32_t position = entry.GetFilePosition();
    if (position < 0) return false;
    CContactEntry::Record record{};
    if (!ReadAt(record.data(), record.size(), position)) return false;
    if (!HasRecordMarker(record.data(), CContactEntry::kMarkerOffset)) return false;
    // The id is compared in the raw bytes, where it stands first, before anything is unpacked, so
    // a mismatch leaves the entry unchanged.
    if (entry.GetContactID() != 0 && GetU32(record.data()) != entry.GetContactID()) return false;
    entry.FromRecord(record);
    return true;
}

bool CContactsFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "cntctcmp.dat";
    spec.progressText = "Compacting Contacts...";
    spec.recordSize = CContactEntry::kRecordSize;
    spec.markerOffset = CContactEntry::kMarkerOffset;
    spec.closeProgressOnCloseFailure = false;
    // The flag is read straight from the record bytes without unpacking an entry. Any value other
    // than 0 counts as deleted, not just 1.
    const KeepRecord keep = [](std::uint8_t* record) {
        return GetI32(record + CContactEntry::kDeletedOffset) == 0;
    };
    return CompactRecordFile(*this, spec, keep, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
