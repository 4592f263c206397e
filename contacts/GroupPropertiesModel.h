// CGroupPropertiesModel: what the group properties dialog ("Manage Group") does,
// without a window. It holds the group being created or edited, its member rows
// (sorted by display text, found by contact id), the status of every contact whose
// row was touched in this run, and saves the name and the member file on OK.
//
// Saving is all or nothing: a name that is empty, the placeholder, or another live
// group's name (ignoring case, also after the cut to the stored length) is refused;
// members beyond kMaxMembers go into new groups with unused names, made before the
// group itself is written; the member file is replaced through grp<id>.tmp only when
// every member was written. On any failure the files stay as they were and the
// dialog stays open.
//
// CGroupSplitSize: the check of the "Split Groups" dialog's box.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant {

class CContactsManager;
class CGroupsManager;

class CGroupPropertiesModel {
public:
    static constexpr int kMaxMembers = 20000;
    static constexpr const char* kPlaceholder = "<New Distribution List>";

    enum class tagItemListStatus { ItemRemoved = 0, ItemAdded = 1, ItemKept = 2 };
    enum class SaveResult { Saved, NameInvalid, NameTaken, Declined, Failed };

    struct Row {
        std::uint32_t contactId = 0;
        std::string text;    // the contact's display text
        std::string number;  // the mobile number as entered
        std::string key;     // the sort key (the text in lower case)
    };

    CGroupPropertiesModel(CContactsManager& contacts, CGroupsManager& groups, CGroupEntry group);

    const CGroupEntry& Group() const { return group_; }
    // The name box's first text: the name, or the placeholder for a new unnamed group.
    std::string InitialName() const;
    // Rows for the members of the group's file that are live contacts (none for a new
    // group); members that are not live are skipped and dropped by the next save.
    bool LoadMembers();

    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    const Row& GetRow(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    int FindRow(std::uint32_t contactId) const;
    std::vector<std::uint32_t> GetRowIds() const;
    // "Contacts in Group: %s" with the row count grouped.
    std::string CountLabel() const;

    // After "Select Members...": `chosen` is the whole new member set. Every chosen
    // contact is kept, rows not chosen are removed, chosen contacts without a row get
    // one when they are live.
    void ApplyChosen(const std::vector<std::uint32_t>& chosen);
    // After "Add New...": a row for the stored contact; its index.
    int AddNewContact(CContactEntry contact);
    // "Remove": drops the rows at these indices.
    void RemoveRows(const std::vector<int>& indices);
    // After a member's contact was edited and stored: the row takes the contact's
    // current id and texts (the contact is not stored again). The row's new index.
    int ContactEdited(int index, CContactEntry contact);

    // OK: validates and saves; on Saved, Group() is the stored group (id, name,
    // member count). Messages go through MessageBoxes().
    SaveResult Save(const std::string& nameText);

    const std::unordered_map<std::uint32_t, tagItemListStatus>& GetStatus() const { return status_; }
    bool MembersChanged() const { return membersChanged_; }
    bool WasContactEdited() const { return contactEdited_; }

private:
    Row MakeRow(CContactEntry contact) const;
    void Insert(Row row);
    void Sort();
    bool NameTaken(const std::string& stored) const;
    std::string FreeExcessName(const std::string& base, int& next,
                               const std::vector<std::string>& taken) const;

    CContactsManager& contacts_;
    CGroupsManager& groups_;
    CGroupEntry group_;
    std::vector<Row> rows_;
    std::unordered_set<std::uint32_t> inRows_;
    std::unordered_map<std::uint32_t, tagItemListStatus> status_;
    bool membersChanged_ = false;
    bool contactEdited_ = false;
};

// The "Split Groups" box: the leading decimal digits of `text` (0 when none) in
// `size`; true when it is from 2 to kMaxMembers. Otherwise the message is shown.
bool CheckGroupSplitSize(const std::string& text, int& size);

}  // namespace missivant
