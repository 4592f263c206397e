// CRecipientRecord: one recipient of a message with its delivery status, as kept in
// the message's recipient file msg_<id>.rlst (CRecipientFile). Value type; the
// compose windows create them, the delivery-report reader rewrites their status.
//
// Record, 36 bytes, little-endian:
// offset bytes type   content
//      0     4 int32  recipient key (the recipient's contact id)
//      4    24 char   mobile number, NUL-terminated, at most 19 bytes
//     28     4 int32  delivery status (-1 until the service reports one)
//     32     4 int32  marker 15769
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace missivant {

class CRecipientRecord {
public:
    static constexpr std::size_t kRecordSize = 36;
    static constexpr std::size_t kMarkerOffset = 32;
    static constexpr std::size_t kKeyAt = 0;
    static constexpr std::size_t kNumberAt = 4;
    static constexpr std::size_t kNumberWidth = 24;
    static constexpr std::size_t kNumberCopy = 20;  // at most 19 bytes and the NUL
    static constexpr std::size_t kStatusAt = 28;

    static constexpr std::size_t GetRecordSize() { return kRecordSize; }

    // Fills the record image (zeroed first: the bytes after the number's NUL are
    // zero) and gives its address.
    const std::uint8_t* ToRecord();
    // Sets key, number and status from a record image.
    void FromRecord(const std::uint8_t* image);

    std::int32_t position = 0;  // byte offset of the record, set by the reads
    std::int32_t key = 0;
    std::int32_t status = -1;
    std::string number;

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

}  // namespace missivant
