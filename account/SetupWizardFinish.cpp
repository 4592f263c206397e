/*
 * Turns the user name held in the settings into a profile at the end of the wizard. The order
 * matters: the name is checked, the profile created, the settings pointed at its folder and filled
 * in, then saved once, and only a successful save leads to the host opening the profile. Each
 * failure returns early with a kind and the text for its box.
 */
#include "account/SetupWizardFinish.h"

#include <cstdlib>

#include "account/ProfileManager.h"
#include "account/SignOnLogic.h"
#include "gateway/EventItem.h"
#include "gateway/EventSink.h"
#include "gateway/ServiceContext.h"
#include "storage/SettingsFile.h"

namespace missivant {

ISetupWizardHost& NullSetupWizardHost() {
    static ISetupWizardHost host;
    return host;
}

std::string ProfileNotCreatedText(const std::string& name, const std::string& error) {
    return "The profile for '" + name + "' could not be created.\n\n" + error +
           "\n\n Please contact support if errors persist. See the Support tab for contact details.";
}

WizardFinishResult FinishSetupWizard(CProfileManager& profiles, ISetupWizardHost& host, bool existingUser,
                                     bool rememberPassword) {
    WizardFinishResult result;
    CSettingsFile& settings = GetSettingsFile();
    const std::string name = settings.GetUsername();
    // Checked before CreateProfile so that a refused name creates nothing; the name
    // kUnregisteredProfile is reserved.
    if (!IsSafeProfileName(name) || name == kUnregisteredProfile) {
        result.kind = WizardFinishResult::Kind::ProfileFailed;
        result.message = ProfileNotCreatedText(name, kUnsafeProfileNameText);
        return result;
    }
    CProfileEntry entry;
    entry.name = name;
    std::string error;
    const int index = profiles.CreateProfile(entry, error);
    if (index < 0) {
        result.kind = WizardFinishResult::Kind::ProfileFailed;
        result.message = ProfileNotCreatedText(name, error);
        return result;
    }
    // `entry` went in with only a name; its path is read back here, and must be set before the
    // save below.
    settings.SetDataFolder(entry.path);
    // What the start-up would apply to a first run, and the user's choice of keeping the password.
    if (settings.GetInt(settings_keys::kFirstTime) == 0) CSignOnLogic::ApplyFirstRunDefaults();
    settings.SetInt(settings_keys::kRememberPassword, rememberPassword ? 1 : 0);
    settings.SetRegistered(1);
    // atoi reads "27" and "+27" as 27, which stores 0; "44" stores 1, and so does an empty code,
    // which reads as 0.
    settings.SetSenderIdEnabled(std::atoi(settings.GetCountryCode().c_str()) == 27 ? 0 : 1);
    settings.SetSelectedServer("Automatic");
    GetServiceContext().Reset();
    // One forced save holds every value: with no profile open an unforced save writes nothing.
    if (!settings.Save(true)) {
        // CSetupWizardFlow by default reads this mark to choose its mode, so it must not stay set
        // after a failed save. profileIndex stays -1.
        settings.SetRegistered(0);
        result.kind = WizardFinishResult::Kind::SaveFailed;
        result.message = kSettingsNotSavedText;
        return result;
    }
    result.profileIndex = index;
    // The result is Done whatever the host answers; profileIndex tells the caller which profile to
    // open.
    if (!profiles.IsProfileOpen()) host.OpenProfile(index);
    if (existingUser) {
        if (IEventSink* events = host.GetEventSink()) {
            CEventItem item;
            item.kind = kEventNotification;
            item.code = kExistingUserEventCode;
            item.type = kExistingUserEventArea;
            item.description = kExistingUserEventText;
            item.advice = kExistingUserEventAdvice;
            events->Add(item);
        }
    }
    return result;
}

}  // namespace missivant
