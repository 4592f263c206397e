// SentboxRecord: the stored fields of one Sent Items message and the codec of its
// 1968-byte record in sentbox_fs2.dat. Owned by whoever reads or writes the
// sent-items file: the Sent Items row of the gateway packs itself through it, and
// so does the conversion of older profiles. Little-endian; texts NUL-terminated and
// cut on a character boundary; bytes that carry no field keep what the image held.
// Unlike the other records, the marker is not in the last four bytes.
//
// offset bytes type    content
//      0     4 int32   message id (local id)
//      4     4 uint32  server message id (batch id)
//      8     4 int32   message class
//     12   261 char    recipients text, at most 259 bytes
//    273   261 char    groups text, at most 259 bytes
//    534    51 char    file base name ("msg_<id>"), at most 49 bytes
//    585    21 char    reserved text, at most 19 bytes (empty)
//    606  1025 char    message text, at most 1023 bytes
//   1631   257         reserved (zero)
//   1888     8 int64   time stamp
//   1896     8 int64   scheduled time
//   1904     8 int64   next status-check time
//   1912     4 int32   HTTP status of the send
//   1916     4 int32   service reply code
//   1920     4 int32   status summary code
//   1924     4 int32   recipient count
//   1928     4 int32   scheduled flag
//   1932     4 int32   allow-concatenation flag
//   1936     4 int32   side-file flag
//   1940     8         reserved (zero)
//   1948     4 int32   maximum part count
//   1952     4 int32   deleted flag
//   1956     4 int32   purged flag
//   1960     4 int32   marker 15769
//   1964     4         padding (zero)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"

namespace missivant {

struct SentboxRecord {
    static constexpr std::size_t kSize = 1968;
    static constexpr std::size_t kMarkerOffset = 1960;

    static constexpr std::size_t kMessageIdAt = 0;
    static constexpr std::size_t kServerMessageIdAt = 4;
    static constexpr std::size_t kMessageClassAt = 8;
    static constexpr std::size_t kRecipientsTextAt = 12;
    static constexpr std::size_t kGroupsTextAt = 273;
    static constexpr std::size_t kListTextWidth = 261;
    static constexpr std::size_t kFileBaseNameAt = 534;
    static constexpr std::size_t kFileBaseNameWidth = 51;
    static constexpr std::size_t kReservedTextAt = 585;
    static constexpr std::size_t kReservedTextWidth = 21;
    static constexpr std::size_t kMessageTextAt = 606;
    static constexpr std::size_t kMessageTextWidth = 1025;
    static constexpr std::size_t kTimeStampAt = 1888;
    static constexpr std::size_t kScheduledTimeAt = 1896;
    static constexpr std::size_t kNextStatusCheckAt = 1904;
    static constexpr std::size_t kHttpStatusAt = 1912;
    static constexpr std::size_t kServiceReplyCodeAt = 1916;
    static constexpr std::size_t kStatusSummaryCodeAt = 1920;
    static constexpr std::size_t kRecipientCountAt = 1924;
    static constexpr std::size_t kScheduledFlagAt = 1928;
    static constexpr std::size_t kAllowConcatenationAt = 1932;
    static constexpr std::size_t kSideFileFlagAt = 1936;
    static constexpr std::size_t kMaximumPartCountAt = 1948;
    static constexpr std::size_t kDeletedFlagAt = 1952;
    static constexpr std::size_t kPurgedFlagAt = 1956;

    std::int32_t messageId = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t messageClass = 0;
    std::string recipientsText;
    std::string groupsText;
    std::string fileBaseName;
    std::string reservedText;
    std::string messageText;
    std::int64_t timeStamp = 0;
    std::int64_t scheduledTime = 0;
    std::int64_t nextStatusCheckTime = 0;
    std::int32_t httpStatus = 0;
    std::int32_t serviceReplyCode = 0;
    std::int32_t statusSummaryCode = 0;
    std::int32_t recipientCount = 0;
    std::int32_t scheduledFlag = 0;
    std::int32_t allowConcatenation = 0;
    std::int32_t sideFileFlag = 0;
    std::int32_t maximumPartCount = 0;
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
        out.messageClass = GetI32(image + kMessageClassAt);
        AssignNarrowField(out.recipientsText, image + kRecipientsTextAt, kListTextWidth);
        AssignNarrowField(out.groupsText, image + kGroupsTextAt, kListTextWidth);
        AssignNarrowField(out.fileBaseName, image + kFileBaseNameAt, kFileBaseNameWidth);
        AssignNarrowField(out.reservedText, image + kReservedTextAt, kReservedTextWidth);
        AssignNarrowField(out.messageText, image + kMessageTextAt, kMessageTextWidth);
        out.timeStamp = GetI64(image + kTimeStampAt);
        out.scheduledTime = GetI64(image + kScheduledTimeAt);
        out.nextStatusCheckTime = GetI64(image + kNextStatusCheckAt);
        out.httpStatus = GetI32(image + kHttpStatusAt);
        out.serviceReplyCode = GetI32(image + kServiceReplyCodeAt);
        out.statusSummaryCode = GetI32(image + kStatusSummaryCodeAt);
        out.recipientCount = GetI32(image + kRecipientCountAt);
        out.scheduledFlag = GetI32(image + kScheduledFlagAt);
        out.allowConcatenation = GetI32(image + kAllowConcatenationAt);
        out.sideFileFlag = GetI32(image + kSideFileFlagAt);
        out.maximumPartCount = GetI32(image + kMaximumPartCountAt);
        out.deletedFlag = GetI32(image + kDeletedFlagAt);
        out.purgedFlag = GetI32(image + kPurgedFlagAt);
    }
};

}  // namespace missivant
