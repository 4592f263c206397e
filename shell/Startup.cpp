/*
 * Decides how the program starts: profiles are made ready, a way to sign on is picked, then
 * first-run defaults and a server are filled in. For a listed default profile PlanSignOn reloads
 * the shared settings object, and ApplyFirstRunDefaults and ChooseSelectedServer work on that same
 * object, so they need the right profile's settings loaded before them.
 */
#include "shell/Startup.h"

#include <cctype>
#include <cstdlib>

#include "account/ProfileFolders.h"
#include "account/ProfileManager.h"
#include "account/SignOnLogic.h"
#include "gateway/ServiceContext.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace keys = settings_keys;

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which plain char can give for non-ASCII bytes.
std::string UpperTrimmed(std::string_view text) {
    std::string out = TrimBlanks(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The host of the European regional API (the table's host for dialling code 49).
constexpr int kEuropeanDiallingCode = 49;

}  // namespace

bool CStartup::PrepareProfiles(CProfileManager& profiles, std::string& error,
                               const std::function<void(const std::string&)>& splash) {
    if (profiles.FindProfilesRoot() && !profiles.ProfilesRootExists()) {
        if (!profiles.CreateProfilesRoot()) {
            error = kNoProfilePathText;
            return false;
        }
        if (!profiles.ProfilesRootExists()) {
            error = kNoProfilePathAgainText;
            return false;
        }
    }
    // Migration is tried only when the listing worked and came back empty. If it fails, the result
    // is still true; PlanSignOn then meets a count of 0 and chooses the setup wizard.
    if (profiles.LoadProfiles() && profiles.GetProfileCount() == 0 && profiles.HasLegacySettings()) {
        if (splash) splash("Creating master profile...");
        if (profiles.MigrateLegacyData(splash)) profiles.LoadProfiles();
    }
    return true;
}

CSignOnPlan CStartup::PlanSignOn(CProfileManager& profiles, const std::string& defaultName) {
    CSignOnPlan plan;
    if (profiles.GetProfileCount() == 0) {
        plan.kind = CSignOnPlan::Kind::NewProfileForm;
        return plan;
    }
    plan.profileIndex = defaultName.empty() ? -1 : profiles.FindProfile(defaultName);
    CProfileEntry entry;
    if (!profiles.GetProfile(plan.profileIndex, entry)) return plan;  // the log-in dialog
    CSettingsFile& settings = GetSettingsFile();
    // Values of an earlier profile are dropped before the new folder is set, and the folder must
    // be set before Load, which takes no path.
    settings.Clear(true);
    settings.SetDataFolder(entry.path);
    if (!settings.Load()) {
        plan.kind = CSignOnPlan::Kind::End;
        plan.message = kSettingsUnreadableText;
        return plan;
    }
    if (settings.GetInt(keys::kRememberPassword) == 0 || settings.GetInt(keys::kAutoSignon) == 0) return plan;
    CProfileFolders folders;
    if (!PrepareProfileFolders(entry.path, folders)) {  // it has told the user
        plan.kind = CSignOnPlan::Kind::End;
        return plan;
    }
    if (UpperTrimmed(defaultName) != UpperTrimmed(settings.GetUsername())) {
        plan.kind = CSignOnPlan::Kind::End;
        plan.message = kInvalidUsernameText;
        return plan;
    }
    plan.kind = CSignOnPlan::Kind::Silent;
    return plan;
}

void CStartup::ApplyFirstRunDefaults() {
    CSettingsFile& settings = GetSettingsFile();
    if (settings.GetInt(keys::kFirstTime) != 0) return;
    CSignOnLogic::ApplyFirstRunDefaults();
    settings.Save(false);
}

void CStartup::ChooseSelectedServer() {
    CSettingsFile& settings = GetSettingsFile();
    if (settings.IsRegistered() == 0 || !settings.GetSelectedServer().empty()) return;
    // atoi gives 0 for empty or non-numeric text, which falls to "Automatic"; "34" asks for the
    // host of code 49 as well.
    const int code = std::atoi(settings.GetCountryCode().c_str());
    settings.SetSelectedServer(code == 34 || code == 49
                                   ? GetServiceContext().GetRegionalHost(kEuropeanDiallingCode)
                                   : std::string("Automatic"));
}

}  // namespace missivant
