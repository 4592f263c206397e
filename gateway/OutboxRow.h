// COutboxRow: one message of the Outbox or Drafts, packed to and from its
// 1976-byte record of outbox_fs2.dat (layout: storage/OutboxRecord.h). Built by the
// compose windows, copied into the send queue, read back by the outbox manager and
// views. Value type, copied freely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gateway/MessageRowBase.h"
#include "storage/OutboxRecord.h"

namespace missivant {

class COutboxRow : public CMessageRowBase {
public:
    static constexpr std::size_t kRecordSize = OutboxRecord::kSize;
    static constexpr std::size_t GetRecordSize() { return kRecordSize; }
    static constexpr std::int32_t kDefaultMessageClass = 2;

    // Fills the row's record image from the row (texts cut to their fields, marker
    // written; bytes that carry no field keep their values) and gives its address.
    const std::uint8_t* PackRecord();
    // Sets every stored field and the record image from `image`, the record position
    // to 0 and the signature flag from option bit 2; the allow-concatenation flag,
    // the maximum part count, the UTF-16 text and the Unicode flag keep their values.
    void UnpackRecord(const std::uint8_t* image);
    // Unpacks an all-zero record and sets the message class back to 2 (the UTF-16
    // text and the Unicode flag are left as they are).
    void Reset();
    // Makes the row ready to be read again (used before a record is unpacked into it):
    // every field the record does not store gets a new row's value; the stored
    // fields and the image are left for UnpackRecord, which overwrites them all,
    // so the two together give a new row holding that record.
    void ResetForRead();

    OutboxRecord ToRecord() const;
    void FromRecord(const OutboxRecord& record);
    const std::uint8_t* GetRecordImage() const { return image_.data(); }

    std::string recipientsText;         // the typed recipients
    std::int32_t batchFlag = 0;         // set: personalised texts in msg_<id>.btwc
    std::string fileBaseName;           // "msg_<id>" as stored
    std::int32_t draftFlag = 0;         // set: a draft, not queued
    std::string groupsText;             // the chosen group names
    std::int32_t attemptCount = 0;      // send attempts made
    std::int32_t sentFlag = 0;          // set when an attempt got HTTP status 200
    std::int32_t lastHttpStatus = 0;    // of the last attempt, 0 before any
    std::int32_t serviceReplyCode = 0;  // of the last attempt (0 and 1: accepted)
    std::int32_t scheduledFlag = 0;
    std::int64_t scheduledTime = 0;  // seconds since 1970 UTC
    std::string senderId;            // empty: the account default
    std::int32_t recipientCount = 0;
    std::int32_t allowConcatenation = 0;  // not stored
    std::int32_t maximumPartCount = 0;    // not stored
    std::int32_t messageClass = kDefaultMessageClass;
    std::string signatureText;
    std::int32_t signatureFlag = 0;  // derived from option bit 2 on unpack
    std::int32_t reservedValue = 0;  // carried unchanged

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

}  // namespace missivant
