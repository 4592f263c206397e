/*
 * Builds list rows from the contacts of linked folders and external sources, reads a row back into
 * a contact, and finds folders and contacts in those sources. External rows hold their cells in
 * the fixed order of ExternalListTable, while BuildExternalColumns picks which of those cells to
 * show from the property map. ContactFromExternalRow needs that same column list to turn a row
 * back into a contact. Both loaders empty the model, walk the collection once and sort only short
 * lists. The lookups keep no state and ask the sources afresh on each call.
 */
#include "contacts/LinkedRows.h"

#include <set>

#include "contacts/ContactRows.h"

namespace missivant {

const ListTable& ExternalListTable() {
    static const ListTable table = [] {
        ListTable t;
        // Cells are found by index, so this order must stay that of the AppendCell calls in
        // MakeExternalRow. ContactID comes last with width 0.
        t.columns = {{" ", 20},           {"Mobile No", 100}, {"Use As", 100},       {"Title", 40},
                     {"First Name", 100}, {"Surname", 100},   {"Display Name", 100}, {"Custom 1", 100},
                     {"Custom 2", 100},   {"Custom 3", 100},  {"Custom 4", 100},     {"Custom 5", 100},
                     {"ContactID", 0}};
        t.imageInColumn0 = false;
        return t;
    }();
    return table;
}

// Starts with the blank column, then adds one per mapped property, two for the mobile number. A
// map of surname, mobile, surname gives blank, Surname, Mobile No, Use As.
std::vector<CExternalColumn> BuildExternalColumns(const CContactPropertyMap& map,
                                                  const std::vector<std::string>& customTitles) {
    std::vector<CExternalColumn> columns;
    columns.push_back({externalcol::kBlank, CONTACT_PROPERTY_NONE, "", 20});
    std::set<int> shown;
    auto add = [&](int modelColumn, tagQVRX_CONTACT_PROPERTY property, std::string caption, int width) {
        columns.push_back({modelColumn, property, std::move(caption), width});
    };
    // The map is keyed by file column, so it is walked in column order.
    for (const auto& [fileColumn, property] : map) {
        (void)fileColumn;
        // A property mapped from several file columns is shown once, at the place of the first; a
        // second column would only repeat the same model cell.
        if (!shown.insert(property).second) continue;
        switch (property) {
            case CONTACT_PROPERTY_MOBILE_NO:
                add(externalcol::kMobile, property, "Mobile No", 100);
                // The formatted number gets its column here only; a map without the mobile number
                // shows no Use As.
                add(externalcol::kUseAs, CONTACT_PROPERTY_FORMATTED_NO, "Use As", 100);
                break;
            case CONTACT_PROPERTY_TITLE:
                add(externalcol::kTitle, property, "Title", 40);
                break;
            case CONTACT_PROPERTY_FIRST_NAME:
                add(externalcol::kFirstName, property, "First Name", 100);
                break;
            case CONTACT_PROPERTY_SURNAME:
                add(externalcol::kSurname, property, "Surname", 100);
                break;
            case CONTACT_PROPERTY_DISPLAY_NAME:
                add(externalcol::kDisplayName, property, "Display Name", 100);
                break;
            case CONTACT_PROPERTY_CUSTOM_1:
            case CONTACT_PROPERTY_CUSTOM_2:
            case CONTACT_PROPERTY_CUSTOM_3:
            case CONTACT_PROPERTY_CUSTOM_4:
            case CONTACT_PROPERTY_CUSTOM_5: {
                // Relies on the five custom properties, and their model columns, being
                // consecutive. CUSTOM_3 gives i = 2: the caption is customTitles[2], or "Custom 3"
                // when fewer than three titles were passed.
                const int i = property - CONTACT_PROPERTY_CUSTOM_1;
                const std::size_t at = static_cast<std::size_t>(i);
                add(externalcol::kCustom1 + i, property,
                    at < customTitles.size() ? customTitles[at]
                                             : std::string("Custom ").append(std::to_string(i + 1)),
                    100);
                break;
            }
            default:
                break;  // the formatted number, the dialling code, nothing: no column
        }
    }
    return columns;
}

FolderListRow MakeExternalRow(const CContactEntry& contact) {
    CContactEntry copy = contact;
    FolderListRow row;
    // The key carries the contact id, which ContactFromExternalRow takes back with IdOf instead of
    // parsing the ContactID cell.
    row.position = CContactRows::Key(contact.GetContactID());
    row.image = -1;
    row.AppendCell({});
    row.AppendCell(copy.GetMobileNumber());
    row.AppendCell(copy.GetFormattedNumber());
    row.AppendCell(copy.GetTitle());
    row.AppendCell(copy.GetFirstName());
    row.AppendCell(copy.GetSurname());
    row.AppendCell(copy.DisplayName());
    for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i) row.AppendCell(copy.GetCustomField(i));
    row.AppendCell(std::to_string(contact.GetContactID()));
    return row;
}

// filterCount only decides whether there is a text; the number shown is `rows`. The format must
// contain both %d and %s, since replace throws when find returns npos.
std::string FolderStatusText(int rows, int filterCount, const std::string& filterText) {
    if (filterCount <= 0) return {};
    std::string text(kFolderFilteredStatus);
    text.replace(text.find("%d"), 2, std::to_string(rows));
    // The filter text goes in last, so a "%d" or "%s" typed in it is left as it is.
    text.replace(text.find("%s"), 2, filterText);
    return text;
}

// A null collection leaves the model empty and returns 0. The result counts the rows in the model,
// not the contacts handed out.
int LoadFolderRows(CFolderListModel& model, IQVRXContactCollection* contacts) {
    model.Clear();
    const std::size_t columns = model.GetColumnCount();
    int handedOut = 0;
    CContactEntry entry;
    for (bool ok = contacts != nullptr && contacts->GetFirstContact(entry); ok;
         ok = contacts->GetNextContact(entry)) {
        // Each contact goes to the position that counts every contact handed out.
        if (entry.GetContactID() != 0) model.InsertAt(handedOut, MakeContactRow(entry, columns));
        ++handedOut;
    }
    // At kLinkedLoadSortBelow rows or more, the list keeps the order of the insertions.
    if (model.GetCount() < kLinkedLoadSortBelow) model.Sort(contactcol::kDisplayName, true);
    return model.GetCount();
}

// Unlike LoadFolderRows, this keeps contacts with id 0. A negative sortColumn leaves the
// collection's order.
int LoadExternalRows(CFolderListModel& model, IQVRXContactCollection* contacts, int sortColumn,
                     const std::function<void()>& pump) {
    model.Clear();
    CContactEntry entry;
    for (bool ok = contacts != nullptr && contacts->GetFirstContact(entry); ok;
         ok = contacts->GetNextContact(entry)) {
        // Runs before each row is added, so code reached from here sees a partly filled model.
        if (pump) pump();
        model.Append(MakeExternalRow(entry));
    }
    if (sortColumn >= 0 && model.GetCount() < kLinkedLoadSortBelow) model.Sort(sortColumn, true);
    return model.GetCount();
}

// Fills only the id and the name and number fields that `columns` lists; titles and custom fields
// are not carried over. An index out of range gives a default contact.
CContactEntry ContactFromExternalRow(const CFolderListModel& model, int index,
                                     const std::vector<CExternalColumn>& columns) {
    CContactEntry contact;
    if (index < 0 || index >= model.GetCount()) return contact;
    contact.SetContactID(CContactRows::IdOf(model.GetRow(index)));
    for (const CExternalColumn& c : columns) {
        // The cell is taken by model column, not by place in `columns`: Surname may be shown
        // second, yet its text is at kSurname.
        const std::string text(model.GetCell(index, c.modelColumn));
        switch (c.property) {
            case CONTACT_PROPERTY_FIRST_NAME:
                contact.SetFirstName(text);
                break;
            case CONTACT_PROPERTY_SURNAME:
                contact.SetSurname(text);
                break;
            case CONTACT_PROPERTY_DISPLAY_NAME:
                contact.SetDisplayName(text);
                break;
            case CONTACT_PROPERTY_MOBILE_NO:
                contact.SetMobileNumber(text);
                break;
            case CONTACT_PROPERTY_FORMATTED_NO:
                contact.SetFormattedNumber(text);
                break;
            default:
                break;
        }
    }
    return contact;
}

// Returns the first folder whose entry id matches exactly, passing over those whose info cannot be
// read, or -1.
int FindLinkedFolder(ILinkedContactSources& sources, const std::string& entryId) {
    COutlookFolderReference reference;
    for (int i = 0, n = sources.GetFolderCount(); i < n; ++i)
        if (sources.GetFolderInfo(i, reference) && reference.entryId == entryId) return i;
    return -1;
}

// Null when no folder matches, which both loaders accept as an empty list.
IQVRXContactCollection* FindLinkedFolderContacts(ILinkedContactSources& sources, const std::string& entryId) {
    const int folder = FindLinkedFolder(sources, entryId);
    return folder < 0 ? nullptr : sources.GetFolderContacts(folder);
}

// Tries the given folder first, then the others in index order: with three folders and folder 1
// the order is 1, 0, 2. Folders not loaded are passed over, and an invalid index such as -1 just
// searches all loaded ones.
bool FindFolderContact(ILinkedContactSources& sources, int folder, std::uint32_t contactId,
                       CContactEntry& out) {
    if (folder >= 0 && folder < sources.GetFolderCount() && sources.IsFolderLoaded(folder) &&
        sources.FindInFolder(folder, contactId, out))
        return true;
    for (int i = 0, n = sources.GetFolderCount(); i < n; ++i)
        if (i != folder && sources.IsFolderLoaded(i) && sources.FindInFolder(i, contactId, out)) return true;
    return false;
}

bool FindSourceContact(ILinkedContactSources& sources, const std::string& sourceName, std::uint32_t contactId,
                       CContactEntry& out) {
    const int source = sources.FindIndexByName(sourceName);
    // The name must also match exactly, including case, so a looser match by FindIndexByName is
    // refused. No other source is tried.
    if (source < 0 || sources.GetSourceName(source) != sourceName) return false;
    return sources.FindInSource(source, contactId, out);
}

}  // namespace missivant
