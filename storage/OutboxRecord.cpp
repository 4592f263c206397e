/*
 * Converts an outbox message between its fields and the fixed record image. Pack places each value
 * at its named offset, and Unpack hands the image to the template in the header, which reads the
 * same offsets. Pack does not clear the image first, so a caller that wants zeros in the reserved
 * bytes at 1920 and 1960 must pass a zeroed buffer.
 */
#include "storage/OutboxRecord.h"

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"

namespace missivant {
namespace {

// The texts are written with at least one byte less than their field: the last
// byte of each text field is never touched.
constexpr std::size_t kListCopy = OutboxRecord::kListTextWidth - 1;
constexpr std::size_t kBaseNameCopy = OutboxRecord::kFileBaseNameWidth - 1;
// The 21-byte field gives a limit of 20: 19 bytes of text and the NUL.
constexpr std::size_t kSenderCopy = OutboxRecord::kSenderIdWidth - 1;
constexpr std::size_t kTextCopy = OutboxRecord::kMessageTextWidth - 1;

}  // namespace

void OutboxRecord::Pack(std::uint8_t* image) const {
    PutI32(image + kMessageIdAt, messageId);
    PutU32(image + kServerMessageIdAt, serverMessageId);
    PutI32(image + kMessageClassAt, messageClass);
    PutI32(image + kReservedValueAt, reservedValue);
    WriteNarrowField(image + kRecipientsTextAt, kListCopy, recipientsText);
    WriteNarrowField(image + kGroupsTextAt, kListCopy, groupsText);
    WriteNarrowField(image + kFileBaseNameAt, kBaseNameCopy, fileBaseName);
    WriteNarrowField(image + kSenderIdAt, kSenderCopy, senderId);
    WriteNarrowField(image + kMessageTextAt, kTextCopy, messageText);
    // The signature has its own limit of 255 rather than the field width less one, which leaves
    // the last 6 of its 261 bytes untouched.
    WriteNarrowField(image + kSignatureTextAt, kSignatureTextCopy, signatureText);
    PutI64(image + kTimeStampAt, timeStamp);
    PutI64(image + kScheduledTimeAt, scheduledTime);
    PutI32(image + kLastHttpStatusAt, lastHttpStatus);
    PutI32(image + kServiceReplyCodeAt, serviceReplyCode);
    PutU32(image + kOptionBitsAt, optionBits);
    PutI32(image + kRecipientCountAt, recipientCount);
    PutI32(image + kAttemptCountAt, attemptCount);
    PutI32(image + kAttachedRichPageIdAt, attachedRichPageId);
    PutI32(image + kSideFileFlagAt, sideFileFlag);
    PutI32(image + kBatchFlagAt, batchFlag);
    PutI32(image + kScheduledFlagAt, scheduledFlag);
    PutI32(image + kDraftFlagAt, draftFlag);
    PutI32(image + kSentFlagAt, sentFlag);
    PutI32(image + kDeletedFlagAt, deletedFlag);
    PutI32(image + kPurgedFlagAt, purgedFlag);
    // COutboxFile::MarkDeleted refuses a record without this marker.
    PutRecordMarker(image, kMarkerOffset);
}

// A field added to Pack needs a matching line in UnpackFields, or it is stored but never read
// back.
void OutboxRecord::Unpack(const std::uint8_t* image) {
    UnpackFields(image, *this);
}

}  // namespace missivant
