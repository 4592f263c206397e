#include "storage/ISAMFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/FileLock.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/GroupEntryFile.h"
#include "storage/RecordFileStats.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// True when a directory entry (of any kind) exists at the path.
bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The list of side files that a compaction deletes once its copy is in place:
//   missivant drop list 1
//   file <device> <inode>     of the copy that replaces the file
//   msg <id> | grp <id>       ... one line per owner
//   end
// A list without its last line was cut short by a kill before the copy took the
// file's place, and is ignored.
constexpr std::string_view kDropListHeader = "missivant drop list 1\n";

struct DropList {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<std::pair<CompactionSpec::SideFiles, std::uint32_t>> owners;
};

bool ParseDropList(const std::string& text, DropList& list) {
    if (text.rfind(kDropListHeader, 0) != 0) return false;
    std::size_t at = kDropListHeader.size();
    bool haveFile = false;
    while (at < text.size()) {
        const std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) return false;
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line == "end") return haveFile && at == text.size();
        unsigned long long a = 0, b = 0;
        char kind[8] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "file %llu %llu%n", &a, &b, &used) == 2 &&
            static_cast<std::size_t>(used) == line.size()) {
            list.device = a;
            list.inode = b;
            haveFile = true;
        } else if (std::sscanf(line.c_str(), "%3s %llu%n", kind, &a, &used) == 2 &&
                   static_cast<std::size_t>(used) == line.size() && a <= UINT32_MAX) {
            const std::string k = kind;
            if (k == "msg")
                list.owners.emplace_back(CompactionSpec::SideFiles::Message, static_cast<std::uint32_t>(a));
            else if (k == "grp")
                list.owners.emplace_back(CompactionSpec::SideFiles::GroupMembers,
                                         static_cast<std::uint32_t>(a));
            else
                return false;
        } else {
            return false;
        }
    }
    return false;
}

void CarryOut(const DropList& list, const std::string& folder) {
    std::vector<std::uint32_t> messages;
    for (const auto& [kind, id] : list.owners) {
        if (kind == CompactionSpec::SideFiles::Message)
            messages.push_back(id);
        else if (kind == CompactionSpec::SideFiles::GroupMembers)
            ::unlink(CombinePath(folder, GetGroupFileName(id)).c_str());
    }
    DeleteMessageFiles(folder, messages);
}

// Writes the list completely and durably (its last line tells that it is whole).
bool WriteDropList(const std::string& path, int copyFd, const std::string& owners,
                   const std::string& folder) {
    struct stat st {};
    if (::fstat(copyFd, &st) != 0) return false;
    std::string text(kDropListHeader);
    text += "file " + std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
            std::to_string(static_cast<unsigned long long>(st.st_ino)) + "\n";
    text += owners;
    text += "end\n";
    if (!WriteWholeFile(path, text, true)) return false;
    SyncFolder(folder);
    return true;
}

// Puts `replacement` in the place of `target`, the old content becoming `backup`:
// a second name `keep` holds the old content while the replacement is renamed over
// the target, then `keep` becomes the backup; no moment exists when the target is
// missing. With a drop list (`copyFd` of the replacement, `owners` not empty), the
// list is written before the rename and carried out after it.
bool PutInPlace(const std::string& target, const std::string& replacement, const std::string& backup,
                const std::string& keep, const std::string& folder, int copyFd, const std::string* owners,
                const std::string& dropPath) {
    struct stat st {};
    if (::lstat(backup.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    const bool withList = owners && !owners->empty() && copyFd >= 0;
    if (withList && !WriteDropList(dropPath, copyFd, *owners, folder)) return false;
    auto carryOut = [&] {
        if (!withList) return;
        std::string text;
        DropList list;
        if (ReadWholeFile(dropPath, text) && ParseDropList(text, list)) CarryOut(list, folder);
        ::unlink(dropPath.c_str());
        SyncFolder(folder);
    };

    ::unlink(keep.c_str());  // a leftover that the open did not clear
    if (::link(target.c_str(), keep.c_str()) != 0) {
        // No hard links on this file system: the old file is copied to the backup first.
        const fs::path backupPath = backup;
        if (!ReplaceFileAtomic(target, replacement, &backupPath)) {
            if (withList) ::unlink(dropPath.c_str());
            return false;
        }
        carryOut();
        return true;
    }
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        ::unlink(keep.c_str());
        if (withList) ::unlink(dropPath.c_str());
        return false;
    }
    // Should this last rename fail, the old content stays under the second name
    // until the next open of the file makes it the backup.
    const bool kept = ::rename(keep.c_str(), backup.c_str()) == 0;
    SyncFolder(folder);
    carryOut();
    return kept;
}

}  // namespace

bool HasRecordMarker(const std::uint8_t* record, std::size_t markerOffset) {
    return GetU32(record + markerOffset) == kRecordMarker;
}

void PutRecordMarker(std::uint8_t* record, std::size_t markerOffset) {
    PutU32(record + markerOffset, kRecordMarker);
}

CISAMFile::~CISAMFile() {
    Close();
}

bool CISAMFile::SetPath(const std::string& folder, const std::string& name) {
    if (IsOpen()) return false;
    name_ = name;
    if (name_.empty()) return false;
    folder_ = folder;
    if (folder_.empty()) return false;
    fullPath_ = folder_.back() == '/' ? folder_ + name_ : folder_ + "/" + name_;
    return true;
}

namespace {
std::atomic<long> openAttempts{0};
}  // namespace

long RecordFileOpenAttempts() {
    return openAttempts.load();
}

bool CISAMFile::Open(const std::string& folder, const std::string& name, bool truncate, bool shareDenyNone,
                     OpenMode mode) {
    ++openAttempts;
    if (!SetPath(folder, name)) return false;

    int flags = O_RDWR | O_CLOEXEC;
    if (mode == OpenMode::CreateIfMissing) flags |= O_CREAT;
    const int fd = ::open(fullPath_.c_str(), flags, 0600);
    if (fd < 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lastError_ = static_cast<std::uint32_t>(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    // The share check comes before anything changes the file: a truncating open
    // of a file that someone else holds must leave it untouched.
    if (!LockDescriptor(fd, shareDenyNone ? ShareMode::Shared : ShareMode::Exclusive)) {
        lastError_ = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    // An empty file is left as it is: truncating it would change nothing, and the file
    // system would then write the new content out at the close as for a replacement.
    if (truncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    position_ = 0;
    atEnd_ = false;
    // Read-ahead only where no one else may write the file meanwhile.
    readAhead_ = !shareDenyNone;
    DropReadAhead();
    // Holding the file alone, finish what a replacement killed half-way left behind.
    if (!shareDenyNone) FinishInterruptedReplace();
    return true;
}

bool CISAMFile::Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    DropReadAhead();
    std::vector<std::uint8_t>().swap(ahead_);
    return rc == 0;
}

std::int32_t CISAMFile::GetFileSize() {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0 || st.st_size > INT32_MAX) return -2;
    // Leaves the position at the end, as a seek to the end would.
    position_ = st.st_size;
    atEnd_ = false;
    return static_cast<std::int32_t>(st.st_size);
}

std::int32_t CISAMFile::GetRecordCount(std::size_t recordSize) {
    if (recordSize == 0) return 0;
    const std::int32_t size = GetFileSize();
    if (size <= 0) return 0;
    return static_cast<std::int32_t>(static_cast<std::size_t>(size) / recordSize);
}

std::int32_t CISAMFile::Tell() {
    if (fd_ < 0) return -1;
    return position_ < 0 || position_ > INT32_MAX ? -1 : static_cast<std::int32_t>(position_);
}

bool CISAMFile::Seek(std::int32_t position) {
    if (fd_ < 0 || position < 0) return false;
    position_ = position;
    atEnd_ = false;
    return true;
}

bool CISAMFile::Append(const void* buffer, std::size_t length, std::int32_t* position) {
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size > INT32_MAX) return false;
    if (position) *position = static_cast<std::int32_t>(st.st_size);
    return WriteAt(buffer, length, static_cast<std::int32_t>(st.st_size));
}

bool CISAMFile::AppendRecords(const void* records, std::size_t recordSize, std::size_t count,
                              std::int32_t* position) {
    if (fd_ < 0 || recordSize == 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0) return false;
    // A torn tail (an append cut short by a kill) was never committed: the new
    // records go over it, at the last whole-record boundary.
    const std::int64_t boundary = st.st_size - st.st_size % static_cast<std::int64_t>(recordSize);
    if (boundary + static_cast<std::int64_t>(recordSize * count) > INT32_MAX) return false;
    if (position) *position = static_cast<std::int32_t>(boundary);
    return WriteAt(records, recordSize * count, static_cast<std::int32_t>(boundary));
}

bool CISAMFile::Fill(std::int64_t at, std::size_t length) {
    // A block of 256 KiB, or what is left of a smaller file (side files of a few
    // records need no large buffer).
    constexpr std::int64_t kBlock = 256 * 1024;
    struct stat st {};
    const std::int64_t left = ::fstat(fd_, &st) == 0 ? std::max<std::int64_t>(0, st.st_size - at) : kBlock;
    const std::size_t want = std::max(static_cast<std::size_t>(std::min(kBlock, left)), length);
    if (ahead_.size() < want) ahead_.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd_, ahead_.data() + got, want - got, static_cast<off_t>(at + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            aheadLength_ = 0;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    aheadStart_ = at;
    aheadLength_ = got;
    return true;
}

const std::uint8_t* CISAMFile::ReadFirstView(std::size_t length, std::int32_t* position) {
    if (fd_ < 0) return nullptr;
    // A new pass reads the file as it is now.
    DropReadAhead();
    position_ = 0;
    atEnd_ = false;
    return ReadNextView(length, position);
}

const std::uint8_t* CISAMFile::ReadNextView(std::size_t length, std::int32_t* position) {
    if (fd_ < 0 || atEnd_) return nullptr;
    if (position) *position = Tell();
    const std::int64_t offset = position_ - aheadStart_;
    if (aheadLength_ == 0 || offset < 0 || static_cast<std::size_t>(offset) + length > aheadLength_) {
        if (!readAhead_) {
            // Shared opens read each record from the file itself.
            if (ahead_.size() < length) ahead_.resize(length);
            std::size_t got = 0;
            while (got < length) {
                const ssize_t n =
                    ::pread(fd_, ahead_.data() + got, length - got, static_cast<off_t>(position_ + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            position_ += static_cast<std::int64_t>(got);
            if (got < length) {
                atEnd_ = true;
                return nullptr;
            }
            return ahead_.data();
        }
        if (!Fill(position_, length)) return nullptr;
        if (aheadLength_ < length) {
            // A short record at the end (a torn tail) is never a record.
            position_ += static_cast<std::int64_t>(aheadLength_);
            DropReadAhead();
            atEnd_ = true;
            return nullptr;
        }
    }
    const std::uint8_t* record = ahead_.data() + (position_ - aheadStart_);
    position_ += static_cast<std::int64_t>(length);
    return record;
}

bool CISAMFile::ReadSequential(void* buffer, std::size_t length) {
    const std::uint8_t* record = ReadNextView(length, nullptr);
    if (!record) return false;
    std::memcpy(buffer, record, length);
    return true;
}

bool CISAMFile::ReadFirst(void* buffer, std::size_t length, std::int32_t* position) {
    if (fd_ < 0) return false;
    DropReadAhead();
    position_ = 0;
    atEnd_ = false;
    if (position) *position = 0;
    return ReadSequential(buffer, length);
}

bool CISAMFile::ReadNext(void* buffer, std::size_t length, std::int32_t* position) {
    if (fd_ < 0 || atEnd_) return false;
    if (position) *position = Tell();
    return ReadSequential(buffer, length);
}

bool CISAMFile::ReadAt(void* buffer, std::size_t length, std::int32_t position) {
    if (fd_ < 0 || position < 0) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, out + got, length - got, static_cast<off_t>(position) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    position_ = position + static_cast<std::int64_t>(got);
    atEnd_ = got < length;
    return got == length;
}

bool CISAMFile::WriteAt(const void* buffer, std::size_t length, std::int32_t position) {
    if (fd_ < 0 || position < 0) return false;
    DropReadAhead();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd_, in + done, length - done, static_cast<off_t>(position) + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    position_ = position + static_cast<std::int64_t>(done);
    atEnd_ = false;
    return done == length;
}

bool CISAMFile::Truncate(std::int32_t size) {
    if (fd_ < 0 || size < 0) return false;
    DropReadAhead();
    atEnd_ = false;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

std::string CISAMFile::GetBackupPath() const {
    // The extension is looked for in the file name only, so a dot in a folder
    // name (~/.local, a user "anna.smith") never cuts the path.
    const std::size_t slash = fullPath_.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fullPath_.rfind('.');
    if (dot != std::string::npos && dot > nameStart) return fullPath_.substr(0, dot) + ".bak";
    return fullPath_ + ".bak";
}

bool CISAMFile::Backup(bool deleteOld) {
    if (IsOpen() || fullPath_.empty() || !EntryExists(fullPath_)) return false;
    if (!CopyFileAtomic(fullPath_, GetBackupPath())) return false;
    if (deleteOld && ::unlink(fullPath_.c_str()) != 0) return false;
    return true;
}

bool CISAMFile::ReplaceWith(const std::string& otherPath) {
    if (!Close()) return false;
    if (fullPath_.empty() || !EntryExists(fullPath_) || otherPath == fullPath_) return false;
    if (!SyncFile(otherPath)) return false;
    return PutInPlace(fullPath_, otherPath, GetBackupPath(), GetKeepPath(), folder_, -1, nullptr, {});
}

bool CISAMFile::ReplaceWithCopy(CISAMFile& copy, const std::string* dropList) {
    // Both files stay open, and locked, until the replacement is complete: an open
    // of the path meanwhile finds one of them locked and fails, so it never sees (or
    // "finishes") a replacement that is still under way.
    bool ok = IsOpen() && copy.IsOpen() && !fullPath_.empty() && copy.fullPath_ != fullPath_ &&
              ::fsync(copy.fd_) == 0;
    if (ok)
        ok = PutInPlace(fullPath_, copy.fullPath_, GetBackupPath(), GetKeepPath(), folder_, copy.fd_,
                        dropList, GetDropListPath());
    const bool copyClosed = copy.Close();
    const bool closed = Close();
    return ok && copyClosed && closed;
}

void CISAMFile::FinishInterruptedReplace() {
    if (fullPath_.empty()) return;
    struct stat file {};
    if (::fstat(fd_, &file) != 0) return;
    // The second name of the old content: still the file itself when the kill came
    // before the copy took its place (drop it), else the only old generation (it
    // becomes the backup).
    const std::string keep = GetKeepPath();
    struct stat kept {};
    if (::lstat(keep.c_str(), &kept) == 0 && S_ISREG(kept.st_mode)) {
        if (kept.st_dev == file.st_dev && kept.st_ino == file.st_ino)
            ::unlink(keep.c_str());
        else if (::rename(keep.c_str(), GetBackupPath().c_str()) == 0)
            SyncFolder(folder_);
    }
    // Side files of records that the last compaction dropped: deleted only when the
    // list is complete and the file now in place is the copy that it was written for.
    const std::string dropPath = GetDropListPath();
    if (!EntryExists(dropPath)) return;
    std::string text;
    DropList list;
    if (ReadWholeFile(dropPath, text) && ParseDropList(text, list) && list.device == file.st_dev &&
        list.inode == file.st_ino)
        CarryOut(list, folder_);
    ::unlink(dropPath.c_str());
    SyncFolder(folder_);
}

bool RewriteRecordInPlace(CISAMFile& file, const std::uint8_t* image, std::size_t length,
                          std::int32_t position, std::size_t markerOffset) {
    if (length < 4 || markerOffset + 4 > length) return false;
    std::vector<std::uint8_t> stored(length);
    if (!file.ReadAt(stored.data(), length, position)) return false;
    if (!HasRecordMarker(stored.data(), markerOffset) || GetU32(stored.data()) != GetU32(image)) return false;
    return file.WriteAt(image, length, position);
}

bool CompactRecordFile(CISAMFile& file, const CompactionSpec& spec, const KeepRecord& keep,
                       std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress,
                       std::vector<std::uint32_t>* sideFileOwners) {
    // Every failure closes the progress display: a failed compaction ends the run
    // that the display belongs to.
    auto fail = [](CISAMFile* copy) {
        if (copy) {
            copy->Close();
            ::unlink(copy->GetName(true).c_str());
        }
        Progress().Close();
        return false;
    };

    const std::size_t recordSize = spec.recordSize;
    if (!file.IsOpen() || recordSize == 0 || spec.markerOffset + 4 > recordSize ||
        spec.keyOffset + 4 > recordSize)
        return fail(nullptr);
    CISAMFile copy;
    if (!copy.SetPath(file.GetFolder(), spec.copyName) || copy.GetName(true) == file.GetName(true))
        return fail(nullptr);
    if (!copy.Open(file.GetFolder(), spec.copyName, true, false)) return fail(nullptr);

    // What interrupted replacements of this file (and, for message files, of the
    // message texts) left behind: no one else writes them while the file is held.
    const std::string fileName = file.GetName(false);
    const std::string backupName = GetFileNameFromPath(file.GetBackupPath());
    RemoveStaleTemporaries(file.GetFolder(), [&](std::string_view target) {
        return target == fileName || target == backupName;
    });
    if (spec.sideFiles == CompactionSpec::SideFiles::Message)
        RemoveStaleTemporaries(GetMessagesFolder(file.GetFolder()),
                               [](std::string_view target) { return target.rfind("msg_", 0) == 0; });

    const std::int32_t size = file.GetFileSize();
    if (size < 0) return fail(&copy);
    const std::int32_t total = file.GetRecordCount(recordSize);
    if (totalCount) *totalCount = total;
    Progress().Show(spec.progressText, total);

    // The file is read in large blocks; kept records are moved together inside the
    // block and written to the copy with one write per block. The copy is synced as
    // a whole before it replaces the file.
    const std::size_t blockRecords = std::max<std::size_t>(1, (1024 * 1024) / recordSize);
    std::vector<std::uint8_t> block(blockRecords * recordSize);
    std::vector<std::uint32_t> keptIds;
    const bool trackKept = sideFileOwners != nullptr;
    std::int32_t read = 0;
    std::int32_t kept = 0;
    std::int64_t copyEnd = 0;
    bool damaged = false;
    for (std::int64_t offset = 0; read < total && !damaged;) {
        const std::size_t want =
            std::min<std::size_t>(blockRecords, static_cast<std::size_t>(total - read)) * recordSize;
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n =
                ::pread(file.fd_, block.data() + got, want - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < want) break;  // the file shrank or cannot be read: the counts differ below
        offset += static_cast<std::int64_t>(got);
        std::uint8_t* out = block.data();
        for (std::uint8_t* record = block.data(); record < block.data() + got; record += recordSize) {
            if (!HasRecordMarker(record, spec.markerOffset)) {
                damaged = true;
                break;
            }
            ++read;
            Progress().Update(read);
            if (keep(record)) {
                if (out != record) std::memmove(out, record, recordSize);
                if (trackKept) keptIds.push_back(GetU32(out + spec.keyOffset));
                out += recordSize;
                ++kept;
            }
        }
        const std::size_t keptBytes = static_cast<std::size_t>(out - block.data());
        if (keptBytes > 0) {
            if (copyEnd + static_cast<std::int64_t>(keptBytes) > INT32_MAX ||
                !copy.WriteAt(block.data(), keptBytes, static_cast<std::int32_t>(copyEnd)))
                return fail(&copy);
            copyEnd += static_cast<std::int64_t>(keptBytes);
        }
    }
    // A read loop that stopped before the last complete record met a damaged or
    // unreadable record: the copy lacks the records after it and must not replace
    // the file.
    if (read != total) return fail(&copy);

    // The side files of dropped records, less those whose id a kept record still carries.
    std::string owners;
    if (sideFileOwners && !sideFileOwners->empty() && spec.sideFiles != CompactionSpec::SideFiles::None) {
        std::vector<std::uint32_t> ids = *sideFileOwners;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::vector<bool> live(ids.size(), false);
        for (std::uint32_t id : keptIds) {
            const auto it = std::lower_bound(ids.begin(), ids.end(), id);
            if (it != ids.end() && *it == id) live[static_cast<std::size_t>(it - ids.begin())] = true;
        }
        const char* kind = spec.sideFiles == CompactionSpec::SideFiles::Message ? "msg " : "grp ";
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!live[i]) owners += kind + std::to_string(ids[i]) + "\n";
    }

    Progress().Update(read, "Updating files...");
    if (!file.ReplaceWithCopy(copy, &owners)) return fail(&copy);
    if (closeProgress) Progress().Close();
    if (keptCount) *keptCount = kept;
    return true;
}

}  // namespace missivant
