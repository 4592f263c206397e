// What the user changes of the main window and keeps in the settings: the
// commands of the quick-access bar (Customize, 35001) and the status-bar panes
// shown (the bar's right-click menu). UI-free: the Customize dialog, the frame and
// the tests work over these. UI thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace missivant {

class CSettingsFile;

// One category of the Customize dialog's commands page and its commands.
struct CommandCategory {
    std::string name;
    std::vector<int> commands;
};

class CFrameCustomization {
public:
    static constexpr const char* kAllCommands = "All Commands";
    // The settings that keep them.
    static constexpr const char* kQuickAccessKey = "QuickAccessCommands";
    static constexpr const char* kHiddenPanesKey = "HiddenStatusPanes";

    // The categories of the File menu (menu 1), then "All Commands": every command
    // of the command table that has a caption and does more than keep a popup
    // enabled, in caption order.
    static std::vector<CommandCategory> Categories();
    // The bar the program starts with: New Message (with its menu) and Remind Me.
    static std::vector<int> DefaultQuickAccess();

    // The quick-access commands kept in `settings` (the default when none are kept;
    // ids that are no command of the table are dropped).
    static std::vector<int> LoadQuickAccess(const CSettingsFile& settings);
    static void SaveQuickAccess(CSettingsFile& settings, const std::vector<int>& commands);
    // The status-bar fields the user hid.
    static std::set<int> LoadHiddenPanes(const CSettingsFile& settings);
    static void SaveHiddenPanes(CSettingsFile& settings, const std::set<int>& fields);

    // The list the Customize dialog edits: no command twice.
    static bool Add(std::vector<int>& commands, int command);
    static bool Remove(std::vector<int>& commands, std::size_t index);
    // Swaps the entry at `index` with its neighbour above (up) or below.
    static bool Move(std::vector<int>& commands, std::size_t index, bool up);
};

}  // namespace missivant
