/*
 * Checks the stored bytes and the file operations of contact groups. Groups are 72-byte records in
 * one file, and the members of a group are 8-byte records in a file of its own, named after the
 * group id. An entry carries its file position beside its fields; reload and update go to that
 * position and verify what stands there before they trust it. Compaction ties the two kinds of
 * file together, because dropping a deleted group also removes its member file. Tests that need
 * damaged data close the file, rewrite its bytes and open it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/DWordListFile.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"
#include "support/TestSupport.h"
#include "tests/storage/RecordImage.h"

namespace missivant {
namespace {

using test::Image;
using test::ReadFile;
using test::TempDir;

TEST(GroupEntry, PacksTheGolden72ByteImage) {
    CGroupEntry g;
    g.SetGroupID(0x01020304);
    // Two spaces before and one after: both ends are trimmed, while the spaces inside the name
    // stay.
    g.SetName("  Friends & Family ");
    g.SetReservedNumber(-1);
    g.SetMemberCount(17);
    g.SetDeleted(true);
    const auto& rec = g.ToRecord();
    ASSERT_EQ(rec.size(), 72u);
    EXPECT_EQ(CGroupEntry::GetRecordSize(), 72);
    // The reserved number -1 is stored as 0xFFFFFFFF and the deleted flag as a 32-bit 1.
    const Image expected = Image(72)
                               .Le32(0, 0x01020304)
                               .Text(4, "Friends & Family")
                               .Le32(56, 0xFFFFFFFF)
                               .Le32(60, 17)
                               .Le32(64, 1)
                               .Marker(68);
    EXPECT_EQ(test::FirstDifference(rec, expected.bytes()), -1);
    EXPECT_EQ(g.GetName(), "Friends & Family");  // trimmed in the entry too

    CGroupEntry back;
    // The position is not part of the 72 bytes, so FromRecord must leave it as it was. 144 would
    // be the third record.
    back.SetFilePosition(144);
    back.FromRecord(rec);
    EXPECT_EQ(back.GetGroupID(), 0x01020304u);
    EXPECT_EQ(back.GetName(), "Friends & Family");
    EXPECT_EQ(back.GetReservedNumber(), -1);
    EXPECT_EQ(back.GetMemberCount(), 17);
    EXPECT_TRUE(back.IsDeleted());
    EXPECT_EQ(back.GetFilePosition(), 144);
}

// Compares the packed bytes and the name read back from them, so 60 characters must give 49 in
// both.
TEST(GroupEntry, NameIsCutTo49Bytes) {
    CGroupEntry g;
    g.SetGroupID(1);
    g.SetName(std::string(60, 'n'));
    const auto& rec = g.ToRecord();
    EXPECT_EQ(
        test::FirstDifference(rec, Image(72).Le32(0, 1).Text(4, std::string(49, 'n')).Marker(68).bytes()),
        -1);
    CGroupEntry back;
    back.FromRecord(rec);
    EXPECT_EQ(back.GetName(), std::string(49, 'n'));
}

struct GroupsFileTest : ::testing::Test {
    TempDir dir;
    CGroupsFile file;
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can rely on an
    // open file.
    void SetUp() override { ASSERT_TRUE(file.Open(dir.path().string(), CGroupsFile::kFileName)); }
    std::string Bytes() { return ReadFile(dir / CGroupsFile::kFileName); }
    // Returns the entry after AddGroup has put its position into it, which lets a caller pass it
    // straight to UpdateGroup. It uses EXPECT because ASSERT needs a function that returns void.
    CGroupEntry Add(std::uint32_t id, const std::string& name, bool deleted = false) {
        CGroupEntry g;
        g.SetGroupID(id);
        g.SetName(name);
        g.SetDeleted(deleted);
        EXPECT_TRUE(file.AddGroup(g));
        return g;
    }
    // Leaves contact ids 1000, 1001 and so on in the member file of the group. A failed ASSERT
    // ends this helper but not the test that called it.
    void WriteMembers(std::uint32_t id, int count) {
        CGroupEntryFile members;
        ASSERT_TRUE(members.Open(dir.path().string(), GetGroupFileName(id)));
        for (int i = 0; i < count; ++i) ASSERT_TRUE(members.AddMember(1000 + i));
    }
};

TEST_F(GroupsFileTest, SequentialReadsDoNotTestTheMarkerButReloadDoes) {
    Add(3, "A");
    Add(4, "B");
    file.Close();
    std::string bytes = Bytes();
    // Byte 68 is the first marker byte of the record at 0. The group's id and name stay readable.
    bytes[68] = 0;  // the first record loses its marker
    dir.Write(CGroupsFile::kFileName, bytes);
    ASSERT_TRUE(file.Open(dir.path().string(), CGroupsFile::kFileName));
    EXPECT_EQ(file.GetGroupCount(), 2);
    CGroupEntry g;
    ASSERT_TRUE(file.ReadFirstGroup(g));
    EXPECT_EQ(g.GetGroupID(), 3u);
    EXPECT_EQ(g.GetFilePosition(), 0);
    ASSERT_TRUE(file.ReadNextGroup(g));
    EXPECT_EQ(g.GetGroupID(), 4u);
    EXPECT_EQ(g.GetFilePosition(), 72);
    EXPECT_FALSE(file.ReadNextGroup(g));

    CGroupEntry first;
    // The id of this entry was not set, and the same kind of entry reloads well at 72 below. So it
    // is the missing marker that makes this call fail, not the id.
    first.SetFilePosition(0);
    EXPECT_FALSE(file.ReloadGroup(first));
    CGroupEntry second;
    second.SetFilePosition(72);
    ASSERT_TRUE(file.ReloadGroup(second));
    EXPECT_EQ(second.GetName(), "B");
}

TEST_F(GroupsFileTest, ReloadAndUpdateRefuseARecordOfAnotherGroup) {
    Add(3, "A");
    auto b = Add(4, "B");
    const auto before = Bytes();
    // Has id 4 but points to 0, where group 3 stands, as a position kept from before a compaction
    // might.
    CGroupEntry stale = b;
    stale.SetFilePosition(0);
    EXPECT_FALSE(file.ReloadGroup(stale));
    // A refused reload leaves the entry's fields alone.
    EXPECT_EQ(stale.GetName(), "B");
    // The change would be visible in the file, so equal bytes afterwards prove that the refused
    // update wrote nothing.
    stale.SetDeleted(true);
    EXPECT_FALSE(file.UpdateGroup(stale));
    EXPECT_EQ(Bytes(), before);

    b.SetMemberCount(0);
    b.SetName("Renamed");
    ASSERT_TRUE(file.UpdateGroup(b));
    CGroupEntry check;
    check.SetFilePosition(72);
    ASSERT_TRUE(file.ReloadGroup(check));
    EXPECT_EQ(check.GetName(), "Renamed");
}

TEST_F(GroupsFileTest, CompactionDeletesTheMemberFilesOfDroppedGroupsOnly) {
    Add(3, "Kept");
    Add(7, "Gone", true);
    // Group 8 has no member file, and its absence must not make the compaction fail.
    Add(8, "Gone too, no member file", true);
    Add(9, "Also kept");
    WriteMembers(3, 2);
    WriteMembers(7, 3);
    WriteMembers(9, 1);
    const auto keptMembers = ReadFile(dir / "grp3.dat");
    std::int32_t total = 0, kept = 0;
    // Groups 3 and 9 stay and 7 and 8 go, hence 4 in total and 2 kept.
    ASSERT_TRUE(file.Compact(&total, &kept, true));
    EXPECT_EQ(total, 4);
    EXPECT_EQ(kept, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "grp7.dat"));
    EXPECT_EQ(ReadFile(dir / "grp3.dat"), keptMembers);
    EXPECT_TRUE(std::filesystem::exists(dir / "grp9.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "grpscmp.dat"));

    ASSERT_TRUE(file.Open(dir.path().string(), CGroupsFile::kFileName));
    CGroupEntry g;
    ASSERT_TRUE(file.ReadFirstGroup(g));
    EXPECT_EQ(g.GetGroupID(), 3u);
    ASSERT_TRUE(file.ReadNextGroup(g));
    EXPECT_EQ(g.GetGroupID(), 9u);
    EXPECT_FALSE(file.ReadNextGroup(g));
}

TEST_F(GroupsFileTest, AFailedCompactionKeepsEveryMemberFile) {
    Add(7, "Gone", true);
    Add(8, "Kept");
    WriteMembers(7, 1);
    file.Close();
    std::string bytes = Bytes();
    // 72 + 68 = 140 is the marker of the second record. Group 7 has already been passed over as
    // deleted when the damage is found, so its member file may not be removed until the whole file
    // has been copied.
    bytes[72 + 68] = 0;  // a damaged record after the dropped group
    dir.Write(CGroupsFile::kFileName, bytes);
    ASSERT_TRUE(file.Open(dir.path().string(), CGroupsFile::kFileName));
    EXPECT_FALSE(file.Compact(nullptr, nullptr, true));
    EXPECT_TRUE(std::filesystem::exists(dir / "grp7.dat"));
    EXPECT_EQ(Bytes(), bytes);
}

// A member is just the contact id and the marker, four bytes each.
TEST(GroupMember, PacksTheGolden8ByteImage) {
    CGroupMember m(1700900123);
    EXPECT_EQ(test::FirstDifference(m.ToRecord(), Image(8).Le32(0, 1700900123).Marker(4).bytes()), -1);
    EXPECT_EQ(CGroupMember::GetRecordSize(), 8);
    CGroupMember fresh;
    EXPECT_EQ(fresh.GetContactID(), 0u);
    EXPECT_EQ(fresh.GetFilePosition(), 0);
}

// The row count comes from whole records: 20 bytes hold two of 8, and the last 4 are ignored.
// Unlike the folder files, a record without a marker does not end the loop.
TEST(GroupEntryFile, ATwentyByteFileGivesTwoMembersWithoutTestingMarkers) {
    TempDir dir;
    // Two records, the second without its marker, and half a record.
    dir.Write("grp5.dat", Image(8).Le32(0, 10111).Marker(4).str() + Image(8).Le32(0, 10222).str() +
                              std::string("\x33\x03\x00\x00", 4));
    EXPECT_EQ(GetGroupFileName(5), "grp5.dat");
    CGroupEntryFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), GetGroupFileName(5)));
    CGroupMember m;
    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
    for (bool ok = file.ReadFirstMember(m); ok; ok = file.ReadNextMember(m))
        seen.emplace_back(m.GetContactID(), m.GetFilePosition());
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{10111u, 0}, {10222u, 8}}));
}

TEST(GroupEntryFile, AppendsMembers) {
    TempDir dir;
    CGroupEntryFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "grp1.dat"));
    ASSERT_TRUE(file.AddMember(10111));
    CGroupMember m(10222);
    ASSERT_TRUE(file.AddMemberRecord(m));
    // AddMemberRecord stores the new position in the member, here 8 because one record precedes
    // it.
    EXPECT_EQ(m.GetFilePosition(), 8);
    file.Close();
    EXPECT_EQ(ReadFile(dir / "grp1.dat"),
              Image(8).Le32(0, 10111).Marker(4).str() + Image(8).Le32(0, 10222).Marker(4).str());
}

// A value takes 4 bytes and has no marker, so two values give an 8-byte file, and nothing in it
// can reveal a damaged entry.
TEST(DWordListFile, WritesAndReadsBareValues) {
    TempDir dir;
    CDWordListFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "values.dat"));
    ASSERT_TRUE(file.AddValue(1));
    ASSERT_TRUE(file.AddValue(0xA1B2C3D4));
    std::uint32_t v = 0;
    // Goes back to the first value although the file has just been appended to.
    ASSERT_TRUE(file.ReadFirstValue(v));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(file.ReadNextValue(v));
    EXPECT_EQ(v, 0xA1B2C3D4u);
    EXPECT_FALSE(file.ReadNextValue(v));
    file.Close();
    EXPECT_EQ(ReadFile(dir / "values.dat"), Image(8).Le32(0, 1).Le32(4, 0xA1B2C3D4).str());
}

}  // namespace
}  // namespace missivant
