// Texts of the main window that do not need a window to be worked out: the tray
// tool tips, the popup notifier's items, the layout warning, the links of the
// help commands. Tested headless.
#pragma once

#include <string>

namespace missivant {

struct FrameTexts {
    // The tray's tool-tip limit, in bytes (the old notification-area limit of
    // 128 characters with its terminator). A longer tip is cut, not refused.
    static constexpr std::size_t kTrayTipLimit = 127;

    static constexpr const char* kPopupTitle = "Incoming SMS Notification";
    static constexpr const char* kPopupText = "You have a new Incoming Message";
    static constexpr const char* kPopupLink = "Click here to open.";
    static constexpr const char* kSettingsWarning =
        "Warning. Unable to validate all settings. You may continue, but please contact support if you "
        "experience "
        "other problems.";
    static constexpr const char* kCloseRefused =
        "Please close all open message windows before you close the missivant";
    static constexpr const char* kExitQuestion = "Would you like to shut down Missivant now?";
    static constexpr const char* kFolderQuestion =
        "This location contains files required to run Missivant. Changing these files may cause Missivant to "
        "stop "
        "working.\n\nContinue?";
    static constexpr const char* kTrayFailed =
        "Warning. Unable to create the system tray icon.\n\nThis is minor and can be ignored, but please "
        "report to "
        "support if this message is displayed regularly.";
    static constexpr const char* kTrayTipTitle = "%s Tip";
    static constexpr const char* kTrayTipText =
        "Create a new Message at any time by double clicking this icon.\n\nRight click this icon to see menu "
        "options.";

    // "%s %s" of the product title and a tray text, cut to the limit on a
    // character boundary.
    static std::string TrayToolTip(const std::string& productTitle, const std::string& text);
    // "Unable to explore the folder [%s]".
    static std::string ExploreFailed(const std::string& folder) {
        return "Unable to explore the folder [" + folder + "]";
    }
};

}  // namespace missivant
