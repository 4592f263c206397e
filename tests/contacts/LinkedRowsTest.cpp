// The rows of the linked-folder and external-source views: the external columns
// made from a field map, the fills, the filter status text, the contact read back
// from a row, and the look-ups of a row's contact in the linked sources.
#include <gtest/gtest.h>

#include "ContactsFixture.h"
#include "contacts/ContactRows.h"
#include "contacts/LinkedRows.h"

namespace missivant::test {
namespace {

// Keeps the columns in their given order, so one comparison with a list checks the captions, their
// order and their count together.
std::vector<std::string> Captions(const std::vector<CExternalColumn>& columns) {
    std::vector<std::string> captions;
    for (const CExternalColumn& c : columns) captions.push_back(c.caption);
    return captions;
}

class LinkedRowsTest : public ContactsFixture {
protected:
    // The number comes first and the names are set on top of it. UpdateContactID runs last,
    // because the tests use the resulting ID as the key of the folder and source maps.
    CContactEntry Person(const std::string& number, const std::string& first, const std::string& surname) {
        CContactEntry c = Contact(number);
        c.SetFirstName(first);
        c.SetSurname(surname);
        c.SetDisplayName(first + " " + surname);
        c.UpdateContactID();
        return c;
    }
    // Starts afresh for each test, since gtest builds a new fixture object every time. Indexes
    // such as folder 0 or source 0 therefore refer only to what the running test has added.
    FakeLinkedSources sources;
};

TEST_F(LinkedRowsTest, ExternalColumnsFollowTheFieldMapInColumnOrder) {
    // One title per custom field, in field order: in the second case below
    // CONTACT_PROPERTY_CUSTOM_1 takes "Birthday" and CONTACT_PROPERTY_CUSTOM_5 takes "Notes".
    const std::vector<std::string> titles = {"Birthday", "Town", "C3", "C4", "Notes"};
    struct Case {
        CContactPropertyMap map;
        std::vector<std::string> captions;
    };
    // Each expected list opens with a column that has no caption and belongs to no mapped field,
    // so an empty map still gives one column. A mobile number brings two, "Mobile No" and "Use
    // As". In the first case, three mapped fields thus give 1 + 2 + 0 + 1 = 4 captions.
    const Case cases[] = {
        // Mobile number, dialling code, surname: the dialling code has no column.
        {{{0, CONTACT_PROPERTY_MOBILE_NO}, {1, CONTACT_PROPERTY_COUNTRY_CODE}, {2, CONTACT_PROPERTY_SURNAME}},
         {"", "Mobile No", "Use As", "Surname"}},
        // File order decides, not property order; custom fields take their titles.
        {{{4, CONTACT_PROPERTY_CUSTOM_5}, {7, CONTACT_PROPERTY_TITLE}, {9, CONTACT_PROPERTY_CUSTOM_1}},
         {"", "Notes", "Title", "Birthday"}},
        // The formatted number, an unmapped column and a text mapped twice: no columns.
        {{{0, CONTACT_PROPERTY_FORMATTED_NO},
          {1, CONTACT_PROPERTY_NONE},
          {2, CONTACT_PROPERTY_FIRST_NAME},
          {3, CONTACT_PROPERTY_FIRST_NAME},
          {4, CONTACT_PROPERTY_DISPLAY_NAME}},
         {"", "First Name", "Display Name"}},
        {{}, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Captions(BuildExternalColumns(c.map, titles)), c.captions);

    const auto columns =
        BuildExternalColumns({{0, CONTACT_PROPERTY_TITLE}, {1, CONTACT_PROPERTY_MOBILE_NO}}, titles);
    // One blank column, one for the title and two for the mobile number. The count is asserted
    // because the checks below index up to columns[3].
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].width, 20);
    EXPECT_EQ(columns[1].width, 40);
    EXPECT_EQ(columns[2].width, 100);
    // The "Use As" column carries the formatted-number property, although mapping that property
    // directly, as in the third case above, yields no column.
    EXPECT_EQ(columns[3].property, CONTACT_PROPERTY_FORMATTED_NO);
    EXPECT_EQ(columns[3].modelColumn, externalcol::kUseAs);
}

TEST_F(LinkedRowsTest, AnExternalFillPutsEachTextUnderItsColumnAndSortsByTheFirstMappedColumn) {
    FakeLinkedSources::Source shop;
    shop.name = "Shop";
    // Added as Zed, Moss, Able, which differs from the sorted order expected below, so the fill
    // can't pass by keeping the order of adding.
    for (const CContactEntry& c : {Person("07700900003", "Cy", "Zed"), Person("07700900001", "Ann", "Moss"),
                                   Person("07700900002", "Bob", "Able")})
        shop.contacts[c.GetContactID()] = c;
    sources.sources.push_back(shop);
    sources.fieldMaps[0] = {{0, CONTACT_PROPERTY_SURNAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};

    // The map puts the surname first. Column 0 is the blank one, so columns[1] is the surname, and
    // its modelColumn is passed to the fill as the sort key.
    const auto columns = BuildExternalColumns(sources.GetSourceFieldMap(0), {});
    CFolderListModel model(ExternalListTable());
    int pumped = 0;
    EXPECT_EQ(
        LoadExternalRows(model, sources.GetSourceContacts(0), columns[1].modelColumn, [&] { ++pumped; }), 3);
    // The callback runs once for each row loaded.
    EXPECT_EQ(pumped, 3);
    std::vector<std::string> surnames;
    for (int i = 0; i < model.GetCount(); ++i) surnames.emplace_back(model.GetCell(i, externalcol::kSurname));
    EXPECT_EQ(surnames, (std::vector<std::string>{"Able", "Moss", "Zed"}));
    EXPECT_EQ(model.GetCell(0, externalcol::kMobile), "07700900002");
    // The "Use As" cell holds the international form: the leading 0 of 07700900002 gives way to
    // 44, while the mobile cell beside it keeps the number as entered.
    EXPECT_EQ(model.GetCell(0, externalcol::kUseAs), "447700900002");
    EXPECT_EQ(model.GetRow(0).image, -1);

    // Find Messages reads the row's texts back, only those the view shows.
    const CContactEntry shown = ContactFromExternalRow(model, 0, columns);
    EXPECT_EQ(shown.GetSurname(), "Able");
    EXPECT_EQ(shown.GetMobileNumber(), "07700900002");
    // This row was filled from Bob Able, but the map has no first-name field, so the name comes
    // back empty.
    EXPECT_EQ(shown.GetFirstName(), "");
    // The ID matches the one calculated from the mobile number alone, so a contact read back from
    // a row has the same key as its source contact.
    EXPECT_EQ(shown.GetContactID(), CContactEntry::CalcContactID("07700900002"));

    // An empty source fills nothing; a split source has no whole-source contacts.
    sources.sources[0].contacts.clear();
    EXPECT_EQ(LoadExternalRows(model, sources.GetSourceContacts(0), columns[1].modelColumn), 0);
    // A null contact list is accepted, along with -1 as the sort column, and counts as zero rows.
    EXPECT_EQ(LoadExternalRows(model, nullptr, -1), 0);
}

TEST_F(LinkedRowsTest, AFolderFillSortsByDisplayNameAndTheStatusTellsTheFilter) {
    FakeLinkedSources::Folder folder;
    for (const CContactEntry& c : {Person("07700900001", "Zoe", "A"), Person("07700900002", "Al", "B")})
        folder.contacts[c.GetContactID()] = c;
    sources.folders.push_back(folder);
    CFolderListModel model(ShortContactListTable());
    // No sort column is passed here, unlike in the external fill. Zoe was added first and has the
    // lower number, yet Al must come out on top.
    EXPECT_EQ(LoadFolderRows(model, sources.GetFolderContacts(0)), 2);
    EXPECT_EQ(model.GetCell(0, contactcol::kDisplayName), "Al B");
    EXPECT_EQ(model.GetCell(1, contactcol::kDisplayName), "Zoe A");

    struct Case {
        int rows, count;
        std::string filter, text;
    };
    // The number in the text comes from rows, so an active filter that matches nothing still
    // reports "0 items". With a count of 0 and no filter the text stays empty, even for five rows.
    for (const Case& c : {Case{2, 2, "Friends, Work", "2 items. Filtered by Friends, Work"},
                          Case{0, 1, "O'Brien", "0 items. Filtered by O'Brien"}, Case{5, 0, "", ""}})
        EXPECT_EQ(FolderStatusText(c.rows, c.count, c.filter), c.text);
}

TEST_F(LinkedRowsTest, RowContactsAreFoundAgainInTheirOwnFolderOrSourceByName) {
    // Both have the same number and so the same ID. Only the surname tells which folder a look-up
    // took its contact from.
    const CContactEntry same1 = Person("07700900001", "Ann", "InFirst");
    const CContactEntry same2 = Person("07700900001", "Ann", "InSecond");
    const CContactEntry other = Person("07700900009", "Max", "Only");
    FakeLinkedSources::Folder a, b, unloaded;
    a.contacts[same1.GetContactID()] = same1;
    b.contacts[same2.GetContactID()] = same2;
    // The contact is still put into this folder, so the failed look-up below is due to the loaded
    // flag and not to a missing entry.
    unloaded.loaded = false;
    unloaded.contacts[other.GetContactID()] = other;
    sources.folders = {a, b, unloaded};
    sources.folderViews = {{0, {"6161", "", 0}}, {1, {"6262", "", 0}}, {2, {"6363", "", 0}}};
    EXPECT_EQ(FindLinkedFolder(sources, "6262"), 1);
    // The -1 for an unknown view is also what FindFolderContact takes below as "no folder of its
    // own".
    EXPECT_EQ(FindLinkedFolder(sources, "nope"), -1);

    CContactEntry found;
    ASSERT_TRUE(FindFolderContact(sources, 1, same2.GetContactID(), found));
    EXPECT_EQ(found.GetSurname(), "InSecond");  // its own folder first
    ASSERT_TRUE(FindFolderContact(sources, -1, same1.GetContactID(), found));
    // Both loaded folders hold this ID, and the earlier one in the list answers.
    EXPECT_EQ(found.GetSurname(), "InFirst");  // a folder gone: any loaded folder
    EXPECT_FALSE(FindFolderContact(sources, 0, other.GetContactID(), found));  // not loaded

    FakeLinkedSources::Source shop;
    shop.name = "Shop";
    shop.contacts[other.GetContactID()] = other;
    sources.sources.push_back(shop);
    EXPECT_TRUE(FindSourceContact(sources, "Shop", other.GetContactID(), found));
    // An unknown source name fails even though "Shop" holds the contact: there is no fallback to
    // other sources, as there is for folders.
    EXPECT_FALSE(FindSourceContact(sources, "Gone", other.GetContactID(), found));
    // This contact is in folder 0, but a source look-up doesn't turn to the folders.
    EXPECT_FALSE(FindSourceContact(sources, "Shop", same1.GetContactID(), found));
}

TEST_F(LinkedRowsTest, ASelectionWalkOverALookupCountsAndHandsOutTheSelectedRowsOnly) {
    FakeLinkedSources::Folder folder;
    for (int i = 0; i < 10; ++i) {
        // Gives 07700900010 to 07700900019 and the names "P0 S" to "P9 S", so sorting by display
        // name leaves contact i in row i.
        const CContactEntry c = Person("0770090001" + std::to_string(i), "P" + std::to_string(i), "S");
        folder.contacts[c.GetContactID()] = c;
    }
    sources.folders.push_back(folder);
    CFolderListModel model(ShortContactListTable());
    ASSERT_EQ(LoadFolderRows(model, sources.GetFolderContacts(0)), 10);
    for (int i : {2, 5, 7}) model.SetSelected(i, true);
    // The look-up captures the sources by reference and reads the folder at each step, so the same
    // walk notices the contact erased further down.
    CContactSelectionWalk walk(
        model, [&](std::uint32_t id, CContactEntry& out) { return FindFolderContact(sources, 0, id, out); });
    EXPECT_EQ(walk.Count(), 3);
    int handed = 0;
    CContactEntry c;
    for (bool ok = walk.First(c); ok; ok = walk.Next(c)) ++handed;
    EXPECT_EQ(handed, 3);
    // A row whose contact left the folder ends the walk.
    sources.folders[0].contacts.erase(CContactRows::IdOf(model.GetRow(5)));
    handed = 0;
    // First starts the walk over. Row 2 is handed out, the look-up for row 5 fails, and row 7 is
    // never reached, hence 1 and not 2.
    for (bool ok = walk.First(c); ok; ok = walk.Next(c)) ++handed;
    EXPECT_EQ(handed, 1);
}

}  // namespace
}  // namespace missivant::test
