// The contact and group row models of the list views.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ContactsFixture.h"
#include "contacts/ContactRows.h"
#include "storage/ISAMFile.h"

namespace missivant::test {
namespace {

// Gives each test an empty contact list model with the row helper working on it, next to the
// fixture's stores. The model is declared first because the helper is built from it.
class ContactRowsTest : public ContactsFixture {
protected:
    CFolderListModel model{ContactListTable()};
    CContactRows rows{model};

    // Writes 1,200 contacts straight into the contacts file (the sixth one deleted),
    // named by `name` of their index, and loads the stores from it; gives their ids.
    std::vector<std::uint32_t> LoadWrittenContacts(const std::function<std::string(int)>& name) {
        // The file is written behind the stores' back, so they are closed first and opened again
        // at the end. The contacts then arrive as loaded records, which is a different state from
        // contacts added one at a time.
        EXPECT_TRUE(stores.Close());
        std::string bytes;
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < 1200; ++i) {
            CContactEntry c = Contact("07700" + std::to_string(900000 + i), name(i));
            // The id has to be worked out before ToRecord so that it is part of the record. The
            // deleted sixth contact keeps its place in the returned list, so ids[i] always belongs
            // to number 900000 + i.
            ids.push_back(c.UpdateContactID());
            if (i == 5) c.SetDeleted(true);
            const auto& record = c.ToRecord();
            bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
        CISAMFile file;
        EXPECT_TRUE(file.Open(folder(), CContactsFile::kFileName, true));
        EXPECT_TRUE(file.Append(bytes.data(), bytes.size()));
        file.Close();
        EXPECT_TRUE(stores.Open(folder()));
        return ids;
    }

    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < model.GetCount(); ++i) ids.push_back(CContactRows::IdOf(model.GetRow(i)));
        return ids;
    }
    std::string Cell(std::uint32_t id, int column) const {
        const int index = rows.FindRow(id);
        // A missing row gives a marker text, so that it cannot be mistaken for a row with an empty
        // cell.
        return index < 0 ? std::string("<none>") : std::string(model.GetCell(index, column));
    }
};

TEST_F(ContactRowsTest, RowCarriesEveryColumnOfTheLayout) {
    CContactEntry c = Contact("07700900001", "Ann Lee");
    c.SetFirstName("Ann");
    c.SetSurname("Lee");
    c.SetCustomField(0, "vip");
    c.SetCustomField(4, "last");
    c.UpdateContactID();
    // The second argument picks the layout: 12 for the full one, 7 for the short one used below.
    const FolderListRow row = MakeContactRow(c, 12);
    EXPECT_EQ(row.Cell(contactcol::kFirstName), "Ann");
    EXPECT_EQ(row.Cell(contactcol::kSurname), "Lee");
    EXPECT_EQ(row.Cell(contactcol::kDisplayName), "Ann Lee");
    EXPECT_EQ(row.Cell(contactcol::kMobile), "07700900001");
    // This column shows the formatted number, while the mobile column keeps the number as it was
    // typed.
    EXPECT_EQ(row.Cell(contactcol::kUseAs), "447700900001");
    EXPECT_EQ(row.Cell(contactcol::kCustom1), "vip");
    // The custom fields sit in consecutive columns, so the fifth is four to the right of the
    // first.
    EXPECT_EQ(row.Cell(contactcol::kCustom1 + 4), "last");
    EXPECT_EQ(row.Cell(contactcol::kContactId), std::to_string(c.GetContactID()));
    EXPECT_EQ(CContactRows::IdOf(row), c.GetContactID());
    // The short layout leaves its id column empty; an empty display name stays empty.
    CContactEntry unnamed = Contact("07700900002");
    unnamed.UpdateContactID();
    const FolderListRow shortRow = MakeContactRow(unnamed, 7);
    EXPECT_EQ(shortRow.Cell(contactcol::kDisplayName), "");
    EXPECT_EQ(shortRow.Cell(contactcol::kUseAs), "447700900002");
    EXPECT_EQ(shortRow.Cell(contactcol::kShortContactId), "");
}

TEST_F(ContactRowsTest, InsertUpdateDeleteById) {
    CContactEntry a = Contact("07700900001", "Ann"), b = Contact("07700900002", "Bob"),
                  c = Contact("07700900003", "Cy");
    // Rows are found by contact id, so each entry needs its id before it goes into the list.
    for (CContactEntry* e : {&a, &b, &c}) e->UpdateContactID();
    EXPECT_TRUE(rows.Insert(a, 0));
    EXPECT_TRUE(rows.Insert(b, 0));
    // Ann goes in at 0, Bob at 0 pushes her down, and Cy at 1 lands between them: Bob, Cy, Ann.
    EXPECT_TRUE(rows.Insert(c, 1));
    CContactEntry d = Contact("07700900004", "Di");
    d.UpdateContactID();
    EXPECT_TRUE(rows.Insert(d, 99));  // out of range: at the end
    EXPECT_EQ(Ids().back(), d.GetContactID());
    EXPECT_TRUE(rows.DeleteById(d.GetContactID()));
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{b.GetContactID(), c.GetContactID(), a.GetContactID()}));

    b.SetDisplayName("Robert");
    EXPECT_TRUE(rows.Update(b));
    EXPECT_EQ(Cell(b.GetContactID(), contactcol::kDisplayName), "Robert");
    CContactEntry stranger = Contact("07700900009", "X");
    stranger.UpdateContactID();
    // Update does not insert: a contact without a row is reported as false.
    EXPECT_FALSE(rows.Update(stranger));

    // Add-or-update never makes a second row for a contact.
    EXPECT_TRUE(rows.AddOrUpdate(a, 0, false));
    EXPECT_TRUE(rows.AddOrUpdate(stranger, model.GetCount(), true));
    // Ann already has a row and is only refreshed, while the stranger gets a new one at the end,
    // so three rows become four.
    EXPECT_EQ(model.GetCount(), 4);
    EXPECT_EQ(Ids().back(), stranger.GetContactID());

    EXPECT_TRUE(rows.DeleteById(c.GetContactID()));
    EXPECT_FALSE(rows.DeleteById(c.GetContactID()));
    EXPECT_EQ(rows.FindRow(c.GetContactID()), -1);
    EXPECT_EQ(model.GetCount(), 3);
}

TEST_F(ContactRowsTest, SortsByAColumnBothWays) {
    const std::vector<std::pair<std::string, std::string>> people = {
        {"07700900001", "carol"}, {"07700900002", "Alice"}, {"07700900003", "bob"}};
    for (const auto& [number, name] : people) {
        CContactEntry e = Contact(number, name);
        e.UpdateContactID();
        rows.Insert(e, model.GetCount());
    }
    auto names = [this] {
        std::string all;
        for (int i = 0; i < model.GetCount(); ++i) all += std::string(model.GetCell(i, 3)) + " ";
        return all;
    };
    model.Sort(contactcol::kDisplayName, true);
    EXPECT_EQ(names(), "Alice bob carol ");
    model.Sort(contactcol::kDisplayName, false);
    EXPECT_EQ(names(), "carol bob Alice ");
    model.Sort(contactcol::kMobile, true);
    // The numbers rise in the order of insertion, so this sort restores the first order after the
    // two sorts by name.
    EXPECT_EQ(names(), "carol Alice bob ");
}

TEST_F(ContactRowsTest, LoadAllListsLiveContactsAndSortsOnlyBelowTheThreshold) {
    const std::uint32_t z = Add("07700900001", "Zed");
    const std::uint32_t a = Add("07700900002", "Amy");
    const std::uint32_t gone = Add("07700900003", "Gone");
    CContactEntry entry;
    ASSERT_TRUE(contacts().GetContacts().Lookup(gone, entry));
    // The contact stays in the map with its deleted flag set, so the load has to skip it by the
    // flag and not because it is missing.
    entry.SetDeleted(true);
    contacts().GetContacts().SetContact(entry);

    int steps = 0;
    EXPECT_EQ(rows.LoadAll(contacts(), 0, [&steps](int) { ++steps; }), 2);
    EXPECT_EQ(steps, 0);  // no progress at or below 500
    // Zed was added first, yet Amy leads, because the load has sorted by display name.
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{a, z}));
    EXPECT_EQ(rows.FindRow(gone), -1);

    // A previous count of 1200: progress per contact and no sort.
    CFolderListModel fresh(ContactListTable());
    // The previous count alone selects the path for large lists here, as the map holds just three
    // contacts. Progress is reported for all three, the deleted one included, though only two get
    // rows.
    EXPECT_EQ(CContactRows(fresh).LoadAll(contacts(), 1200, [&steps](int) { ++steps; }), 2);
    EXPECT_EQ(steps, 3);
    // A sort column of -1 means that the model is not sorted by any column.
    EXPECT_EQ(fresh.GetSortColumn(), -1);
}

TEST_F(ContactRowsTest, ALargeLoadCarriesIdsAndDisplayNamesUntilItsRowsAreFilled) {
    // The names run against the file order, Name1199 for the first contact and Name0 for the last,
    // so a sorted list cannot be confused with the order of loading.
    const std::vector<std::uint32_t> ids =
        LoadWrittenContacts([](int i) { return "Name" + std::to_string(1199 - i); });
    // The helper returns a value and so can only use EXPECT checks, which do not stop the test.
    // Without this line a failed setup would run on into the indexing below.
    ASSERT_FALSE(HasFailure());
    // A contact changed since the load lives beside the loaded records.
    CContactEntry edited;
    ASSERT_TRUE(contacts().GetContacts().Lookup(ids[7], edited));
    edited.SetDisplayName("Aardvark");
    contacts().GetContacts().SetContact(edited);

    // The previous count passed is 0, so this load still sorts, although it brings in 1199 rows.
    EXPECT_EQ(rows.LoadAll(contacts(), 0), 1199);
    EXPECT_EQ(rows.FindRow(ids[5]), -1);  // deleted
    EXPECT_EQ(rows.IdAt(0), ids[7]);      // sorted by display name
    // The new name must win over the one in the loaded record, both in the cell and in the sort,
    // where Aardvark comes before Name0.
    EXPECT_EQ(model.GetCell(0, contactcol::kDisplayName), "Aardvark");
    EXPECT_EQ(model.GetCell(1, contactcol::kDisplayName), "Name0");
    // A bare row has its id and display name but not yet its other cells, which is why the mobile
    // cell is empty until FillRow fetches the contact from the map.
    EXPECT_TRUE(CContactRows::IsBare(model.GetRow(1)));
    EXPECT_EQ(model.GetCell(1, contactcol::kMobile), "");
    rows.FillRow(1, contacts().GetContacts());
    EXPECT_FALSE(CContactRows::IsBare(model.GetRow(1)));
    // Name0 belongs to index 1199, whose number is 07700 followed by 900000 + 1199.
    EXPECT_EQ(model.GetCell(1, contactcol::kMobile), "07700901199");
    EXPECT_EQ(model.GetCell(1, contactcol::kContactId), std::to_string(ids[1199]));
    EXPECT_EQ(model.GetRow(1).image, 0);
    // FillAll tells whether there was anything left to fill: true while bare rows remain, false on
    // the second call.
    EXPECT_TRUE(rows.FillAll(contacts().GetContacts()));
    EXPECT_FALSE(rows.FillAll(contacts().GetContacts()));
    EXPECT_EQ(model.GetCell(0, contactcol::kMobile), "07700900007");
}

TEST_F(ContactRowsTest, GroupLoadSkipsMembersNotInTheStore) {
    const std::uint32_t group = AddGroup("Team");
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(Add("0770090" + std::to_string(1000 + i), "P" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) {  // three members point to contacts that left the store
        contacts().GetContacts().RemoveKey(ids[static_cast<std::size_t>(i)]);
    }
    ASSERT_TRUE(groups().ReplaceMembers(group, ids));
    std::vector<int> steps;
    EXPECT_TRUE(
        rows.LoadGroup(groups(), contacts().GetContacts(), group, [&steps](int s) { steps.push_back(s); }));
    // 25 members less the three that left the map. The member list still names them, and the load
    // passes over them.
    EXPECT_EQ(model.GetCount(), 22);
    EXPECT_EQ(steps, (std::vector<int>{10, 20}));
    // A group without a member file: empty.
    const std::uint32_t empty = AddGroup("Empty");
    // Loading into a model that already has rows replaces them, so an empty group must leave none
    // of the 22 behind.
    EXPECT_TRUE(rows.LoadGroup(groups(), contacts().GetContacts(), empty));
    EXPECT_EQ(model.GetCount(), 0);
}

TEST_F(ContactRowsTest, ALargeGroupShowsEachLiveMemberOnceInMemberFileOrder) {
    const std::vector<std::uint32_t> ids = LoadWrittenContacts([](int i) { return "Name" + std::to_string(i); });
    ASSERT_FALSE(HasFailure());
    const std::uint32_t group = AddGroup("Everyone");
    const std::uint32_t stranger = 123456789;
    // Newest first, then a member listed again, one not in the store and an empty id.
    std::vector<std::uint32_t> members(ids.rbegin(), ids.rend());
    for (std::uint32_t extra : {ids[0], ids[700], stranger, 0u, ids[1199]}) members.push_back(extra);
    ASSERT_TRUE(groups().ReplaceMembers(group, members));
    // The expected rows are the 1200 ids in reverse, less the deleted one. The repeats at the end
    // of the member list add nothing, because a member is shown at its first place only.
    std::vector<std::uint32_t> shown(ids.rbegin(), ids.rend());
    shown.erase(std::find(shown.begin(), shown.end(), ids[5]));  // deleted in the file

    // Each round calls this with an emptied step list, since the callback only appends to it.
    const auto load = [&](std::vector<int>* steps) {
        EXPECT_TRUE(rows.LoadGroup(groups(), contacts().GetContacts(), group,
                                   [steps](int s) { steps->push_back(s); }));
        EXPECT_EQ(model.GetSortColumn(), -1);  // many rows: member-file order
        EXPECT_TRUE(model.IsLean(0));
    };
    std::vector<int> steps;
    load(&steps);
    EXPECT_EQ(Ids(), shown);
    ASSERT_EQ(steps.size(), 120u);  // every tenth of the 1205 members
    // Entry n holds (n + 1) * 10, so entry 50 is 510 and the last one, entry 119, is 1200.
    EXPECT_EQ(steps[50], 510);
    EXPECT_EQ(steps[51], 520);
    EXPECT_EQ(steps.back(), 1200);

    // A contact stored since the load but not put in the map: no row.
    CContactEntry added = Contact("07700800001", "Added");
    ASSERT_TRUE(contacts().AddContact(added, false));
    members.push_back(added.GetContactID());
    ASSERT_TRUE(groups().ReplaceMembers(group, members));
    steps.clear();
    load(&steps);
    EXPECT_EQ(Ids(), shown);

    // A contact changed since the load (listed twice) and one that left the map.
    CContactEntry edited;
    ASSERT_TRUE(contacts().GetContacts().Lookup(ids[700], edited));
    edited.SetDisplayName("Edited");
    contacts().GetContacts().SetContact(edited);
    // Here the contact leaves only the map. Its record is still in the file and its id in the
    // member list, and it must lose its row all the same.
    ASSERT_TRUE(contacts().GetContacts().RemoveKey(ids[3]));
    shown.erase(std::find(shown.begin(), shown.end(), ids[3]));
    steps.clear();
    load(&steps);
    EXPECT_EQ(Ids(), shown);
    // The count stays at 120 although a row fewer is shown, because progress follows the members
    // read and not the rows made.
    EXPECT_EQ(steps.size(), 120u);
}

TEST_F(ContactRowsTest, SelectionWalkEndsAtAContactThatLeftTheMap) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(Add("0770090000" + std::to_string(i), "N" + std::to_string(i)));
    // Sorting by the names N0 to N3 puts contact i in row i, which the row numbers below rely on.
    rows.LoadAll(contacts(), 0);
    for (int i = 0; i < 4; ++i) model.SetSelected(i, i != 1);  // rows 0, 2, 3
    CContactRowCollection collection(model, contacts().GetContacts());
    EXPECT_EQ(collection.GetContactCount(), 3);
    std::vector<std::uint32_t> walked;
    CContactEntry e;
    for (bool ok = collection.GetFirstContact(e); ok; ok = collection.GetNextContact(e))
        walked.push_back(e.GetContactID());
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{ids[0], ids[2], ids[3]}));

    // The row stays selected but its contact is gone from the map. The walk ends there instead of
    // skipping it, so ids[3] is not reached although it still exists.
    contacts().GetContacts().RemoveKey(ids[2]);
    walked.clear();
    for (bool ok = collection.GetFirstContact(e); ok; ok = collection.GetNextContact(e))
        walked.push_back(e.GetContactID());
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{ids[0]}));
}

TEST_F(ContactRowsTest, RemovalContinuesWithTheNextRowAndRestarts) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(Add("0770090000" + std::to_string(i), "N" + std::to_string(i)));
    rows.LoadAll(contacts(), 0);
    model.SelectAll();
    CContactRowCollection collection(model, contacts().GetContacts());
    CContactEntry e;
    ASSERT_TRUE(collection.GetFirstContact(e));
    ASSERT_TRUE(collection.GetNextContact(e));  // row 1
    CContactEntry other = e;
    // The entry matches the current row in everything but its id, so the refusal below shows that
    // the id is what gets compared.
    other.SetContactID(ids[3]);
    EXPECT_FALSE(collection.RemoveContact(other));  // not the current row
    EXPECT_TRUE(collection.RemoveContact(e));
    EXPECT_FALSE(collection.RemoveContact(e));  // handed out once, removed once
    ASSERT_TRUE(collection.GetNextContact(e));
    // Removing row 1 moves the next contact up into its place. The walk must go on from that same
    // index, or ids[2] would be skipped.
    EXPECT_EQ(e.GetContactID(), ids[2]);
    EXPECT_EQ(collection.GetContactCount(), 3);
    // Removing every row through restarts, as the store's delete does.
    int removed = 0;
    while (collection.GetFirstContact(e) && collection.RemoveContact(e)) ++removed;
    // Each GetFirstContact starts again at the top, so the three rows left come off one by one
    // until none is found.
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(model.GetCount(), 0);
}

TEST_F(ContactRowsTest, GroupRowsSortMemberCountsAsNumbers) {
    CFolderListModel groupsModel(GroupListTable());
    for (const auto& [id, count] : std::vector<std::pair<std::uint32_t, int>>{{4, 9}, {9, 10}, {12, -1}}) {
        CGroupEntry g;
        g.SetGroupID(id);
        g.SetName("G" + std::to_string(id));
        g.SetMemberCount(count);
        // Each group goes in above the earlier ones, so group 12 with its count of -1 ends up in
        // row 0.
        groupsModel.InsertTop(MakeGroupRow(g));
    }
    EXPECT_EQ(groupsModel.GetCell(0, groupcol::kMembers), "0");  // a negative count shows 0
    groupsModel.Sort(groupcol::kMembers, true);
    EXPECT_EQ(groupsModel.GetCell(0, groupcol::kMembers), "0");
    EXPECT_EQ(groupsModel.GetCell(1, groupcol::kMembers), "9");
    // Compared as text, 10 would come before 9; the order 0, 9, 10 holds only when the counts are
    // compared as numbers.
    EXPECT_EQ(groupsModel.GetCell(2, groupcol::kMembers), "10");
    groupsModel.Sort(groupcol::kMembers, false);
    EXPECT_EQ(groupsModel.GetCell(0, groupcol::kMembers), "10");
}

TEST_F(ContactRowsTest, GroupWalkHandsOutSelectedGroupsInScreenOrder) {
    const std::uint32_t g1 = AddGroup("One"), g2 = AddGroup("Two"), g3 = AddGroup("Three");
    CFolderListModel groupsModel(GroupListTable());
    for (std::uint32_t id : {g1, g2, g3}) {
        CGroupEntry g;
        ASSERT_TRUE(groups().GetGroups().Lookup(id, g));
        // Appending keeps the order of the loop, so the rows on screen run g1, g2, g3.
        groupsModel.Append(MakeGroupRow(g));
    }
    groupsModel.SelectAll();
    CGroupSelectionWalk walk(groupsModel, groups().GetGroups());
    std::vector<std::uint32_t> walked;
    CGroupEntry g;
    for (bool ok = walk.First(g); ok; ok = walk.Next(g)) walked.push_back(g.GetGroupID());
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{g1, g2, g3}));
    groups().GetGroups().RemoveKey(g2);
    walked.clear();
    for (bool ok = walk.First(g); ok; ok = walk.Next(g)) walked.push_back(g.GetGroupID());
    // As in the contact walk, a group missing from the map ends the walk, and g3 is not handed
    // out.
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{g1}));
}

}  // namespace
}  // namespace missivant::test
