/*
 * Checks the groups manager against real files: group records, member files, stored member counts
 * and the last used id, which have to agree after each operation. Tests change groups through the
 * manager, then read back the member file and the count separately, since the two are written
 * apart. An append hook makes a chosen member write fail, and byte comparisons of the files show
 * whether a failed operation left them as they were. Some tests close and reopen the stores to see
 * what reached the disk. The last ones cover filling controls and running dialogs through scripted
 * interfaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "contacts/ContactsFixture.h"
#include "contacts/GroupDialogs.h"
#include "contacts/GroupFill.h"
#include "storage/GroupsFile.h"

namespace missivant::test {
namespace {

using GroupsManagerTest = ContactsFixture;

// A collection over fixed contact ids.
class IdCollection : public IQVRXContactCollection {
public:
    explicit IdCollection(std::vector<std::uint32_t> ids) : ids_(std::move(ids)) {}
    bool GetFirstContact(CContactEntry& out) override {
        // Restarts at the first id, so one collection can serve several bulk calls in a test.
        at_ = 0;
        return GetNextContact(out);
    }
    bool GetNextContact(CContactEntry& out) override {
        if (at_ >= ids_.size()) return false;
        // Sets nothing but the id; the other fields of `out` stay as the caller left them.
        out.SetContactID(ids_[at_++]);
        return true;
    }
    int GetContactCount() override { return static_cast<int>(ids_.size()); }
    bool RemoveContact(const CContactEntry&) override { return false; }

private:
    std::vector<std::uint32_t> ids_;
    std::size_t at_ = 0;
};

// Writes a member file directly and sets the group's count.
void WriteMembers(GroupsManagerTest* t, CGroupsManager& groups, std::uint32_t groupId,
                  const std::vector<std::uint32_t>& ids) {
    CGroupEntry entry;
    // The group must be live, otherwise the file would be written for an id that has no record to
    // hold the count.
    ASSERT_TRUE(groups.GetGroups().Lookup(groupId, entry));
    ASSERT_TRUE(groups.OpenMemberFile(GetGroupFileName(groupId), true));
    // Ids go in as given, so a test can plant members that have no contact.
    for (auto id : ids) ASSERT_TRUE(groups.AppendMember(CGroupMember(id)));
    ASSERT_TRUE(groups.CloseMemberFile());
    // The last argument makes the number the new count instead of a change to the old one.
    ASSERT_TRUE(groups.AdjustGroupMemberCount(groupId, static_cast<std::int32_t>(ids.size()), true));
    (void)t;
}

// Returns n consecutive ids: Range(1700000102, 5) runs from 1700000102 to 1700000106.
std::vector<std::uint32_t> Range(std::uint32_t from, std::size_t n) {
    std::vector<std::uint32_t> ids(n);
    std::iota(ids.begin(), ids.end(), from);
    return ids;
}

TEST_F(GroupsManagerTest, IdsAreNeverReused) {
    // The stores are closed so that the groups file can be written directly, including a deleted
    // record.
    stores.Close();
    {
        // The inner block ends the life of this file object before the stores open the same
        // folder.
        CGroupsFile file;
        ASSERT_TRUE(file.Open(folder(), CGroupsFile::kFileName));
        CGroupEntry live, gone;
        live.SetGroupID(3);
        live.SetName("Live");
        gone.SetGroupID(9);
        gone.SetName("Gone");
        gone.SetDeleted(true);
        ASSERT_TRUE(file.AddGroup(live));
        ASSERT_TRUE(file.AddGroup(gone));
    }
    // The setting is deliberately behind the file. Opening raises it to 9, the highest id there,
    // and the deleted record counts; going by the live group alone would give 3 and lead back to
    // id 9 later.
    GetSettingsFile().SetInt(settings_keys::kLastUsedGroupID, 2);
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kLastUsedGroupID), 9);
    // The deleted record raises the id but is not loaded as a group.
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 1);
    EXPECT_EQ(groups().NextGroupID(), 10u);
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kLastUsedGroupID), 10);  // raised at once
}

TEST_F(GroupsManagerTest, CreateRenameFindAndRefuse) {
    const std::uint32_t id = AddGroup("  Friends ");
    EXPECT_EQ(listener.calls.back(), "GroupAdded " + std::to_string(id));
    CGroupEntry found;
    ASSERT_TRUE(groups().FindGroupByName("FRIENDS", found));
    EXPECT_EQ(found.GetName(), "Friends");
    // The search ignores case beyond ASCII too: "É" and "é" have to match.
    const std::uint32_t accented = AddGroup("Élan");
    ASSERT_TRUE(groups().FindGroupByName("éLAN", found));
    EXPECT_EQ(found.GetGroupID(), accented);

    // `found` carries the id of a group that exists, and adding must not overwrite or double it.
    CGroupEntry same = found;
    EXPECT_FALSE(groups().AddGroup(same));  // live id
    CGroupEntry noId;
    EXPECT_FALSE(groups().AddGroup(noId));

    // Sixty bytes are cut to 49. The caller's entry is cut as well, so it agrees with what a
    // reopened store holds.
    found.SetName(std::string(60, 'x'));
    ASSERT_TRUE(groups().UpdateGroup(found));
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(found.GetName(), std::string(49, 'x'));
    EXPECT_EQ(groups().GetGroups().Find(accented)->GetName(), std::string(49, 'x'));

    // A view that cannot take the row is a warning; the group is stored.
    listener.groupRowOk = false;
    const std::uint32_t third = AddGroup("Third");
    EXPECT_TRUE(groups().GetGroups().Contains(third));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);
}

TEST_F(GroupsManagerTest, SingleMembership) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t g = AddGroup("Friends");
    // The group has no member file yet; the question is answered with no.
    EXPECT_FALSE(groups().IsContactInGroup(g, a));
    ASSERT_TRUE(groups().UpdateGroupMembership(g, a, true));
    // Adding twice succeeds, but the id is in the file once and the count stays at 1.
    ASSERT_TRUE(groups().UpdateGroupMembership(g, a, true));  // already a member
    EXPECT_EQ(Members(g), std::vector<std::uint32_t>{a});
    EXPECT_EQ(groups().GetGroupMemberCount(g), 1);
    EXPECT_TRUE(groups().IsContactInGroup(g, a));
    EXPECT_FALSE(groups().UpdateGroupMembership(g, 1, true));  // no number

    const std::uint32_t b = Add("07700900002");
    ASSERT_TRUE(groups().UpdateGroupMembership(g, b, true));
    // Removing an id that is no member also succeeds, and must not lower the count of 2.
    ASSERT_TRUE(groups().UpdateGroupMembership(g, 1700900077, false));  // not a member
    EXPECT_EQ(groups().GetGroupMemberCount(g), 2);
    ASSERT_TRUE(groups().UpdateGroupMembership(g, a, false));
    EXPECT_EQ(Members(g), std::vector<std::uint32_t>{b});
    EXPECT_EQ(groups().GetGroupMemberCount(g), 1);
    // A finished rewrite leaves a backup beside the member file, while its temporary file is gone.
    EXPECT_TRUE(HasFile("grp" + std::to_string(g) + ".bak"));
    EXPECT_FALSE(HasFile("grp" + std::to_string(g) + ".tmp"));

    // Removing from a group without member file leaves an empty one.
    const std::uint32_t empty = AddGroup("Empty");
    // Unlike the bulk removal, which creates no file for such a group, the single one leaves an
    // empty member file behind.
    ASSERT_TRUE(groups().UpdateGroupMembership(empty, a, false));
    EXPECT_TRUE(HasFile(GetGroupFileName(empty)));
    EXPECT_TRUE(Members(empty).empty());
    EXPECT_EQ(groups().GetGroupMemberCount(empty), 0);

    // A stale temporary file does not leak into a rewrite.
    dir.Write("grp" + std::to_string(g) + ".tmp", std::string(16, '\x07'));
    ASSERT_TRUE(groups().UpdateGroupMembership(g, b, false));
    EXPECT_TRUE(Members(g).empty());
}

TEST_F(GroupsManagerTest, BulkMembership) {
    const std::uint32_t g = AddGroup("Friends");
    ASSERT_TRUE(groups().UpdateGroupMembership(g, 1700000001, true));
    ASSERT_TRUE(groups().UpdateGroupMembership(g, 1700000002, true));
    // Two of the five ids are members already and come in another order. The file keeps the
    // existing two in front and gains the other three.
    IdCollection five({1700000002, 1700000003, 1700000001, 1700000004, 1700000005});
    int change = 0;
    ASSERT_TRUE(groups().UpdateGroupMembershipBulk(g, &five, true, change));
    // Comes back as 5 although only three ids are new, so it must not be read as the number of
    // members gained.
    EXPECT_EQ(change, 5);
    EXPECT_EQ(Members(g),
              (std::vector<std::uint32_t>{1700000001, 1700000002, 1700000003, 1700000004, 1700000005}));
    EXPECT_EQ(groups().GetGroupMemberCount(g), 5);

    // Removing every member, with a stored count that was wrong: the count becomes 0.
    ASSERT_TRUE(groups().AdjustGroupMemberCount(g, 2, true));
    // The last id is no member and does not count: six ids are passed, five are removed.
    IdCollection all({1700000001, 1700000002, 1700000003, 1700000004, 1700000005, 1700000009});
    change = 0;
    ASSERT_TRUE(groups().UpdateGroupMembershipBulk(g, &all, false, change));
    EXPECT_EQ(change, -5);
    EXPECT_TRUE(Members(g).empty());
    EXPECT_EQ(groups().GetGroupMemberCount(g), 0);

    // A failed write changes neither the file, the count nor the change count.
    IdCollection two({1700000007, 1700000008});
    // The assignment yields `change` itself, so the reference parameter binds to the variable just
    // reset.
    ASSERT_TRUE(groups().UpdateGroupMembershipBulk(g, &two, true, change = 0));
    const std::string before = ReadFile(dir / GetGroupFileName(g));
    // The refused id is an existing member, not the one being added. Adding 1700000006 still
    // fails, because the whole list is written again.
    groups().SetAppendHook([](std::uint32_t id) { return id != 1700000008; });
    IdCollection more({1700000006});
    change = 0;
    EXPECT_FALSE(groups().UpdateGroupMembershipBulk(g, &more, true, change));
    EXPECT_EQ(change, 0);
    EXPECT_EQ(ReadFile(dir / GetGroupFileName(g)), before);
    EXPECT_EQ(groups().GetGroupMemberCount(g), 2);

    // Removing from a group without member file does nothing.
    const std::uint32_t none = AddGroup("None");
    EXPECT_TRUE(groups().UpdateGroupMembershipBulk(none, &two, false, change));
    EXPECT_FALSE(HasFile(GetGroupFileName(none)));
}

TEST_F(GroupsManagerTest, DeleteGroupWithAndWithoutContacts) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t b = Add("07700900002");
    const std::uint32_t c = Add("07700900003");
    const std::uint32_t g1 = AddGroup("Keep contacts");
    const std::uint32_t g2 = AddGroup("With contacts");
    const std::uint32_t other = AddGroup("Other");
    // Membership is now g1 {a, b}, g2 {b, c} and other {a, c}, so deleting the contacts of g2 also
    // reaches into a group that is not being deleted.
    for (auto id : {a, b}) ASSERT_TRUE(groups().UpdateGroupMembership(g1, id, true));
    for (auto id : {b, c}) ASSERT_TRUE(groups().UpdateGroupMembership(g2, id, true));
    for (auto id : {a, c}) ASSERT_TRUE(groups().UpdateGroupMembership(other, id, true));

    // A copy, because the entry is passed again after the group has left the collection.
    CGroupEntry group1 = *groups().GetGroups().Find(g1);
    boxes.answers = {BoxAnswer::No};
    // Declining is not an error: the call returns true and the group stays. Callers cannot tell
    // from the result whether the group was deleted.
    EXPECT_TRUE(groups().DeleteGroup(&group1, false, true, false));  // declined
    EXPECT_TRUE(groups().GetGroups().Contains(g1));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(
        boxes.asked[0],
        "The selected Group is about to be deleted.\n\nThe Contacts in this Group will not be deleted.\n\n"
        "Continue?");

    boxes.answers = {BoxAnswer::Yes};
    listener.calls.clear();
    ASSERT_TRUE(groups().DeleteGroup(&group1, false, true, false));
    EXPECT_FALSE(groups().GetGroups().Contains(g1));
    EXPECT_FALSE(HasFile(GetGroupFileName(g1)));
    EXPECT_EQ(listener.calls.back(), "GroupRemoved " + std::to_string(g1));
    // The contacts were not to be deleted with the group, so all three are still there.
    EXPECT_EQ(contacts().GetIndex().GetCount(), 3);
    EXPECT_FALSE(groups().DeleteGroup(&group1, false, false, false));  // record already flagged

    CGroupEntry group2 = *groups().GetGroups().Find(g2);
    // No question is asked this time. Contacts b and c go with the group, which leaves a as the
    // only member of the other one.
    ASSERT_TRUE(groups().DeleteGroup(&group2, true, false, false));
    EXPECT_FALSE(contacts().HasContact(b));
    EXPECT_FALSE(contacts().HasContact(c));
    EXPECT_TRUE(contacts().HasContact(a));
    EXPECT_EQ(Members(other), std::vector<std::uint32_t>{a});  // pruned by the rebuild
    EXPECT_EQ(groups().GetGroups().Find(other)->GetMemberCount(), 1);
    EXPECT_FALSE(groups().GetGroups().Contains(g2));

    stores.Close();
    // After reopening, one group is left, so both deletions reached the file and not just the
    // loaded collection.
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 1);
}

TEST_F(GroupsManagerTest, PruneKeepsOnlyLiveContacts) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Add("0770090010" + std::to_string(i)));
    const std::uint32_t g1 = AddGroup("A");
    const std::uint32_t g2 = AddGroup("B");
    // The last id here has no contact at all, while ids[1] will be one that is flagged as deleted.
    // Pruning has to drop both kinds.
    WriteMembers(this, groups(), g1, {ids[0], ids[1], ids[2], 1700999999});
    WriteMembers(this, groups(), g2, {ids[3], ids[1], ids[5]});
    for (auto id : {ids[1], ids[5]}) {
        CContactEntry e;
        contacts().GetContacts().Lookup(id, e);
        // The contact is flagged and not erased, so finding its id in the store is not enough to
        // keep it as a member.
        e.SetDeleted(true);
        ASSERT_TRUE(contacts().UpdateContact(e, false));
    }
    ASSERT_TRUE(groups().PruneMembers());
    // The survivors keep their order in the file, and the counts follow: four members become two,
    // three become one.
    EXPECT_EQ(Members(g1), (std::vector<std::uint32_t>{ids[0], ids[2]}));
    EXPECT_EQ(Members(g2), std::vector<std::uint32_t>{ids[3]});
    EXPECT_EQ(groups().GetGroupMemberCount(g1), 2);
    EXPECT_EQ(groups().GetGroupMemberCount(g2), 1);
}

TEST_F(GroupsManagerTest, SaveGroupWritesAWholeList) {
    const auto ids = Range(1700000100, 10);
    CGroupEntry entry;
    // The last two numbers are a start index and a length: from index 2, five ids, which are
    // 1700000102 to 1700000106.
    ASSERT_TRUE(groups().SaveGroup("Team", entry, false, &ids, 2, 5));
    EXPECT_EQ(Members(entry.GetGroupID()), Range(1700000102, 5));
    EXPECT_EQ(entry.GetMemberCount(), 5);

    CGroupEntry again;
    // The flag says the group is to be new, and "TEAM" equals the stored "Team" when case is
    // ignored.
    EXPECT_FALSE(groups().SaveGroup("TEAM", again, false, &ids, 0, 3));
    CGroupEntry existing;
    // With the flag set, the group is found by name and `existing` is filled in. Its list is
    // replaced, not extended: of ten ids, starting at index 8, two are left to write.
    ASSERT_TRUE(groups().SaveGroup("TEAM", existing, true, &ids, 8, 5));  // clipped to the list
    EXPECT_EQ(existing.GetGroupID(), entry.GetGroupID());
    EXPECT_EQ(Members(entry.GetGroupID()), Range(1700000108, 2));
    EXPECT_EQ(groups().GetGroupMemberCount(entry.GetGroupID()), 2);

    // A failed append half-way leaves the member file and the record as they were.
    const std::string before = ReadFile(dir / GetGroupFileName(entry.GetGroupID()));
    const std::string groupsBefore = ReadFile(dir / "groups.dat");
    int appended = 0;
    // Accepts two ids and refuses the third, so the failure comes after part of the new list was
    // accepted.
    groups().SetAppendHook([&](std::uint32_t) { return ++appended < 3; });
    CGroupEntry failing;
    EXPECT_FALSE(groups().SaveGroup("Team", failing, true, &ids, 0, 10));
    EXPECT_EQ(ReadFile(dir / GetGroupFileName(entry.GetGroupID())), before);
    EXPECT_EQ(ReadFile(dir / "groups.dat"), groupsBefore);
    EXPECT_FALSE(HasFile("grp" + std::to_string(entry.GetGroupID()) + ".tmp"));

    CGroupEntry used;
    // An entry for a new group must not bring an id of its own.
    used.SetGroupID(5);
    EXPECT_FALSE(groups().SaveGroup("New", used, false, &ids, 0, 1));  // must be new
    CGroupEntry unnamed;
    EXPECT_FALSE(groups().SaveGroup("  ", unnamed, false, &ids, 0, 1));
}

TEST_F(GroupsManagerTest, SplitMakesPartsWithUniqueNames) {
    const std::uint32_t g = AddGroup("Friends");
    AddGroup("friends_1");  // taken, ignoring case
    const std::uint32_t unrelated = AddGroup("Friends_2");
    WriteMembers(this, groups(), unrelated, {1700000001});
    const std::string unrelatedBefore = ReadFile(dir / GetGroupFileName(unrelated));
    WriteMembers(this, groups(), g, Range(1700010000, 45));
    const std::uint32_t small = AddGroup("Small");
    WriteMembers(this, groups(), small, Range(1700020000, 20));

    // The 45 members become 20, 20 and 5. The group keeps the first twenty and the parts take the
    // rest in order.
    ASSERT_TRUE(groups().SplitGroups(20));
    EXPECT_EQ(Members(g), Range(1700010000, 20));
    EXPECT_EQ(groups().GetGroupMemberCount(g), 20);
    CGroupEntry part;
    // Both plain part names are taken, so each part gets a further suffix and the groups already
    // using those names stay untouched.
    ASSERT_TRUE(groups().FindGroupByName("Friends_1_1", part));
    EXPECT_EQ(Members(part.GetGroupID()), Range(1700010020, 20));
    ASSERT_TRUE(groups().FindGroupByName("Friends_2_2", part));
    EXPECT_EQ(Members(part.GetGroupID()), Range(1700010040, 5));
    EXPECT_EQ(part.GetMemberCount(), 5);
    EXPECT_EQ(ReadFile(dir / GetGroupFileName(unrelated)), unrelatedBefore);
    EXPECT_EQ(Members(small), Range(1700020000, 20));  // exactly the size: not split
    // Four groups before the split plus two parts.
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 6);
}

TEST_F(GroupsManagerTest, SplitNamesFitTheStoredWidth) {
    const std::string longName(49, 'n');
    const std::uint32_t g = AddGroup(longName);
    WriteMembers(this, groups(), g, Range(1700010000, 5));
    // A part name cut to 49 bytes would collide with this one.
    AddGroup(std::string(47, 'n') + "_1");
    // Five members in groups of two make two parts. The suffix has to fit into 49 bytes, so the
    // base is shortened: 47 + 2 for "_2", and 45 + 4 for "_1_1" after "_1" turned out to be taken.
    ASSERT_TRUE(groups().SplitGroup(*groups().GetGroups().Find(g), 2));
    std::vector<std::string> names;
    for (const auto& group : groups().GetGroups().GetAll()) names.push_back(group.GetName());
    // "_" sorts before "n", so the name with the shortest run of n comes first and the unsplit
    // name last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::string(45, 'n') + "_1_1", std::string(47, 'n') + "_1",
                                               std::string(47, 'n') + "_2", longName}));
    for (const auto& n : names) EXPECT_LE(n.size(), 49u);
    // The 47-byte suffix leaves two bytes for the base, which is exactly one "é" in UTF-8.
    EXPECT_EQ(CGroupsManager::FitName("ééé", std::string(47, '_')), "é" + std::string(47, '_'));
}

TEST_F(GroupsManagerTest, FailedSplitLeavesTheGroupAsItWas) {
    const std::uint32_t g = AddGroup("Big");
    WriteMembers(this, groups(), g, Range(1700010000, 50));
    const std::string before = ReadFile(dir / GetGroupFileName(g));
    // Parts of 20: Big_1 takes appends 1-20, Big_2 21-30, then Big itself is trimmed.
    const struct {
        int okAppends;
        const char* failed;
    } cases[] = {{25, "Big_2"}, {30, "Big"}};
    // After 25 good appends the 26th fails, the sixth member of Big_2. After 30 both parts are
    // complete and the first append of the trim fails, so two finished parts have to be taken
    // back.
    for (const auto& c : cases) {
        boxes.shown.clear();
        int appended = 0;
        groups().SetAppendHook([&](std::uint32_t) { return ++appended <= c.okAppends; });
        EXPECT_FALSE(groups().SplitGroup(*groups().GetGroups().Find(g), 20)) << c.failed;
        EXPECT_EQ(ReadFile(dir / GetGroupFileName(g)), before) << c.failed;
        EXPECT_EQ(groups().GetGroupMemberCount(g), 50) << c.failed;
        EXPECT_EQ(groups().GetGroups().GetGroupCount(), 1) << c.failed;  // parts made are removed again
        int memberFiles = 0;
        // Counts just the .dat member files, so a backup or temporary file does not affect the
        // result.
        for (const auto& f : fs::directory_iterator(dir.path()))
            if (f.path().extension() == ".dat" && f.path().filename().string().rfind("grp", 0) == 0)
                ++memberFiles;
        EXPECT_EQ(memberFiles, 1) << c.failed;  // no member file of a part is left behind
        ASSERT_EQ(boxes.shown.size(), 1u) << c.failed;
        EXPECT_EQ(boxes.shown[0].first, std::string("Error. Unable to update/create Group: ") + c.failed);
    }
    // The hook refers to a counter of a loop pass that has ended, so it has to go before the next
    // split appends anything.
    groups().SetAppendHook(nullptr);
    // The same split now succeeds under the same names, giving the group and its two parts.
    ASSERT_TRUE(groups().SplitGroup(*groups().GetGroups().Find(g), 20));  // nothing left behind
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 3);
}

// Records what a fill puts into a control.
struct RecordingSink : IGroupItemSink {
    std::vector<std::string> items;
    // Starts at a value no test expects, so that -1, meaning no selection, is seen to have been
    // set by the fill.
    int selected = -2;
    int failAt = -1;
    void Clear() override { items.clear(); }
    bool AddItem(const std::string& text, std::uint32_t id, bool checked) override {
        // Refuses the item at index `failAt`. The default of -1 never equals a size, so nothing is
        // refused.
        if (static_cast<int>(items.size()) == failAt) return false;
        // Stored as text/id with "/x" added when checked: a checked group One with id 1 becomes
        // "One/1/x".
        items.push_back(text + "/" + std::to_string(id) + (checked ? "/x" : ""));
        return true;
    }
    void Select(int index) override { selected = index; }
};

TEST_F(GroupsManagerTest, FillHelpers) {
    const std::uint32_t a = Add("07700900001");
    const std::uint32_t g1 = AddGroup("One");
    const std::uint32_t g2 = AddGroup("Two");
    const std::uint32_t g3 = AddGroup("Three");
    CGroupEntry two = *groups().GetGroups().Find(g2);
    // Leaves a gap between the live groups, so the position in a list and the order of creation
    // differ for the third group.
    ASSERT_TRUE(groups().DeleteGroup(&two, false, false, true));
    ASSERT_TRUE(groups().UpdateGroupMembership(g3, a, true));
    const std::string one = "One/" + std::to_string(g1), three = "Three/" + std::to_string(g3);

    RecordingSink sink;
    // The old item must be gone afterwards, which shows that the fill clears the control first.
    sink.items = {"stale"};
    ASSERT_TRUE(FillGroupListView(groups(), sink, 0, 0));
    EXPECT_EQ(sink.items, (std::vector<std::string>{one, three}));
    // Two rules check a row: group Three because the contact is a member, and group One because
    // its id is passed as the last argument.
    ASSERT_TRUE(FillGroupListView(groups(), sink, a, g1));
    EXPECT_EQ(sink.items, (std::vector<std::string>{one + "/x", three + "/x"}));
    ASSERT_TRUE(FillGroupCheckList(groups(), sink, true));
    EXPECT_EQ(sink.items, (std::vector<std::string>{one + "/x", three + "/x"}));
    ASSERT_TRUE(FillGroupCombo(groups(), sink, g3));
    // Index 1 and not 2: the deleted group takes up no place in the list.
    EXPECT_EQ(sink.selected, 1);
    ASSERT_TRUE(FillGroupCombo(groups(), sink, g2));  // not live
    EXPECT_EQ(sink.selected, -1);
    // The second item is refused, so the fill stops and reports failure with the first item still
    // in the control.
    sink.failAt = 1;
    EXPECT_FALSE(FillGroupCheckList(groups(), sink, false));
    EXPECT_EQ(sink.items.size(), 1u);
}

// The group dialog as a script.
struct ScriptedDialogs : IGroupDialogs {
    CEditGroupResult result;
    std::string newName;
    bool RunNewGroup(CGroupEntry& out, bool, bool, bool) override {
        // An empty name plays the part of a cancelled dialog; `out` is then left alone.
        if (newName.empty()) return false;
        out.SetGroupID(7);
        out.SetName(newName);
        return true;
    }
    CEditGroupResult RunEditGroup(CGroupEntry& group) override {
        // The name is changed in the entry passed in and only when the result is ok, so a
        // cancelled edit cannot alter the group.
        if (result.ok) group.SetName(newName);
        return result;
    }
};

TEST_F(GroupsManagerTest, GroupDialogsRunThroughTheInterface) {
    ScriptedDialogs dialogs;
    groups().SetDialogs(&dialogs);
    CGroupEntry out;
    // A preset id shows that a cancelled dialog yields a fresh entry and not whatever the caller
    // passed.
    out.SetGroupID(3);
    EXPECT_EQ(groups().NewGroupDialog(out, false, false, false).GetGroupID(),
              0u);  // cancelled: default entry
    dialogs.newName = "Made";
    EXPECT_EQ(groups().NewGroupDialog(out, false, false, false).GetName(), "Made");

    const std::uint32_t g = AddGroup("Old");
    // An empty text is the answer for a cancelled edit as well as a successful one; a text comes
    // back here when the group cannot be found.
    EXPECT_EQ(groups().EditGroup(g), "");  // cancelled (result.ok false)
    EXPECT_EQ(groups().EditGroup(999), "Warning. Unable to locate the selected Group.");
    dialogs.result.ok = true;
    dialogs.newName = "New";
    listener.calls.clear();
    EXPECT_EQ(groups().EditGroup(g), "");
    EXPECT_EQ(groups().GetGroups().Find(g)->GetName(), "New");
    EXPECT_EQ(listener.calls.back(), "GroupRenamed New");
    // When the dialog reports an edited contact, the last notice asks for a rebuild of the groups,
    // not just for a new name on one row.
    dialogs.result.contactEdited = true;
    EXPECT_EQ(groups().EditGroup(g), "");
    EXPECT_EQ(listener.calls.back(), "GroupsRebuilt");
}

}  // namespace
}  // namespace missivant::test
