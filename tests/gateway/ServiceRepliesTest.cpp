/*
 * Checks how the service's '|'-separated text replies become values: inbox headers and message
 * lines, then delivery reports. Reports go through three stages, tested in turn: lines are read
 * into a status per number, statuses are sorted into classes, and tallies of recipients are
 * reduced to one summary code. The tables concentrate on incomplete or odd input, where a parser
 * must choose between refusing a line and falling back to a default.
 */
#include <gtest/gtest.h>

#include "gateway/GatewayTestSupport.h"
#include "gateway/ServiceReplies.h"
#include "platform/Clock.h"

namespace missivant {
namespace {

// Two separators are required, so "0|ok" is refused although status and description are there. All
// that follows the second separator is taken as the count.
TEST(ParseInboxReplyHeader, ReadsStatusDescriptionAndCount) {
    struct Case {
        const char* line;
        bool ok;
        int status;
        const char* description;
        int count;
    };
    const Case cases[] = {
        {"0|ok|5", true, 0, "ok", 5},
        {"0|ok|", true, 0, "ok", 0},  // an empty count leaves the header's
        {"23|Authentication failed|0", true, 23, "Authentication failed", 0},
        {"0|a|b|3", true, 0, "a", 0},  // the rest "b|3" is not a number
        {"0|ok", false, 0, "ok", 0},
        {"0", false, 0, "", 0},
        {"", false, 0, "", 0},
    };
    for (const auto& c : cases) {
        // A new header per row matters: the 0 expected for an empty or unreadable count is the
        // header's initial value, and a reused one would carry over the 5 of the first row.
        CInboxReplyHeader h;
        EXPECT_EQ(ParseInboxReplyHeader(c.line, h), c.ok) << c.line;
        // The remaining columns of a refused row are placeholders and are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(h.status, c.status) << c.line;
        EXPECT_EQ(h.description, c.description) << c.line;
        EXPECT_EQ(h.messageCount, c.count) << c.line;
    }
}

using test::LocalSeconds;

// At least six separators are needed, and any extra ones belong to the text. In the row with id 6
// the last four fields are time, receiver, batch and encoding, which leaves "a|b||c" as the text.
// The escape \\n stays as two characters, so turning it into a line break is not this parser's
// work.
TEST(ParseInboxLineFields, ReadsEveryFormOfMessageLine) {
    struct Case {
        const char* line;
        bool ok;
        std::uint32_t id;
        const char* sender;
        const char* text;
        std::int64_t time;
        const char* receiver;
        std::uint32_t batch;
        int encoding;
    };
    const std::int64_t t = LocalSeconds(2024, 3, 5, 13, 14, 15);
    // A bad field does not reject the line. A time of another length, month 13 or hour 24 gives
    // time 0, and an empty id or batch gives 0. The encoding is matched case-sensitively: "16BIT"
    // and an empty field both fall back to 7.
    const Case cases[] = {
        {"45637657|27821234567|Hello\\nthere|2024-03-05 13:14:15|27831000000|12345|7bit", true, 45637657,
         "27821234567", "Hello\\nthere", t, "27831000000", 12345, 7},
        {"1|447700900123|Caf\xC3\xA9|2024-03-05 13:14:15|4479|0|16bit", true, 1, "447700900123",
         "Caf\xC3\xA9", t, "4479", 0, 16},
        {"2|4477|x|2024-03-05 13:14:15|4479||8bit", true, 2, "4477", "x", t, "4479", 0,
         8},                                                                         // no referring batch
        {"3|4477|x|2024-03-05|4479|7|7bit", true, 3, "4477", "x", 0, "4479", 7, 7},  // another length
        {"4|4477|x|2024-13-05 13:14:15|4479|7|", true, 4, "4477", "x", 0, "4479", 7, 7},  // month 13
        {"5|4477|x|2024-03-05 24:00:00|4479|7|16BIT", true, 5, "4477", "x", 0, "4479", 7, 7},
        // A text with '|' keeps the fields after it in their places.
        {"6|4477|a|b||c|2024-03-05 13:14:15|4479|99|16bit", true, 6, "4477", "a|b||c", t, "4479", 99, 16},
        {"|4477||2024-03-05 13:14:15|4479|1|7bit", true, 0, "4477", "", t, "4479", 1,
         7},                                                                     // empty id and text
        {"7|4477|x|2024-03-05 13:14:15|4479|1", false, 0, "", "", 0, "", 0, 0},  // a field missing
        {"7|4477", false, 0, "", "", 0, "", 0, 0},
        {"", false, 0, "", "", 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        InboxLineFields f;
        EXPECT_EQ(ParseInboxLineFields(c.line, f), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(f.id, c.id) << c.line;
        EXPECT_EQ(f.sender, c.sender) << c.line;
        EXPECT_EQ(f.text, c.text) << c.line;
        EXPECT_EQ(f.time, c.time) << c.line;
        EXPECT_EQ(f.receiver, c.receiver) << c.line;
        EXPECT_EQ(f.referringBatchId, c.batch) << c.line;
        EXPECT_EQ(f.encoding, c.encoding) << c.line;
    }
}

// A second separator must follow the status, so "27821234567|0" is refused. The report lines given
// to ReadStatusReport below have only one.
TEST(ParseReportLine, NumberAndStatus) {
    std::string number;
    int status = 0;
    EXPECT_TRUE(ParseReportLine("27821234567|11|0", number, status));
    EXPECT_EQ(number, "27821234567");
    EXPECT_EQ(status, 11);
    // Without this reset the 11 from the call above could remain and hide what an empty status
    // field yields.
    status = 0;
    EXPECT_TRUE(ParseReportLine("27821234567||0", number, status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(ParseReportLine("27821234567|0", number, status));
    EXPECT_FALSE(ParseReportLine("27821234567", number, status));
}

// Neighbouring codes fall into different classes: 10 and 12 give 5 but 11 gives 0, and 1 gives 2
// but 2 gives 1. Range comparisons would therefore misplace some. Class 1 also takes 999.
TEST(ClassifyRecipientStatus, ClassesOfTheStatusCodes) {
    const std::pair<int, int> cases[] = {{11, 0}, {30, 0}, {0, 2},  {1, 2},  {70, 2},  {10, 5}, {12, 5},
                                         {64, 5}, {-1, 4}, {22, 1}, {50, 1}, {999, 1}, {2, 1}};
    for (const auto& [status, cls] : cases) EXPECT_EQ(ClassifyRecipientStatus(status), cls) << status;
}

// Result 0 means at least one entry was read. 11 stands for an empty reply or one without entries,
// 3 for a missing or empty first line, and 5 for a first line whose code is not 0. An entry counts
// only when its line ends with a line feed, so a cut-off last line is dropped.
TEST(ReadStatusReport, EarlyOutcomesAndEntries) {
    struct Case {
        const char* name;
        const char* reply;
        bool concat;
        int result;
        int firstCode;
        int entries;
    };
    const Case cases[] = {
        {"empty", "", false, 11, -99, 0},
        {"no line feed", "0|OK", false, 3, -99, 0},
        {"empty first line", "\n1|11\n", false, 3, -99, 0},
        {"refused", "23|Authentication failed\n", false, 5, 23, 0},
        {"garbage first line", "garbage\n", false, 5, -1, 0},
        {"no entries", "0|OK\n", false, 11, 0, 0},
        {"one entry", "0|OK\n27821234567|11\n", false, 0, 0, 1},
        {"last line without line feed", "0|OK\n27821234567|11\n447700900123|11", false, 0, 0, 1},
        {"blank and bad lines skipped", "0|OK\n\nrubbish\n27821234567|11\n", false, 0, 0, 1},
        {"two parts, no concatenation", "0|OK\n27821234567|11\n27821234567|0\n", false, 0, 0, 2},
        {"two parts, concatenation", "0|OK\n27821234567|11\n27821234567|0\n", true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        StatusReportEntries out;
        // A value no row's reply contains, so finding it afterwards shows that the function
        // returned before setting the code. An unreadable first line sets -1 instead.
        int firstCode = -99;
        EXPECT_EQ(ReadStatusReport(c.reply, c.concat, out, firstCode), c.result) << c.name;
        EXPECT_EQ(firstCode, c.firstCode) << c.name;
        EXPECT_EQ(out.entries, c.entries) << c.name;
    }
}

// With concatenation on, lines for the same number are parts of one message and fold into one
// status, the later part being weighed against the status so far. Delivered and on its way give 0
// in either order: 0 then 11 keeps 0, and 11 then 0 becomes 0.
TEST(ReadStatusReport, MergesThePartsOfOneMessage) {
    struct Case {
        int first;
        int second;
        int merged;
    };
    // In the last two rows 57 stays because of the incoming part, not because it is protected: 11
    // never replaces, and 0 replaces only 11.
    const Case cases[] = {
        {0, 11, 0},                 // a delivered part leaves the old status
        {51, 11, 51}, {51, 0, 51},  // a failure stays
        {22, 12, 22}, {11, 0, 0},   // a part on its way replaces delivered
        {11, 70, 70}, {10, 0, 10},  // ... but nothing else
        {10, 51, 51},               // any other status replaces
        {11, 40, 40}, {0, 57, 57},  // 57 is not among the failures that stay
        {57, 0, 57},  {57, 11, 57},
    };
    for (const auto& c : cases) {
        const std::string reply = "0|OK\n27821234567|" + std::to_string(c.first) + "\n27821234567|" +
                                  std::to_string(c.second) + "\n";
        StatusReportEntries out;
        int code = 0;
        ASSERT_EQ(ReadStatusReport(reply, true, out, code), 0);
        EXPECT_EQ(out.entries, 1);
        EXPECT_EQ(out.statusByNumber.at("27821234567"), c.merged) << c.first << " then " << c.second;
        StatusReportEntries plain;
        ASSERT_EQ(ReadStatusReport(reply, false, plain, code), 0);
        // Without concatenation nothing is merged. Both lines are counted, but they share one key
        // in the map, so the second status overwrites the first and entries exceeds the number of
        // recipients held.
        EXPECT_EQ(plain.entries, 2);
        EXPECT_EQ(plain.statusByNumber.at("27821234567"), c.second);
    }
}

// The order of the checks matters. The first row has fewer rewrites than entries and also more
// entries than recipients, and the answer is 6, not 3. After these two checks, the mix of classes
// decides.
TEST(SummarizeStatusReport, SummaryCodes) {
    struct Case {
        int entries;
        RecipientTally t;  // rewrites, delivered, failed, onTheWay, noReport, other
        int n;
        int summary;
    };
    // The recipient count n matters beyond the second check: one delivered out of one expected
    // would be a complete delivery, but one out of three gives 15, the same code as delivered,
    // failed and on the way together.
    const Case cases[] = {
        {2, {1, 1, 0, 0, 0, 0}, 1, 6},  // fewer rewrites than entries
        {3, {3, 3, 0, 0, 0, 0}, 2, 3},  // more entries than recipients
        {2, {2, 2, 0, 0, 0, 0}, 2, 8},  {2, {2, 0, 2, 0, 0, 0}, 2, 9},  {1, {1, 0, 0, 0, 0, 1}, 1, 10},
        {1, {1, 0, 0, 0, 1, 0}, 1, 11}, {1, {1, 0, 0, 1, 0, 0}, 1, 12}, {2, {2, 1, 1, 0, 0, 0}, 2, 13},
        {2, {2, 1, 0, 0, 0, 1}, 2, 14}, {2, {2, 1, 0, 1, 0, 0}, 2, 16}, {3, {3, 1, 1, 1, 0, 0}, 3, 15},
        {1, {1, 1, 0, 0, 0, 0}, 3, 15},  // delivered to one, no report for the others
        {3, {3, 0, 1, 1, 0, 1}, 3, 17}, {2, {2, 0, 0, 1, 0, 1}, 2, 18},
    };
    // The label printed on failure is the expected code. Two rows expect 15, so that label alone
    // does not tell them apart.
    for (const auto& c : cases) EXPECT_EQ(SummarizeStatusReport(c.entries, c.t, c.n), c.summary) << c.summary;
}

}  // namespace
}  // namespace missivant
