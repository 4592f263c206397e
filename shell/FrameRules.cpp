/*
 * Decides what the main frame does or shows, and leaves the doing to the caller through returned
 * enums, flags and texts. Some rules depend on their arguments alone; the others read the shared
 * settings file, and the tray tip and secure access also change it. Where a text is returned, an
 * empty one means there is nothing to refuse, show or warn about.
 */
#include "shell/FrameRules.h"

#include <algorithm>

#include "gateway/TransferNotices.h"
#include "res/StringTable.h"
#include "shell/ProfileSession.h"
#include "shell/ViewIds.h"
#include "storage/FileUtils.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace keys = settings_keys;

HideAction CFrameRules::OnHide(bool trayIconAvailable) {
    return trayIconAvailable ? HideAction::HideToTray : HideAction::Iconise;
}

bool CFrameRules::TakeTrayTip() {
    CSettingsFile& settings = GetSettingsFile();
    // The lock spans the read and the write, so two callers cannot both use the same count. Counts
    // 0 and 1 return true and become 1 and 2; from 2 on the tip is refused.
    auto lock = settings.Lock();
    const int shown = settings.GetInt(keys::kTTC_Systray);
    if (shown >= 2) return false;
    settings.SetInt(keys::kTTC_Systray, shown + 1);
    return true;
}

std::string CFrameRules::TrayTipTitle() {
    return ProductTitle() + " Tip";
}

std::string CFrameRules::CloseRefusal(int openComposeWindows, bool busy) {
    // Open compose windows take precedence: when the frame is also busy, only their text is
    // returned.
    if (openComposeWindows >= 1) return kCloseComposeWindowsText;
    if (busy) return kBusyText;
    return {};
}

LogInAction CFrameRules::DecideLogIn(int profileCount, bool profileOpen) {
    // An open profile is tested first, so the profile count does not matter then.
    if (profileOpen) return LogInAction::AlreadyOpen;
    if (profileCount == 0) return LogInAction::NewProfileForm;
    return LogInAction::LogIn;
}

bool CFrameRules::TakesTreeMessage(int kind, bool personalised) {
    switch (kind) {
        case view_id::kContactsGroup:
        case folder_kind::kExternalSource:
        case folder_kind::kExternalSubgroup:
        case folder_kind::kOutlookFolder:
            return true;
        case view_id::kContacts:
            return personalised;
        default:
            return false;
    }
}

bool CFrameRules::IsSendReceiveEnabled(bool transfersEnabled, bool profileOpen, bool placeholder) {
    // `placeholder` blocks only while a profile is open; with none open, `transfersEnabled` alone
    // decides.
    return transfersEnabled && !(profileOpen && placeholder);
}

bool CFrameRules::SetSecureAccess(bool on) {
    CSettingsFile& settings = GetSettingsFile();
    {
        // The inner block releases the lock before Save; within it the SSL flag and the port
        // change together.
        auto lock = settings.Lock();
        if (on) {
            settings.SetUseSSL(1);
            settings.SetIdealPortNo(443);
        } else {
            settings.SetUseSSL(0);
            // Only the port that switching on had set is reset, to -1; a different one, such as
            // 8080, survives switching off.
            if (settings.GetIdealPortNo() == 443) settings.SetIdealPortNo(-1);
        }
    }
    return settings.Save(false);
}

void CFrameRules::OnSecureAccessNotice(bool secure) {
    // A notice can only switch secure access on; `secure` false leaves the settings as they are.
    if (secure) SetSecureAccess(true);
}

std::string CFrameRules::ActivityText(int activity) {
    switch (activity) {
        case 1:
            return "Checking for Incoming Messages...";
        case 2:
            return "Retrieving message status reports...";
        case 3:
            return "Sending Message...";
        default:
            return {};
    }
}

std::string CFrameRules::StatusCheckProgressText(int checked, int total) {
    std::string text = ActivityText(kActivityStatusReports);
    // For a single message or none the count is left out; 3 of 12 adds " 3 of 12" to the text.
    if (total <= 1) return text;
    return text.append(" ")
        .append(FormatNumberGrouped(static_cast<std::uint32_t>(std::max(0, checked))))
        .append(" of ")
        .append(FormatNumberGrouped(static_cast<std::uint32_t>(total)));
}

std::string CFrameRules::CreditsPaneText() {
    CSettingsFile& settings = GetSettingsFile();
    // The amount is shown only while the settings mark it as valid, so an unknown balance leaves
    // the pane empty.
    if (settings.GetInt(keys::kCreditCountValid) == 0) return {};
    return "Credits: " + FormatAmount(settings.GetAvailableCredits());
}

NotifySound CFrameRules::ChooseNotifySound(std::string* file) {
    const std::string name = GetSettingsFile().GetValue(keys::kSoundFileNotify);
    // A configured file that no longer exists falls back to the built-in sound, and `*file` is
    // then left untouched.
    if (!name.empty() && FileExists(name)) {
        if (file) *file = name;
        return NotifySound::File;
    }
    return NotifySound::BuiltIn;
}

std::string CFrameRules::OnEndSession() {
    return GetSettingsFile().Save(false) ? std::string() : std::string(kEndSessionSaveWarning);
}

}  // namespace missivant
