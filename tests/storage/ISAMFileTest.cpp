/*
 * Exercises the record file object and the free functions built on it against real files in a
 * temporary folder. Expected file contents are strings of concatenated 16-byte images, compared
 * byte for byte with what is on disk. The cases climb from paths and opening through reads, writes
 * and in-place rewrites to backup, replace and compaction, where a pass reads records, a callback
 * picks those to keep, and the copy takes the file's place. Compaction tests that check the
 * progress display register a recorder before the run, because the engine reaches the display
 * through a global setter. The failure cases run once for both values of the close-progress flag.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "storage/ISAMFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// A 16-byte test record: key at 0, a "drop" flag at 4, payload at 8, marker at 12.
constexpr std::size_t kSize = 16;
// With 16-byte records, record n (from 0) starts at 16 * n, which is where the offsets 16, 32 and
// 64 in the tests come from.
constexpr std::size_t kMarkerAt = 12;

// Builds one record image in a zeroed buffer, so a record made with marker = false has zeros at
// offset 12 and counts as damaged. The string is constructed with an explicit length because the
// image contains zero bytes; images can then be joined with + into a whole file.
std::string Record(std::uint32_t key, bool drop = false, std::uint32_t payload = 0, bool marker = true) {
    std::uint8_t r[kSize] = {};
    PutU32(r, key);
    PutU32(r + 4, drop ? 1 : 0);
    PutU32(r + 8, payload);
    if (marker) PutRecordMarker(r, kMarkerAt);
    return std::string(reinterpret_cast<char*>(r), kSize);
}

// Records every call the engine makes on the progress display.
class RecordingProgress final : public IProgressDisplay {
public:
    // Registers itself as the display for its lifetime and clears the registration at the end, so
    // two of these must not overlap: the first to go would unregister the other. Declare it before
    // the call whose progress is to be recorded.
    RecordingProgress() { SetProgressDisplay(this); }
    ~RecordingProgress() override { SetProgressDisplay(nullptr); }
    void Show(const std::string& text, int steps) override {
        shown = true;
        calls.push_back("show " + text + " " + std::to_string(steps));
    }
    void Update(int step, const std::string& text) override {
        // An empty text adds neither a space nor a word, so plain steps read "update 3" and a step
        // with text reads "update 5 Updating files...".
        calls.push_back("update " + std::to_string(step) + (text.empty() ? "" : " " + text));
    }
    void Close() override {
        shown = false;
        ++closes;
    }
    bool IsShown() const override { return shown; }

    bool shown = false;
    // Closes are counted here and not added to calls, so the expected call lists end with the last
    // update.
    int closes = 0;
    std::vector<std::string> calls;
};

// Counts direct entries, a subfolder being one of them. The folder must exist, as the iterator
// throws otherwise.
int CountEntries(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

// --- paths ----------------------------------------------------------------------

TEST(ISAMFile, NewObjectIsClosedWithEmptyTexts) {
    // GetName(true) gives the full path and GetName(false) the bare file name; before any path is
    // set both are empty.
    CISAMFile f;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetName(true), "");
    EXPECT_EQ(f.GetName(false), "");
    EXPECT_EQ(f.GetFolder(), "");
    EXPECT_EQ(f.GetLastError(), 0u);
    EXPECT_TRUE(f.Close());  // closing a closed file succeeds
}

// A slash is added between the parts only when the folder doesn't already end in one, so "/data/p"
// and "/data/p/" give the same full path.
TEST(ISAMFile, SetPathJoinsWithOneSlashAndRefusesEmptyParts) {
    struct Case {
        const char* folder;
        const char* name;
        bool ok;
        const char* full;
    } cases[] = {
        {"/data/p", "inbox_fs2.dat", true, "/data/p/inbox_fs2.dat"},
        {"/data/p/", "inbox_fs2.dat", true, "/data/p/inbox_fs2.dat"},
        {"/", "x.dat", true, "/x.dat"},
        {"/data/p", "", false, ""},
        {"", "x.dat", false, ""},
    };
    for (const auto& c : cases) {
        CISAMFile f;
        EXPECT_EQ(f.SetPath(c.folder, c.name), c.ok) << c.folder << " + " << c.name;
        if (c.ok) {
            EXPECT_EQ(f.GetName(true), c.full);
            EXPECT_EQ(f.GetName(false), c.name);
            // The folder comes back exactly as passed in, so "/data/p/" keeps its trailing slash.
            EXPECT_EQ(f.GetFolder(), c.folder);
        }
    }
}

// The last dot of the name starts the extension that ".bak" replaces: "a.b.dat" becomes "a.b.bak"
// and "x." becomes "x.bak". A leading dot does not start one, so ".hidden" gets ".bak" appended,
// and dots in the folder don't count at all.
TEST(ISAMFile, BackupNameTakesTheExtensionFromTheFileNameOnly) {
    struct Case {
        const char* folder;
        const char* name;
        const char* backup;
    } cases[] = {
        {"/p", "inbox_fs2.dat", "/p/inbox_fs2.bak"},
        {"/p", "a.b.dat", "/p/a.b.bak"},
        {"/home/anna.smith/.local", "settings", "/home/anna.smith/.local/settings.bak"},
        {"/p.q", ".hidden", "/p.q/.hidden.bak"},
        {"/p.q/", "x.", "/p.q/x.bak"},
    };
    for (const auto& c : cases) {
        CISAMFile f;
        ASSERT_TRUE(f.SetPath(c.folder, c.name));
        EXPECT_EQ(f.GetBackupPath(), c.backup) << c.name;
    }
}

// --- opening ----------------------------------------------------------------------

TEST(ISAMFile, OpeningAMissingFileCreatesItEmptyAndPrivate) {
    TempDir dir;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "new.dat"));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetFileSize(), 0);
    EXPECT_EQ(f.GetRecordCount(kSize), 0);
    std::uint8_t buf[kSize];
    EXPECT_FALSE(f.ReadFirst(buf, kSize));
    EXPECT_FALSE(f.ReadNext(buf, kSize));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.dat").c_str(), &st), 0);
    // The mask strips the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ISAMFile, ReadersNeverCreateFiles) {
    TempDir dir;
    CISAMFile f;
    EXPECT_FALSE(f.OpenExisting(dir.path(), "msg_5.wc"));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetLastError(), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(f.GetName(true), (dir / "msg_5.wc").string());  // the path is set even so
    // Here the folder is missing as well. The count of 0 below shows that neither the folder nor
    // the file was made on the way.
    EXPECT_FALSE(f.OpenExisting((dir / "Messages").string(), "msg_5.wc", true));
    EXPECT_EQ(CountEntries(dir.path()), 0);

    dir.Write("msg_5.wc", "ab");
    // The same object can be used again after a failed open; no Close is needed in between.
    ASSERT_TRUE(f.OpenExisting(dir.path(), "msg_5.wc"));
    EXPECT_EQ(f.GetFileSize(), 2);
}

// A refused Open or SetPath must not touch the path or the stream, or later reads would go to one
// file while the name tells of another. The record counts differ (1 in a.dat, 2 in b.dat) so that
// a switched stream would show.
TEST(ISAMFile, OpeningAnOpenObjectFailsAndKeepsTheStream) {
    TempDir dir;
    dir.Write("a.dat", Record(1));
    dir.Write("b.dat", Record(2) + Record(3));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "a.dat"));
    EXPECT_FALSE(f.Open(dir.path(), "b.dat"));
    EXPECT_FALSE(f.SetPath(dir.path(), "b.dat"));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetName(false), "a.dat");
    EXPECT_EQ(f.GetRecordCount(kSize), 1);
    EXPECT_EQ(ReadFile(dir / "b.dat").size(), 2 * kSize);
}

TEST(ISAMFile, SecondExclusiveOpenFailsWhileSharedOpensCoexist) {
    TempDir dir;
    dir.Write("msg_7.rlst", Record(7));
    {
        // The third argument of Open truncates and the fourth asks for shared access; for
        // OpenExisting the third argument is the shared one. Two objects in one process already
        // exclude each other, so the tests need no second process.
        CISAMFile a, b;
        ASSERT_TRUE(a.Open(dir.path(), "msg_7.rlst"));
        EXPECT_FALSE(b.Open(dir.path(), "msg_7.rlst"));
        EXPECT_NE(b.GetLastError(), 0u);
        EXPECT_FALSE(b.Open(dir.path(), "msg_7.rlst", false, true));  // shared is refused too
        // A truncating open of a held file must not empty it.
        EXPECT_FALSE(b.Open(dir.path(), "msg_7.rlst", true));
        // This holds only if the file is emptied after exclusive access has been won; truncating
        // as part of the system open would already have destroyed the record.
        EXPECT_EQ(ReadFile(dir / "msg_7.rlst"), Record(7));
        ASSERT_TRUE(a.Close());
        EXPECT_TRUE(b.Open(dir.path(), "msg_7.rlst"));  // free again after the close
    }
    CISAMFile s1, s2, x;
    ASSERT_TRUE(s1.Open(dir.path(), "msg_7.rlst", false, true));
    ASSERT_TRUE(s2.OpenExisting(dir.path(), "msg_7.rlst", true));
    // Shared holders keep an exclusive open out, just as an exclusive holder keeps out shared
    // ones.
    EXPECT_FALSE(x.Open(dir.path(), "msg_7.rlst"));
    std::uint8_t buf[kSize];
    EXPECT_TRUE(s1.ReadFirst(buf, kSize));
    EXPECT_TRUE(s2.ReadFirst(buf, kSize));
}

TEST(ISAMFile, TruncatingOpenEmptiesTheFile) {
    TempDir dir;
    dir.Write("c.dat", Record(1) + Record(2));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "c.dat", true));
    EXPECT_EQ(f.GetFileSize(), 0);
}

TEST(ISAMFile, OpenOfAFolderFailsWithTheSystemError) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    CISAMFile f;
    EXPECT_FALSE(f.Open(dir.path(), "sub"));
    // The path exists, so nothing is created; opening a folder for writing is what yields EISDIR.
    EXPECT_EQ(f.GetLastError(), static_cast<std::uint32_t>(EISDIR));
}

// --- sizes and reads ----------------------------------------------------------------

TEST(ISAMFile, ClosedObjectGivesMinusOneAndZeroCounts) {
    CISAMFile f;
    // -1 sets a closed object apart from an open, empty file, whose size is 0. The record count is
    // 0 in both cases, so it can't be used to tell them apart.
    EXPECT_EQ(f.GetFileSize(), -1);
    EXPECT_EQ(f.GetRecordCount(kSize), 0);
    EXPECT_EQ(f.Tell(), -1);
    std::uint8_t buf[kSize] = {};
    EXPECT_FALSE(f.ReadFirst(buf, kSize));
    EXPECT_FALSE(f.ReadNext(buf, kSize));
    EXPECT_FALSE(f.ReadAt(buf, kSize, 0));
    EXPECT_FALSE(f.WriteAt(buf, kSize, 0));
    EXPECT_FALSE(f.Append(buf, kSize));
}

TEST(ISAMFile, FileOfTwoAndAHalfRecordsCountsTwoAndReadsTwo) {
    TempDir dir;
    // 16 + 16 + 8 = 40 bytes. Dividing by 16 gives 2 whole records, and the 8 bytes left over are
    // neither counted nor returned by a read.
    dir.Write("h.dat", Record(10) + Record(11) + Record(12).substr(0, kSize / 2));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "h.dat"));
    EXPECT_EQ(f.GetFileSize(), static_cast<std::int32_t>(2 * kSize + kSize / 2));
    EXPECT_EQ(f.GetRecordCount(kSize), 2);

    std::uint8_t buf[kSize];
    std::vector<std::int32_t> positions;
    std::vector<std::uint32_t> keys;
    std::int32_t pos = -1;
    // pos receives the offset where the record just read begins, not the position after it: 0,
    // then 16. The third read starts at 32, finds 8 bytes and ends the loop.
    for (bool ok = f.ReadFirst(buf, kSize, &pos); ok; ok = f.ReadNext(buf, kSize, &pos)) {
        positions.push_back(pos);
        keys.push_back(GetU32(buf));
    }
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{10, 11}));
    EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 16}));
}

TEST(ISAMFile, ReadNextAfterTheLastRecordOrAfterGetFileSizeFails) {
    TempDir dir;
    dir.Write("r.dat", Record(1) + Record(2));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "r.dat"));
    std::uint8_t buf[kSize];
    ASSERT_TRUE(f.ReadFirst(buf, kSize));
    ASSERT_TRUE(f.ReadNext(buf, kSize));
    EXPECT_EQ(GetU32(buf), 2u);
    EXPECT_FALSE(f.ReadNext(buf, kSize));
    EXPECT_FALSE(f.ReadNext(buf, kSize));  // stays at the end

    ASSERT_TRUE(f.ReadFirst(buf, kSize));  // a new pass starts over
    EXPECT_EQ(GetU32(buf), 1u);
    // Asking for the size leaves the stream at the end of the file. The pass stood at 16 with
    // record 2 still unread, yet the next ReadNext fails, so code that needs the size must ask
    // before it starts a pass.
    EXPECT_EQ(f.GetFileSize(), static_cast<std::int32_t>(2 * kSize));
    EXPECT_FALSE(f.ReadNext(buf, kSize));
}

TEST(ISAMFile, AppendReportsPositionsAndEveryWriteReachesTheFileAtOnce) {
    TempDir dir;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "w.dat"));
    std::int32_t pos = -1;
    // Append reports the start of the new record, the value a later WriteAt or rewrite needs,
    // while Tell then gives the end: 16 for the second record, 32 for the position.
    ASSERT_TRUE(f.Append(Record(1).data(), kSize, &pos));
    EXPECT_EQ(pos, 0);
    ASSERT_TRUE(f.Append(Record(2).data(), kSize, &pos));
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(f.Tell(), 32);
    EXPECT_EQ(ReadFile(dir / "w.dat"), Record(1) + Record(2));  // flushed, object still open

    // Overwrites the second record without changing the file's length; the position ends behind
    // the written bytes, 16 + 16 = 32.
    ASSERT_TRUE(f.WriteAt(Record(9, false, 77).data(), kSize, 16));
    EXPECT_EQ(f.Tell(), 32);
    EXPECT_EQ(ReadFile(dir / "w.dat"), Record(1) + Record(9, false, 77));

    std::uint8_t buf[kSize];
    ASSERT_TRUE(f.ReadAt(buf, kSize, 0));
    EXPECT_EQ(GetU32(buf), 1u);
    EXPECT_EQ(f.Tell(), 16);
    // The file is 32 bytes long, so from 24 only 8 of the 16 requested bytes exist. A short read
    // counts as a failure.
    EXPECT_FALSE(f.ReadAt(buf, kSize, 24));  // only half a record there
    EXPECT_FALSE(f.ReadAt(buf, kSize, -1));
    EXPECT_FALSE(f.WriteAt(buf, kSize, -1));
    // Reading on after a read at a position continues behind it.
    ASSERT_TRUE(f.ReadAt(buf, kSize, 0));
    ASSERT_TRUE(f.ReadNext(buf, kSize, &pos));
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(GetU32(buf), 9u);
}

TEST(ISAMFile, RecordMarkerSitsLittleEndianAtItsOffset) {
    std::uint8_t r[8] = {};
    PutRecordMarker(r, 4);
    // The marker's low byte 0x99 comes first, then 0x3D, whatever the byte order of the machine.
    const std::uint8_t expected[8] = {0, 0, 0, 0, 0x99, 0x3D, 0, 0};
    EXPECT_EQ(std::memcmp(r, expected, 8), 0);
    EXPECT_TRUE(HasRecordMarker(r, 4));
    EXPECT_FALSE(HasRecordMarker(r, 0));
}

// --- in-place rewrite --------------------------------------------------------------

TEST(ISAMFile, RewriteGoesAheadOnlyOnTheSameKeyWithItsMarker) {
    TempDir dir;
    // Keys 5, 6 and 8 lie at offsets 0, 16 and 32, the last without its marker; the file ends at
    // 48.
    dir.Write("u.dat", Record(5) + Record(6) + Record(8, false, 0, false));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "u.dat"));
    // The same image with key 6 is tried at three offsets: at 0 the stored key is 5, at 40 only 8
    // bytes remain, and at 16 key and marker both match.
    const auto updated = Record(6, false, 42);
    const auto* img = reinterpret_cast<const std::uint8_t*>(updated.data());
    EXPECT_FALSE(RewriteRecordInPlace(f, img, kSize, 0, kMarkerAt));   // another record there
    EXPECT_FALSE(RewriteRecordInPlace(f, img, kSize, 40, kMarkerAt));  // past the end
    // The new image carries a marker and the right key, so the refusal can only come from the
    // record stored at 32. A rewrite must not turn a damaged record into one that looks whole.
    const auto noMarker = Record(8, false, 42);
    EXPECT_FALSE(RewriteRecordInPlace(f, reinterpret_cast<const std::uint8_t*>(noMarker.data()), kSize, 32,
                                      kMarkerAt));  // damaged record
    EXPECT_EQ(ReadFile(dir / "u.dat"), Record(5) + Record(6) + Record(8, false, 0, false));
    EXPECT_TRUE(RewriteRecordInPlace(f, img, kSize, 16, kMarkerAt));
    EXPECT_EQ(ReadFile(dir / "u.dat"), Record(5) + Record(6, false, 42) + Record(8, false, 0, false));
}

// --- backup and replace ------------------------------------------------------------

TEST(ISAMFile, BackupRefusesAnOpenOrMissingFileAndReplacesAnOlderBackup) {
    TempDir dir;
    dir.Write("x.dat", "new content");
    dir.Write("x.bak", "older backup");
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "x.dat"));
    // An open file is refused; after Close the object still knows its path, so Backup works
    // without another SetPath.
    EXPECT_FALSE(f.Backup(false));
    ASSERT_TRUE(f.Close());
    ASSERT_TRUE(f.Backup(false));
    EXPECT_EQ(ReadFile(dir / "x.bak"), "new content");
    EXPECT_EQ(ReadFile(dir / "x.dat"), "new content");
    // With true the original is gone once the backup is made, which is why the next Backup has
    // nothing to work on.
    ASSERT_TRUE(f.Backup(true));
    EXPECT_FALSE(fs::exists(dir / "x.dat"));
    EXPECT_FALSE(f.Backup(false));  // nothing left to back up
    CISAMFile unnamed;
    EXPECT_FALSE(unnamed.Backup(false));
}

TEST(ISAMFile, BackupUnderADottedFolderStaysInsideIt) {
    TempDir dir;
    const auto folder = dir / "anna.smith";
    fs::create_directory(folder);
    std::ofstream(folder / "settings") << "v";
    CISAMFile f;
    ASSERT_TRUE(f.SetPath(folder.string(), "settings"));
    ASSERT_TRUE(f.Backup(false));
    EXPECT_EQ(ReadFile(folder / "settings.bak"), "v");
    EXPECT_EQ(CountEntries(dir.path()), 1);  // nothing written beside the folder
}

TEST(ISAMFile, ReplaceIsAtomicAndKeepsTheOldContentAsBackup) {
    TempDir dir;
    dir.Write("inbox_fs2.dat", "old");
    dir.Write("inbox_fs2.bak", "older");
    dir.Write("inboxcmp.dat", "new");
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "inbox_fs2.dat"));
    // Takes the full path of the new file and closes the object itself. The old content becomes
    // the .bak, displacing the earlier one, and the new file moves to the old name; callers must
    // reopen before reading on.
    ASSERT_TRUE(f.ReplaceWith((dir / "inboxcmp.dat").string()));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.dat"), "new");
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.bak"), "old");
    EXPECT_FALSE(fs::exists(dir / "inboxcmp.dat"));
    EXPECT_EQ(CountEntries(dir.path()), 2);  // no temporaries left

    // The backup is a file of its own: writing the new file leaves it alone.
    ASSERT_TRUE(f.Open(dir.path(), "inbox_fs2.dat"));
    // Three bytes written in place, not a new file: had the backup been a hard link to the same
    // data, "NEW" would appear there too.
    ASSERT_TRUE(f.WriteAt("NEW", 3, 0));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFile(dir / "inbox_fs2.bak"), "old");
}

TEST(ISAMFile, FailedReplaceLeavesTheFileInPlace) {
    TempDir dir;
    dir.Write("a.dat", "keep me");
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "a.dat"));
    EXPECT_FALSE(f.ReplaceWith((dir / "missing.dat").string()));
    // A failed replace closes the object as well, so a caller that wants to go on with the old
    // content has to reopen it.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadFile(dir / "a.dat"), "keep me");

    // A backup that cannot be written stops the replace before anything moves.
    dir.Write("b.dat", "copy");
    // A folder under the backup's name can't be overwritten by a file, which forces the backup
    // step to fail.
    fs::create_directory(dir / "a.bak");
    EXPECT_FALSE(f.ReplaceWith((dir / "b.dat").string()));
    EXPECT_EQ(ReadFile(dir / "a.dat"), "keep me");
    // After a failed replace the new file is still there, and removing it is up to the caller.
    EXPECT_EQ(ReadFile(dir / "b.dat"), "copy");

    CISAMFile gone;
    ASSERT_TRUE(gone.SetPath(dir.path(), "none.dat"));
    EXPECT_FALSE(gone.ReplaceWith((dir / "b.dat").string()));
    EXPECT_FALSE(fs::exists(dir / "none.dat"));
}

// --- compaction ----------------------------------------------------------------------

CompactionSpec TestSpec() {
    CompactionSpec spec;
    // A bare name: the copy is created in the folder of the file being compacted.
    spec.copyName = "testcmp.dat";
    spec.progressText = "Compacting Test...";
    spec.recordSize = kSize;
    spec.markerOffset = kMarkerAt;
    return spec;
}

// Keeps the records whose drop flag is clear and counts the dropped ones.
struct DropFlagged {
    // A pointer, so that copies of this functor still add to the test's own vector, which must
    // outlive the compaction.
    std::vector<std::uint32_t>* dropped;
    bool operator()(std::uint8_t* r) const {
        if (GetU32(r + 4) == 0) return true;
        dropped->push_back(GetU32(r));
        return false;
    }
};

// Five records, of which 2 and 4 are dropped, give total 5 and kept 3. The display is stepped for
// dropped records too, so it reaches the total whatever is kept, and the step is repeated with a
// text before the files are exchanged. The backup keeps the dropped records.
TEST(Compaction, CopiesKeptRecordsAndPutsTheCopyInPlace) {
    TempDir dir;
    const std::string original = Record(1) + Record(2, true) + Record(3) + Record(4, true) + Record(5);
    dir.Write("t.dat", original);
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    std::vector<std::uint32_t> dropped;
    std::int32_t total = -1, kept = -1;
    ASSERT_TRUE(CompactRecordFile(f, TestSpec(), DropFlagged{&dropped}, &total, &kept, true));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(total, 5);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(dropped, (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(ReadFile(dir / "t.dat"), Record(1) + Record(3) + Record(5));
    EXPECT_EQ(ReadFile(dir / "t.bak"), original);
    EXPECT_FALSE(fs::exists(dir / "testcmp.dat"));
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"show Compacting Test... 5", "update 1", "update 2", "update 3",
                                        "update 4", "update 5", "update 5 Updating files..."}));
    EXPECT_EQ(progress.closes, 1);

    // Positions from before the compaction are stale: the object is closed, and
    // after reopening the old position of record 5 holds another record.
    std::uint8_t buf[kSize];
    EXPECT_FALSE(f.ReadAt(buf, kSize, 64));
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    EXPECT_EQ(f.GetRecordCount(kSize), kept);
    // The compacted file is 3 * 16 = 48 bytes long, so 48 is its end and no record is found there.
    const auto five = Record(5, false, 1);
    EXPECT_FALSE(RewriteRecordInPlace(f, reinterpret_cast<const std::uint8_t*>(five.data()), kSize, 32 + 16,
                                      kMarkerAt));
    // Offset 32 now holds record 5, so the key comparison stops a stale position from overwriting
    // the wrong record.
    const auto three = Record(3, false, 1);
    EXPECT_FALSE(RewriteRecordInPlace(f, reinterpret_cast<const std::uint8_t*>(three.data()), kSize, 32,
                                      kMarkerAt));  // 3 moved from 32 to 16
    EXPECT_TRUE(
        RewriteRecordInPlace(f, reinterpret_cast<const std::uint8_t*>(three.data()), kSize, 16, kMarkerAt));
}

TEST(Compaction, KeepMayChangeTheKeptImage) {
    TempDir dir;
    dir.Write("t.dat", Record(1) + Record(2));
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    // The callback gets a writable image and its changes go into the copy, so one pass can both
    // filter and update records.
    auto bump = [](std::uint8_t* r) {
        PutU32(r + 8, 99);
        return true;
    };
    ASSERT_TRUE(CompactRecordFile(f, TestSpec(), bump, nullptr, nullptr, true));
    EXPECT_EQ(ReadFile(dir / "t.dat"), Record(1, false, 99) + Record(2, false, 99));
}

TEST(Compaction, EmptyFileGivesAnEmptyCopyInItsPlace) {
    TempDir dir;
    dir.Write("t.dat", "");
    dir.Write("t.bak", "stale backup");
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    // Preset to -1 so that a result of 0 proves the values were really reported. Even with nothing
    // to copy the replace takes place, and the stale backup gives way to the empty old content.
    std::int32_t total = -1, kept = -1;
    ASSERT_TRUE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, &total, &kept, true));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(fs::exists(dir / "t.dat"));
    EXPECT_EQ(ReadFile(dir / "t.dat"), "");
    EXPECT_EQ(ReadFile(dir / "t.bak"), "");
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"show Compacting Test... 0", "update 0 Updating files..."}));
    EXPECT_FALSE(progress.shown);
}

TEST(Compaction, TrailingPartialRecordIsDroppedWithTheBackupKept) {
    TempDir dir;
    // 16 + 16 + 5 = 37 bytes. An incomplete tail does not fail the run as a missing marker does;
    // it is left out of the count and the copy, and survives in the backup.
    const std::string original = Record(1) + Record(2) + Record(3).substr(0, 5);
    dir.Write("t.dat", original);
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    std::int32_t total = -1, kept = -1;
    ASSERT_TRUE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, &total, &kept, true));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(ReadFile(dir / "t.dat"), Record(1) + Record(2));
    EXPECT_EQ(ReadFile(dir / "t.bak"), original);
}

TEST(Compaction, KeepingTheDisplayUpLeavesItToTheCaller) {
    TempDir dir;
    dir.Write("t.dat", Record(1));
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    // With the last argument false a successful run leaves the display up, so a caller compacting
    // several files can keep one display and must close it itself.
    ASSERT_TRUE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, nullptr, nullptr, false));
    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.closes, 0);
}

// Every failure leaves the file as it was, removes the copy and closes the display,
// whatever the close-progress flag says.
class CompactionFailure : public testing::TestWithParam<bool> {};

TEST_P(CompactionFailure, DamagedMiddleRecordLeavesTheFileByteIdentical) {
    TempDir dir;
    // The third record has no marker. The run has to fail rather than skip it, since a copy
    // without it would replace the file and lose the record.
    const std::string original = Record(1) + Record(2, true) + Record(3, false, 0, false) + Record(4);
    dir.Write("t.dat", original);
    dir.Write("t.bak", "previous backup");
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    std::vector<std::uint32_t> dropped;
    std::int32_t total = -1, kept = -1;
    EXPECT_FALSE(CompactRecordFile(f, TestSpec(), DropFlagged{&dropped}, &total, &kept, GetParam()));
    // Failures before the replace leave the object open on the unchanged file, so the caller can
    // carry on using it.
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetRecordCount(kSize), 4);
    EXPECT_EQ(ReadFile(dir / "t.dat"), original);
    EXPECT_EQ(ReadFile(dir / "t.bak"), "previous backup");
    EXPECT_FALSE(fs::exists(dir / "testcmp.dat"));
    EXPECT_EQ(kept, -1);  // not reported for a failed run
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(progress.closes, 1);
}

// Covers the record that begins the pass, where no good record comes before the damaged one.
TEST_P(CompactionFailure, DamagedFirstRecordFailsToo) {
    TempDir dir;
    const std::string original = Record(1, false, 0, false) + Record(2);
    dir.Write("t.dat", original);
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    EXPECT_FALSE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, nullptr, nullptr, GetParam()));
    EXPECT_EQ(ReadFile(dir / "t.dat"), original);
    EXPECT_FALSE(fs::exists(dir / "testcmp.dat"));
    EXPECT_FALSE(progress.shown);
}

TEST_P(CompactionFailure, FileNotOpen) {
    TempDir dir;
    RecordingProgress progress;
    // The display is already up when the run fails, and it must still be closed: on failure the
    // engine takes down a display it did not show.
    progress.Show("Compacting folders", 0);  // a caller's display
    CISAMFile f;
    ASSERT_TRUE(f.SetPath(dir.path(), "t.dat"));
    EXPECT_FALSE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, nullptr, nullptr, GetParam()));
    EXPECT_FALSE(progress.shown);
    // Neither the copy nor t.dat itself may be created by the attempt.
    EXPECT_EQ(CountEntries(dir.path()), 0);
}

TEST_P(CompactionFailure, CopyCannotBeCreated) {
    TempDir dir;
    dir.Write("t.dat", Record(1));
    // A folder under the copy's name makes the open of the copy fail.
    fs::create_directory(dir / "testcmp.dat");
    RecordingProgress progress;
    progress.Show("Compacting folders", 0);
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    EXPECT_FALSE(CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, nullptr, nullptr, GetParam()));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(ReadFile(dir / "t.dat"), Record(1));
    EXPECT_FALSE(progress.shown);
}

TEST_P(CompactionFailure, CopyNamedLikeTheFileIsRefused) {
    TempDir dir;
    dir.Write("t.dat", Record(1));
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    auto spec = TestSpec();
    // A copy under the file's own name would be written over the records still being read.
    spec.copyName = "t.dat";
    EXPECT_FALSE(CompactRecordFile(
        f, spec, [](std::uint8_t*) { return true; }, nullptr, nullptr, GetParam()));
    EXPECT_EQ(ReadFile(dir / "t.dat"), Record(1));
}

TEST_P(CompactionFailure, ReplaceFailsWhenTheBackupCannotBeWritten) {
    TempDir dir;
    const std::string original = Record(1) + Record(2, true);
    dir.Write("t.dat", original);
    fs::create_directory(dir / "t.bak");
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));
    std::vector<std::uint32_t> dropped;
    EXPECT_FALSE(CompactRecordFile(f, TestSpec(), DropFlagged{&dropped}, nullptr, nullptr, GetParam()));
    // Unlike the failures during copying, this one comes after the object was closed, so callers
    // should ask IsOpen after a failed run instead of assuming either state.
    EXPECT_FALSE(f.IsOpen());  // closed before the replace, content intact
    EXPECT_EQ(ReadFile(dir / "t.dat"), original);
    EXPECT_FALSE(fs::exists(dir / "testcmp.dat"));
    EXPECT_FALSE(progress.shown);
}

TEST_P(CompactionFailure, FailedAppendToTheCopy) {
    TempDir dir;
    std::string original;
    // 64 * 16 = 1024 bytes, written before the limit is lowered. Six records (96 bytes) fit under
    // 100; the seventh would need 112.
    for (std::uint32_t i = 1; i <= 64; ++i) original += Record(i);
    dir.Write("t.dat", original);
    RecordingProgress progress;
    CISAMFile f;
    ASSERT_TRUE(f.Open(dir.path(), "t.dat"));

    // Files of this process may not grow past 100 bytes while the compaction runs,
    // so the copy's appends fail (EFBIG instead of the signal).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Must come before the limit is lowered, because the default action of SIGXFSZ ends the whole
    // test process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit changes. The hard limit stays, so the process may raise the soft one
    // again afterwards without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked after the limit is restored; an assertion that returned
    // early here would leave the limit in force for the tests that follow.
    const bool ok = CompactRecordFile(
        f, TestSpec(), [](std::uint8_t*) { return true; }, nullptr, nullptr, GetParam());
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so that no write can meet the low limit with the default action
    // back in place.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(ReadFile(dir / "t.dat"), original);
    EXPECT_FALSE(fs::exists(dir / "testcmp.dat"));
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(progress.closes, 1);
}

// Bool() supplies false and true, so each TEST_P above runs twice, and one added to the fixture
// later gets both values too.
INSTANTIATE_TEST_SUITE_P(CloseProgressFlag, CompactionFailure, testing::Bool());

}  // namespace
}  // namespace missivant
