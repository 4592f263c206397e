// CFolderRecordFile and CFolderFile: what the three message folder files
// (CInboxFile, COutboxFile, CSentboxFile) share: typed reads of whole record images
// with the marker check, appends, the in-place rewrite check keyed by the message
// id in the first four bytes, reloads by position, the compaction with its deferred
// side-file deletion, and (CFolderFile) the same operations on row objects.
// Each box manager owns one open folder file for the whole time a profile is open
// and guards it with its own lock; the file takes no lock of its own.
//
// Row objects (the gateway's CInboxRow, COutboxRow, CSentboxRow) meet the
// FolderFileRow concept below; the folder files never see their classes, so the
// storage layer does not depend on the gateway.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "storage/ISAMFile.h"

namespace missivant {

// A row object that can be read from and written to a folder file.
template <class Row>
concept FolderFileRow = requires(Row& row, const Row& constRow, const std::uint8_t* image,
                                 std::int32_t position) {
    { Row::kRecordSize } -> std::convertible_to<std::size_t>;
    // Fills the row's own record image from the row and gives its address.
    { row.PackRecord() } -> std::convertible_to<const std::uint8_t*>;
    // Sets every stored field (and the row's record image) from `image`.
    row.UnpackRecord(image);
    // Readies the row for a record to be unpacked into it: with the unpack it gives
    // a new row holding that record, so that nothing the record does not store
    // (UTF-16 text, Unicode flag, ...) survives from the message the row object held
    // before. It may keep buffers (the strings' capacity) for the unpack to reuse.
    row.ResetForRead();
    { constRow.GetMessageID() } -> std::convertible_to<std::int32_t>;
    { constRow.GetRecordPosition() } -> std::convertible_to<std::int32_t>;
    row.SetRecordPosition(position);
};

class CFolderRecordFile : public CISAMFile {
public:
    std::size_t GetRecordSize() const { return recordSize_; }
    std::size_t GetMarkerOffset() const { return markerOffset_; }

    // File size / record size; 0 when the size is not positive or the file is closed.
    std::int32_t GetRowCount() { return GetRecordCount(recordSize_); }

    // Image-level operations; `image` holds GetRecordSize() bytes.
    // Read the first / next record; false when the read fails or the marker is missing.
    bool ReadFirstRecord(std::uint8_t* image, std::int32_t* position);
    bool ReadNextRecord(std::uint8_t* image, std::int32_t* position);
    // Appends the image at the last whole-record boundary (over a torn tail);
    // `position` receives the new record's position.
    bool AddRecord(const std::uint8_t* image, std::int32_t* position);
    // Appends `count` images that follow one another in `images` with one write (a page
    // of received messages), at the last whole-record boundary; `position` receives the
    // first one's position.
    bool AddRecords(const std::uint8_t* images, std::size_t count, std::int32_t* position) {
        return AppendRecords(images, recordSize_, count, position);
    }

    // A sequential pass without copies: calls `visit(image, position)` for each record
    // in file order, the image valid only during the call, until `visit` returns false,
    // a record lacks its marker, or the file ends (a torn tail is not a record). Gives
    // the number of records visited. Reads the file in large blocks.
    template <class Visit>
    std::int32_t ForEachRecord(Visit&& visit) {
        std::int32_t count = 0;
        std::int32_t position = 0;
        for (const std::uint8_t* image = ReadFirstView(recordSize_, &position);
             image && HasRecordMarker(image, markerOffset_); image = ReadNextView(recordSize_, &position)) {
            ++count;
            if (!visit(static_cast<const std::uint8_t*>(image), position)) break;
        }
        return count;
    }
    // In-place rewrite: reads the record at `position`; writes `image` over it only when
    // the read succeeded, the marker is present and its message id equals the image's.
    bool UpdateRecord(const std::uint8_t* image, std::int32_t position);
    // Reads the record at `position` into a zeroed `image`; false unless its message id
    // equals `messageId` (and, where the file checks it on reload, the marker is present).
    // On failure `image` is left zeroed or partly filled; callers use it only on success.
    bool ReloadRecord(std::uint8_t* image, std::int32_t position, std::int32_t messageId);

protected:
    CFolderRecordFile(std::size_t recordSize, std::size_t markerOffset, bool reloadChecksMarker)
        : recordSize_(recordSize), markerOffset_(markerOffset), reloadChecksMarker_(reloadChecksMarker) {}

    // The compaction of a folder file (the engine's compaction protocol): copies the
    // records that `decide` keeps into the copy and puts the copy in the file's place.
    // `decide` gets each record image and says whether it is dropped and whether the
    // message's side files (in the Messages folder beside the file) go with it. The side files of dropped
    // records are deleted only after the copy has replaced the file, so a compaction that fails leaves every
    // message's files in place.
    struct DropDecision {
        bool drop = false;
        bool deleteSideFiles = false;
    };
    bool CompactFolder(const CompactionSpec& spec,
                       const std::function<DropDecision(const std::uint8_t* image)>& decide,
                       std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);

private:
    std::size_t recordSize_;
    std::size_t markerOffset_;
    bool reloadChecksMarker_;
};

// The row-level operations of a folder file whose records are `RecordSize` bytes, as
// the box managers and views use them; only rows of that record size are accepted.
// A successful read, add or reload stores the record position in the row; a read
// or reload makes the row a new row before it unpacks, so a reused row object
// never carries another message's UTF-16 text. A failure leaves
// the row as it was.
template <std::size_t RecordSize>
class CFolderFile : public CFolderRecordFile {
public:
    template <FolderFileRow Row>
    requires(Row::kRecordSize == RecordSize) bool ReadFirstRow(Row& row) { return ReadRow(row, true); }
    template <FolderFileRow Row>
    requires(Row::kRecordSize == RecordSize) bool ReadNextRow(Row& row) { return ReadRow(row, false); }
    // Packs the row, appends it and stores the new record position in the row.
    template <FolderFileRow Row>
    requires(Row::kRecordSize == RecordSize) bool AddRow(Row& row) {
        std::int32_t position = 0;
        if (!AddRecord(row.PackRecord(), &position)) return false;
        row.SetRecordPosition(position);
        return true;
    }
    // In-place rewrite at the row's position (see UpdateRecord).
    template <FolderFileRow Row>
    requires(Row::kRecordSize == RecordSize) bool UpdateRow(Row& row) {
        return UpdateRecord(row.PackRecord(), row.GetRecordPosition());
    }
    // Re-reads the record at the row's position; false unless it still carries the
    // row's message id (see ReloadRecord).
    template <FolderFileRow Row>
    requires(Row::kRecordSize == RecordSize) bool ReloadRow(Row& row) {
        std::array<std::uint8_t, RecordSize> image{};
        const std::int32_t position = row.GetRecordPosition();
        if (!ReloadRecord(image.data(), position, row.GetMessageID())) return false;
        row.ResetForRead();
        row.UnpackRecord(image.data());
        row.SetRecordPosition(position);
        return true;
    }

protected:
    CFolderFile(std::size_t markerOffset, bool reloadChecksMarker)
        : CFolderRecordFile(RecordSize, markerOffset, reloadChecksMarker) {}

private:
    // Unpacks straight from the read-ahead block: no zeroed local image, no copy.
    template <class Row>
    bool ReadRow(Row& row, bool first) {
        std::int32_t position = 0;
        const std::uint8_t* image =
            first ? ReadFirstView(RecordSize, &position) : ReadNextView(RecordSize, &position);
        if (!image || !HasRecordMarker(image, GetMarkerOffset())) return false;
        row.ResetForRead();
        row.UnpackRecord(image);
        row.SetRecordPosition(position);
        return true;
    }
};

}  // namespace missivant
