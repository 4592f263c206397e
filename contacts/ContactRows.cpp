/*
 * Turns contacts and groups into list rows keyed by id, fills a list model from the contact store
 * or a group's member ids, and walks the selected rows back into entries. Complete contact rows
 * all come from BuildContactRow, so its cell order has to match the column tables. Small loads
 * build complete rows at once; large ones append rows holding little more than the key, which
 * FillRow later completes from the map. A walk has to begin with First, because next_ starts at
 * -1, which Next takes as finished.
 */
#include "contacts/ContactRows.h"

#include <algorithm>
#include <type_traits>

#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "storage/IdSet.h"
#include "storage/RecordFields.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// The display name field of a contacts_fs2.dat record (storage/ContactEntry.h).
constexpr std::size_t kRecordDisplayNameOffset = 61;
constexpr std::size_t kRecordDisplayNameWidth = 51;

// A little-endian 32-bit field of a record.
std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more
    // never lands in the sign bit of an int. The bytes 10 27 00 00 (hex) give 0x2710, which is
    // 10000.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

ListTable MakeTable(std::vector<ListColumn> columns, std::vector<ListSortMap> sorts) {
    ListTable table;
    table.columns = std::move(columns);
    table.sorts = std::move(sorts);
    table.imageInColumn0 = true;
    return table;
}

// Fills a row from a contact the caller may change (the formatted number is
// computed into it). `countryCode`: the user's dialling code, read once by loaders.
FolderListRow BuildContactRow(CContactEntry& contact, std::size_t columns,
                              const std::string* countryCode = nullptr) {
    if (countryCode != nullptr && contact.GetCountryCode().empty()) contact.SetCountryCode(*countryCode);
    FolderListRow row;
    row.position = CContactRows::Key(contact.GetContactID());
    row.image = 0;
    const std::string& useAs = contact.GetFormattedNumber();
    row.cells.reserve(64);
    row.AppendCell({});
    row.AppendCell(contact.GetFirstName());
    row.AppendCell(contact.GetSurname());
    row.AppendCell(contact.DisplayName());
    row.AppendCell(contact.GetMobileNumber());
    row.AppendCell(useAs);
    // Six cells are in the row by now. The wide table adds five custom fields and the id for 12
    // cells; the short one adds a single empty cell for 7, and its id is read from row.position.
    if (columns >= 12) {
        for (int i = 0; i < contactcol::kCustomCount; ++i) row.AppendCell(contact.GetCustomField(i));
        row.AppendCell(std::to_string(contact.GetContactID()));
    } else {
        row.AppendCell({});
    }
    return row;
}

}  // namespace

const ListTable& ContactListTable() {
    static const ListTable table = MakeTable({{" ", 30},
                                              {"Name", 100},
                                              {"Surname", 100},
                                              {"Display Name", 100},
                                              {"Cell Phone Number", 120},
                                              {"Use As", 110},
                                              {"Custom 1", 100},
                                              {"Custom 2", 100},
                                              {"Custom 3", 100},
                                              {"Custom 4", 100},
                                              {"Custom 5", 100},
                                              {"ContactID", 0}},
                                             {});
    return table;
}

const ListTable& ShortContactListTable() {
    static const ListTable table = MakeTable({{" ", 30},
                                              {"Name", 100},
                                              {"Surname", 100},
                                              {"Display Name", 100},
                                              {"Cell Phone Number", 120},
                                              {"Use As", 110},
                                              {"ContactID", 0}},
                                             {});
    return table;
}

const ListTable& GroupListTable() {
    static const ListTable table =
        MakeTable({{" ", 30}, {"Group Name", 290}, {"No. Contacts", 120}, {" ", 0}},
                  {{groupcol::kMembers, groupcol::kMembers, SortCompare::Numeric}});
    return table;
}

FolderListRow MakeContactRow(const CContactEntry& contact, std::size_t columns) {
    // GetFormattedNumber may write into the entry it is called on, so the row is built from a copy
    // and the caller's const contact stays untouched.
    CContactEntry copy = contact;
    return BuildContactRow(copy, columns);
}

FolderListRow MakeGroupRow(const CGroupEntry& group) {
    FolderListRow row;
    row.position = static_cast<std::int32_t>(group.GetGroupID());
    row.image = 0;
    row.AppendCell({});
    row.AppendCell(group.GetName());
    row.AppendCell(std::to_string(group.GetMemberCount() < 0 ? 0 : group.GetMemberCount()));
    row.AppendCell({});
    return row;
}

// Id 0 is refused. A row already carrying the id is not looked for here; AddOrUpdate makes that
// check before it calls this method.
bool CContactRows::Insert(const CContactEntry& contact, int index) {
    if (contact.GetContactID() == 0) return false;
    model_.InsertAt(index, MakeContactRow(contact, model_.GetColumnCount()));
    return true;
}

bool CContactRows::Update(const CContactEntry& contact) {
    const int index = FindRow(contact.GetContactID());
    if (index < 0) return false;
    FolderListRow row = MakeContactRow(contact, model_.GetColumnCount());
    for (int c = 1; c < static_cast<int>(model_.GetColumnCount()); ++c) model_.SetCell(index, c, row.Cell(c));
    // Image 0 replaces a possible kTextsPending. Otherwise IsPending would still report the row,
    // and FillRow would write its texts again.
    model_.SetImage(index, 0);
    return true;
}

// An id already listed is rewritten in place whichever way updateFirst is set, so index counts
// only for a new id, and the id never gets a second row through this call.
bool CContactRows::AddOrUpdate(const CContactEntry& contact, int index, bool updateFirst) {
    if (updateFirst && Update(contact)) return true;
    if (!updateFirst && FindRow(contact.GetContactID()) >= 0) return Update(contact);
    return Insert(contact, index);
}

std::vector<std::uint32_t> CContactRows::SelectedIds() const {
    std::vector<std::uint32_t> ids;
    for (int index : model_.GetSelectedIndexes()) ids.push_back(IdAt(index));
    return ids;
}

// The number of contacts in the map picks bare or complete rows, while previousCount alone governs
// progress and sorting. With 1500 contacts and previousCount 0, the rows are bare, step is not
// called and the model is sorted; a reload with previousCount 1500 calls step for each contact
// walked and leaves the order of the walk.
int CContactRows::LoadAll(CContactsManager& contacts, int previousCount,
                          const std::function<void(int)>& step) {
    model_.Clear();
    const bool progress = previousCount > kContactLoadProgressAbove;
    CContacts& map = contacts.GetContacts();
    if (map.GetContactCount() >= kContactLoadSortBelow) {
        // Many rows: each carries its id and its display name (the sort key) only, read
        // straight from the loaded records; the other texts come when it is painted.
        int walked = 0;
        map.ForEachContactView([&](const CContactEntry* entry, const std::uint8_t* image) {
            ++walked;
            if (progress && step) step(walked);
            FolderListRow row;
            row.image = kTextsPending;
            row.cells.reserve(24);
            // Three empty cells put the display name at index 3, which is
            // contactcol::kDisplayName, so the sort below works on rows that are not filled yet.
            row.AppendCell({});
            row.AppendCell({});
            row.AppendCell({});
            if (entry != nullptr) {
                if (entry->IsDeleted()) return true;
                row.position = Key(entry->GetContactID());
                row.AppendCell(entry->DisplayName());
            } else {
                if (ReadU32(image + CContactEntry::kDeletedOffset) != 0) return true;
                row.position = Key(ReadU32(image));
                row.AppendCell(record::GetText(image, kRecordDisplayNameOffset, kRecordDisplayNameWidth));
            }
            model_.Append(std::move(row));
            return true;
        });
        if (previousCount < kContactLoadSortBelow) model_.Sort(contactcol::kDisplayName, true);
        return model_.GetCount();
    }
    const std::size_t columns = model_.GetColumnCount();
    const std::string countryCode = GetSettingsFile().GetCountryCode();
    CContactEntry entry;
    int walked = 0;
    for (bool ok = map.GetFirstContact(entry); ok; ok = map.GetNextContact(entry)) {
        ++walked;
        if (progress && step) step(walked);
        if (entry.IsDeleted()) continue;
        model_.Append(BuildContactRow(entry, columns, &countryCode));
    }
    if (previousCount < kContactLoadSortBelow) model_.Sort(contactcol::kDisplayName, true);
    return model_.GetCount();
}

bool CContactRows::LoadGroup(CGroupsManager& groups, CContacts& map, std::uint32_t groupId,
                             const std::function<void(int)>& step) {
    model_.Clear();
    std::vector<std::uint32_t> ids;
    if (!groups.ReadMemberIds(groupId, ids)) return false;
    // The size is that of the raw member list, repeats and missing contacts included. A file of
    // 1000 ids takes the bare path even if only 900 rows come out of it.
    if (ids.size() >= static_cast<std::size_t>(kContactLoadSortBelow)) {
        LoadGroupBare(map, ids, step);
        return true;
    }
    const std::size_t columns = model_.GetColumnCount();
    const std::string countryCode = GetSettingsFile().GetCountryCode();
    CIdSet shown;
    shown.Reserve(ids.size());
    CContactEntry entry;
    int read = 0;
    for (const std::uint32_t id : ids) {
        ++read;
        if (step && read % kGroupLoadProgressEvery == 0) step(read);
        // Id 0 is dropped before it can enter the set. An id is noted before its lookup, so a
        // missing contact listed twice is looked up only once.
        if (id == 0 || !shown.Insert(id)) continue;  // a member listed twice shows once
        if (!map.Lookup(id, entry) || entry.IsDeleted()) continue;
        model_.Append(BuildContactRow(entry, columns, &countryCode));
    }
    model_.Sort(contactcol::kDisplayName, true);
    return true;
}

void CContactRows::LoadGroupBare(const CContacts& map, const std::vector<std::uint32_t>& ids,
                                 const std::function<void(int)>& step) {
    // The map holds live contacts only; the texts come when the row is shown. A member
    // listed twice shows once: the contacts of the last load are told apart by their
    // record slot (a byte each), the few set since by their id. The members go through
    // in blocks that stay in the first-level cache: their slots, then their rows.
    constexpr std::size_t kBlock = 512;
    std::int32_t slots[kBlock];
    std::int32_t keys[kBlock];
    // Both this table and the id set live across blocks, so a repeat is caught even when its two
    // entries fall into different blocks.
    std::vector<std::uint8_t> slotSeen(map.GetSlotCount(), 0);
    CIdSet others;  // the few contacts set since the load
    for (std::size_t first = 0; first < ids.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, ids.size() - first);
        if (step) {
            const std::size_t every = kGroupLoadProgressEvery;
            // Reports each multiple of ten that falls inside this block, once. The first block
            // gives 10 to 510; a full second one starts at (512 / 10 + 1) * 10 = 520 and ends at
            // 1020.
            for (std::size_t read = (first / every + 1) * every; read <= first + count; read += every)
                step(static_cast<int>(read));
        }
        map.HeldSlots(ids.data() + first, count, slots);
        // The loop without the id set, when no member of the block needs it, keeps its
        // pointers in registers.
        const auto keepBlock = [&](auto withOthers) {
            // Both pointers advance in the loop header, so a continue keeps each id next to its
            // own slot. keys is packed from the front and cannot overflow, since an id yields at
            // most one key.
            const std::uint32_t* id = ids.data() + first;
            std::int32_t* key = keys;
            for (const std::int32_t* slot = slots; slot != slots + count; ++slot, ++id) {
                if (*id == 0) continue;
                if (*slot >= 0) {
                    std::uint8_t& seen = slotSeen[static_cast<std::size_t>(*slot)];
                    if (seen != 0) continue;
                    seen = 1;
                } else if constexpr (decltype(withOthers)::value) {
                    // kNotHeld is tested first, so an absent contact never enters the set. Insert
                    // gives false for an id already there, which drops the repeat.
                    if (*slot == CContacts::kNotHeld || !others.Insert(*id)) continue;
                } else {
                    continue;
                }
                *key++ = Key(*id);
            }
            return static_cast<std::size_t>(key - keys);
        };
        // With no kHeldWithoutSlot in the block, a negative slot can only mean an absent contact,
        // and the shorter loop may drop it without looking further.
        const bool anyOthers =
            std::find(slots, slots + count, CContacts::kHeldWithoutSlot) != slots + count;
        const std::size_t kept = anyOthers ? keepBlock(std::true_type{}) : keepBlock(std::false_type{});
        // These rows get image 0 rather than kTextsPending; IsPending recognises them through
        // IsLean.
        model_.AppendLean(keys, kept, 0);
    }
    if (model_.GetCount() < kContactLoadSortBelow) model_.Sort(contactcol::kDisplayName, true);
}

void CContactRows::FillRow(int index, const CContacts& map) {
    if (index < 0 || index >= model_.GetCount() || !IsPending(index)) return;
    CContactEntry entry;
    const std::size_t columns = model_.GetColumnCount();
    FolderListRow row;
    if (map.Lookup(IdAt(index), entry)) {
        row = BuildContactRow(entry, columns);
    } else {
        for (std::size_t c = 0; c < columns; ++c) row.AppendCell({});
    }
    model_.SetCells(index, std::move(row.cells));
    // Set in both cases: leaving kTextsPending would make the row of a missing contact be looked
    // up again at every call.
    model_.SetImage(index, 0);
}

bool CContactRows::FillAll(const CContacts& map) {
    bool any = false;
    for (int i = 0, n = model_.GetCount(); i < n; ++i) {
        if (!IsPending(i)) continue;
        FillRow(i, map);
        any = true;
    }
    return any;
}

namespace {

// The first selected row at or after `from`; -1 when none.
int NextSelected(const CFolderListModel& model, int from) {
    for (int i = from < 0 ? 0 : from, n = model.GetCount(); i < n; ++i)
        if (model.IsSelected(i)) return i;
    return -1;
}

}  // namespace

CContactSelectionWalk::CContactSelectionWalk(const CFolderListModel& model, const CContacts& map)
    : model_(model), lookup_([&map](std::uint32_t id, CContactEntry& out) { return map.Lookup(id, out); }) {}

bool CContactSelectionWalk::First(CContactEntry& out) {
    next_ = 0;
    current_ = -1;
    return Next(out);
}

// Scans on from next_ to the next selected row. current_ is set before the lookup and kept when
// the selection runs out, so RemoveCurrent can still remove the last row after the walk is over.
bool CContactSelectionWalk::Next(CContactEntry& out) {
    if (next_ < 0) return false;
    const int index = NextSelected(model_, next_);
    if (index < 0) {
        next_ = -1;
        return false;
    }
    current_ = index;
    next_ = index + 1;
    if (!lookup_ || !lookup_(static_cast<std::uint32_t>(model_.GetPosition(index)), out)) {
        next_ = -1;  // a row whose contact left the map ends the walk
        return false;
    }
    return true;
}

bool CContactSelectionWalk::RemoveCurrent(const CContactEntry& contact, const RowRemover& remove) {
    if (current_ < 0 || current_ >= model_.GetCount()) return false;
    const std::uint32_t id = static_cast<std::uint32_t>(model_.GetPosition(current_));
    if (id != contact.GetContactID()) return false;
    const int at = current_;
    const bool removed = remove(id);
    if (removed) {
        // Say rows 2 and 3 are selected and row 2 was just handed out, so next_ is 3. After the
        // removal the old row 3 stands at 2, and next_ goes back to 2 to meet it. A finished walk
        // keeps its -1. This relies on remove taking out exactly one row.
        if (next_ >= 0) next_ = at;  // the row that followed took its place
        current_ = -1;
    }
    return removed;
}

bool CGroupSelectionWalk::First(CGroupEntry& out) {
    next_ = 0;
    return Next(out);
}

// Takes the same steps as the contact walk but keeps no current row. After the end or a missing
// group, next_ stays -1, so further calls give false until First resets it.
bool CGroupSelectionWalk::Next(CGroupEntry& out) {
    if (next_ < 0) return false;
    const int index = NextSelected(model_, next_);
    if (index < 0) {
        next_ = -1;
        return false;
    }
    next_ = index + 1;
    if (!map_.Lookup(static_cast<std::uint32_t>(model_.GetPosition(index)), out)) {
        next_ = -1;
        return false;
    }
    return true;
}

}  // namespace missivant
