#include "storage/GroupsFile.h"

#include <filesystem>
#include <system_error>

#include "platform/Bytes.h"
#include "storage/GroupEntryFile.h"

namespace missivant {

bool CGroupsFile::AddGroup(CGroupEntry& group) {
    const auto& record = group.ToRecord();
    std::int32_t position = -1;
    if (!Append(record.data(), record.size(), &position)) return false;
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
    if (position < 0) return false;
    CGroupEntry::Record record{};
    if (!ReadAt(record.data(), record.size(), position)) return false;
    if (!HasRecordMarker(record.data(), CGroupEntry::kMarkerOffset)) return false;
    if (group.GetGroupID() != 0 && GetU32(record.data() + CGroupEntry::kIdOffset) != group.GetGroupID())
        return false;
    group.FromRecord(record);
    return true;
}

bool CGroupsFile::UpdateGroup(CGroupEntry& group) {
    const std::int32_t position = group.GetFilePosition();
    if (position < 0) return false;
    CGroupEntry::Record stored{};
    if (!ReadAt(stored.data(), stored.size(), position)) return false;
    if (!HasRecordMarker(stored.data(), CGroupEntry::kMarkerOffset)) return false;
    if (GetU32(stored.data() + CGroupEntry::kIdOffset) != group.GetGroupID()) return false;
    const auto& record = group.ToRecord();
    return WriteAt(record.data(), record.size(), position);
}

int CGroupsFile::GetGroupCount() {
    return GetRecordCount(CGroupEntry::kRecordSize);
}

bool CGroupsFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "grpscmp.dat";
    spec.progressText = "Compacting Groups...";
    spec.recordSize = CGroupEntry::kRecordSize;
    spec.markerOffset = CGroupEntry::kMarkerOffset;
    spec.closeProgressOnCloseFailure = true;
    const std::filesystem::path folder = GetFolder();
    const KeepRecord keep = [&folder](std::uint8_t* record) {
        if (GetI32(record + CGroupEntry::kDeletedOffset) == 0) return true;
        // The group goes: so does its member file (a missing one is no failure).
        std::error_code ec;
        std::filesystem::remove(folder / GetGroupFileName(GetU32(record + CGroupEntry::kIdOffset)), ec);
        return false;
    };
    return CompactRecordFile(*this, spec, keep, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
