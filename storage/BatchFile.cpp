/*
 * Reads and appends batch records through the CISAMFile base, one template serving both entry
 * forms. The entry type supplies the record size and the marker offset. An entry is unpacked only
 * after its marker is found, so a failed read leaves the caller's entry unchanged.
 */
#include "storage/BatchFile.h"

#include <array>

namespace missivant {

template <class Entry>
bool CBatchFile::Read(Entry& entry, bool first) {
    std::array<std::uint8_t, Entry::kRecordSize> image{};
    const bool ok = first ? ReadFirst(image.data(), image.size()) : ReadNext(image.data(), image.size());
    if (!ok || !HasRecordMarker(image.data(), Entry::kMarkerOffset)) return false;
    entry.FromRecord(image.data());
    return true;
}

bool CBatchFile::ReadFirstEntry(CBatchEntry& entry) {
    return Read(entry, true);
}
bool CBatchFile::ReadNextEntry(CBatchEntry& entry) {
    return Read(entry, false);
}
bool CBatchFile::ReadFirstEntryW(CBatchEntryW& entry) {
    return Read(entry, true);
}
bool CBatchFile::ReadNextEntryW(CBatchEntryW& entry) {
    return Read(entry, false);
}

// The entry is not const because ToRecord rebuilds the image inside it.
bool CBatchFile::AddEntry(CBatchEntry& entry) {
    return AppendRecord(entry.ToRecord(), CBatchEntry::kRecordSize);
}

bool CBatchFile::AddEntryW(CBatchEntryW& entry) {
    return AppendRecord(entry.ToRecord(), CBatchEntryW::kRecordSize);
}

}  // namespace missivant
