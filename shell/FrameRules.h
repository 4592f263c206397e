// CFrameRules: the main frame's decisions that need no window: what the close
// box and "Minimize to Tray" do with and without a tray icon, whether the
// window may close, what Send/Receive and the sign-in check do, the secure
// access switch, the status-bar texts and the notification sound. The frame
// asks these and carries out the answer.
#pragma once

#include <string>

namespace missivant {

// What hiding the main window does.
enum class HideAction {
    HideToTray,  // hidden; the tray icon brings it back
    Iconise,     // no tray: iconised, so the window stays reachable
};

// What the sign-in check does.
enum class LogInAction {
    AlreadyOpen,     // a profile is open
    NewProfileForm,  // no profile exists: the setup wizard makes one
    LogIn,           // the Log In command (27053)
};

// How the notification sound is played.
enum class NotifySound {
    File,     // the file of "soundFileNotify", asynchronously
    BuiltIn,  // the program's own sound (silent where no audio exists)
};

inline constexpr const char* kCloseComposeWindowsText =
    "Please close all open message windows before you close the missivant";
inline constexpr const char* kExitQuestion = "Would you like to shut down Missivant now?";
inline constexpr const char* kEndSessionSaveWarning =
    "Warning, Missivant was unable to save settings during Windows shutdown.";
inline constexpr const char* kTrayTipText =
    "Create a new Message at any time by double clicking this icon.\n\nRight click this icon to see menu "
    "options.";

class CFrameRules {
public:
    // The close box (and Alt+F4) and command 32908 hide the window; without a tray
    // icon they iconise it instead.
    static HideAction OnHide(bool trayIconAvailable);
    // Whether the tray tip is shown on this hide ("TTC_Systray" below 2); counts it.
    static bool TakeTrayTip();
    // The tip's title ("%s Tip" with the product title).
    static std::string TrayTipTitle();

    // The window may close: no compose window open and no background work. The
    // refusal text otherwise (empty when it may close).
    static std::string CloseRefusal(int openComposeWindows, bool busy);

    // The sign-in check (EnsureLoggedIn).
    static LogInAction DecideLogIn(int profileCount, bool profileOpen);

    // Send/Receive may be chosen: not while a profile changes or folders are
    // compacted, and not in the placeholder profile (which never calls the service).
    // Whether a message to the selected folder-tree item of `kind` opens: a group,
    // an external source or sub-group, or a linked folder; the personalised and
    // reply-link personalised ones also take the Contacts folder.
    static bool TakesTreeMessage(int kind, bool personalised);
    static bool IsSendReceiveEnabled(bool transfersEnabled, bool profileOpen, bool placeholder);

    // Secure access: on sets "UseSSL" 1 and "IdealPortNo" 443; off (the user's
    // choice only) sets "UseSSL" 0 and a port of 443 to -1. Saves the settings.
    static bool SetSecureAccess(bool on);
    // The notice of a transfer thread: only switching on is taken; SSL is never
    // switched off without the user's choice.
    static void OnSecureAccessNotice(bool secure);

    // The status-bar message of a transfer activity (1, 2, 3; anything else empty).
    static std::string ActivityText(int activity);
    // The status-bar text of a delivery-status check under way: the activity text
    // with how many of its reports it has asked for ("... 1,200 of 100,000").
    static std::string StatusCheckProgressText(int checked, int total);
    // "Credits: %s" while "CreditCountValid" is set, else empty.
    static std::string CreditsPaneText();
    // The sound to play for a new message.
    static NotifySound ChooseNotifySound(std::string* file = nullptr);
    // The end of the session: saves the settings; the warning text when that failed.
    static std::string OnEndSession();
};

}  // namespace missivant
