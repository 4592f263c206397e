/*
 * Adds a marker test to the base file's sequential reads and uses the message id to guard rewrites
 * and reloads. Reads and appends give out a record's position, which updates and reloads take
 * back. Compaction moves records, so positions from before it no longer hold.
 */
#include "storage/FolderRecordFile.h"

#include <cstring>
#include <vector>

#include "platform/Bytes.h"
#include "storage/FileUtils.h"

namespace missivant {

bool CFolderRecordFile::ReadFirstRecord(std::uint8_t* image, std::int32_t* position) {
    // A missing marker gives false only after the image is filled and the file has moved past the
    // record.
    return ReadFirst(image, recordSize_, position) && HasRecordMarker(image, markerOffset_);
}

bool CFolderRecordFile::ReadNextRecord(std::uint8_t* image, std::int32_t* position) {
    return ReadNext(image, recordSize_, position) && HasRecordMarker(image, markerOffset_);
}

bool CFolderRecordFile::AddRecord(const std::uint8_t* image, std::int32_t* position) {
    return AppendRecord(image, recordSize_, position);
}

bool CFolderRecordFile::UpdateRecord(const std::uint8_t* image, std::int32_t position) {
    return RewriteRecordInPlace(*this, image, recordSize_, position, markerOffset_);
}

bool CFolderRecordFile::ReloadRecord(std::uint8_t* image, std::int32_t position, std::int32_t messageId) {
    std::memset(image, 0, recordSize_);
    if (!ReadAt(image, recordSize_, position)) return false;
    if (reloadChecksMarker_ && !HasRecordMarker(image, markerOffset_)) return false;
    // An old position can hold another message: once the first of two records is compacted away,
    // the second sits at 0.
    return GetI32(image) == messageId;
}

bool CFolderRecordFile::CompactFolder(const CompactionSpec& spec,
                                      const std::function<DropDecision(const std::uint8_t* image)>& decide,
                                      std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    // Remember whose side files go; the engine deletes them once the copy is in place
    // (and the next open finishes that, should a kill come in between).
    std::vector<std::uint32_t> sideFileOwners;
    const KeepRecord keep = [&](std::uint8_t* record) {
        const DropDecision decision = decide(record);
        if (decision.drop && decision.deleteSideFiles) sideFileOwners.push_back(GetU32(record));
        return !decision.drop;
    };
    CompactionSpec withSideFiles = spec;
    withSideFiles.sideFiles = CompactionSpec::SideFiles::Message;
    // Must name the same field that the callback collects: the engine compares it in kept records
    // and spares files still in use. If id 7 is dropped once and kept once, its files stay.
    withSideFiles.keyOffset = 0;
    return CompactRecordFile(*this, withSideFiles, keep, totalCount, keptCount, closeProgress,
                             &sideFileOwners);
}

}  // namespace missivant
