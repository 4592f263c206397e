// CInboxRow: one received message of the Inbox, packed to and from its 1368-byte
// record of inbox_fs2.dat (layout: storage/InboxRecord.h). Its UTF-16 text is
// derived from the UTF-8 text when the service reported encoding 16; an inbox row
// never reads a side file. Value type, copied freely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gateway/MessageRowBase.h"
#include "storage/InboxRecord.h"

namespace missivant {

class CInboxRow : public CMessageRowBase {
public:
    static constexpr std::size_t kRecordSize = InboxRecord::kSize;
    static constexpr std::size_t GetRecordSize() { return kRecordSize; }

    // When the encoding is 16 and no UTF-16 text is held, converts the message text;
    // on success the side-file flag is cleared and the Unicode flag set. The data
    // folder is not used.
    const std::u16string* GetUnicodeText(const std::string& dataFolder) override;

    // Fills the row's record image from the row (texts cut to their fields, marker
    // written; bytes that carry no field keep their values) and gives its address.
    const std::uint8_t* PackRecord();
    // Sets every stored field and the record image from `image`; fields that the
    // record does not store keep their values.
    void UnpackRecord(const std::uint8_t* image);
    // Makes the row ready to be read again (used before a record is unpacked into it):
    // every field the record does not store gets a new row's value; the stored
    // fields and the image are left for UnpackRecord, which overwrites them all,
    // so the two together give a new row holding that record.
    void ResetForRead() { ResetBaseForRead(); }

    InboxRecord ToRecord() const;
    void FromRecord(const InboxRecord& record);
    const std::uint8_t* GetRecordImage() const { return image_.data(); }

    std::string senderNumber;
    std::string receivingNumber;
    std::int32_t readFlag = 0;       // 1 = read
    std::int32_t encoding = 0;       // 7, 8 or 16, as the service reported it
    std::int32_t reservedValue = 0;  // carried unchanged

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

}  // namespace missivant
