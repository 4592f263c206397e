/*
 * Converts template entries to fixed-size records and back, checking a stored record's marker
 * before its content reaches an entry. The file position kept in the entry ties the calls
 * together: adding and sequential reading set it, while updating and reloading refuse a negative
 * one. Compaction drops records, so a position obtained before it may afterwards point at another
 * template.
 */
#include "storage/TemplateFile.h"

#include "platform/Bytes.h"

namespace missivant {

bool CTemplateFile::AddTemplate(CTemplateEntry& entry) {
    if (entry.GetTemplateID() == 0) return false;
    // The text first: a record never points at a side file that was not written.
    if (entry.IsUnicode() && !entry.SaveUnicodeText(GetFolder())) return false;
    const auto& record = entry.ToRecord();
    std::int32_t position = -1;
    if (!AppendRecord(record.data(), record.size(), &position)) return false;
    // Set only after a successful append, so a failed one leaves the entry's earlier position in
    // place.
    entry.SetFilePosition(position);
    return true;
}

bool CTemplateFile::UpdateTemplate(CTemplateEntry& entry) {
    const std::int32_t position = entry.GetFilePosition();
    if (position < 0) return false;
    CTemplateEntry::Record stored{};
    if (!ReadAt(stored.data(), stored.size(), position)) return false;
    if (!HasRecordMarker(stored.data(), CTemplateEntry::kMarkerOffset)) return false;
    // Guards against overwriting another template: an entry with id 5 whose position now holds id
    // 7 is refused. The check comes before the side file is saved, so a refusal leaves the stored
    // text alone too.
    if (GetI32(stored.data() + CTemplateEntry::kIdOffset) != entry.GetTemplateID()) return false;
    if (entry.IsUnicode() && !entry.SaveUnicodeText(GetFolder())) return false;
    const auto& record = entry.ToRecord();
    return WriteAt(record.data(), record.size(), position);
}

bool CTemplateFile::Unpack(bool ok, const CTemplateEntry::Record& record, std::int32_t position,
                           CTemplateEntry& entry) {
    // A damaged record ends a caller's reading loop just as a failed read does;
    // CTemplateManager::Open reads raw records to get past it.
    if (!ok || !HasRecordMarker(record.data(), CTemplateEntry::kMarkerOffset)) return false;
    entry.FromRecord(record, GetFolder());
    entry.SetFilePosition(position);
    return true;
}

bool CTemplateFile::ReadFirstTemplate(CTemplateEntry& entry) {
    CTemplateEntry::Record record{};
    std::int32_t position = -1;
    const bool ok = ReadFirst(record.data(), record.size(), &position);
    return Unpack(ok, record, position, entry);
}

bool CTemplateFile::ReadNextTemplate(CTemplateEntry& entry) {
    CTemplateEntry::Record record{};
    std::int32_t position = -1;
    const bool ok = ReadNext(record.data(), record.size(), &position);
    return Unpack(ok, record, position, entry);
}

bool CTemplateFile::ReloadTemplate(CTemplateEntry& entry) {
    const std::int32_t position = entry.GetFilePosition();
    if (position < 0) return false;
    CTemplateEntry::Record record{};
    if (!ReadAt(record.data(), record.size(), position)) return false;
    if (!HasRecordMarker(record.data(), CTemplateEntry::kMarkerOffset)) return false;
    // An entry with id 0 takes whatever template stands at its position.
    if (entry.GetTemplateID() != 0 &&
        GetI32(record.data() + CTemplateEntry::kIdOffset) != entry.GetTemplateID())
        return false;
    entry.FromRecord(record, GetFolder());
    return true;
}

int CTemplateFile::GetTemplateCount() {
    // Deleted records are counted too, until Compact drops them.
    return GetRecordCount(CTemplateEntry::kRecordSize);
}

bool CTemplateFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "tmpltcmp.dat";
    spec.progressText = "Compacting Templates...";
    spec.recordSize = CTemplateEntry::kRecordSize;
    spec.markerOffset = CTemplateEntry::kMarkerOffset;
    spec.closeProgressOnCloseFailure = false;
    // Any nonzero flag drops the record, matching the live count in CTemplateManager::Open.
    const KeepRecord keep = [](std::uint8_t* record) {
        return GetI32(record + CTemplateEntry::kDeletedOffset) == 0;
    };
    return CompactRecordFile(*this, spec, keep, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
