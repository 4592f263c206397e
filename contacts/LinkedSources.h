// ILinkedContactSources: the contact sources linked to the open profile besides its
// own contacts file: the linked contact folders (each with its contacts by id) and
// the external sources (each with its contacts by id or, for a very large source,
// split into sub-groups that are loaded on demand). The contact store's look-up
// (CContactsManager::FindContactByID) reaches them only through this interface; the
// sources subsystem implements it. The default has no sources.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"

namespace missivant {

// Names one linked contact folder.
struct COutlookFolderReference {
    std::string folderName;
    std::string storeId;
    std::string entryId;
    int folderIndex = -1;
};

// Names one external source, or one sub-group of a split source.
struct CXDBSubGroupReference {
    std::string sourceName;
    // The source's name for a whole source, else "<source>: Group n (a to b)".
    std::string groupName;
    int sourceIndex = -1;
    int subGroupIndex = -1;  // -1: the whole source
    int contactCount = 0;
};

class ILinkedContactSources {
public:
    virtual ~ILinkedContactSources() = default;

    // --- linked folders, in load order ---------------------------------------
    virtual int GetFolderCount() { return 0; }
    // Whether the folder's last load succeeded (only loaded folders are searched).
    virtual bool IsFolderLoaded(int /*folder*/) { return false; }
    // The folder's contact of that id; false when it has none.
    virtual bool FindInFolder(int /*folder*/, std::uint32_t /*contactId*/, CContactEntry& /*out*/) {
        return false;
    }
    // The folder's contacts as a collection (null: none), walked by the search and
    // the folder's view.
    virtual IQVRXContactCollection* GetFolderContacts(int /*folder*/) { return nullptr; }
    // The folder's name, store id, entry id and index; false for an index outside the link.
    virtual bool GetFolderInfo(int /*folder*/, COutlookFolderReference& /*out*/) { return false; }
    // The ticked categories that filter the folder's contacts, joined by ", " into
    // `text`; gives how many are ticked (0: the folder is not filtered).
    virtual int GetFolderFilter(int /*folder*/, std::string& /*text*/) { return 0; }
    // The linked folder of that entry id; false when none has it.
    virtual bool GetFolderReference(const std::string& /*entryId*/, COutlookFolderReference& /*out*/) {
        return false;
    }

    // --- external sources, in collection order (the index is a contact's source
    // index) ----------------------------------------------------------------------
    virtual int GetSourceCount() { return 0; }
    virtual std::string GetSourceName(int /*source*/) { return {}; }
    // -1 when no source has that name.
    virtual int FindIndexByName(const std::string& /*name*/) { return -1; }
    // Whether the source is split into sub-groups (a huge list).
    virtual bool IsSplit(int /*source*/) { return false; }
    virtual int GetSubGroupCount(int /*source*/) { return 0; }
    // Whether the sub-group's contacts are in memory; loads them. False on failure.
    virtual bool IsSubGroupLoaded(int /*source*/, int /*subGroup*/) { return false; }
    virtual bool LoadSubGroup(int /*source*/, int /*subGroup*/) { return false; }
    // The contacts of a source that is not split, as a collection (null: none).
    virtual IQVRXContactCollection* GetSourceContacts(int /*source*/) { return nullptr; }
    // The contacts of one sub-group as loaded so far (null: none).
    virtual IQVRXContactCollection* GetSubGroupContacts(int /*source*/, int /*subGroup*/) { return nullptr; }
    // The source's field map: file column index -> the contact text it feeds, in
    // column order (empty for an unknown source).
    virtual CContactPropertyMap GetSourceFieldMap(int /*source*/) { return {}; }
    // The contact of that id in a source that is not split / in one sub-group.
    virtual bool FindInSource(int /*source*/, std::uint32_t /*contactId*/, CContactEntry& /*out*/) {
        return false;
    }
    virtual bool FindInSubGroup(int /*source*/, int /*subGroup*/, std::uint32_t /*contactId*/,
                                CContactEntry& /*out*/) {
        return false;
    }
    // Resolves a navigation name ("<source>" or "<source>: Group n (a to b)").
    virtual bool FindSubGroupReference(const std::string& /*name*/, CXDBSubGroupReference& /*out*/) {
        return false;
    }
    // Every sub-group reference of the collection (a whole source for a source that
    // is not split), in collection order.
    virtual std::vector<CXDBSubGroupReference> GetSubGroupReferences() { return {}; }
    // The source's maximum sub-group size (0 for an unknown source).
    virtual int GetMaxGroupSize(int /*source*/) { return 0; }
    // Why the source's last build or sub-group load failed ("" when it did not).
    virtual std::string GetSourceError(int /*source*/) { return {}; }
    // Reads every row of the source from its database again, handing each contact
    // to `each` in row order, without changing what is loaded (a message is built
    // from the rows as they are when it is sent). False with `error` when the source
    // cannot be reached or read.
    virtual bool ReadSourceContacts(int /*source*/, const std::function<void(CContactEntry&)>& /*each*/,
                                    std::string& error) {
        error = "The external data source is not linked.";
        return false;
    }
};

// The sources of a profile without linked folders or external sources.
ILinkedContactSources& NoLinkedContactSources();

// The index of the linked folder whose entry id is `entryId`; -1 when none has it.
int FindLinkedFolder(ILinkedContactSources& sources, const std::string& entryId);
// The contacts of the loaded linked folder whose entry id is `entryId`; null when no
// loaded folder has it.
IQVRXContactCollection* FindLinkedFolderContacts(ILinkedContactSources& sources, const std::string& entryId);

}  // namespace missivant
