// What a kill at the wrong moment leaves on disk, and how the next open or
// compaction deals with it: a torn tail of an append, stale temporaries of an
// interrupted save, the second name of the old content of an interrupted
// compaction, and the side files of records that a compaction dropped just
// before the kill. The states are written as a kill leaves them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "storage/FileUtils.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

using Image = std::vector<std::uint8_t>;

// --- the three folder files ------------------------------------------------------------

struct FolderKind {
    const char* fileName;
    std::size_t recordSize;
    std::function<std::unique_ptr<CFolderRecordFile>()> make;
    std::function<Image(std::int32_t id, int deleted)> image;
};

const FolderKind kFolders[] = {
    {CInboxFile::kFileName, InboxRecord::kSize, [] { return std::make_unique<CInboxFile>(); },
     [](std::int32_t id, int deleted) {
         InboxRecord r;
         r.messageId = id;
         r.messageText = "inbox " + std::to_string(id);
         r.deletedFlag = deleted;
         Image image(InboxRecord::kSize);
         r.Pack(image.data());
         return image;
     }},
    {COutboxFile::kFileName, OutboxRecord::kSize, [] { return std::make_unique<COutboxFile>(); },
     [](std::int32_t id, int deleted) {
         OutboxRecord r;
         r.messageId = id;
         r.messageText = "outbox " + std::to_string(id);
         r.deletedFlag = deleted;
         r.purgedFlag = deleted;
         Image image(OutboxRecord::kSize);
         r.Pack(image.data());
         return image;
     }},
    {CSentboxFile::kFileName, SentboxRecord::kSize, [] { return std::make_unique<CSentboxFile>(); },
     [](std::int32_t id, int deleted) {
         SentboxRecord r;
         r.messageId = id;
         r.messageText = "sent " + std::to_string(id);
         r.deletedFlag = deleted;
         Image image(SentboxRecord::kSize);
         r.Pack(image.data());
         return image;
     }},
};

std::string Bytes(const Image& image) {
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

// Every (id, position) of a sequential read, by copies and by views.
std::vector<std::pair<std::int32_t, std::int32_t>> ReadAll(CFolderRecordFile& file) {
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    Image image(file.GetRecordSize());
    std::int32_t position = -1;
    for (bool ok = file.ReadFirstRecord(image.data(), &position); ok;
         ok = file.ReadNextRecord(image.data(), &position))
        seen.emplace_back(GetI32(image.data()), position);
    return seen;
}

TEST(TornTail, AnAppendAfterAKilledAppendLandsOnTheLastWholeRecord) {
    for (const FolderKind& kind : kFolders) {
        SCOPED_TRACE(kind.fileName);
        TempDir dir;
        const auto size = static_cast<std::int32_t>(kind.recordSize);
        // Two records, then the first half of a third: a kill in the middle of its append.
        dir.Write(kind.fileName, Bytes(kind.image(1, 0)) + Bytes(kind.image(2, 0)) +
                                     Bytes(kind.image(3, 0)).substr(0, kind.recordSize / 2));
        auto file = kind.make();
        ASSERT_TRUE(file->Open(dir.path().string(), kind.fileName));
        EXPECT_EQ(ReadAll(*file), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {2, size}}));

        std::int32_t position = -1;
        ASSERT_TRUE(file->AddRecord(kind.image(4, 0).data(), &position));
        EXPECT_EQ(position, 2 * size);
        ASSERT_TRUE(file->AddRecord(kind.image(5, 0).data(), &position));
        EXPECT_EQ(position, 3 * size);
        EXPECT_EQ(file->GetFileSize(), 4 * size);
        // A page of records in one write, over a second torn tail.
        ASSERT_TRUE(file->WriteAt(kind.image(9, 0).data(), kind.recordSize / 3, 4 * size));
        const Image page = [&] {
            Image both = kind.image(6, 0);
            const Image seventh = kind.image(7, 0);
            both.insert(both.end(), seventh.begin(), seventh.end());
            return both;
        }();
        ASSERT_TRUE(file->AddRecords(page.data(), 2, &position));
        EXPECT_EQ(position, 4 * size);
        EXPECT_EQ(file->GetFileSize(), 6 * size);

        const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
            {1, 0}, {2, size}, {4, 2 * size}, {5, 3 * size}, {6, 4 * size}, {7, 5 * size}};
        EXPECT_EQ(ReadAll(*file), expected);
        std::vector<std::pair<std::int32_t, std::int32_t>> viewed;
        file->ForEachRecord([&](const std::uint8_t* image, std::int32_t at) {
            viewed.emplace_back(GetI32(image), at);
            return true;
        });
        EXPECT_EQ(viewed, expected);
        file->Close();
        EXPECT_EQ(ReadFile(dir / kind.fileName), Bytes(kind.image(1, 0)) + Bytes(kind.image(2, 0)) +
                                                     Bytes(kind.image(4, 0)) + Bytes(kind.image(5, 0)) +
                                                     Bytes(kind.image(6, 0)) + Bytes(kind.image(7, 0)));
    }
}

TEST(TornTail, ABlockOfRecordsGoesOverTheTornBytesInOneWrite) {
    TempDir dir;
    constexpr std::size_t kSize = 8;
    dir.Write("d.dat", std::string(kSize, 'a') + std::string(3, 't'));
    CISAMFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "d.dat"));
    const std::string block = std::string(kSize, 'b') + std::string(kSize, 'c');
    std::int32_t position = -1;
    ASSERT_TRUE(file.AppendRecords(block.data(), kSize, 2, &position));
    EXPECT_EQ(position, static_cast<std::int32_t>(kSize));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(dir / "d.dat"), std::string(kSize, 'a') + block);
}

// --- stale temporaries -------------------------------------------------------------------

TEST(StaleTemporaries, OnlyOurOwnNamesCount) {
    std::string_view target;
    EXPECT_TRUE(IsTemporaryName("settings.dat.tmp0a1b2c", &target));
    EXPECT_EQ(target, "settings.dat");
    EXPECT_FALSE(IsTemporaryName("settings.dat.tmp0A1B2C"));
    EXPECT_FALSE(IsTemporaryName("settings.dat.tmp0a1b2"));
    EXPECT_FALSE(IsTemporaryName("settings.dat.tmp0a1b2c3"));
    EXPECT_FALSE(IsTemporaryName(".tmp0a1b2c"));
    EXPECT_FALSE(IsTemporaryName("notes.tmp"));
}

TEST(StaleTemporaries, LoadingTheSettingsRemovesWhatAnInterruptedSaveLeft) {
    TempDir dir;
    const fs::path folder = dir.path() / "anna";
    fs::create_directories(folder);
    const auto write = [&](const std::string& name) { dir.Write("anna/" + name, "left behind"); };
    write("settings.dat.tmp1a2b3c");
    write("settings.bak.tmp00ff00");
    write("settings.dat.tmpnot-ours");                          // not a name we make
    write("contacts.dat.tmp123456");                            // another file's temporary
    fs::create_directories(folder / "settings.dat.tmpabcdef");  // a folder is never removed

    CSettingsFile settings;
    settings.SetDataFolder(folder.string());
    settings.Load();
    EXPECT_FALSE(fs::exists(folder / "settings.dat.tmp1a2b3c"));
    EXPECT_FALSE(fs::exists(folder / "settings.bak.tmp00ff00"));
    EXPECT_TRUE(fs::exists(folder / "settings.dat.tmpnot-ours"));
    EXPECT_TRUE(fs::exists(folder / "contacts.dat.tmp123456"));
    EXPECT_TRUE(fs::is_directory(folder / "settings.dat.tmpabcdef"));
}

TEST(StaleTemporaries, OpeningTheTemplateStoreRemovesTextTemporaries) {
    TempDir dir;
    dir.Write("template_7.wc", std::string("t\0e\0", 4));
    dir.Write("template_7.wc.tmpabcdef", "half");
    dir.Write("template_12.wc.tmp000001", "half");
    dir.Write("templates_fs2.dat.tmp000002", "half");
    dir.Write("mytemplate_7.wc.tmp000003", "not ours");
    CTemplateManager manager(dir.path().string());
    ASSERT_TRUE(manager.Open());
    EXPECT_TRUE(fs::exists(dir / "template_7.wc"));
    EXPECT_FALSE(fs::exists(dir / "template_7.wc.tmpabcdef"));
    EXPECT_FALSE(fs::exists(dir / "template_12.wc.tmp000001"));
    EXPECT_TRUE(fs::exists(dir / "mytemplate_7.wc.tmp000003"));
    // The record file's own temporaries go with its compaction.
    EXPECT_TRUE(fs::exists(dir / "templates_fs2.dat.tmp000002"));
    ASSERT_TRUE(manager.Compact(nullptr, nullptr, true));
    EXPECT_FALSE(fs::exists(dir / "templates_fs2.dat.tmp000002"));
}

TEST(StaleTemporaries, AFolderCompactionRemovesItsOwnAndTheMessageTextTemporaries) {
    TempDir dir;
    fs::create_directories(dir / "Messages");
    dir.Write("sentbox_fs2.dat.tmp0000aa", "x");
    dir.Write("sentbox_fs2.bak.tmp0000bb", "x");
    dir.Write("inbox_fs2.dat.tmp0000cc", "another file's");
    dir.Write("Messages/msg_5.wc.tmp0000dd", "x");
    dir.Write("Messages/msg_5.wc", "x");
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    ASSERT_TRUE(file.AddRecord(kFolders[2].image(5, 0).data(), nullptr));
    ASSERT_TRUE(file.Compact(nullptr, nullptr, true));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat.tmp0000aa"));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.bak.tmp0000bb"));
    EXPECT_TRUE(fs::exists(dir / "inbox_fs2.dat.tmp0000cc"));
    EXPECT_FALSE(fs::exists(dir / "Messages/msg_5.wc.tmp0000dd"));
    EXPECT_TRUE(fs::exists(dir / "Messages/msg_5.wc"));
}

// --- an interrupted compaction -------------------------------------------------------------

// The compaction puts the copy in place in three steps: a second name for the old
// content (<name>.bak.new), the copy renamed over the file, the second name renamed
// to the backup. A kill after the first step leaves the second name on the live file.
TEST(InterruptedCompaction, ASecondNameOfTheLiveFileIsDropped) {
    TempDir dir;
    const std::string live = Bytes(kFolders[0].image(1, 0));
    dir.Write("inbox_fs2.dat", live);
    dir.Write("inbox_fs2.bak", "older backup");
    ASSERT_EQ(::link((dir / "inbox_fs2.dat").c_str(), (dir / "inbox_fs2.bak.new").c_str()), 0);
    CInboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CInboxFile::kFileName));
    EXPECT_FALSE(fs::exists(dir / "inbox_fs2.bak.new"));
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.dat"), live);
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.bak"), "older backup");
}

// A kill after the second step: the second name holds the only old generation.
TEST(InterruptedCompaction, TheOldContentUnderItsSecondNameBecomesTheBackup) {
    TempDir dir;
    const std::string compacted = Bytes(kFolders[0].image(2, 0));
    const std::string old = Bytes(kFolders[0].image(1, 1)) + compacted;
    dir.Write("inbox_fs2.dat", compacted);
    dir.Write("inbox_fs2.bak.new", old);
    dir.Write("inbox_fs2.bak", "older backup");
    CInboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CInboxFile::kFileName));
    EXPECT_FALSE(fs::exists(dir / "inbox_fs2.bak.new"));
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.dat"), compacted);
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.bak"), old);
}

// The list of side files to delete that a compaction writes before its copy takes
// the file's place, as a kill leaves it.
std::string DropList(const fs::path& of, const std::string& owners, bool complete = true) {
    struct stat st {};
    EXPECT_EQ(::stat(of.c_str(), &st), 0);
    return "missivant drop list 1\nfile " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) +
           "\n" + owners + (complete ? "end\n" : "");
}

struct SideFileFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { fs::create_directories(dir / "Messages"); }
    void WriteSideFiles(std::int32_t id) {
        for (const char* ending : {".rlst", "_fs2.mlst", ".wc"})
            dir.Write("Messages/msg_" + std::to_string(id) + ending, "x");
    }
    bool HasSideFiles(std::int32_t id) {
        for (const char* ending : {".rlst", "_fs2.mlst", ".wc"})
            if (fs::exists(dir / ("Messages/msg_" + std::to_string(id) + ending))) return true;
        return false;
    }
    bool HasAllSideFiles(std::int32_t id) {
        for (const char* ending : {".rlst", "_fs2.mlst", ".wc"})
            if (!fs::exists(dir / ("Messages/msg_" + std::to_string(id) + ending))) return false;
        return true;
    }
};

// Killed after the copy took the file's place, before every side file was deleted.
TEST_F(SideFileFixture, TheNextOpenFinishesTheDeletionOfDroppedRecordsSideFiles) {
    dir.Write("sentbox_fs2.dat", Bytes(kFolders[2].image(2, 0)));
    WriteSideFiles(1);
    WriteSideFiles(2);
    dir.Write("Messages/msg_3.rlst", "x");  // msg_3's deletion had begun
    dir.Write("sentbox_fs2.dat.drop", DropList(dir / "sentbox_fs2.dat", "msg 1\nmsg 3\n"));
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    EXPECT_FALSE(HasSideFiles(1));
    EXPECT_FALSE(HasSideFiles(3));
    EXPECT_TRUE(HasAllSideFiles(2));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat.drop"));
}

// Killed after the list was written, before the copy took the file's place: the
// live file still holds the records, so their side files stay.
TEST_F(SideFileFixture, AListForACopyThatNeverTookThePlaceDeletesNothing) {
    dir.Write("sentbox_fs2.dat", Bytes(kFolders[2].image(1, 1)) + Bytes(kFolders[2].image(2, 0)));
    dir.Write("sentboxcmp.dat", Bytes(kFolders[2].image(2, 0)));
    WriteSideFiles(1);
    dir.Write("sentbox_fs2.dat.drop", DropList(dir / "sentboxcmp.dat", "msg 1\n"));
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    EXPECT_TRUE(HasAllSideFiles(1));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat.drop"));
    EXPECT_EQ(file.GetRowCount(), 2);
}

// Killed while the list itself was written: it is ignored and removed.
TEST_F(SideFileFixture, AListCutShortDeletesNothing) {
    dir.Write("sentbox_fs2.dat", Bytes(kFolders[2].image(2, 0)));
    WriteSideFiles(1);
    dir.Write("sentbox_fs2.dat.drop", DropList(dir / "sentbox_fs2.dat", "msg 1\n", false));
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    EXPECT_TRUE(HasAllSideFiles(1));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat.drop"));
}

TEST_F(SideFileFixture, AReaderSharingTheFileLeavesTheListAlone) {
    dir.Write("sentbox_fs2.dat", Bytes(kFolders[2].image(2, 0)));
    WriteSideFiles(1);
    dir.Write("sentbox_fs2.dat.drop", DropList(dir / "sentbox_fs2.dat", "msg 1\n"));
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName, false, true));
    EXPECT_TRUE(HasAllSideFiles(1));
    EXPECT_TRUE(fs::exists(dir / "sentbox_fs2.dat.drop"));
}

TEST_F(SideFileFixture, GroupMemberFilesOfDroppedGroupsAreFinishedToo) {
    CGroupEntry kept;
    kept.SetGroupID(3);
    const auto& record = kept.ToRecord();
    dir.Write("groups.dat", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    dir.Write("grp3.dat", "members");
    dir.Write("grp7.dat", "members");
    dir.Write("groups.dat.drop", DropList(dir / "groups.dat", "grp 7\n"));
    CGroupsFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CGroupsFile::kFileName));
    EXPECT_FALSE(fs::exists(dir / "grp7.dat"));
    EXPECT_TRUE(fs::exists(dir / "grp3.dat"));
    EXPECT_FALSE(fs::exists(dir / "groups.dat.drop"));
}

// A dropped record whose id a kept record also carries leaves the files in use.
TEST_F(SideFileFixture, ACompactionNeverDeletesSideFilesThatAKeptRecordUses) {
    WriteSideFiles(1);
    WriteSideFiles(2);
    CSentboxFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
    ASSERT_TRUE(file.AddRecord(kFolders[2].image(1, 1).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(kFolders[2].image(2, 1).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(kFolders[2].image(1, 0).data(), nullptr));
    std::int32_t kept = -1;
    ASSERT_TRUE(file.Compact(nullptr, &kept, true));
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(HasAllSideFiles(1));
    EXPECT_FALSE(HasSideFiles(2));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.dat.drop"));
    EXPECT_FALSE(fs::exists(dir / "sentbox_fs2.bak.new"));
}

}  // namespace
}  // namespace missivant
