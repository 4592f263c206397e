#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "contacts/ContactsFixture.h"
#include "gateway/InboxRow.h"
#include "gateway/InboxRules.h"

namespace missivant::test {
namespace {

using ContactStoresTest = ContactsFixture;

TEST_F(ContactStoresTest, InboxRulesRunOnTheStores) {
    const std::uint32_t g = AddGroup("Friends");
    const std::uint32_t known = Add("447700900555", "Known");
    ASSERT_TRUE(groups().UpdateGroupMembership(g, known, true));

    CInboxRules rules;
    rules.SetContactGroupStore(&stores);
    CInboxRule join;
    join.subject = CInboxRule::kSubjectText;
    join.matchText = "join";
    join.op = CInboxRule::kOperatorContains;
    join.action = CInboxRule::kActionAddToGroup;
    join.groupId = static_cast<std::int32_t>(g);
    join.enabled = 1;
    CInboxRule leave = join;
    leave.matchText = "leave";
    leave.action = CInboxRule::kActionRemoveFromGroup;
    rules.AddRule(join);
    rules.AddRule(leave);

    CInboxRow row;
    row.messageText = "please JOIN";
    row.senderNumber = "447700900123";
    bool deleteRow = false, matched = false;
    ASSERT_TRUE(rules.Evaluate(row, deleteRow, matched));
    const std::uint32_t sender = 1700900123;
    EXPECT_TRUE(contacts().HasContact(sender));
    CContactEntry added;
    ASSERT_TRUE(contacts().GetContacts().Lookup(sender, added));
    EXPECT_EQ(added.GetFormattedNumberText(), "447700900123");
    EXPECT_EQ(Members(g), (std::vector<std::uint32_t>{known, sender}));
    EXPECT_EQ(groups().GetGroups().Find(g)->GetMemberCount(), 2);
    EXPECT_EQ(groups().GetGroupMemberCount(g), 2);
    EXPECT_EQ(listener.Count("ContactAdded " + std::to_string(sender)), 1);

    row.messageText = "leave";
    row.senderNumber = "447700900555";
    ASSERT_TRUE(rules.Evaluate(row, deleteRow, matched));
    EXPECT_EQ(Members(g), std::vector<std::uint32_t>{sender});
    EXPECT_EQ(groups().GetGroups().Find(g)->GetMemberCount(), 1);

    // The files are on disk in the stores' formats: a fresh open sees the same.
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_TRUE(contacts().HasContact(sender));
    EXPECT_EQ(groups().GetGroups().Find(g)->GetMemberCount(), 1);
}

TEST_F(ContactStoresTest, GatewayInterfaces) {
    const std::uint32_t g = AddGroup("Friends");
    const std::uint32_t other = AddGroup("Other");
    CGroupEntry gone = *groups().GetGroups().Find(other);
    ASSERT_TRUE(groups().DeleteGroup(&gone, false, false, true));
    std::vector<CGroupChoice> list;
    ASSERT_TRUE(stores.ListGroups(list));
    EXPECT_EQ(list, (std::vector<CGroupChoice>{{g, "Friends"}}));
    std::string name;
    EXPECT_TRUE(stores.FindGroup(g, name));
    EXPECT_EQ(name, "Friends");
    EXPECT_FALSE(stores.FindGroup(other, name));
    EXPECT_FALSE(stores.UpdateGroupMembership(other, 1700900001, true));

    IContactGroupStore& store = stores;
    EXPECT_TRUE(store.AddContact("+447700900001", true));
    EXPECT_FALSE(store.AddContact("07700900001", false));  // same id
    EXPECT_FALSE(store.AddContact("no digits", false));

    IContactLookup& lookup = stores;
    CContactEntry entry;
    entry.SetDisplayName("untouched");
    EXPECT_FALSE(lookup.FindContact(1700900099, entry));
    EXPECT_EQ(entry.DisplayName(), "untouched");
    ASSERT_TRUE(lookup.FindContact(1700900001, entry));
    EXPECT_EQ(entry.GetMobileNumber(), "+447700900001");
    EXPECT_EQ(ContactDisplayText(entry), "447700900001");

    // The stores hold their files: a second opener is refused.
    CContactsFile second;
    EXPECT_FALSE(second.OpenExisting(folder(), CContactsFile::kFileName));
    stores.Close();
    EXPECT_TRUE(second.OpenExisting(folder(), CContactsFile::kFileName));
    EXPECT_FALSE(stores.HasContact(1700900001));  // a closed profile answers nothing
    EXPECT_FALSE(stores.FindGroup(g, name));
}

// What the inbox rules relied on when they worked on the record files directly:
// groups listed in file order (replacing what the list held), international
// numbers kept as such, and memberships that change members and count in step.
TEST_F(ContactStoresTest, GroupStoreAsTheInboxRulesUseIt) {
    const std::uint32_t friends = AddGroup("Friends");
    const std::uint32_t work = AddGroup("Work");
    IContactGroupStore& store = stores;
    std::vector<CGroupChoice> list{{1, "stale"}};
    ASSERT_TRUE(store.ListGroups(list));
    EXPECT_EQ(list, (std::vector<CGroupChoice>{{friends, "Friends"}, {work, "Work"}}));

    EXPECT_FALSE(store.HasContact(1551234567));
    ASSERT_TRUE(store.AddContact("15551234567", true));
    EXPECT_TRUE(store.HasContact(1551234567));
    CContactEntry entry;
    ASSERT_TRUE(stores.FindContact(1551234567, entry));
    EXPECT_TRUE(entry.IsInternational());

    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900123, true));
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1700900123}));
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 1);
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900123, true));  // already a member
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1551234567, true));
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1700900123, 1551234567}));
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 2);
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900123, false));
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1551234567}));
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 1);
    store.UpdateGroupMembership(friends, 1700900123, false);  // not a member: nothing changes
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1551234567}));
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 1);
}

// A rules run keeps each group's members in memory: answers and additions come from
// what it read once, removals are written once at its end, and the counts follow.
TEST_F(ContactStoresTest, ARunKeepsMembersInMemoryAndWritesRemovalsAtTheEnd) {
    const std::uint32_t friends = AddGroup("Friends");
    const std::uint32_t work = AddGroup("Work");
    IContactGroupStore& store = stores;
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900123, true));
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900777, true));

    store.BeginRun();
    EXPECT_TRUE(store.UpdateGroupMembership(friends, 1700900555, true));
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1700900123, 1700900777, 1700900555}));
    EXPECT_TRUE(store.UpdateGroupMembership(friends, 1700900555, true));   // already a member
    EXPECT_TRUE(store.UpdateGroupMembership(friends, 1700900777, false));  // removed at the end
    EXPECT_TRUE(store.UpdateGroupMembership(friends, 1700900999, false));  // never a member
    EXPECT_TRUE(store.UpdateGroupMembership(friends, 1700900444, true));   // after a removal
    EXPECT_TRUE(store.UpdateGroupMembership(work, 1700900123, true));      // no member file yet
    EXPECT_FALSE(store.UpdateGroupMembership(friends, 1, true));           // no real contact id
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 3);
    store.EndRun();

    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1700900123, 1700900555, 1700900444}));
    EXPECT_EQ(groups().GetGroupMemberCount(friends), 3);
    EXPECT_EQ(Members(work), (std::vector<std::uint32_t>{1700900123}));
    EXPECT_EQ(groups().GetGroupMemberCount(work), 1);
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::path(groups().GetGroupFileName(friends, true)).replace_extension(".tmp")));
    // After the run, changes go to the files directly again.
    ASSERT_TRUE(store.UpdateGroupMembership(friends, 1700900555, false));
    EXPECT_EQ(Members(friends), (std::vector<std::uint32_t>{1700900123, 1700900444}));
}

// The walking contract, for every collection: GetFirst restarts, the walk hands out
// `count` items and then ends, and after a removal a restart hands out the rest.
template <typename Item, typename First, typename Next, typename Key>
std::vector<std::uint32_t> Walk(First first, Next next, Key key) {
    std::vector<std::uint32_t> seen;
    Item item;
    for (bool ok = first(item); ok; ok = next(item)) seen.push_back(key(item));
    return seen;
}

TEST_F(ContactStoresTest, ContactCollectionsKeepTheContract) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t b = Add("07700900002");
    const std::uint32_t c = Add("07700900003");
    const std::set<std::uint32_t> all{a, b, c};

    auto walk = [](IQVRXContactCollection& coll) {
        return Walk<CContactEntry>([&](CContactEntry& e) { return coll.GetFirstContact(e); },
                                   [&](CContactEntry& e) { return coll.GetNextContact(e); },
                                   [](const CContactEntry& e) { return e.GetContactID(); });
    };
    std::vector<IQVRXContactCollection*> collections{&contacts().GetContacts(), &contacts().GetFile()};
    for (IQVRXContactCollection* coll : collections) {
        auto first = walk(*coll);
        EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()), all);
        EXPECT_EQ(coll->GetContactCount(), 3);
        // Restart in the middle of a walk.
        CContactEntry e;
        ASSERT_TRUE(coll->GetFirstContact(e));
        ASSERT_TRUE(coll->GetNextContact(e));
        EXPECT_EQ(walk(*coll), first);
        CContactEntry end;
        EXPECT_FALSE(coll->GetNextContact(end));  // stays at the end
    }
    // Remove, then restart.
    CContactEntry removed;
    ASSERT_TRUE(contacts().GetContacts().GetFirstContact(removed));
    EXPECT_TRUE(contacts().GetContacts().RemoveContact(removed));
    auto rest = walk(contacts().GetContacts());
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), removed.GetContactID()), 0);
    EXPECT_FALSE(contacts().GetFile().RemoveContact(removed));  // the file removes nothing
    EXPECT_EQ(walk(contacts().GetFile()).size(), 3u);

    // The file's walk ends early at a damaged record but counts every record.
    stores.Close();
    {
        std::fstream f(dir / "contacts_fs2.dat", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2 * 836 + 832);
        f.write("\0\0\0\0", 4);
    }
    CContactsFile file;
    ASSERT_TRUE(file.OpenExisting(folder(), CContactsFile::kFileName));
    EXPECT_EQ(walk(file).size(), 2u);
    EXPECT_EQ(file.GetContactCount(), 3);
}

TEST_F(ContactStoresTest, GroupCollectionKeepsTheContract) {
    const std::set<std::uint32_t> all{AddGroup("A"), AddGroup("B"), AddGroup("C")};
    CGroups& coll = groups().GetGroups();
    auto walk = [&] {
        return Walk<CGroupEntry>([&](CGroupEntry& g) { return coll.GetFirstGroup(g); },
                                 [&](CGroupEntry& g) { return coll.GetNextGroup(g); },
                                 [](const CGroupEntry& g) { return g.GetGroupID(); });
    };
    auto first = walk();
    EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()), all);
    EXPECT_EQ(coll.GetGroupCount(), 3);
    CGroupEntry g;
    ASSERT_TRUE(coll.GetFirstGroup(g));
    EXPECT_EQ(walk(), first);
    ASSERT_TRUE(coll.GetFirstGroup(g));
    CGroupEntry entry = *coll.Find(g.GetGroupID());
    ASSERT_TRUE(groups().DeleteGroupRecord(entry));
    EXPECT_FALSE(coll.GetNextGroup(g));  // a removal ends the walk in progress
    EXPECT_EQ(walk().size(), 2u);
}

// A message collection over a list, to check the shared GetMessageAt.
class ListMessages : public IQVRXMessageCollection {
public:
    std::vector<std::uint32_t> ids;
    bool GetFirstMessage(CMessageSummary& out) override {
        at_ = 0;
        return GetNextMessage(out);
    }
    bool GetNextMessage(CMessageSummary& out) override {
        if (at_ >= ids.size()) return false;
        out.messageId = ids[at_++];
        return true;
    }
    int GetMessageCount() override { return static_cast<int>(ids.size()); }

private:
    std::size_t at_ = 0;
};

TEST(MessageCollectionTest, MessageAtWalksFromTheFirst) {
    ListMessages messages;
    messages.ids = {11, 22, 33};
    CMessageSummary m;
    ASSERT_TRUE(messages.GetMessageAt(0, m));
    EXPECT_EQ(m.messageId, 11u);
    ASSERT_TRUE(messages.GetMessageAt(2, m));
    EXPECT_EQ(m.messageId, 33u);
    EXPECT_FALSE(messages.GetNextMessage(m));
    EXPECT_FALSE(messages.GetMessageAt(3, m));  // the count
    EXPECT_FALSE(messages.GetMessageAt(-1, m));
    ASSERT_TRUE(messages.GetMessageAt(1, m));
    ASSERT_TRUE(messages.GetNextMessage(m));  // the cursor moved
    EXPECT_EQ(m.messageId, 33u);
}

}  // namespace
}  // namespace missivant::test
