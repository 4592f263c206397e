/*
 * Stores groups as fixed records that are found again by the position kept in each entry. Adding
 * and scanning set that position; reloading and updating rely on it and check the stored record
 * before they trust it. Compaction shifts the records, so the entries must be read again
 * afterwards.
 */
#include "storage/GroupsFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Bytes.h"
#include "storage/GroupEntryFile.h"

namespace missivant {

bool CGroupsFile::AddGroup(CGroupEntry& group) {
    const auto& record = group.ToRecord();
    std::int32_t position = -1;
    if (!AppendRecord(record.data(), record.size(), &position)) return false;
    group.SetFilePosition(position);
    return true;
}

bool CGroupsFile::ReadFirstGroup(CGroupEntry& group) {
    CGroupEntry::Record record{};
    std::int32_t position = -1;
    if (!ReadFirst(record.data(), record.size(), &position)) return false;
    group.FromRecord(record);
    group.SetFilePosition(position);
    return true;
}

bool CGroupsFile::ReadNextGroup(CGroupEntry& group) {
    CGroupEntry::Record record{};
    std::int32_t position = -1;
    if (!ReadNext(record.data(), record.size(), &position)) return false;
    group.FromRecord(record);
    group.SetFilePosition(position);
    return true;
}

bool CGroupsFile::ReloadGroup(CGroupEntry& group) {
    const std::int32_t position = group.GetFilePosition();
    // Position 0 is the first record, so only a negative one is refused here.
    if (position < 0) return false;
    CGroupEntry::Record record{};
    // This also moves the sequential position: a ReadNextGroup after it goes on behind the
    // reloaded record.
    if (!ReadAt(record.data(), record.size(), position)) return false;
    if (!HasRecordMarker(record.data(), CGroupEntry::kMarkerOffset)) return false;
    // An entry with id 0 takes whatever marked record stands at its position.
    if (group.GetGroupID() != 0 && GetU32(record.data() + CGroupEntry::kIdOffset) != group.GetGroupID())
        return false;
    group.FromRecord(record);
    return true;
}

bool CGroupsFile::UpdateGroup(CGroupEntry& group) {
    if (group.GetFilePosition() < 0) return false;
    // Trims the name in the group even if the rewrite is then refused.
    const auto& record = group.ToRecord();
    return RewriteRecordInPlace(*this, record.data(), record.size(), group.GetFilePosition(),
                                CGroupEntry::kMarkerOffset);
}

int CGroupsFile::GetGroupCount() {
    // A torn tail is not counted: 150 bytes give 2. Taking the size moves the sequential position
    // to the end, so a count in the middle of a scan ends that scan.
    return GetRecordCount(CGroupEntry::kRecordSize);
}

bool CGroupsFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "grpscmp.dat";
    spec.progressText = "Compacting Groups...";
    spec.recordSize = CGroupEntry::kRecordSize;
    spec.markerOffset = CGroupEntry::kMarkerOffset;
    spec.closeProgressOnCloseFailure = true;
    // The member files of dropped groups go only once the copy is in place, so a
    // compaction that fails leaves every group as it was; a kill in between is
    // finished by the next open of the file.
    spec.sideFiles = CompactionSpec::SideFiles::GroupMembers;
    // Lets the engine spare the member file of a dropped id that a kept record still carries.
    spec.keyOffset = CGroupEntry::kIdOffset;
    std::vector<std::uint32_t> dropped;
    // Runs once per record during the copy and only notes the ids. A record without its marker
    // stops the run before the replacement, so no member file is deleted and the file stays open.
    const KeepRecord keep = [&dropped](std::uint8_t* record) {
        if (GetI32(record + CGroupEntry::kDeletedOffset) == 0) return true;
        dropped.push_back(GetU32(record + CGroupEntry::kIdOffset));
        return false;
    };
    return CompactRecordFile(*this, spec, keep, totalCount, keptCount, closeProgress, &dropped);
}

}  // namespace missivant
