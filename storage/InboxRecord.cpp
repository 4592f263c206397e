#include "storage/InboxRecord.h"

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"

namespace missivant {
namespace {

// The texts are written with one byte less than their field: the last byte of
// each text field is never touched.
constexpr std::size_t kTextCopy = InboxRecord::kMessageTextWidth - 1;
constexpr std::size_t kNumberCopy = InboxRecord::kNumberWidth - 1;

}  // namespace

void InboxRecord::Pack(std::uint8_t* image) const {
    PutI32(image + kMessageIdAt, messageId);
    PutU32(image + kServerMessageIdAt, serverMessageId);
    PutI64(image + kTimeStampAt, timeStamp);
    WriteNarrowField(image + kMessageTextAt, kTextCopy, messageText);
    WriteNarrowField(image + kReceivingNumberAt, kNumberCopy, receivingNumber);
    WriteNarrowField(image + kSenderNumberAt, kNumberCopy, senderNumber);
    PutI32(image + kEncodingAt, encoding);
    PutI32(image + kReservedValueAt, reservedValue);
    PutI32(image + kReadFlagAt, readFlag);
    PutI32(image + kDeletedFlagAt, deletedFlag);
    PutI32(image + kPurgedFlagAt, purgedFlag);
    PutRecordMarker(image, kMarkerOffset);
}

void InboxRecord::Unpack(const std::uint8_t* image) {
    UnpackFields(image, *this);
}

}  // namespace missivant
