// The settings dialog without its window: which pages it lists and in what order,
// the single-page modes with their captions, the pages made on first choice, and
// OK, which checks every page that was made and only then stores them, in one
// fixed order, so that a refusal or a Cancel leaves the settings as they were.
//
// Each page is a CConfigBaseAbstract: LoadSettings fills it from the settings,
// ValidateSettings checks it (showing its own message), CommitSettings stores it.
// The application is reached through IConfigHost (null default). UI thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace missivant {

class CProfileManager;
class CSenderIDManager;

// The pages, one per tree text.
enum class ConfigPageId {
    AccountDetails,
    Network,
    Signatures,
    CustomFields,
    Preferences,
    OutlookContacts,
    ExternalDatabases,
    LongMessages,
    SenderIds,
    StartupOptions,
    IncomingMessages,
};

// The tree text that selects a page ("Account Details", "Network", ...).
const char* ConfigPageTreeText(ConfigPageId page);
// The page of a tree text; false when no page has that text.
bool ConfigPageFromTreeText(const std::string& text, ConfigPageId& page);

// The tree of the full dialog: the pages in alphabetical order of their texts; the
// Sender ID page only when the dialling code `countryCode` (as a number) is not 27.
std::vector<ConfigPageId> ConfigTreePages(const std::string& countryCode);

// The order in which OK checks and stores the pages that were made.
const std::array<ConfigPageId, 11>& ConfigSaveOrder();

// What the caller asks for between construction and the run.
struct ConfigSinglePageFlags {
    bool longMessagesOnly = false;
    bool networkOnly = false;
    bool externalDatabasesOnly = false;
    bool outlookOnly = false;
    bool senderIdsOnly = false;
    bool startupOptionsOnly = false;
};

struct ConfigSinglePage {
    bool single = false;
    ConfigPageId page = ConfigPageId::AccountDetails;
    std::string caption;  // "General Settings" for the full dialog
};

// The first flag set, in the order Network, Long Messages, External Databases,
// Outlook, Sender IDs, Startup Options, chooses the page and the caption.
ConfigSinglePage ChooseConfigSinglePage(const ConfigSinglePageFlags& flags);

inline constexpr const char* kConfigDialogCaption = "General Settings";
inline constexpr const char* kConfigBusyText =
    "Configuration information is being retrieved from the Server.\n\nPlease wait until the OK and Cancel "
    "buttons become available.";
inline constexpr const char* kCustomFieldTitlesFailedText =
    "Missivant was unable to update the Contact lists with the Custom field names.\n\nPlease contact support "
    "if errors persist.";
inline constexpr const char* kSettingsSaveFailedText =
    "Your settings could not be saved.\n\nThe settings file (settings.dat) may be marked as 'read-only' or "
    "you "
    "may not have permissions to write to the folder.";

// One page of the settings dialog.
class CConfigBaseAbstract {
public:
    virtual ~CConfigBaseAbstract() = default;
    // Fills the page from the settings.
    virtual void LoadSettings() = 0;
    // Checks the page; a refusal has shown its message and put the focus on the
    // offending control. Stores nothing.
    virtual bool ValidateSettings() = 0;
    // Stores what the page holds (after every page was checked).
    virtual void CommitSettings() = 0;
    // True: loaded at every selection; false: loaded once, when the page is made.
    virtual bool ReloadsOnSelect() const { return false; }
    // Checks, then stores; false stores nothing.
    bool SaveSettings() {
        if (!ValidateSettings()) return false;
        CommitSettings();
        return true;
    }
};

// The application as the settings dialog and its pages need it.
class IConfigHost {
public:
    virtual ~IConfigHost() = default;
    // The contact views take the custom field names; false when one failed.
    virtual bool UpdateCustomFieldTitles() { return true; }
    // The connection settings in use are read again from the settings.
    virtual void ReloadConnectionSettings() {}
    // The open profile's sender ids; none while no profile is open.
    virtual CSenderIDManager* GetSenderIds() { return nullptr; }
    // The local user's profiles; none: the startup page lists none.
    virtual CProfileManager* GetProfiles() { return nullptr; }
    // "Request New Sender ID": the account's web page for sender ids.
    virtual void RequestNewSenderId() {}
    // The main window's one-line "please wait" message.
    virtual void ShowStaticMessage(const std::string& /*text*/) {}
    virtual void CloseStaticMessage() {}
};
IConfigHost& NullConfigHost();

// The dialog's decisions over pages made by a factory.
class CConfigMainLogic {
public:
    using PageFactory = std::function<CConfigBaseAbstract*(ConfigPageId)>;

    CConfigMainLogic(PageFactory factory, IConfigHost* host = nullptr);

    // Decides the mode and the tree; call once before the first selection.
    void Open(const ConfigSinglePageFlags& flags, const std::string& countryCode);
    const ConfigSinglePage& GetMode() const { return mode_; }
    // The pages the tree lists (one in a single-page mode).
    const std::vector<ConfigPageId>& GetTreePages() const { return tree_; }

    // Makes the page when it does not exist yet (loading it then), or loads it again
    // when it reloads on every selection. Null when the factory made none.
    CConfigBaseAbstract* SelectPage(ConfigPageId page);
    CConfigBaseAbstract* GetPage(ConfigPageId page) const;
    bool IsCreated(ConfigPageId page) const { return pages_.count(page) != 0; }
    int GetCreatedCount() const { return static_cast<int>(pages_.size()); }

    // OK: checks every made page in the save order, the first refusal keeping the
    // dialog open with nothing stored (a refused Network page does not stop the
    // "Network Settings" mode); then stores them in that order, hands the custom
    // field names to the contact views (a failure is reported) and saves the
    // settings file. True when the dialog may end with OK.
    bool RunOk();

    // OK, Cancel and the tree are usable (false while a page fetches data).
    void EnableButtons(bool enabled) { buttonsEnabled_ = enabled; }
    bool AreButtonsEnabled() const { return buttonsEnabled_; }
    // The caption's close box: false (after telling the user) while the buttons are off.
    bool MayClose() const;

    IConfigHost& Host() const { return *host_; }

private:
    PageFactory factory_;
    IConfigHost* host_;
    ConfigSinglePage mode_;
    std::vector<ConfigPageId> tree_;
    std::map<ConfigPageId, CConfigBaseAbstract*> pages_;
    bool buttonsEnabled_ = true;
};

}  // namespace missivant
