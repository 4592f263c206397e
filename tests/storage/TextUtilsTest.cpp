/*
 * Checks the text helpers of storage/TextUtils.h, mostly through tables of input and expected
 * output in which a failing row prints its input. The later tests format numbers, amounts and
 * dates, where the C library's time zone and locale could change the result. Both are settings of
 * the whole process, so LocaleAndZone pins them for the length of a test and puts them back.
 * FormatSamples is run once under the "C" locale and once under a German one, and the two sets of
 * texts must agree.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "storage/TextUtils.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// The result is digits only, country code first. A leading "+" or "00" says the code is already
// there; a trunk zero says it is not. For code 27, "027 123 4567" loses its zero and becomes
// 271234567, which begins with 27 by chance and still gets the code: 27271234567. With neither
// sign, digits that begin with the code are left alone. Input without usable digits gives an empty
// text, never the bare code: "0" and "+" both end up empty.
TEST(NormalizeMobileNumber, Table) {
    struct Case {
        // The code may be written with a "+", which is ignored. With an empty code nothing is put
        // in front, but the trunk zero is still dropped.
        const char* code;
        const char* number;
        const char* expected;
    } cases[] = {
        {"44", "07700 900123", "447700900123"},         // national with trunk zero and blanks
        {"44", "+44 (0) 7700 900123", "447700900123"},  // bracketed trunk zero
        {"44", "+44 (0)7700 900123", "447700900123"},
        {"44", "(07700) 900123", "447700900123"},
        {"44", "0044 7700 900123", "447700900123"},  // international "00" prefix: no code added
        {"44", "00 44 7700 900123", "447700900123"},
        {"44", "+1 212 555 0100", "12125550100"},  // "+": the number carries its own code
        {"44", "0012125550100", "12125550100"},
        {"44", "07700 900123.22", "447700900123"},  // a part after a full stop is dropped
        {"44", "7700 900123", "447700900123"},
        {"44", "447700900123", "447700900123"},  // already begins with the code
        {"44", "", ""},
        {"44", "abc", ""},
        {"44", "+", ""},
        {"44", "0", ""},
        {"44", ".123", ""},
        {"27", "082 123 4567", "27821234567"},
        {"27", "027 123 4567", "27271234567"},  // trunk zero: the code always goes in front
        {"27", "27821234567", "27821234567"},
        {"39", "3391234567", "393391234567"},
        {"39", "3931234567", "3931234567"},  // no trunk zero: "begins with the code" is trusted
        {"+44", "07700900123", "447700900123"},
        {"", "07700900123", "7700900123"},
        // Digits that are no number of the country but a valid international number
        // keep their own code; a valid national number still takes the code.
        {"44", "33612345678", "33612345678"},
        {"44", "2348031234567", "2348031234567"},
        {"44", "4520123456", "4520123456"},
        {"44", "7911 123456", "447911123456"},
        {"39", "33612345678", "3933612345678"},
        {"45", "20123456", "4520123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeMobileNumber(c.code, c.number), c.expected) << c.code << " / " << c.number;
}

TEST(TextUtils, DigitsOnlyAndContactId) {
    // The full stop ends the number, so "123" is lost here, while brackets, blanks and the hyphen
    // are merely skipped.
    EXPECT_EQ(DigitsOnly("+44 (0)7700-900.123"), "4407700900");
    EXPECT_EQ(DigitsOnly(""), "");
    // The id is the digit "1" followed by the last nine digits, read as a number. National and
    // international spellings of one number share those nine digits and so give the same id. The
    // leading 1 keeps zeros significant: "012" gives 1012, not 112. The largest result,
    // 1999999999, fits in 32 bits, and no digits at all give 1.
    struct Case {
        const char* number;
        std::uint32_t id;
    } cases[] = {
        {"07700900123", 1700900123u},
        {"+447700900123", 1700900123u},
        {"447700900123", 1700900123u},
        {"12.345", 112u},
        {"", 1u},
        {"no digits", 1u},
        {"1234567890123", 1567890123u},
        {"012", 1012u},
        {"999999999", 1999999999u},
    };
    for (const auto& c : cases) EXPECT_EQ(ContactIdFromNumber(c.number), c.id) << c.number;
}

TEST(GetKeyValue, Table) {
    // A key counts only where a pair can start, and blanks around it are allowed, while blanks in
    // the value are kept. A quote at the start of a value is part of it, but a later one ends it,
    // as the two link rows show. An empty result can mean a missing key, a key without "=" or an
    // empty value; the caller cannot tell which.
    struct Case {
        const char* text;
        const char* key;
        const char* separator;
        // Some literals below are split in two because a hex escape takes in the hex digits that
        // follow it: "\x84bc" would be read as a single character.
        const char* expected;
    } cases[] = {
        {"a=1;B=2;", "b", ";", "2"},
        {"a=1;b=2", "b", ";", "2"},    // the last pair needs no trailing separator
        {"ab=1;b=2;", "b", ";", "2"},  // no match inside a longer key
        {"DRIVERID=25;ID=7", "id", ";", "7"},
        {"driverid=25", "id", ";", ""},
        {"a=b=1;b=2", "b", ";", "2"},  // no match inside a value
        {"DSN=MyDb;UID=Ann;PWD=Secret", "uid", ";", "Ann"},
        {"DSN=MyDb; UID = Ann ;", "UID", ";", " Ann "},
        {"a=1;b=2", "b", "", "2"},  // empty separator means ";"
        {"x=1&av=2&af=3", "af", "&", "3"},
        {"x=1&av=2&af=3", "av", "&", "2"},
        {"<a href=\"mailto:ann@example.com?subject=Hello\">", "href", "?", "\"mailto:ann@example.com"},
        {"<a href=\"mailto:ann@example.com?subject=Hello\">", "subject", ";", "Hello"},  // up to the quote
        {"key", "key", ";", ""},
        {"key;", "key", ";", ""},
        {"a=1", "", ";", ""},
        {"a=", "a", ";", ""},
        {"\xC3\x84"
         "bc=1;x=2",
         "\xC3\xA4"
         "BC",
         ";", "1"},  // case-insensitive beyond ASCII
        {"Name=Ann Smith;Town=Bath", "name", ";", "Ann Smith"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyValue(c.text, c.key, c.separator), c.expected) << c.text << " / " << c.key;
}

TEST(EscapeForExport, Table) {
    struct Case {
        // A std::string and not a plain pointer, because one row holds a zero byte in the middle,
        // which must come out as "%00".
        std::string in;
        std::string expected;
    } cases[] = {
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {"<b>&", "&lt;b&gt;&amp;"},
        {"\xE9", "%e9"},                // a byte of value 233
        {"caf\xC3\xA9", "caf%e9"},      // "é" in UTF-8: its Windows-1252 byte
        {"\xE4\xB8\xAD", "%e4%b8%ad"},  // no Windows-1252 byte: its UTF-8 bytes
        {"\xE2\x82\xAC"
         "5",
         "%805"},  // euro sign: Windows-1252 byte 0x80
        {"{|}~", "%7b%7c%7d%7e"},
        {"100% z", "100% z"},  // "%" itself stays
        {std::string("\x01\x7F\0x", 4), "%01%7f%00x"},
        {"A\\B", "A\\B"},
        {"", ""},
        {"Hello, World!", "Hello, World!"},
    };
    for (const auto& c : cases) {
        // The function changes its argument, so it gets a copy and the table row stays intact for
        // the message.
        std::string text = c.in;
        EscapeForExport(text);
        EXPECT_EQ(text, c.expected) << c.in;
    }
}

TEST(TextUtils, EscapeHtmlShowsTextAsItStands) {
    EXPECT_EQ(EscapeHtml("Tom & \"Jerry\" <b>'s</b>"), "Tom &amp; &quot;Jerry&quot; &lt;b&gt;&#39;s&lt;/b&gt;");
    // The input is taken as plain text, so an entity in it is escaped again. Escaping must
    // therefore happen once for each text; a second pass would show the reader "&amp;" for "&".
    EXPECT_EQ(EscapeHtml("café &amp;"), "café &amp;amp;");
    EXPECT_EQ(EscapeHtml(""), "");
}

// The search goes on behind the inserted text. If it started again inside it, replacing "x" by
// "xx" would find a new "x" each time and never end. An empty pattern, which would match at every
// position, is ruled out for the same reason.
TEST(TextUtils, ReplaceAllTable) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "aa", "b", "ba"},          // left to right, no overlap
        {"xy", "x", "xx", "xxy"},          // what was put in is not searched again
        {"text", "", "z", "text"},         // an empty pattern changes nothing
        {"none here", "?", "!", "none here"},
        {"_ROW1_ and _ROW1_", "_ROW1_", "", " and "},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    }
}

TEST(TextUtils, FindNoCase) {
    EXPECT_EQ(FindNoCase("Hello World", "WORLD", 0), 6);
    EXPECT_EQ(FindNoCase("Hello World", "world", 6), 6);
    EXPECT_EQ(FindNoCase("Hello World", "world", 7), -1);
    // A negative start is refused and not treated as 0.
    EXPECT_EQ(FindNoCase("Hello World", "o", -1), -1);
    // The text has 11 bytes, so 12 lies past its end, and even an empty pattern is not found
    // there.
    EXPECT_EQ(FindNoCase("Hello World", "", 12), -1);
    EXPECT_EQ(FindNoCase("Hello World", "xyz", 0), -1);
    // Byte offsets of the original text, with capitals beyond ASCII.
    EXPECT_EQ(FindNoCase("\xC3\x84\xC3\x96\xC3\x9C Stra\xC3\x9F"
                         "e",
                         "\xC3\xB6\xC3\xBC", 0),
              2);
    EXPECT_EQ(FindNoCase("\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB2\xCE\xB3", 0), 2);          // Greek
    EXPECT_EQ(FindNoCase("\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80", 0), 0);  // Cyrillic
    // The letters keep their length in bytes, and the last byte, which is not valid UTF-8, passes
    // through unchanged.
    EXPECT_EQ(LowerCaseUtf8("\xC4\x8C\xC5\x81\xC3\x98X\xFF"), "\xC4\x8D\xC5\x82\xC3\xB8x\xFF");
}

TEST(TextUtils, SmallTextHelpers) {
    // Blanks at the ends go, each blank inside becomes one underscore, and capitals become small.
    // Two blanks give two underscores, and a text of blanks gives an empty identifier.
    EXPECT_EQ(MakeIdentifier("  Custom 1 "), "custom_1");
    EXPECT_EQ(MakeIdentifier("Mobile  No"), "mobile__no");
    EXPECT_EQ(MakeIdentifier("   "), "");

    // Empty text passes, so a caller that needs a name has to test for that itself. Letters beyond
    // ASCII do not pass.
    EXPECT_TRUE(IsAlnumOrSpace(""));
    EXPECT_TRUE(IsAlnumOrSpace("my contacts 2"));
    EXPECT_FALSE(IsAlnumOrSpace("my_contacts"));
    EXPECT_FALSE(IsAlnumOrSpace("caf\xC3\xA9"));

    EXPECT_EQ(ExtractBetween("a[bc]d", '[', ']'), "bc");
    EXPECT_EQ(ExtractBetween("a[]d", '[', ']'), "");
    EXPECT_EQ(ExtractBetween("abc", '[', ']'), "");
    EXPECT_EQ(ExtractBetween("a]b[c", '[', ']'), "");
    // The first closing mark after the first opening one ends the text; nesting is not counted.
    EXPECT_EQ(ExtractBetween("(a(b)c)", '(', ')'), "a(b");

    EXPECT_EQ(ExtractElementText("<a href=x>Link</a>"), "Link");
    EXPECT_EQ(ExtractElementText("Text</b>"), "Text");
    EXPECT_EQ(ExtractElementText("</a>"), "");
    EXPECT_EQ(ExtractElementText("no end"), "");
    // The text runs back from the first "</" to the nearest ">" before it, so the innermost
    // element wins. Without a ">" it starts at the beginning, and without "</" there is none.
    EXPECT_EQ(ExtractElementText("<b>x<i>y</i></b>"), "y");

    // Each UTF-16 unit is written as an unsigned decimal, plain ASCII included. The "?" is what an
    // RTF reader that does not know the escape shows instead.
    EXPECT_EQ(EscapeRtfUnicode(u"A\u00e9\uffff"), "\\u65?\\u233?\\u65535?");
    EXPECT_EQ(EscapeRtfUnicode(u""), "");

    EXPECT_TRUE(IsValidEmail("a@b.c"));
    // Only the presence of the two characters is looked at, not their order or what stands around
    // them.
    EXPECT_TRUE(IsValidEmail(".@"));
    EXPECT_FALSE(IsValidEmail("ab.c"));
    EXPECT_FALSE(IsValidEmail(""));

    // True for an empty text, so test for emptiness before converting to a number.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12 3"));
    EXPECT_FALSE(IsAllDigits("+123"));

    std::string path;
    // False means the path is empty. True does not say that something was removed: a path with no
    // slash at its end gives true as well, and the root stays "/" because stripping it would leave
    // no path.
    EXPECT_FALSE(StripTrailingBackslash(path));
    path = "/home/ann/";
    EXPECT_TRUE(StripTrailingBackslash(path));
    EXPECT_EQ(path, "/home/ann");
    EXPECT_TRUE(StripTrailingBackslash(path));
    EXPECT_EQ(path, "/home/ann");
    path = "/";
    EXPECT_TRUE(StripTrailingBackslash(path));
    EXPECT_EQ(path, "/");

    EXPECT_EQ(LoadStringOrDefault(25005), "Missivant");
    // An unknown id gives this fixed text, not an empty one or an error.
    EXPECT_EQ(LoadStringOrDefault(1), "unable to load string");

    EXPECT_EQ(TrimBlanks(" \t a b \r\n"), "a b");
    EXPECT_EQ(FormatInt(-42), "-42");
    // The largest 32-bit value; passed through a signed type of that size it would print as -1.
    EXPECT_EQ(FormatULong(4294967295ul), "4294967295");
}

// Pins TZ and the C library's locale for one test and restores both.
class LocaleAndZone {
public:
    explicit LocaleAndZone(const char* tz) {
        // Copied at once, since the pointer may no longer be valid after setenv. The flag beside
        // it tells an unset variable from an empty one, so that the destructor can restore either.
        if (const char* old = std::getenv("TZ")) oldTz_ = old;
        hadTz_ = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
        // A null locale only asks for the current one. The answer is copied because a later
        // setlocale call may overwrite it.
        oldLocale_ = std::setlocale(LC_ALL, nullptr);
    }
    ~LocaleAndZone() {
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library must be told to read TZ again, or it could go on with the pinned zone.
        tzset();
        std::setlocale(LC_ALL, oldLocale_.c_str());
    }
    // Switches to German (decimal comma, "." for thousands). When the machine has
    // no such locale, one is built from the C library's sources into a temporary
    // folder. False when neither works.
    bool UseGerman() {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + (dir_.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        // Needed only while the locale is loaded. Once setlocale has succeeded the locale stays in
        // effect, so the variable is removed again and does not reach later tests.
        setenv("LOCPATH", dir_.path().c_str(), 1);
        const bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        return ok;
    }

private:
    // Holds a locale built by UseGerman. Members are destroyed after the destructor's body, so the
    // old locale is back before this folder goes.
    test::TempDir dir_;
    std::string oldTz_;
    bool hadTz_ = false;
    std::string oldLocale_;
};

struct Texts {
    std::string grouped, amount, small, negative, rounded, date, since2000, since2000Text;
};

Texts FormatSamples() {
    // 2024-07-01 12:00:00 UTC is 14:00:00 summer time in central Europe.
    const std::int64_t t = 1719835200;
    // The values are matched to the fields of Texts by position, so both lists must keep the same
    // order. 946681200 is midnight on 1 January 2000 in the zone one hour ahead of UTC.
    return {FormatNumberGrouped(1234567),
            FormatAmount(1234.5f),
            FormatAmount(0.5f),
            FormatAmount(-2.5f),
            FormatAmount(0.125f),
            FormatDateTime(t),
            std::to_string(GetSecondsSince2000(946681200)),
            FormatSecondsSince2000(946681200 + 90)};
}

TEST(TextUtils, NumbersAmountsAndDatesIgnoreTheLocale) {
    // The zone is spelled out as a POSIX rule, so no zone database is needed. The sign is reversed
    // there: "-1" means one hour ahead of UTC, and summer time adds another.
    LocaleAndZone pin("CET-1CEST,M3.5.0,M10.5.0/3");
    std::setlocale(LC_ALL, "C");
    const Texts c = FormatSamples();
    EXPECT_EQ(c.grouped, "1,234,567");
    EXPECT_EQ(c.amount, "1,234.50");
    EXPECT_EQ(c.small, "0.50");
    EXPECT_EQ(c.negative, "(2.50)");
    // 0.125 is exact in binary, a true tie. It goes up to 0.13, where printf with two decimals
    // would usually give 0.12.
    EXPECT_EQ(c.rounded, "0.13");
    EXPECT_EQ(c.date, "2024/07/01 14:00:00");
    EXPECT_EQ(c.since2000, "0");  // 2000-01-01 00:00 local time is 1999-12-31 23:00 UTC
    EXPECT_EQ(c.since2000Text, "90");

    if (!pin.UseGerman()) GTEST_SKIP() << "no German locale on this machine";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    // Without this check the comparisons below could pass simply because the locale never changed.
    ASSERT_STREQ(buf, "1,5") << "the German locale is not in effect";
    const Texts de = FormatSamples();
    EXPECT_EQ(de.grouped, c.grouped);
    EXPECT_EQ(de.amount, c.amount);
    EXPECT_EQ(de.small, c.small);
    EXPECT_EQ(de.negative, c.negative);
    EXPECT_EQ(de.rounded, c.rounded);
    EXPECT_EQ(de.date, c.date);
    EXPECT_EQ(de.since2000, c.since2000);
    EXPECT_EQ(de.since2000Text, c.since2000Text);
}

TEST(TextUtils, FormatNumberGroupedTable) {
    struct Case {
        std::uint32_t n;
        const char* expected;
    } cases[] = {
        {0, "0"},          {999, "999"},        {1000, "1,000"},        {15000, "15,000"},
        {20000, "20,000"}, {123456, "123,456"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
    for (const auto& c : cases) EXPECT_EQ(FormatNumberGrouped(c.n), c.expected) << c.n;
}

// Rounding comes before grouping and before the sign is chosen. So 999.999 becomes 1,000.00 with
// its comma, and -0.001 becomes plain 0.00 without the brackets of a negative amount.
TEST(TextUtils, FormatAmountTable) {
    struct Case {
        float amount;
        const char* expected;
    } cases[] = {
        {0.5f, "0.50"},     {1234.5f, "1,234.50"}, {0.0f, "0.00"},         {0.125f, "0.13"},
        {12.345f, "12.35"}, {99.995f, "100.00"},   {999.999f, "1,000.00"}, {1000000.0f, "1,000,000.00"},
        {-2.5f, "(2.50)"},  {-0.001f, "0.00"},     {0.004f, "0.00"},       {7.0f, "7.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAmount(c.amount), c.expected) << c.amount;
}

// The count starts at local midnight, so in this zone zero is 946684800, which is 3600 more than
// in the central European test. Earlier times give negative counts.
TEST(TextUtils, DateTextsFollowTheLocalZone) {
    LocaleAndZone pin("UTC0");
    EXPECT_EQ(FormatDateTime(0), "1970/01/01 00:00:00");
    EXPECT_EQ(FormatDateTime(946684800), "2000/01/01 00:00:00");
    EXPECT_EQ(GetSecondsSince2000(946684800), 0);
    EXPECT_EQ(GetSecondsSince2000(946684800 + 86400), 86400);
    EXPECT_EQ(GetSecondsSince2000(946684800 - 1), -1);
    EXPECT_EQ(FormatSecondsSince2000(946684800 + 3600), "3600");
}

}  // namespace
}  // namespace missivant
