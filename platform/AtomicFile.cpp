/*
 * Reads, writes, moves and cleans up files with direct POSIX calls, turning errno into the
 * caller's optional error_code. Replacements from memory and copies end in WriteTempThenRename,
 * which chains CreateTemp, WriteAndClose, rename and SyncFolder. An optional backup is completed
 * first, so a failed backup leaves the target untouched. The suffix made by CreateTemp and the
 * pattern in IsTemporaryName must stay in step, because RemoveStaleTemporaries finds leftovers
 * through that pattern.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace missivant {
namespace {

void SetError(std::error_code* error, int err) {
    if (error) *error = std::error_code(err, std::generic_category());
}

// write may take fewer bytes than asked, so the loop moves on by what was taken. On false, errno
// still holds the write's error for the caller.
bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Creates a new temporary file beside `path` (mode 0600); returns its descriptor.
int CreateTemp(const fs::path& path, fs::path& tmp) {
    // One generator per thread needs no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        // The mask keeps 24 bits, which always print as six digits: 0x2a becomes ".tmp00002a", the
        // form IsTemporaryName expects.
        std::snprintf(suffix, sizeof suffix, ".tmp%06llx", static_cast<unsigned long long>(rng() & 0xFFFFFF));
        tmp = path;
        tmp += suffix;
        // O_EXCL refuses a name that already exists, so a collision leads to another suffix; any
        // other error ends the search at once.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes `data` to the open `fd` (synced when asked) and closes it; 0 or the errno
// of the first step that failed.
int WriteAndClose(int fd, std::string_view data, bool sync) {
    const bool ok = WriteAll(fd, data.data(), data.size()) && (!sync || ::fsync(fd) == 0);
    // errno is saved before close, which may overwrite it.
    const int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) return errno;
    return err;
}

bool WriteTempThenRename(const fs::path& path, std::string_view data, std::error_code* error) {
    fs::path tmp;
    const int fd = CreateTemp(path, tmp);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    // The data must be synced before the rename; otherwise a crash could leave the new name on
    // incomplete content.
    int err = WriteAndClose(fd, data, true);
    bool ok = err == 0;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        SetError(error, err);
        return false;
    }
    // A bare file name has an empty parent path, so the current folder is synced instead.
    SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    return true;
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string data;
    struct stat st {};
    // The size is only a hint for the reservation. The loop reads until end of file, so a file
    // that grows or reports size zero is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // `out` changes only after a complete read; on failure it keeps its old content.
    out = std::move(data);
    return true;
}

bool IsTemporaryName(std::string_view name, std::string_view* target) {
    constexpr std::string_view kTag = ".tmp";
    constexpr std::size_t kDigits = 6;
    // At least one character must precede the tag: ".tmp00002a" (10 characters) is refused, while
    // "a.tmp00002a" (11) gives tag 1 and target "a".
    if (name.size() <= kTag.size() + kDigits) return false;
    const std::size_t tag = name.size() - kDigits - kTag.size();
    if (name.substr(tag, kTag.size()) != kTag) return false;
    for (const char c : name.substr(tag + kTag.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    // The target is a view into `name` and lives no longer than its characters.
    if (target) *target = name.substr(0, tag);
    return true;
}

int RemoveStaleTemporaries(const fs::path& folder,
                           const std::function<bool(std::string_view target)>& isOurs) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    // This descriptor belongs to `dir` and is closed by closedir, so it must not be closed
    // separately.
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        // The view points into the directory entry, which the next readdir may overwrite; `isOurs`
        // must not keep it.
        std::string_view target;
        if (!IsTemporaryName(entry->d_name, &target) || !isOurs(target)) continue;
        struct stat st {};
        // A symbolic link is judged as itself, not by what it points to, and so is skipped.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    if (removed > 0) SyncFolder(folder);
    return removed;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteWholeFile(const fs::path& path, std::string_view data, bool sync, std::error_code* error) {
    // Mode 0600 applies only when the file is created; an existing one keeps its permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    const int err = WriteAndClose(fd, data, sync);
    if (err != 0) {
        ::unlink(path.c_str());
        SetError(error, err);
    }
    return err == 0;
}

bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::error_code* error) {
    std::string data;
    if (!ReadWholeFile(from, data)) {
        // EIO stands in for a zero errno, so a failure never reports an error_code that means
        // success.
        SetError(error, errno ? errno : EIO);
        return false;
    }
    // The copy takes the temporary's mode 0600, not the mode of `from`.
    return WriteTempThenRename(to, data, error);
}

bool WriteFileAtomic(const fs::path& path, std::string_view data, const fs::path* backup,
                     std::error_code* error) {
    std::error_code ec;
    if (backup && fs::exists(path, ec) && !CopyFileAtomic(path, *backup, error)) return false;
    return WriteTempThenRename(path, data, error);
}

bool ReplaceFileAtomic(const fs::path& target, const fs::path& replacement, const fs::path* backup,
                       std::error_code* error) {
    std::error_code ec;
    if (backup && fs::exists(target, ec) && !CopyFileAtomic(target, *backup, error)) return false;
    // The replacement's data is not synced here; a caller that needs it durable runs SyncFile
    // beforehand.
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        SetError(error, errno);
        return false;
    }
    SyncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return true;
}

bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code* error) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors lead to the link fallback; others, such as EEXIST for a taken name, are
    // final.
    if (errno != EINVAL && errno != ENOSYS) {
        SetError(error, errno);
        return false;
    }
#endif
    // Unlike rename, link fails when `to` exists. Until the unlink, the file carries both names.
    if (::link(from.c_str(), to.c_str()) != 0) {
        SetError(error, errno);
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// Parents are made first by recursion: for "/a/b/c" with only "/a" present, "b" is made, then "c".
// The root is its own parent, which ends the recursion. Folders already present keep their mode.
bool CreatePrivateFolder(const fs::path& folder, std::error_code* error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !CreatePrivateFolder(folder.parent_path(), error))
        return false;
    // EEXIST is accepted because another process may create the folder between the check and this
    // call.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, errno);
        return false;
    }
    return true;
}

}  // namespace missivant
