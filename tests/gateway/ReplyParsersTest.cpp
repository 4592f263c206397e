/*
 * Checks how the service's one-line replies, with fields split by '|', are turned into values. The
 * field splitter and the lenient number readers are tested first, then the two reply classes that
 * read a code, a text and, for a send, a batch id. Most tests are tables of input and expected
 * result, with the input printed on failure. The tables also fix what malformed, empty and
 * cut-short lines give.
 */
#include <gtest/gtest.h>

#include "gateway/ReplyFields.h"
#include "gateway/SendReply.h"
#include "gateway/ServerStatus.h"

namespace missivant {
namespace {

// The position is both input and output, so calls can be chained. In "a|bc|d" from 2, the
// separator at 4 ends the field "bc" and the position moves to 5, just past it.
TEST(ExtractNextField, TakesFieldsUpToTheSeparator) {
    struct Case {
        const char* text;
        char separator;
        int pos;
        bool result;
        const char* field;
        int newPos;
    };
    const Case cases[] = {
        {"a|bc|d", '|', 0, true, "a", 2},  {"a|bc|d", '|', 2, true, "bc", 5},
        {"a|bc|d", '|', 5, false, "d", 6},  // no separator follows: the rest, position at the end
        {"a||d", '|', 2, true, "", 3},      // separator right at the position: an empty field
        {"a|b", '|', 3, false, "", 3},      // at the end
        {"a|b", '|', 9, false, "", 3},      // past the end
        {"a|b", '|', -1, false, "", 3},     // before the start
        {"a|b", 0, 2, true, "b", -1},       // no separator: the rest
        {"a|b", 0, 0, true, "a|b", -1},    {"a|b", 0, 3, true, "", -1},  // an empty rest is still taken
        {"", '|', 0, false, "", 0},
    };
    for (const auto& c : cases) {
        int pos = c.pos;
        // The stale value proves that the field is overwritten even when the call returns false.
        std::string field = "stale";
        EXPECT_EQ(ExtractNextField(c.text, c.separator, pos, field), c.result) << c.text << " @" << c.pos;
        EXPECT_EQ(field, c.field) << c.text << " @" << c.pos;
        EXPECT_EQ(pos, c.newPos) << c.text << " @" << c.pos;
    }
}

TEST(ReadDecimal, ReadsLeadingNumbersLikeTheService) {
    EXPECT_EQ(ReadDecimalInt("23"), 23);
    EXPECT_EQ(ReadDecimalInt(" -1"), -1);
    EXPECT_EQ(ReadDecimalInt("12abc"), 12);
    EXPECT_EQ(ReadDecimalInt("abc"), 0);
    EXPECT_EQ(ReadDecimalInt(""), 0);
    // A value too large for a signed int stops at the largest int and does not wrap round.
    EXPECT_EQ(ReadDecimalInt("99999999999"), 2147483647);
    EXPECT_EQ(ReadDecimalUInt32("4294967295"), 4294967295u);
    EXPECT_EQ(ReadDecimalUInt32("12345\n"), 12345u);
    EXPECT_EQ(ReadDecimalUInt32("x1"), 0u);
}

// A line without '|' has no code and gives -1, while a line with '|' but no number before it gives
// 0. Only the first '|' splits, so "23|bad|x" keeps "bad|x" as its text.
TEST(CServerStatus, ReadsCodeAndText) {
    struct Case {
        const char* line;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"0|", 0, ""},
        {"abc", -1, ""},
        {"23|bad|x", 23, "bad|x"},
        {"0|12.5\n", 0, "12.5"},  // the reply's line end is not part of the text
        {"1|SID42\r\n", 1, "SID42"},
        {"x|text", 0, "text"},  // a code that is not a number reads 0
        {"", -1, ""},
        {"|only text", 0, "only text"},
        {"-1|get lost", -1, "get lost"},
    };
    for (const auto& c : cases) {
        const CServerStatus status(c.line);
        EXPECT_EQ(status.GetCode(), c.code) << c.line;
        EXPECT_EQ(status.GetText(), c.text) << c.line;
    }
    const CServerStatus none;
    EXPECT_EQ(none.GetCode(), -1);
    EXPECT_EQ(none.GetText(), "");
    CServerStatus set;
    set.Set(200, "Authenticated");
    EXPECT_EQ(set.GetCode(), 200);
    EXPECT_EQ(set.GetText(), "Authenticated");
}

TEST(CServerStatus, CleanTextDropsTheServiceMarkUp) {
    EXPECT_EQ(CServerStatus("24|<span class=\"error\">Invalid</span>").GetCleanText(), "  Invalid\n");
    // The comma is dropped, but the double quote turns into a space.
    EXPECT_EQ(CServerStatus("1|a,b\"c").GetCleanText(), "ab c");
    EXPECT_EQ(CServerStatus("1|abcdef").GetCleanText(), "abcdef");
}

// Stricter than CServerStatus at the start of the line: "|x|5" leaves the code at -1 here, where
// the other class reads 0. A missing batch id gives 0, and an empty text does not stop the id
// behind it from being read, as in "0||7".
TEST(CSendReply, ReadsCodeTextAndBatchId) {
    struct Case {
        const char* line;
        int code;
        const char* text;
        std::uint32_t batch;
    };
    const Case cases[] = {
        {"0|IN_PROGRESS|12345", 0, "IN_PROGRESS", 12345},
        {"0|IN_PROGRESS|12345\n", 0, "IN_PROGRESS", 12345},
        {"24|invalid msisdn", 24, "invalid msisdn", 0},
        {"24|invalid msisdn\n", 24, "invalid msisdn", 0},
        {"1|SCHEDULED|4294967295", 1, "SCHEDULED", 4294967295u},
        {"|x|5", -1, "", 0},  // '|' at the start: nothing read
        {"nothing", -1, "", 0},
        {"", -1, "", 0},
        {"25|", 25, "", 0},
        {"0||7", 0, "", 7},
    };
    for (const auto& c : cases) {
        const CSendReply reply(c.line);
        EXPECT_EQ(reply.GetCode(), c.code) << c.line;
        EXPECT_EQ(reply.GetText(), c.text) << c.line;
        EXPECT_EQ(reply.GetBatchId(), c.batch) << c.line;
        // The raw line keeps its line end, although the text and batch id are read without it.
        EXPECT_EQ(reply.GetRawLine(), c.line);
    }
}

}  // namespace
}  // namespace missivant
