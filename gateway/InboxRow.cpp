/*
 * Moves a received message between its fields and its record image, and makes its UTF-16 text on
 * demand. Packing goes through a temporary InboxRecord. Unpacking first copies the bytes into the
 * row's own image and then fills the fields from that copy.
 */
#include "gateway/InboxRow.h"

#include <cstring>

#include "platform/TextCodec.h"

namespace missivant {

const std::u16string* CInboxRow::GetUnicodeText(const std::string& /*dataFolder*/) {
    if (encoding == 16 && !HasUnicodeText()) {
        // An empty result is not stored and leaves both flags alone, so a later call tries the
        // conversion again.
        const std::u16string text = Utf16FromUtf8(messageText);
        if (!text.empty() && SetUnicodeText(text)) {
            sideFileFlag = 0;
            unicodeFlag = 1;
        }
    }
    return HeldUnicodeText();
}

InboxRecord CInboxRow::ToRecord() const {
    InboxRecord record;
    record.messageId = messageId;
    record.serverMessageId = serverMessageId;
    record.timeStamp = timeStamp;
    record.messageText = messageText;
    record.receivingNumber = receivingNumber;
    record.senderNumber = senderNumber;
    record.encoding = encoding;
    record.reservedValue = reservedValue;
    record.readFlag = readFlag;
    record.deletedFlag = deletedFlag;
    record.purgedFlag = purgedFlag;
    return record;
}

void CInboxRow::FromRecord(const InboxRecord& record) {
    messageId = record.messageId;
    serverMessageId = record.serverMessageId;
    timeStamp = record.timeStamp;
    messageText = record.messageText;
    receivingNumber = record.receivingNumber;
    senderNumber = record.senderNumber;
    encoding = record.encoding;
    reservedValue = record.reservedValue;
    readFlag = record.readFlag;
    deletedFlag = record.deletedFlag;
    purgedFlag = record.purgedFlag;
}

const std::uint8_t* CInboxRow::PackRecord() {
    ToRecord().Pack(image_.data());
    // The address points into this row: it dies with the row, and the next pack or unpack
    // overwrites its bytes.
    return image_.data();
}

void CInboxRow::UnpackRecord(const std::uint8_t* image) {
    // A caller may pass the row's own image back; memcpy must not get overlapping ranges, so the
    // copy is skipped then.
    if (image != image_.data()) std::memcpy(image_.data(), image, kRecordSize);
    InboxRecord::UnpackFields(image_.data(), *this);
}

}  // namespace missivant
