/*
 * Checks the readers that pick the text of a tag out of an XML string and turn it into a number, a
 * bool or a local time. Some forms take a position that moves on after a hit, so repeated calls
 * walk through equal tags in order. Unusable input gives an empty text, 0 or false rather than an
 * error. The last test compares a date parser object with the plain parsing function while the
 * time zone of the whole process is switched, which is why that zone is put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "gateway/GatewayTestSupport.h"
#include "gateway/XmlText.h"
#include "platform/Clock.h"

namespace missivant {
namespace {

TEST(XmlFindTagText, FindsTagsFromTheRunningPosition) {
    const std::string xml = "<r><id>7</id><msg>a &amp; b</msg><id>8</id></r>";
    int pos = 0;
    EXPECT_EQ(XmlFindTagText(xml, "id", pos), "7");
    // After a hit the position is one past the "<" of the closing tag: here "</id>" starts at 8,
    // so it becomes 9. The next search can then not find the same pair again.
    EXPECT_EQ(pos, static_cast<int>(xml.find("</id>")) + 1);
    EXPECT_EQ(XmlFindTagText(xml, "msg", pos), "a &amp; b");  // characters as sent
    EXPECT_EQ(XmlFindTagText(xml, "id", pos), "8");
    const int end = pos;
    EXPECT_EQ(XmlFindTagText(xml, "id", pos), "");
    // A miss leaves the position alone, so a caller can go on to look for another tag from the
    // same place.
    EXPECT_EQ(pos, end);
}

TEST(XmlFindTagText, MissingOrMisorderedTagsLeaveThePosition) {
    struct Case {
        const char* xml;
        int pos;
    };
    const Case cases[] = {
        {"abc</id>", 0},     // only a closing tag
        {"<id>abc", 0},      // only an opening tag
        {"</id><id>", 0},    // closing tag first
        {"<ID>1</ID>", 0},   // case matters
        {"<id>1</id>", 10},  // position at the end
        {"<id>1</id>", -3},  // position before the start
    };
    // The position is copied for each row, since the call may change it and the row's own value is
    // needed for the comparison.
    for (const auto& c : cases) {
        int pos = c.pos;
        EXPECT_EQ(XmlFindTagText(c.xml, "id", pos), "") << c.xml;
        EXPECT_EQ(pos, c.pos) << c.xml;
    }
    int pos = 0;
    EXPECT_EQ(XmlFindTagText("<id></id>", "id", pos), "");
    // An empty tag also returns "", but it counts as found: the closing tag starts at 4, so the
    // position moves to 5. The position is what tells this from a missing tag.
    EXPECT_EQ(pos, 5);
}

TEST(XmlGetTag, TypedReadersInBothForms) {
    const std::string xml = "<n>42</n><b>TRUE</b><z>0</z><p>3</p><x>abc</x>";
    EXPECT_EQ(XmlGetTagText(xml, "x"), "abc");
    // Text that is no number and a missing tag both give 0, so the result alone does not tell them
    // apart from a real 0.
    EXPECT_EQ(XmlGetTagInt(xml, "n"), 42);
    EXPECT_EQ(XmlGetTagInt(xml, "x"), 0);
    EXPECT_EQ(XmlGetTagInt(xml, "missing"), 0);
    // The word is accepted in capitals, and a number other than 0 counts as true; other text such
    // as "abc" is false.
    EXPECT_TRUE(XmlGetTagBool(xml, "b"));
    EXPECT_FALSE(XmlGetTagBool(xml, "z"));
    EXPECT_TRUE(XmlGetTagBool(xml, "p"));
    EXPECT_FALSE(XmlGetTagBool(xml, "x"));
    int pos = 0;
    EXPECT_EQ(XmlGetTagInt(xml, "n", pos), 42);
    EXPECT_EQ(XmlGetTagInt(xml, "n", pos), 0);  // searched after the first one
    // Still found, because the failed search for a second "n" did not move the position.
    EXPECT_TRUE(XmlGetTagBool(xml, "b", pos));
    EXPECT_EQ(XmlGetTagText(xml, "x", pos), "abc");
}

using test::LocalSeconds;

TEST(XmlGetTagTime, ReadsDatesAndTimesInLocalTime) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // A result of 0 stands for a refused text. Fields are checked against fixed ranges, not
    // against the length of the month: day 32 is refused, while day 30 of a February with 28 days
    // runs two days over and becomes 2 March. Month and day need two digits.
    const Case cases[] = {
        {"2024-03-05", LocalSeconds(2024, 3, 5, 0, 0, 0)},
        {"2024-03-05 13:14:15", LocalSeconds(2024, 3, 5, 13, 14, 15)},
        {"2023-02-30", LocalSeconds(2023, 3, 2, 0, 0, 0)},  // normalised into March
        {"2024-13-01", 0},
        {"2024-00-01", 0},
        {"2024-01-32", 0},
        {"2024-01-01 24:00:00", 0},
        {"2024-01-01 23:60:00", 0},
        {"1899-12-31", 0},
        {"2024-3-5", 0},
        {"2024-03-05T13:14:15Z", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::string xml = std::string("<dt>") + c.text + "</dt>";
        EXPECT_EQ(XmlGetTagTime(xml, "dt"), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace missivant

namespace missivant {
namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The value is copied because setenv may invalidate the pointer that getenv returned. The
        // flag keeps an unset variable apart from one set to an empty text.
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // The environment belongs to the process, so later tests would otherwise run in this zone.
    // tzset makes the C library take up the restored value.
    ~ScopedTimeZone() {
        if (hadOld_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(LocalDateTimeParser, GivesWhatParseLocalDateTimeGivesAroundClockChanges) {
    const ScopedTimeZone zone("Europe/London");
    // One parser reads the whole list, so anything it kept from one text would show up as a wrong
    // result for a later one. In March the London clock jumps from 01:00 to 02:00, so 01:30 does
    // not exist; in October the hour from 01:00 comes twice.
    CLocalDateTimeParser parser;
    // In order, as a page brings them: hours of summer time starting and ending,
    // bad fields, the other form and normalised days.
    for (const char* text :
         {"2025-03-30 00:59:59", "2025-03-30 01:00:00", "2025-03-30 01:30:00", "2025-03-30 02:00:01",
          "2025-03-30 02:00:02", "2025-10-26 00:30:00", "2025-10-26 01:15:00", "2025-10-26 01:59:59",
          "2025-10-26 02:00:00", "2025-06-15 10:00:00", "2025-06-15 10:59:59", "2025-06-15 10:60:00",
          "2025-06-15 10:0x:00", "2025-06-15 24:00:00", "2025-06-15", "2025-02-30 10:00:00",
          "1899-12-31 10:00:00", "2025-06-15 10-00-00"}) {
        EXPECT_EQ(parser.Parse(text), ParseLocalDateTime(text)) << text;
    }
    // Checked against the start of the hour plus 20 * 60 + 30 = 1230 seconds, right after texts
    // the parser had to cope with in other forms.
    EXPECT_EQ(parser.Parse("2025-06-15 10:20:30"), ParseLocalDateTime("2025-06-15 10:00:00") + 20 * 60 + 30);
}

}  // namespace
}  // namespace missivant
