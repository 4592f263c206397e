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
class IContactGroupStore;
class IContactLookup;

class CProfileContacts {
public:
    CProfileContacts();
    ~CProfileContacts();
    CProfileContacts(const CProfileContacts&) = delete;
    CProfileContacts& operator=(const CProfileContacts&) = delete;

    // Loads groups.dat and contacts_fs2.dat of `dataFolder` (held until Close).
    bool Open(const std::string& dataFolder);
    bool Close();
    bool IsOpen() const;
    // The contact views take the custom field names of the settings; true while
    // the stores are closed, false when a view failed.
    bool UpdateCustomFieldTitles();

    CContactStores& Stores() { return *stores_; }
    IContactGroupStore& GroupStore();
    IContactLookup& Lookup();

private:
    std::unique_ptr<CContactStores> stores_;
};

}  // namespace missivant
