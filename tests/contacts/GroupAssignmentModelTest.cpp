/*
 * Checks how the model turns checked and unchecked group rows into membership changes for a
 * collection of contacts. The tests fill the rows from the fixture's stores, set row states by
 * hand and apply them, then compare the report text with what the stores hold. Contacts missing
 * from the store are created on the way, so contact flags are checked along with memberships. The
 * order matters: rows exist once Fill has run, and states are set on them afterwards.
 */
#include <gtest/gtest.h>

#include "contacts/ContactsFixture.h"
#include "contacts/GroupAssignmentModel.h"

namespace missivant::test {
namespace {

using State = CGroupAssignmentModel::State;

// A collection over fixed entries.
class Entries : public IQVRXContactCollection {
public:
    std::vector<CContactEntry> items;
    bool GetFirstContact(CContactEntry& out) override {
        // Rewinding here lets one collection be walked repeatedly, which the second run in the
        // first test relies on.
        at_ = 0;
        return GetNextContact(out);
    }
    bool GetNextContact(CContactEntry& out) override {
        if (at_ >= items.size()) return false;
        out = items[at_++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(items.size()); }
    bool RemoveContact(const CContactEntry&) override { return false; }

private:
    std::size_t at_ = 0;
};

class GroupAssignmentModelTest : public ContactsFixture {
protected:
    // Builds a contact without storing it. The id comes from the number, so calling this again
    // with the same number gives the id under which a created contact can be looked up.
    static CContactEntry Sender(const std::string& number, bool international = false) {
        CContactEntry c;
        c.SetMobileNumber(number);
        c.UpdateContactID();
        c.SetInternational(international);
        return c;
    }
};

TEST_F(GroupAssignmentModelTest, InternalNewAndExternalContacts) {
    const auto stored = Add("07700900001", "Kept");
    const std::uint32_t add = AddGroup("Add");
    const std::uint32_t drop = AddGroup("Drop");
    AddGroup("Leave");
    // Gives the unchecked group a member to lose; otherwise its empty list at the end would prove
    // nothing.
    ASSERT_TRUE(groups().UpdateGroupMembership(drop, stored, true));
    Entries set;
    CContactEntry internal;
    ASSERT_TRUE(contacts().FindContactByID(stored, internal, false));
    CContactEntry external = Sender("07700900002");
    // The source index marks this entry as external, and the report below counts it as skipped.
    external.SetSourceIndex(0);
    set.items = {internal,
                 Sender("447700900003"),
                 Sender("07700900004"),
                 Sender("33612345678"),
                 Sender("33600000009", true),
                 external};
    CGroupAssignmentModel model(stores, &set);
    EXPECT_EQ(model.CountText().rfind("You selected 6 Contacts", 0), 0u);
    ASSERT_TRUE(model.Fill());
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_FALSE(model.ProcessNow());  // all neutral
    EXPECT_EQ(boxes.shown.back().first, "No Groups have been checked or unchecked. Nothing to do.");
    model.Rows()[0].state = State::Checked;    // Add
    model.Rows()[1].state = State::Unchecked;  // Drop
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(model.ProcessNow());
    // Of the six contacts one is stored already, four are created and one is external, so 1 + 4 =
    // 5 take part in the membership changes.
    EXPECT_EQ(
        boxes.shown.back().first,
        "4 Contacts were created.\n\n5 Contacts were successfully added / removed from the selected Groups.\n"
        "1 External Contact was skipped because External Contacts cannot be members of Internal Groups\n");
    EXPECT_EQ(boxes.shown.back().second, BoxIcon::Information);
    for (const auto& row : model.Rows()) EXPECT_EQ(row.state, State::Neutral);
    EXPECT_EQ(Members(add).size(), 5u);
    EXPECT_TRUE(Members(drop).empty());
    // The flags of the created contacts: own code clear, leading 0 clear, other code set, carried kept.
    struct Case {
        const char* number;
        bool international;
    } cases[] = {
        {"447700900003", false}, {"07700900004", false}, {"33612345678", true}, {"33600000009", true}};
    for (const Case& c : cases) {
        CContactEntry made;
        // Looks up by an id rebuilt from the number, then reads the flag from the stored contact,
        // not from the one in the collection.
        ASSERT_TRUE(contacts().FindContactByID(Sender(c.number).GetContactID(), made, false)) << c.number;
        EXPECT_EQ(made.IsInternational(), c.international) << c.number;
    }
    // A second run creates nothing.
    model.Rows()[0].state = State::Checked;
    std::string report;
    EXPECT_TRUE(model.ApplyAssignments(report));
    EXPECT_EQ(report.find("created"), std::string::npos);
}

TEST_F(GroupAssignmentModelTest, AContactThatCannotBeCreatedJoinsNoGroup) {
    const std::uint32_t g = AddGroup("G");
    Entries set;
    set.items = {Sender("07700900003")};
    CGroupAssignmentModel model(stores, &set);
    ASSERT_TRUE(model.Fill());
    model.Rows()[0].state = State::Checked;
    // Closing the file after Fill leaves the rows usable but makes creating the sender fail, so
    // its id must not reach the member file either.
    contacts().GetFile().Close();  // the store refuses
    std::string report;
    EXPECT_FALSE(model.ApplyAssignments(report));
    EXPECT_EQ(report, "1 Contact could not be added / removed from the selected Groups\n");
    EXPECT_TRUE(Members(g).empty());
}

TEST_F(GroupAssignmentModelTest, AddGroupIsListedCheckedAndNoCollectionFails) {
    CGroupAssignmentModel model(stores, nullptr);
    EXPECT_EQ(model.CountText(), "");
    // Without a collection the rows can still be filled; the missing collection is reported when
    // assignments are applied.
    ASSERT_TRUE(model.Fill());
    CGroupEntry made;
    made.SetGroupID(9);
    made.SetName("New");
    model.AddGroup(made);
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].state, State::Checked);
    std::string report;
    EXPECT_FALSE(model.ApplyAssignments(report));
    EXPECT_EQ(report,
              "Invalid contact collection. Unable to change Group Assignments. Please contact support.");
}

}  // namespace
}  // namespace missivant::test
