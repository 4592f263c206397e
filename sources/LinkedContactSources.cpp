/*
 * Answers the contact store's questions by number: a folder in link_, a data source in manager_,
 * or a sub-group within a source. Folder numbers are checked against the folder count, and source
 * and sub-group numbers go through the two helpers Source and SubGroup, so a number out of range
 * gives false, zero, null or an empty value rather than a bad access. Open has to come before the
 * lookups and Close ends them. The collection pointers handed out point into the records of link_
 * and manager_, so they must not be kept past Close or a reload.
 */
#include "sources/LinkedContactSources.h"

#include "sources/XDBSnapshot.h"
#include "storage/SettingsFile.h"

namespace missivant {

CLinkedContactSources::CLinkedContactSources() = default;

void CLinkedContactSources::Open(const std::string& dataFolder) {
    link_.SetDataFolder(dataFolder);
    link_.GetAddressBook().SetApplicationFactory(ContactFoldersOfSettings());
    manager_.SetFolder(dataFolder);
}

void CLinkedContactSources::Close() {
    manager_.Unload();
    link_.Unlink();
}

int CLinkedContactSources::GetFolderCount() {
    return static_cast<int>(link_.GetFolders().size());
}

// The range test stands before GetFolder, so a negative or too large number ends as false without
// the folder being touched. The other contact lookups by folder rely on this check instead of
// testing the range again.
bool CLinkedContactSources::IsFolderLoaded(int folder) {
    return folder >= 0 && folder < GetFolderCount() && link_.GetFolder(folder).IsLoaded();
}

// A folder that is not loaded gives the same false as a contact that is not in it. A caller that
// needs to tell the two apart asks IsFolderLoaded as well.
bool CLinkedContactSources::FindInFolder(int folder, std::uint32_t contactId, CContactEntry& out) {
    return IsFolderLoaded(folder) && link_.GetFolder(folder).contacts.Lookup(contactId, out);
}

bool CLinkedContactSources::GetFolderReference(const std::string& entryId, COutlookFolderReference& out) {
    return link_.GetFolderReference(entryId, out);
}

IQVRXContactCollection* CLinkedContactSources::GetFolderContacts(int folder) {
    return IsFolderLoaded(folder) ? &link_.GetFolder(folder).contacts : nullptr;
}

// Needs only a number in range, not a loaded folder, so a folder can be named before its contacts
// are there. On false, out is left as it was.
bool CLinkedContactSources::GetFolderInfo(int folder, COutlookFolderReference& out) {
    if (folder < 0 || folder >= GetFolderCount()) return false;
    const COutlookFolder& f = link_.GetFolder(folder);
    out.folderName = f.name;
    out.storeId = f.storeID;
    out.entryId = f.entryID;
    out.folderIndex = folder;
    return true;
}

int CLinkedContactSources::GetFolderFilter(int folder, std::string& text) {
    // The early return leaves text untouched, so the caller should look at the result and not only
    // at the text.
    if (folder < 0 || folder >= GetFolderCount()) return 0;
    // The ticked categories are the ones the folder's load restricted its items to.
    return link_.GetFolder(folder).categories.GetFilterText(text);
}

// Gives a pointer into the manager's own list, or null for a number out of range. Look it up again
// after the list may have changed instead of keeping it.
CXDBDataSource* CLinkedContactSources::Source(int source) {
    auto& all = manager_.Sources().sources;
    if (source < 0 || source >= static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(source)];
}

// The source is tested first, as the short-circuit protects the read of its sub-groups. A result
// that is not null therefore also proves that Source(source) is not null.
CXDBSubGroup* CLinkedContactSources::SubGroup(int source, int subGroup) {
    CXDBDataSource* s = Source(source);
    if (!s || subGroup < 0 || subGroup >= static_cast<int>(s->index.subGroups.size())) return nullptr;
    return &s->index.subGroups[static_cast<std::size_t>(subGroup)];
}

int CLinkedContactSources::GetSourceCount() {
    return manager_.Sources().Count();
}

std::string CLinkedContactSources::GetSourceName(int source) {
    CXDBDataSource* s = Source(source);
    return s ? s->uniqueName : std::string();
}

int CLinkedContactSources::FindIndexByName(const std::string& name) {
    return manager_.Sources().FindIndexByName(name);
}

bool CLinkedContactSources::IsSplit(int source) {
    CXDBDataSource* s = Source(source);
    return s && s->hugeList != 0;
}

int CLinkedContactSources::GetSubGroupCount(int source) {
    CXDBDataSource* s = Source(source);
    return s ? static_cast<int>(s->index.subGroups.size()) : 0;
}

// Loaded here means holding at least one contact, so a sub-group whose load brought no contacts
// still answers false.
bool CLinkedContactSources::IsSubGroupLoaded(int source, int subGroup) {
    CXDBSubGroup* g = SubGroup(source, subGroup);
    return g && g->contacts.GetContactCount() > 0;
}

bool CLinkedContactSources::LoadSubGroup(int source, int subGroup) {
    CXDBSubGroup* g = SubGroup(source, subGroup);
    // Source(source) is used without a null test because g can only be set when the source exists.
    return g && Source(source)->LoadSubGroup(*g);
}

// A split source (hugeList not 0) gives null even though its number is valid; its contacts are
// reached through GetSubGroupContacts.
IQVRXContactCollection* CLinkedContactSources::GetSourceContacts(int source) {
    CXDBDataSource* s = Source(source);
    return s && s->hugeList == 0 ? &s->index.contacts : nullptr;
}

IQVRXContactCollection* CLinkedContactSources::GetSubGroupContacts(int source, int subGroup) {
    CXDBSubGroup* g = SubGroup(source, subGroup);
    return g ? &g->contacts : nullptr;
}

CContactPropertyMap CLinkedContactSources::GetSourceFieldMap(int source) {
    CXDBDataSource* s = Source(source);
    return s ? s->columnMap : CContactPropertyMap();
}

bool CLinkedContactSources::FindInSource(int source, std::uint32_t contactId, CContactEntry& out) {
    CXDBDataSource* s = Source(source);
    if (!s || !s->index.contacts.Lookup(contactId, out)) return false;
    // The source number is stamped on the entry only after a hit, so that the receiver can tell
    // which source the contact came from. FindInSubGroup does the same.
    out.SetSourceIndex(source);
    return true;
}

bool CLinkedContactSources::FindInSubGroup(int source, int subGroup, std::uint32_t contactId,
                                           CContactEntry& out) {
    CXDBSubGroup* g = SubGroup(source, subGroup);
    if (!g || !g->contacts.Lookup(contactId, out)) return false;
    out.SetSourceIndex(source);
    return true;
}

bool CLinkedContactSources::FindSubGroupReference(const std::string& name, CXDBSubGroupReference& out) {
    return manager_.Sources().FindSubGroupReference(name, out);
}

// The list is returned by value, so the caller can walk it while the manager's own list changes.
std::vector<CXDBSubGroupReference> CLinkedContactSources::GetSubGroupReferences() {
    return manager_.Sources().references;
}

int CLinkedContactSources::GetMaxGroupSize(int source) {
    CXDBDataSource* s = Source(source);
    return s ? s->maxGroupSize : 0;
}

std::string CLinkedContactSources::GetSourceError(int source) {
    CXDBDataSource* s = Source(source);
    return s ? s->errorText : std::string();
}

// Reads the rows from the source itself instead of the index in memory, and hands them to the
// callback one at a time. False comes with a text in error.
bool CLinkedContactSources::ReadSourceContacts(int source, const std::function<void(CContactEntry&)>& each,
                                               std::string& error) {
    CXDBDataSource* s = Source(source);
    if (!s) {
        error = "The external data source is not linked.";
        return false;
    }
    // A linked text or workbook file is read from its copy, made again when it changed.
    if (!RefreshFileSnapshot(s->ConnectForDriver(), error)) return false;
    return CXDBContactIndex::ReadRows(
        *s, 1, 0,
        [&](long long, CContactEntry& contact) {
            // Contacts with the ID 0 or 1 are not handed on; the first ID that reaches the
            // callback is 2. The source number is set before the call, so the callback already
            // sees it.
            if (contact.GetContactID() > 1) {
                contact.SetSourceIndex(source);
                each(contact);
            }
            return true;
        },
        error);
}

}  // namespace missivant
