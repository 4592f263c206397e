/*
 * Checks file locking and the helpers that write, replace, move and read files, each in its own
 * temporary folder. The tests look at what remains on disk after success and after failure:
 * contents, backups, leftover files and permission bits.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(FileLock, SecondExclusiveOpenFailsWhileSharedOpensCoexist) {
    TempDir dir;
    const auto p = dir.Write("a.dat", "x");
    // Both streams open the same file in one process, so the lock must belong to the open stream
    // and not to the process for the second request to fail.
    std::FILE* a = std::fopen(p.c_str(), "r+b");
    std::FILE* b = std::fopen(p.c_str(), "r+b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(LockStream(a, ShareMode::Exclusive));
    EXPECT_FALSE(LockStream(b, ShareMode::Exclusive));
    EXPECT_FALSE(LockStream(b, ShareMode::Shared));
    // Closing the stream gives up its exclusive lock, after which b can take a shared one.
    std::fclose(a);
    EXPECT_TRUE(LockStream(b, ShareMode::Shared));
    std::FILE* c = std::fopen(p.c_str(), "rb");
    EXPECT_TRUE(LockStream(c, ShareMode::Shared));
    std::fclose(b);
    std::fclose(c);
}

TEST(AtomicFile, WriteKeepsBackupAndLeavesNoTemporaries) {
    TempDir dir;
    const auto p = dir / "settings.dat";
    const auto bak = dir / "settings.bak";
    ASSERT_TRUE(WriteFileAtomic(p, "one", &bak));
    EXPECT_FALSE(fs::exists(bak));  // nothing to keep yet
    ASSERT_TRUE(WriteFileAtomic(p, "two", &bak));
    EXPECT_EQ(ReadFile(p), "two");
    EXPECT_EQ(ReadFile(bak), "one");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    // Just settings.dat and settings.bak may remain; a leftover temporary file would make the
    // count 3.
    EXPECT_EQ(files, 2);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type; 0600 lets only the owner read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, ReplaceSwapsInOneStep) {
    TempDir dir;
    const auto target = dir.Write("x.dat", "old");
    const auto copy = dir.Write("xcmp.dat", "new");
    const auto bak = dir / "x.bak";
    ASSERT_TRUE(ReplaceFileAtomic(target, copy, &bak));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(bak), "old");
    // The copy is moved into place, so its old name is gone afterwards.
    EXPECT_FALSE(fs::exists(copy));
}

TEST(AtomicFile, ReplaceFailureLeavesTargetAsItWas) {
    TempDir dir;
    const auto target = dir.Write("x.dat", "old");
    // The source does not exist and a null backup path asks for no backup, so a failed replace
    // must leave the target's content untouched.
    EXPECT_FALSE(ReplaceFileAtomic(target, dir / "missing.dat", nullptr));
    EXPECT_EQ(ReadFile(target), "old");
}

TEST(AtomicFile, MoveNoReplaceNeverOverwrites) {
    TempDir dir;
    const auto a = dir.Write("a", "A");
    const auto b = dir.Write("b", "B");
    EXPECT_FALSE(MoveNoReplace(a, b));
    EXPECT_EQ(ReadFile(b), "B");
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(MoveNoReplace(a, dir / "c"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadFile(dir / "c"), "A");
}

TEST(AtomicFile, ReadingNeverCreates) {
    TempDir dir;
    std::string out;
    EXPECT_FALSE(ReadWholeFile(dir / "none", out));
    EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST(AtomicFile, PrivateFolderIsCreatedWithParents) {
    TempDir dir;
    // Neither folder exists yet, so the parent has to be created as well; the mode is checked on
    // the inner one.
    const auto f = dir / "Profiles" / "alice";
    ASSERT_TRUE(CreatePrivateFolder(f));
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace missivant
