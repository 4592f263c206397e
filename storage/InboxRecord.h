// InboxRecord: the stored fields of one Inbox message and the codec of its
// 1368-byte record in inbox_fs2.dat. Owned by whoever reads or writes the inbox
// file: the Inbox row of the gateway packs itself through it, and so does the
// conversion of older profiles. Little-endian; texts NUL-terminated and cut on a
// character boundary; bytes that carry no field keep what the image held.
//
// offset bytes type    content
//      0     4 int32   message id (the service's id of the received message)
//      4     4 uint32  server message id (batch id of the message it answers)
//      8     8 int64   time stamp (seconds since 1970 UTC)
//     16  1025 char    message text, at most 1023 bytes
//   1041    21 char    receiving number, at most 19 bytes
//   1062    21 char    sender number, at most 19 bytes
//   1083   261         reserved (zero)
//   1344     4 int32   encoding (7, 8 or 16)
//   1348     4 int32   reserved value (0)
//   1352     4 int32   read flag
//   1356     4 int32   deleted flag
//   1360     4 int32   purged flag
//   1364     4 int32   marker 15769
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"

namespace missivant {

struct InboxRecord {
    static constexpr std::size_t kSize = 1368;
    static constexpr std::size_t kMarkerOffset = 1364;

    static constexpr std::size_t kMessageIdAt = 0;
    static constexpr std::size_t kServerMessageIdAt = 4;
    static constexpr std::size_t kTimeStampAt = 8;
    static constexpr std::size_t kMessageTextAt = 16;
    static constexpr std::size_t kMessageTextWidth = 1025;
    static constexpr std::size_t kReceivingNumberAt = 1041;
    static constexpr std::size_t kSenderNumberAt = 1062;
    static constexpr std::size_t kNumberWidth = 21;
    static constexpr std::size_t kEncodingAt = 1344;
    static constexpr std::size_t kReservedValueAt = 1348;
    static constexpr std::size_t kReadFlagAt = 1352;
    static constexpr std::size_t kDeletedFlagAt = 1356;
    static constexpr std::size_t kPurgedFlagAt = 1360;

    std::int32_t messageId = 0;
    std::uint32_t serverMessageId = 0;
    std::int64_t timeStamp = 0;
    std::string messageText;
    std::string receivingNumber;
    std::string senderNumber;
    std::int32_t encoding = 0;
    std::int32_t reservedValue = 0;
    std::int32_t readFlag = 0;
    std::int32_t deletedFlag = 0;
    std::int32_t purgedFlag = 0;

    // Writes every field and the marker into `image` (kSize bytes).
    void Pack(std::uint8_t* image) const;
    // Sets every field from `image` (kSize bytes); texts are taken up to their NUL.
    void Unpack(const std::uint8_t* image);
    // Sets the same fields of `out` (this record, or a row whose members carry the
    // same names) from `image`; texts are assigned into the strings `out` holds, so a
    // row read again and again reuses their buffers.
    template <class Fields>
    static void UnpackFields(const std::uint8_t* image, Fields& out) {
        out.messageId = GetI32(image + kMessageIdAt);
        out.serverMessageId = GetU32(image + kServerMessageIdAt);
        out.timeStamp = GetI64(image + kTimeStampAt);
        AssignNarrowField(out.messageText, image + kMessageTextAt, kMessageTextWidth);
        AssignNarrowField(out.receivingNumber, image + kReceivingNumberAt, kNumberWidth);
        AssignNarrowField(out.senderNumber, image + kSenderNumberAt, kNumberWidth);
        out.encoding = GetI32(image + kEncodingAt);
        out.reservedValue = GetI32(image + kReservedValueAt);
        out.readFlag = GetI32(image + kReadFlagAt);
        out.deletedFlag = GetI32(image + kDeletedFlagAt);
        out.purgedFlag = GetI32(image + kPurgedFlagAt);
    }
};

}  // namespace missivant
