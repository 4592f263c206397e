/*
 * Tests files, takes paths apart, and names and deletes the files kept for a message. Tests that
 * need a readable file go through OpenForReading, which leaves the cause of a failure in errno,
 * and some then take a lock to learn whether the file is in use. The extension helpers share
 * ExtensionDot, so they agree on what an extension is. DeleteMessageFiles gets its names from the
 * same builders that are offered to callers.
 */
#include "storage/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/FileLock.h"

namespace missivant {

namespace {

// Opens a file for reading without blocking on a pipe; a folder is refused as the
// file functions only accept files. -1 with errno set on failure.
int OpenForReading(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The cause is saved because close may overwrite errno, which IsAccessDenied reads after
        // the return. The zeroed st keeps a failed fstat from looking like a folder.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Where the file name starts: after the last '/'.
std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The last '.' of the file name, or npos when there is none or it stands first
// (in the whole text or in the file name).
std::size_t ExtensionDot(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string::npos;
    const std::size_t start = NameStart(name);
    // In "/data/v1.2/notes" the last dot lies before the name, and in "/data/.profile" it starts
    // the name; neither has an extension.
    if (dot < start || dot == start) return std::string::npos;
    return dot;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still exists here.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool FileExistsGetSize(const std::string& path, std::uint32_t& size) {
    size = 0;
    if (path.empty()) return false;
    struct stat st {};
    // stat follows a link to its target's size. Only when that fails is the link itself asked, so
    // a broken link is found too, with the link's own size.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));
    return true;
}

bool GetFileSizeBytes(const std::string& path, std::int64_t& size) {
    size = 0;
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    struct stat st {};
    // The size is read while the lock is held, and closing the descriptor gives the lock back.
    const bool ok = LockDescriptor(fd, ShareMode::Shared) && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (ok) size = static_cast<std::int64_t>(st.st_size);
    return ok;
}

bool CanReadFile(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    // The lock is only a probe, released by the close below, so the answer describes the moment of
    // the call and reserves nothing for the caller.
    const bool ok = LockDescriptor(fd, ShareMode::Exclusive);
    ::close(fd);
    return ok;
}

bool IsAccessDenied(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // errno still holds the error from OpenForReading, as nothing has run since. A missing file or
    // a folder gives false.
    return errno == EACCES || errno == EPERM;
}

bool GetFileModifiedTime(const std::string& path, std::int64_t& time) {
    struct stat st {};
    // On failure time keeps its old value, unlike the size functions, which first set their result
    // to 0.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    time = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

bool CheckTargetEmpty(const std::string& path, std::string& reason) {
    std::uint32_t entrySize = 0;
    if (FileExistsGetSize(path, entrySize)) {
        if (entrySize != 0) {
            reason = "File is not empty";
            return false;
        }
        // An entrySize of 0 can also mean a folder or a file of exactly 4 GiB, whose low 32 bits
        // are 0. The 64-bit size settles it: the folder fails to open, and the large file shows
        // its real size.
        std::int64_t size = 0;
        if (!GetFileSizeBytes(path, size)) {
            reason = "Unable to determine file size.";
            return false;
        }
        if (size != 0) {
            reason = "File is not empty";
            return false;
        }
        return true;
    }
    // The lookup also fails when a folder on the way may not be searched, so an attempt to open
    // tells a denied path from a missing one.
    if (IsAccessDenied(path)) {
        reason = "File exists, but have no permissions.";
        return false;
    }
    return true;
}

std::string GetFileNameFromPath(const std::string& path, bool /*useSlash*/) {
    const std::size_t slash = path.rfind('/');
    // "/notes.txt" comes back whole, with its slash, while a path ending in '/' such as
    // "data/out/" gives an empty name.
    if (slash == std::string::npos || slash == 0) return path;
    return path.substr(slash + 1);
}

std::string GetFolderFromPath(const std::string& path, bool /*useSlash*/) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    return path.substr(0, slash + 1);
}

std::string GetFileExtension(const std::string& name) {
    // Without an extension the text comes back whole, so "notes" gives "notes" and not an empty
    // result.
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string GetFileExtensionLower(const std::string& name) {
    return LowerAscii(GetFileExtension(name));
}

std::string RemoveExtension(const std::string& name) {
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string RemoveExtensionAndLastChar(const std::string& name) {
    const std::size_t dot = ExtensionDot(name);
    // A dot that ExtensionDot returns always has a character of the name before it, so dot - 1
    // stays inside the text. "photo1.jpg" gives "photo".
    if (dot == std::string::npos) return name;
    // Step back over one whole UTF-8 character (its continuation bytes first).
    std::size_t end = dot - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::string CombinePath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void SanitizeName(std::string& text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The replacement works on bytes, not characters: "A_1" becomes "a0x5f1", and a two-byte
        // "é" becomes "0xc30xa9".
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '\t') {
            out += c;
        } else {
            char hex[8];
            // The cast to unsigned char keeps bytes above 0x7F from being sign-extended, which
            // would print eight digits instead of two.
            std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    text = std::move(out);
}

std::string GetMessagesFolder(const std::string& dataFolder) {
    return dataFolder + "/Messages";
}

std::string MakeMessageBaseName(std::uint32_t messageId) {
    return "msg_" + std::to_string(messageId);
}

std::string MakeTlstFileName(const std::string& base) {
    return base + ".tlst";
}
std::string MakeGlstFileName(const std::string& base) {
    return base + ".glst";
}
std::string MakeMessageRecipientFileName(const std::string& base) {
    return base + "_fs2.mlst";
}
std::string MakeRecipientFileName(const std::string& base) {
    return base + ".rlst";
}
std::string MakeBatchFileName(const std::string& base) {
    return base + ".btwc";
}
std::string MakeVantiroOptionsFileName(const std::string& base) {
    return base + ".vto5149";
}
std::string MakeUnicodeTextFileName(const std::string& base) {
    return base + ".wc";
}

namespace {

// The names of every side file of a message, in the Messages folder.
std::vector<std::string> SideFileNames(std::uint32_t messageId) {
    // The base has no folder in front, because the names are resolved against the open Messages
    // folder.
    const std::string base = MakeMessageBaseName(messageId);
    return {
        MakeTlstFileName(base),
        MakeGlstFileName(base),
        MakeMessageRecipientFileName(base),
        MakeRecipientFileName(base),
        MakeBatchFileName(base),
        MakeVantiroOptionsFileName(base),
        MakeUnicodeTextFileName(base),
        base + ".rm5418",  // the rich-message batch record, which would otherwise stay forever
    };
}

}  // namespace

bool DeleteMessageFiles(const std::string& dataFolder, std::uint32_t messageId) {
    return DeleteMessageFiles(dataFolder, std::vector<std::uint32_t>{messageId});
}

bool DeleteMessageFiles(const std::string& dataFolder, const std::vector<std::uint32_t>& messageIds) {
    // An empty data folder would give the path "/Messages" at the root of the file system, so it
    // is turned away before the open.
    if (dataFolder.empty() || messageIds.empty()) return true;
    // One open of the folder, then names relative to it: no path walk per file.
    const int folder = ::open(GetMessagesFolder(dataFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return true;  // no Messages folder: no side files
    // The flag 0 lets unlinkat remove files and links but no folders. Its result is not looked at,
    // so one failure does not stop the remaining deletions.
    for (const std::uint32_t id : messageIds)
        for (const auto& name : SideFileNames(id))
            ::unlinkat(folder, name.c_str(), 0);  // a missing one is no failure
    ::close(folder);
    return true;
}

}  // namespace missivant
