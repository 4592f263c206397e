/*
 * Keeps group records in a file with a copy of the live ones in the map groups_, and the members
 * of a group as a list of contact ids in a file of its own. Load fills the map and the id counter,
 * so it comes before other calls. A change to a record goes to the file first and then to the map;
 * callers or helpers then tell the listener. Member lists are mostly rewritten whole through a
 * temporary file. A split of large groups is written down as a plan first, so that ResumeSplit can
 * finish it after a stop.
 */
#include "contacts/GroupsManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "contacts/ContactsManager.h"
#include "contacts/GroupDialogs.h"
#include "contacts/StoreListener.h"
#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

class CNullDialogs final : public IGroupDialogs {};

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerCaseUtf8(a) == LowerCaseUtf8(b);
}

// Raises LastUsedGroupID to `id` and saves the settings at once, so that an id is
// never handed out twice, even after a crash and a compaction.
void RaiseLastUsedGroupID(std::uint32_t id) {
    auto& settings = GetSettingsFile();
    // The stored value can only rise; an id at or below it costs no write.
    if (static_cast<std::uint32_t>(settings.GetInt(settings_keys::kLastUsedGroupID)) >= id) return;
    settings.SetInt(settings_keys::kLastUsedGroupID, static_cast<std::int32_t>(id));
    settings.Save(false);
}

// Returns false so that a failing step can report and return in one statement.
bool ReportSplitFailure(const std::string& name) {
    MessageBoxes().Show("Error. Unable to update/create Group: " + name, BoxIcon::Warning);
    return false;
}

// Cuts at the last dot. A name without one is kept whole, because substr then runs to the end.
std::string TempNameOf(const std::string& memberFileName) {
    return memberFileName.substr(0, memberFileName.rfind('.')) + ".tmp";
}

}  // namespace

IGroupDialogs& NullGroupDialogs() {
    static CNullDialogs dialogs;
    return dialogs;
}

// --- CGroups --------------------------------------------------------------------

bool CGroups::Lookup(std::uint32_t groupId, CGroupEntry& out) const {
    const CGroupEntry* found = Find(groupId);
    if (!found) return false;
    out = *found;
    return true;
}

// The pointer leads into map_ and is good only while the group stays there. Lookup hands out a
// copy instead.
const CGroupEntry* CGroups::Find(std::uint32_t groupId) const {
    const auto it = map_.find(groupId);
    return it == map_.end() ? nullptr : &it->second;
}

bool CGroups::RemoveKey(std::uint32_t groupId) {
    // Erasing may invalidate cursor_, so a walk in progress ends here: GetNextGroup returns false
    // until GetFirstGroup starts a new one.
    walking_ = false;
    return map_.erase(groupId) != 0;
}

void CGroups::RemoveAll() {
    walking_ = false;
    map_.clear();
}

// Returns copies in id order. Callers can therefore change the map while they go through the list,
// and searches over it give the same result from run to run.
std::vector<CGroupEntry> CGroups::GetAll() const {
    std::vector<CGroupEntry> all;
    all.reserve(map_.size());
    for (const auto& [id, group] : map_) all.push_back(group);
    std::sort(all.begin(), all.end(),
              [](const CGroupEntry& a, const CGroupEntry& b) { return a.GetGroupID() < b.GetGroupID(); });
    return all;
}

bool CGroups::GetFirstGroup(CGroupEntry& out) {
    cursor_ = map_.begin();
    walking_ = true;
    return GetNextGroup(out);
}

bool CGroups::GetNextGroup(CGroupEntry& out) {
    if (!walking_ || cursor_ == map_.end()) {
        walking_ = false;
        return false;
    }
    out = cursor_->second;
    ++cursor_;
    return true;
}

// --- CGroupsManager: the store ----------------------------------------------------

CGroupsManager::CGroupsManager() : listener_(&NullContactStoreListener()), dialogs_(&NullGroupDialogs()) {}

CGroupsManager::~CGroupsManager() {
    memberFile_.Close();
    file_.Close();
}

// A null pointer brings back the do-nothing listener, which is why the calls through listener_
// need no null check.
void CGroupsManager::SetListener(IContactStoreListener* listener) {
    listener_ = listener ? listener : &NullContactStoreListener();
}

void CGroupsManager::SetDialogs(IGroupDialogs* dialogs) {
    dialogs_ = dialogs ? dialogs : &NullGroupDialogs();
}

// The map is emptied before the file is opened, so a failed open leaves no groups from an earlier
// load. A file that is already open is read again without being reopened.
bool CGroupsManager::Load(const std::string& fileName) {
    groups_.RemoveAll();
    auto& settings = GetSettingsFile();
    nextGroupId_ = static_cast<std::uint32_t>(settings.GetInt(settings_keys::kLastUsedGroupID));
    if (!file_.IsOpen() && !file_.Open(folder_, fileName)) return false;
    std::vector<CGroupEntry> records;
    ReadGroupRecords(records);
    std::uint32_t highest = 0;
    for (const CGroupEntry& group : records) {
        if (!group.IsDeleted()) groups_.SetGroup(group);
        // Deleted records count as well, so that their ids are not given to new groups. With 7 in
        // the settings and records 3 and 9, 9 being deleted, the counter becomes 9 and the next
        // group gets 10.
        highest = std::max(highest, group.GetGroupID());
    }
    RaiseLastUsedGroupID(highest);
    nextGroupId_ = static_cast<std::uint32_t>(settings.GetInt(settings_keys::kLastUsedGroupID));
    return true;
}

bool CGroupsManager::Close() {
    memberFile_.Close();
    return file_.Close();
}

// The id is saved as used before the caller gets it. One that is then not needed is lost and not
// handed out again.
std::uint32_t CGroupsManager::NextGroupID() {
    ++nextGroupId_;
    RaiseLastUsedGroupID(nextGroupId_);
    return nextGroupId_;
}

// Gives the deleted records too, so callers filter them. The whole file is read before anything is
// returned, which lets a caller update records while it walks the list. False means that the file
// is not open.
bool CGroupsManager::ReadGroupRecords(std::vector<CGroupEntry>& out) {
    out.clear();
    if (!file_.IsOpen()) return false;
    CGroupEntry group;
    for (bool ok = file_.ReadFirstGroup(group); ok; ok = file_.ReadNextGroup(group)) out.push_back(group);
    return true;
}

// Needs an id that is neither 0 nor in the map. The caller's entry is changed as well: its name
// comes back trimmed and cut.
bool CGroupsManager::AddGroup(CGroupEntry& group) {
    if (group.GetGroupID() == 0 || groups_.Contains(group.GetGroupID())) return false;
    group.SetName(FitName(TrimBlanks(group.GetName()), ""));  // the map holds what the file holds
    if (!file_.AddGroup(group)) return false;
    groups_.SetGroup(group);
    RaiseLastUsedGroupID(group.GetGroupID());
    // The group is stored by now, so a view that cannot follow leads to a warning and not to a
    // failure.
    if (!listener_->GroupAdded(group))
        MessageBoxes().Show("Warning. Unable to update the Group view.", BoxIcon::Warning);
    return true;
}

// Doesn't notify the listener; callers do that once their whole change is done.
bool CGroupsManager::UpdateGroup(CGroupEntry& group) {
    group.SetName(FitName(TrimBlanks(group.GetName()), ""));
    if (!file_.UpdateGroup(group)) return false;
    groups_.SetGroup(group);
    return true;
}

bool CGroupsManager::DeleteGroupRecord(CGroupEntry& group) {
    // The deleted mark is set on the record as the file has it, so outdated fields in the caller's
    // copy are not written back.
    CGroupEntry stored = group;
    if (!file_.ReloadGroup(stored)) return false;
    stored.SetDeleted(true);
    if (!file_.UpdateGroup(stored)) return false;
    std::error_code ec;
    // The member file goes only after the record is marked as deleted. The other way round, a
    // failed update would leave a live group without its members.
    fs::remove(GetGroupFileName(group.GetGroupID(), true), ec);
    return groups_.RemoveKey(group.GetGroupID());
}

// Case is ignored, but the name is not trimmed or cut here, so callers pass it through FitName
// first to match what is stored. If two names match, the lower id wins.
bool CGroupsManager::FindGroupByName(const std::string& name, CGroupEntry& out) const {
    const std::string wanted = LowerCaseUtf8(name);
    for (const CGroupEntry& group : groups_.GetAll()) {
        if (LowerCaseUtf8(group.GetName()) == wanted) {
            out = group;
            return true;
        }
    }
    return false;
}

CGroupEntry& CGroupsManager::NewGroupDialog(CGroupEntry& out, bool hideImport, bool disableAddNew,
                                            bool nameOnly) {
    // The reset makes a cancelled dialog recognizable: the entry then has no id.
    out = CGroupEntry();
    CGroupEntry created;
    if (dialogs_->RunNewGroup(created, hideImport, disableAddNew, nameOnly)) out = created;
    return out;
}

// Returns the message to show. An empty string stands for success and also for a cancelled dialog.
std::string CGroupsManager::EditGroup(std::uint32_t groupId) {
    if (!listener_->HasNavigationTree()) return "Unable to get handle to the Tree Ctrl.";
    CGroupEntry group;
    if (!groups_.Lookup(groupId, group)) return "Warning. Unable to locate the selected Group.";
    const CEditGroupResult result = dialogs_->RunEditGroup(group);
    if (!result.ok) return {};
    if (!UpdateGroup(group)) return "Missivant was unable to update this Group.";
    // When a contact was edited too, a full rebuild of the groups takes the place of the two
    // notices for a single group below.
    if (result.contactEdited) {
        if (!listener_->GroupsRebuilt()) return "Warning. Unable to re-load the Groups.";
        return {};
    }
    listener_->GroupChanged(group);
    if (!listener_->GroupRenamed(group)) return "Warning. Unable to update the Group tree view.";
    return {};
}

void CGroupsManager::DeleteGroupContacts(std::uint32_t groupId, bool rebuild) {
    if (!contacts_) return;
    std::vector<std::uint32_t> members;
    ReadMembers(groupId, members);
    for (std::uint32_t id : members) {
        CContactEntry contact;
        // Members that are unknown or already deleted are passed over. The rebuild waits until the
        // loop is done, so it runs once for the whole group.
        if (!contacts_->GetContacts().Lookup(id, contact) || contact.IsDeleted()) continue;
        contact.SetDeleted(true);
        contacts_->UpdateContact(contact, false);
    }
    if (rebuild) contacts_->Rebuild();
}

bool CGroupsManager::DeleteGroup(CGroupEntry* group, bool withContacts, bool confirm, bool noRebuild) {
    if (!group) return false;
    if (confirm) {
        const char* question =
            withContacts ? "The selected Group (including Contacts) is about to be deleted.\n\nContinue?"
                         : "The selected Group is about to be deleted.\n\nThe Contacts in this Group will "
                           "not be deleted.\n\nContinue?";
        // Answering No is not a failure, so it returns true with nothing changed.
        if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return true;
    }
    // The contacts must come first, because DeleteGroupRecord removes the file that tells which
    // contacts belong to the group.
    if (withContacts) DeleteGroupContacts(group->GetGroupID(), !noRebuild);
    if (!DeleteGroupRecord(*group)) return false;
    listener_->GroupRemoved(*group);
    return true;
}

// --- membership -------------------------------------------------------------------

std::string CGroupsManager::GetGroupFileName(std::uint32_t groupId, bool withFolder) const {
    // The qualifier reaches the free function, which the member of the same name would otherwise
    // hide.
    const std::string name = missivant::GetGroupFileName(groupId);
    return withFolder ? folder_ + "/" + name : name;
}

bool CGroupsManager::MemberFileExists(std::uint32_t groupId) const {
    std::error_code ec;
    return fs::is_regular_file(GetGroupFileName(groupId, true), ec);
}

// A group without a member file counts as empty and is no error. False means that an existing file
// could not be opened, read or closed.
bool CGroupsManager::ReadMembers(std::uint32_t groupId, std::vector<std::uint32_t>& ids) {
    ids.clear();
    if (!MemberFileExists(groupId)) return true;
    CGroupEntryFile file;
    if (!file.OpenExisting(folder_, GetGroupFileName(groupId, false))) return false;
    const std::int32_t size = file.GetFileSize();
    if (size < 0) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !file.ReadAt(bytes.data(), bytes.size(), 0)) return false;
    ids.reserve(bytes.size() / CGroupMember::kRecordSize);
    // Only the id at the start of a record is taken. A tail shorter than a full record is left
    // out.
    for (std::size_t at = 0; at + CGroupMember::kRecordSize <= bytes.size(); at += CGroupMember::kRecordSize)
        ids.push_back(GetU32(bytes.data() + at));
    return file.Close();
}

bool CGroupsManager::ReadMemberIds(std::uint32_t groupId, std::vector<std::uint32_t>& ids) {
    return ReadMembers(groupId, ids);
}

// Writes the list only. The count in the group's record is left to the caller, as
// CGroupPropertiesModel::Save does with AdjustGroupMemberCount.
bool CGroupsManager::ReplaceMembers(std::uint32_t groupId, const std::vector<std::uint32_t>& ids) {
    if (groupId == 0) return false;
    return WriteMemberFile(groupId, ids, 0, ids.size());
}

bool CGroupsManager::IsContactInGroup(std::uint32_t groupId, std::uint32_t contactId) {
    // Ids below 2 are not used for members, so they are answered without reading the file.
    if (contactId < 2 || !MemberFileExists(groupId)) return false;
    std::vector<std::uint32_t> ids;
    if (!ReadMembers(groupId, ids)) return false;
    return std::find(ids.begin(), ids.end(), contactId) != ids.end();
}

bool CGroupsManager::Append(CGroupEntryFile& file, std::uint32_t contactId) {
    // The hook, when set, can refuse an id before anything is written for it.
    if (appendHook_ && !appendHook_(contactId)) return false;
    return file.AddMember(contactId);
}

// Writes ids[start, start + count), cut off at the end of the list, as the complete new content of
// the member file. The records are built in memory, appended to a temporary file in one go and
// then put in place of the old file, so a failure before the replacement leaves the old list as it
// was. The group's count is not touched. An empty range gives an empty file.
bool CGroupsManager::WriteMemberFile(std::uint32_t groupId, const std::vector<std::uint32_t>& ids,
                                     std::size_t start, std::size_t count) {
    const std::string name = GetGroupFileName(groupId, false);
    const std::string tempName = TempNameOf(name);
    CGroupEntryFile temp;
    if (!temp.Open(folder_, tempName, true)) return false;  // a stale .tmp is emptied
    const std::string tempPath = temp.GetName(true);
    // Closes before removing, since some platforms refuse to delete an open file. Returning false
    // lets a failing step return it directly.
    auto discard = [&] {
        temp.Close();
        std::error_code ec;
        fs::remove(tempPath, ec);
        return false;
    };
    // With 5 ids, start 4 and count 2, the end is min(5, 6) = 5 and one record is written.
    const std::size_t end = std::min(ids.size(), start + count);
    std::vector<std::uint8_t> image;
    if (start < end) image.resize((end - start) * CGroupMember::kRecordSize);
    std::uint8_t* at = image.data();
    for (std::size_t i = start; i < end; ++i, at += CGroupMember::kRecordSize) {
        if (appendHook_ && !appendHook_(ids[i])) return discard();
        PutU32(at, ids[i]);
        PutRecordMarker(at, CGroupMember::kMarkerOffset);
    }
    if (!image.empty() && !temp.Append(image.data(), image.size())) return discard();
    // Closing can still report a failed write, so the temporary replaces the old list only after a
    // good close.
    if (!temp.Close()) return discard();
    CGroupEntryFile target;
    if (!target.Open(folder_, name) || !target.ReplaceWith(tempPath)) {
        target.Close();
        return discard();
    }
    return true;
}

// Takes back a WriteMemberFile whose group record could not be stored. With `hadFile` the earlier
// list returns from the .bak file; without it the new file is removed. Errors are ignored, as the
// callers are already reporting a failure.
void CGroupsManager::RestoreMemberFile(std::uint32_t groupId, bool hadFile) {
    const std::string path = GetGroupFileName(groupId, true);
    std::error_code ec;
    if (hadFile)
        fs::rename(fs::path(path).replace_extension(".bak"), path, ec);
    else
        fs::remove(path, ec);
}

// Adding appends one record to an existing file, while removing rewrites the file without the
// contact. Between BeginMembershipRun and EndMembershipRun the call goes to the cached lists
// instead. Adding a contact that is already a member succeeds and changes nothing.
bool CGroupsManager::UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add) {
    if (contactId < 2) return false;
    if (inRun_) return UpdateMembershipInRun(groupId, contactId, add);
    const bool exists = MemberFileExists(groupId);
    if (add && !exists) {
        if (!WriteMemberFile(groupId, {contactId}, 0, 1)) return false;
        // This is the group's first member file, so the count is set to 1 and a figure left in the
        // record cannot add to it.
        AdjustGroupMemberCount(groupId, 1, true);
        return true;
    }
    if (add) {
        if (IsContactInGroup(groupId, contactId)) return true;
        CGroupEntryFile members;
        if (!members.Open(folder_, GetGroupFileName(groupId, false))) return false;
        const bool appended = Append(members, contactId);
        // Close stands first so that it runs even when the append failed.
        if (!members.Close() || !appended) return false;
        AdjustGroupMemberCount(groupId, 1, false);
        return true;
    }
    std::vector<std::uint32_t> ids;
    if (!ReadMembers(groupId, ids)) return false;
    const auto kept = std::remove(ids.begin(), ids.end(), contactId);
    const bool found = kept != ids.end();
    ids.erase(kept, ids.end());
    if (!WriteMemberFile(groupId, ids, 0, ids.size())) return false;
    if (found) AdjustGroupMemberCount(groupId, -1, false);
    return true;
}

// Starts a run in which a group's member file is read once and then kept in run_. Additions mostly
// go to the file at once, but removals stay in memory until EndMembershipRun, which must follow or
// they are lost. Until then IsContactInGroup, which reads the file, still finds the removed
// contacts.
void CGroupsManager::BeginMembershipRun() {
    run_.clear();
    inRun_ = true;
}

bool CGroupsManager::EndMembershipRun() {
    inRun_ = false;
    bool all = true;
    for (auto& [groupId, kept] : run_) {
        // Without a removal the file already has its additions and needs no rewrite.
        if (!kept.rewrite) continue;
        std::vector<std::uint32_t> ids;
        ids.reserve(kept.members.size());
        // `order` gives the sequence and `members` decides who is still in. With order 4, 6, 4, 8
        // and 6 removed, the file gets 4 and 8.
        for (std::uint32_t id : kept.order)
            if (kept.members.erase(id) != 0) ids.push_back(id);  // erased: each id written once
        // A group that cannot be written doesn't stop the others; the result only says that one
        // failed.
        if (!WriteMemberFile(groupId, ids, 0, ids.size())) {
            all = false;
            continue;
        }
        // The number written replaces the count that was adjusted step by step during the run.
        AdjustGroupMemberCount(groupId, static_cast<std::int32_t>(ids.size()), true);
    }
    run_.clear();
    return all;
}

// `members` answers who is in the group now, `order` remembers the sequence and may hold ids that
// were removed since, and `rewrite` says that the file no longer matches.
bool CGroupsManager::UpdateMembershipInRun(std::uint32_t groupId, std::uint32_t contactId, bool add) {
    auto [at, fresh] = run_.try_emplace(groupId);
    RunMembers& kept = at->second;
    if (fresh) {
        if (!ReadMembers(groupId, kept.order)) {
            // The empty entry must go. Otherwise the next call would find it and take the group
            // for one without members.
            run_.erase(at);
            return false;
        }
        kept.members.insert(kept.order.begin(), kept.order.end());
    }
    if (!add) {
        if (kept.members.erase(contactId) == 0) return true;
        kept.rewrite = true;
        AdjustGroupMemberCount(groupId, -1, false);
        return true;
    }
    if (kept.members.count(contactId) != 0) return true;
    bool first = false;  // the group's first member file: its count is set, not raised
    if (!kept.rewrite) {
        // Appended now, as outside a run; a group to be rewritten takes it at the end.
        if (kept.order.empty() && !MemberFileExists(groupId)) {
            if (!WriteMemberFile(groupId, {contactId}, 0, 1)) return false;
            first = true;
        } else {
            CGroupEntryFile members;
            if (!members.Open(folder_, GetGroupFileName(groupId, false))) return false;
            const bool appended = Append(members, contactId);
            if (!members.Close() || !appended) return false;
        }
    }
    // A contact removed and added again now stands twice in `order`. With 4, 6 and then 6 once
    // more, EndMembershipRun writes 4 and 6, so the contact keeps its old place.
    kept.order.push_back(contactId);
    kept.members.insert(contactId);
    AdjustGroupMemberCount(groupId, 1, first);
    return true;
}

// Applies a whole collection with one rewrite of the member file. `changeCount` is added to, not
// set, and only after the file was written, so the caller can sum over several groups and a
// failure leaves the sum alone.
bool CGroupsManager::UpdateGroupMembershipBulk(std::uint32_t groupId, IQVRXContactCollection* contacts,
                                               bool add, int& changeCount) {
    if (!contacts) return false;
    // Nothing can be removed from a group without a file, and returning here avoids creating an
    // empty one.
    if (!add && !MemberFileExists(groupId)) return true;
    std::vector<std::uint32_t> order;
    if (!ReadMembers(groupId, order)) return false;
    std::unordered_set<std::uint32_t> members(order.begin(), order.end());
    int change = 0;
    CContactEntry entry;
    for (bool ok = contacts->GetFirstContact(entry); ok; ok = contacts->GetNextContact(entry)) {
        const std::uint32_t id = entry.GetContactID();
        if (id < 2) continue;  // never a member
        if (add) {
            if (members.insert(id).second) order.push_back(id);
            ++change;
        } else if (members.erase(id) != 0) {
            --change;
        }
    }
    // Members keep their order; new ones follow in the order they were handed out.
    std::vector<std::uint32_t> ids;
    ids.reserve(members.size());
    // Keeps an id that stands twice in the old file from being written twice.
    std::unordered_set<std::uint32_t> written;
    for (std::uint32_t id : order)
        if (members.count(id) && written.insert(id).second) ids.push_back(id);
    if (!WriteMemberFile(groupId, ids, 0, ids.size())) return false;
    changeCount += change;
    AdjustGroupMemberCount(groupId, static_cast<std::int32_t>(ids.size()), true);
    return true;
}

// Asks the member file first, so groups without this contact are not rewritten. After a failure
// the remaining groups are still handled.
bool CGroupsManager::RemoveContactFromAllGroups(std::uint32_t contactId) {
    std::vector<CGroupEntry> records;
    ReadGroupRecords(records);
    bool all = true;
    for (const CGroupEntry& group : records) {
        if (group.IsDeleted() || !IsContactInGroup(group.GetGroupID(), contactId)) continue;
        if (!UpdateGroupMembership(group.GetGroupID(), contactId, false)) all = false;
    }
    return all;
}

// With `set` the count becomes n, otherwise n is added: a stored 12 with n = -1 gives 11. The
// record is reloaded first so that the sum starts from the file's count and not from the copy in
// the map. Also the place where the listener hears of the change.
bool CGroupsManager::AdjustGroupMemberCount(std::uint32_t groupId, std::int32_t n, bool set) {
    CGroupEntry group;
    if (!groups_.Lookup(groupId, group)) return false;
    if (!file_.ReloadGroup(group)) return false;
    group.SetMemberCount(set ? n : group.GetMemberCount() + n);
    const bool written = file_.UpdateGroup(group);
    groups_.SetGroup(group);
    listener_->GroupChanged(group);
    return written;
}

// Reads the count from the file, not the map. A group that is unknown or cannot be reloaded gives
// 0.
std::int32_t CGroupsManager::GetGroupMemberCount(std::uint32_t groupId) {
    CGroupEntry group;
    if (!groups_.Lookup(groupId, group)) return 0;
    if (!file_.ReloadGroup(group)) return 0;
    return group.GetMemberCount();
}

// There is one such handle for the whole manager, so opening a file closes the one before it.
// AppendMember writes to whichever file is open here and leaves the group's count to the caller.
bool CGroupsManager::OpenMemberFile(const std::string& fileName, bool truncate) {
    memberFile_.Close();
    return memberFile_.Open(folder_, fileName, truncate);
}

bool CGroupsManager::CloseMemberFile() {
    return memberFile_.Close();
}

bool CGroupsManager::AppendMember(CGroupMember member) {
    if (appendHook_ && !appendHook_(member.GetContactID())) return false;
    return memberFile_.AddMemberRecord(member);
}

bool CGroupsManager::PruneMembers() {
    if (!contacts_) return false;
    std::vector<CGroupEntry> records;
    if (!ReadGroupRecords(records)) return false;
    // The live ids are collected once, so a member costs one lookup in the set.
    const auto live = contacts_->CollectLiveIds();
    const int liveGroups = static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const CGroupEntry& g) { return !g.IsDeleted(); }));
    ProgressGuard progress("Updating groups...", liveGroups);
    bool all = true;
    int step = 0;
    std::vector<std::uint32_t> ids;
    for (CGroupEntry& group : records) {
        if (group.IsDeleted()) continue;
        // Counts groups that are skipped below too, because the bar's total is the number of live
        // groups.
        Progress().Update(++step);
        if (!MemberFileExists(group.GetGroupID())) continue;
        if (!ReadMembers(group.GetGroupID(), ids)) {
            all = false;
            continue;
        }
        ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::uint32_t id) { return !live.count(id); }),
                  ids.end());
        if (!WriteMemberFile(group.GetGroupID(), ids, 0, ids.size())) {
            all = false;
            continue;
        }
        group.SetMemberCount(static_cast<std::int32_t>(ids.size()));
        file_.UpdateGroup(group);
    }
    return all;
}

// The suffix is kept whole and the name gives way: with "_12" the name may use kMaxNameBytes - 3
// bytes. A suffix that fills the limit replaces the name, which also keeps the subtraction from
// going below zero.
std::string CGroupsManager::FitName(const std::string& name, const std::string& suffix) {
    if (suffix.size() >= kMaxNameBytes) return std::string(CutUtf8(suffix, kMaxNameBytes));
    return std::string(CutUtf8(name, kMaxNameBytes - suffix.size())) + suffix;
}

// Stores a group together with its members, taken from `ids` at `start`. The entry must come
// without an id and the name must not be blank. When the name is in use, `allowExisting` decides
// between refusing and taking over that group, whose member list is then replaced.
bool CGroupsManager::SaveGroup(const std::string& name, CGroupEntry& entry, bool allowExisting,
                               const std::vector<std::uint32_t>* ids, int start, int count) {
    const std::string stored = FitName(TrimBlanks(name), "");
    if (entry.GetGroupID() != 0 || stored.empty()) return false;
    CGroupEntry existing;
    const bool isExisting = FindGroupByName(stored, existing);
    if (isExisting && !allowExisting) return false;
    if (isExisting) {
        entry = existing;
    } else {
        entry.SetName(stored);
        entry.SetGroupID(NextGroupID());
    }
    const std::uint32_t id = entry.GetGroupID();
    static const std::vector<std::uint32_t> kNone;
    const auto& list = ids ? *ids : kNone;
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    const std::size_t wanted = count < 0 ? 0 : static_cast<std::size_t>(count);
    const std::size_t end = std::min(list.size(), from + wanted);
    // With 25,000 ids, start 20,000 and count 20,000, the end is 25,000 and 5,000 are written. A
    // start past the end gives an empty group.
    const std::size_t written = end > from ? end - from : 0;
    const bool hadFile = MemberFileExists(id);
    // The list is written before the record, so a group is not stored without its members.
    if (!WriteMemberFile(id, list, from, written)) {
        if (!hadFile) RestoreMemberFile(id, false);  // no empty file left for a group never stored
        // Back to 0, because this function refuses an entry with an id and the caller may want to
        // try again.
        if (!isExisting) entry.SetGroupID(0);
        return false;
    }
    entry.SetMemberCount(static_cast<std::int32_t>(written));
    const bool stored_ok = isExisting ? UpdateGroup(entry) : AddGroup(entry);
    if (!stored_ok) {
        RestoreMemberFile(id, hadFile);
        if (!isExisting) entry.SetGroupID(0);
        return false;
    }
    return true;
}

// For "Team" and part 2 it tries Team_2, Team_2_2 and Team_2_2_2, then counts up with Team_2_3,
// Team_2_4 and so on. `taken` holds the names chosen for the same plan, which the store doesn't
// know yet.
std::string CGroupsManager::UniquePartName(const std::string& name, int part,
                                           const std::vector<std::string>& taken) const {
    auto isFree = [&](const std::string& candidate) {
        CGroupEntry found;
        if (FindGroupByName(candidate, found)) return false;
        return std::none_of(taken.begin(), taken.end(),
                            [&](const std::string& t) { return SameNameIgnoringCase(t, candidate); });
    };
    // Appended: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    std::string suffix("_");
    suffix.append(std::to_string(part));
    std::string repeated;
    for (int reps = 1; reps <= 3; ++reps) {
        repeated += suffix;
        const std::string candidate = FitName(name, repeated);
        if (isFree(candidate)) return candidate;
    }
    for (int n = 2;; ++n) {
        const std::string candidate = FitName(name, suffix + "_" + std::to_string(n));
        if (isFree(candidate)) return candidate;
    }
}

bool CGroupsManager::SplitGroups(int maximumSize) {
    if (contacts_) contacts_->UnloadGroupViews();
    // There is room for one plan file, so an interrupted split is finished before a new plan
    // overwrites it.
    bool all = ResumeSplit();
    const std::vector<CGroupEntry> copy = groups_.GetAll();  // parts made now are not split again
    ProgressGuard progress("Updating Groups...", static_cast<int>(copy.size()));
    int step = 0;
    for (const CGroupEntry& group : copy) {
        Progress().Update(++step);
        if (!SplitGroup(group, maximumSize)) all = false;
    }
    return all;
}

// Plans the split of one group and carries it out. The recorded count serves as a quick test; how
// many parts are needed follows from the member file itself.
bool CGroupsManager::SplitGroup(CGroupEntry group, int maximumSize) {
    if (maximumSize < 1) return false;
    if (group.GetMemberCount() <= maximumSize) return true;
    SplitPlan plan;
    plan.groupId = group.GetGroupID();
    plan.size = static_cast<std::uint32_t>(maximumSize);
    if (!groups_.Contains(plan.groupId)) return ReportSplitFailure(group.GetName());
    if (!ReadMembers(plan.groupId, plan.members)) return ReportSplitFailure(group.GetName());
    // Rounds up: 45 members at size 20 give (45 + 19) / 20 = 3. The original group is the first
    // part, so two new names are needed.
    const std::size_t parts = (plan.members.size() + plan.size - 1) / plan.size;
    if (parts <= 1) return true;
    std::vector<std::string> taken;
    for (std::size_t p = 1; p < parts; ++p) {
        std::string name = UniquePartName(group.GetName(), static_cast<int>(p), taken);
        taken.push_back(name);
        plan.parts.emplace_back(0, std::move(name));
    }
    // The ids are handed out only once the names are chosen, so a plan that cannot
    // be saved costs ids, never a group.
    for (auto& part : plan.parts) part.first = NextGroupID();
    // The plan must be on disk before a group changes, as it is what ResumeSplit works from after
    // a stop.
    if (!SaveSplitPlan(plan)) return ReportSplitFailure(group.GetName());
    return CarryOutSplit(plan, true);
}

// No plan, or one that cannot be read whole, means nothing to do and counts as success. Parts are
// not undone on failure here: the plan stays for another attempt.
bool CGroupsManager::ResumeSplit() {
    SplitPlan plan;
    if (!LoadSplitPlan(plan)) return true;
    return CarryOutSplit(plan, false);
}

// Writes the new parts first and shortens the original last, so a stop in between leaves members
// in two groups but loses none. The lists come from the plan and not from the member files, which
// makes it possible to run the same plan again. With `undo`, a failure before the original is
// stored removes the parts made in this call and the plan.
bool CGroupsManager::CarryOutSplit(const SplitPlan& plan, bool undo) {
    CGroupEntry original;
    if (!groups_.Lookup(plan.groupId, original) || plan.size == 0) {
        RemoveSplitPlan();  // the group went: nothing is left to trim
        return true;
    }
    std::vector<CGroupEntry> made;
    auto fail = [&](const std::string& name) {
        if (undo) {
            for (CGroupEntry& part : made) DeleteGroupRecord(part);
            RemoveSplitPlan();
        }
        return ReportSplitFailure(name);
    };
    std::vector<CGroupEntry> parts;
    for (std::size_t p = 1; p <= plan.parts.size(); ++p) {
        const auto& [id, name] = plan.parts[p - 1];
        // With 45 members at size 20, part 1 starts at 20 and takes 20, and part 2 starts at 40
        // and takes 5. The min keeps the start within the list, so the subtraction below cannot
        // wrap.
        const std::size_t from = std::min(plan.members.size(), p * plan.size);
        const std::size_t count = std::min<std::size_t>(plan.size, plan.members.size() - from);
        CGroupEntry part;
        const bool exists = groups_.Lookup(id, part);  // made before a stop
        if (!exists) {
            part.SetGroupID(id);
            part.SetName(name);
        }
        part.SetMemberCount(static_cast<std::int32_t>(count));
        if (!WriteMemberFile(id, plan.members, from, count)) return fail(name);
        if (!(exists ? UpdateGroup(part) : AddGroup(part))) {
            if (!exists) RestoreMemberFile(id, false);
            return fail(name);
        }
        // Only parts created in this call are listed, so an undo doesn't delete one that was there
        // before.
        if (!exists) made.push_back(part);
        parts.push_back(part);
    }
    if (!WriteMemberFile(original.GetGroupID(), plan.members, 0, plan.size)) return fail(original.GetName());
    original.SetMemberCount(static_cast<std::int32_t>(std::min<std::size_t>(plan.size, plan.members.size())));
    if (!UpdateGroup(original)) {
        // The shortened list is already in place at this point, so the full one has to be brought
        // back.
        RestoreMemberFile(original.GetGroupID(), true);
        return fail(original.GetName());
    }
    // Removed only when the original is stored too; until then the plan is still needed to finish.
    RemoveSplitPlan();
    // The counts are already stored. These calls are made so that the listener learns of them, as
    // UpdateGroup doesn't tell it.
    AdjustGroupMemberCount(original.GetGroupID(), original.GetMemberCount(), true);
    for (const CGroupEntry& part : parts) AdjustGroupMemberCount(part.GetGroupID(), part.GetMemberCount(), true);
    return true;
}

std::string CGroupsManager::SplitPlanPath() const {
    return folder_ + "/" + kSplitPlanName;
}

// Writes 4-byte numbers: group id, size and number of parts, then id, name length and name bytes
// for a part, and last the member count and the member ids. One part named "Team_1" and three
// members take 12 + 14 + 4 + 12 = 42 bytes.
bool CGroupsManager::SaveSplitPlan(const SplitPlan& plan) const {
    std::string bytes;
    auto put = [&](std::uint32_t v) {
        std::uint8_t b[4];
        PutU32(b, v);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    };
    put(plan.groupId);
    put(plan.size);
    put(static_cast<std::uint32_t>(plan.parts.size()));
    for (const auto& [id, name] : plan.parts) {
        put(id);
        put(static_cast<std::uint32_t>(name.size()));
        bytes += name;
    }
    put(static_cast<std::uint32_t>(plan.members.size()));
    for (std::uint32_t id : plan.members) put(id);
    return WriteFileAtomic(SplitPlanPath(), bytes);
}

// Reads what SaveSplitPlan wrote and accepts it only if the bytes end exactly with the last
// member. False means that there is no usable plan, and `plan` may then be partly filled.
bool CGroupsManager::LoadSplitPlan(SplitPlan& plan) const {
    std::string bytes;
    std::error_code ec;
    if (!fs::exists(SplitPlanPath(), ec)) return false;
    bool whole = ReadWholeFile(SplitPlanPath(), bytes);
    std::size_t at = 0;
    auto get = [&](std::uint32_t& v) {
        // `at` doesn't pass the end of the bytes, so this difference cannot wrap. The assignment
        // marks the plan as broken and returns false together.
        if (bytes.size() - at < 4) return whole = false;
        v = GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
        at += 4;
        return true;
    };
    std::uint32_t parts = 0, members = 0;
    if (whole && get(plan.groupId) && get(plan.size) && get(parts)) {
        for (std::uint32_t p = 0; p < parts && whole; ++p) {
            std::uint32_t id = 0, length = 0;
            if (!get(id) || !get(length) || length > kMaxNameBytes || bytes.size() - at < length) {
                whole = false;
                break;
            }
            plan.parts.emplace_back(id, bytes.substr(at, length));
            at += length;
        }
        // Every count is checked against the bytes left before anything is reserved.
        if (whole && get(members) && (bytes.size() - at) / 4 == members && (bytes.size() - at) % 4 == 0) {
            plan.members.reserve(members);
            for (std::uint32_t i = 0; i < members; ++i) get(plan.members.emplace_back());
        } else {
            whole = false;
        }
    }
    if (!whole) RemoveSplitPlan();  // written whole or not at all: not ours
    return whole;
}

void CGroupsManager::RemoveSplitPlan() const {
    std::error_code ec;
    fs::remove(SplitPlanPath(), ec);
    // If a finished plan reappeared after a crash, it would be carried out again over newer member
    // lists, so the folder is synced after the removal.
    SyncFolder(folder_);
}

// Brings member files and counts in line with the contacts for which `isLive` holds. Files and
// records that already agree are not written. A group whose member file is missing gets the count
// 0.
bool CGroupsManager::RepairGroups(const std::function<bool(std::uint32_t contactId)>& isLive) {
    RemoveStaleTemporaries(folder_, [](std::string_view target) { return target == kSplitPlanName; });
    // Must come before the clean-up below, because finishing a split writes the plan's member ids,
    // and some of those may no longer be live.
    bool all = ResumeSplit();
    std::vector<std::uint32_t> ids;
    for (CGroupEntry group : groups_.GetAll()) {
        if (!ReadMembers(group.GetGroupID(), ids)) {
            all = false;
            continue;
        }
        const std::size_t before = ids.size();
        ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::uint32_t id) { return !isLive(id); }),
                  ids.end());
        if (ids.size() != before && !WriteMemberFile(group.GetGroupID(), ids, 0, ids.size())) {
            all = false;
            continue;
        }
        const auto count = static_cast<std::int32_t>(ids.size());
        if (group.GetMemberCount() == count) continue;
        group.SetMemberCount(count);
        if (!UpdateGroup(group)) all = false;
    }
    return all;
}

}  // namespace missivant
