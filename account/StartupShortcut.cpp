/*
 * Keeps one desktop-entry file through which the desktop session starts the program at login.
 * Nothing is cached: creating, testing and removing each work out the path anew from the
 * environment and ProductTitle(), so they meet at the same file only while both stay the same. On
 * creation the values pass through the escaping and quoting helpers, and the finished text is
 * written in one call.
 */
#include "account/StartupShortcut.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

bool GetStartupFolder(std::string& folder) {
    folder.clear();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable fails this test as well: with XDG_CONFIG_HOME="" and HOME=/home/u the
    // folder is /home/u/.config/autostart.
    if (config != nullptr && config[0] == '/') {
        folder = (fs::path(config) / "autostart").string();
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    folder = (fs::path(home) / ".config" / "autostart").string();
    return true;
}

std::string StartupShortcutPath() {
    std::string folder;
    if (!GetStartupFolder(folder)) return {};
    // The title is one file name: no folder separator reaches the path.
    std::string name = ProductTitle();
    for (char& c : name)
        if (c == '/') c = '_';
    return (fs::path(folder) / (name + ".desktop")).string();
}

bool StartupShortcutExists() {
    const std::string path = StartupShortcutPath();
    std::error_code ec;
    // With ec passed, a failed lookup yields false instead of throwing.
    return !path.empty() && fs::exists(path, ec);
}

// Works in one pass, so the backslashes it adds are not escaped again. A raw line feed would end
// the value and turn the rest into a line of its own.
std::string EscapeDesktopValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    // A leading blank would be dropped by readers.
    if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
    return out;
}

// Quoting comes first, then string escaping over its result: /opt/$x becomes "/opt/\$x" and leaves
// as "/opt/\\$x". One backslash in the argument therefore ends up as four.
std::string QuoteDesktopExecArgument(std::string_view argument) {
    std::string quoted;
    const bool needsQuotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    if (needsQuotes) quoted += '"';
    for (const char c : argument) {
        // A single percent sign starts a field code in an Exec line. It is doubled with or without
        // quotes: 50%.sh becomes 50%%.sh.
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (needsQuotes) quoted += '"';
    // The Exec value is a string value: its backslashes are escaped once more.
    return EscapeDesktopValue(quoted);
}

std::string BuildDesktopEntry(const std::string& name, const std::string& target,
                              const std::string& workingFolder, const std::string& iconFile,
                              const std::string& comment) {
    std::string text = "[Desktop Entry]\nType=Application\n";
    text.append("Name=").append(EscapeDesktopValue(name)).append("\n");
    if (!comment.empty()) text.append("Comment=").append(EscapeDesktopValue(comment)).append("\n");
    // The helper has already escaped this value; a further EscapeDesktopValue would double its
    // backslashes again.
    text.append("Exec=").append(QuoteDesktopExecArgument(target)).append("\n");
    if (!workingFolder.empty()) text.append("Path=").append(EscapeDesktopValue(workingFolder)).append("\n");
    if (!iconFile.empty()) text.append("Icon=").append(EscapeDesktopValue(iconFile)).append("\n");
    text.append("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    return text;
}

bool CreateStartupShortcut(const std::string& target, const std::string& workingFolder,
                           const std::string& iconFile, int /*iconIndex*/, const std::string& description) {
    const std::string path = StartupShortcutPath();
    if (path.empty() || target.empty()) return false;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return false;
    }
    return WriteFileAtomic(path,
                           BuildDesktopEntry(ProductTitle(), target, workingFolder, iconFile, description));
}

bool RemoveStartupShortcut() {
    const std::string path = StartupShortcutPath();
    if (path.empty()) return false;
    std::error_code ec;
    // A missing file leaves ec clear and counts as success; a path that cannot be examined sets ec
    // and gives false.
    if (!fs::exists(path, ec)) return !ec;
    return fs::remove(path, ec) && !ec;
}

}  // namespace missivant
