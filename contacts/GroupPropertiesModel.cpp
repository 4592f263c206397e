/*
 * Edits a group's member list in memory and writes to the group store only in Save. LoadMembers
 * turns the ids of the member file into rows, and the editing calls then change three fields
 * together: rows_ stays sorted by the lower-case key, inRows_ holds the ids that have a row, and
 * status_ records what became of a contact. Save takes the ids in row order, so the display order
 * decides which members stay and which move to an excess group. The split size check at the end
 * uses no model state.
 */
#include "contacts/GroupPropertiesModel.h"

#include <algorithm>
#include <cstdio>

#include "contacts/ContactDialogs.h"
#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"

namespace missivant {

IContactDialogs& NullContactDialogs() {
    static IContactDialogs none;
    return none;
}

namespace {

std::string Grouped(std::size_t n) {
    return FormatNumberGrouped(static_cast<std::uint32_t>(n));
}

// Fills one placeholder per call, so nested calls fill a text with two of them from left to right,
// the innermost value first. A text without %s comes back unchanged.
std::string ReplaceFirst(std::string text, const std::string& value) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

CGroupPropertiesModel::CGroupPropertiesModel(CContactsManager& contacts, CGroupsManager& groups,
                                             CGroupEntry group)
    : contacts_(contacts), groups_(groups), group_(std::move(group)) {}

std::string CGroupPropertiesModel::InitialName() const {
    if (group_.GetGroupID() == 0 && group_.GetName().empty()) return kPlaceholder;
    return group_.GetName();
}

// The lower-case key is worked out once here, so that sorting and inserting don't convert the text
// again at every comparison.
CGroupPropertiesModel::Row CGroupPropertiesModel::MakeRow(CContactEntry contact) const {
    Row row;
    row.contactId = contact.GetContactID();
    row.text = contact.GetDisplayText();
    row.number = contact.GetMobileNumber();
    row.key = LowerCaseUtf8(row.text);
    return row;
}

void CGroupPropertiesModel::Sort() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
}

// Needs rows_ to be sorted already. upper_bound places the row behind those with an equal key, as
// a stable sort would place a late arrival. The id is noted first because the row is moved away
// afterwards.
void CGroupPropertiesModel::Insert(Row row) {
    inRows_.insert(row.contactId);
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row.key,
                                     [](const std::string& key, const Row& r) { return key < r.key; });
    rows_.insert(at, std::move(row));
}

// Returns false when the member file cannot be read, and the model then has no rows. An id that
// stands twice in the file gets one row.
bool CGroupPropertiesModel::LoadMembers() {
    rows_.clear();
    inRows_.clear();
    if (group_.GetGroupID() == 0) return true;
    std::vector<std::uint32_t> ids;
    if (!groups_.ReadMemberIds(group_.GetGroupID(), ids)) return false;
    rows_.reserve(ids.size());
    for (std::uint32_t id : ids) {
        if (inRows_.count(id)) continue;
        CContactEntry contact;
        if (!contacts_.GetContacts().Lookup(id, contact) || contact.IsDeleted()) continue;
        inRows_.insert(id);
        rows_.push_back(MakeRow(contact));
    }
    Sort();
    return true;
}

// The set answers for absent contacts at once. A present one is searched from the front, because
// the rows are ordered by text and not by id.
int CGroupPropertiesModel::FindRow(std::uint32_t contactId) const {
    if (!inRows_.count(contactId)) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].contactId == contactId) return static_cast<int>(i);
    return -1;
}

std::vector<std::uint32_t> CGroupPropertiesModel::GetRowIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(rows_.size());
    for (const Row& row : rows_) ids.push_back(row.contactId);
    return ids;
}

std::string CGroupPropertiesModel::CountLabel() const {
    return ReplaceFirst("Contacts in Group: %s", Grouped(rows_.size()));
}

// The statuses are written in an order that matters: chosen ids start as kept, and those without a
// row are then overwritten as added. With rows 5 and 7 and a choice of 7 and 9 (live), 5 ends as
// ItemRemoved, 7 as ItemKept and 9 as ItemAdded.
void CGroupPropertiesModel::ApplyChosen(const std::vector<std::uint32_t>& chosen) {
    const std::unordered_set<std::uint32_t> wanted(chosen.begin(), chosen.end());
    for (std::uint32_t id : chosen) status_[id] = tagItemListStatus::ItemKept;
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    for (Row& row : rows_) {
        if (wanted.count(row.contactId)) {
            kept.push_back(std::move(row));
        } else {
            status_[row.contactId] = tagItemListStatus::ItemRemoved;
            inRows_.erase(row.contactId);
        }
    }
    rows_ = std::move(kept);
    bool added = false;
    for (std::uint32_t id : chosen) {
        // Also catches an id that occurs twice in the choice, since its first turn put it into
        // inRows_.
        if (inRows_.count(id)) continue;
        status_[id] = tagItemListStatus::ItemAdded;
        CContactEntry contact;
        if (!contacts_.GetContacts().Lookup(id, contact) || contact.IsDeleted()) continue;
        inRows_.insert(id);
        rows_.push_back(MakeRow(contact));
        added = true;
    }
    // Taking rows out keeps the others in order, so a sort is needed only after an addition.
    if (added) Sort();
}

int CGroupPropertiesModel::AddNewContact(CContactEntry contact) {
    const std::uint32_t id = contact.GetContactID();
    // The member file is asked, not the rows: a contact whose row was removed in this run but
    // which is still in the file goes back to ItemKept. A new group has id 0 and no file to ask.
    const bool inFile = group_.GetGroupID() != 0 && groups_.IsContactInGroup(group_.GetGroupID(), id);
    status_[id] = inFile ? tagItemListStatus::ItemKept : tagItemListStatus::ItemAdded;
    membersChanged_ = true;
    const int existing = FindRow(id);
    if (existing >= 0) return existing;
    Insert(MakeRow(contact));
    return FindRow(id);
}

void CGroupPropertiesModel::RemoveRows(const std::vector<int>& indices) {
    // The rows are marked first and dropped in one pass, so the indices keep meaning the positions
    // the caller saw. Repeated indices do no harm and those out of range are skipped.
    std::vector<char> drop(rows_.size(), 0);
    for (int i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) < rows_.size()) drop[static_cast<std::size_t>(i)] = 1;
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (drop[i]) {
            status_[rows_[i].contactId] = tagItemListStatus::ItemRemoved;
            inRows_.erase(rows_[i].contactId);
        } else {
            kept.push_back(std::move(rows_[i]));
        }
    }
    rows_ = std::move(kept);
}

int CGroupPropertiesModel::ContactEdited(int index, CContactEntry contact) {
    if (index < 0 || index >= GetRowCount()) return -1;
    const std::uint32_t oldId = rows_[static_cast<std::size_t>(index)].contactId;
    const std::uint32_t newId = contact.GetContactID();
    contactEdited_ = true;
    // The row is taken out and inserted again because its new text may sort elsewhere. This
    // happens before the search for a twin, so the index returned already fits the shortened list.
    rows_.erase(rows_.begin() + index);
    inRows_.erase(oldId);
    // An edit can leave the row with another contact's id. If row 5 becomes contact 9 and 9 has a
    // row, row 5 disappears, the index of 9's row is returned and the list is one shorter.
    if (oldId != newId) {
        status_[oldId] = tagItemListStatus::ItemRemoved;
        status_[newId] = tagItemListStatus::ItemKept;
        const int twin = FindRow(newId);  // the new number's contact had a row already
        if (twin >= 0) return twin;
    }
    Insert(MakeRow(contact));
    return FindRow(newId);
}

bool CGroupPropertiesModel::NameTaken(const std::string& stored) const {
    CGroupEntry other;
    // The group's own stored name is no conflict, so saving without a rename, or with only a
    // change of case, is allowed.
    return groups_.FindGroupByName(stored, other) && other.GetGroupID() != group_.GetGroupID();
}

// Tries base_0, base_1 and so on from `next`, which is left one past the number used so that the
// following excess group goes on from there. `taken` holds the names already given out in this
// save.
std::string CGroupPropertiesModel::FreeExcessName(const std::string& base, int& next,
                                                  const std::vector<std::string>& taken) const {
    for (;; ++next) {
        // Appended: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
        std::string candidate = CGroupsManager::FitName(base, std::string("_").append(std::to_string(next)));
        const std::string lower = LowerCaseUtf8(candidate);
        CGroupEntry found;
        // The base is compared too, because it may not be stored yet. A base of full length ending
        // in "_0" is cut by two bytes and gets "_0" back, which yields the base itself.
        const bool used = groups_.FindGroupByName(candidate, found) || lower == LowerCaseUtf8(base) ||
                          std::any_of(taken.begin(), taken.end(),
                                      [&](const std::string& t) { return LowerCaseUtf8(t) == lower; });
        if (!used) {
            ++next;
            return candidate;
        }
    }
}

CGroupPropertiesModel::SaveResult CGroupPropertiesModel::Save(const std::string& nameText) {
    const std::string name = TrimBlanks(nameText);
    if (name.empty() || name == kPlaceholder) {
        MessageBoxes().Show("Please give this Group a descriptive name.", BoxIcon::Information);
        return SaveResult::NameInvalid;
    }
    // The name is cut before it is looked up, since two long names can differ only in the part
    // that is cut off.
    const std::string stored = CGroupsManager::FitName(name, "");
    if (NameTaken(stored)) {
        MessageBoxes().Show("A group with this name already exists.", BoxIcon::Information);
        return SaveResult::NameTaken;
    }
    std::vector<std::uint32_t> ids = GetRowIds();
    std::vector<std::uint32_t> excess;
    if (ids.size() > static_cast<std::size_t>(kMaxMembers)) {
        std::string question =
            "Missivant allows a maximum of %s Contacts per Group.\n\nThis group contains %s contacts.\n\n"
            "Missivant will now move the excess contacts into new Groups. Continue?";
        question = ReplaceFirst(ReplaceFirst(question, Grouped(kMaxMembers)), Grouped(ids.size()));
        if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return SaveResult::Declined;
        // With 45,000 rows the group keeps the first 20,000 and the other 25,000 become excess,
        // which the loop below stores as groups of 20,000 and 5,000. The tail is copied before
        // resize discards it.
        excess.assign(ids.begin() + kMaxMembers, ids.end());
        ids.resize(kMaxMembers);
    }

    // The excess groups first: when one cannot be made, those made are removed and
    // the group itself is left as it was.
    std::vector<CGroupEntry> made;
    std::vector<std::string> taken;
    auto undo = [&] {
        for (CGroupEntry& part : made) groups_.DeleteGroupRecord(part);
    };
    int next = 0;
    for (std::size_t from = 0; from < excess.size(); from += kMaxMembers) {
        const std::string partName = FreeExcessName(stored, next, taken);
        CGroupEntry part;
        if (!groups_.SaveGroup(partName, part, false, &excess, static_cast<int>(from), kMaxMembers)) {
            undo();
            MessageBoxes().Show("Error!\n\nUnable to create the Group \"" + partName + "\".",
                                BoxIcon::Warning);
            return SaveResult::Failed;
        }
        made.push_back(part);
        taken.push_back(partName);
    }

    auto reportUnsaved = [&] {
        std::string text = "Warning. Only %s of %s Contact(s) could be saved to the Group file.\n\n";
        MessageBoxes().Show(ReplaceFirst(ReplaceFirst(text, "0"), Grouped(ids.size())), BoxIcon::Warning);
    };
    const std::int32_t count = static_cast<std::int32_t>(ids.size());
    if (group_.GetGroupID() == 0) {
        CGroupEntry entry;
        if (!groups_.SaveGroup(stored, entry, false, &ids, 0, count)) {
            undo();
            reportUnsaved();
            return SaveResult::Failed;
        }
        // From here on the group has an id, so another Save takes the branch that replaces
        // members.
        group_ = entry;
    } else {
        if (!groups_.ReplaceMembers(group_.GetGroupID(), ids)) {
            undo();
            reportUnsaved();
            return SaveResult::Failed;
        }
        // The count is stored here, while the name changes in group_ alone.
        // CGroupsManager::EditGroup writes the entry with UpdateGroup once its dialog has
        // returned.
        groups_.AdjustGroupMemberCount(group_.GetGroupID(), count, true);
        group_.SetName(stored);
        group_.SetMemberCount(count);
    }
    for (std::uint32_t id : excess) status_[id] = tagItemListStatus::ItemRemoved;
    return SaveResult::Saved;
}

// "12abc" gives 12 and an empty text gives 0, which is refused. Reading stops once the value
// passes 1,000,000,000 and the result is capped there, so a long row of digits cannot overflow.
// `size` is set even when the answer is false.
bool CheckGroupSplitSize(const std::string& text, int& size) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1000000000LL) break;
    }
    size = static_cast<int>(std::min<long long>(value, 1000000000LL));
    if (size >= 2 && size <= CGroupPropertiesModel::kMaxMembers) return true;
    MessageBoxes().Show(ReplaceFirst("Invalid Group Size.\n\nGroups must contain between 2 and %s contacts.",
                                     Grouped(CGroupPropertiesModel::kMaxMembers)),
                        BoxIcon::Information);
    return false;
}

}  // namespace missivant
