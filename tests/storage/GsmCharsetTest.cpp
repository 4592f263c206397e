#include <gtest/gtest.h>

#include <set>

#include "storage/GsmCharset.h"

namespace missivant {
namespace {

// The expected class of every code unit, written out from the character lists the
// service's length rules are based on (independently of the table in the code).
int ExpectedClass(unsigned c) {
    if (c == 0) return 0;
    static const std::set<unsigned> kGreek = {0x0393, 0x0394, 0x0398, 0x039B, 0x039E,
                                              0x03A0, 0x03A3, 0x03A6, 0x03A8, 0x03A9};
    if (kGreek.count(c)) return 3;
    static const std::set<unsigned> kExtension = {'[', '\\', ']', '^', '{', '|', '}', '~', 0x20AC};
    if (kExtension.count(c)) return 2;
    if (c == '\n' || c == '\r' || c == '_') return 1;
    if (c >= 0x20 && c <= 0x5A) return 1;
    if (c >= 0x61 && c <= 0x7A) return 1;
    static const std::set<unsigned> kLatin1 = {0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7,
                                               0xC9, 0xD1, 0xD6, 0xD8, 0xDC, 0xDF, 0xE0, 0xE4, 0xE5, 0xE6,
                                               0xE8, 0xE9, 0xEC, 0xF1, 0xF2, 0xF6, 0xF8, 0xF9, 0xFC};
    if (kLatin1.count(c)) return 1;
    return 4;
}

TEST(GsmCharset, EveryCodeUnitHasItsClass) {
    int counts[5] = {};
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const int got = GetGsmCharClass(static_cast<char16_t>(c));
        ASSERT_EQ(got, ExpectedClass(c)) << "code unit U+" << std::hex << c;
        ++counts[got];
    }
    // Basic set: LF and CR, space..Z (59), "_", a..z (26), 29 Latin-1 letters and signs.
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2 + (0x5A - 0x20 + 1) + 1 + 26 + 29);
    EXPECT_EQ(counts[2], 9);
    EXPECT_EQ(counts[3], 10);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3] + counts[4], 65536);
}

TEST(GsmCharset, NamedCases) {
    struct Case {
        char16_t c;
        GsmCharClass expected;
    } cases[] = {
        {u'@', kGsmBasic},
        {u'$', kGsmBasic},
        {u'\x20AC', kGsmExtension},
        {u'^', kGsmExtension},
        {u'\x0394', kGsmGreekCapital},
        {u'`', kGsmNotEncodable},
        {u'\f', kGsmNotEncodable},
        {u'\0', kGsmEndOfText},
        {u'\t', kGsmNotEncodable},
        {u'\x00E7', kGsmNotEncodable},  // c cedilla: only the capital is in the table
        {u'\x00C7', kGsmBasic},
        {u'\x03B1', kGsmNotEncodable},  // small alpha
        {u'\xD83D', kGsmNotEncodable},  // a surrogate half
    };
    for (const auto& c : cases) EXPECT_EQ(GetGsmCharClass(c.c), c.expected) << static_cast<int>(c.c);
}

}  // namespace
}  // namespace missivant
