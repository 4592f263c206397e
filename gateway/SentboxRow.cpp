/*
 * Moves a sent row between its members, a plain SentboxRecord and the byte image kept inside the
 * row. Unpacking stores the whole image before reading the fields from it, and packing writes over
 * that same image, so bytes no field covers survive a read and rewrite.
 */
#include "gateway/SentboxRow.h"

#include <cstring>

namespace missivant {

// Must list the same fields as FromRecord; one missing here would be packed with the record's
// default value.
SentboxRecord CSentboxRow::ToRecord() const {
    SentboxRecord record;
    record.messageId = messageId;
    record.serverMessageId = serverMessageId;
    record.messageClass = messageClass;
    record.recipientsText = recipientsText;
    record.groupsText = groupsText;
    record.fileBaseName = fileBaseName;
    record.reservedText = reservedText;
    record.messageText = messageText;
    record.timeStamp = timeStamp;
    record.scheduledTime = scheduledTime;
    record.nextStatusCheckTime = nextStatusCheckTime;
    record.httpStatus = httpStatus;
    record.serviceReplyCode = serviceReplyCode;
    record.statusSummaryCode = statusSummaryCode;
    record.recipientCount = recipientCount;
    record.scheduledFlag = scheduledFlag;
    record.allowConcatenation = allowConcatenation;
    record.sideFileFlag = sideFileFlag;
    record.maximumPartCount = maximumPartCount;
    record.deletedFlag = deletedFlag;
    record.purgedFlag = purgedFlag;
    return record;
}

// The record position and the image are not touched, so GetRecordImage gives the old bytes until
// PackRecord runs.
void CSentboxRow::FromRecord(const SentboxRecord& record) {
    messageId = record.messageId;
    serverMessageId = record.serverMessageId;
    messageClass = record.messageClass;
    recipientsText = record.recipientsText;
    groupsText = record.groupsText;
    fileBaseName = record.fileBaseName;
    reservedText = record.reservedText;
    messageText = record.messageText;
    timeStamp = record.timeStamp;
    scheduledTime = record.scheduledTime;
    nextStatusCheckTime = record.nextStatusCheckTime;
    httpStatus = record.httpStatus;
    serviceReplyCode = record.serviceReplyCode;
    statusSummaryCode = record.statusSummaryCode;
    recipientCount = record.recipientCount;
    scheduledFlag = record.scheduledFlag;
    allowConcatenation = record.allowConcatenation;
    sideFileFlag = record.sideFileFlag;
    maximumPartCount = record.maximumPartCount;
    deletedFlag = record.deletedFlag;
    purgedFlag = record.purgedFlag;
}

// The address points into this row: it is valid only while the row lives, and the next pack or
// unpack changes the bytes.
const std::uint8_t* CSentboxRow::PackRecord() {
    ToRecord().Pack(image_.data());
    return image_.data();
}

void CSentboxRow::UnpackRecord(const std::uint8_t* image) {
    // A caller may pass the row's own image, and memcpy does not allow overlapping ranges.
    if (image != image_.data()) std::memcpy(image_.data(), image, kRecordSize);
    SentboxRecord::UnpackFields(image_.data(), *this);
}

}  // namespace missivant
