// CGroupsFile: the record file groups.dat of a profile, one 72-byte record per group
// (layout in GroupEntry.h). Owned by the group store, open while a profile is open.
// Deleted groups stay flagged until compaction, which also deletes their member files.
#pragma once

#include <cstdint>

#include "storage/GroupEntry.h"
#include "storage/ISAMFile.h"

namespace missivant {

class CGroupsFile : public CISAMFile {
public:
    static constexpr const char* kFileName = "groups.dat";

    // Packs and appends the group and stores its record position in it.
    bool AddGroup(CGroupEntry& group);
    // Every record in file order, deleted ones included; false only when the read
    // fails (the marker is not tested).
    bool ReadFirstGroup(CGroupEntry& group);
    bool ReadNextGroup(CGroupEntry& group);
    // Re-reads the record at the group's position. False unless the marker is present
    // and, when the group carries an id (not 0), the record holds the same id.
    bool ReloadGroup(CGroupEntry& group);
    // Rewrites the record at the group's position, only when it carries the marker and
    // the group's id.
    bool UpdateGroup(CGroupEntry& group);
    // File size / 72.
    int GetGroupCount();

    // Drops every record whose deleted flag is set (copy "grpscmp.dat", progress
    // "Compacting Groups..."); the member file grp<id>.dat of each dropped group is
    // deleted from the file's folder. Closes the file on success.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);
};

}  // namespace missivant
