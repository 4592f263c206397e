/*
 * Checks path-string helpers, file probes, and the naming and deletion of the side files that
 * belong to a message. The path tests are tables of plain strings and touch no disk; the file
 * tests create real entries in a temporary folder. Where locking matters, a CISAMFile holds the
 * file while the probe runs. Where permission bits matter, the probe runs through WithoutRoot,
 * because root is not bound by those bits. The last tests build side-file names from a folder and
 * a message number, then check that deletion takes one message's files and spares its neighbours.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "storage/FileUtils.h"
#include "storage/ISAMFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Both members are NUL-terminated, so a table row cannot carry an embedded zero byte.
struct TextCase {
    const char* in;
    const char* out;
};

// Without an extension the whole input comes back, not an empty string; empty is the answer for
// "name.", where a dot ends the name. A dot that opens the file name does not count, nor does one
// in a folder: "/home/anna.smith/data" is returned unchanged.
TEST(PathHelpers, GetFileExtension) {
    const TextCase cases[] = {
        {"report.csv", "csv"},
        {"archive.tar.gz", "gz"},
        {"README", "README"},
        {".profile", ".profile"},
        {"name.", ""},
        {"", ""},
        {"/home/anna.smith/data", "/home/anna.smith/data"},
        {"/home/anna.smith/data.TXT", "TXT"},
        {"/x/.hidden", "/x/.hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileExtension(c.in), c.out) << c.in;
    // The lower-casing also covers the fallback, so "NOEXT" without a dot becomes "noext".
    EXPECT_EQ(GetFileExtensionLower("Book1.XLSX"), "xlsx");
    EXPECT_EQ(GetFileExtensionLower("NOEXT"), "noext");
}

// Only the last dot of the file name is a cut point: "a.b.c" gives "a.b". Names that have no
// extension by the rules above are left whole.
TEST(PathHelpers, RemoveExtension) {
    const TextCase cases[] = {
        {"report.csv", "report"},
        {"a.b.c", "a.b"},
        {"README", "README"},
        {".profile", ".profile"},
        {"", ""},
        {"/home/anna.smith/data", "/home/anna.smith/data"},
        {"/home/anna.smith/data.txt", "/home/anna.smith/data"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveExtension(c.in), c.out) << c.in;
}

// The extra character goes only if an extension was removed: "image1.gif" loses ".gif" and then
// "1", while "nodot" and ".gif" stay as they are. "a.gif" ends up empty.
TEST(PathHelpers, RemoveExtensionAndLastChar) {
    const TextCase cases[] = {
        {"image1.gif", "image"},      {"a.gif", ""}, {"nodot", "nodot"}, {".gif", ".gif"}, {"", ""},
        {"bild\xC3\xA9.png", "bild"},  // a two-byte character goes as a whole
        {"p.q/pic2.png", "p.q/pic"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveExtensionAndLastChar(c.in), c.out) << c.in;
}

// The folder keeps its closing separator, so folder plus name gives back the first path. With no
// separator, or with one at position 0 only, both helpers return the entire input, so callers
// cannot take a nonempty folder as proof that there is one.
TEST(PathHelpers, FileNameAndFolderFromPath) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {
        {"/home/u/Profiles/anna/settings.dat", "settings.dat", "/home/u/Profiles/anna/"},
        {"settings.dat", "settings.dat", "settings.dat"},
        {"/settings.dat", "/settings.dat", "/settings.dat"},  // the separator stands first
        {"dir/", "", "dir/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
        // The optional second argument must make no difference for these inputs.
        EXPECT_EQ(GetFileNameFromPath(c.path, true), c.name) << c.path;
        EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << c.path;
    }
}

// A separator is added only between a nonempty folder and the name, and not doubled if the folder
// already ends in one. An empty folder leaves the name relative.
TEST(PathHelpers, CombinePath) {
    EXPECT_EQ(CombinePath("", "x.dat"), "x.dat");
    EXPECT_EQ(CombinePath("/", "x.dat"), "/x.dat");
    EXPECT_EQ(CombinePath("/data/", "x.dat"), "/data/x.dat");
    EXPECT_EQ(CombinePath("/data", "x.dat"), "/data/x.dat");
}

// Outer whitespace is trimmed, letters are lower-cased, and other bytes become "0x" plus two hex
// digits: '/' is 0x2f, so "A/B" gives "a0x2fb". Escaping works by byte, so the two-byte character
// in the fourth row yields two escapes. Inner spaces and tabs survive.
TEST(PathHelpers, SanitizeName) {
    const TextCase cases[] = {
        {"  Sales Team  ", "sales team"},
        {"A/B", "a0x2fb"},
        {"x.y", "x0x2ey"},
        {"Caf\xC3\xA9", "caf0xc30xa9"},
        {"\tTab\tInside\n", "tab\tinside"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The helper edits its argument in place, so it needs a writable copy.
        std::string s = c.in;
        SanitizeName(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

// --- file tests -------------------------------------------------------------------------

TEST(FileTests, ExistenceAndSizes) {
    TempDir dir;
    const auto file = dir.Write("f.txt", "12345");
    fs::create_directory(dir / "sub");
    // Values that no check expects, so an output left unwritten is noticed.
    std::uint32_t size = 99;
    std::int64_t bytes = 99;

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir / "sub"));  // folders count as entries
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(FileExistsGetSize(file, size));
    EXPECT_EQ(size, 5u);
    // A folder succeeds here with size 0, whereas GetFileSizeBytes below refuses it.
    EXPECT_TRUE(FileExistsGetSize(dir / "sub", size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(FileExistsGetSize(dir / "none", size));

    EXPECT_TRUE(GetFileSizeBytes(file, bytes));
    EXPECT_EQ(bytes, 5);
    EXPECT_FALSE(GetFileSizeBytes(dir / "none", bytes));
    // The 5 from the call before must be gone: failure resets the output.
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(GetFileSizeBytes(dir / "sub", bytes));
}

// CanReadFile tolerates no other holder, not even a shared one; GetFileSizeBytes gets along with a
// shared holder but fails against an exclusive one. Each holder lives in its own block so that its
// lock ends with the block.
TEST(FileTests, SharingFollowsTheRecordFileLocks) {
    TempDir dir;
    dir.Write("settings.dat", "abc");
    const std::string path = dir / "settings.dat";
    EXPECT_TRUE(CanReadFile(path));
    EXPECT_FALSE(CanReadFile(dir / "none"));
    EXPECT_FALSE(CanReadFile(dir.path()));
    std::int64_t bytes = 0;
    {
        CISAMFile shared;
        ASSERT_TRUE(shared.OpenExisting(dir.path(), "settings.dat", true));
        EXPECT_FALSE(CanReadFile(path));  // someone else reads it
        EXPECT_TRUE(GetFileSizeBytes(path, bytes));
        EXPECT_EQ(bytes, 3);
    }
    {
        CISAMFile exclusive;
        ASSERT_TRUE(exclusive.OpenExisting(dir.path(), "settings.dat"));
        EXPECT_FALSE(CanReadFile(path));
        EXPECT_FALSE(GetFileSizeBytes(path, bytes));  // no shared read while held
    }
    EXPECT_TRUE(CanReadFile(path));
}

TEST(FileTests, ModifiedTime) {
    TempDir dir;
    const auto file = dir.Write("m.txt", "x");
    // The first entry is the access time and the second the modification time; they differ so that
    // returning the wrong one fails.
    struct timespec times[2] = {{1700000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    std::int64_t t = 0;
    ASSERT_TRUE(GetFileModifiedTime(file, t));
    EXPECT_EQ(t, 1600000000);
    EXPECT_FALSE(GetFileModifiedTime(dir / "none", t));
}

// Runs `check` where file permissions bind: in a child process that has given up
// root when the tests run as root (as in CI).
template <class Check>
bool WithoutRoot(Check check) {
    // Permissions already bind an ordinary user, so no child is needed.
    if (::geteuid() != 0) return check();
    const pid_t pid = ::fork();
    // The child must leave through _exit, or it would go on to run the remaining tests and exit
    // handlers as a second copy of the program.
    if (pid == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. A failed drop counts as a failed check.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child killed by a signal and a nonzero exit all yield false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileTests, AccessDenied) {
    TempDir dir;
    const std::string file = dir.Write("p.txt", "x");
    const std::string missing = dir / "none";
    EXPECT_FALSE(IsAccessDenied(file));
    EXPECT_FALSE(IsAccessDenied(missing));
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(file.c_str(), 0);
    // The folder is made searchable for the unprivileged child, so the refusal stems from the
    // file's own mode 0. A missing file must not pass for a denied one.
    EXPECT_TRUE(WithoutRoot([&] { return IsAccessDenied(file) && !IsAccessDenied(missing); }));
}

TEST(FileTests, CheckTargetEmpty) {
    TempDir dir;
    std::string reason;
    EXPECT_TRUE(CheckTargetEmpty(dir / "export.txt", reason));
    EXPECT_EQ(reason, "");

    dir.Write("empty.txt", "");
    EXPECT_TRUE(CheckTargetEmpty(dir / "empty.txt", reason));

    dir.Write("full.txt", "data");
    EXPECT_FALSE(CheckTargetEmpty(dir / "full.txt", reason));
    EXPECT_EQ(reason, "File is not empty");

    // An empty file that someone holds exclusively cannot be examined.
    CISAMFile held;
    ASSERT_TRUE(held.OpenExisting(dir.path(), "empty.txt"));
    // Cleared so that the text checked next must come from this call.
    reason.clear();
    EXPECT_FALSE(CheckTargetEmpty(dir / "empty.txt", reason));
    EXPECT_EQ(reason, "Unable to determine file size.");
}

TEST(FileTests, CheckTargetEmptyWithoutPermissions) {
    TempDir dir;
    fs::create_directory(dir / "locked");
    dir.Write("locked/x.txt", "");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0);
    const std::string path = dir / "locked" / "x.txt";
    // The verdict travels back as the child's exit status. A reason variable outside the lambda
    // would keep its old value in the parent, since a forked child changes its own copy of memory.
    EXPECT_TRUE(WithoutRoot([&] {
        std::string reason;
        return !CheckTargetEmpty(path, reason) && reason == "File exists, but have no permissions.";
    }));
    ::chmod((dir / "locked").c_str(), 0700);
}

// --- side files of a message ---------------------------------------------------------------

TEST(MessageFiles, NameBuilders) {
    const std::string base = GetMessagesFolder("/p/anna") + "/" + MakeMessageBaseName(4000123);
    EXPECT_EQ(base, "/p/anna/Messages/msg_4000123");
    EXPECT_EQ(MakeTlstFileName(base), base + ".tlst");
    EXPECT_EQ(MakeGlstFileName(base), base + ".glst");
    EXPECT_EQ(MakeMessageRecipientFileName(base), base + "_fs2.mlst");
    EXPECT_EQ(MakeRecipientFileName(base), base + ".rlst");
    EXPECT_EQ(MakeBatchFileName(base), base + ".btwc");
    EXPECT_EQ(MakeVantiroOptionsFileName(base), base + ".vto5149");
    EXPECT_EQ(MakeUnicodeTextFileName(base), base + ".wc");
    // The largest 32-bit unsigned number must not be printed as -1.
    EXPECT_EQ(MakeMessageBaseName(4294967295u), "msg_4294967295");
}

TEST(MessageFiles, DeleteRemovesEverySideFileOfThatMessageOnly) {
    TempDir dir;
    fs::create_directory(dir / "Messages");
    const std::vector<std::string> mine = {"msg_12.tlst", "msg_12.glst",  "msg_12_fs2.mlst",
                                           "msg_12.rlst", "msg_12.btwc",  "msg_12.vto5149",
                                           "msg_12.wc",   "msg_12.rm5418"};
    // Near misses: longer and shorter numbers with the same beginning, an unlisted ending, and a
    // known ending after the wrong stem. Deletion by prefix or wildcard would take some of them.
    const std::vector<std::string> others = {"msg_120.wc", "msg_1.rlst", "msg_12.txt", "msg_12_fs2.rlst"};
    for (const auto& n : mine) dir.Write("Messages/" + n, "x");
    for (const auto& n : others) dir.Write("Messages/" + n, "x");
    dir.Write("msg_12.wc", "outside the Messages folder");

    EXPECT_TRUE(DeleteMessageFiles(dir.path(), 12));
    for (const auto& n : mine) EXPECT_FALSE(fs::exists(dir / "Messages" / n)) << n;
    for (const auto& n : others) EXPECT_TRUE(fs::exists(dir / "Messages" / n)) << n;
    EXPECT_TRUE(fs::exists(dir / "msg_12.wc"));

    // Absence counts as success, so deletion can be repeated.
    EXPECT_TRUE(DeleteMessageFiles(dir.path(), 12));  // nothing left: still true
    EXPECT_TRUE(DeleteMessageFiles(dir / "no-such-profile", 12));
    EXPECT_TRUE(DeleteMessageFiles("", 12));
}

}  // namespace
}  // namespace missivant
