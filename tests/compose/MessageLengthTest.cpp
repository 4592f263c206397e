/*
 * Pins down how message text is measured and what happens when it is too long: character classes
 * first, then the counted text, the calculator, the final part count and the questions put to the
 * user. The arithmetic is the SMS one: 160 units for a single GSM part, 153 for each part of a
 * longer message, and 70 for a single Unicode part. The last group of tests needs message boxes
 * and a settings page, which its fixture installs before each test and takes out afterwards.
 * Answers are scripted and questions recorded, so the wording can be compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "compose/MessageLength.h"
#include "platform/UiServices.h"
#include "storage/GsmCharset.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

std::u16string Repeat(char16_t c, int n) {
    // n must not be negative: the cast would turn it into a huge size.
    return std::u16string(static_cast<std::size_t>(n), c);
}

// An escape is counted for each GSM extension character, which is sent as two units, so the six in
// the third case give 6. The two flags are independent: the brace in the last case sets one and
// the emoji the other.
TEST(GsmTextAnalysisTest, ClassesSetFlagsAndEscapeCount) {
    struct Case {
        std::u16string text;
        bool extended;
        bool unicode;
        int escapes;
    };
    const Case cases[] = {
        {u"", false, false, 0},           {u"Hello @ world", false, false, 0},
        {u"{}[]~\u20AC", true, false, 6}, {u"\u0394elta", true, false, 0},  // Greek capital: extended only
        {u"\u0434a", false, true, 0},                                       // Cyrillic
        {u"a{\U0001F600", true, true, 1},                                   // emoji: two surrogate units
    };
    for (const auto& c : cases) {
        const GsmTextAnalysis a = AnalyzeGsmText(c.text);
        EXPECT_EQ(a.extended, c.extended) << c.text.size();
        EXPECT_EQ(a.unicode, c.unicode) << c.text.size();
        EXPECT_EQ(a.escapeCount, c.escapes) << c.text.size();
    }
}

TEST(GsmTextAnalysisTest, EveryUnitCountsAsItsClass) {
    // The counter is wider than char16_t because a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would never end. Lone surrogates are in the range as well, so each unit has to be
    // classed on its own.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const auto c = static_cast<char16_t>(u);
        const GsmCharClass k = GetGsmCharClass(c);
        // With two copies the escape count must be 2, which shows that it goes by occurrence and
        // not merely by presence.
        const GsmTextAnalysis a = AnalyzeGsmText(std::u16string(2, c));
        ASSERT_EQ(a.escapeCount, k == kGsmExtension ? 2 : 0) << u;
        ASSERT_EQ(a.extended, k == kGsmExtension || k == kGsmGreekCapital) << u;
        ASSERT_EQ(a.unicode, k == kGsmNotEncodable) << u;
    }
}

TEST(CountedTextTest, TrimsEndsAndFoldsLineBreaks) {
    EXPECT_EQ(MakeCountedText(u"  \r\n a\r\nb \n"), u"a\nb");
    // The line break is folded before counting, so four stored units count as 3. In the next check
    // nothing is left after trimming, and the length is 0.
    EXPECT_EQ(CountedLength(u"a\r\nb"), 3);
    EXPECT_EQ(CountedLength(u" \t\r\n"), 0);
    EXPECT_EQ(CountedLength(u"\U0001F600"), 2);  // UTF-16 units
}

// Personalisation and the maximum number of parts stay at the calculator's defaults. With that
// default, long messages have room for 918 units, which is six parts of 153.
CMessageLengthCalculator Calc(int text, bool longOn, int escapes = 0, bool unicode = false, int footer = 0,
                              int signature = 0) {
    CMessageLengthCalculator c;
    c.textLength = text;
    c.longEnabled = longOn ? 1 : 0;
    c.escapeCount = escapes;
    c.unicode = unicode ? 1 : 0;
    c.footerLength = footer;
    c.signatureLength = signature;
    return c;
}

TEST(MessageLengthCalculatorTest, CapacityRemainingAndParts) {
    struct Case {
        CMessageLengthCalculator calc;
        int capacity;
        int remaining;
        int parts;
    };
    // Capacity switches on text, footer and signature together: 141 + 10 + 10 = 161 is over 160,
    // so it becomes 918 and 757 remain. Escapes are left out of that switch but taken from the
    // room: 156 text units and 6 escapes keep the capacity at 160 and leave 160 - 156 - 6 = -2.
    // Past one part the count is the total divided by 153 and rounded up, so 306 gives 2 and 307
    // gives 3.
    const Case cases[] = {
        {Calc(160, false), 160, 0, 1},
        {Calc(161, false), 160, -1, 1},
        {Calc(161, true), 918, 757, 2},
        {Calc(306, true), 918, 612, 2},
        {Calc(307, true), 918, 611, 3},
        {Calc(459, true), 918, 459, 3},
        {Calc(612, true), 918, 306, 4},
        {Calc(765, true), 918, 153, 5},
        {Calc(918, true), 918, 0, 6},
        {Calc(156, true, 6), 160, -2, 1},          // escapes reduce room but add no part
        {Calc(60, true, 0, true), 70, 10, 1},      // Unicode: 70 whatever the option
        {Calc(60, true, 3, true, 20), 70, 10, 1},  // Unicode: footer and escapes not taken
        {Calc(140, false, 0, false, 10, 10), 160, 0, 1},
        {Calc(141, true, 0, false, 10, 10), 918, 757, 2},  // footer and signature push it to 2 parts
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].calc.GetCapacity(), cases[i].capacity) << i;
        EXPECT_EQ(cases[i].calc.GetRemaining(), cases[i].remaining) << i;
        EXPECT_EQ(cases[i].calc.GetPartCount(), cases[i].parts) << i;
    }
}

TEST(MessageLengthCalculatorTest, PersonalisationExtraAndMaxParts) {
    CMessageLengthCalculator c = Calc(100, false);
    c.personalised = 1;
    c.personalisationExtra = 30;
    // The extra is taken from the room like typed text: 160 - 100 - 30 = 30. Under Unicode only
    // the capacity changes, to 70, and the result goes negative instead of stopping at zero.
    EXPECT_EQ(c.GetRemaining(), 30);
    c.unicode = 1;
    EXPECT_EQ(c.GetRemaining(), 70 - 100 - 30);
    CMessageLengthCalculator d = Calc(200, true);
    d.SetMaxParts(1);
    EXPECT_EQ(d.GetCapacity(), 160);  // one part allowed: no long capacity
    // Three parts give 3 x 153 = 459; the 160 of a single part is not the unit here.
    d.SetMaxParts(3);
    EXPECT_EQ(d.GetCapacity(), 459);
}

// The second argument is the footer length and the third the single-part limit. 155 letters and 3
// braces make 155 + 6 = 161 units, and 150 letters with a footer of 11 reach 161 too, so both need
// a second part. One Cyrillic letter turns the whole text into Unicode, where 70 units still fit
// in one part and 71 do not.
TEST(FinalTextPartCountTest, CountsEscapesTwiceAndTheFooter) {
    EXPECT_EQ(FinalTextPartCount(Repeat(u'a', 160), 0, 160), 1);
    EXPECT_EQ(FinalTextPartCount(Repeat(u'a', 161), 0, 160), 2);
    EXPECT_EQ(FinalTextPartCount(Repeat(u'a', 155) + Repeat(u'{', 3), 0, 160), 2);  // 161 units
    EXPECT_EQ(FinalTextPartCount(Repeat(u'a', 150), 11, 160), 2);
    EXPECT_EQ(FinalTextPartCount(Repeat(u'a', 307), 0, 160), 3);
    // Built by appending: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    EXPECT_EQ(FinalTextPartCount(std::u16string(u"\u0434").append(Repeat(u'a', 69)), 0, 160), 1);
    EXPECT_EQ(FinalTextPartCount(std::u16string(u"\u0434").append(Repeat(u'a', 70)), 0, 160), 2);
}

// MeasureText has to give the same numbers as trimming, analysing and counting one after the
// other. The texts mix lone, doubled and reversed line break characters with blanks at the ends,
// where a combined pass could most easily differ.
TEST(MeasureTextTest, AgreesWithTheSeparateSteps) {
    const std::u16string texts[] = {u"", u"  a\r\nb{ ", Repeat(u'a', 155) + u"\u20AC\u20AC\u20AC",
                                    u"\u0394\u0434 x", Repeat(u'z', 400), u"a\r\r\nb", u"a\rb\n\rc",
                                    u"x\r\n\r\ny\r", u"\r\n{\r\n"};
    for (const auto& text : texts) {
        const TextMeasure m = MeasureText(text, 3, 160);
        const GsmTextAnalysis a = AnalyzeGsmText(MakeCountedText(text));
        EXPECT_EQ(m.countedLength, CountedLength(text));
        EXPECT_EQ(m.analysis.escapeCount, a.escapeCount);
        EXPECT_EQ(m.analysis.unicode, a.unicode);
        EXPECT_EQ(m.analysis.extended, a.extended);
        EXPECT_EQ(m.parts, FinalTextPartCount(text, 3, 160));
    }
}

// Stands in for the settings page: it counts how often it is opened and reports success or failure
// as the test chooses.
class ScriptedPage : public ILongMessageSettingsPage {
public:
    bool shows = true;
    int opened = 0;
    bool Show() override {
        ++opened;
        return shows;
    }
};

class CheckMessageLengthTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetLongMessageSettingsPage(&page);
    }
    void TearDown() override {
        // The globals point at members of this fixture, so they are cleared before the members are
        // destroyed; otherwise they would dangle into the next test.
        SetMessageBoxes(nullptr);
        SetLongMessageSettingsPage(nullptr);
    }
    test::ScriptedBoxes boxes;
    ScriptedPage page;
};

TEST_F(CheckMessageLengthTest, FittingTextAsksNothing) {
    bool giveUp = false;
    EXPECT_TRUE(CheckMessageLength(Repeat(u'a', 160), {160, 0, false, 0}, giveUp));
    // Blanks and the line break at the ends are trimmed before the comparison, so this still
    // counts as 160.
    EXPECT_TRUE(CheckMessageLength(u"  " + Repeat(u'a', 160) + u"\r\n", {160, 0, false, 0}, giveUp));
    // The limit passed in is 918, but 70 Cyrillic letters are exactly one Unicode part, so nothing
    // is asked.
    EXPECT_TRUE(CheckMessageLength(Repeat(u'\u0434', 70), {918, 0, true, 6}, giveUp));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(giveUp);
}

TEST_F(CheckMessageLengthTest, LongMessagesOffAsksToEnableThem) {
    bool giveUp = false;
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 170), {160, 0, false, 0}, giveUp));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0],
              "The Message length is limited to 160 characters. Your message is 10 character(s) over the "
              "limit.\n\nWould you like to enable the Long Message feature?");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Please reduce the length of the message, then try to send again.");
    EXPECT_TRUE(giveUp);
    EXPECT_EQ(page.opened, 0);

    // Set back to false because the first half left it true; the last check would otherwise see
    // the old value.
    giveUp = false;
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 170), {160, 0, false, 0}, giveUp));
    EXPECT_EQ(page.opened, 1);
    EXPECT_FALSE(giveUp);  // the caller checks again
}

TEST_F(CheckMessageLengthTest, APageThatCannotBeShownCountsAsNo) {
    page.shows = false;
    bool giveUp = false;
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 170), {160, 0, false, 0}, giveUp));
    EXPECT_TRUE(giveUp);  // so the caller's loop ends
}

TEST_F(CheckMessageLengthTest, FinalTextCountsSignatureFooterAndEscapes) {
    bool giveUp = false;
    boxes.answers = {BoxAnswer::No};
    // 150 characters, 5 euro signs (10 units) and a 5-character footer: 5 over.
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 150) + Repeat(u'\u20AC', 5), {160, 5, false, 0}, giveUp));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("limited to 160 characters. Your message is 5 character(s)"),
              std::string::npos);
}

// 306 is two parts of 153, so 310 letters are 4 over. Below six parts the user is first offered
// more parts, and only after No comes the notice.
TEST_F(CheckMessageLengthTest, FewerThanSixPartsOffersMoreThenGivesUp) {
    bool giveUp = false;
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 310), {306, 0, true, 2}, giveUp));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("increase the maximum number of message parts"), std::string::npos);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first,
              "The Message length is limited to 306 characters. Your message is 4 characters over the limit. "
              "Reduce the message length, then try to Send again.");
    EXPECT_TRUE(giveUp);
}

TEST_F(CheckMessageLengthTest, SixPartsGoesStraightToTheNotice) {
    bool giveUp = false;
    // Six parts is the ceiling, so there is nothing left to offer: no answer is scripted, and none
    // is asked for.
    EXPECT_FALSE(CheckMessageLength(Repeat(u'a', 920), {918, 0, true, 6}, giveUp));
    EXPECT_TRUE(boxes.asked.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(giveUp);
}

TEST_F(CheckMessageLengthTest, UnicodeLimitIsSeventyLessTheFooter) {
    bool giveUp = false;
    boxes.answers = {BoxAnswer::No};
    // The limit of 918 gives way to 70 - 5 = 65, and 66 letters are 1 over. Here the footer does
    // count, unlike in the calculator's Unicode cases above.
    EXPECT_FALSE(CheckMessageLength(Repeat(u'\u0434', 66), {918, 5, false, 0}, giveUp));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("limited to 65 characters. Your message is 1 character(s)"),
              std::string::npos);
}

}  // namespace
}  // namespace missivant
