/*
 * Turns a set of dropped paths into the list of paths to take. Each is first resolved through a
 * symbolic link or a desktop link file, and the result, not the dropped path, is tested against
 * the accept flags and stored. Filesystem queries report through error codes, so a missing path is
 * left out without an exception.
 */
#include "kit/DropFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace missivant {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    // The unsigned parameter matters: std::tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    // The carriage return is included because getline removes only the line feed from a CRLF
    // ending.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The URL of a ".desktop" file of type Link, from its [Desktop Entry] group.
std::string DesktopLinkUrl(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string line, group, type, url;
    int lines = 0;
    // Reads at most 9999 lines, which bounds the work on a huge file.
    while (std::getline(in, line) && ++lines < 10000) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        if (group != "[Desktop Entry]") continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        // A repeated key overrides the earlier one.
        if (key == "Type") type = value;
        if (key == "URL") url = value;
    }
    // Decided after the loop, since Type may follow URL in the file.
    return type == "Link" ? url : std::string();
}

}  // namespace

std::string CDropFilesBase::LocalPathOfFileUrl(const std::string& url) {
    static const std::string kScheme = "file://";
    if (url.size() <= kScheme.size() || Lower(url.substr(0, kScheme.size())) != kScheme) return {};
    std::string rest = url.substr(kScheme.size());
    // "file:///path" or "file://localhost/path"; another host is not a local file.
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    // The host is cut without its slash, so "localhost/tmp" becomes "/tmp" and passes this test.
    if (rest.empty() || rest[0] != '/') return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#') break;
        if (c != '%') {
            path += c;
            continue;
        }
        // An escape needs two digits after it. In "/a%20b" the digits 2 and 0 give 32, a space,
        // and the index skips both.
        if (i + 2 >= rest.size()) return {};
        const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
        // A zero byte is refused because it would end the path early in system calls.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return {};
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return path;
}

std::string CDropFilesBase::ResolveLink(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    // symlink_status looks at the link itself, where status would follow it. A broken link makes
    // canonical fail and returns unchanged, and Accepts then rejects it.
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        const fs::path target = fs::canonical(p, ec);
        return ec ? path : target.string();
    }
    if (Lower(p.extension().string()) == ".desktop" && fs::is_regular_file(p, ec)) {
        const std::string target = LocalPathOfFileUrl(DesktopLinkUrl(p));
        if (!target.empty()) return target;
    }
    return path;
}

bool CDropFilesBase::Accepts(const std::string& path) const {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return false;
    // Folders are judged by their own flag alone; the extension filter applies to files only.
    if (fs::is_directory(status)) return (acceptFlags_ & kAcceptFolders) != 0;
    if (!fs::is_regular_file(status) || (acceptFlags_ & kAcceptFiles) == 0) return false;
    if ((acceptFlags_ & kFilterByExtension) == 0) return true;
    // The extension includes its dot, so the filter must too: "a.tar.gz" is compared as ".gz".
    return Lower(fs::path(path).extension().string()) == Lower(extensionFilter_);
}

void CDropFilesBase::CollectDroppedFiles(const std::vector<std::string>& dropped) {
    // Each drop replaces the previous result, even when nothing in it is accepted.
    paths_.clear();
    for (const std::string& path : dropped) {
        const std::string resolved = ResolveLink(path);
        if (Accepts(resolved)) paths_.push_back(resolved);
    }
}

}  // namespace missivant
