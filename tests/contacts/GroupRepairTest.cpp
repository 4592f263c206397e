// What a stop between two writes leaves of the groups, and how the next opening of
// the profile puts it right. A stop is a child process that ends (_exit, as a kill
// would) just before one of the member records of a rewrite is written; the parent
// then opens the profile as the next run would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "contacts/ContactsFixture.h"

namespace missivant::test {
namespace {

class GroupRepairTest : public ContactsFixture {
protected:
    // Runs `operation` on the stores of `folder` in a child process that ends just
    // before the `stopAt`-th member record (from 1) of any rewrite is written. True
    // when the child was stopped there, false when the operation ended first.
    static bool StopAtMember(const std::string& folder, int stopAt,
                             const std::function<void(CContactStores&)>& operation) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            CContactStores child;
            if (!child.Open(folder)) ::_exit(2);
            int written = 0;
            child.Groups().SetAppendHook([&](std::uint32_t) {
                if (++written == stopAt) ::_exit(0);
                return true;
            });
            operation(child);
            ::_exit(1);
        }
        int status = 0;
        EXPECT_GT(pid, 0);
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not open the profile";
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The members of every live group, by group name, as the files hold them; each
    // group's stored count must be its number of members.
    std::map<std::string, std::vector<std::uint32_t>> GroupMembers(const std::string& at) {
        std::map<std::string, std::vector<std::uint32_t>> all;
        for (const CGroupEntry& group : groups().GetGroups().GetAll()) {
            std::vector<std::uint32_t> ids;
            EXPECT_TRUE(groups().ReadMemberIds(group.GetGroupID(), ids)) << at;
            EXPECT_EQ(groups().GetGroupMemberCount(group.GetGroupID()), static_cast<std::int32_t>(ids.size()))
                << at << " " << group.GetName();
            all[group.GetName()] = std::move(ids);
        }
        return all;
    }

    static void CopyFiles(const fs::path& from, const fs::path& to) {
        for (const auto& file : fs::directory_iterator(from))
            fs::copy(file.path(), to / file.path().filename(), fs::copy_options::overwrite_existing);
    }
    // Saves the fixture's profile folder into `to` (the stores are closed).
    void CopyProfile(const TempDir& to) {
        stores.Close();
        CopyFiles(dir.path(), to.path());
    }
    // Puts the profile folder back as CopyProfile saved it (the stores are closed).
    void RestoreProfile(const TempDir& from) {
        stores.Close();
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        CopyFiles(from.path(), dir.path());
    }

    std::vector<std::uint32_t> AddContacts(int n) {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < n; ++i) ids.push_back(Add("077009" + std::to_string(10000 + i)));
        return ids;
    }
    std::uint32_t GroupOf(const std::string& name, const std::vector<std::uint32_t>& members) {
        CGroupEntry entry;
        EXPECT_TRUE(groups().SaveGroup(name, entry, false, &members, 0, static_cast<int>(members.size())));
        return entry.GetGroupID();
    }
};

std::vector<std::uint32_t> Without(std::vector<std::uint32_t> ids, const std::set<std::uint32_t>& gone) {
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::uint32_t id) { return gone.count(id) != 0; }),
              ids.end());
    return ids;
}

// A delete flags the contacts first and prunes the member files after; stopped at any
// point in between (or during the pruning), the next opening leaves no deleted contact
// in any group and every other member where it was, with every count right.
TEST_F(GroupRepairTest, AnInterruptedDeleteLeavesNoDeletedContactInAGroup) {
    const auto ids = AddContacts(15);
    const std::map<std::string, std::vector<std::uint32_t>> before = {
        {"Early", {ids.begin(), ids.begin() + 10}},
        {"Late", {ids.begin() + 5, ids.end()}},
        {"Odd", {ids[1], ids[3], ids[5], ids[7], ids[9], ids[13]}},
    };
    for (const auto& [name, members] : before) GroupOf(name, members);
    // Eleven contacts go in bulk (flagged, then one pruning), two one by one (each
    // flagged, then taken out of its groups). A stop anywhere in a rewrite leaves what
    // a stop before it leaves, so a stride below the smallest rewrite (4 members)
    // reaches every state between two writes.
    const struct {
        const char* what;
        std::vector<std::uint32_t> deleted;
        int stride;
    } cases[] = {
        {"bulk", {ids[0], ids[1], ids[2], ids[3], ids[5], ids[6], ids[7], ids[10], ids[11], ids[12], ids[13]}, 1},
        {"one by one", {ids[3], ids[7]}, 3},
    };
    TempDir original;
    CopyProfile(original);
    for (const auto& c : cases) {
        int stops = 0;
        for (int stopAt = 1;; stopAt += c.stride) {
            const std::string at = std::string(c.what) + " stopped at member " + std::to_string(stopAt);
            RestoreProfile(original);
            const bool stopped = StopAtMember(folder(), stopAt, [&](CContactStores& child) {
                std::vector<CContactEntry> entries;
                for (std::uint32_t id : c.deleted) {
                    CContactEntry entry;
                    child.Contacts().GetContacts().Lookup(id, entry);
                    entries.push_back(entry);
                }
                CContactListCollection collection(std::move(entries));
                child.Contacts().DeleteContacts(&collection);
            });
            ASSERT_TRUE(stores.Open(folder())) << at;
            std::set<std::uint32_t> gone;
            for (std::uint32_t id : ids)
                if (!contacts().HasContact(id)) gone.insert(id);
            if (stopped) ++stops;
            else EXPECT_EQ(gone, std::set<std::uint32_t>(c.deleted.begin(), c.deleted.end())) << at;
            const auto after = GroupMembers(at);
            ASSERT_EQ(after.size(), before.size()) << at;
            for (const auto& [name, members] : before) EXPECT_EQ(after.at(name), Without(members, gone)) << at;
            if (!stopped) break;
        }
        EXPECT_GT(stops, 1) << c.what;
    }
}

// A member file written without its count (a stop between the two writes) gets its
// count from the file at the next opening.
TEST_F(GroupRepairTest, ACountLeftBehindItsMemberFileIsSetAtOpening) {
    const auto ids = AddContacts(5);
    const std::uint32_t g = GroupOf("Team", {ids[0], ids[1]});
    const std::uint32_t empty = GroupOf("Empty", {});
    ASSERT_TRUE(groups().ReplaceMembers(g, ids));  // the member file, not the count
    ASSERT_TRUE(groups().AdjustGroupMemberCount(empty, 7, true));
    stores.Close();
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(groups().GetGroupMemberCount(g), 5);
    EXPECT_EQ(groups().GetGroups().Find(g)->GetMemberCount(), 5);
    EXPECT_EQ(groups().GetGroupMemberCount(empty), 0);
    EXPECT_EQ(Members(g), ids);  // nothing lost
}

// A split stopped at any point (before, between and after the parts, during the trim)
// is finished by the next opening: every member is in exactly one part, no part holds
// more than the size, no group is made twice, and splitting again changes nothing.
TEST_F(GroupRepairTest, AnInterruptedSplitIsFinishedWithEveryMemberInOnePart) {
    const auto ids = AddContacts(13);
    GroupOf("Big", ids);
    GroupOf("Big_1", {ids[0]});  // taken: the parts are Big_1_1 and Big_2
    TempDir original;
    CopyProfile(original);
    int stops = 0;
    for (int stopAt = 1;; ++stopAt) {
        const std::string at = "stopped at member " + std::to_string(stopAt);
        RestoreProfile(original);
        const bool stopped =
            StopAtMember(folder(), stopAt, [](CContactStores& child) { child.Groups().SplitGroups(5); });
        ASSERT_TRUE(stores.Open(folder())) << at;
        for (int again = 0; again < 2; ++again) {
            auto after = GroupMembers(at);
            EXPECT_FALSE(fs::exists(dir / CGroupsManager::kSplitPlanName)) << at;
            EXPECT_EQ(after["Big_1"], std::vector<std::uint32_t>{ids[0]}) << at;
            after.erase("Big_1");
            std::vector<std::uint32_t> all;
            for (const auto& [name, members] : after) {
                EXPECT_LE(members.size(), 5u) << at << " " << name;
                all.insert(all.end(), members.begin(), members.end());
            }
            std::sort(all.begin(), all.end());
            EXPECT_EQ(all, ids) << at;  // each member once
            EXPECT_EQ(after.size(), 3u) << at;  // the plan is saved before the first member
            ASSERT_TRUE(groups().SplitGroups(5)) << at;  // finishes nothing twice
        }
        auto done = GroupMembers(at);
        EXPECT_EQ(done["Big"], std::vector<std::uint32_t>(ids.begin(), ids.begin() + 5)) << at;
        EXPECT_EQ(done["Big_1_1"], std::vector<std::uint32_t>(ids.begin() + 5, ids.begin() + 10)) << at;
        EXPECT_EQ(done["Big_2"], std::vector<std::uint32_t>(ids.begin() + 10, ids.end())) << at;
        if (!stopped) break;
        ++stops;
    }
    EXPECT_EQ(stops, 13);  // 5 + 3 members of the parts, 5 of the trim
}

// A damaged plan is dropped without touching a group.
TEST_F(GroupRepairTest, ADamagedSplitPlanIsDropped) {
    const auto ids = AddContacts(3);
    const std::uint32_t g = GroupOf("Team", ids);
    stores.Close();
    dir.Write(CGroupsManager::kSplitPlanName, std::string("\x01\x00\x00\x00\x02\x00\x00\x00\xff\xff\xff\x7f", 12));
    dir.Write(std::string(CGroupsManager::kSplitPlanName) + ".tmp0a1b2c", "stale");
    ASSERT_TRUE(stores.Open(folder()));
    EXPECT_EQ(Members(g), ids);
    EXPECT_EQ(groups().GetGroups().GetGroupCount(), 1);
    EXPECT_FALSE(fs::exists(dir / CGroupsManager::kSplitPlanName));
    EXPECT_FALSE(fs::exists(dir / (std::string(CGroupsManager::kSplitPlanName) + ".tmp0a1b2c")));
}

}  // namespace
}  // namespace missivant::test
