/*
 * Packs a Sent Items message into its fixed-offset image and unpacks it again. Text widths differ
 * by direction: writing uses the reduced copy widths below, reading accepts the full field.
 */
#include "storage/SentboxRecord.h"

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"

namespace missivant {
namespace {

// The texts are written with one byte less than their field: the last byte of
// each text field is never touched.
constexpr std::size_t kListCopy = SentboxRecord::kListTextWidth - 1;
// The terminating NUL takes one more byte of this width: a 51-byte field gives 50 here, hence at
// most 49 bytes of text.
constexpr std::size_t kBaseNameCopy = SentboxRecord::kFileBaseNameWidth - 1;
constexpr std::size_t kReservedCopy = SentboxRecord::kReservedTextWidth - 1;
constexpr std::size_t kTextCopy = SentboxRecord::kMessageTextWidth - 1;

}  // namespace

// Does not clear the image first, unlike CRecipientRecord::ToRecord, so a caller with a new buffer
// must zero it for the reserved ranges to be zero.
void SentboxRecord::Pack(std::uint8_t* image) const {
    PutI32(image + kMessageIdAt, messageId);
    PutU32(image + kServerMessageIdAt, serverMessageId);
    PutI32(image + kMessageClassAt, messageClass);
    WriteNarrowField(image + kRecipientsTextAt, kListCopy, recipientsText);
    WriteNarrowField(image + kGroupsTextAt, kListCopy, groupsText);
    WriteNarrowField(image + kFileBaseNameAt, kBaseNameCopy, fileBaseName);
    WriteNarrowField(image + kReservedTextAt, kReservedCopy, reservedText);
    WriteNarrowField(image + kMessageTextAt, kTextCopy, messageText);
    PutI64(image + kTimeStampAt, timeStamp);
    PutI64(image + kScheduledTimeAt, scheduledTime);
    PutI64(image + kNextStatusCheckAt, nextStatusCheckTime);
    PutI32(image + kHttpStatusAt, httpStatus);
    PutI32(image + kServiceReplyCodeAt, serviceReplyCode);
    PutI32(image + kStatusSummaryCodeAt, statusSummaryCode);
    PutI32(image + kRecipientCountAt, recipientCount);
    PutI32(image + kScheduledFlagAt, scheduledFlag);
    PutI32(image + kAllowConcatenationAt, allowConcatenation);
    PutI32(image + kSideFileFlagAt, sideFileFlag);
    PutI32(image + kMaximumPartCountAt, maximumPartCount);
    PutI32(image + kDeletedFlagAt, deletedFlag);
    PutI32(image + kPurgedFlagAt, purgedFlag);
    PutRecordMarker(image, kMarkerOffset);
}

// Shares the field list with rows that unpack themselves; the marker is not checked here.
void SentboxRecord::Unpack(const std::uint8_t* image) {
    UnpackFields(image, *this);
}

}  // namespace missivant
