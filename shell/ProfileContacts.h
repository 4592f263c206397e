// CProfileContacts: the open profile's contact and group stores (CContactStores)
// as the rest of the shell reaches them: the inbox rules' group store and the
// contact lookup of the status and results dialogs. It keeps the stores behind
// a pointer so that code which also sees the box managers need not include the
// contacts headers.
#pragma once

#include <memory>
#include <string>

namespace missivant {

class CContactStores;
class CLinkedContactSources;
class IContactGroupStore;
class IContactLookup;

class CProfileContacts {
public:
    CProfileContacts();
    ~CProfileContacts();
    CProfileContacts(const CProfileContacts&) = delete;
    CProfileContacts& operator=(const CProfileContacts&) = delete;

    // Loads groups.dat and contacts_fs2.dat of `dataFolder` (held until Close) and
    // gives the stores the profile's linked contact folders and external sources.
    // `failedFile` names the file that could not be opened ("Groups" or "Contacts").
    bool Open(const std::string& dataFolder, std::string* failedFile = nullptr);
    bool Close();
    // Starts what the settings ask for at opening: the external sources in the
    // background (xdb_autoload) and the contact folders (outlook_autoload).
    void AutoloadLinkedSources();
    // Cancels and joins a background load and drops the linked sources (profile close).
    void CloseLinkedSources();
    CLinkedContactSources& Linked() { return *linked_; }
    bool IsOpen() const;
    // The contact views take the custom field names of the settings; true while
    // the stores are closed, false when a view failed.
    bool UpdateCustomFieldTitles();

    CContactStores& Stores() { return *stores_; }
    IContactGroupStore& GroupStore();
    IContactLookup& Lookup();

private:
    std::unique_ptr<CLinkedContactSources> linked_;
    std::unique_ptr<CContactStores> stores_;
};

}  // namespace missivant
