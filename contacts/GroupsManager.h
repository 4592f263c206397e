// CGroupsManager: the group store of the open profile. It holds groups.dat
// (exclusively, while the profile is open), the map CGroups of the live groups, the
// member file in use and the last group id handed out, and owns every operation on
// the member files grp<id>.dat (one 8-byte record per member contact id).
//
// Group ids are never reused: LastUsedGroupID (settings) is raised and saved
// whenever an id is handed out or a higher one is found in groups.dat.
//
// Member files are rewritten only through grp<id>.tmp and CISAMFile::ReplaceWith
// (atomic rename, the old content kept as grp<id>.bak); a rewrite that fails leaves
// the member file as it was. A group's member count is a stored number, changed only
// after its member file was replaced, and after a bulk change it is the number of
// records written.
//
// Used on the UI thread only; no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contacts/Collections.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"

namespace missivant {

class CContactsManager;
class IContactStoreListener;
class IGroupDialogs;

// Group id -> group; also a collection over its groups (in map order).
class CGroups final : public IQVRXGroupCollection {
public:
    void SetGroup(const CGroupEntry& group) { map_[group.GetGroupID()] = group; }
    bool Lookup(std::uint32_t groupId, CGroupEntry& out) const;
    const CGroupEntry* Find(std::uint32_t groupId) const;
    bool Contains(std::uint32_t groupId) const { return map_.count(groupId) != 0; }
    bool RemoveKey(std::uint32_t groupId);
    void RemoveAll();
    // The groups sorted by id (a stable order for copies and lists).
    std::vector<CGroupEntry> GetAll() const;

    bool GetFirstGroup(CGroupEntry& out) override;
    bool GetNextGroup(CGroupEntry& out) override;
    int GetGroupCount() override { return static_cast<int>(map_.size()); }

private:
    std::unordered_map<std::uint32_t, CGroupEntry> map_;
    std::unordered_map<std::uint32_t, CGroupEntry>::const_iterator cursor_{};
    bool walking_ = false;
};

class CGroupsManager {
public:
    // Stored group names keep at most this many bytes.
    static constexpr std::size_t kMaxNameBytes = 49;

    CGroupsManager();
    ~CGroupsManager();
    CGroupsManager(const CGroupsManager&) = delete;
    CGroupsManager& operator=(const CGroupsManager&) = delete;

    void SetDataFolder(const std::string& folder) { folder_ = folder; }
    const std::string& GetDataFolder() const { return folder_; }
    void SetContactsManager(CContactsManager* contacts) { contacts_ = contacts; }
    void SetListener(IContactStoreListener* listener);
    void SetDialogs(IGroupDialogs* dialogs);

    // Opens `fileName` in the data folder (created when missing) and takes every live
    // group into the map; raises (and saves) LastUsedGroupID to the highest id in the
    // file, deleted groups included.
    bool Load(const std::string& fileName = CGroupsFile::kFileName);
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The next group id; LastUsedGroupID is raised to it and saved.
    std::uint32_t NextGroupID();
    std::uint32_t GetLastGroupID() const { return nextGroupId_; }

    // Appends the group's record and takes it into the map; false when the id is live
    // already or 0, or the append fails. The views are told; a view that cannot take
    // the row is a warning, not a failure.
    bool AddGroup(CGroupEntry& group);
    // Rewrites the group's record in place (marker and id checked), then the map.
    bool UpdateGroup(CGroupEntry& group);
    // Flags the group's record deleted, deletes its member file and drops it from the
    // map; true when it was there.
    bool DeleteGroupRecord(CGroupEntry& group);
    // The first live group whose name equals `name` ignoring case (UTF-8).
    bool FindGroupByName(const std::string& name, CGroupEntry& out) const;
    // Runs the group dialog for a new group; `out` becomes the created group on OK.
    CGroupEntry& NewGroupDialog(CGroupEntry& out, bool hideImport, bool disableAddNew, bool nameOnly);
    // Runs the group dialog on a group and stores the result. Empty on success or
    // cancel, else the text the caller shows (warning icon).
    std::string EditGroup(std::uint32_t groupId);
    // Flags every live member contact deleted (contacts also in other groups too);
    // with `rebuild` the contact store then prunes and reloads.
    void DeleteGroupContacts(std::uint32_t groupId, bool rebuild);
    // Deletes a group (with its contacts when asked), after asking when `confirm`.
    // True when the user declined or the group's record was deleted; false when that
    // failed.
    bool DeleteGroup(CGroupEntry* group, bool withContacts, bool confirm, bool noRebuild);
    CGroups& GetGroups() { return groups_; }
    // Every record of groups.dat in file order, deleted ones included; false when the
    // file is not open.
    bool ReadGroupRecords(std::vector<CGroupEntry>& out);

    // --- membership ---------------------------------------------------------------
    // "grp<id>.dat", with the data folder in front when asked.
    std::string GetGroupFileName(std::uint32_t groupId, bool withFolder) const;
    // False for an id below 2, without a member file or when it cannot be opened.
    bool IsContactInGroup(std::uint32_t groupId, std::uint32_t contactId);
    // Adds (a member already there is left alone) or removes one member, keeping the
    // member count; true on success, also for removing a contact that was no member.
    // Ids below 2 are refused.
    bool UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add);
    // Adds or removes every contact of a collection in one rewrite. `changeCount` is
    // raised (adding: per contact handed out) or lowered (removing: per member taken
    // out) only when the rewrite succeeded; the member count becomes the number of
    // members written.
    bool UpdateGroupMembershipBulk(std::uint32_t groupId, IQVRXContactCollection* contacts, bool add,
                                   int& changeCount);
    // A run of many single changes (the inbox rules over a whole Inbox): until
    // EndMembershipRun each group's members are read once and kept in memory, so a
    // change costs the same whatever the group's size. Additions are appended at
    // once; a group that lost members is rewritten once, at the end, and its count
    // set to the members written. Runs do not nest.
    void BeginMembershipRun();
    // Writes what the run kept back; false when a group could not be rewritten (its
    // member file is then as it was before the run's removals).
    bool EndMembershipRun();
    // Removes the contact from every live group that holds it; true when every
    // removal succeeded.
    bool RemoveContactFromAllGroups(std::uint32_t contactId);
    // Sets (or adds `n` to) the member count of a live group's record; the map takes
    // the entry and the Groups view its row.
    bool AdjustGroupMemberCount(std::uint32_t groupId, std::int32_t n, bool set);
    // The member count of the live group's record; 0 when none can be read.
    std::int32_t GetGroupMemberCount(std::uint32_t groupId);
    // The store's one member file (created when missing; emptied with `truncate`).
    bool OpenMemberFile(const std::string& fileName, bool truncate);
    bool CloseMemberFile();
    bool AppendMember(CGroupMember member);
    // Drops from every member file the members whose contact is not live (after a
    // bulk delete), and sets each count to the members kept. False when any member
    // file could not be rewritten. The map is not updated (callers reload).
    bool PruneMembers();
    // Writes a whole member list (ids[start, start + count)) for a new group of that
    // name (or the existing group of that name ignoring case, when allowed). The member
    // file is written through the temporary file; on any failure the old member file
    // and record stay as they were. `entry` must be new (id 0).
    bool SaveGroup(const std::string& name, CGroupEntry& entry, bool allowExisting,
                   const std::vector<std::uint32_t>* ids, int start, int count);
    // The member ids of a group's member file in file order; false when it cannot be
    // read (no file: true, none).
    bool ReadMemberIds(std::uint32_t groupId, std::vector<std::uint32_t>& ids);
    // Replaces a group's whole member file with `ids` (through grp<id>.tmp); on
    // failure the member file is left as it was. The member count is not touched.
    bool ReplaceMembers(std::uint32_t groupId, const std::vector<std::uint32_t>& ids);
    // Splits every group of more than `maximumSize` members (groups made while
    // splitting are not split again), after finishing a split a stop left half done.
    // False when a group could not be split.
    bool SplitGroups(int maximumSize);
    // Splits one group: the parts after the first become new groups named
    // "<name>_<n>" (shortened to fit, unique ignoring case), made first; the group
    // itself keeps its first `maximumSize` members, trimmed last. Before the first
    // part is made, the plan (the members, the part ids and names) is saved as
    // kSplitPlanName, and it is removed only after the trim, so a split stopped
    // half-way is finished by ResumeSplit with the same parts. On failure nothing of
    // the group changes, the parts made are removed and the failure is reported.
    bool SplitGroup(CGroupEntry group, int maximumSize);
    // Finishes the split a stop left in progress (the plan file is there): the parts
    // not made yet are made, those made are written again, the group is trimmed and
    // the plan removed. True when no plan was left or the split was finished. A plan
    // whose group is gone is dropped.
    bool ResumeSplit();
    // Brings the groups in line with the files after a stop between two writes (a
    // delete flagged contacts but did not prune them; a member file was written but
    // not its count): finishes a split in progress, drops from every live group's
    // member file the members `isLive` refuses, and sets every count that differs
    // from the number of members. Member files are rewritten only when they lose a
    // member. False when a member file or record could not be rewritten.
    bool RepairGroups(const std::function<bool(std::uint32_t contactId)>& isLive);
    static constexpr const char* kSplitPlanName = "groups.split";
    // A part name: `name` with `suffix` appended, the name cut (on a character
    // boundary) so that both fit kMaxNameBytes.
    static std::string FitName(const std::string& name, const std::string& suffix);

    // Test seam: called before each member record is appended by a rewrite, a save
    // or a split; answering false makes that append fail.
    void SetAppendHook(std::function<bool(std::uint32_t contactId)> hook) { appendHook_ = std::move(hook); }

private:
    // A group's members as a run keeps them: in file order, plus the set of those
    // still members (a removed one stays in `order` until the group is rewritten).
    struct RunMembers {
        std::vector<std::uint32_t> order;
        std::unordered_set<std::uint32_t> members;
        bool rewrite = false;  // members were removed: written at the end of the run
    };
    bool UpdateMembershipInRun(std::uint32_t groupId, std::uint32_t contactId, bool add);
    bool Append(CGroupEntryFile& file, std::uint32_t contactId);
    bool MemberFileExists(std::uint32_t groupId) const;
    bool ReadMembers(std::uint32_t groupId, std::vector<std::uint32_t>& ids);
    // Writes `ids` into grp<id>.tmp and puts it in the place of grp<id>.dat (created
    // when missing). On failure the member file is untouched and the temporary gone.
    bool WriteMemberFile(std::uint32_t groupId, const std::vector<std::uint32_t>& ids, std::size_t start,
                         std::size_t count);
    // Puts grp<id>.bak back after a failed record update.
    void RestoreMemberFile(std::uint32_t groupId, bool hadFile);
    // A split as saved before its first part is made. In the file every number is 32
    // bits little-endian, one after the other:
    //   group id, part size, part count n,
    //   n times: part group id, name length L (at most kMaxNameBytes), L bytes of name,
    //   member count m, m member contact ids (file order).
    // The file is written whole (WriteFileAtomic); one that does not read exactly so is
    // dropped.
    struct SplitPlan {
        std::uint32_t groupId = 0;
        std::uint32_t size = 0;
        std::vector<std::pair<std::uint32_t, std::string>> parts;  // id, name; part 1 onwards
        std::vector<std::uint32_t> members;                        // the group's, in file order
    };
    std::string SplitPlanPath() const;
    bool SaveSplitPlan(const SplitPlan& plan) const;
    bool LoadSplitPlan(SplitPlan& plan) const;
    void RemoveSplitPlan() const;
    // Makes (or writes again) the parts and trims the group, then removes the plan.
    // With `undo`, a failure removes the parts this call made and the plan.
    bool CarryOutSplit(const SplitPlan& plan, bool undo);
    std::string UniquePartName(const std::string& name, int part,
                               const std::vector<std::string>& taken) const;

    CGroupsFile file_;
    CGroupEntryFile memberFile_;
    CGroups groups_;
    std::uint32_t nextGroupId_ = 0;
    std::string folder_;
    CContactsManager* contacts_ = nullptr;
    IContactStoreListener* listener_;
    IGroupDialogs* dialogs_;
    std::function<bool(std::uint32_t)> appendHook_;
    bool inRun_ = false;
    std::unordered_map<std::uint32_t, RunMembers> run_;
};

}  // namespace missivant
