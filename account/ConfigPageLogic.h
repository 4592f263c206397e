// The settings pages without their windows: what each page shows when it is
// loaded, the checks of its values (with the texts and the control to focus) and
// what it stores. A page's window copies its controls into the page's Form, asks
// Validate and, once every page of the dialog passed, Commit. Nothing here
// writes the settings before Commit. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/ConfigDialog.h"
#include "gateway/HttpClient.h"
#include "gateway/SenderIDManager.h"

namespace missivant {

class CProfileManager;
class IProfileCombo;

// A refusal: the text of the information box and the control that takes the focus.
struct ConfigRefusal {
    std::string text;  // empty: accepted
    int focus = 0;
    explicit operator bool() const { return !text.empty(); }
};

// Characters (not bytes) of UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// --- Account Details ----------------------------------------------------------
namespace account_page {
inline constexpr int IDD = 1020, IDC_USERNAME = 1066, IDC_PASSWORD = 1068, IDC_CONFIRM = 1206,
                     IDC_COUNTRY = 1011, IDC_DIALLING_CODE = 1024, IDC_MOBILE = 1031, IDC_FORMATTED = 1203,
                     IDC_SERVER = 1013, IDC_SERVER_LABEL = 1864, IDC_HOST = 1854;
inline constexpr std::size_t kMaxPasswordChars = 30;
inline constexpr std::size_t kMaxMobileChars = 30;
inline constexpr std::size_t kMinMobileChars = 5;
inline constexpr const char* kAutomaticServer = "Automatic";
inline constexpr const char* kNoUsernameText = "Please enter your registered Username.";
inline constexpr const char* kNoPasswordText = "Please enter a Password.";
inline constexpr const char* kConfirmText =
    "Please confirm your password.\n\nThe 'Password' and 'Confirm Password' must be the same.";
inline constexpr const char* kNoCountryText =
    "Please select the country where you are now.\n\nThis will be used to determine the default country "
    "prefix when sending messages.";
inline constexpr const char* kNoMobileText = "Please enter your Mobile Telephone No.";
inline constexpr const char* kPasswordTooLongText = "The password can hold at most 30 characters.";
inline constexpr const char* kMobileTooLongText = "The Mobile Tel No. can hold at most 30 characters.";
}  // namespace account_page

class CConfigGeneralLogic {
public:
    struct Form {
        std::string username;  // shown read-only
        std::string password;
        std::string confirm;
        int countryIndex = -1;     // position in the country list; 0 is "<select your country>"
        std::string countryText;   // "name (short code)"
        std::string diallingCode;  // the dialling-code edit
        std::string mobile;
        std::string server;  // the server choice's text; empty when none or hidden
    };
    static Form Load();
    static ConfigRefusal Validate(const Form& form);
    // Stores the form; tells the user when the password changed. Resets the service
    // context and has the host read the connection settings again.
    static void Commit(const Form& form, IConfigHost& host);

    // The number in international form.
    static std::string FormattedNumber(const std::string& diallingCode, const std::string& mobile);
    // The dialling-code edit after choosing a country of item data `data` (empty for 0).
    static std::string DiallingCodeFor(long data);
    // A fixed service host is configured: the server choice is hidden.
    static bool HasFixedHost();
    // "Automatic" and the six regional hosts (South Africa, United Kingdom, United
    // States, international, Spain, Germany).
    static std::vector<std::string> ServerItems();
    // The host display: the service address the program was given in place of the
    // configured one, whatever is chosen; else with "Automatic" the regional host of
    // the dialling code (empty without one); empty (hidden) for a chosen host.
    static std::string HostDisplay(const std::string& server, const std::string& diallingCode);
    static std::string PasswordChangedText();
};

// --- Network ------------------------------------------------------------------
namespace network_page {
inline constexpr int IDD = 1022, IDC_ACCESS = 1300, IDC_PROXY_ADDRESS = 1608, IDC_PROXY_PORT = 1611,
                     IDC_PROXY_USER = 1613, IDC_PROXY_PASSWORD = 1615, IDC_PROMPT = 1036,
                     IDC_KEEP_ALIVE = 1042, IDC_PORT = 1303, IDC_TEST = 1898;
inline constexpr int kDefaultPortsData = 7512;
inline constexpr const char* kPlainPortWarning =
    "With this port the connection to the service is not encrypted: your user name, password and "
    "messages would travel over the Internet as plain text.\n\nSecure HTTP (443) is recommended.";
}  // namespace network_page

class CConfigNetworkLogic {
public:
    struct Item {
        const char* text;
        int data;
    };
    // Connection types with their stored values (system proxy 0 and 4, direct 1, named proxy 3).
    static const std::vector<Item>& AccessItems();
    // "Default (7512 & 5567)" 7512, "HTTP (80)" 80, "Secure HTTP (443)" 443.
    static const std::vector<Item>& PortItems();

    struct Form {
        int accessType = kAccessSystem;  // item data
        std::string proxyAddress, proxyPort, proxyUser, proxyPassword;
        bool prompt = false;
        bool keepAlive = false;
        int port = 443;  // item data
    };
    // The stored values, the secure port brought into line (443 means TLS, TLS
    // means 443); the correction is stored only by Commit.
    static Form Load();
    // Which proxy controls are usable.
    struct Enabling {
        bool address, port, prompt, user, password;
    };
    static Enabling Enable(int accessType, bool prompt);
    // False (silently) when the connection type is none of the items.
    static ConfigRefusal Validate(const Form& form);
    static void Commit(const Form& form, IConfigHost& host);
    // The warning shown when a port without TLS is chosen; empty for 443.
    static std::string PortWarning(int portData);
    // The connection settings of "Test Connection": the stored ones with the form's
    // unsaved access type, proxy and port.
    static CInternetSettings TestSettings(const Form& form);
    // The position of `data` among `items`; `fallback` when absent.
    static int IndexOf(const std::vector<Item>& items, int data, int fallback = 0);
};

// --- Long Messages --------------------------------------------------------------
namespace concat_page {
inline constexpr int IDD = 1112, IDC_ENABLE = 1940, IDC_PARTS = 1939, IDC_ACK_COST = 1034,
                     IDC_ACK_TEST = 1033;
inline constexpr const char* kAckText =
    "You need to mark all items to indicate that you understand the cost and availability implications.";
}  // namespace concat_page

class CConfigConcatLogic {
public:
    struct Form {
        bool enabled = false, ackCost = false, ackTest = false;
        int partsIndex = 2;  // "2".."6"
    };
    static Form Load();
    static ConfigRefusal Validate(const Form& form);
    static void Commit(const Form& form);
};

// --- Preferences ----------------------------------------------------------------
namespace options_page {
inline constexpr int IDD = 1081, IDC_REMEMBER = 1049, IDC_DISABLE_NOTIFY = 1052, IDC_WARN = 1033,
                     IDC_LEVEL = 1606, IDC_SPIN = 1874;
inline constexpr int kMaxLevel = 999999;
inline constexpr const char* kLevelText =
    "Please enter the level at which you want to be warned when running low on credits.\n\nThis must be a "
    "number between 1 and 999,999";
}  // namespace options_page

class CConfigOptionsLogic {
public:
    struct Form {
        bool remember = false, disableNotify = false, warn = false;
        std::string level;
    };
    static Form Load();
    static ConfigRefusal Validate(const Form& form);
    static void Commit(const Form& form);
};

// --- Incoming Messages ----------------------------------------------------------
namespace inbox_page {
inline constexpr int IDD = 1108, IDC_DISABLE_POPUP = 1052, IDC_PLAY = 2547, IDC_PLAY_CONVERSATION = 2550,
                     IDC_SOUND = 1607, IDC_BROWSE = 1609, IDC_TEST = 2548, IDC_DEFAULT = 2549;
inline constexpr std::size_t kMaxSoundPathChars = 50;
inline constexpr const char* kDefaultSoundText = "<Default Missivant Sound>";
inline constexpr const char* kSoundFolder = "/usr/share/sounds";
inline constexpr const char* kSoundFilter = "Sound Files (*.wav)|*.wav;*.WAV";
inline constexpr const char* kUseDefaultQuestion = "Use Quorvex Missivant default notify sound?";
}  // namespace inbox_page

class CConfigInboxLogic {
public:
    struct Form {
        bool disablePopup = false, play = false, playConversation = false;
        std::string sound;
    };
    static Form Load();
    // The sound controls are usable while either sound is chosen.
    static bool SoundControlsEnabled(const Form& form) { return form.play || form.playConversation; }
    static ConfigRefusal Validate(const Form& form);
    static void Commit(const Form& form);
    // Where browsing starts: the folder of the stored sound file when both exist,
    // else the system's sound folder.
    static std::string BrowseFolder(const std::string& stored);
    // The file "Test Sound" plays; empty for the program's own sound.
    static std::string SoundToPlay(const std::string& text);
    // "Use Default" asks first.
    static bool AsksBeforeDefault(const std::string& text);
};

// --- Signatures -----------------------------------------------------------------
namespace signature_page {
inline constexpr int IDD = 1053, IDC_USE_STD = 1055, IDC_STD = 1310, IDC_STD_COUNT = 1745, IDC_USE_PRS = 1043,
                     IDC_PRS = 1627, IDC_PRS_COUNT = 1010;
inline constexpr std::size_t kMaxChars = 35;
inline constexpr const char* kEmptyText =
    "You have enabled the message signature, but you have not typed the signtature text.";
inline constexpr const char* kTooLongText = "A signature can hold at most 35 characters.";
}  // namespace signature_page

class CConfigSignatureLogic {
public:
    struct Form {
        bool useStd = false, usePrs = false;
        std::string std, prs;
    };
    static Form Load();
    static ConfigRefusal Validate(const Form& form);
    static void Commit(const Form& form);
    static std::string CountText(const std::string& text) { return std::to_string(Utf8Length(text)); }
};

// --- Custom Fields --------------------------------------------------------------
namespace userdef_page {
inline constexpr int IDD = 1054;
inline constexpr int kFieldIds[5] = {1521, 1522, 1524, 1526, 1529};
}  // namespace userdef_page

class CConfigUserdefLogic {
public:
    using Form = std::array<std::string, 5>;
    static Form Load();
    static void Commit(const Form& form);
};

// --- Sender ID's ----------------------------------------------------------------
namespace senderid_page {
inline constexpr int IDD = 1117, IDC_DEFAULT = 1881, IDC_REQUEST = 1949, IDC_RETRIEVE = 1631;
inline constexpr int kNoticeId = 0x400 + 14;
inline constexpr const char* kRetrievingText = "Retrieving Sender ID's...";
inline constexpr const char* kFailedText = "Unable to retrieve Sender ID's from the server.\n\nError=%d,%s";
inline constexpr const char* kRetrievedText = "The Sender ID's have been retrieved from the server.";
inline constexpr const char* kBusyText = "Busy...please wait....";
inline constexpr const char* kCloseAnywayQuestion =
    "The Sender ID's are in the process of being retrieved.\n\nWould you like to close this screen anyway?";
}  // namespace senderid_page

// What the Sender ID page's window does for its logic.
class ISenderIdPageView {
public:
    virtual ~ISenderIdPageView() = default;
    // Refills the drop-down from the manager's list.
    virtual void FillSenderCombo() = 0;
    // While a fetch runs: the dialog's buttons, the page's controls and the "please
    // wait" message are off (busy) or back (not busy).
    virtual void SetBusy(bool busy) = 0;
};

// The Sender ID page: a fetch that runs when the page opens, or that the user
// starts, is waited for by the manager's notice to the page, never by polling.
class CConfigSenderIdLogic final : private ISenderIdWindow {
public:
    CConfigSenderIdLogic(ISenderIdPageView& view, CSenderIDManager* manager,
                         std::function<bool()> online = {});
    ~CConfigSenderIdLogic() override;

    // Opening: waits for a running fetch, else fills the drop-down.
    void Open();
    // "Retrieve Sender ID's from Server".
    void Retrieve();
    bool IsBusy() const { return busy_; }
    // Save: while a fetch runs, asks whether to close anyway.
    bool MayClose() const;
    static void Commit(const std::string& senderId);
    // The failure text of a fetch.
    static std::string FailureText(int code, const std::string& text);

    // The manager's notice (public for tests).
    void OnSenderIdNotice(int messageId) override;

private:
    ISenderIdPageView& view_;
    CSenderIDManager* manager_;
    std::function<bool()> online_;
    bool busy_ = false;         // a fetch is waited for
    bool userStarted_ = false;  // ... that the user started from this page
};

// --- Startup Options ------------------------------------------------------------
namespace startup_page {
inline constexpr int IDD = 1100, IDC_START_WITH_COMPUTER = 1051, IDC_AUTO_SIGNON = 2521, IDC_PROFILE = 1881,
                     IDC_AUTO_COMPACT = 1050, IDC_MINIMIZE = 1039;
inline constexpr const char* kDefaultAccountFailedText =
    "Warning. Missivant was unable to save the default user account to the system registry. You might not "
    "have sufficient security privileges.";
inline constexpr const char* kCreateFailedText =
    "Unable to create a shortcut in the Startup Group.\n\nThis is probably a security restriction. Please "
    "create the startup shortcut manually or copy and paste the Desktop shortcut to the Startup Group.";
inline constexpr const char* kRemoveFailedText =
    "Unable to remove the Missivant shortcut from the Startup Group.\n\nThis is probably a security "
    "restriction. Please remove the shortcut manually.";
}  // namespace startup_page

class CConfigStartupLogic {
public:
    struct Form {
        bool startWithComputer = false, autoSignon = false, autoCompact = false, minimize = false;
        std::string defaultAccount;  // empty for "<select profile>" or no choice
    };
    static Form Load();
    // Fills the profile chooser (the default profile selected); nothing without profiles.
    static void FillProfiles(const CProfileManager* profiles, IProfileCombo& combo);
    // The default account of the chooser's choice: empty for "<select profile>" (data -1).
    static std::string ChosenAccount(const IProfileCombo& combo, int position);
    // Stores the flags, the default account and the start-up entry; every failure is
    // reported and the rest still stored.
    static void Commit(const Form& form);
};

}  // namespace missivant
