// The rows of the contact and group list views, without any window. A contact
// view's rows live in a CFolderListModel (kit/FolderListModel.h) whose row
// key ("position") is the contact id; CContactRows builds, inserts, rewrites and
// removes them and fills a model from the contact store or from one group's
// member file. CContactSelectionWalk hands the selected rows out as contacts, top
// to bottom, looked up in the store's map. The group rows (key: the group id)
// have the same two helpers. The list windows (contacts/ui) only show a model.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/Collections.h"
#include "kit/FolderListModel.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant {

class CContacts;
class CContactsManager;
class CGroups;
class CGroupsManager;

// Columns of the contact tables.
namespace contactcol {
inline constexpr int kImage = 0, kFirstName = 1, kSurname = 2, kDisplayName = 3, kMobile = 4, kUseAs = 5,
                     kCustom1 = 6, kContactId = 11;
inline constexpr int kCustomCount = 5;
// The hidden id column of the short table.
inline constexpr int kShortContactId = 6;
}  // namespace contactcol

// Columns of the groups table.
namespace groupcol {
inline constexpr int kImage = 0, kName = 1, kMembers = 2, kHidden = 3;
}

// The twelve-column table of the all-contacts and group views, and the seven-column
// table of the linked-folder views. The custom columns are retitled by the views.
const ListTable& ContactListTable();
const ListTable& ShortContactListTable();
// The groups table: member counts sort as numbers.
const ListTable& GroupListTable();

// Thresholds of the all-contacts load (on the count of the previous load).
inline constexpr int kContactLoadProgressAbove = 500;
inline constexpr int kContactLoadSortBelow = 1000;
// Group views: progress at every tenth member; sorted below 1000 rows.
inline constexpr int kGroupLoadProgressEvery = 10;

// One contact's row for a table of `columns` columns (12 or 7). Image 0.
FolderListRow MakeContactRow(const CContactEntry& contact, std::size_t columns);
// One group's row: name and member count (a negative count shows 0). Image 0.
FolderListRow MakeGroupRow(const CGroupEntry& group);

class CContactRows {
public:
    explicit CContactRows(CFolderListModel& model) : model_(model) {}

    static std::uint32_t IdOf(const FolderListRow& row) { return static_cast<std::uint32_t>(row.position); }
    std::uint32_t IdAt(int index) const { return static_cast<std::uint32_t>(model_.GetPosition(index)); }
    int FindRow(std::uint32_t contactId) const { return model_.FindByPosition(Key(contactId)); }

    // A row at `index` (the end when out of range).
    bool Insert(const CContactEntry& contact, int index);
    // Rewrites the row that carries the contact's id; false when none does.
    bool Update(const CContactEntry& contact);
    // Update when asked and the row is there; otherwise insert at `index`.
    bool AddOrUpdate(const CContactEntry& contact, int index, bool updateFirst);
    bool DeleteById(std::uint32_t contactId) { return model_.RemoveByPosition(Key(contactId)); }
    // The contact ids of the selected rows, top to bottom.
    std::vector<std::uint32_t> SelectedIds() const;

    // Fills the model with every live contact of the store (deleted ones are not
    // listed). `previousCount` (the count of the previous load) decides the
    // progress (above 500: one step per contact, through `step`) and the sort by
    // display name (below 1000). From 1000 contacts on the rows carry only their id
    // and display name until their texts are asked for (FillRow / FillAll). Gives
    // the number of rows.
    int LoadAll(CContactsManager& contacts, int previousCount, const std::function<void(int)>& step = {});
    // Fills the model with the members of a group whose contact is in the map and
    // not deleted, in member-file order; `step` gets every tenth member count.
    // Sorted by display name below 1000 rows. From 1000 members on the rows carry
    // only their contact id until their texts are asked for (FillRow / FillAll: the
    // window fills the rows it paints, and every row before a sort). False when the
    // member file could not be read (the model is then empty).
    bool LoadGroup(CGroupsManager& groups, CContacts& map, std::uint32_t groupId,
                   const std::function<void(int)>& step = {});

    // A row whose texts are still to come: it carries only its id, or its id and its
    // display name (image kTextsPending until it is filled).
    static constexpr std::int16_t kTextsPending = -1;
    static bool IsBare(const FolderListRow& row) { return row.cells.empty() || row.image == kTextsPending; }
    // The same for the row at `index`, without copying it.
    bool IsPending(int index) const {
        return model_.IsLean(index) || model_.GetImage(index) == kTextsPending;
    }
    // Gives a bare row its texts from the map (a contact that left it: empty texts).
    void FillRow(int index, const CContacts& map);
    // Fills every bare row; false when there was none.
    bool FillAll(const CContacts& map);

    static std::int32_t Key(std::uint32_t contactId) { return static_cast<std::int32_t>(contactId); }

private:
    // LoadGroup of many members: lean rows carrying their contact id.
    void LoadGroupBare(const CContacts& map, const std::vector<std::uint32_t>& ids,
                       const std::function<void(int)>& step);

    CFolderListModel& model_;
};

// The selected rows of a contact model as contacts: each row's id looked up in the
// map; a row whose contact is not there ends the walk. `RemoveCurrent` deletes the
// row handed out last (through `remove`, so the window can follow) and the walk
// goes on with the row that followed it.
class CContactSelectionWalk {
public:
    using RowRemover = std::function<bool(std::uint32_t contactId)>;
    // How a row's contact is found (false: it is gone).
    using Lookup = std::function<bool(std::uint32_t contactId, CContactEntry& out)>;
    CContactSelectionWalk(const CFolderListModel& model, const CContacts& map);
    CContactSelectionWalk(const CFolderListModel& model, Lookup lookup)
        : model_(model), lookup_(std::move(lookup)) {}

    bool First(CContactEntry& out);
    bool Next(CContactEntry& out);
    int Count() const { return model_.GetSelectedCount(); }
    bool RemoveCurrent(const CContactEntry& contact, const RowRemover& remove);
    // The row handed out last; -1 when none.
    int GetCurrentRow() const { return current_; }

private:
    const CFolderListModel& model_;
    Lookup lookup_;
    int next_ = -1;  // first row to look at; -1: the walk is over
    int current_ = -1;
};

// A contact collection over the selection of a model (headless users and tests).
class CContactRowCollection final : public IQVRXContactCollection {
public:
    CContactRowCollection(CFolderListModel& model, const CContacts& map) : model_(model), walk_(model, map) {}
    bool GetFirstContact(CContactEntry& out) override { return walk_.First(out); }
    bool GetNextContact(CContactEntry& out) override { return walk_.Next(out); }
    int GetContactCount() override { return walk_.Count(); }
    bool RemoveContact(const CContactEntry& contact) override {
        return walk_.RemoveCurrent(
            contact, [this](std::uint32_t id) { return model_.RemoveByPosition(CContactRows::Key(id)); });
    }

private:
    CFolderListModel& model_;
    CContactSelectionWalk walk_;
};

// The selected rows of a groups model as groups (looked up in the group map); a row
// whose group is not there ends the walk.
class CGroupSelectionWalk {
public:
    CGroupSelectionWalk(const CFolderListModel& model, const CGroups& map) : model_(model), map_(map) {}
    bool First(CGroupEntry& out);
    bool Next(CGroupEntry& out);
    int Count() const { return model_.GetSelectedCount(); }

private:
    const CFolderListModel& model_;
    const CGroups& map_;
    int next_ = -1;
};

// A list of contacts as a collection (the contacts a drop carries).
class CContactListCollection final : public IQVRXContactCollection {
public:
    explicit CContactListCollection(std::vector<CContactEntry> contacts) : contacts_(std::move(contacts)) {}
    bool GetFirstContact(CContactEntry& out) override {
        next_ = 0;
        return GetNextContact(out);
    }
    bool GetNextContact(CContactEntry& out) override {
        if (next_ >= contacts_.size()) return false;
        out = contacts_[next_++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(contacts_.size()); }
    bool RemoveContact(const CContactEntry&) override { return false; }
    const std::vector<CContactEntry>& Contacts() const { return contacts_; }

private:
    std::vector<CContactEntry> contacts_;
    std::size_t next_ = 0;
};

}  // namespace missivant
