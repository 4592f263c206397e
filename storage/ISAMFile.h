// CISAMFile: a file of fixed-size binary records (or a raw side file) over a file
// descriptor. Records are addressed by the byte offset of their first byte; there is
// no index (owners build their own maps by scanning). Records are never removed
// in place: owners flag them deleted, and a compaction copies the records still
// wanted into a fresh file that then replaces the old one (the old one kept as .bak).
//
// Opens are exclusive (flock LOCK_EX) unless shared access is asked for; a second
// exclusive open of the same file fails, in this process or another. A writer's
// open creates a missing file; a reader's open (OpenMode::ExistingOnly) never does.
// The engine takes no lock of its own: one object is used by one thread at a time.
//
// Every write reaches the file (the kernel) before the call returns. Sequential
// reads (ReadFirst / ReadNext) of an exclusively opened file are served from a
// read-ahead block, refilled with one read() per block; a new pass (ReadFirst) and
// every write of this object drop it. Reads at a position always read the file.
//
// A torn tail (a file whose size is no multiple of its record size, left by a kill
// in the middle of an append) is never read as a record, and a record append
// (AppendRecords) writes at the last whole-record boundary, over the torn bytes,
// which were never committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace missivant {

// The marker that every typed record carries (as a rule in its last four bytes).
constexpr std::uint32_t kRecordMarker = 15769;  // 0x3D99

// True when the record image holds the marker at `markerOffset`.
bool HasRecordMarker(const std::uint8_t* record, std::size_t markerOffset);
void PutRecordMarker(std::uint8_t* record, std::size_t markerOffset);

class CISAMFile;
struct CompactionSpec;
// Decides for one record image (marker already checked) whether it is kept; it may
// note side files of a dropped record. It may also modify a kept record's image.
using KeepRecord = std::function<bool(std::uint8_t* record)>;
bool CompactRecordFile(CISAMFile& file, const CompactionSpec& spec, const KeepRecord& keep,
                       std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress,
                       std::vector<std::uint32_t>* sideFileOwners = nullptr);

class CISAMFile {
public:
    enum class OpenMode {
        CreateIfMissing,  // writers: a missing file is created empty
        ExistingOnly,     // readers: a missing file fails the open and nothing is created
    };

    CISAMFile() = default;
    virtual ~CISAMFile();
    CISAMFile(const CISAMFile&) = delete;
    CISAMFile& operator=(const CISAMFile&) = delete;

    // Refused while open, or when folder or name is empty. Joins them with one '/'.
    bool SetPath(const std::string& folder, const std::string& name);
    bool Open(const std::string& folder, const std::string& name, bool truncate = false,
              bool shareDenyNone = false, OpenMode mode = OpenMode::CreateIfMissing);
    // Open for reading an existing file (never creates it).
    bool OpenExisting(const std::string& folder, const std::string& name, bool shareDenyNone = false) {
        return Open(folder, name, false, shareDenyNone, OpenMode::ExistingOnly);
    }
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Size in bytes; -1 when not open, -2 when the size cannot be read. Leaves the
    // stream at the end of the file.
    std::int32_t GetFileSize();
    // GetFileSize() / recordSize, 0 when the size is not positive.
    std::int32_t GetRecordCount(std::size_t recordSize);
    std::string GetName(bool full) const { return full ? fullPath_ : name_; }
    const std::string& GetFolder() const { return folder_; }
    // errno of the last failed open (0 until then).
    std::uint32_t GetLastError() const { return lastError_; }

    // Writes `length` bytes at the end of the file (a raw append: no boundary).
    bool Append(const void* buffer, std::size_t length, std::int32_t* position = nullptr);
    // Appends `count` records of `recordSize` bytes in one write, at the last whole-record
    // boundary: a torn tail left by an interrupted append is written over, so it never
    // shifts the records after it. `position` receives the first new record's position.
    bool AppendRecords(const void* records, std::size_t recordSize, std::size_t count,
                       std::int32_t* position = nullptr);
    bool AppendRecord(const void* record, std::size_t recordSize, std::int32_t* position = nullptr) {
        return AppendRecords(record, recordSize, 1, position);
    }
    bool ReadFirst(void* buffer, std::size_t length, std::int32_t* position = nullptr);
    bool ReadNext(void* buffer, std::size_t length, std::int32_t* position = nullptr);
    bool ReadAt(void* buffer, std::size_t length, std::int32_t position);
    bool WriteAt(const void* buffer, std::size_t length, std::int32_t position);
    // Cuts the file to `size` bytes (or extends it with zeros).
    bool Truncate(std::int32_t size);
    std::int32_t Tell();
    // Moves the current position (where ReadNext reads); false when closed or negative.
    bool Seek(std::int32_t position);

    // The next record of a sequential pass without a copy: its address in the
    // read-ahead block (valid until the next operation on this object), nullptr at the
    // end, after a short read (a torn tail) or on a read error. `position` receives its
    // position. The first call of a pass is ReadFirstView.
    const std::uint8_t* ReadFirstView(std::size_t length, std::int32_t* position = nullptr);
    const std::uint8_t* ReadNextView(std::size_t length, std::int32_t* position = nullptr);

    // Copies the (closed) file to its backup name (extension of the file name replaced
    // by ".bak"), replacing an older backup; with `deleteOld` the file itself is then
    // removed.
    bool Backup(bool deleteOld);
    // The backup name of the current path.
    std::string GetBackupPath() const;
    // Closes the file and puts `otherPath` in its place in one step; the old content is
    // kept as the backup. The object stays closed.
    bool ReplaceWith(const std::string& otherPath);

    // The names that a replacement in progress uses beside the file: the second name
    // of the old content (renamed to the backup at the end) and the list of side files
    // to delete once the replacement is in place (see CompactRecordFile).
    std::string GetKeepPath() const { return GetBackupPath() + ".new"; }
    std::string GetDropListPath() const { return fullPath_ + ".drop"; }

protected:
    friend bool CompactRecordFile(CISAMFile&, const CompactionSpec&, const KeepRecord&, std::int32_t*,
                                  std::int32_t*, bool, std::vector<std::uint32_t>*);

    // Puts the (open) `copy` in the place of this (open) file, as ReplaceWith, holding
    // both locks until the end so that no open sees the replacement half done. With
    // `dropList` (non-empty), the list of side files to delete is written first and
    // carried out after the rename. Both objects are closed afterwards.
    bool ReplaceWithCopy(CISAMFile& copy, const std::string* dropList);
    // Finishes what a replacement killed half-way left (see ARCHITECTURE.md, Record files).
    void FinishInterruptedReplace();

    int fd_ = -1;
    std::string name_;
    std::uint32_t lastError_ = 0;
    std::string folder_;
    std::string fullPath_;

private:
    bool Fill(std::int64_t at, std::size_t length);
    void DropReadAhead() { aheadLength_ = 0; }
    bool ReadSequential(void* buffer, std::size_t length);

    std::int64_t position_ = 0;
    bool atEnd_ = false;  // the last sequential read came short (the stream's end-of-file)
    bool readAhead_ = false;
    std::vector<std::uint8_t> ahead_;
    std::int64_t aheadStart_ = 0;
    std::size_t aheadLength_ = 0;
};

// The in-place rewrite check shared by the typed files: the record at `position` is
// read into a separate image first, and `image` is written over it only when that
// read succeeded, the stored record carries the marker at `markerOffset` and its key
// (its first four bytes) equals the key of `image`. A rewrite therefore never lands
// on a record that moved (after a compaction) or on another record.
bool RewriteRecordInPlace(CISAMFile& file, const std::uint8_t* image, std::size_t length,
                          std::int32_t position, std::size_t markerOffset);

// The compaction protocol, shared by every typed file that compacts.
struct CompactionSpec {
    std::string copyName;      // e.g. "inboxcmp.dat", created in the file's folder
    std::string progressText;  // e.g. "Compacting Inbox..."
    std::size_t recordSize = 0;
    std::size_t markerOffset = 0;
    // True for files whose failed close always closes the progress display
    // (outbox, sent items, groups); false where only the close-progress flag does.
    bool closeProgressOnCloseFailure = false;
    // What the ids of `sideFileOwners` name: the side files msg_<id>.* in the Messages
    // folder, or the member files grp<id>.dat beside the file.
    enum class SideFiles { None, Message, GroupMembers };
    SideFiles sideFiles = SideFiles::None;
    std::size_t keyOffset = 0;  // where each record keeps its id
};

// Copies the records that `keep` accepts into the copy, then replaces the file with
// it (old content kept as .bak). The file must be open; it is closed afterwards in
// every case of success. A damaged record before the end of the file stops the run
// with false: the copy is deleted and the file is left open and unchanged. The
// progress display is shown with the file's progress text and closed on every failure path
// (and on success when `closeProgress` is set).
//
// `sideFileOwners` (filled by `keep`) names the dropped records whose side files
// (spec.sideFiles) go with them; an id that a kept record also carries keeps its
// files. The list is written beside the file before the copy takes its place and
// carried out afterwards; a kill in between leaves it for the next open of the file,
// which finishes it when (and only when) the copy did take the file's place.
bool CompactRecordFile(CISAMFile& file, const CompactionSpec& spec, const KeepRecord& keep,
                       std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress,
                       std::vector<std::uint32_t>* sideFileOwners);

}  // namespace missivant
