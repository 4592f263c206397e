#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/TextCodec.h"

namespace missivant {
namespace {

TEST(TextCodec, NarrowFieldIsCutOnCharacterBoundary) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* stored;
    };
    const Case cases[] = {
        {"hello", 10, "hello"},
        {"hello", 5, "hell"},
        {"h\xC3\xA9llo", 3, "h"},                         // "é" would not fit whole in 2 bytes
        {"h\xC3\xA9llo", 4, "h\xC3\xA9"},                 // it fits in 3
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},  // "€€"
        {"", 4, ""},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 16> field;
        field.fill(0xAB);
        WriteNarrowField(field.data(), c.width, c.text);
        EXPECT_STREQ(reinterpret_cast<const char*>(field.data()), c.stored) << c.text << " / " << c.width;
        EXPECT_EQ(field[c.width], 0xAB) << "wrote past the field";
        EXPECT_EQ(ReadNarrowField(field.data(), c.width), c.stored);
    }
}

TEST(TextCodec, FieldWithoutNulStopsAtItsWidth) {
    const std::uint8_t field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ReadNarrowField(field, 3), "abc");
}

TEST(TextCodec, NonUtf8FieldIsReadAsWindows1252) {
    const std::uint8_t field[] = {'c', 0xE9, ' ', 0x80, ' ', 0x9C, 0};
    EXPECT_EQ(ReadNarrowField(field, sizeof field), "c\xC3\xA9 \xE2\x82\xAC \xC5\x93");
}

// Long fields are checked eight bytes at a time: a byte above 0x7F anywhere (in a
// whole word or in the tail) still decides between UTF-8 and Windows-1252.
TEST(TextCodec, HighBytesAfterLongAsciiRunsAreNoticed) {
    const struct {
        std::string raw, read;
    } cases[] = {
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdef\xE9", "0123456789abcdef\xC3\xA9"},
        {"01234567\xC3\xA9xyz", "01234567\xC3\xA9xyz"},
        {"0123456789\x80", "0123456789\xE2\x82\xAC"},
        {"\xE9" + std::string(20, 'a'), "\xC3\xA9" + std::string(20, 'a')},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> field(c.raw.begin(), c.raw.end());
        field.resize(field.size() + 5, 0);
        EXPECT_EQ(ReadNarrowField(field.data(), field.size()), c.read) << c.raw;
    }
}

// The field scan looks at sixteen bytes at a time: a NUL or a high byte on either
// side of a block boundary, a field with no NUL, and bytes after the NUL (never
// part of the text) must all read as the byte-by-byte rule says, into a string
// that held a longer text before.
TEST(TextCodec, AssignNarrowFieldReadsEveryLengthAndHighBytePosition) {
    for (std::size_t len = 0; len <= 40; ++len) {
        for (std::size_t highAt : {std::size_t{99}, std::size_t{0}, len / 2, len - 1}) {
            if (highAt != 99 && highAt >= len) continue;
            std::string raw(len, 'a');
            if (highAt != 99) raw[highAt] = '\xE9';  // not UTF-8: the field is Windows-1252
            const std::string want = highAt == 99 ? raw : Utf8FromWindows1252(raw);
            for (std::size_t width : {len, len + 1, std::size_t{48}}) {
                if (width == 0) continue;
                std::vector<std::uint8_t> field(width + 8, 0xE9);  // bytes past the field are not read
                std::memcpy(field.data(), raw.data(), len);
                if (len < width) field[len] = 0;
                std::string out(200, 'z');
                AssignNarrowField(out, field.data(), width);
                EXPECT_EQ(out, want) << "length " << len << ", high byte at " << highAt << ", width "
                                     << width;
                EXPECT_EQ(ReadNarrowField(field.data(), width), want);
            }
        }
    }
}

TEST(TextCodec, Windows1252RoundTrip) {
    EXPECT_EQ(Windows1252FromUtf8("\xE2\x82\xAC\xC3\xA9\xE2\x80\x9C"), "\x80\xE9\x93");
    EXPECT_EQ(Windows1252FromUtf8("\xE4\xB8\xAD"), "?");  // a CJK character has no byte
    EXPECT_EQ(Windows1252ByteOf(U'€'), 0x80);
    EXPECT_EQ(Windows1252ByteOf(U'ÿ'), 0xFF);
    EXPECT_EQ(Windows1252ByteOf(U'Ā'), -1);
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Windows1252FromUtf8(Utf8FromWindows1252(one)), one) << b;
    }
}

TEST(TextCodec, Utf16Conversions) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // Aé€😀
    const std::u16string wide = Utf16FromUtf8(text);
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(wide[3], 0xD83D);
    EXPECT_EQ(Utf8FromUtf16(wide), text);
    const std::string le = Utf16LeBytes(u"A\u20AC");
    EXPECT_EQ(le, std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Utf16FromLeBytes(le.data(), le.size()), u"A\u20AC");
    EXPECT_EQ(Utf16FromLeBytes("A\0B", 3), u"A");  // odd trailing byte ignored
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextCodec, Utf8Validation) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xC3\xA9"));
    EXPECT_FALSE(IsValidUtf8("\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_EQ(CutUtf8("ab\xC3\xA9", 3), "ab");
}

TEST(TextCodec, CutNeverStepsBackMoreThanOneCharacter) {
    const std::string pound = "\xC2\xA3";  // two bytes
    EXPECT_EQ(CutUtf8("a" + pound + pound, 4), "a" + pound);
    EXPECT_EQ(CutUtf8("\xF0\x9F\x98\x80x", 3), "");  // a 4-byte character does not fit in 3
    // Bytes that are not UTF-8 are no character to keep whole: a field of them keeps
    // its width instead of being emptied.
    const std::string stray(40, '\x92');
    EXPECT_EQ(CutUtf8(stray, 10).size(), 10u);
    EXPECT_EQ(CutUtf8("abc" + stray, 20).size(), 20u);
}

}  // namespace
}  // namespace missivant
