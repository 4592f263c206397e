// CMessageRecipientFile: what a message was addressed to, msg_<id>_fs2.mlst in the
// Messages folder: one 280-byte record per contact, group, external sub-group or
// Outlook folder, appended by the compose windows before the message is queued and
// read back when the message is opened again. Not compacted.
//
// Record, 280 bytes, zeroed before it is filled, little-endian:
// offset bytes type   content
//      0     4 int32  kind: 1 contact, 2 group, 3 external sub-group, 4 Outlook folder
//      4     4 int32  contact id (kind 1), else 0
//      8     4 int32  group id (kind 2), else 0
//     12   264 char   reference text (kinds 3 and 4), at most 258 bytes; else empty
//    276     4 int32  marker 15769
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/ISAMFile.h"

namespace missivant {

// The fields of one record of a message-recipient file.
struct CMessageRecipientRecord {
    static constexpr std::size_t kRecordSize = 280;
    static constexpr std::size_t kMarkerOffset = 276;
    static constexpr std::size_t kKindAt = 0;
    static constexpr std::size_t kContactIdAt = 4;
    static constexpr std::size_t kGroupIdAt = 8;
    static constexpr std::size_t kTextAt = 12;
    static constexpr std::size_t kTextWidth = 264;
    static constexpr std::size_t kTextCopy = 259;  // at most 258 bytes and the NUL

    enum Kind : std::int32_t { kContact = 1, kGroup = 2, kExternalSubGroup = 3, kOutlookFolder = 4 };

    std::int32_t kind = 0;
    std::int32_t contactId = 0;
    std::int32_t groupId = 0;
    std::string text;

    // Zeroes `image` (kRecordSize bytes) and writes the fields (without the marker).
    void ToRecord(std::uint8_t* image) const;
    void FromRecord(const std::uint8_t* image);
};

class CMessageRecipientFile : public CISAMFile {
public:
    // Writes the marker into `image` (280 bytes) and appends it; FALSE for no image.
    bool AddRecord(std::uint8_t* image);
    // Append a zeroed record holding `kind` and the value in its place. The kind is
    // the caller's: 1 with a contact id, 2 with a group id, 3 or 4 with a text (cut
    // to 258 bytes on a character boundary).
    bool AddContactRef(std::int32_t kind, std::int32_t contactId);
    bool AddGroupRef(std::int32_t kind, std::int32_t groupId);
    bool AddTextRef(std::int32_t kind, std::string_view text);

    // Read the first / next 280 bytes into `image`; TRUE only when the read succeeded
    // and the marker is present. FALSE for no image.
    bool ReadFirstRecord(std::uint8_t* image);
    bool ReadNextRecord(std::uint8_t* image);
    // The same, unpacked.
    bool ReadFirstRecord(CMessageRecipientRecord& record);
    bool ReadNextRecord(CMessageRecipientRecord& record);

private:
    bool Add(const CMessageRecipientRecord& record);
};

}  // namespace missivant
