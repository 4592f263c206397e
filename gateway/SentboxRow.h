// CSentboxRow: one message of Sent Items, packed to and from its 1968-byte record
// of sentbox_fs2.dat (layout: storage/SentboxRecord.h). Built by the send thread
// when a message is accepted, kept in the status index while its delivery report
// is awaited, read back by the sent-items manager and views. Value type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gateway/MessageRowBase.h"
#include "storage/SentboxRecord.h"

namespace missivant {

class CSentboxRow : public CMessageRowBase {
public:
    static constexpr std::size_t kRecordSize = SentboxRecord::kSize;
    static constexpr std::size_t GetRecordSize() { return kRecordSize; }

    // Fills the row's record image from the row (texts cut to their fields, marker
    // written at 1960; bytes that carry no field keep their values) and gives its
    // address.
    const std::uint8_t* PackRecord();
    // Sets every stored field and the record image from `image`; fields that the
    // record does not store keep their values.
    void UnpackRecord(const std::uint8_t* image);
    // Makes the row ready to be read again (used before a record is unpacked into it):
    // every field the record does not store gets a new row's value; the stored
    // fields and the image are left for UnpackRecord, which overwrites them all,
    // so the two together give a new row holding that record.
    void ResetForRead() { ResetBaseForRead(); }

    SentboxRecord ToRecord() const;
    void FromRecord(const SentboxRecord& record);
    const std::uint8_t* GetRecordImage() const { return image_.data(); }

    std::int32_t httpStatus = 0;  // of the send
    std::int32_t serviceReplyCode = 0;
    std::int32_t statusSummaryCode = 0;  // 0 awaiting a delivery report, 1..18 outcomes
    std::int32_t messageClass = 0;
    std::int64_t scheduledTime = 0;
    std::string fileBaseName;  // "msg_<id>" as stored
    std::string recipientsText;
    std::string groupsText;
    std::string reservedText;  // carried unchanged
    std::int32_t recipientCount = 0;
    std::int64_t nextStatusCheckTime = 0;  // when the delivery report is asked for next
    std::int32_t scheduledFlag = 0;
    std::int32_t allowConcatenation = 0;
    std::int32_t maximumPartCount = 0;

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

}  // namespace missivant
