/*
 * Checks the editing model behind a group's properties: loading members into sorted rows, changing
 * them, and saving name and members back to the stores. Edits stay in the model, with a status per
 * contact id, until Save validates the name, asks about groups over the limit and writes the
 * files. Tests therefore look at rows and statuses before Save, and at member files, counts and
 * shown boxes after it. Larger cases put contacts straight into the map and use an append hook to
 * make chosen writes fail.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "contacts/ContactsFixture.h"
#include "contacts/GroupPropertiesModel.h"

namespace missivant::test {
namespace {

using Status = CGroupPropertiesModel::tagItemListStatus;
using Result = CGroupPropertiesModel::SaveResult;

class GroupPropertiesModelTest : public ContactsFixture {
protected:
    // Id 0 leaves the entry at its defaults, which the model treats as a new group. Members are
    // loaded before the model is handed out, so tests start from filled rows.
    CGroupPropertiesModel Model(std::uint32_t groupId = 0) {
        CGroupEntry group;
        if (groupId) {
            // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand
            // in a function that returns a model.
            EXPECT_TRUE(groups().GetGroups().Lookup(groupId, group));
        }
        CGroupPropertiesModel model(contacts(), groups(), group);
        EXPECT_TRUE(model.LoadMembers());
        return model;
    }
    // `n` live contacts in the map only (no record), ids from 100000.
    std::vector<std::uint32_t> MapContacts(std::size_t n) {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < n; ++i) {
            CContactEntry c;
            c.SetContactID(static_cast<std::uint32_t>(100000 + i));
            c.SetMobileNumber("07700" + std::to_string(100000 + i));
            // Ids, numbers and names count up together with six digits each, so sorting by text
            // gives the same order as sorting by id. Tests use this to turn an id into a row
            // index.
            c.SetDisplayName("Name " + std::to_string(100000 + i));
            contacts().GetContacts().SetContact(c);
            ids.push_back(c.GetContactID());
        }
        return ids;
    }
    // Returns 0 when no group has the name, so callers can test for a missing group without a
    // separate flag.
    std::uint32_t GroupNamed(const std::string& name) {
        CGroupEntry g;
        return groups().FindGroupByName(name, g) ? g.GetGroupID() : 0;
    }
};

TEST_F(GroupPropertiesModelTest, NewGroupIsStoredWithItsMembersSortedByText) {
    const auto bob = Add("07700900002", "Bob");
    const auto amy = Add("07700900001", "amy");
    CGroupPropertiesModel model = Model();
    EXPECT_EQ(model.InitialName(), "<New Distribution List>");
    // Bob is passed first and a byte-wise sort would put "B" before "a", so amy in row 0 shows
    // that the sort ignores case. Save then writes the members in row order.
    model.ApplyChosen({bob, amy});
    ASSERT_EQ(model.GetRowCount(), 2);
    EXPECT_EQ(model.GetRow(0).contactId, amy);
    EXPECT_EQ(model.CountLabel(), "Contacts in Group: 2");
    ASSERT_EQ(model.Save("  Friends "), Result::Saved);
    const std::uint32_t id = model.Group().GetGroupID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GroupNamed("friends"), id);
    EXPECT_EQ(Members(id), (std::vector<std::uint32_t>{amy, bob}));
    EXPECT_EQ(model.Group().GetMemberCount(), 2);
    EXPECT_EQ(listener.Count("GroupAdded"), 1);
}

TEST_F(GroupPropertiesModelTest, NamesAreChecked) {
    AddGroup("Family");
    AddGroup(std::string(49, 'x'));
    const std::uint32_t work = AddGroup("Work");
    // The cases run in order against the same stores. The placeholder name is refused as it is
    // spelled, while its lower-case form is accepted as an ordinary name.
    struct Case {
        std::uint32_t group;
        std::string name;
        Result expected;
    } cases[] = {
        {0, "", Result::NameInvalid},
        {0, "  ", Result::NameInvalid},
        {0, "<New Distribution List>", Result::NameInvalid},
        {0, "FAMILY", Result::NameTaken},
        {0, std::string(49, 'X') + "tail", Result::NameTaken},  // equal after the cut
        {work, "family", Result::NameTaken},                    // a rename too
        {work, "WORK", Result::Saved},                          // its own name
        {0, "<new distribution list>", Result::Saved},
    };
    for (const Case& c : cases) {
        // Boxes are cleared for each case so that a refusal can be held to exactly one message.
        boxes.shown.clear();
        CGroupPropertiesModel model = Model(c.group);
        EXPECT_EQ(model.Save(c.name), c.expected) << c.name;
        if (c.expected != Result::Saved) {
            ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
            EXPECT_EQ(boxes.shown[0].first, c.expected == Result::NameInvalid
                                                ? "Please give this Group a descriptive name."
                                                : "A group with this name already exists.");
        }
    }
    // Three groups at the start plus the one saved under the lower-case placeholder; the saved
    // "WORK" case renames an existing group and adds none.
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 4);
}

TEST_F(GroupPropertiesModelTest, EditSelectRemoveAndStaleMembers) {
    const auto a = Add("07700900001", "A");
    const auto b = Add("07700900002", "B");
    const auto c = Add("07700900003", "C");
    const std::uint32_t g = AddGroup("G");
    ASSERT_TRUE(groups().ReplaceMembers(g, {a, 999999, b}));  // 999999 is no contact
    CGroupPropertiesModel model = Model(g);
    // The member file holds three ids, but the one without a contact gets no row. Since Save
    // writes the rows, that id also disappears from the file.
    ASSERT_EQ(model.GetRowCount(), 2);
    model.ApplyChosen({c});
    model.ApplyChosen({a, c});  // a second choice drops rows the first one added too
    EXPECT_EQ(model.GetRowIds(), (std::vector<std::uint32_t>{a, c}));
    EXPECT_EQ(model.GetStatus().at(b), Status::ItemRemoved);
    EXPECT_EQ(model.GetStatus().at(c), Status::ItemKept);   // had its row from the first choice
    EXPECT_EQ(model.GetStatus().at(a), Status::ItemAdded);  // its row went with the first choice
    // Row 0 is `a`, as the row ids checked above are {a, c}.
    model.RemoveRows({0});
    EXPECT_EQ(model.GetStatus().at(a), Status::ItemRemoved);
    ASSERT_EQ(model.Save("G"), Result::Saved);
    EXPECT_EQ(Members(g), (std::vector<std::uint32_t>{c}));
    EXPECT_EQ(groups().GetGroupMemberCount(g), 1);
}

TEST_F(GroupPropertiesModelTest, AddedAndEditedContactsKeepTheirCurrentIds) {
    const auto a = Add("07700900001", "A");
    const std::uint32_t g = AddGroup("G");
    ASSERT_TRUE(groups().ReplaceMembers(g, {a}));
    CGroupPropertiesModel model = Model(g);
    CContactEntry fresh = Contact("07700900005", "New");
    // The contact is stored before the model hears of it; AddNewContact then adds a row for an id
    // the store already knows.
    ASSERT_TRUE(contacts().AddContact(fresh, true));
    model.AddNewContact(fresh);
    EXPECT_TRUE(model.MembersChanged());
    EXPECT_EQ(model.GetStatus().at(fresh.GetContactID()), Status::ItemAdded);
    // The properties dialog moved `a` to a new number (and stored it).
    CContactEntry moved = Contact("07700900009", "A2");
    ASSERT_TRUE(contacts().AddContact(moved, true));
    // The edited contact has another id and another text, so its row may sort elsewhere. The
    // returned index has to be used from here on, not the one passed in.
    const int row = model.ContactEdited(model.FindRow(a), moved);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.GetRow(row).contactId, moved.GetContactID());
    EXPECT_EQ(model.GetRow(row).text, moved.GetDisplayText());
    EXPECT_TRUE(model.WasContactEdited());
    ASSERT_EQ(model.Save("G"), Result::Saved);
    const auto members = Members(g);
    EXPECT_EQ(std::count(members.begin(), members.end(), a), 0);
    EXPECT_EQ(std::count(members.begin(), members.end(), moved.GetContactID()), 1);
}

TEST_F(GroupPropertiesModelTest, ExcessGoesToNewGroupsWithFreeNames) {
    const auto ids = MapContacts(20001);
    AddGroup("Big_0");  // taken: the excess takes the next free name
    CGroupPropertiesModel model = Model();
    model.ApplyChosen(ids);
    boxes.answers = {BoxAnswer::No};
    // Declining must leave no trace in the stores, and the same model is then saved again with its
    // rows intact.
    EXPECT_EQ(model.Save("Big"), Result::Declined);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("maximum of 20,000 Contacts per Group.\n\nThis group contains 20,001"),
              std::string::npos);
    EXPECT_EQ(GroupNamed("Big"), 0u);
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(model.Save("Big"), Result::Saved);
    const std::uint32_t big = GroupNamed("Big");
    const std::uint32_t part = GroupNamed("Big_1");
    ASSERT_NE(big, 0u);
    ASSERT_NE(part, 0u);
    EXPECT_EQ(Members(big).size(), 20000u);
    const auto rows = model.GetRowIds();
    // With 20,001 rows and a limit of 20,000, the last row in sorted order is the single one moved
    // to the new group. The model marks it removed from this group.
    EXPECT_EQ(Members(part), (std::vector<std::uint32_t>{rows.back()}));
    EXPECT_EQ(model.GetStatus().at(rows.back()), Status::ItemRemoved);
}

TEST_F(GroupPropertiesModelTest, AnyFailedMemberWriteLeavesTheFilesAsTheyWere) {
    const auto ids = MapContacts(20003);
    const std::uint32_t g = AddGroup("Keep");
    ASSERT_TRUE(groups().ReplaceMembers(g, {ids[0], ids[1]}));
    const std::string before = ReadFile(dir / GetGroupFileName(g));
    // Failing at the excess group, at the group itself, and at its last member.
    for (std::uint32_t failAt : {ids[20001], ids[5], ids[19999]}) {
        CGroupPropertiesModel model = Model(g);
        model.ApplyChosen(ids);
        const auto rows = model.GetRowIds();
        // Ids are consecutive, so the distance from ids[0] is the row index: ids[5] gives rows[5].
        const std::uint32_t victim = failAt == ids[20001] ? rows[20001] : rows[failAt - ids[0]];
        // `victim` is captured by value because the hook stays installed after this pass of the
        // loop has ended.
        groups().SetAppendHook([victim](std::uint32_t id) { return id != victim; });
        boxes.answers = {BoxAnswer::Yes};
        boxes.shown.clear();
        EXPECT_EQ(model.Save("Keep"), Result::Failed);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(ReadFile(dir / GetGroupFileName(g)), before);
        EXPECT_EQ(groups().GetGroups().GetGroupCount(), 1);  // no excess group is left
    }
    groups().SetAppendHook(nullptr);
}

TEST(GroupSplitSizeTest, Range) {
    // This test runs without the fixture, so it installs its own boxes. They are local, and the
    // pointer is reset at the end so that it does not outlive them.
    ScriptedBoxes boxes;
    SetMessageBoxes(&boxes);
    struct Case {
        const char* text;
        bool ok;
        int size;
    } cases[] = {{"2", true, 2},          {"20000", true, 20000}, {"1", false, 1},
                 {"20001", false, 20001}, {"", false, 0},         {"150abc", true, 150}};
    for (const Case& c : cases) {
        // Starting at -1 shows that the size is written even when the text is refused: "1" still
        // gives 1 and an empty text gives 0. Parsing stops at the first character that is no
        // digit, so "150abc" counts as 150.
        int size = -1;
        EXPECT_EQ(CheckGroupSplitSize(c.text, size), c.ok) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
    // One message for each of the three refused texts: "1", "20001" and the empty one.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].first,
              "Invalid Group Size.\n\nGroups must contain between 2 and 20,000 contacts.");
    SetMessageBoxes(nullptr);
}

}  // namespace
}  // namespace missivant::test
