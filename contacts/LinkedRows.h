// The rows of the linked-folder and external-source contact views, without any
// window. A linked folder's view has the seven-column contact table. An external
// source's view shows one column per contact text that the source's field map
// feeds, in the map's column order (BuildExternalColumns), over a model that
// holds every such text (ExternalListTable). The look-ups find a row's contact
// again in the linked sources by its id. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/Collections.h"
#include "contacts/LinkedSources.h"
#include "kit/FolderListModel.h"
#include "storage/ContactEntry.h"

namespace missivant {

// Columns of the external table (the model's; the view shows the mapped ones).
namespace externalcol {
inline constexpr int kBlank = 0, kMobile = 1, kUseAs = 2, kTitle = 3, kFirstName = 4, kSurname = 5,
                     kDisplayName = 6, kCustom1 = 7, kContactId = 12;
}

const ListTable& ExternalListTable();

// One column of an external source's view.
struct CExternalColumn {
    int modelColumn = 0;
    tagQVRX_CONTACT_PROPERTY property = CONTACT_PROPERTY_NONE;
    std::string caption;
    int width = 100;
    bool operator==(const CExternalColumn&) const = default;
};

// The view's columns: an empty one (width 20), then for each file column of the map
// in order: mobile number -> "Mobile No" and "Use As" (the formatted number); title
// (width 40), first name, surname, display name, custom fields 1 to 5 (titled
// `customTitles`). Any other text, and a text mapped twice, gets no column.
std::vector<CExternalColumn> BuildExternalColumns(const CContactPropertyMap& map,
                                                  const std::vector<std::string>& customTitles);
// The row of one external contact (no image; the key is the contact id).
FolderListRow MakeExternalRow(const CContactEntry& contact);

// The linked-folder view's status text: "%d items. Filtered by %s" while the
// folder is filtered by categories; "" (the plain count) otherwise.
inline constexpr char kFolderFilteredStatus[] = "%d items. Filtered by %s";
std::string FolderStatusText(int rows, int filterCount, const std::string& filterText);

// Rows at or above this count are not sorted after a fill.
inline constexpr int kLinkedLoadSortBelow = 1000;

// Fills a linked folder's model (seven columns) from its contacts, in the
// collection's order, then sorts by display name below 1000 rows. Gives the rows.
int LoadFolderRows(CFolderListModel& model, IQVRXContactCollection* contacts);
// Fills an external source's model from its contacts; `pump` runs before each
// row. Below 1000 rows the rows are sorted by `sortColumn` (a model column; -1:
// not sorted). Gives the rows.
int LoadExternalRows(CFolderListModel& model, IQVRXContactCollection* contacts, int sortColumn,
                     const std::function<void()>& pump = {});

// The contact that a row of an external view shows: first name, surname, display
// name, mobile number and formatted number, each from its column when it has one.
CContactEntry ContactFromExternalRow(const CFolderListModel& model, int index,
                                     const std::vector<CExternalColumn>& columns);

// The index of the linked folder whose entry id is `entryId`; -1 when none has it.
int FindLinkedFolder(ILinkedContactSources& sources, const std::string& entryId);
// A linked folder's contact: looked up in that folder first, then in every loaded folder.
bool FindFolderContact(ILinkedContactSources& sources, int folder, std::uint32_t contactId,
                       CContactEntry& out);
// An external source's contact (the source found by its name); false when the
// source or the contact is not there.
bool FindSourceContact(ILinkedContactSources& sources, const std::string& sourceName, std::uint32_t contactId,
                       CContactEntry& out);

}  // namespace missivant
