/*
 * Pins down the escaped text produced by two SMS text encoders, a form-value encoder, a UTF-16 hex
 * encoder and an in-place URL encoder and decoder. The SMS encoders append to the caller's string
 * and return false for empty text, so two small helpers start them on a fresh string and hand the
 * result to tables of expected output. Two sweeps over the non-zero 16-bit code units outside the
 * surrogate range then check the shape of the escapes and their agreement with GetGsmCharClass and
 * Windows1252ByteOf.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "gateway/UrlEncoding.h"
#include "platform/TextCodec.h"
#include "storage/GsmCharset.h"

namespace missivant {
namespace {

// A false return is recorded as a failure here, so empty text cannot go through this helper; the
// tests of that case call the encoder directly.
std::string Gsm(std::string_view text, bool quote = false) {
    std::string out;
    EXPECT_TRUE(UrlEncodeGsm(text, out, quote));
    return out;
}

std::string GsmWide(std::u16string_view text, bool quote = false) {
    std::string out;
    EXPECT_TRUE(UrlEncodeGsmWide(text, out, quote));
    return out;
}

TEST(UrlEncodeGsm, EncodesCodePageBytesForTheGsmAlphabet) {
    struct Case {
        const char* text;
        bool quote;
        const char* encoded;
    };
    // A GSM extension character becomes two escapes, BB and then its code in the extension table:
    // '[' gives %BB%3C and the euro sign %BB%65. A backslash is itself such a character, which is
    // why the quote flag puts %BB%2F in front of a bare quote.
    const Case cases[] = {
        {"a[b\xE2\x82\xAC", false, "a%BB%3Cb%BB%65"},  // "a[b€"
        {"a b", false, "a%20b"},
        {"a\r\nb", false, "a%0ab"},        // CR dropped, LF kept
        {"caf\xC3\xA9", false, "caf%e9"},  // "café": Windows-1252 byte E9
        {"^{}\\[~]|", false, "%BB%14%BB%28%BB%29%BB%2F%BB%3C%BB%3D%BB%3E%BB%40"},
        {"Az09", false, "Az09"},
        {"@$_", false, "%40%24%5f"},
        {"say \"hi\"", false, "say%20%22hi%22"},
        {"say \"hi\"", true, "say%20%BB%2F%22hi%BB%2F%22"},  // backslash first, then encoded
        {"\xE2\x80\xA6", false, "%85"},                      // "…" is byte 85 of the code page
        {"\xCE\x94", false, "%d0"},                          // a Greek capital (Delta) has no code-page byte
        {"\xE4\xB8\xAD", false, "%3f"},                      // a character neither can carry
        {"x\xE9y", false, "x%e9y"},                          // a stray Windows-1252 byte (old profile)
    };
    for (const auto& c : cases) EXPECT_EQ(Gsm(c.text, c.quote), c.encoded) << c.text;
}

TEST(UrlEncodeGsm, NulByteIsEscapedAndEmptyTextFails) {
    EXPECT_EQ(Gsm(std::string_view("a\0b", 3)), "a%00b");
    std::string out = "keep";
    EXPECT_FALSE(UrlEncodeGsm("", out, false));
    EXPECT_EQ(out, "keep");
}

TEST(UrlEncodeGsm, AppendsToTheOutput) {
    std::string out = "message=";
    ASSERT_TRUE(UrlEncodeGsm("Hi 5", out, false));
    EXPECT_EQ(out, "message=Hi%205");
}

TEST(UrlEncodeGsmWide, EncodesCodeUnitsAndNeverWritesLongEscapes) {
    struct Case {
        std::u16string text;
        bool quote;
        const char* encoded;
    };
    // The quote flag acts differently here than in UrlEncodeGsm: the added backslash stays bare,
    // where the narrow encoder writes %BB%2F.
    const Case cases[] = {
        {u"a[b\u20AC", false, "a%BB%3Cb%BB%65"},
        {u"caf\u00E9 x", false, "caf%e9%20x"},
        {u"^{", false, "%BB%14%BB%28"},
        {u"a\r\nb", false, "a%0ab"},
        {u"\"q\"", false, "\"q\""},     // the quote passes unencoded
        {u"\"q\"", true, "\\\"q\\\""},  // with the flag: backslash and quote, unencoded
        {u"\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A6\u03A8\u03A9", false,
         "%ac%d0%d4%c2%b1%ba%ca%de%dd%db"},
        {u"\u03B1", false, "%3f"},      // a small Greek letter: not in GSM
        {u"\u4E2D", false, "%3f"},      // never "%4e2d"
        {u"\u2026", false, "%85"},      // Windows-1252 has it
        {u"\U0001F600", false, "%3f"},  // one substitute for a surrogate pair
        {u"\u0080", false, "%80"},      // the C1 control is not the euro sign
        {std::u16string(u"a\0b", 3), false, "a%00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(GsmWide(c.text, c.quote), c.encoded);
}

TEST(UrlEncodeGsmWide, EveryCodeUnitGivesAtMostTwoHexDigitsPerEscape) {
    // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop; a char16_t
    // would wrap to 0 after 0xFFFF.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u16string text(1, static_cast<char16_t>(c));
        std::string out;
        ASSERT_TRUE(UrlEncodeGsmWide(text, out, false));
        // Either the character itself, nothing (CR), one escape, or the extension pair.
        const bool ok = out.empty() || out.size() == 1 || out.size() == 3 ||
                        (out.size() == 6 && out.rfind("%BB%", 0) == 0);
        ASSERT_TRUE(ok) << std::hex << static_cast<unsigned>(c) << " -> " << out;
    }
    std::string out;
    EXPECT_FALSE(UrlEncodeGsmWide(u"", out, true));
    EXPECT_TRUE(out.empty());
}

TEST(UrlEncodeGsmWide, FollowsTheGsmClassOfEveryCodeUnit) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const auto unit = static_cast<char16_t>(c);
        std::string out;
        ASSERT_TRUE(UrlEncodeGsmWide(std::u16string(1, unit), out, false));
        switch (GetGsmCharClass(unit)) {
            case kGsmExtension:
                EXPECT_EQ(out.rfind("%BB%", 0), 0u) << std::hex << static_cast<unsigned>(c);
                break;
            case kGsmGreekCapital:
                EXPECT_EQ(out.size(), 3u) << std::hex << static_cast<unsigned>(c);
                // 3f is the code of '?', so a Greek capital must have a byte of its own and not
                // the substitute.
                EXPECT_NE(out, "%3f");
                break;
            case kGsmNotEncodable:
                if (c > 0xFF) {
                    // A negative result means that the code page has no byte for the character,
                    // and then '?' is expected: U+2026 has byte 85 and gives %85, U+4E2D has none
                    // and gives %3f.
                    const int b = Windows1252ByteOf(c);
                    char expected[16];
                    std::snprintf(expected, sizeof expected, "%%%02x", b >= 0 ? b : '?');
                    EXPECT_EQ(out, expected) << std::hex << static_cast<unsigned>(c);
                }
                break;
            default:
                break;
        }
    }
}

TEST(HexEncodeUtf16, FourLowerCaseDigitsPerCodeUnitWithoutCarriageReturns) {
    std::string out;
    // Six code units go in and five groups of four digits come out, as the CR (000d) leaves no
    // trace.
    ASSERT_TRUE(HexEncodeUtf16(u"Hi\r\n\u20AC\u4E2D", out));
    EXPECT_EQ(out, "00480069000a20ac4e2d");
    std::string none;
    EXPECT_FALSE(HexEncodeUtf16(u"", none));
}

TEST(FormEncodeValue, LettersAndDigitsStayEverythingElseIsEscaped) {
    EXPECT_EQ(FormEncodeValue("27821234567"), "27821234567");
    EXPECT_EQ(FormEncodeValue("ACME"), "ACME");
    // Escaping & and = keeps this text one value; left bare, they would start a second parameter.
    EXPECT_EQ(FormEncodeValue("X&msg_class=0"), "X%26msg%5Fclass%3D0");
    EXPECT_EQ(FormEncodeValue("+27 82"), "%2B27%2082");
    EXPECT_EQ(FormEncodeValue("v%20"), "v%2520");
    EXPECT_EQ(FormEncodeValue("Caf\xC3\xA9"), "Caf%E9");
    EXPECT_EQ(FormEncodeValue(""), "");
}

TEST(EncodeUrl, EncodesUnsafeCharactersAndPercentSigns) {
    std::string text = "http://h/a b?x=1%&y=<\xC3\xA9>";
    EXPECT_TRUE(EncodeUrl(text));
    // The accented letter is escaped as its two UTF-8 bytes, where FormEncodeValue writes the
    // single byte E9, and the bare % becomes %25 so that decoding restores it.
    EXPECT_EQ(text, "http://h/a%20b?x=1%25&y=%3C%C3%A9%3E");
    EXPECT_TRUE(DecodeUrl(text));
    EXPECT_EQ(text, "http://h/a b?x=1%&y=<\xC3\xA9>");
}

TEST(DecodeUrl, LeavesBrokenEscapesAsTheyAre) {
    std::string text = "a%2Fb%zz%4";
    EXPECT_TRUE(DecodeUrl(text));
    EXPECT_EQ(text, "a/b%zz%4");
}

}  // namespace
}  // namespace missivant
