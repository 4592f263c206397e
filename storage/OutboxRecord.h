// OutboxRecord: the stored fields of one Outbox or Drafts message and the codec of
// its 1976-byte record in outbox_fs2.dat. Owned by whoever reads or writes the
// outbox file: the Outbox row of the gateway packs itself through it, and so does
// the conversion of older profiles. Little-endian; texts NUL-terminated and cut on
// a character boundary; bytes that carry no field keep what the image held.
//
// offset bytes type    content
//      0     4 int32   message id (local id)
//      4     4 uint32  server message id (batch id the service returned)
//      8     4 int32   message class
//     12     4 int32   reserved value (0)
//     16   261 char    recipients text, at most 259 bytes
//    277   261 char    groups text, at most 259 bytes
//    538    51 char    file base name ("msg_<id>"), at most 49 bytes
//    589    21 char    sender ID, at most 19 bytes
//    610  1025 char    message text, at most 1023 bytes
//   1635   261 char    signature text, at most 254 bytes
//   1896     8 int64   time stamp
//   1904     8 int64   scheduled time
//   1912     4 int32   last HTTP status
//   1916     4 int32   service reply code
//   1920     4         reserved (zero)
//   1924     4 uint32  option bits
//   1928     4 int32   recipient count
//   1932     4 int32   attempt count
//   1936     4 int32   attached rich-page id
//   1940     4 int32   side-file flag
//   1944     4 int32   batch flag
//   1948     4 int32   scheduled flag
//   1952     4 int32   draft flag
//   1956     4 int32   sent flag
//   1960     4         reserved (zero)
//   1964     4 int32   deleted flag
//   1968     4 int32   purged flag
//   1972     4 int32   marker 15769
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"

namespace missivant {

struct OutboxRecord {
    static constexpr std::size_t kSize = 1976;
    static constexpr std::size_t kMarkerOffset = 1972;

    static constexpr std::size_t kMessageIdAt = 0;
    static constexpr std::size_t kServerMessageIdAt = 4;
    static constexpr std::size_t kMessageClassAt = 8;
    static constexpr std::size_t kReservedValueAt = 12;
    static constexpr std::size_t kRecipientsTextAt = 16;
    static constexpr std::size_t kGroupsTextAt = 277;
    static constexpr std::size_t kListTextWidth = 261;
    static constexpr std::size_t kFileBaseNameAt = 538;
    static constexpr std::size_t kFileBaseNameWidth = 51;
    static constexpr std::size_t kSenderIdAt = 589;
    static constexpr std::size_t kSenderIdWidth = 21;
    static constexpr std::size_t kMessageTextAt = 610;
    static constexpr std::size_t kMessageTextWidth = 1025;
    static constexpr std::size_t kSignatureTextAt = 1635;
    static constexpr std::size_t kSignatureTextWidth = 261;
    static constexpr std::size_t kSignatureTextCopy = 255;  // at most 254 bytes
    static constexpr std::size_t kTimeStampAt = 1896;
    static constexpr std::size_t kScheduledTimeAt = 1904;
    static constexpr std::size_t kLastHttpStatusAt = 1912;
    static constexpr std::size_t kServiceReplyCodeAt = 1916;
    static constexpr std::size_t kOptionBitsAt = 1924;
    static constexpr std::size_t kRecipientCountAt = 1928;
    static constexpr std::size_t kAttemptCountAt = 1932;
    static constexpr std::size_t kAttachedRichPageIdAt = 1936;
    static constexpr std::size_t kSideFileFlagAt = 1940;
    static constexpr std::size_t kBatchFlagAt = 1944;
    static constexpr std::size_t kScheduledFlagAt = 1948;
    static constexpr std::size_t kDraftFlagAt = 1952;
    static constexpr std::size_t kSentFlagAt = 1956;
    static constexpr std::size_t kDeletedFlagAt = 1964;
    static constexpr std::size_t kPurgedFlagAt = 1968;

    // Option bits set by the compose windows.
    static constexpr std::uint32_t kOptionExtendedCompose = 1;
    static constexpr std::uint32_t kOptionSignature = 2;

    std::int32_t messageId = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t messageClass = 0;
    std::int32_t reservedValue = 0;
    std::string recipientsText;
    std::string groupsText;
    std::string fileBaseName;
    std::string senderId;
    std::string messageText;
    std::string signatureText;
    std::int64_t timeStamp = 0;
    std::int64_t scheduledTime = 0;
    std::int32_t lastHttpStatus = 0;
    std::int32_t serviceReplyCode = 0;
    std::uint32_t optionBits = 0;
    std::int32_t recipientCount = 0;
    std::int32_t attemptCount = 0;
    std::int32_t attachedRichPageId = 0;
    std::int32_t sideFileFlag = 0;
    std::int32_t batchFlag = 0;
    std::int32_t scheduledFlag = 0;
    std::int32_t draftFlag = 0;
    std::int32_t sentFlag = 0;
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
        out.reservedValue = GetI32(image + kReservedValueAt);
        AssignNarrowField(out.recipientsText, image + kRecipientsTextAt, kListTextWidth);
        AssignNarrowField(out.groupsText, image + kGroupsTextAt, kListTextWidth);
        AssignNarrowField(out.fileBaseName, image + kFileBaseNameAt, kFileBaseNameWidth);
        AssignNarrowField(out.senderId, image + kSenderIdAt, kSenderIdWidth);
        AssignNarrowField(out.messageText, image + kMessageTextAt, kMessageTextWidth);
        AssignNarrowField(out.signatureText, image + kSignatureTextAt, kSignatureTextWidth);
        out.timeStamp = GetI64(image + kTimeStampAt);
        out.scheduledTime = GetI64(image + kScheduledTimeAt);
        out.lastHttpStatus = GetI32(image + kLastHttpStatusAt);
        out.serviceReplyCode = GetI32(image + kServiceReplyCodeAt);
        out.optionBits = GetU32(image + kOptionBitsAt);
        out.recipientCount = GetI32(image + kRecipientCountAt);
        out.attemptCount = GetI32(image + kAttemptCountAt);
        out.attachedRichPageId = GetI32(image + kAttachedRichPageIdAt);
        out.sideFileFlag = GetI32(image + kSideFileFlagAt);
        out.batchFlag = GetI32(image + kBatchFlagAt);
        out.scheduledFlag = GetI32(image + kScheduledFlagAt);
        out.draftFlag = GetI32(image + kDraftFlagAt);
        out.sentFlag = GetI32(image + kSentFlagAt);
        out.deletedFlag = GetI32(image + kDeletedFlagAt);
        out.purgedFlag = GetI32(image + kPurgedFlagAt);
    }
};

}  // namespace missivant
