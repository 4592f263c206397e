/*
 * Runs the contact store against real record files in a temporary folder and then opens those
 * files with the storage classes to see what was written. The fixture writes one deleted and one
 * live group before each test, so the store starts with a groups file but no contacts file and no
 * member files. Tests call the store first and read the files afterwards through separate objects,
 * so a change held only in memory does not pass. The last test covers a run, in which changes are
 * kept from BeginRun and reach the files at EndRun.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gateway/RecordFileContactStore.h"
#include "storage/ContactEntry.h"
#include "storage/ContactsFile.h"
#include "storage/GroupEntry.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class RecordFileContactStoreTest : public ::testing::Test {
protected:
    // Group 5 goes in first and is marked deleted, so the lookup and listing tests must step over
    // a dead record to reach group 12.
    void SetUp() override {
        CGroupsFile groups;
        ASSERT_TRUE(groups.Open(folder(), CGroupsFile::kFileName));
        CGroupEntry dropped;
        dropped.SetGroupID(5);
        dropped.SetName("Gone");
        dropped.SetDeleted(true);
        ASSERT_TRUE(groups.AddGroup(dropped));
        CGroupEntry friends;
        friends.SetGroupID(12);
        friends.SetName("Friends");
        ASSERT_TRUE(groups.AddGroup(friends));
        ASSERT_TRUE(groups.Close());
    }
    std::string folder() const { return dir.path().string(); }

    // Gives the ids in file order. A member file that cannot be opened and one without members
    // both give an empty vector, so a test cannot tell them apart here.
    std::vector<std::uint32_t> Members(std::uint32_t groupId) {
        std::vector<std::uint32_t> ids;
        CGroupEntryFile file;
        if (!file.OpenExisting(folder(), GetGroupFileName(groupId))) return ids;
        CGroupMember member;
        for (bool ok = file.ReadFirstMember(member); ok; ok = file.ReadNextMember(member))
            ids.push_back(member.GetContactID());
        return ids;
    }
    // Reads the count stored in the group's own record, not the length of the member file, so
    // comparing it with Members() shows whether the two agree. -1 means no such group, which
    // differs from a live group with 0 members.
    int MemberCount(std::uint32_t groupId) {
        CGroupsFile groups;
        EXPECT_TRUE(groups.OpenExisting(folder(), CGroupsFile::kFileName));
        CGroupEntry group;
        for (bool ok = groups.ReadFirstGroup(group); ok; ok = groups.ReadNextGroup(group))
            if (group.GetGroupID() == groupId) return group.GetMemberCount();
        return -1;
    }

    // Declared before the store because members are initialised in this order and the store's path
    // comes from it.
    test::TempDir dir;
    CRecordFileContactStore store{dir.path().string()};
};

TEST_F(RecordFileContactStoreTest, AddsAndFindsContacts) {
    EXPECT_FALSE(store.HasContact(1700900123));  // no contacts file yet
    // The expected ids are a 1 followed by the last nine digits: 447700900123 gives 1700900123,
    // and 15551234567 gives 1551234567.
    ASSERT_TRUE(store.AddContact("447700900123", false));
    EXPECT_TRUE(store.HasContact(1700900123));
    // The plus sign and spaces do not count towards the id, so this is a duplicate and is refused,
    // although the text and the international flag differ.
    EXPECT_FALSE(store.AddContact("+44 7700 900123", true));  // same id
    EXPECT_FALSE(store.AddContact("BANK", false));            // no usable id
    ASSERT_TRUE(store.AddContact("15551234567", true));

    CContactsFile contacts;
    ASSERT_TRUE(contacts.OpenExisting(folder(), CContactsFile::kFileName));
    EXPECT_EQ(contacts.GetContactCount(), 2);
    CContactEntry entry;
    ASSERT_TRUE(contacts.GetFirstContact(entry));
    // The first spelling and flag are still there, so the refused duplicate did not overwrite the
    // record.
    EXPECT_EQ(entry.GetMobileNumber(), "447700900123");
    EXPECT_FALSE(entry.IsInternational());
    ASSERT_TRUE(contacts.GetNextContact(entry));
    EXPECT_EQ(entry.GetContactID(), 1551234567u);
    EXPECT_TRUE(entry.IsInternational());
}

TEST_F(RecordFileContactStoreTest, FindsOnlyLiveGroups) {
    std::string name;
    EXPECT_TRUE(store.FindGroup(12, name));
    EXPECT_EQ(name, "Friends");
    EXPECT_FALSE(store.FindGroup(5, name));  // deleted
    EXPECT_FALSE(store.FindGroup(99, name));
}

TEST_F(RecordFileContactStoreTest, ListsLiveGroupsInFileOrder) {
    CGroupsFile groups;
    // Opening the existing file keeps the fixture's groups, and the new one lands behind them. Id
    // 3 is below 12, so the expected order can only come from the file, not from sorting.
    ASSERT_TRUE(groups.Open(folder(), CGroupsFile::kFileName));
    CGroupEntry work;
    work.SetGroupID(3);
    work.SetName("Work");
    ASSERT_TRUE(groups.AddGroup(work));
    ASSERT_TRUE(groups.Close());

    // The stale entry shows that the list is replaced and not appended to.
    std::vector<CGroupChoice> list{{1, "stale"}};
    ASSERT_TRUE(store.ListGroups(list));
    EXPECT_EQ(list, (std::vector<CGroupChoice>{{12, "Friends"}, {3, "Work"}}));
}

TEST_F(RecordFileContactStoreTest, NoGroupsFileListsNoGroups) {
    test::TempDir empty;
    CRecordFileContactStore none{empty.path().string()};
    std::vector<CGroupChoice> list{{1, "stale"}};
    // A missing groups file counts as success with nothing to list, and the old content of the
    // list is still cleared.
    EXPECT_TRUE(none.ListGroups(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(RecordFileContactStoreTest, MembershipKeepsTheMemberFileAndCountInStep) {
    // No contact with this id was added in this test: membership takes the id as given and does
    // not look it up in the contacts file.
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900123, true));
    EXPECT_EQ(Members(12), (std::vector<std::uint32_t>{1700900123}));
    EXPECT_EQ(MemberCount(12), 1);
    // Adding a member twice succeeds without a second record. The next add then brings the count
    // to 2, not 3.
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900123, true));  // already a member
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1551234567, true));
    EXPECT_EQ(Members(12), (std::vector<std::uint32_t>{1700900123, 1551234567}));
    EXPECT_EQ(MemberCount(12), 2);

    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900123, false));
    EXPECT_EQ(Members(12), (std::vector<std::uint32_t>{1551234567}));
    EXPECT_EQ(MemberCount(12), 1);
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900123, false));  // not a member: nothing changes
    EXPECT_EQ(MemberCount(12), 1);

    // Removing from a group without a member file succeeds, since the wanted state already holds.
    EXPECT_TRUE(store.UpdateGroupMembership(77, 1700900123, false));  // no member file
    EXPECT_FALSE(store.UpdateGroupMembership(12, 1, true));           // no real contact id
}

TEST_F(RecordFileContactStoreTest, ARunAnswersFromWhatItReadOnceAndWritesItsChangesAtTheEnd) {
    ASSERT_TRUE(store.AddContact("447700900123", false));
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900123, true));
    // This second member is there to be removed inside the run, so that the rewrite of an existing
    // member file is covered too.
    ASSERT_TRUE(store.UpdateGroupMembership(12, 1700900777, true));

    store.BeginRun();
    EXPECT_TRUE(store.HasContact(1700900123));
    EXPECT_FALSE(store.HasContact(1700900555));
    // The new contact must be visible to HasContact and to the duplicate check at once, before
    // EndRun.
    ASSERT_TRUE(store.AddContact("447700900555", false));
    EXPECT_TRUE(store.HasContact(1700900555));
    EXPECT_FALSE(store.AddContact("447700900555", false));  // known to the run now
    std::string name;
    EXPECT_TRUE(store.FindGroup(12, name));
    EXPECT_EQ(name, "Friends");
    EXPECT_FALSE(store.FindGroup(5, name));
    EXPECT_TRUE(store.UpdateGroupMembership(12, 1700900555, true));
    EXPECT_TRUE(store.UpdateGroupMembership(12, 1700900555, true));   // already a member
    EXPECT_TRUE(store.UpdateGroupMembership(12, 1700900777, false));  // removed
    EXPECT_TRUE(store.UpdateGroupMembership(12, 1700900999, false));  // never a member
    EXPECT_TRUE(store.UpdateGroupMembership(44, 1700900123, true));   // a group with no member file
    // Group 12 goes from {123, 777} (last three digits) to {123, 777, 555} and then {123, 555}.
    // The repeated add and the removal of 999 change nothing, so the count ends at 2.
    store.EndRun();

    EXPECT_EQ(Members(12), (std::vector<std::uint32_t>{1700900123, 1700900555}));
    EXPECT_EQ(MemberCount(12), 2);
    // The fixture has no group 44, yet its member file is created, so a member file does not
    // depend on a record in the groups file.
    EXPECT_EQ(Members(44), (std::vector<std::uint32_t>{1700900123}));
    // No temporary file may remain beside the member file once the run has ended.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "grp12.tmp"));
    // After the run the store reads the files again.
    EXPECT_TRUE(store.HasContact(1700900555));
    EXPECT_TRUE(store.UpdateGroupMembership(12, 1700900555, true));
    // The add after the run finds the member that EndRun wrote, so the file does not grow.
    EXPECT_EQ(Members(12).size(), 2u);
}

}  // namespace
}  // namespace missivant
