// Dropping contacts and Inbox senders on the navigation tree's items.
#include <gtest/gtest.h>

#include <algorithm>

#include "ContactsFixture.h"
#include "contacts/DropOnTree.h"

namespace missivant::test {
namespace {

// Stands in for the window: it answers the questions about a group's view from two settable values
// and writes down what it is told to do. Row changes, unloads and the closing call share one list,
// so their order can be checked, while tips are kept apart as title and text.
class RecordingDropViews : public IDropViews {
public:
    // Given as the answer for every group, whatever its name, so a test can steer the choice
    // between patching and unloading a view.
    bool loaded = false;
    int rowCount = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> tips;

    bool IsGroupViewLoaded(const std::string&) override { return loaded; }
    int GetGroupViewRowCount(const std::string&) override { return rowCount; }
    void UnloadGroupView(const std::string& g) override { calls.push_back("unload " + g); }
    // The text holds the group name and the id, which lets tests count rows by their prefix, such
    // as "row+ Big".
    bool AddOrUpdateGroupViewRow(const std::string& g, const CContactEntry& c) override {
        calls.push_back("row+ " + g + " " + std::to_string(c.GetContactID()));
        return true;
    }
    bool DeleteGroupViewRow(const std::string& g, std::uint32_t id) override {
        calls.push_back("row- " + g + " " + std::to_string(id));
        return true;
    }
    void ShowTip(const std::string& title, const std::string& text) override {
        tips.emplace_back(title, text);
    }
    void AfterDrop(DragSource) override { calls.push_back("after"); }
};

class DropOnTreeTest : public ContactsFixture {
protected:
    RecordingDropViews views;
    // Declared after views because it is built from it.
    CDropOnTree drop{stores, views};

    // Builds an item that was hit, carrying a group id as data where the kind is a group. A
    // default CDropTreeItem is a drop that hit no item.
    static CDropTreeItem Item(int kind, std::int32_t data = 0) { return CDropTreeItem{true, kind, data}; }
    // Stores n contacts but returns entries that carry nothing except the id, so a drop has to
    // find the rest in the store. Five digits after the prefix, such as 10000, make numbers of
    // eleven digits.
    std::vector<CContactEntry> People(int n, int from = 0) {
        std::vector<CContactEntry> out;
        for (int i = from; i < from + n; ++i) {
            CContactEntry c;
            c.SetContactID(Add("077009" + std::to_string(10000 + i), "P" + std::to_string(i)));
            out.push_back(c);
        }
        return out;
    }
    // The tick is separate from the answer, so a test can combine No with a ticked box.
    static PromptResult Answer(bool yes, bool ticked = false) {
        return PromptResult{yes ? BoxAnswer::Ok : BoxAnswer::Cancel, ticked};
    }
    std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Sorted like the result of Sorted, so the two compare equal whatever order the members were
    // stored in.
    static std::vector<std::uint32_t> IdsOf(const std::vector<CContactEntry>& contacts) {
        std::vector<std::uint32_t> ids;
        for (const auto& c : contacts) ids.push_back(c.GetContactID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Three contacts are few enough to be added singly. The group comes from the id in the target
// item, and the selected item is the plain contacts list.
TEST_F(DropOnTreeTest, AddsContactsToTheGroupOfTheItemOneByOne) {
    const std::uint32_t group = AddGroup("Team");
    const auto people = People(3);
    // Queues the reply for the one question this drop asks; it has to be in place before Drop is
    // called.
    boxes.promptAnswers.push_back(Answer(true));
    EXPECT_EQ(drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(kDropKindContacts),
                        false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Done);
    ASSERT_EQ(boxes.prompted.size(), 1u);
    EXPECT_EQ(boxes.prompted[0].caption, drop_texts::kAddCaption);
    EXPECT_EQ(boxes.prompted[0].okCaption, "&Yes");
    EXPECT_FALSE(drop.WasBulk());
    EXPECT_EQ(Sorted(Members(group)), IdsOf(people));
    ASSERT_EQ(views.tips.size(), 1u);
    EXPECT_EQ(views.tips[0].first, "Group: Team");
    EXPECT_EQ(views.tips[0].second, "  3 Contacts were added to the Group");
    // The window is told last, after the members are written and the tip is shown.
    EXPECT_EQ(views.calls.back(), "after");

    // Members already there are counted, and get no second record.
    boxes.promptAnswers.push_back(Answer(true));
    drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(kDropKindContacts), false,
              DragSource::Contacts, {people[0]});
    // The tip counts the contact dropped again although the group still has three members, so its
    // number is that of contacts handled, not of records written.
    EXPECT_EQ(Members(group).size(), 3u);
    EXPECT_EQ(views.tips.back().second, "  1 Contact was added to the Group");
}

// Each case must end before a question, a message or a write. The answer queue is left empty on
// purpose, and the checks after the loop cover every case at once.
TEST_F(DropOnTreeTest, DropsThatActOnNothingSayNothing) {
    const std::uint32_t group = AddGroup("Inbox");
    const auto people = People(2);
    struct Case {
        CDropTreeItem target;
        CDropTreeItem selected;
        bool targetIsSelected;
    };
    const std::vector<Case> cases = {
        {CDropTreeItem{}, Item(kDropKindContacts), false},                        // missed every item
        {Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(7), true},  // the selected item
        {Item(1, 0), Item(kDropKindContacts), false},  // the Inbox folder, though a group has its name
        {Item(kDropKindGroup, 999), Item(kDropKindContacts), false},  // no such group
        {Item(kDropKindContacts), Item(1), false},                    // remove mode without a group shown
        {Item(kDropKindContacts), Item(kDropKindGroup, 999), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drop.Drop(c.target, c.selected, c.targetIsSelected, DragSource::Contacts, people),
                  CDropOnTree::Outcome::Nothing);
    EXPECT_TRUE(boxes.prompted.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(Members(group).empty());
}

// The tick is saved before the answer is acted on, so No leaves the group alone and still silences
// the next drop.
TEST_F(DropOnTreeTest, TheTickedBoxIsKeptAlsoWhenTheAnswerIsNo) {
    const std::uint32_t group = AddGroup("Team");
    const auto people = People(2);
    const CDropTreeItem target = Item(kDropKindGroup, static_cast<std::int32_t>(group));
    boxes.promptAnswers.push_back(Answer(false, true));
    EXPECT_EQ(drop.Drop(target, Item(kDropKindContacts), false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Cancelled);
    EXPECT_TRUE(Members(group).empty());
    // The add question is kept quiet by the key named after the other question.
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontPromptRemoveGroupContacts), 1);
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontPromptAddGroupContacts), 0);
    // No answer is queued for this drop. It goes through because the saved tick replaces the
    // question, and the prompt count stays at one.
    EXPECT_EQ(drop.Drop(target, Item(kDropKindContacts), false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Done);
    EXPECT_EQ(boxes.prompted.size(), 1u);
    EXPECT_EQ(Members(group).size(), 2u);

    // The remove question, answered No with the box ticked, then silent.
    const CDropTreeItem shown = Item(kDropKindGroup, static_cast<std::int32_t>(group));
    boxes.promptAnswers.push_back(Answer(false, true));
    // Here the roles are turned round: the target is the contacts item and the group is the one
    // selected in the tree, which puts the drop in remove mode.
    EXPECT_EQ(drop.Drop(Item(kDropKindContacts), shown, false, DragSource::GroupContacts, people),
              CDropOnTree::Outcome::Cancelled);
    EXPECT_EQ(boxes.prompted.back().caption, drop_texts::kRemoveCaption);
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontPromptAddGroupContacts), 1);
    EXPECT_EQ(drop.Drop(Item(kDropKindContacts), shown, false, DragSource::GroupContacts, people),
              CDropOnTree::Outcome::Done);
    // One prompt for adding and one for removing; the repeated drop of each kind asked nothing.
    EXPECT_EQ(boxes.prompted.size(), 2u);
    EXPECT_TRUE(Members(group).empty());
}

// The first and third contacts leave, so the second must be the only member left.
TEST_F(DropOnTreeTest, RemovesFromTheShownGroupAndItsView) {
    const std::uint32_t group = AddGroup("Team");
    const auto people = People(3);
    for (const auto& p : people) ASSERT_TRUE(groups().UpdateGroupMembership(group, p.GetContactID(), true));
    boxes.promptAnswers.push_back(Answer(true));
    EXPECT_EQ(drop.Drop(Item(kDropKindContacts), Item(kDropKindGroup, static_cast<std::int32_t>(group)),
                        false, DragSource::GroupContacts, {people[0], people[2]}),
              CDropOnTree::Outcome::Done);
    EXPECT_EQ(Members(group), (std::vector<std::uint32_t>{people[1].GetContactID()}));
    // The view is asked to delete a row for each removed contact, although it reports itself as
    // not loaded.
    EXPECT_EQ(std::count_if(views.calls.begin(), views.calls.end(),
                            [](const std::string& c) { return c.rfind("row- Team", 0) == 0; }),
              2);
    EXPECT_EQ(views.tips.back().second, "  2 Contacts were removed from the Group");
}

// Eleven is the first size that goes in bulk. The same people are dropped twice under different
// row counts to reach both ways of bringing the view up to date.
TEST_F(DropOnTreeTest, ElevenContactsTakeTheBulkPathAndPatchOrUnloadTheView) {
    const std::uint32_t group = AddGroup("Big");
    const auto people = People(11);
    const CDropTreeItem target = Item(kDropKindGroup, static_cast<std::int32_t>(group));
    // Silences the question for adding, so no answers have to be queued.
    GetSettingsFile().SetBool(settings_keys::kDontPromptRemoveGroupContacts, 1);

    views.loaded = true;
    views.rowCount = 5;  // fewer rows than dropped: reloaded when next shown
    EXPECT_EQ(drop.Drop(target, Item(kDropKindContacts), false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Done);
    EXPECT_TRUE(drop.WasBulk());
    EXPECT_EQ(Sorted(Members(group)), IdsOf(people));
    EXPECT_EQ(views.calls.front(), "unload Big");
    EXPECT_EQ(views.tips.back().second, "  11 Contacts were added to the Group");

    views.calls.clear();
    // With 50 rows against 11 dropped contacts the view is patched, giving one "row+ Big" call for
    // each contact, even though they are members already.
    views.rowCount = 50;
    EXPECT_EQ(drop.Drop(target, Item(kDropKindContacts), false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Done);
    EXPECT_EQ(std::count_if(views.calls.begin(), views.calls.end(),
                            [](const std::string& c) { return c.rfind("row+ Big", 0) == 0; }),
              11);
    // Dropping the same people again in bulk must not give any of them a second member record.
    EXPECT_EQ(Members(group).size(), 11u);

    // Ten go one by one.
    const std::uint32_t small = AddGroup("Small");
    // Taking ten of the same people into a new group shows that the choice depends on the number
    // dropped, not on the contacts.
    drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(small)), Item(kDropKindContacts), false,
              DragSource::Contacts, std::vector<CContactEntry>(people.begin(), people.begin() + 10));
    EXPECT_FALSE(drop.WasBulk());
    EXPECT_EQ(Members(small).size(), 10u);
}

// Thirteen members less eleven leaves two. They are checked in the member file and again in the
// group's stored count, since a bulk rewrite has to keep both in step.
TEST_F(DropOnTreeTest, ElevenRemovedTakeTheBulkPathAndLeaveTheViewRowByRow) {
    const std::uint32_t group = AddGroup("Big");
    const auto people = People(13);
    for (const auto& p : people) ASSERT_TRUE(groups().UpdateGroupMembership(group, p.GetContactID(), true));
    GetSettingsFile().SetBool(settings_keys::kDontPromptAddGroupContacts, 1);
    views.loaded = true;
    // At least as many rows as contacts removed, so the rows are taken out singly and the view is
    // not unloaded.
    views.rowCount = 13;
    const std::vector<CContactEntry> removed(people.begin(), people.begin() + 11);
    EXPECT_EQ(drop.Drop(Item(kDropKindContacts), Item(kDropKindGroup, static_cast<std::int32_t>(group)),
                        false, DragSource::GroupContacts, removed),
              CDropOnTree::Outcome::Done);
    EXPECT_TRUE(drop.WasBulk());
    EXPECT_TRUE(boxes.prompted.empty());
    EXPECT_EQ(drop.GetChangedCount(), 11);
    EXPECT_EQ(Sorted(Members(group)), Sorted({people[11].GetContactID(), people[12].GetContactID()}));
    EXPECT_EQ(std::count_if(views.calls.begin(), views.calls.end(),
                            [](const std::string& c) { return c.rfind("row- Big", 0) == 0; }),
              11);
    EXPECT_EQ(views.tips.back().second, "  11 Contacts were removed from the Group");
    CGroupEntry stored;
    ASSERT_TRUE(groups().GetGroups().Lookup(group, stored));
    EXPECT_EQ(stored.GetMemberCount(), 2);
}

// Twelve contacts force the bulk rewrite, and one existing member makes sure the file has content
// that a half-finished rewrite could lose.
TEST_F(DropOnTreeTest, AFailedBulkRewriteIsReportedAndLeavesTheMemberFile) {
    const std::uint32_t group = AddGroup("Big");
    const auto people = People(12);
    ASSERT_TRUE(groups().UpdateGroupMembership(group, people[0].GetContactID(), true));
    const std::string before = ReadFile(dir / GetGroupFileName(group));
    GetSettingsFile().SetBool(settings_keys::kDontPromptRemoveGroupContacts, 1);
    // A hook that returns false makes the append fail, which stands for a write error in the
    // middle of the rewrite.
    groups().SetAppendHook([](std::uint32_t) { return false; });
    EXPECT_EQ(drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(kDropKindContacts),
                        false, DragSource::Contacts, people),
              CDropOnTree::Outcome::Failed);
    // Takes the hook away again, so later appends work normally.
    groups().SetAppendHook({});
    // The bytes are compared, not the members, so a file rewritten with the same member would be
    // noticed too.
    EXPECT_EQ(ReadFile(dir / GetGroupFileName(group)), before);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Missivant was unable to add contacts to the Big Group. Please contact support if errors persist.");
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);
    // A failed drop reports through the warning box alone; a tip would claim that contacts were
    // added.
    EXPECT_TRUE(views.tips.empty());
}

// Of three senders one is stored already, so two are created. The selected item is the Inbox and
// the target the contacts item, and this pair asks no question.
TEST_F(DropOnTreeTest, InboxSendersAreCreatedOnTheContactsItemWithoutAQuestion) {
    const std::uint32_t known = Add("07700900001", "Known");
    std::vector<CContactEntry> senders(3);
    senders[0].SetMobileNumber("07700900001");
    senders[1].SetMobileNumber("447700900555");
    senders[2].SetMobileNumber("3312345678");
    for (auto& s : senders) s.UpdateContactID();
    // Ties this sender to the stored contact by id, which is what makes the drop see it as known.
    senders[0].SetContactID(known);

    EXPECT_EQ(drop.Drop(Item(kDropKindContacts), Item(1), false, DragSource::Inbox, senders),
              CDropOnTree::Outcome::Done);
    EXPECT_TRUE(boxes.prompted.empty());
    EXPECT_EQ(drop.GetCreatedCount(), 2);
    CContactEntry stored;
    ASSERT_TRUE(contacts().GetContacts().Lookup(senders[1].GetContactID(), stored));
    // 447700900555 starts with 44 and is stored as a national number, while 3312345678 does not
    // and is marked international.
    EXPECT_FALSE(stored.IsInternational());  // begins with the user's dialling code
    ASSERT_TRUE(contacts().GetContacts().Lookup(senders[2].GetContactID(), stored));
    EXPECT_TRUE(stored.IsInternational());
    EXPECT_EQ(views.tips.back(),
              std::make_pair(std::string("Contacts:"), std::string("  2 new Contacts were created")));

    // The first drop has stored the two new senders, so the same three now give nothing to create,
    // and the tip says that in place of a count.
    drop.Drop(Item(kDropKindContacts), Item(1), false, DragSource::Inbox, senders);
    EXPECT_EQ(views.tips.back().second, "  Contact(s) already exist. Nothing new added.");
}

// Twelve would be enough for the bulk path with stored contacts, but senders may have to be
// created first and are handled singly. Each one is announced, hence twelve ContactAdded calls.
TEST_F(DropOnTreeTest, InboxSendersDroppedOnAGroupJoinItOneByOne) {
    const std::uint32_t group = AddGroup("Senders");
    std::vector<CContactEntry> senders(12);
    for (int i = 0; i < 12; ++i) {
        senders[static_cast<std::size_t>(i)].SetMobileNumber("07700901" + std::to_string(100 + i));
        // The id comes from the number, so it can be set only after the number is in place.
        senders[static_cast<std::size_t>(i)].UpdateContactID();
    }
    boxes.promptAnswers.push_back(Answer(true));
    EXPECT_EQ(drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(1), false,
                        DragSource::Inbox, senders),
              CDropOnTree::Outcome::Done);
    EXPECT_FALSE(drop.WasBulk());
    EXPECT_EQ(drop.GetCreatedCount(), 12);
    EXPECT_EQ(Members(group).size(), 12u);
    EXPECT_EQ(listener.Count("ContactAdded"), 12);
}

// The setting turns off the tips that report success, not the message that nothing was copied.
TEST_F(DropOnTreeTest, NothingChangedStillSaysSoWhenTipsAreOff) {
    const std::uint32_t group = AddGroup("Team");
    GetSettingsFile().SetBool(settings_keys::kDontInformAddGroupContacts, 1);
    GetSettingsFile().SetBool(settings_keys::kDontPromptRemoveGroupContacts, 1);
    CContactEntry gone;
    gone.SetContactID(123456789);  // not in the store
    // An id unknown to the store changes nothing, yet the drop counts as done, not as failed; the
    // box tells the user.
    EXPECT_EQ(drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(kDropKindContacts),
                        false, DragSource::Contacts, {gone}),
              CDropOnTree::Outcome::Done);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, drop_texts::kNoneCopied);
    EXPECT_TRUE(views.tips.empty());
    const auto people = People(1);
    // A real contact is added this time, and with tips turned off the drop succeeds in silence.
    drop.Drop(Item(kDropKindGroup, static_cast<std::int32_t>(group)), Item(kDropKindContacts), false,
              DragSource::Contacts, people);
    EXPECT_TRUE(views.tips.empty());
    EXPECT_EQ(Members(group).size(), 1u);
}

}  // namespace
}  // namespace missivant::test
