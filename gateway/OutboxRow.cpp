/*
 * Converts an Outbox row to and from its fixed-size file record, keeping a copy of the record's
 * bytes inside the row. Packing goes through an intermediate OutboxRecord, while unpacking fills
 * the row's fields straight from the bytes. Values the record lacks are either derived on
 * unpacking, like the signature flag, or reset separately before a row is reused for reading.
 */
#include "gateway/OutboxRow.h"

#include <cstring>

namespace missivant {

// The signature flag is not passed on as such; only the option bits carry it, so a change to the
// flag alone is not stored.
OutboxRecord COutboxRow::ToRecord() const {
    OutboxRecord record;
    record.messageId = messageId;
    record.serverMessageId = serverMessageId;
    record.messageClass = messageClass;
    record.reservedValue = reservedValue;
    record.recipientsText = recipientsText;
    record.groupsText = groupsText;
    record.fileBaseName = fileBaseName;
    record.senderId = senderId;
    record.messageText = messageText;
    record.signatureText = signatureText;
    record.timeStamp = timeStamp;
    record.scheduledTime = scheduledTime;
    record.lastHttpStatus = lastHttpStatus;
    record.serviceReplyCode = serviceReplyCode;
    record.optionBits = optionBits;
    record.recipientCount = recipientCount;
    record.attemptCount = attemptCount;
    record.attachedRichPageId = attachedRichPageId;
    record.sideFileFlag = sideFileFlag;
    record.batchFlag = batchFlag;
    record.scheduledFlag = scheduledFlag;
    record.draftFlag = draftFlag;
    record.sentFlag = sentFlag;
    record.deletedFlag = deletedFlag;
    record.purgedFlag = purgedFlag;
    return record;
}

// Copies fields only: the byte image, record position and signature flag stay as they were, unlike
// after UnpackRecord.
void COutboxRow::FromRecord(const OutboxRecord& record) {
    messageId = record.messageId;
    serverMessageId = record.serverMessageId;
    messageClass = record.messageClass;
    reservedValue = record.reservedValue;
    recipientsText = record.recipientsText;
    groupsText = record.groupsText;
    fileBaseName = record.fileBaseName;
    senderId = record.senderId;
    messageText = record.messageText;
    signatureText = record.signatureText;
    timeStamp = record.timeStamp;
    scheduledTime = record.scheduledTime;
    lastHttpStatus = record.lastHttpStatus;
    serviceReplyCode = record.serviceReplyCode;
    optionBits = record.optionBits;
    recipientCount = record.recipientCount;
    attemptCount = record.attemptCount;
    attachedRichPageId = record.attachedRichPageId;
    sideFileFlag = record.sideFileFlag;
    batchFlag = record.batchFlag;
    scheduledFlag = record.scheduledFlag;
    draftFlag = record.draftFlag;
    sentFlag = record.sentFlag;
    deletedFlag = record.deletedFlag;
    purgedFlag = record.purgedFlag;
}

const std::uint8_t* COutboxRow::PackRecord() {
    ToRecord().Pack(image_.data());
    // The address points into this row, so it is valid only while the row lives, and the next pack
    // or unpack changes the bytes behind it.
    return image_.data();
}

void COutboxRow::UnpackRecord(const std::uint8_t* image) {
    // A caller may pass the row's own image; copying a buffer onto itself with memcpy is
    // undefined, so that case is skipped.
    if (image != image_.data()) std::memcpy(image_.data(), image, kRecordSize);
    OutboxRecord::UnpackFields(image_.data(), *this);
    // The bytes do not say where the record lies in the file, so the reader has to set the
    // position after unpacking.
    recordPosition = 0;
    signatureFlag = (optionBits & OutboxRecord::kOptionSignature) != 0 ? 1 : 0;
}

void COutboxRow::ResetForRead() {
    ResetBaseForRead();
    // Not stored in the record (the signature flag is derived on unpack).
    allowConcatenation = 0;
    maximumPartCount = 0;
    signatureFlag = 0;
}

void COutboxRow::Reset() {
    const std::array<std::uint8_t, kRecordSize> zero{};
    // The zero buffer is not the row's own image, so it is copied over it, which also clears bytes
    // that belong to no field.
    UnpackRecord(zero.data());
    // Needed after the unpack, which has just replaced the default class with the zero record's
    // value.
    messageClass = kDefaultMessageClass;
}

}  // namespace missivant
