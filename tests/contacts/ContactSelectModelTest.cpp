/*
 * Drives the selection model against the fixture's open stores. A test normally builds the model
 * over the stores and the caller's id array, sets its mode flags, lets Init fill the selected and
 * available lists, moves rows between them by position, and calls Finish to write the choice back
 * to the caller. Positions refer to a list as it stands at that moment, so a move changes what the
 * next indices mean. Warnings and questions go to the scripted boxes, where the tests supply
 * answers and count the calls.
 */
#include <gtest/gtest.h>

#include "contacts/ContactSelectModel.h"
#include "contacts/ContactsFixture.h"

namespace missivant::test {
namespace {

class ContactSelectModelTest : public ContactsFixture {
protected:
    // Gives n consecutive positions starting at from, so Indices(0, 3) is {0, 1, 2}; an n of zero
    // gives an empty list.
    std::vector<int> Indices(int from, int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(from + i);
        return v;
    }
};

TEST_F(ContactSelectModelTest, PreselectsOnlyBeforeInitialisationAndFinishesIntoTheCallersArray) {
    const auto bob = Add("07700900002", "bob");
    const auto amy = Add("07700900001", "Amy");
    const auto cat = Add("07700900003", "Cat");
    // The array is input and output at once: cat is preselected from it, and a successful Finish
    // replaces its contents.
    std::vector<std::uint32_t> ids{cat};
    CContactSelectModel model(stores, &ids);
    model.m_bInternalOnly = true;
    model.Init();
    EXPECT_FALSE(model.AddressBookEnabled());
    EXPECT_EQ(model.Heading(), "Selected Contacts");
    ASSERT_EQ(model.Selected().Count(), 1);
    EXPECT_EQ(model.Selected().At(0).data, cat);
    ASSERT_EQ(model.Available().Count(), 2);
    EXPECT_EQ(model.Available().At(0).data, amy);  // sorted ignoring case
    // Moved back and refound: now available, not selected (initialised).
    model.MoveToAvailable({0});
    model.ChangeAddressBook(1);
    EXPECT_EQ(model.Selected().Count(), 0);
    EXPECT_EQ(model.Available().Count(), 3);
    EXPECT_FALSE(model.CanFinish());
    // The available rows are now Amy, bob, Cat. "B" finds bob at 1 whatever the case, empty text
    // gives the first row, and text that matches nothing gives -1. The move below relies on the
    // same order when it takes row 1.
    EXPECT_EQ(model.Search("B"), 1);
    EXPECT_EQ(model.Search(""), 0);
    EXPECT_EQ(model.Search("zed"), -1);
    ASSERT_TRUE(model.MoveToSelected({1}));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{cat}));  // untouched until the finish
    ASSERT_TRUE(model.Finish());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{bob}));
}

TEST_F(ContactSelectModelTest, SwitchingTheAddressBookNeverRepeatsASelectedEntry) {
    Add("07700900001", "Amy");
    std::vector<std::uint32_t> ids;
    CContactSelectModel model(stores, &ids);
    model.Init();
    model.MoveToSelected({0});
    // Amy belongs to both the full list and the internal one, so each refill has to leave her out
    // while she is selected.
    for (int position : {0, 1}) {
        model.ChangeAddressBook(position);
        EXPECT_EQ(model.Available().Count(), 0) << position;
    }
    // A position outside the list is answered with a message box; the valid switches above showed
    // none, so the count is exactly one.
    model.ChangeAddressBook(-1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Invalid selection");
}

TEST_F(ContactSelectModelTest, IndividualLimit) {
    std::vector<std::uint32_t> ids;
    CContactSelectModel model(stores, &ids);
    model.m_bLimitIndividual = true;
    std::vector<CSelectList::Entry> many;
    for (std::uint32_t i = 0; i < 1001; ++i) {
        // Appended: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
        const std::string name = std::string("n").append(std::to_string(i));
        many.push_back({name, name, i + 2, i + 2});
    }
    // The rows go straight into the list in place of Init and the stores, which is why the
    // initialised flag is set by hand below.
    model.Available().Add(many);
    model.m_bInitialised = true;
    // Selects 998 of the 1001 rows and leaves three, so the next move can reach 1000 exactly with
    // one row still available.
    ASSERT_TRUE(model.MoveToSelected(Indices(0, 998)));
    EXPECT_TRUE(model.MoveToSelected(Indices(0, 2)));  // 1000 is not above the limit
    model.MoveToAvailable({0});
    EXPECT_FALSE(model.MoveToSelected(Indices(0, 2)));  // 999 + 2: refused as a whole
    EXPECT_EQ(model.Selected().Count(), 999);
    // Only the refused move shows a box; reaching 1000 passed silently.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ContactSelectModelTest, SingleContactQuestionAndNoKeepsTheCallersArray) {
    Add("07700900001", "Amy");
    Add("07700900002", "Bob");
    // No stored contact has the id 42. It marks the array, so any write by the refused Finish
    // would show.
    std::vector<std::uint32_t> ids{42};
    CContactSelectModel model(stores, &ids);
    model.m_bSingleContact = true;
    model.Init();
    // Two rows are selected while a single contact is wanted, which is what makes Finish ask.
    model.MoveToSelected({0, 1});
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(model.Finish());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{42}));
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(model.Finish());
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(boxes.asked.size(), 2u);
}

TEST_F(ContactSelectModelTest, GroupModeOffersLiveGroups) {
    const auto a = AddGroup("Alpha");
    const auto b = AddGroup("beta");
    CGroupEntry gone;
    // The entry is looked up first because the deletion takes the group's record, not its id.
    ASSERT_TRUE(groups().GetGroups().Lookup(AddGroup("Gone"), gone));
    ASSERT_TRUE(groups().DeleteGroupRecord(gone));
    std::vector<std::uint32_t> ids{b};
    CContactSelectModel model(stores, &ids);
    model.m_bSelectGroups = true;
    model.Init();
    EXPECT_EQ(model.Heading(), "Selected Groups");
    EXPECT_EQ(model.AddressBooks()[0], "All Groups");
    // Only Alpha is left to offer: beta is preselected through ids and the deleted group is left
    // out.
    ASSERT_EQ(model.Available().Count(), 1);
    EXPECT_EQ(model.Available().At(0).text, "Alpha");
    model.MoveToSelected({0});
    ASSERT_TRUE(model.Finish());
    // Alpha was selected after beta, yet its id comes first in the result.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{a, b}));
}

TEST_F(ContactSelectModelTest, LinkedFoldersAndExternalSourcesAreOfferedAndChosen) {
    const auto amy = Add("07700900001", "Amy");
    FakeLinkedSources linked;
    linked.folders.resize(1);
    linked.folders[0].contacts[1001] = Contact("07700900011", "Fay");
    // The id is set explicitly to equal the map key, because the double finds contacts by key
    // while the lists report the entry's own id.
    linked.folders[0].contacts[1001].SetContactID(1001);
    linked.folderViews[0] = {"e1", "", 0, "Contacts"};
    linked.sources.resize(2);
    linked.sources[0].name = "Shop";
    linked.sources[0].contacts[1002] = Contact("07700900012", "Gus");
    linked.sources[0].contacts[1002].SetContactID(1002);
    linked.sources[1].name = "Big";
    linked.sources[1].split = true;  // a huge list: no address book of its own
    linked.references = {{"Shop", "Shop", 0, -1, 1}, {"Big", "Big: Group 1 (1 to 2)", 1, 0, 2}};
    stores.SetLinkedSources(&linked);

    std::vector<std::uint32_t> ids;
    CContactSelectModel contactsModel(stores, &ids);
    contactsModel.Init();
    // The positions passed to ChangeAddressBook index this list: 1 is internal, 2 the folders, 3
    // all external sources and 4 Shop alone. Big is split and so has no line here.
    EXPECT_EQ(contactsModel.AddressBooks(),
              (std::vector<std::string>{"All Contacts", "- Internal Contacts", "- Contact Folders",
                                        "- External Contacts", "     - Shop"}));
    // Cuts each row to its first three characters, enough to tell the rows apart without depending
    // on the rest of the text.
    const auto texts = [](CSelectList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).text.substr(0, 3));
        return out;
    };
    EXPECT_EQ(texts(contactsModel.Available()), (std::vector<std::string>{"Amy", "Fay", "Gus"}));
    // Position 0 comes last so that the loop ends on the full list; the move after it takes rows 0
    // and 2, Amy and Gus, from there.
    const struct {
        int position;
        std::vector<std::string> offered;
    } books[] = {{1, {"Amy"}}, {2, {"Fay"}}, {3, {"Gus"}}, {4, {"Gus"}}, {0, {"Amy", "Fay", "Gus"}}};
    for (const auto& b : books) {
        contactsModel.ChangeAddressBook(b.position);
        EXPECT_EQ(texts(contactsModel.Available()), b.offered) << b.position;
    }
    ASSERT_TRUE(contactsModel.MoveToSelected({0, 2}));
    ASSERT_TRUE(contactsModel.Finish());
    // The result follows the order of the rows, not of the numbers: Amy's id is far larger than
    // 1002 but comes first.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{amy, 1002}));

    // Group mode: the folder and the sources' references, preselected by name.
    std::vector<std::uint32_t> groupIds;
    std::vector<CXDBSubGroupReference> subGroups{{"Big", "Big: Group 1 (1 to 2)", 1, 0, 2}};
    std::vector<COutlookFolderReference> folders;
    CContactSelectModel groupsModel(stores, &groupIds, &subGroups, &folders);
    groupsModel.m_bSelectGroups = true;
    groupsModel.Init();
    ASSERT_EQ(groupsModel.Selected().Count(), 1);
    EXPECT_EQ(groupsModel.Selected().At(0).text, "Big: Group 1 (1 to 2)");
    EXPECT_EQ(texts(groupsModel.Available()), (std::vector<std::string>{"Con", "Sho"}));
    groupsModel.ChangeAddressBook(3);
    EXPECT_EQ(texts(groupsModel.Available()), (std::vector<std::string>{"Sho"}));  // never the selected one
    groupsModel.ChangeAddressBook(2);
    ASSERT_EQ(texts(groupsModel.Available()), (std::vector<std::string>{"Con"}));
    ASSERT_TRUE(groupsModel.MoveToSelected({0}));
    ASSERT_TRUE(groupsModel.Finish());
    // Each kind of choice returns through its own array, so with no stored group selected the
    // plain id array stays empty.
    EXPECT_TRUE(groupIds.empty());
    ASSERT_EQ(subGroups.size(), 1u);
    EXPECT_EQ(subGroups[0].subGroupIndex, 0);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].entryId, "e1");
    EXPECT_EQ(folders[0].folderName, "Contacts");

    // A folder whose entry id changed while the dialog was open keeps it open.
    linked.folderViews[0].entryId = "e2";
    EXPECT_FALSE(groupsModel.Finish());
    EXPECT_EQ(boxes.shown.back().first, "EntryID's don't match!");
    // The stores were given a pointer to the local double, and TearDown closes them only after it
    // has gone out of scope, so it is detached here.
    stores.SetLinkedSources(nullptr);
}

}  // namespace
}  // namespace missivant::test
