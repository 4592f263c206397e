// CProfileManager: the local user's profiles. Every account the user works with
// on this machine has one folder under the profiles root
// (<XDG data home>/<product folder>/Profiles/<user name>) holding its settings
// file, record files and Messages and RichMessages folders. The manager finds
// the root, lists and creates profiles, makes one current, fills the profile
// choosers and copies the data of an older single-account installation once.
// The application object owns the one instance; UI thread only.
//
// A profile name becomes a folder name only when it is one safe path part
// (IsSafeProfileName). Listing takes every sub-folder (dotted names included)
// whose settings file is readable and names the folder's own user; the data
// folder of a listed profile is always its entry's path. The open state is an
// atomic, so the settings file may ask for it from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// One profile as the choosers list it.
struct CProfileEntry {
    std::string name;      // the account's user name as stored
    std::string path;      // the profile folder (its data folder)
    int unregistered = 0;  // 1: the placeholder profile "unregistered"
};

// The name of the placeholder profile of a user who has no account yet.
inline constexpr std::string_view kUnregisteredProfile = "unregistered";
// The chooser's first item (item data -1).
inline constexpr std::string_view kSelectProfileItem = "<select profile>";

// A profile chooser (the wx layer wraps a combo box, which may sort its items).
class IProfileCombo {
public:
    virtual ~IProfileCombo() = default;
    virtual void Clear() = 0;
    // Adds an item; returns its position.
    virtual int Append(const std::string& text, int data) = 0;
    virtual int GetCount() const = 0;
    virtual std::string GetText(int position) const = 0;
    virtual int GetData(int position) const = 0;
    virtual void Select(int position) = 0;
};

// A name that can stand as one folder name: not empty, at most 128 bytes of UTF-8,
// no '/', '\\', control character, and not starting with a dot.
bool IsSafeProfileName(std::string_view name);

class CProfileManager {
public:
    // Installs the manager's open state as the settings file's profile-open check.
    CProfileManager();
    // Removes that check again.
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Determines the root from the user's data folder (created when missing) and
    // hands it to the settings file. True when a root was determined.
    bool FindProfilesRoot();
    bool ProfilesRootExists();
    // Creates the product folder and the root (0700).
    bool CreateProfilesRoot();
    // Rebuilds the list from the root's sub-folders (sorted by folder name); false
    // when no root can be determined or a profile is open (the listing uses the one
    // settings file). The settings file is left cleared.
    bool LoadProfiles();

    int GetProfileCount() const { return static_cast<int>(profiles_.size()); }
    // False for an index outside the list.
    bool GetProfile(int index, CProfileEntry& entry) const;
    const std::vector<CProfileEntry>& GetProfiles() const { return profiles_; }
    // The index of the profile named exactly `name` (case counts); -1 when none.
    int FindProfile(std::string_view name) const;
    // Finds (names compared without case) or creates the profile of `entry.name`:
    // its folder and Messages folder (0700). On return the entry holds the stored
    // name, path and flag. The index, or -1 with `error` set.
    int CreateProfile(CProfileEntry& entry, std::string& error);
    // Makes the profile current and makes sure its RichMessages folder exists
    // (telling the user when it cannot be made). False for an index outside the list.
    bool SelectProfile(int index);
    // No current profile: the service context reset, the settings file cleared
    // with its data folder.
    bool CloseProfile();
    bool IsProfileOpen() const { return current_.load() >= 0; }
    int GetCurrentIndex() const { return current_.load(); }

    // A settings.dat directly in the product folder (an older installation).
    bool HasLegacySettings();
    // Copies that data set into the profile of its stored user name (nothing is
    // replaced, the old files stay). `progress` receives the splash lines.
    bool MigrateLegacyData(const std::function<void(const std::string&)>& progress = {});

    // Fills a chooser: "<select profile>" (data -1), then every profile (data =
    // its index); selects the default profile when asked and listed, else the
    // first registered profile (by item data, whatever the chooser's order).
    void FillProfileCombo(IProfileCombo& combo, bool useDefault, std::string defaultName) const;

    const std::string& GetProfilesRoot() const { return profilesRoot_; }
    const std::string& GetAppDataFolder() const { return appDataFolder_; }

private:
    std::vector<CProfileEntry> profiles_;
    std::atomic<int> current_{-1};
    bool rootKnown_ = false;
    std::string profilesRoot_;
    std::string appDataFolder_;
};

}  // namespace missivant
