/*
 * Checks the rules that decide whether a field matches a search value, and the tables that the
 * search pages are built from. MatchValue is run over a table of cases: text compared with or
 * without case, numbers read from the start of a string, and exact comparison. ParseLeadingNumber
 * is then tested on its own at the limits of 64 bits. The last tests cover the search record and
 * the lists of criteria, operators and scopes, where positions count as well as contents.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "contacts/SearchFilter.h"
#include "contacts/SearchMatching.h"

namespace missivant {
namespace {

using namespace search;

// The field stands on the left of a comparison: "greater" with value 43 asks whether the field is
// greater than 43. The field "+44 7700 900123" reads as 44, because reading stops at the blank, so
// it matches 43 but not 44.
TEST(SearchMatching, MatchValueTable) {
    struct Case {
        int kind;
        int op;
        // What the user searches for. An empty value matches any field for "contains", "begins
        // with" and "ends with", and counts as 0 for the number operators.
        const char* value;
        const char* field;
        // Has an effect on text operators. The accented cases show that folding goes beyond ASCII
        // letters.
        bool caseSensitive;
        bool expected;
    } cases[] = {
        // Text operators, case folded for kinds 1, 5 and 6.
        {kKindText, kOpContains, "ann", "Joanna", false, true},
        {kKindText, kOpContains, "ANN", "Joanna", false, true},
        {kKindText, kOpContains, "ANN", "Joanna", true, false},
        {kKindText, kOpContains, "", "anything", false, true},
        {kKindText, kOpContains, "", "", false, true},
        {kKindText, kOpBeginsWith, "jo", "Joanna", false, true},
        {kKindText, kOpBeginsWith, "", "Joanna", false, true},
        {kKindText, kOpBeginsWith, "Joannas", "Joanna", false, false},
        {kKindText, kOpEndsWith, "NNA", "Joanna", false, true},
        {kKindText, kOpEndsWith, "xJoanna", "Joanna", false, false},  // longer than the field
        {kKindText, kOpEndsWith, "a", "", false, false},
        {kKindText, kOpEndsWith, "", "", false, true},
        {kKindListText, kOpContains, "FRIENDS", "Team; friends", false, true},
        {kKindTextOrNumber, kOpContains, "ÉCOLE", "une école", false, true},
        {kKindText, kOpContains, "ÉCOLE", "une école", true, false},
        // Numbers: leading number as atol reads it; kind 4 never folded.
        {kKindNumber, kOpEqual, "0", "", false, true},
        {kKindNumber, kOpEqual, "0", "abc", false, true},
        {kKindNumber, kOpEqual, " +12", "12 apples", false, true},
        {kKindNumber, kOpNotEqual, "12", "13", false, true},
        {kKindNumber, kOpGreater, "43", "+44 7700 900123", false, true},
        {kKindNumber, kOpGreater, "44", "+44 7700 900123", false, false},
        {kKindNumber, kOpLess, "-3", "  -4", false, true},
        {kKindNumber, kOpGreater, "447700900000", "447700900123", false, true},  // beyond 32 bits
        {kKindTextOrNumber, kOpLess, "1", "0", false, true},
        // Exact equality, bytes only.
        {kKindMobile, kOpExactly, "447700900123", "447700900123", false, true},
        {kKindMobile, kOpExactly, "447700900123", "07700900123", false, false},
        {kKindMobile, kOpExactly, "", "", false, true},
        // Operators that never match a value.
        {kKindDates, kOpBetween, "", "x", false, false},
        {kKindMobile, kOpThisContact, "x", "x", false, false},
        {kKindNoValue, kOpNoGroup, "", "", false, false},
        {kKindText, 10, "x", "x", false, false},
    };
    // The streamed values name the failing row, as the line number is the same for the whole
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(MatchValue(c.kind, c.op, c.value, c.field, c.caseSensitive), c.expected)
            << c.kind << " " << c.op << " '" << c.value << "' '" << c.field << "' " << c.caseSensitive;
}

// Leading blanks and one sign are accepted, and reading ends at the first character that is not a
// digit. Text without a leading number gives 0.
TEST(SearchMatching, LeadingNumberReadsLikeAtolIn64Bits) {
    EXPECT_EQ(ParseLeadingNumber(""), 0);
    EXPECT_EQ(ParseLeadingNumber("  \t-12x"), -12);
    EXPECT_EQ(ParseLeadingNumber("+7"), 7);
    // The blank after the sign ends the number before any digit was read.
    EXPECT_EQ(ParseLeadingNumber("- 7"), 0);
    EXPECT_EQ(ParseLeadingNumber("447700900123"), 447700900123LL);
    // Values out of range stop at the nearest limit instead of wrapping round, so a very long
    // number still compares as very large.
    EXPECT_EQ(ParseLeadingNumber("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ParseLeadingNumber("-99999999999999999999999"), std::numeric_limits<std::int64_t>::min());
    // The lower limit itself. Its size is one more than the largest positive value, so it cannot
    // be read as a positive number and then negated.
    EXPECT_EQ(ParseLeadingNumber("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

// A new record and a reset one differ: criterion and start time begin at 0, but Reset sets them to
// -1. Code that tests for "not set" has to know which of the two it was given.
TEST(SearchFilter, ResetAndCopy) {
    CSearchFilterParameters p;
    EXPECT_EQ(p.criterion, 0);
    EXPECT_EQ(p.startTime, 0);
    p.value = "x";
    p.keepResults = true;
    p.Reset();
    EXPECT_EQ(p.value, "");
    EXPECT_EQ(p.startTime, -1);
    EXPECT_EQ(p.endTime, -1);
    EXPECT_EQ(p.criterion, -1);
    EXPECT_EQ(p.scope, -1);
    EXPECT_EQ(p.valueKind, 0);
    EXPECT_FALSE(p.keepResults);
    CSearchFilterParameters q;
    p.value = "v";
    p.op = 7;
    q.CopyFrom(p);
    EXPECT_EQ(q.value, "v");
    EXPECT_EQ(q.op, 7);
    // The -1 comes from the reset source record, which shows that CopyFrom also takes over fields
    // that are not set.
    EXPECT_EQ(q.scope, -1);
}

TEST(SearchFilter, VocabularyTables) {
    // The five labels name the custom fields. The first appears at position 4, and the list has
    // twelve entries in total.
    const auto contacts = ContactCriteria({"A", "B", "C", "D", "E"});
    ASSERT_EQ(contacts.size(), 12u);
    EXPECT_EQ(contacts[4].text, "where the A");
    EXPECT_EQ(contacts[10].data, kCritFailCount);
    EXPECT_EQ(contacts[11].data, kCritNoGroup);
    const auto messages = MessageCriteria();
    EXPECT_EQ(messages[2].data, kCritSentOrReceived);
    // An entry with data 0 carries no criterion, and GetValueKind below accordingly gives
    // kKindNone for it.
    EXPECT_EQ(messages[4].data, 0);
    EXPECT_EQ(messages[5].data, kCritMessageText);
    EXPECT_EQ(GetValueKind(kTypeMessages, 0), kKindNone);
    EXPECT_EQ(GetValueKind(kTypeContacts, kCritCustom5), kKindTextOrNumber);
    EXPECT_EQ(GetValueKind(kTypeContacts, kCritFailCount), kKindNumber);
    EXPECT_EQ(GetValueKind(kTypeMessages, kCritDateSent), kKindDates);
    EXPECT_EQ(OperatorsOf(kKindTextOrNumber).size(), 7u);
    EXPECT_EQ(OperatorsOf(kKindNumber)[2].text, "is equal to");
    EXPECT_TRUE(OperatorsOf(kKindNoValue).empty());
    // The first argument is the chosen scope and the second the part looked for in it. A scope of
    // inbox and sentbox does not include the outbox file.
    EXPECT_TRUE(HasScope(kScopeEverything, kScopeDeleted));
    EXPECT_FALSE(HasScope(kScopeInboxAndSentbox, kScopeOutboxFile));
    // The default is stored as a position, so adding or moving entries in MessageScopes means
    // adjusting the index too.
    EXPECT_EQ(MessageScopes()[kDefaultMessageScopeIndex].data, kScopeInboxAndSentbox);
}

}  // namespace
}  // namespace missivant
