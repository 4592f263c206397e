/*
 * Runs searches over the contact books and checks the rows they leave in the result model. A test
 * stores contacts, builds a filter from a type, criterion, operator, value and scope, calls Run,
 * and compares ids, joined row texts or counts. Contacts just added sit in the map as entries
 * while reloaded ones are record images, so some tests reload first to cover the second form.
 * Tests that need messages write their rows before OpenBoxes.
 */
#include <gtest/gtest.h>

#include "contacts/SearchFixture.h"

namespace missivant::test {
namespace {

using namespace search;

class ContactSearchTest : public SearchFixture {
protected:
    std::uint32_t AddFull(const std::string& number, const std::string& first, const std::string& surname,
                          const std::string& display, const std::string& custom1 = {}) {
        CContactEntry e;
        e.SetMobileNumber(number);
        e.SetFirstName(first);
        e.SetSurname(surname);
        e.SetDisplayName(display);
        e.SetCustomField(0, custom1);
        EXPECT_TRUE(contacts().AddContact(e, true));
        // AddContact works out the id from the number, so it can be read only after the call.
        return e.GetContactID();
    }
    // Reloads the contacts file, so the map holds record images, not entries.
    void Reload() {
        contacts().Close();
        ASSERT_TRUE(contacts().Load());
    }
};

TEST_F(ContactSearchTest, InternalRowsCellByCellForEachCriterion) {
    const auto ann = AddFull("+44 7700 900111", "Ann", "Lee", "Ann Lee", "12 apples");
    const auto bob = AddFull("07700900222", "Bob", "Annan", "Bobby", "");
    Reload();
    struct Case {
        int criterion;
        int op;
        const char* value;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {kCritDisplayName, kOpBeginsWith, "ann", {ann}},
        {kCritFirstName, kOpEndsWith, "OB", {bob}},
        {kCritSurname, kOpContains, "ann", {bob}},
        {kCritMobileNo, kOpBeginsWith, "077", {bob}},
        {kCritMobileNo, kOpLess, "100", {ann}},  // "+44 7700 900111" reads as 44
        {kCritMobileNo, kOpGreater, "44", {bob}},
        {kCritCustom1, kOpEqual, "12", {ann}},
        {kCritCustom1, kOpEqual, "0", {bob}},             // empty field reads as 0
        {kCritAnyField, kOpContains, "bobbybob", {bob}},  // display name then first name
        {kCritAnyField, kOpContains, "annlee+44", {ann}},
        {kCritDisplayName, kOpContains, "", {ann, bob}},
        {kCritDisplayName, kOpEndsWith, "a much longer value", {}},
    };
    // The less, greater and equal cases compare leading numbers: "12 apples" reads as 12, and
    // Ann's number as 44, so greater than 44 leaves her out. The any-field cases match the fields
    // joined without separators and without regard to case, so "Bobby" and "Bob" contain
    // "bobbybob".
    for (const Case& c : cases) {
        Run(Filter(kTypeContacts, c.criterion, c.op, c.value, kScopeAllBooks));
        auto ids = Ids();
        // Both lists are sorted because only the set of matches is checked here, not the order of
        // the rows.
        std::sort(ids.begin(), ids.end());
        auto expected = c.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << c.criterion << " " << c.op << " " << c.value;
    }
    Run(Filter(kTypeContacts, kCritDisplayName, kOpBeginsWith, "Ann", kScopeInternal));
    ASSERT_EQ(model.GetRowCount(), 1);
    // The row text joins the cells with bars and starts with an empty cell, which puts the display
    // name at index 4. An internal contact shows its number as typed.
    EXPECT_EQ(Rows()[0], "|Internal|Ann|Lee|Ann Lee|+44 7700 900111|12 apples|||||");
    EXPECT_EQ(model.GetRow(0).image, resultimage::kContact);
    EXPECT_EQ(model.GetResultMode(), kModeContacts);
    EXPECT_EQ(model.GetColumns()[4].title, "Display Name");
}

TEST_F(ContactSearchTest, EntriesAndRecordImagesCompareAlike) {
    AddFull("447700900111", "Zoë", "Lee", "Zoë Lee");
    // The capital Ë must match the small one, so ignoring case has to work beyond ASCII, for
    // entries and record images alike.
    Run(Filter(kTypeContacts, kCritFirstName, kOpContains, "ZOË", kScopeInternal));
    EXPECT_EQ(model.GetRowCount(), 1);  // an entry set one by one
    Reload();
    Run(Filter(kTypeContacts, kCritFirstName, kOpContains, "ZOË", kScopeInternal));
    EXPECT_EQ(model.GetRowCount(), 1);  // a record of the load
}

TEST_F(ContactSearchTest, ScopesAndSources) {
    const auto ann = AddFull("447700900111", "Ann", "Lee", "Ann Lee");
    CContactEntry outlookAnn;
    ASSERT_TRUE(contacts().GetContacts().Lookup(ann, outlookAnn));
    outlookAnn.SetFilePosition(-1);
    linked.folders.push_back({true, {{ann, outlookAnn}}});
    linked.folders.push_back({false, {{ann, outlookAnn}}});  // not loaded: not searched
    CContactEntry ext;
    ext.SetMobileNumber("07700900333");
    ext.SetDisplayName("Ann External");
    ext.UpdateContactID();
    linked.sources.push_back({"Crm", false, {{ext.GetContactID(), ext}}, {}, {}});
    linked.sources.push_back({"Huge", true, {{ext.GetContactID(), ext}}, {}, {}});  // split: skipped

    Run(Filter(kTypeContacts, kCritDisplayName, kOpBeginsWith, "ann", kScopeAllBooks));
    const auto rows = Rows();
    // The internal and the Outlook Ann share one id and still get a row each; results are not
    // merged across books.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 10), "|Internal|");
    EXPECT_EQ(rows[1].substr(0, 9), "|Outlook|");
    EXPECT_EQ(rows[2], "|Crm|||Ann External|447700900333||||||");  // formatted number
    EXPECT_EQ(model.GetRow(2).image, resultimage::kNone);

    for (const auto& [scope, count] : std::vector<std::pair<int, int>>{
             {kScopeInternal, 1}, {kScopeOutlook, 1}, {kScopeExternal, 1}, {3, 2}}) {
        Run(Filter(kTypeContacts, kCritDisplayName, kOpBeginsWith, "ann", scope));
        // Scope 3 finds two rows, one fewer than the search over all books.
        EXPECT_EQ(model.GetRowCount(), count) << scope;
    }
}

TEST_F(ContactSearchTest, NoGroupListsOnlyInternalContactsOutsideEveryGroup) {
    const auto ann = Add("447700900111", "Ann");
    const auto bob = Add("447700900222", "Bob");
    const auto group = AddGroup("Team");
    ASSERT_TRUE(groups().UpdateGroupMembership(group, ann, true));
    // Bob's id is put in a loaded Outlook folder too, so a search that went beyond the internal
    // contacts would list him twice.
    linked.folders.push_back({true, {{bob, CContactEntry()}}});
    CSearchFilterParameters f = Filter(kTypeContacts, kCritNoGroup, kOpNoGroup, "", kScopeAllBooks);
    Run(f);
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{bob});
}

TEST_F(ContactSearchTest, FailCountsFromRecipientFiles) {
    const auto ann = Add("447700900111", "Ann");
    const auto bob = Add("447700900222", "Bob");
    AddSent(Sent(1, "Ann", "one", kDay));
    CSentboxRow purged = Sent(2, "Ann", "two", kDay);
    purged.purgedFlag = 1;  // still counted
    AddSent(purged);
    AddSent(Sent(3, "Bob", "three", kDay));  // no recipient file
    // The last number of each recipient is its status. By the counts expected below, 22 and 56 are
    // failures while 55 and 3 are not, which gives Ann one failure in each message and Bob none.
    WriteRecipients(1, {{ann, "447700900111", 22}, {bob, "447700900222", 55}});
    WriteRecipients(2, {{ann, "447700900111", 56}, {bob, "447700900222", 3}});
    OpenBoxes();

    FailCounts counts;
    ASSERT_TRUE(BuildFailCounts(sent, folder(), counts));
    // Bob has no entry at all, rather than one with 0. The search for a count equal to 0 further
    // down must treat that absence as 0.
    EXPECT_EQ(counts, (FailCounts{{ann, 2}}));
    EXPECT_FALSE(HasFile("Messages/msg_3.rlst"));  // never created

    Run(Filter(kTypeContacts, kCritFailCount, kOpGreater, "1", kScopeAllBooks));
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{ann});
    Run(Filter(kTypeContacts, kCritFailCount, kOpEqual, "0", kScopeAllBooks));
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{bob});
}

TEST_F(ContactSearchTest, FailCountSearchesWhenNothingFailed) {
    Add("447700900111", "Ann");
    Add("447700900222", "Bob");
    OpenBoxes();
    // With no messages the count of each contact is 0, so less than 1 finds both and greater than
    // 0 finds neither.
    Run(Filter(kTypeContacts, kCritFailCount, kOpLess, "1", kScopeAllBooks));
    EXPECT_EQ(model.GetRowCount(), 2);
    Run(Filter(kTypeContacts, kCritFailCount, kOpGreater, "0", kScopeAllBooks));
    EXPECT_EQ(model.GetRowCount(), 0);
}

TEST_F(ContactSearchTest, KeptResultsTakeTheNewRowsAfterTheFirstKeptRow) {
    const auto a = Add("447700900111", "A1");
    const auto b = Add("447700900222", "A2");
    const auto c = Add("447700900333", "C1");
    Reload();  // file order
    Run(Filter(kTypeContacts, kCritDisplayName, kOpBeginsWith, "A", kScopeAllBooks));
    ASSERT_EQ(Ids(), (std::vector<std::uint32_t>{a, b}));
    CSearchFilterParameters keep = Filter(kTypeContacts, kCritDisplayName, kOpContains, "1", kScopeAllBooks);
    keep.keepResults = true;
    Run(keep);
    // The first search leaves a, b. The second matches A1 and C1, and its rows go in together
    // behind the first kept row: a, then a and c, then b.
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{a, a, c, b}));  // duplicates kept

    // The other search type clears the rows and replaces the columns.
    AddSent(Sent(9, "x", "hello", kDay));
    OpenBoxes();
    CSearchFilterParameters messages =
        Filter(kTypeMessages, kCritMessageText, kOpContains, "", kScopeSentbox);
    // Keeping results is asked for here as well, but contact rows do not fit the message columns,
    // so the change of type overrides it.
    messages.keepResults = true;
    Run(messages);
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{9});
    EXPECT_EQ(model.GetColumns()[4].title, "Sent/Received");
}

}  // namespace
}  // namespace missivant::test
