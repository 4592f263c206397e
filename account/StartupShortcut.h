// "Start Missivant when computer starts up": an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<product title>.desktop (~/.config when the variable
// is unset or not absolute). The entry is written crash-safely and 0600; its Exec
// line quotes the program's path by the Desktop Entry rules, so a path with
// blanks or special characters still names the program.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

// The autostart folder; false when neither XDG_CONFIG_HOME nor HOME gives one.
bool GetStartupFolder(std::string& folder);
// The entry's full path; empty when the folder is unknown.
std::string StartupShortcutPath();

// The entry exists.
bool StartupShortcutExists();
// Writes the entry (the folder made when missing): target, working folder, icon
// file (none: no Icon line), description. The icon index is kept for callers and
// ignored. False when the folder is unknown or the file cannot be written.
bool CreateStartupShortcut(const std::string& target, const std::string& workingFolder,
                           const std::string& iconFile, int iconIndex, const std::string& description);
// Deletes the entry; true when it is absent or was deleted.
bool RemoveStartupShortcut();

// The text of a desktop entry that starts `target` (public for tests).
std::string BuildDesktopEntry(const std::string& name, const std::string& target,
                              const std::string& workingFolder, const std::string& iconFile,
                              const std::string& comment);
// One argument of an Exec line, quoted when it needs it and escaped as a string value.
std::string QuoteDesktopExecArgument(std::string_view argument);
// A string value of a desktop entry (\s \n \t \r \\ escapes).
std::string EscapeDesktopValue(std::string_view value);

}  // namespace missivant
