/*
 * Keeps a profile's contacts, groups and per-group member files, in two modes. Outside a run, each
 * call opens the files it needs. Between BeginRun and EndRun, contact and group lookups are
 * answered from a cache, and membership changes collect there until EndRun writes the groups that
 * changed. AddContact writes to disk at once in both modes and then adds the id to the cache,
 * while ListGroups and AdjustGroupMemberCount go to the groups file even during a run.
 */
#include "gateway/RecordFileContactStore.h"

#include <filesystem>
#include <system_error>

#include "storage/ContactEntry.h"
#include "storage/ContactsFile.h"
#include "storage/GroupEntry.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    return fs::is_regular_file(fs::path(folder) / name, ec);
}

// Finds the live group `groupId` in the open groups file.
bool FindLiveGroup(CGroupsFile& groups, std::uint32_t groupId, CGroupEntry& group) {
    // On success `group` is the record just read, which AdjustGroupMemberCount changes and hands
    // back to UpdateGroup. On false it may hold some other record, so callers must not use it.
    for (bool ok = groups.ReadFirstGroup(group); ok; ok = groups.ReadNextGroup(group)) {
        if (!group.IsDeleted() && group.GetGroupID() == groupId) return true;
    }
    return false;
}

}  // namespace

bool CRecordFileContactStore::HasContact(std::uint32_t contactId) {
    if (run_) return run_->contacts.count(contactId) != 0;
    CContactsFile contacts;
    if (!contacts.OpenExisting(folder_, CContactsFile::kFileName)) return false;
    CContactEntry entry;
    for (bool ok = contacts.GetFirstContact(entry); ok; ok = contacts.GetNextContact(entry)) {
        if (!entry.IsDeleted() && entry.GetContactID() == contactId) return true;
    }
    return false;
}

bool CRecordFileContactStore::AddContact(const std::string& mobileNumber, bool international) {
    CContactEntry entry;
    entry.SetMobileNumber(mobileNumber);
    entry.SetInternational(international);
    const std::uint32_t id = entry.UpdateContactID();
    // The id comes from the entry itself through UpdateContactID. Ids below 2 are refused, as is
    // one that a live contact already has.
    if (id < 2 || HasContact(id)) return false;
    CContactsFile contacts;
    if (!contacts.Open(folder_, CContactsFile::kFileName)) return false;
    const bool added = contacts.AddContact(entry);
    // Close stands first so that it runs even when the add failed; a failing close also makes the
    // result false.
    const bool ok = contacts.Close() && added;
    // Only after a successful write, so that the cache does not claim a contact the file lacks. A
    // second add giving the same id in this run is then refused.
    if (ok && run_) run_->contacts.insert(id);
    return ok;
}

bool CRecordFileContactStore::FindGroup(std::uint32_t groupId, std::string& name) {
    if (run_) {
        const auto it = run_->groups.find(groupId);
        if (it == run_->groups.end()) return false;
        name = it->second;
        return true;
    }
    CGroupsFile groups;
    if (!groups.OpenExisting(folder_, CGroupsFile::kFileName)) return false;
    CGroupEntry group;
    if (!FindLiveGroup(groups, groupId, group)) return false;
    name = group.GetName();
    return true;
}

bool CRecordFileContactStore::ListGroups(std::vector<CGroupChoice>& groups) {
    groups.clear();
    // No groups file means an empty list and success; a file that exists but cannot be opened is a
    // failure.
    if (!Exists(folder_, CGroupsFile::kFileName)) return true;
    CGroupsFile file;
    if (!file.OpenExisting(folder_, CGroupsFile::kFileName)) return false;
    const int records = file.GetGroupCount();
    int read = 0;
    CGroupEntry group;
    for (bool ok = file.ReadFirstGroup(group); ok; ok = file.ReadNextGroup(group)) {
        ++read;
        if (!group.IsDeleted()) groups.push_back({group.GetGroupID(), group.GetName()});
    }
    // Deleted records count as read too. If the file reports 5 records and the loop ends after 3,
    // the result is false, though `groups` keeps the live ones already found.
    return read == records;
}

bool CRecordFileContactStore::AdjustGroupMemberCount(std::uint32_t groupId, std::int32_t n, bool set) {
    CGroupsFile groups;
    if (!groups.OpenExisting(folder_, CGroupsFile::kFileName)) return false;
    CGroupEntry group;
    if (!FindLiveGroup(groups, groupId, group)) return false;
    // With `set` n is the new count, otherwise a difference: a count of 7 with n = -1 becomes 6.
    group.SetMemberCount(set ? n : group.GetMemberCount() + n);
    return groups.UpdateGroup(group);
}

bool CRecordFileContactStore::UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId,
                                                    bool add) {
    if (contactId < 2) return false;
    if (run_) {
        GroupMembers& members = RunMembers(groupId);
        if (add) {
            // Already a member: success, without marking the group as changed, so EndRun need not
            // write it for this call.
            if (!members.present.insert(contactId).second) return true;
            members.order.push_back(contactId);
        } else {
            if (members.present.erase(contactId) == 0) return true;
            // Makes WriteMembers rebuild the whole file, since appending cannot take a member out.
            members.removed = true;
        }
        members.changed = true;
        // True here means the change is held in the cache; the files follow in EndRun.
        return true;
    }
    const std::string name = GetGroupFileName(groupId);
    if (!Exists(folder_, name)) {
        if (!add) return true;  // no member file: nothing to remove
        CGroupEntryFile members;
        if (!members.Open(folder_, name)) return false;
        const bool appended = members.AddMember(contactId);
        if (!members.Close() || !appended) return false;
        // The file was just made with a single member, so the count is set to 1 rather than raised
        // by 1.
        AdjustGroupMemberCount(groupId, 1, true);
        return true;
    }
    if (add) {
        CGroupEntryFile members;
        if (!members.Open(folder_, name)) return false;
        CGroupMember member;
        // Looks through the whole file first, so adding an existing member changes neither the
        // file nor the count.
        for (bool ok = members.ReadFirstMember(member); ok; ok = members.ReadNextMember(member)) {
            if (member.GetContactID() == contactId) return true;
        }
        if (!members.AddMember(contactId)) return false;
        if (!members.Close()) return false;
        AdjustGroupMemberCount(groupId, 1, false);
        return true;
    }
    // Remove: copy every other member into grp<id>.tmp, then put it in the file's place.
    const std::string tempName = name.substr(0, name.rfind('.')) + ".tmp";
    CGroupEntryFile temp;
    if (!temp.Open(folder_, tempName, true)) return false;
    CGroupEntryFile members;
    if (!members.Open(folder_, name)) {
        temp.Close();
        return false;
    }
    bool found = false;
    bool copied = true;
    CGroupMember member;
    // Stops at the first member that cannot be copied; the test after the loop then gives up with
    // the member file as it was.
    for (bool ok = members.ReadFirstMember(member); ok && copied; ok = members.ReadNextMember(member)) {
        if (member.GetContactID() == contactId)
            found = true;
        else
            copied = temp.AddMember(member.GetContactID());
    }
    // Fetched while temp is still open, because the replacement needs the path after temp is
    // closed.
    const std::string tempPath = temp.GetName(true);
    if (!temp.Close() || !copied) {
        members.Close();
        return false;
    }
    if (!members.ReplaceWith(tempPath)) return false;
    // Lowered only if the contact was there: removing an absent contact from a group of 3 leaves
    // the count at 3.
    if (found) AdjustGroupMemberCount(groupId, -1, false);
    return true;
}

void CRecordFileContactStore::BeginRun() {
    // A run still open is dropped here together with its unwritten membership changes, so call
    // EndRun first to keep them.
    run_.reset();
    auto cache = std::make_unique<RunCache>();
    CContactsFile contacts;
    if (contacts.OpenExisting(folder_, CContactsFile::kFileName)) {
        CContactEntry entry;
        for (bool ok = contacts.GetFirstContact(entry); ok; ok = contacts.GetNextContact(entry))
            if (!entry.IsDeleted()) cache->contacts.insert(entry.GetContactID());
    }
    CGroupsFile groups;
    if (groups.OpenExisting(folder_, CGroupsFile::kFileName)) {
        CGroupEntry group;
        // try_emplace keeps the first live record of an id, matching FindLiveGroup, which also
        // stops at the first one.
        for (bool ok = groups.ReadFirstGroup(group); ok; ok = groups.ReadNextGroup(group))
            if (!group.IsDeleted()) cache->groups.try_emplace(group.GetGroupID(), group.GetName());
    }
    // Installed only once filled. A file that could not be opened leaves its part of the cache
    // empty, so lookups in the run find nothing there.
    run_ = std::move(cache);
}

void CRecordFileContactStore::EndRun() {
    if (!run_) return;
    // Taken out first: the writes below use the files, not the cache.
    const std::unique_ptr<RunCache> cache = std::move(run_);
    for (auto& [groupId, members] : cache->members)
        if (members.changed) WriteMembers(groupId, members);
}

CRecordFileContactStore::GroupMembers& CRecordFileContactStore::RunMembers(std::uint32_t groupId) {
    // Member files are loaded on the first change to a group, so a run reads only those of the
    // groups it touches.
    const auto found = run_->members.find(groupId);
    if (found != run_->members.end()) return found->second;
    GroupMembers& members = run_->members[groupId];
    CGroupEntryFile file;
    if (Exists(folder_, GetGroupFileName(groupId)) && file.OpenExisting(folder_, GetGroupFileName(groupId))) {
        CGroupMember member;
        for (bool ok = file.ReadFirstMember(member); ok; ok = file.ReadNextMember(member)) {
            members.order.push_back(member.GetContactID());
            members.present.insert(member.GetContactID());
        }
    }
    // Marks where the file's members end and this run's additions begin. With 3 loaded and 2
    // added, WriteMembers appends the entries at indexes 3 and 4. A missing file gives 0, so every
    // addition is written to a new one.
    members.persisted = members.order.size();
    return members;
}

bool CRecordFileContactStore::WriteMembers(std::uint32_t groupId, GroupMembers& members) {
    const std::string name = GetGroupFileName(groupId);
    if (!members.removed) {
        // Only additions: appended to the member file (made when missing).
        CGroupEntryFile file;
        if (!file.Open(folder_, name)) return false;
        bool ok = true;
        for (std::size_t i = members.persisted; i < members.order.size() && ok; ++i)
            ok = file.AddMember(members.order[i]);
        if (!file.Close() || !ok) return false;
    } else {
        // Removals: the members still present are copied into grp<id>.tmp, which then
        // takes the file's place.
        const std::string tempName = name.substr(0, name.rfind('.')) + ".tmp";
        CGroupEntryFile temp;
        if (!temp.Open(folder_, tempName, true)) return false;
        bool ok = true;
        for (std::size_t i = 0; i < members.order.size() && ok; ++i)
            if (members.present.count(members.order[i]) != 0) ok = temp.AddMember(members.order[i]);
        const std::string tempPath = temp.GetName(true);
        // The member file is opened only after the temporary one is complete and closed, so a
        // failure up to here leaves it unchanged.
        if (!temp.Close() || !ok) return false;
        CGroupEntryFile file;
        if (!file.Open(folder_, name)) return false;
        if (!file.ReplaceWith(tempPath)) return false;
    }
    // Sets the count to the number of distinct ids held instead of adjusting it, so a stored count
    // that had drifted is replaced, not carried along.
    return AdjustGroupMemberCount(groupId, static_cast<std::int32_t>(members.present.size()), true);
}

}  // namespace missivant
