// The contact views of the linked sources: one view per linked contact folder
// (view id 17, registered under the folder's entry id), one per external source
// (view id 11, registered under the source's name, read-only) and the view of an
// external source's sub-group (view id 13, read-only). The folder and source views
// are virtual report lists over a row model (contacts/LinkedRows.h); their
// selected rows are handed out as contacts found again in the linked sources.
// What they ask of the windows above them comes through CContactViewHooks.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/LinkedRows.h"
#include "contacts/ui/ContactViews.h"

namespace missivant {

namespace linked_view_texts {
inline constexpr char kCannotEdit[] = "External Contacts are read-only and cannot be edited.";
inline constexpr char kCannotDelete[] = "External Contacts are Read-Only. They cannot be deleted.";
inline constexpr char kInvalidSource[] = "Invalid data source.";
inline constexpr char kLoading[] = "Loading Contacts for viewing...";
}  // namespace linked_view_texts

// What the folder and source views share: the selection walk over the linked
// sources, the message commands, Select All and the context menu.
class CViewLinkedContacts : public CXTListViewEx, public IManagedView, public IQVRXContactCollection {
public:
    CViewLinkedContacts(wxWindow* parent, const ListTable& table, ILinkedContactSources& sources,
                        std::shared_ptr<CContactViewHooks> hooks);

    const std::string& GetRegisteredName() const { return name_; }
    void SetRegisteredName(const std::string& name) { name_ = name; }
    ILinkedContactSources& Sources() { return sources_; }

    // IQVRXContactCollection: the selected rows, top to bottom; a row whose contact
    // the sources no longer have ends the walk. The count is the selected rows.
    bool GetFirstContact(CContactEntry& out) override;
    bool GetNextContact(CContactEntry& out) override;
    int GetContactCount() override;
    bool RemoveContact(const CContactEntry& contact) override;

    // IManagedView.
    bool IsLoaded() override { return loaded_; }
    void MarkNotLoaded() override;
    int GetItemCount() override { return Model().GetCount(); }
    void ClearSelection() override { CXTListViewEx::ClearSelection(); }

    // Edit (32813, double click) and Delete (32773, the Delete key).
    virtual void EditSelectedContact() = 0;
    virtual void DeleteSelectedContacts() = 0;

protected:
    // The contact of a row's id; false when the sources no longer have it.
    virtual bool FindRowContact(std::uint32_t contactId, CContactEntry& out) = 0;
    void OnDeleteKey() override { DeleteSelectedContacts(); }
    void ClearRows();

    ILinkedContactSources& sources_;
    std::shared_ptr<CContactViewHooks> hooks_;
    bool loaded_ = false;

private:
    void OnRightDown(wxListEvent& event);
    void RunMessageCommand(int command);

    std::string name_;
    CContactSelectionWalk walk_;
};

// The contacts of one linked contact folder (view id 17), registered under the
// folder's entry id (two stores may each have a folder of the same name).
class CViewContactsOutlook : public CViewLinkedContacts {
public:
    CViewContactsOutlook(wxWindow* parent, ILinkedContactSources& sources,
                         std::shared_ptr<CContactViewHooks> hooks);

    void SetRegisteredIndex(int index) { registeredIndex_ = index; }
    int GetRegisteredIndex() const { return registeredIndex_; }
    // The folder's index in the link now (-1 when it is no longer linked).
    int GetFolderIndex();

    // Fills the rows from the folder's contacts and records its category filter.
    bool LoadContacts();
    void Load() override { LoadContacts(); }
    // "%d items. Filtered by %s" while filtered, else the plain count.
    void UpdateStatusText();
    int GetFilterCount() const { return filterCount_; }
    const std::string& GetFilterText() const { return filterText_; }

    // Linked folder contacts are not edited or deleted here.
    void EditSelectedContact() override {}
    void DeleteSelectedContacts() override {}

protected:
    bool FindRowContact(std::uint32_t contactId, CContactEntry& out) override;

private:
    int registeredIndex_ = -1;
    int filterCount_ = 0;
    std::string filterText_;
};

// The contacts of one external source (view id 11), read-only. Its columns are
// made at each load from the source's field map.
class CViewContactsXDB : public CViewLinkedContacts {
public:
    CViewContactsXDB(wxWindow* parent, ILinkedContactSources& sources,
                     std::shared_ptr<CContactViewHooks> hooks);

    // Makes the columns and fills the rows; nothing when loaded and not forced. A
    // source that is gone (or carries another name) leaves the view empty after the
    // warning "Invalid data source.". The view counts as loaded once a row was filled.
    void LoadContacts(bool force);
    void Load() override { LoadContacts(false); }
    const std::vector<CExternalColumn>& GetColumns() const { return columns_; }
    // The first selected row's contact from the source.
    bool GetSelectedContact(CContactEntry& out);
    // The contact the first selected row shows (its texts), for Find Messages.
    bool GetSelectedRowContact(CContactEntry& out);
    // Retitles the custom-field columns it has; false when a title could not be set.
    bool UpdateCustomColumnTitles(const std::vector<std::string>& titles);

    void EditSelectedContact() override;
    void DeleteSelectedContacts() override;

protected:
    bool FindRowContact(std::uint32_t contactId, CContactEntry& out) override;
    void OnSelectionChanged() override {
        if (loaded_) UpdateStatusBarCount();
    }

private:
    std::vector<CExternalColumn> columns_;
};

// The contacts of one sub-group of an external source that is divided into
// sub-groups (view id 13): the twelve-column contact table, read-only, filled
// from the sub-group's contacts when the tree asks for them.
class CViewContactsXDBSubgroup : public CViewLinkedContacts {
public:
    CViewContactsXDBSubgroup(wxWindow* parent, ILinkedContactSources& sources,
                             std::shared_ptr<CContactViewHooks> hooks);

    // Fills the rows from sub-group `subGroup` of source `source` (loaded already).
    bool LoadSubGroup(int source, int subGroup);
    // Nothing to fill before a sub-group was chosen.
    void Load() override { loaded_ = true; }
    int GetSource() const { return source_; }
    int GetSubGroup() const { return subGroup_; }

    void EditSelectedContact() override;
    void DeleteSelectedContacts() override;

protected:
    bool FindRowContact(std::uint32_t contactId, CContactEntry& out) override;
    void OnSelectionChanged() override {
        if (loaded_) UpdateStatusBarCount();
    }

private:
    int source_ = -1;
    int subGroup_ = -1;
};

}  // namespace missivant
