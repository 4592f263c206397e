/*
 * Keeps the list of local profiles and the index of the current one. FindProfilesRoot settles the
 * paths that listing, creation and migration build on, and hands the root to the settings file.
 * Listing and migration borrow the one shared settings file to read stored user names, so both
 * refuse to run while a profile is open and leave it cleared. SelectProfile and CloseProfile only
 * move the current index and prepare or reset what depends on it; loading the selected profile's
 * settings is not done here.
 */
#include "account/ProfileManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "account/DefaultAccount.h"
#include "gateway/ServiceContext.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/FileUtils.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of non-ASCII UTF-8 can be where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Creates `path` (0700) unless it is a folder already.
bool EnsurePrivateFolder(const fs::path& path) {
    if (IsFolder(path)) return true;
    std::error_code ec;
    // The second test makes sure that what now stands at the path really is a folder.
    return CreatePrivateFolder(path, &ec) && IsFolder(path);
}

// Copies every regular file of `from` whose name passes `wanted` into `to`,
// never replacing a file there. Counts copied, skipped and failed files.
struct CopyCounts {
    int copied = 0, skipped = 0, failed = 0;
};

// Gives an empty list when the folder is missing or cannot be read, so callers need not test for
// it first. Sub-folders are left out.
std::vector<std::string> FileNames(const fs::path& folder,
                                   const std::function<bool(const std::string&)>& wanted) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (wanted(name)) names.push_back(name);
    }
    // Directory order is arbitrary; sorting makes the copy order the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// `format` must take exactly two int values, the file's index and the number of files. A file that
// fails is counted and the loop goes on with the next.
void CopyFiles(const fs::path& from, const fs::path& to, const std::vector<std::string>& names,
               const char* format, const std::function<void(const std::string&)>& progress,
               CopyCounts& counts) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (progress) {
            char line[128];
            std::snprintf(line, sizeof line, format, static_cast<int>(i), static_cast<int>(names.size()));
            progress(line);
        }
        const fs::path target = to / names[i];
        std::error_code ec;
        // An existing target stays as it is, so a repeated migration only adds what is not there
        // yet and cannot overwrite newer profile data.
        if (fs::exists(target, ec)) {
            ++counts.skipped;
            continue;
        }
        if (fs::copy_file(from / names[i], target, fs::copy_options::none, ec)) {
            // copy_file carries over the source's mode; this narrows it to reading and writing by
            // the owner.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, ec);
            ++counts.copied;
        } else {
            ++counts.failed;
        }
    }
}

bool HasExtension(const std::string& name, std::string_view extension) {
    // `extension` must be given in lower case with its dot. "LINKS.DAT" matches ".dat", while a
    // file named just ".dat" does not, since something must stand before the extension.
    return name.size() > extension.size() && Lower(name.substr(name.size() - extension.size())) == extension;
}

}  // namespace

bool IsSafeProfileName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..", which would lead out of the profile's
    // own folder.
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    if (!IsValidUtf8(name)) return false;
    for (const char c : name) {
        // Unsigned, so that bytes of multi-byte characters (0x80 and up) are not taken for control
        // characters below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

CProfileManager::CProfileManager() {
    // The installed check holds a plain pointer to this object, so the destructor has to remove
    // it. The settings file has one such check, so a second manager would replace the first one's.
    GetSettingsFile().SetProfileOpenCheck([this] { return IsProfileOpen(); });
}

CProfileManager::~CProfileManager() {
    GetSettingsFile().SetProfileOpenCheck({});
}

// Once a root is known it stays for the life of the object. Without a usable data folder or
// product name the root falls back to "Profiles" in the current directory; appDataFolder_ then
// stays empty, which also turns off the search for legacy data.
bool CProfileManager::FindProfilesRoot() {
    if (rootKnown_) return true;
    const std::string base = missivant::GetAppDataFolder();  // created (0700) when missing
    const std::string product = GetResourceLibrary().LoadString(res::IDS_PRODUCT_FOLDER);
    if (!base.empty() && IsFolder(base) && !product.empty()) {
        appDataFolder_ = (fs::path(base) / product).string();
        profilesRoot_ = (fs::path(appDataFolder_) / "Profiles").string();
    }
    if (profilesRoot_.empty()) {
        const std::string current = GetCurrentDir();
        if (!current.empty()) profilesRoot_ = (fs::path(current) / "Profiles").string();
    }
    if (!profilesRoot_.empty()) {
        rootKnown_ = true;
        GetSettingsFile().SetProfilesRoot(profilesRoot_);
    }
    return rootKnown_;
}

bool CProfileManager::ProfilesRootExists() {
    if (!FindProfilesRoot()) return false;
    return IsFolder(profilesRoot_);
}

bool CProfileManager::CreateProfilesRoot() {
    if (!FindProfilesRoot()) return false;
    // The product folder is the root's parent and must exist first. It is empty in the fallback
    // case, where the root lies in the current directory.
    if (!appDataFolder_.empty() && !EnsurePrivateFolder(appDataFolder_)) return false;
    return EnsurePrivateFolder(profilesRoot_);
}

bool CProfileManager::LoadProfiles() {
    // Each folder's settings are loaded into the one shared settings file below, which would wipe
    // the values of an open profile.
    if (!FindProfilesRoot() || IsProfileOpen()) return false;
    profiles_.clear();
    CSettingsFile& settings = GetSettingsFile();
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(profilesRoot_, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that one entry whose type cannot be read is skipped and does
        // not end the loop.
        std::error_code typeError;
        if (it->is_directory(typeError)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        CProfileEntry entry;
        entry.name = folder.filename().string();
        entry.path = folder.string();
        // A folder whose name IsSafeProfileName refuses, such as one starting with a dot, is not
        // listed.
        if (!IsSafeProfileName(entry.name)) continue;
        // The backup is enough: a profile is passed over only when neither file can be read.
        if (!CanReadFile((folder / "settings.dat").string()) &&
            !CanReadFile((folder / "settings.bak").string()))
            continue;
        // An empty settings file holds no user name to compare, so the folder's name serves as the
        // profile's name.
        if (CSettingsFile::IsSettingsFileEmpty(folder)) {
            if (entry.name == kUnregisteredProfile) entry.unregistered = 1;
            profiles_.push_back(entry);
            continue;
        }
        // The previous folder's values go before the data folder is set, and the data folder must
        // be set before Load, which has no path argument.
        settings.Clear(true);
        settings.SetDataFolder(entry.path);
        if (!settings.Load()) {
            settings.Clear(true);
            continue;
        }
        const std::string stored = settings.GetUsername();
        // Case may differ: a folder "anna" with the stored name "Anna" is listed as "Anna". A
        // folder copied or renamed to another user's name is left out.
        if (Lower(stored) != Lower(entry.name)) {
            // Settings of another user: this folder is no profile.
            settings.Clear(true);
            continue;
        }
        entry.name = stored;
        // The placeholder is recognised by its folder name and gets the fixed spelling, so a
        // stored "Unregistered" is still found by the exact comparison in FindProfile.
        if (folder.filename().string() == kUnregisteredProfile) {
            entry.name = std::string(kUnregisteredProfile);
            entry.unregistered = 1;
        }
        settings.Clear(true);
        if (!entry.name.empty()) profiles_.push_back(entry);
    }
    settings.Clear(true);
    return true;
}

bool CProfileManager::GetProfile(int index, CProfileEntry& entry) const {
    if (index < 0 || index >= GetProfileCount()) return false;
    entry = profiles_[static_cast<std::size_t>(index)];
    return true;
}

int CProfileManager::FindProfile(std::string_view name) const {
    for (std::size_t i = 0; i < profiles_.size(); ++i)
        if (profiles_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The root is read from the settings file, so FindProfilesRoot must have run before. The check for
// an existing profile comes first and needs no root: with "Anna" listed, asking for "ANNA" returns
// Anna's entry and creates nothing.
int CProfileManager::CreateProfile(CProfileEntry& entry, std::string& error) {
    const std::string wanted = Upper(entry.name);
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        if (Upper(profiles_[i].name) == wanted) {
            entry = profiles_[i];
            return static_cast<int>(i);
        }
    }
    const std::string root = GetSettingsFile().GetProfilesRoot();
    if (root.empty()) {
        error = "The root profile path is empty. Unable to create a profile for user '" + entry.name + "'";
        return -1;
    }
    if (!IsSafeProfileName(entry.name)) {
        error = "The user name '" + entry.name + "' cannot be used as the name of a profile folder.";
        return -1;
    }
    // The folder is always the root's sub-folder of the name.
    entry.path = (fs::path(root) / entry.name).string();
    entry.unregistered = entry.name == kUnregisteredProfile ? 1 : 0;
    if (!EnsurePrivateFolder(entry.path)) {
        error = "Failed to create :" + entry.path;
        return -1;
    }
    const std::string messages = GetMessagesFolder(entry.path);
    if (!EnsurePrivateFolder(messages)) {
        error = "Failed to create :" + messages;
        return -1;
    }
    // Appended at the end, not sorted in, so the indexes of the other profiles, including the
    // current one, stay valid.
    profiles_.push_back(entry);
    return GetProfileCount() - 1;
}

bool CProfileManager::SelectProfile(int index) {
    if (index < 0 || index >= GetProfileCount()) return false;
    // From here on IsProfileOpen is true, and LoadProfiles and MigrateLegacyData refuse until
    // CloseProfile.
    current_.store(index);
    const CProfileEntry& entry = profiles_[static_cast<std::size_t>(index)];
    if (entry.path.empty()) return true;
    const std::string rich = (fs::path(entry.path) / "RichMessages").string();
    // A failure here is only reported; the profile stays selected and the result is still true.
    if (!EnsurePrivateFolder(rich)) {
        MessageBoxes().Show(
            "Missivant was unable to create the following path. Please report this message to support.\n\n" +
                rich,
            BoxIcon::None);
    }
    return true;
}

bool CProfileManager::CloseProfile() {
    // Set before the rest, so the check installed by the constructor already reports no open
    // profile while the service context and the settings are cleared.
    current_.store(-1);
    GetServiceContext().Reset();
    GetSettingsFile().Clear(true);
    return true;
}

bool CProfileManager::HasLegacySettings() {
    if (!FindProfilesRoot() || appDataFolder_.empty()) return false;
    return CanReadFile((fs::path(appDataFolder_) / "settings.dat").string());
}

// The shared settings file is borrowed to learn which user the old data belongs to, and cleared
// again before any file is copied. False means that no data was copied.
bool CProfileManager::MigrateLegacyData(const std::function<void(const std::string&)>& progress) {
    if (!HasLegacySettings() || IsProfileOpen()) return false;
    CSettingsFile& settings = GetSettingsFile();
    const fs::path from(appDataFolder_);
    settings.Clear(true);
    settings.SetDataFolder(appDataFolder_);
    const bool loaded = settings.Load();
    const std::string user = settings.GetUsername();
    settings.Clear(true);
    settings.SetProfilesRoot(profilesRoot_);
    // An empty or unsafe stored name: nothing is migrated.
    if (!loaded || !IsSafeProfileName(user)) return false;
    if (!IsFolder(profilesRoot_) && !CreateProfilesRoot()) return false;
    const fs::path target = fs::path(profilesRoot_) / user;
    if (!EnsurePrivateFolder(target)) return false;

    CopyCounts counts;
    // Settings and record files are joined into one list, so the progress lines count through both
    // kinds without starting again.
    std::vector<std::string> names =
        FileNames(from, [](const std::string& n) { return HasExtension(n, ".dat"); });
    const std::vector<std::string> links =
        FileNames(from, [](const std::string& n) { return HasExtension(n, ".qxdb"); });
    names.insert(names.end(), links.begin(), links.end());
    CopyFiles(from, target, names, "Copying file %d of %d...\n", progress, counts);

    // Every per-message file (not only the recipient lists), and the rich messages.
    if (!EnsurePrivateFolder(target / "Messages")) return false;
    CopyCounts messageCounts;
    const auto any = [](const std::string&) { return true; };
    CopyFiles(from / "Messages", target / "Messages", FileNames(from / "Messages", any),
              "Copying message file %d of %d...\n", progress, messageCounts);
    // The target folder is made only when there are rich messages to copy. Their counts are added
    // to those of the plain messages, so one box reports the failures of both.
    if (IsFolder(from / "RichMessages") && EnsurePrivateFolder(target / "RichMessages"))
        CopyFiles(from / "RichMessages", target / "RichMessages", FileNames(from / "RichMessages", any),
                  "Copying message file %d of %d...\n", progress, messageCounts);
    if (messageCounts.failed > 0)
        MessageBoxes().Show("Failed = " + std::to_string(messageCounts.failed) + "\n", BoxIcon::None, " ");

    settings.Clear(true);
    settings.SetDataFolder("");
    settings.SetProfilesRoot(profilesRoot_);
    return true;
}

void CProfileManager::FillProfileCombo(IProfileCombo& combo, bool useDefault, std::string defaultName) const {
    // The stored default is looked up only when the caller names none; a name passed in takes
    // precedence.
    if (useDefault && defaultName.empty()) defaultName = DefaultAccountStore().GetDefaultAccount();
    combo.Clear();
    combo.Append(std::string(kSelectProfileItem), -1);
    int firstRegistered = -1;
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        // The text is trimmed for display, while the item data keeps the link to the entry in
        // profiles_.
        combo.Append(TrimBlanks(profiles_[i].name), static_cast<int>(i));
        if (firstRegistered < 0 && profiles_[i].unregistered == 0) firstRegistered = static_cast<int>(i);
    }
    // Turns item data into a position. With "unregistered" as profile 0 and "anna" as profile 1,
    // anna stands at position 2 in an unsorted box but at position 1 in a sorted one.
    const auto positionOf = [&combo](int data) {
        for (int p = 0; p < combo.GetCount(); ++p)
            if (combo.GetData(p) == data) return p;
        return -1;
    };
    if (useDefault && !defaultName.empty() && combo.GetCount() > 0) {
        int match = -1;
        // Compares the shown, trimmed text with exact case; the last match wins when names repeat.
        for (int p = 0; p < combo.GetCount(); ++p)
            if (combo.GetText(p) == defaultName) match = p;
        if (match >= 0) {
            combo.Select(match);
            return;
        }
    }
    if (profiles_.empty()) {
        combo.Select(positionOf(-1));
        return;
    }
    // When only the placeholder exists there is no registered profile, and profile 0 is selected
    // instead.
    combo.Select(positionOf(firstRegistered >= 0 ? firstRegistered : 0));
}

}  // namespace missivant
