#include "storage/ISAMFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/FileLock.h"
#include "platform/UiServices.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// True when a directory entry (of any kind) exists at the path.
bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Flushes a finished file to disk before it is renamed into place, so that a
// crash after the rename never leaves a file whose data was never written.
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A name beside `path` that no entry has yet.
std::string TemporaryName(const std::string& path) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (;;) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%06llx", static_cast<unsigned long long>(rng() & 0xFFFFFF));
        std::string name = path + suffix;
        if (!EntryExists(name)) return name;
    }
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

bool CISAMFile::Open(const std::string& folder, const std::string& name, bool truncate, bool shareDenyNone,
                     OpenMode mode) {
    if (!SetPath(folder, name)) return false;

    int flags = O_RDWR | O_CLOEXEC;
    if (mode == OpenMode::CreateIfMissing) flags |= O_CREAT;
    const int fd = ::open(fullPath_.c_str(), flags, 0600);
    if (fd < 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
    }
    // The share check comes before anything changes the file: a truncating open
    // of a file that someone else holds must leave it untouched.
    if (!LockDescriptor(fd, shareDenyNone ? ShareMode::Shared : ShareMode::Exclusive)) {
        lastError_ = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    std::FILE* stream = ::fdopen(fd, "r+b");
    if (!stream) {
        lastError_ = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    stream_ = stream;
    return true;
}

bool CISAMFile::Close() {
    if (!stream_) return true;
    const int rc = std::fclose(stream_);
    stream_ = nullptr;
    return rc == 0;
}

std::int32_t CISAMFile::GetFileSize() {
    if (!stream_) return -1;
    if (std::fseek(stream_, 0, SEEK_END) != 0) return -2;
    const long size = std::ftell(stream_);
    if (size < 0 || size > INT32_MAX) return -2;
    return static_cast<std::int32_t>(size);
}

std::int32_t CISAMFile::GetRecordCount(std::size_t recordSize) {
    if (recordSize == 0) return 0;
    const std::int32_t size = GetFileSize();
    if (size <= 0) return 0;
    return static_cast<std::int32_t>(static_cast<std::size_t>(size) / recordSize);
}

std::int32_t CISAMFile::Tell() {
    if (!stream_) return -1;
    const long pos = std::ftell(stream_);
    return pos < 0 || pos > INT32_MAX ? -1 : static_cast<std::int32_t>(pos);
}

bool CISAMFile::Append(const void* buffer, std::size_t length, std::int32_t* position) {
    if (!stream_ || std::fseek(stream_, 0, SEEK_END) != 0) return false;
    if (position) *position = Tell();
    const bool written = std::fwrite(buffer, 1, length, stream_) == length;
    return std::fflush(stream_) == 0 && written;
}

bool CISAMFile::ReadFirst(void* buffer, std::size_t length, std::int32_t* position) {
    if (!stream_ || std::fseek(stream_, 0, SEEK_SET) != 0) return false;
    if (position) *position = 0;
    return std::fread(buffer, 1, length, stream_) == length;
}

bool CISAMFile::ReadNext(void* buffer, std::size_t length, std::int32_t* position) {
    if (!stream_ || std::feof(stream_)) return false;
    if (position) *position = Tell();
    const bool all = std::fread(buffer, 1, length, stream_) == length;
    return all && !std::feof(stream_);
}

bool CISAMFile::ReadAt(void* buffer, std::size_t length, std::int32_t position) {
    if (!stream_ || position < 0 || std::fseek(stream_, position, SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, length, stream_) == length;
}

bool CISAMFile::WriteAt(const void* buffer, std::size_t length, std::int32_t position) {
    if (!stream_ || position < 0 || std::fseek(stream_, position, SEEK_SET) != 0) return false;
    const bool written = std::fwrite(buffer, 1, length, stream_) == length;
    return std::fflush(stream_) == 0 && written;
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
    // The old file is kept as the backup and the copy renamed over it in one step:
    // at no moment is the file missing, and a failure before the rename leaves it
    // in place.
    if (fullPath_.empty() || !EntryExists(fullPath_) || otherPath == fullPath_) return false;
    if (!SyncFile(otherPath)) return false;
    const std::string backup = GetBackupPath();
    struct stat st {};
    if (::lstat(backup.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;

    // The old file needs no copy: a second name (hard link) keeps it, the copy takes
    // its place, and the second name then becomes the backup. Where the file system
    // has no hard links, the old file is copied to the backup first.
    const std::string keep = TemporaryName(backup);
    if (::link(fullPath_.c_str(), keep.c_str()) != 0) {
        const fs::path backupPath = backup;
        return ReplaceFileAtomic(fullPath_, otherPath, &backupPath);
    }
    if (::rename(otherPath.c_str(), fullPath_.c_str()) != 0) {
        ::unlink(keep.c_str());
        return false;
    }
    // Should this last rename fail, the old content stays in the temporary name.
    const bool kept = ::rename(keep.c_str(), backup.c_str()) == 0;
    SyncFolder(folder_);
    return kept;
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
                       std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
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

    if (!file.IsOpen() || spec.recordSize == 0 || spec.markerOffset + 4 > spec.recordSize)
        return fail(nullptr);
    CISAMFile copy;
    if (!copy.SetPath(file.GetFolder(), spec.copyName) || copy.GetName(true) == file.GetName(true))
        return fail(nullptr);
    if (!copy.Open(file.GetFolder(), spec.copyName, true, false)) return fail(nullptr);

    const std::int32_t size = file.GetFileSize();
    if (size < 0) return fail(&copy);
    const std::int32_t total = file.GetRecordCount(spec.recordSize);
    if (totalCount) *totalCount = total;
    Progress().Show(spec.progressText, total);

    // Kept records go to the copy in blocks: the copy is synced as a whole before it
    // replaces the file, so flushing it record by record would only cost time.
    const std::size_t blockRecords = std::max<std::size_t>(1, (256 * 1024) / spec.recordSize);
    std::vector<std::uint8_t> block;
    block.reserve(blockRecords * spec.recordSize);
    auto flushBlock = [&] {
        const bool ok = block.empty() || copy.Append(block.data(), block.size());
        block.clear();
        return ok;
    };

    std::vector<std::uint8_t> record(spec.recordSize);
    std::int32_t read = 0;
    std::int32_t kept = 0;
    bool more = file.ReadFirst(record.data(), record.size());
    while (more && HasRecordMarker(record.data(), spec.markerOffset)) {
        ++read;
        Progress().Update(read);
        if (keep(record.data())) {
            block.insert(block.end(), record.begin(), record.end());
            ++kept;
            if (block.size() >= blockRecords * spec.recordSize && !flushBlock()) return fail(&copy);
        }
        more = file.ReadNext(record.data(), record.size());
    }
    if (!flushBlock()) return fail(&copy);
    // A read loop that stopped before the last complete record met a damaged or
    // unreadable record: the copy lacks the records after it and must not replace
    // the file.
    if (read != total) return fail(&copy);

    Progress().Update(read, "Updating files...");
    const bool copyClosed = copy.Close();
    const bool fileClosed = file.Close();
    if (!copyClosed || !fileClosed) return fail(&copy);

    if (!file.ReplaceWith(copy.GetName(true))) return fail(&copy);
    if (closeProgress) Progress().Close();
    if (keptCount) *keptCount = kept;
    return true;
}

}  // namespace missivant
