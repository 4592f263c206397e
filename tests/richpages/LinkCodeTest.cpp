/*
 * Checks that a number, a digit prefix and a position survive being packed into a short code and
 * unpacked again. Hand-worked codes pin the exact text, while edge cases and a long random run pin
 * the round trip and that different inputs give different codes. Bad input makes encoding throw,
 * whereas decoding a bad text returns an empty optional.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "richpages/LinkCode.h"

namespace missivant {
namespace {

TEST(LinkCodeTest, HandWorkedCodes) {
    struct Case {
        std::int32_t number;
        const char* prefix;
        int position;
        const char* code;
    };
    // The lead symbol counts the number's digits less one and the tail is the position less one:
    // 123 at position 2 gives the lead "2" and the tail "1" of "25d31".
    const Case cases[] = {
        {7, "", 1, "070"},            // one digit: the first symbol leads
        {123, "5", 2, "25d31"},       // 51 is over 26: single 5, then the pair 12
        {67, "12345", 1, "1de5760"},  // seven characters: the second exchange would pass the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeLinkCode(c.number, c.prefix, c.position), c.code) << c.number << " " << c.prefix;
        const auto parts = DecodeLinkCode(c.code);
        ASSERT_TRUE(parts.has_value()) << c.code;
        EXPECT_EQ(parts->number, c.number);
        EXPECT_EQ(parts->prefix, c.prefix);
        EXPECT_EQ(parts->position, c.position);
    }
}

TEST(LinkCodeTest, LeadAndTailSymbols) {
    // Ten digits give index 9. The prefix and number are joined into one run of digits, so this
    // count tells the decoder where the number begins.
    EXPECT_EQ(EncodeLinkCode(1234567890, "27821234567", 1).front(), kLinkCodeAlphabet[9]);
    EXPECT_EQ(EncodeLinkCode(5, "27821234567", 65).back(), kLinkCodeAlphabet[64]);
    const std::string a = EncodeLinkCode(4711, "27821234567", 4);
    const std::string b = EncodeLinkCode(4711, "27821234567", 5);
    // The position touches the last symbol alone; codes for the same prefix and number share
    // everything before it.
    EXPECT_EQ(a.substr(0, a.size() - 1), b.substr(0, b.size() - 1));
    EXPECT_NE(a.back(), b.back());
    EXPECT_EQ(a, EncodeLinkCode(4711, "27821234567", 4));
}

TEST(LinkCodeTest, EdgeCasesRoundTrip) {
    struct Case {
        std::int32_t number;
        std::string prefix;
        int position;
    };
    // Covers an empty prefix against "0", zeros that must come back as typed, the largest number,
    // and 26 and 27 on either side of the pair limit.
    const Case cases[] = {
        {0, "", 1},
        {0, "0", 65},
        {INT32_MAX, "", 65},
        {INT32_MAX, std::string(kLinkCodeSampleNumber), 1},
        {1, "0000000000", 2},
        {10, "100", 3},
        {26, "26", 4},
        {27, "27", 5},
        {100, "27820000000", 6},
        {5, "123", 7},         // seven characters after the prefix
        {55, "123456", 8},     // eight: the exchanges cancel
        {555, "123456", 9},    // nine
        {1234, "123456", 10},  // ten
        {99, "99999999999", 11},
        {2782, "2782278227", 12},
        {4477, "447700900123", 13},
    };
    for (const Case& c : cases) {
        const std::string code = EncodeLinkCode(c.number, c.prefix, c.position);
        const auto parts = DecodeLinkCode(code);
        ASSERT_TRUE(parts.has_value()) << code;
        EXPECT_EQ(*parts, (LinkCodeParts{c.prefix, c.number, c.position})) << code;
        for (char ch : code) EXPECT_NE(kLinkCodeAlphabet.find(ch), std::string_view::npos) << code;
    }
}

TEST(LinkCodeTest, SeededRunNeverCollides) {
    // The fixed seed repeats the same inputs on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<std::int32_t> number(0, INT32_MAX);
    std::uniform_int_distribution<int> smallNumber(0, 999);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(0, 13);
    std::uniform_int_distribution<int> position(1, 65);
    std::set<std::string> codes;
    std::set<std::tuple<std::string, std::int32_t, int>> inputs;
    for (int i = 0; i < 60000; ++i) {
        std::string prefix;
        const int n = length(rng);
        // For every third input the digits are 0 to 2, so two neighbours make at most 22 and can
        // form a pair; free digits often exceed 26.
        for (int k = 0; k < n; ++k)
            prefix += static_cast<char>('0' + (i % 3 == 0 ? digit(rng) % 3 : digit(rng)));
        const std::int32_t num = i % 2 ? number(rng) : smallNumber(rng);
        const int pos = position(rng);
        // A repeated input gives the same code again and would look like a collision, so it is
        // skipped.
        if (!inputs.emplace(prefix, num, pos).second) continue;
        const std::string code = EncodeLinkCode(num, prefix, pos);
        ASSERT_TRUE(codes.insert(code).second) << "shared code " << code;
        const auto parts = DecodeLinkCode(code);
        ASSERT_TRUE(parts.has_value()) << code;
        ASSERT_EQ(*parts, (LinkCodeParts{prefix, num, pos})) << code;
    }
}

TEST(LinkCodeTest, RefusedInputsAndTexts) {
    // 0 and 66 lie just outside the positions that one tail symbol can hold, 1 to 65.
    EXPECT_THROW(EncodeLinkCode(5, "27", 0), std::invalid_argument);
    EXPECT_THROW(EncodeLinkCode(5, "27", 66), std::invalid_argument);
    EXPECT_THROW(EncodeLinkCode(5, "+27", 1), std::invalid_argument);
    EXPECT_THROW(EncodeLinkCode(-5, "27", 1), std::invalid_argument);
    for (const char* text : {"", "ab", "0!0", "9x", "Z0Z0Z0Z0Z0Z0", "0000"}) {
        EXPECT_FALSE(DecodeLinkCode(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace missivant
