// Golden record images for layout tests: an image is built byte by byte at
// literal offsets, independently of the codec under test, and compared with what
// the codec wrote, reporting the offsets that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace missivant::test {

class ByteImage {
public:
    ByteImage(std::size_t size, std::uint8_t fill) : bytes_(size, fill) {}

    ByteImage& Le32(std::size_t offset, std::uint32_t value) { return LeN(offset, value, 4); }
    ByteImage& Le64(std::size_t offset, std::uint64_t value) { return LeN(offset, value, 8); }
    ByteImage& Le16(std::size_t offset, std::uint16_t value) { return LeN(offset, value, 2); }
    // The bytes of `text` followed by one NUL.
    ByteImage& Text(std::size_t offset, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_.at(offset + i) = static_cast<std::uint8_t>(text[i]);
        bytes_.at(offset + text.size()) = 0;
        return *this;
    }
    // UTF-16LE units of `text` followed by one zero unit.
    ByteImage& Wide(std::size_t offset, std::u16string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) Le16(offset + 2 * i, text[i]);
        return Le16(offset + 2 * text.size(), 0);
    }
    ByteImage& Fill(std::size_t offset, std::size_t count, std::uint8_t value) {
        for (std::size_t i = 0; i < count; ++i) bytes_.at(offset + i) = value;
        return *this;
    }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    ByteImage& LeN(std::size_t offset, std::uint64_t value, int n) {
        for (int i = 0; i < n; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// Passes when the first `expected.size()` bytes at `actual` equal `expected`;
// otherwise lists the first differing offsets.
inline ::testing::AssertionResult SameBytes(const std::uint8_t* actual, const ByteImage& expected) {
    std::ostringstream diff;
    int shown = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] == expected.data()[i]) continue;
        ++count;
        if (shown++ < 12)
            diff << "\n  offset " << i << ": got " << int(actual[i]) << ", want " << int(expected.data()[i]);
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " bytes differ" << diff.str();
}

}  // namespace missivant::test
