// The end of the setup wizard without a window: Finish creates the profile of
// the stored user name, saves its settings and has the application open it;
// an existing user is told to Send/Receive once through the event list.
//
// The application is reached through ISetupWizardHost (the shell implements it;
// the null host opens nothing and keeps no event, and the caller then opens the
// profile itself). UI thread only.
#pragma once

#include <string>

namespace missivant {

class CProfileManager;
class IEventSink;

class ISetupWizardHost {
public:
    virtual ~ISetupWizardHost() = default;
    // Opens the profile of `index` (no profile is open); false when it did not.
    virtual bool OpenProfile(int /*index*/) { return false; }
    // The main window's event list; none: the notice is not kept.
    virtual IEventSink* GetEventSink() { return nullptr; }
    // "Network Settings...": the settings dialog on its network page only. False
    // when there is none to show.
    virtual bool ShowNetworkSettings() { return false; }
};

// The host that does nothing.
ISetupWizardHost& NullSetupWizardHost();

inline constexpr int kExistingUserEventCode = 5000;
inline constexpr const char* kExistingUserEventArea = "Information";
inline constexpr const char* kExistingUserEventText = "Click Send/Receive to get your available credits";
inline constexpr const char* kExistingUserEventAdvice =
    "Your Quorvex Missivant needs to synchronize with the server to fetch your Inbox messages and available "
    "credits.\r\n\r\nEnsure you are connected to the Internet, then click the Send/Receive button on the "
    "toolbar. Your available credits will then be displayed on status bar.";
inline constexpr const char* kSettingsNotSavedText =
    "Your settings could not be saved.\n\nThe settings file (settings.dat) may be marked as 'read-only' or "
    "you "
    "may not have permissions to write to the folder. Please investigate. If errors persist then please "
    "contact technical support.\n\nYou may continue, but no settings have been saved, and you may not be "
    "able "
    "to send messages.";
inline constexpr const char* kUnsafeProfileNameText =
    "This username cannot be used for a profile. Please check the username and try again.";

// The outcome of a Finish.
struct WizardFinishResult {
    enum class Kind { Done, ProfileFailed, SaveFailed };
    Kind kind = Kind::Done;
    int profileIndex = -1;
    std::string message;  // the exclamation box of a failure
};

// Finishes: the profile of the stored user name (refused before any folder is made
// when the name is not one safe path part), the first-run defaults with the user's
// "Remember password" choice, Registered, "senderid_enabled" (0 for dialling code
// 27), "SelectedServer" "Automatic", one forced save. A failed save undoes
// Registered. Then the host opens the profile when none is open, and in the
// existing-user mode the notice goes to the event list.
WizardFinishResult FinishSetupWizard(CProfileManager& profiles, ISetupWizardHost& host, bool existingUser,
                                     bool rememberPassword);

// "The profile for '%s' could not be created. ..." with the name and the error.
std::string ProfileNotCreatedText(const std::string& name, const std::string& error);

}  // namespace missivant
