/*
 * Checks the step from what the user entered on the search pages to a finished search record. The
 * operator decides which input counts, GetSearchParameters converts that input and fills the
 * record, and a resolver turns a typed contact into a number. Bad input yields false, in some
 * cases with a notice, and resolving a contact must not add one to the store. The page state is
 * passed on from step to step within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "contacts/SearchCriteria.h"
#include "contacts/SearchFixture.h"

namespace missivant::test {
namespace {

using namespace search;

class SearchCriteriaTest : public SearchFixture {
protected:
    CSearchContactResolver resolver{&stores.Contacts(), &linked};
};

// Each operator asks for one kind of input, and kOpNone for none. "Between" has no header text,
// and kOpNoGroup needs no operator list.
TEST(SearchInputs, OperatorDecidesTheInputs) {
    EXPECT_TRUE(InputsForOperator(kOpContains).text);
    EXPECT_EQ(InputsForOperator(kOpEndsWith).header, "Enter the text you wish to search for");
    EXPECT_TRUE(InputsForOperator(kOpGreater).number);
    EXPECT_TRUE(InputsForOperator(kOpBetween).dates);
    EXPECT_EQ(InputsForOperator(kOpBetween).header, "");
    EXPECT_TRUE(InputsForOperator(kOpThisContact).contact);
    EXPECT_TRUE(InputsForOperator(kOpExactly).mobile);
    EXPECT_FALSE(InputsForOperator(kOpNoGroup).operatorList);
    const SearchInputs none = InputsForOperator(kOpNone);
    EXPECT_FALSE(none.text || none.number || none.dates || none.contact || none.mobile);
}

// Formatting drops the space and replaces the leading 0 with the country code, so 07700 900111
// becomes 447700900111. With the last argument false the text stays as typed.
TEST_F(SearchCriteriaTest, MobileNumberFormatting) {
    EXPECT_EQ(FormatSearchMobile("07700 900111", "44", true), "447700900111");
    EXPECT_EQ(FormatSearchMobile("07700 900111", "", true), "447700900111");  // the user's code
    EXPECT_EQ(FormatSearchMobile("07700 900111", "44", false), "07700 900111");
    EXPECT_EQ(FormatSearchMobile("", "44", true), "");
}

TEST_F(SearchCriteriaTest, RecordFromThePages) {
    SearchPageState s;
    s.searchType = kTypeContacts;
    s.criterion = kCritCustom1;
    s.op = kOpGreater;
    // Text and number are both filled in so that the operator has to choose: "greater" takes the
    // number without its blanks, "contains" takes the text.
    s.text = "text";
    s.number = "  42 ";
    s.scope = kScopeInternal;
    s.caseSensitive = true;
    CSearchFilterParameters p;
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(p.valueKind, kKindTextOrNumber);
    EXPECT_EQ(p.value, "42");
    EXPECT_TRUE(p.caseSensitive);
    EXPECT_EQ(p.scope, kScopeInternal);

    s.op = kOpContains;
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(p.value, "text");

    s.searchType = kTypeMessages;
    s.criterion = kCritDateSent;
    s.op = kOpBetween;
    s.startYear = s.endYear = 2025;
    s.startMonth = s.endMonth = 6;
    s.startDay = 16;
    s.endDay = 17;
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(p.startTime, kDay);
    // The end day counts in full. With 16 to 17 June the range ends two days after kDay less one
    // second, at 23:59:59 on the 17th.
    EXPECT_EQ(p.endTime, kDay + 2 * 86400 - 1);

    // A separator line: no operator, no record.
    s.criterion = 0;
    s.op = -1;
    EXPECT_FALSE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(boxes.shown.back().first, "Please select search criteria, then try again.");

    s.searchType = kTypeContacts;
    s.criterion = kCritNoGroup;
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    // The page still holds operator -1, so the record gets its operator from the criterion.
    EXPECT_EQ(p.op, kOpNoGroup);
}

// A resolved contact becomes an exact search for its number. The match ignores case, and the
// stored id and spelling are written back into the page state.
TEST_F(SearchCriteriaTest, ThisContactResolvesWithoutStoringAnything) {
    const auto ann = Add("447700900111", "Ann");
    SearchPageState s;
    s.searchType = kTypeMessages;
    s.criterion = kCritSentOrReceived;
    s.op = kOpThisContact;
    s.contactName = "ann (447700900111)";
    CSearchFilterParameters p;
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(p.op, kOpExactly);
    EXPECT_EQ(p.value, "447700900111");
    EXPECT_EQ(s.contactId, ann);
    EXPECT_EQ(s.contactName, "Ann (447700900111)");

    // An unknown number is searched as its formatted number and not stored.
    s.contactId = 0;
    // The id left by the previous call was cleared just above, so this name is all the state says
    // about the contact.
    s.contactName = "07700900999";
    const int before = contacts().GetIndex().GetCount();
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(p.value, "447700900999");
    EXPECT_EQ(contacts().GetIndex().GetCount(), before);
    EXPECT_EQ(s.contactId, 0u);

    // A known number resolves to the stored contact.
    s.contactName = "447700900111";
    ASSERT_TRUE(GetSearchParameters(s, resolver, p));
    EXPECT_EQ(s.contactId, ann);

    // No digits, or nothing at all: refused.
    for (const char* text : {"", "nobody", "+-"}) {
        // Reset on every pass so that no earlier contact can stand in for the unusable text.
        s.contactId = 0;
        s.contactName = text;
        EXPECT_FALSE(GetSearchParameters(s, resolver, p)) << text;
    }
    EXPECT_EQ(contacts().GetIndex().GetCount(), before);
}

// Two contacts share a name, so the resolver passes both to the chooser. A result of -1 means no
// choice and makes Resolve fail, while 1 takes the second candidate.
TEST_F(SearchCriteriaTest, SeveralDifferentCandidatesAreChosenFrom) {
    Add("447700900111", "Sam");
    Add("447700900222", "Sam");
    std::size_t offered = 0;
    resolver.SetChooser([&](const std::vector<CContactEntry>& c) {
        offered = c.size();
        return -1;
    });
    CContactEntry out;
    EXPECT_FALSE(resolver.Resolve("sam", out));
    EXPECT_EQ(offered, 2u);
    resolver.SetChooser([](const std::vector<CContactEntry>&) { return 1; });
    EXPECT_TRUE(resolver.Resolve("sam", out));
}

}  // namespace
}  // namespace missivant::test
