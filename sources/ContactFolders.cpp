/*
 * Presents a directory tree of vCard files through the IOutlook interfaces and keeps a flat list
 * of the contact folders found in it. COutlookLink::Load drives the work: the address book opens
 * the tree, records each folder with its parent's index, the host receives the list, and then the
 * contacts are read folder by folder. A folder is known by its entry ID, the hex form of its path
 * below the root, which GetFolderFromID turns back into a directory. The tree classes report
 * trouble by throwing COutlookAutomationError, which the book and the link turn into message boxes
 * or a false result. Contacts can be read only while the book is open, and the list must be
 * emptied before the tree is read again, because reading appends to it.
 */
#include "sources/ContactFolders.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/UiServices.h"
#include "sources/VCardReader.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace fs = std::filesystem;

// --- helpers ----------------------------------------------------------------------

std::string HexEncode(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and index before the digit
        // table, so it is made unsigned first. The byte 0x2f gives "2" and then "f".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The reverse of HexEncode, taking digits of either case. `text` is assigned only on success, so a
// caller's value survives an odd length or a wrong digit. An empty string decodes to an empty text
// and counts as success.
bool HexDecode(const std::string& hex, std::string& text) {
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Two digits make one byte: "2F" gives 2 * 16 + 15 = 47, the character '/'.
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    text = std::move(out);
    return true;
}

// Gives the path of the options file of one folder. A file named by the ID itself wins if it
// exists; otherwise the name is the SHA-256 of the ID, so its length does not depend on the ID.
// Changing how the name is made would lose the options users have saved.
std::string OutlookLinkFilePath(const std::string& dataFolder, const std::string& entryId) {
    std::string ignored;
    const bool hex = !entryId.empty() && HexDecode(entryId, ignored);
    // An ID that is not hex is encoded, because it could hold characters such as '/' that would
    // change the path.
    const std::string id = hex ? entryId : HexEncode(entryId);
    // Link files written before were named by the ID itself, which grows with the
    // folder's path beyond what a file name may hold; such a file is still used.
    const fs::path named = fs::path(dataFolder) / (id + ".olp");
    std::error_code error;
    if (fs::is_regular_file(named, error)) return named.string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The 32 bytes of the digest become 64 hex digits, 68 characters with the extension. If the
    // digest cannot be made, the name built from the ID is used after all.
    if (EVP_Digest(id.data(), id.size(), digest, &size, EVP_sha256(), nullptr) != 1) return named.string();
    const std::string name = HexEncode(std::string(reinterpret_cast<const char*>(digest), size));
    return (fs::path(dataFolder) / (name + ".olp")).string();
}

namespace {

// Cuts a comma-separated list into trimmed names and drops empty ones, so "Friends, ,Work" gives
// "Friends" and "Work". Restrict and LoadFolderContacts both use it, so the names that are offered
// and the names that are matched are cut alike.
std::vector<std::string> SplitCategories(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string name = TrimBlanks(text.substr(start, end - start));
        if (!name.empty()) out.push_back(std::move(name));
        start = end + 1;
    }
    return out;
}

// --- the vCard folder tree ----------------------------------------------------------

// The names of a category filter; throws on a filter of another form.
std::vector<std::string> ParseCategoryFilter(const std::string& filter) {
    // Reads back exactly the form that BuildFilter writes, spaces and letter case included.
    // "[Categories] = 'O''Neil' OR [Categories] = 'Work'" gives O'Neil and Work. An empty filter
    // throws too, so callers with nothing to filter by must not call Restrict. A change to the
    // form must be made in both functions.
    std::vector<std::string> names;
    std::size_t i = 0;
    const std::string head = "[Categories] = '";
    for (;;) {
        // `i` is at most the filter's length here, so compare does not throw out_of_range. A
        // filter that ends after " OR " fails this test.
        if (filter.compare(i, head.size(), head) != 0)
            throw COutlookAutomationError(std::string("The filter is not understood: ").append(filter));
        i += head.size();
        std::string name;
        for (;;) {
            if (i >= filter.size()) throw COutlookAutomationError("The filter ends early.");
            if (filter[i] == '\'') {
                // Two quotes in a row stand for one quote inside the name; a single quote ends the
                // name.
                if (i + 1 < filter.size() && filter[i + 1] == '\'') {
                    name += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            name += filter[i++];
        }
        names.push_back(std::move(name));
        if (i == filter.size()) return names;
        if (filter.compare(i, 4, " OR ") != 0) throw COutlookAutomationError("The filter is not understood.");
        i += 4;
    }
}

// Shows one card as an Outlook contact item. It holds its own copy of the card, so it stays valid
// after the list that made it is gone.
class VCardItem final : public IOutlookItem {
public:
    explicit VCardItem(AddressBookContact c) : c_(std::move(c)) {}
    int Class() override { return kOutlookContactItemClass; }
    std::string MobileTelephoneNumber() override { return c_.mobileNumber; }
    std::string FirstName() override { return c_.firstName; }
    std::string LastName() override { return c_.surname; }
    std::string FullName() override { return TrimBlanks(c_.displayName); }
    std::string Categories() override { return c_.categories; }

private:
    AddressBookContact c_;
};

// A list of cards with one cursor, shared by GetFirst and GetNext: a second walk over the same
// object disturbs the first. The end is reported as null.
class VCardItems final : public IOutlookItems {
public:
    explicit VCardItems(std::vector<AddressBookContact> cards) : cards_(std::move(cards)) {}
    std::unique_ptr<IOutlookItem> GetFirst() override {
        at_ = 0;
        return GetNext();
    }
    std::unique_ptr<IOutlookItem> GetNext() override {
        if (at_ >= cards_.size()) return nullptr;
        return std::make_unique<VCardItem>(cards_[at_++]);
    }
    // Keeps a card when at least one of its categories equals one of the filter's names, letter
    // case included. The result is a new list with its own copies and cursor; this list and its
    // position do not change.
    std::unique_ptr<IOutlookItems> Restrict(const std::string& filter) override {
        const std::vector<std::string> names = ParseCategoryFilter(filter);
        std::vector<AddressBookContact> kept;
        for (const auto& card : cards_) {
            const auto mine = SplitCategories(card.categories);
            const bool match = std::any_of(mine.begin(), mine.end(), [&](const std::string& c) {
                return std::find(names.begin(), names.end(), c) != names.end();
            });
            if (match) kept.push_back(card);
        }
        return std::make_unique<VCardItems>(std::move(kept));
    }

private:
    std::vector<AddressBookContact> cards_;
    std::size_t at_ = 0;
};

// The two classes create each other: a folder makes a list of its children and the list makes
// folders. That is why GetNext of the list is defined only after VCardFolder is complete.
class VCardFolder;

// Walks folders held as paths relative to the root. `storeRoots_` is passed on to each folder made
// and is true only for the list directly under the root.
class VCardFolderList final : public IOutlookFolders {
public:
    VCardFolderList(fs::path root, std::vector<std::string> relatives, bool storeRoots)
        : root_(std::move(root)), relatives_(std::move(relatives)), storeRoots_(storeRoots) {}
    std::unique_ptr<IOutlookFolder> GetFirst() override {
        at_ = 0;
        return GetNext();
    }
    std::unique_ptr<IOutlookFolder> GetNext() override;

private:
    fs::path root_;
    std::vector<std::string> relatives_;
    bool storeRoots_;
    std::size_t at_ = 0;
};

// Lists the direct sub-folders as sorted paths relative to the root with '/' between the names,
// the form that entry IDs are made from. For `relative` "Work" and a directory "Team" it returns
// "Work/Team". An unreadable folder throws instead of giving a short list.
std::vector<std::string> SubFolders(const fs::path& root, const std::string& relative) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path folder = relative.empty() ? root : root / relative;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory follows links, so links need a test of their own. A link to a folder higher
        // up would otherwise make the recursion in AddFolder go round in circles.
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        out.push_back(relative.empty() ? name : std::string(relative).append("/").append(name));
    }
    if (ec) throw COutlookAutomationError(std::string("Unable to list the folder ").append(folder.string()));
    // The file system gives entries in no fixed order; sorting keeps folder positions the same
    // from one read to the next while the folders do not change.
    std::sort(out.begin(), out.end());
    return out;
}

// Lowers only the ASCII letters, so the result does not depend on the locale: "A.VCF" counts. A
// file named just ".vcf" does not, since the standard library sees no extension in it.
bool IsCardFile(const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".vcf" || ext == ".vcard";
}

// Whether `folder` itself holds vCard files.
bool HoldsCards(const fs::path& folder) {
    // Stops at the first card and does not look into sub-folders. A folder that cannot be read
    // counts as holding none; no error is raised.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsCardFile(it->path())) return true;
    return false;
}

// One directory of the tree, held as root and relative path. Nothing is cached: sub-folders and
// cards are read from disk at each call, so a reload sees files added since.
class VCardFolder final : public IOutlookFolder {
public:
    VCardFolder(fs::path root, std::string relative, bool storeRoot)
        : root_(std::move(root)), relative_(std::move(relative)), storeRoot_(storeRoot) {}
    std::unique_ptr<IOutlookFolders> Folders() override {
        // The directory is read here and not in GetFirst, so a listing error is thrown from this
        // call. The children lie below a store and are therefore not stores themselves.
        return std::make_unique<VCardFolderList>(root_, SubFolders(root_, relative_), false);
    }
    // A folder right under the root that holds vCard files itself (the root chosen is a
    // folder of .vcf folders) is a contact folder as well as its own store.
    int DefaultItemType() override {
        // With 0, ReadFolderTree does not add the store but looks at its children instead.
        return storeRoot_ && !HoldsCards(root_ / relative_) ? 0 : kOutlookContactFolderType;
    }
    std::string Name() override { return fs::path(relative_).filename().string(); }
    std::string EntryID() override { return HexEncode(relative_); }
    // The store is the first name of the path: for "Work/Team" it is "Work". Without a '/' find
    // returns npos and substr takes the whole path, so a store is its own store.
    std::string StoreID() override { return HexEncode(relative_.substr(0, relative_.find('/'))); }
    std::unique_ptr<IOutlookItems> Items() override {
        std::vector<AddressBookContact> cards;
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::directory_iterator it(root_ / relative_, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && IsCardFile(it->path())) files.push_back(it->path());
        if (ec) throw COutlookAutomationError(std::string("Unable to read the folder ").append(relative_));
        // Sorted so that the cards come in the same order at each read.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            CVCardReader reader;
            std::string error;
            // One file that cannot be opened is passed over and the others still load, while a
            // folder that cannot be listed throws above.
            if (!reader.Open(file.string(), error)) continue;
            AddressBookContact c;
            for (bool ok = reader.GetFirst(c); ok; ok = reader.GetNext(c)) cards.push_back(c);
        }
        return std::make_unique<VCardItems>(std::move(cards));
    }

private:
    fs::path root_;
    std::string relative_;
    bool storeRoot_;
};

std::unique_ptr<IOutlookFolder> VCardFolderList::GetNext() {
    if (at_ >= relatives_.size()) return nullptr;
    return std::make_unique<VCardFolder>(root_, relatives_[at_++], storeRoots_);
}

class VCardNamespace final : public IOutlookNamespace {
public:
    explicit VCardNamespace(fs::path root) : root_(std::move(root)) {}
    std::unique_ptr<IOutlookFolders> Folders() override {
        return std::make_unique<VCardFolderList>(root_, SubFolders(root_, {}), true);
    }
    // Turns an entry ID back into a folder. The ID may come from earlier data, so it is checked
    // again against the disk. The store ID is not used, since the entry ID already holds the whole
    // path.
    std::unique_ptr<IOutlookFolder> GetFolderFromID(const std::string& entryId, const std::string&) override {
        std::string relative;
        if (!HexDecode(entryId, relative) || relative.empty())
            throw COutlookAutomationError("No folder has that entry ID.");
        // Only a path of plain names below the root is a folder of the tree.
        for (const auto& part : fs::path(relative)) {
            // ".." would lead out of the root, and an absolute path begins with the part "/". A
            // trailing '/' gives an empty part.
            const std::string p = part.string();
            if (p.empty() || p == "." || p == ".." || p == "/" || p.find('\\') != std::string::npos)
                throw COutlookAutomationError("No folder has that entry ID.");
        }
        // Joining an absolute path to `root_` would replace the root instead of extending it.
        if (fs::path(relative).is_absolute()) throw COutlookAutomationError("No folder has that entry ID.");
        std::error_code ec;
        const fs::path full = root_ / relative;
        // Refuses a folder that is itself a link, as SubFolders does.
        if (!fs::is_directory(full, ec) || fs::is_symlink(full, ec))
            throw COutlookAutomationError("No folder has that entry ID.");
        // A store is a contact folder only when it holds vCard files itself.
        if (relative.find('/') == std::string::npos && !HoldsCards(full))
            throw COutlookAutomationError("No folder has that entry ID.");
        return std::make_unique<VCardFolder>(root_, relative, false);
    }

private:
    fs::path root_;
};

class VCardApplication final : public IOutlookApplication {
public:
    explicit VCardApplication(fs::path root) : root_(std::move(root)) {}
    std::unique_ptr<IOutlookNamespace> GetNamespace(const std::string& type) override {
        if (type != "MAPI") throw COutlookAutomationError(std::string("Unknown namespace ").append(type));
        return std::make_unique<VCardNamespace>(root_);
    }

private:
    fs::path root_;
};

}  // namespace

// Null means that no usable root is chosen; COutlookAddressBook::Open then asks the user to choose
// one.
std::unique_ptr<IOutlookApplication> MakeVCardFolderApplication(const std::string& root) {
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return nullptr;
    return std::make_unique<VCardApplication>(fs::path(root));
}

OutlookApplicationFactory ContactFoldersOfSettings() {
    // The setting is read each time the factory is called, not when it is made, so a newly chosen
    // root takes effect at the next Open.
    return [] { return MakeVCardFolderApplication(GetSettingsFile().GetValue(kContactFolderRootKey)); };
}

std::string ContactFolderRootProblem(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(fs::path(folder), ec)) return {};
    return std::string("The folder \"").append(folder).append("\" does not exist or cannot be read.");
}

// --- COutlookCategories -------------------------------------------------------------

bool COutlookCategories::GetFirstCategory(std::string& name, int& ticked) {
    // The walk runs in name order. GetFirstCategory must come first, and again after the map has
    // been replaced, as LoadOptions does, because `at_` points into the map. At the end
    // GetNextCategory returns false and leaves both outputs alone.
    at_ = map.begin();
    return GetNextCategory(name, ticked);
}

bool COutlookCategories::GetNextCategory(std::string& name, int& ticked) {
    if (at_ == map.end()) return false;
    name = at_->first;
    ticked = at_->second;
    ++at_;
    return true;
}

// Appends the ticked names to `text` and returns how many there were. `text` is not cleared, so
// pass an empty string for a plain list. With Family and Friends ticked and Work not, it gives
// "Family, Friends" and 2.
int COutlookCategories::GetFilterText(std::string& text) const {
    int n = 0;
    for (const auto& [name, ticked] : map) {
        if (!ticked) continue;
        if (!text.empty()) text += ", ";
        text += name;
        ++n;
    }
    return n;
}

// Writes the ticked names in the form that ParseCategoryFilter reads, with each quote in a name
// doubled. No ticks give an empty string, which LoadFolderContacts takes as no filter.
std::string COutlookCategories::BuildFilter() const {
    std::string filter;
    for (const auto& [name, ticked] : map) {
        if (!ticked) continue;
        std::string quoted;
        for (const char c : name) {
            quoted += c;
            if (c == '\'') quoted += '\'';
        }
        filter.append(filter.empty() ? "[Categories] = '" : " OR [Categories] = '")
            .append(quoted)
            .append("'");
    }
    return filter;
}

// --- COutlookFolder ----------------------------------------------------------------

void COutlookFolder::Serialize(CArchive& ar) {
    // The file holds the filter flag, the automatic format flag, the two codes, and then a count
    // with name and tick pairs. Reading must follow the same order, and a change to it makes
    // existing link files unreadable.
    if (ar.IsStoring()) {
        ar.WriteI32(filterByCategory ? 1 : 0);
        ar.WriteI32(options.autoFormat ? 1 : 0);
        ar.WriteString(options.countryCode);
        ar.WriteString(options.diallingCode);
        ar.WriteCount(categories.map.size());
        for (const auto& [name, ticked] : categories.map) {
            ar.WriteString(name);
            ar.WriteI32(ticked ? 1 : 0);
        }
        return;
    }
    // Values go into locals first and reach the members only at the end, so a read that throws
    // halfway changes nothing.
    const bool filter = ar.ReadI32() != 0;
    const bool autoFormat = ar.ReadI32() != 0;
    std::string countryCode = ar.ReadString();
    std::string diallingCode = ar.ReadString();
    const auto count = ar.ReadCount(5);
    std::map<std::string, int> map;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name = ar.ReadString();
        // A tick other than 0 is stored as 1. If a name occurs twice, the later tick wins.
        map[std::move(name)] = ar.ReadI32() != 0 ? 1 : 0;
    }
    filterByCategory = filter;
    options.autoFormat = autoFormat;
    options.countryCode = std::move(countryCode);
    options.diallingCode = std::move(diallingCode);
    categories.map = std::move(map);
}

bool COutlookFolder::SaveOptions(const std::string& path) {
    // A path that is given is remembered for later calls; an empty one means the path in use. With
    // neither, nothing is written and the result is false.
    if (!path.empty()) linkFilePath = path;
    return !linkFilePath.empty() && SaveToFile(linkFilePath);
}

bool COutlookFolder::LoadOptions(const std::string& path) {
    if (!path.empty()) linkFilePath = path;
    if (linkFilePath.empty()) return false;
    // Read into a copy so that a damaged file leaves the folder as it was.
    COutlookFolder copy;
    if (!copy.LoadFromFile(linkFilePath)) return false;
    // Only the stored options are taken over. Assigning the whole copy would wipe the folder's
    // name, IDs and contacts, which the file does not hold.
    filterByCategory = copy.filterByCategory;
    options.autoFormat = copy.options.autoFormat;
    options.countryCode = copy.options.countryCode;
    options.diallingCode = copy.options.diallingCode;
    categories.map = copy.categories.map;
    return true;
}

bool COutlookFolder::LoadContacts(COutlookAddressBook& book, const std::string& dataFolder) {
    // The link file is read until it succeeds once; after that, reloads keep the options and ticks
    // in memory, including changes not yet saved. Without a readable file, the two codes come from
    // the settings.
    if (!optionsRead) {
        linkFilePath = OutlookLinkFilePath(dataFolder, entryID);
        std::error_code ec;
        if (fs::exists(linkFilePath, ec)) optionsRead = LoadOptions();
        if (!optionsRead) {
            options.autoFormat = true;
            options.countryCode = GetSettingsFile().GetValue(settings_keys::kCountryShortCode);
            options.diallingCode = GetSettingsFile().GetCountryCode();
        }
    }
    // May throw COutlookAutomationError, and `loaded` then keeps its earlier value. LoadAllFolders
    // lets it pass; COutlookLink catches it.
    loaded = book.LoadFolderContacts(options, contacts, categories, entryID, storeID);
    return loaded;
}

// --- COutlookAddressBook -------------------------------------------------------------

COutlookAddressBook::COutlookAddressBook() = default;

COutlookAddressBook::~COutlookAddressBook() {
    if (isOpen_) Close();
}

bool COutlookAddressBook::Open() {
    // Already open means the tree is not read again. To pick up changed folders, close the book
    // and empty the list first, as Relink does.
    if (isOpen_) return true;
    try {
        application_ = factory_ ? factory_() : nullptr;
        if (!application_) {
            if (beforeMessage_) beforeMessage_();
            MessageBoxes().Show(
                "Unable to open the Contact Folders.\n\nChoose the folder that holds your folders of vCard "
                "files in Settings, Contact Folder Settings, and make sure it can be read, then try again.",
                BoxIcon::Information, ProductTitle());
            return false;
        }
        namespace_ = application_->GetNamespace("MAPI");
        if (!namespace_) throw COutlookAutomationError("no namespace");
        // Set only once both objects exist, so a failure above leaves the book closed and a later
        // Open starts afresh.
        isOpen_ = true;
    } catch (const COutlookAutomationError&) {
        namespace_.reset();
        application_.reset();
        MessageBoxes().Show("Unable to open the Contact Folders.", BoxIcon::Warning, ProductTitle());
        return false;
    }
    // The result is ignored on purpose of the return below: the book counts as open even when only
    // part of the tree could be read, and the folders found so far stay usable.
    ReadFolderTree();
    return isOpen_;
}

bool COutlookAddressBook::ReadFolderTree() {
    try {
        auto stores = namespace_->Folders();
        for (auto store = stores->GetFirst(); store; store = stores->GetNext()) {
            // Example: for Work/Team below the root, if Work holds cards, Work is added with
            // parent -1 and Team below it with Work's index. If Work holds none, only Team is
            // added, with parent -1.
            if (store->DefaultItemType() == kOutlookContactFolderType) {
                // A store that is a contact folder itself, with its sub-folders below it.
                if (!AddFolder(*store, -1)) break;
                continue;
            }
            std::unique_ptr<IOutlookFolders> children;
            // A store whose folders cannot be listed is skipped, and the other stores are still
            // read.
            try {
                children = store->Folders();
            } catch (const COutlookAutomationError&) {
                continue;
            }
            for (auto folder = children->GetFirst(); folder; folder = children->GetNext()) {
                if (folder->DefaultItemType() != kOutlookContactFolderType) continue;
                if (!AddFolder(*folder, -1)) break;
            }
        }
        if (folders_.empty()) {
            if (beforeMessage_) beforeMessage_();
            MessageBoxes().Show(kNoContactFoldersText, BoxIcon::Information, ProductTitle());
        }
        return true;
    } catch (const COutlookAutomationError&) {
        std::string text =
            "Warning. Unable to load all Contact Folders.\n\nMake sure the folders of vCard files can be "
            "read, then try again.";
        if (GetSettingsFile().GetInt(settings_keys::kOutlookAutoload) != 0) {
            GetSettingsFile().SetBool(settings_keys::kOutlookAutoload, 0);
            text += "\n\nAutoload will now be disabled to prevent future failures.";
        }
        MessageBoxes().Show(text, BoxIcon::Warning, ProductTitle());
        return false;
    }
}

bool COutlookAddressBook::AddFolder(IOutlookFolder& folder, int parentIndex) {
    try {
        // The children are listed before the record is added, so a folder that cannot be listed
        // leaves no record behind.
        auto children = folder.Folders();
        COutlookFolder record;
        record.name = folder.Name();
        record.entryID = folder.EntryID();
        record.storeID = folder.StoreID();
        record.parentIndex = parentIndex;
        // Taken before the push, this is the new record's own position. A parent always comes
        // before its children, so a consumer can build the tree in one pass. The index stays right
        // while the recursion adds records.
        const int index = static_cast<int>(folders_.size());
        folders_.push_back(std::move(record));
        for (auto child = children->GetFirst(); child; child = children->GetNext())
            if (!AddFolder(*child, index)) return false;
        return true;
    } catch (const COutlookAutomationError&) {
        return false;
    }
}

bool COutlookAddressBook::Close() {
    // Ends the connection but keeps the folder records and their contacts. Loading contacts throws
    // until the next Open.
    namespace_.reset();
    application_.reset();
    isOpen_ = false;
    return true;
}

bool COutlookAddressBook::LoadAllFolders() {
    // Folders already loaded are skipped, so a new attempt after a failure goes on with the rest.
    // A folder that throws ends the loop.
    for (COutlookFolder& folder : folders_)
        if (!folder.IsLoaded()) folder.LoadContacts(*this, dataFolder_);
    return true;
}

bool COutlookAddressBook::LoadFolderContacts(const COutlookFolderOptions& options, CContacts& contacts,
                                             COutlookCategories& categories, const std::string& entryId,
                                             const std::string& storeId) {
    // Fills `contacts` from the folder and adds newly seen category names to `categories`. The old
    // contacts are dropped before the folder is looked up, so a failure after that leaves the list
    // empty or partly filled.
    if (!namespace_) throw COutlookAutomationError("The connection is not open.");
    contacts.RemoveAll();
    const std::string filter = categories.BuildFilter();
    auto folder = namespace_->GetFolderFromID(entryId, storeId);
    auto items = folder->Items();
    // An empty filter must not reach Restrict, which would throw on it.
    if (!filter.empty()) items = items->Restrict(filter);
    for (auto item = items->GetFirst(); item; item = items->GetNext()) {
        if (item->Class() != kOutlookContactItemClass) continue;
        CContactEntry contact;
        std::string mobile = item->MobileTelephoneNumber();
        contact.SetFirstName(item->FirstName());
        contact.SetSurname(item->LastName());
        contact.SetDisplayName(item->FullName());
        // With splitting on, "+44 7700900123" has its space at 3, so the country code is the 2
        // characters "44" and the number "7700900123". A number without a '+' or a space takes the
        // folder's codes instead.
        const auto space = mobile.find(' ');
        if (options.splitInternational && !mobile.empty() && mobile[0] == '+' && space != std::string::npos &&
            space > 0 && space < mobile.size()) {
            contact.SetCountryCode(mobile.substr(1, space - 1));
            mobile = mobile.substr(space + 1);
            contact.SetInternational(false);
        } else {
            contact.SetInternational(!options.autoFormat);
            contact.SetCountryCode(options.diallingCode);
            contact.SetCountryShortCode(options.countryCode);
        }
        contact.SetMobileNumber(mobile);
        contact.UpdateContactID();
        contact.GetDisplayName();
        // A contact without a usable number is left out, but the categories of its card are still
        // collected below.
        if (!contact.GetFormattedNumber().empty()) contacts.SetContact(contact);
        // emplace does not touch a name that is already there, so the user's ticks survive a
        // reload; new names start unticked. With a filter on, only matching cards supply names.
        for (const std::string& name : SplitCategories(item->Categories())) categories.map.emplace(name, 0);
    }
    return true;
}

// --- COutlookLink -------------------------------------------------------------------------

namespace {

// The host used while none is set, so `host_` is never null and callers need no test.
IOutlookLinkHost& NullLinkHost() {
    static IOutlookLinkHost host;
    return host;
}

}  // namespace

COutlookLink::COutlookLink() : host_(&NullLinkHost()) {}

void COutlookLink::SetHost(IOutlookLinkHost* host) {
    host_ = host ? host : &NullLinkHost();
    // The callback captures the link, not the host, so it reaches whichever host is set when a
    // message appears. The link must therefore stay at one address while the book can call it.
    book_.SetBeforeMessage([this] { host_->CloseStaticMessage(); });
}

void COutlookLink::SetDataFolder(const std::string& folder) {
    dataFolder_ = folder;
    book_.SetDataFolder(folder);
}

bool COutlookLink::Load() {
    // A folder tree read from another root than the one chosen now is read again, and so
    // is one that held no folder (which says so again, or finds the folders put there since).
    const std::string root = GetSettingsFile().GetValue(kContactFolderRootKey);
    // Relink clears `linked_` before it calls Load again, so the two do not call each other
    // endlessly.
    if (linked_) return root == linkedRoot_ && !GetFolders().empty() ? true : Relink();
    try {
        // The host gets the folder list before contacts are read; if it refuses, none are loaded.
        if (book_.Open() && host_->AddOutlookFolders(book_.GetFolders())) linked_ = book_.LoadAllFolders();
    } catch (const COutlookAutomationError&) {
        linked_ = false;
    }
    // Recorded only on success, as the root to compare with at the next Load.
    if (linked_) linkedRoot_ = root;
    return linked_;
}

bool COutlookLink::Relink() {
    if (!book_.Close()) return false;
    // The host was given the folder records, so it must drop its views and then its folders before
    // the list is cleared.
    if (!host_->RemoveOutlookViews()) {
        MessageBoxes().Show("Warning. Not all Contact Folder views were removed.", BoxIcon::Warning, ProductTitle());
        return false;
    }
    host_->RemoveOutlookFolders();
    book_.GetFolders().clear();
    linked_ = false;
    return Load();
}

bool COutlookLink::ReloadFolder(int index) {
    if (index < 0 || index >= static_cast<int>(GetFolders().size())) return false;
    COutlookFolder& folder = GetFolders()[static_cast<std::size_t>(index)];
    bool ok = false;
    try {
        // Calls LoadContacts directly, so the folder is read again even if it is loaded. A closed
        // book throws and ends in the same message as other failures; an index out of range
        // returns false without one.
        ok = folder.LoadContacts(book_, dataFolder_);
    } catch (const COutlookAutomationError&) {
        ok = false;
    }
    if (!ok) {
        MessageBoxes().Show("Warning. Unable to re-load the Contact Folders.", BoxIcon::Information,
                            ProductTitle());
        return false;
    }
    return host_->RefillFolderView(folder);
}

bool COutlookLink::ReloadSelectedFolder() {
    return ReloadFolder(host_->GetSelectedFolderIndex());
}

// Searches the loaded folders in list order and gives the first match, so a contact present in two
// folders comes from the earlier one.
bool COutlookLink::FindContact(std::uint32_t contactId, CContactEntry& out) {
    for (COutlookFolder& folder : GetFolders())
        if (folder.IsLoaded() && folder.contacts.Lookup(contactId, out)) return true;
    return false;
}

COutlookFolder& COutlookLink::GetFolder(int index) {
    // A reference cannot report failure, so a wrong index throws. The reference holds only until
    // Relink or Unlink clears the list.
    if (index < 0 || index >= static_cast<int>(GetFolders().size()))
        throw std::out_of_range("no linked folder at that index");
    return GetFolders()[static_cast<std::size_t>(index)];
}

bool COutlookLink::GetFolderReference(const std::string& entryId, COutlookFolderReference& out) {
    auto& folders = GetFolders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // The entry ID is the folder's path, so it finds the folder again after a relink, when its
        // index may have changed. `out` is left alone when nothing matches.
        if (folders[i].entryID != entryId) continue;
        out.folderIndex = static_cast<int>(i);
        out.entryId = folders[i].entryID;
        out.folderName = folders[i].name;
        out.storeId = folders[i].storeID;
        return true;
    }
    return false;
}

void COutlookLink::Unlink() {
    // Unlike Relink, this goes on even if the host cannot remove its views. The host is called
    // while the records still exist, and not at all when there are none.
    book_.Close();
    if (!book_.GetFolders().empty()) {
        // The folders' views and pane items go with them.
        host_->RemoveOutlookViews();
        host_->RemoveOutlookFolders();
    }
    book_.GetFolders().clear();
    linked_ = false;
}

}  // namespace missivant
