// CStartup: the decisions of the program's start-up that need no window: the
// profiles root (created when missing), the older data set copied once, which
// way the user signs on (silently, through the log-in dialog, or through the
// setup wizard when no profile exists), the check of a silent sign-on, the
// first-run defaults and the server of a registered profile. The application's
// OnInit calls them in this order and shows what they return.
#pragma once

#include <functional>
#include <string>

namespace missivant {

class CProfileManager;

inline constexpr const char* kNoProfilePathText =
    "Unable to establish profile path. Do you have sufficient user privileges?\n\nApplication Ending.";
inline constexpr const char* kNoProfilePathAgainText =
    "Unable to establish profile path. 2nd failure. Please report this problem to support.\n\nApplication "
    "Ending.";
inline constexpr const char* kSettingsUnreadableText = "Unable to open the settings file. Program ending";
inline constexpr const char* kInvalidUsernameText = "Invalid username";

// How the user signs on at start-up.
struct CSignOnPlan {
    enum class Kind {
        Silent,          // the default profile opens without a dialog (no service call)
        LogIn,           // the log-in dialog (profile preselected when known)
        NewProfileForm,  // no profile at all: the setup wizard makes one
        End,             // the program ends after telling `message` (error icon)
    };
    Kind kind = Kind::LogIn;
    int profileIndex = -1;  // the default profile's index, -1 when none
    std::string message;
};

class CStartup {
public:
    // Finds (and creates) the profiles root and lists the profiles; an older data set
    // is copied into a profile when none exists. False with the text to show (error
    // icon) when the program must end.
    static bool PrepareProfiles(CProfileManager& profiles, std::string& error,
                                const std::function<void(const std::string&)>& splash = {});

    // The sign-on of the default profile `defaultName` (DefaultAccount). For a listed
    // default profile its settings are loaded; Silent when it remembers its password
    // and signs on automatically, and its folders and stored user name check out.
    static CSignOnPlan PlanSignOn(CProfileManager& profiles, const std::string& defaultName);

    // When "FirstTime" is 0: the first-run defaults, saved (unforced).
    static void ApplyFirstRunDefaults();
    // A registered profile without "SelectedServer": the European regional host for
    // dialling codes 34 and 49, else "Automatic" (not saved).
    static void ChooseSelectedServer();
};

}  // namespace missivant
