// CBatchEntry and CBatchEntryW: one recipient of a personalised message, its number
// and its own text, as kept in the message's batch file msg_<id>.btwc (CBatchFile).
// Value types; the personalised compose windows write them, the send thread and the
// rich-message reports read them. A batch file holds entries of one form only.
//
// Narrow form, 1052 bytes:            Wide form (UTF-16LE), 2096 bytes:
// offset bytes  content               offset bytes  content
//      0    21  number, <= 19 bytes        0    42  number, <= 19 units, zero-terminated
//     21  1025  text, <= 1023 bytes       42  2050  text, <= 1023 units, zero-terminated
//   1046     2  padding (zero)          2092     4  marker 15769
//   1048     4  marker 15769
// Texts are cut on a character boundary (never inside a UTF-8 sequence or a
// surrogate pair); every byte after a terminator is zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace missivant {

class CBatchEntry {
public:
    static constexpr std::size_t kRecordSize = 1052;
    static constexpr std::size_t kMarkerOffset = 1048;
    static constexpr std::size_t kNumberAt = 0;
    static constexpr std::size_t kNumberWidth = 21;
    static constexpr std::size_t kTextAt = 21;
    static constexpr std::size_t kTextWidth = 1025;

    static constexpr std::size_t GetRecordSize() { return kRecordSize; }
    // Fills the image (number and text cut, marker) and gives its address.
    const std::uint8_t* ToRecord();
    // Takes number and text up to their NUL.
    void FromRecord(const std::uint8_t* image);

    std::string number;
    std::string text;

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

class CBatchEntryW {
public:
    static constexpr std::size_t kRecordSize = 2096;
    static constexpr std::size_t kMarkerOffset = 2092;
    static constexpr std::size_t kNumberAt = 0;
    static constexpr std::size_t kNumberWidth = 42;  // bytes: 21 UTF-16 units
    static constexpr std::size_t kTextAt = 42;
    static constexpr std::size_t kTextWidth = 2050;  // bytes: 1025 UTF-16 units

    static constexpr std::size_t GetRecordSize() { return kRecordSize; }
    const std::uint8_t* ToRecord();
    void FromRecord(const std::uint8_t* image);

    std::u16string number;
    std::u16string text;

private:
    std::array<std::uint8_t, kRecordSize> image_{};
};

}  // namespace missivant
