// Linked contact folders: an address-book application's contact folders linked as
// contact sources beside the contacts file.
//
// The application is reached only through the interfaces below, which mirror the
// members of its automation object model that the reader uses (application,
// namespace, folder collections, folders, item collections, contact items).
// The real back end is a vCard folder tree (MakeVCardFolderApplication): a root
// folder holds one folder per store; every folder below a store is a contact
// folder whose .vcf files (one or many cards each) are its items; CATEGORIES gives
// an item's categories. A folder's entry ID is the lower-case hex of its path
// relative to the root, a store's ID that of the store folder's name.
//
// COutlookAddressBook is one connection; COutlookLink holds the profile's link with
// one COutlookFolder per contact folder. Each folder keeps its options in a link
// file of the profile's data folder named by a digest of its entry ID (archive
// encoding; see OutlookLinkFilePath):
//   filterByCategory int32, autoFormat int32, countryCode string, diallingCode
//   string, category count, then per category: name string, ticked int32.
// A link file name is built only from hex (a digest, or a hex entry ID), so no ID
// can make a path leave the data folder. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "contacts/ContactsManager.h"
#include "contacts/LinkedSources.h"
#include "storage/SerializeBase.h"

namespace missivant {

// Any failure of the application or of a call into it.
class COutlookAutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kOutlookContactFolderType = 2;  // DefaultItemType of contact folders
inline constexpr int kOutlookContactItemClass = 40;  // Class of contact items

class IOutlookItem {
public:
    virtual ~IOutlookItem() = default;
    virtual int Class() = 0;
    virtual std::string MobileTelephoneNumber() = 0;
    virtual std::string FirstName() = 0;
    virtual std::string LastName() = 0;
    virtual std::string FullName() = 0;
    // Names separated by commas.
    virtual std::string Categories() = 0;
};

class IOutlookItems {
public:
    virtual ~IOutlookItems() = default;
    // Null at the end.
    virtual std::unique_ptr<IOutlookItem> GetFirst() = 0;
    virtual std::unique_ptr<IOutlookItem> GetNext() = 0;
    // The items that match the filter ("[Categories] = 'a' OR [Categories] = 'b'").
    virtual std::unique_ptr<IOutlookItems> Restrict(const std::string& filter) = 0;
};

class IOutlookFolder;

class IOutlookFolders {
public:
    virtual ~IOutlookFolders() = default;
    virtual std::unique_ptr<IOutlookFolder> GetFirst() = 0;
    virtual std::unique_ptr<IOutlookFolder> GetNext() = 0;
};

class IOutlookFolder {
public:
    virtual ~IOutlookFolder() = default;
    virtual std::unique_ptr<IOutlookFolders> Folders() = 0;
    virtual int DefaultItemType() = 0;
    virtual std::string Name() = 0;
    virtual std::string EntryID() = 0;
    virtual std::string StoreID() = 0;
    virtual std::unique_ptr<IOutlookItems> Items() = 0;
};

class IOutlookNamespace {
public:
    virtual ~IOutlookNamespace() = default;
    // The stores' root folders.
    virtual std::unique_ptr<IOutlookFolders> Folders() = 0;
    virtual std::unique_ptr<IOutlookFolder> GetFolderFromID(const std::string& entryId,
                                                            const std::string& storeId) = 0;
};

class IOutlookApplication {
public:
    virtual ~IOutlookApplication() = default;
    virtual std::unique_ptr<IOutlookNamespace> GetNamespace(const std::string& type) = 0;
};

// Makes the application object; null when it cannot be created.
using OutlookApplicationFactory = std::function<std::unique_ptr<IOutlookApplication>()>;

// The vCard folder tree under `root` as the application.
std::unique_ptr<IOutlookApplication> MakeVCardFolderApplication(const std::string& root);

// Setting: the root of the vCard folder tree that stands for the address-book
// application's contact folders (empty: none chosen yet).
inline constexpr const char* kContactFolderRootKey = "contact_folder_root";
// The vCard tree named by the setting when the application is made (so a folder chosen
// in the settings or the import wizard counts from the next opening on).
OutlookApplicationFactory ContactFoldersOfSettings();
// Why `folder` cannot hold the contact folders (it is no folder that can be read);
// empty when it can.
std::string ContactFolderRootProblem(const std::string& folder);
// What the user is told when the chosen folder holds no contact folder.
inline constexpr char kNoContactFoldersText[] =
    "No contact folders were found in the folder chosen in Settings, Contact Folder Settings.\n\nChoose a "
    "folder that holds your folders of vCard (.vcf) files, or a folder per address book that holds them.";

// Lower-case hex of the bytes of `text`, and back (false for anything else).
std::string HexEncode(const std::string& text);
bool HexDecode(const std::string& hex, std::string& text);

// Category name -> ticked (0 or 1), in name order.
class COutlookCategories {
public:
    std::map<std::string, int> map;

    bool GetFirstCategory(std::string& name, int& ticked);
    bool GetNextCategory(std::string& name, int& ticked);
    // Appends every ticked name to `text` (", " before each when `text` is not empty);
    // gives the number appended.
    int GetFilterText(std::string& text) const;
    // The item filter of the ticked names ("" when none is ticked); apostrophes doubled.
    std::string BuildFilter() const;
    bool empty() const { return map.empty(); }

private:
    std::map<std::string, int>::const_iterator at_{};
};

struct COutlookFolderOptions {
    std::string diallingCode;
    std::string countryCode;
    bool autoFormat = false;
    bool splitInternational = true;
};

class COutlookAddressBook;

class COutlookFolder : public CSerializeBase {
public:
    void Serialize(CArchive& ar) override;

    // Reads the link file at its first load (defaults when there is none), then the
    // folder's contacts. Throws COutlookAutomationError when the folder cannot be read.
    bool LoadContacts(COutlookAddressBook& book, const std::string& dataFolder);
    bool IsLoaded() const { return loaded; }
    bool IsEntryID(const std::string& id) const { return entryID == id; }
    // A given path first becomes linkFilePath; true when the file was written / read.
    bool SaveOptions(const std::string& path = {});
    bool LoadOptions(const std::string& path = {});

    std::string name;
    int parentIndex = 0;
    std::string storeID;
    std::string entryID;
    CContacts contacts;
    COutlookCategories categories;
    bool loaded = false;
    std::string linkFilePath;
    bool filterByCategory = false;
    bool optionsRead = false;
    COutlookFolderOptions options;
};

using COutlookFolders = std::vector<COutlookFolder>;

// "<data folder>/<SHA-256 of the ID, hex>.olp" (a non-hex ID is hex-encoded
// first); "<data folder>/<entry id>.olp" when a file of that name exists.
std::string OutlookLinkFilePath(const std::string& dataFolder, const std::string& entryId);

class COutlookAddressBook {
public:
    COutlookAddressBook();
    ~COutlookAddressBook();
    COutlookAddressBook(const COutlookAddressBook&) = delete;
    COutlookAddressBook& operator=(const COutlookAddressBook&) = delete;

    // The application the connection opens (default: none can be created).
    void SetApplicationFactory(OutlookApplicationFactory factory) { factory_ = std::move(factory); }
    void SetDataFolder(const std::string& folder) { dataFolder_ = folder; }
    // Called before a failure is shown (closes the main window's wait message).
    void SetBeforeMessage(std::function<void()> f) { beforeMessage_ = std::move(f); }

    bool Open();
    bool Close();
    bool IsOpen() const { return isOpen_; }
    COutlookFolders& GetFolders() { return folders_; }
    bool LoadAllFolders();
    bool LoadFolderContacts(const COutlookFolderOptions& options, CContacts& contacts,
                            COutlookCategories& categories, const std::string& entryId,
                            const std::string& storeId);

private:
    bool ReadFolderTree();
    bool AddFolder(IOutlookFolder& folder, int parentIndex);

    OutlookApplicationFactory factory_;
    std::function<void()> beforeMessage_;
    std::string dataFolder_;
    std::unique_ptr<IOutlookApplication> application_;
    std::unique_ptr<IOutlookNamespace> namespace_;
    bool isOpen_ = false;
    COutlookFolders folders_;
};

// What the link asks of the windows; every call has a default.
class IOutlookLinkHost {
public:
    virtual ~IOutlookLinkHost() = default;
    virtual void CloseStaticMessage() {}
    // Adds one pane item per folder (below its parent, or the root for -1).
    virtual bool AddOutlookFolders(const COutlookFolders& /*folders*/) { return true; }
    virtual void RemoveOutlookFolders() {}
    // Removes every folder view; false when some remain.
    virtual bool RemoveOutlookViews() { return true; }
    // Refills the view of the folder when one is open; false when there is none.
    virtual bool RefillFolderView(const COutlookFolder& /*folder*/) { return false; }
    // The folder index of the pane's selected item; -1 when none.
    virtual int GetSelectedFolderIndex() { return -1; }
};

class COutlookLink {
public:
    COutlookLink();
    void SetHost(IOutlookLinkHost* host);
    void SetDataFolder(const std::string& folder);

    // Reads the folder tree once; when the folder chosen in the settings changed since, or
    // the tree held no folder, the tree is read again (as Relink does).
    bool Load();
    bool Relink();
    bool ReloadFolder(int index);
    bool ReloadSelectedFolder();
    bool FindContact(std::uint32_t contactId, CContactEntry& out);
    COutlookFolders& GetFolders() { return book_.GetFolders(); }
    // Throws std::out_of_range for an index outside the array.
    COutlookFolder& GetFolder(int index);
    COutlookAddressBook& GetAddressBook() { return book_; }
    bool GetFolderReference(const std::string& entryId, COutlookFolderReference& out);
    bool IsLinked() const { return linked_; }
    // Closes the connection and forgets the folders (profile close).
    void Unlink();

private:
    IOutlookLinkHost* host_;
    COutlookAddressBook book_;
    std::string dataFolder_;
    bool linked_ = false;
    std::string linkedRoot_;  // the chosen folder the tree was read from
};

}  // namespace missivant
