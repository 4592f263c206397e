// The three message folder files on real files: typed reads, appends, in-place
// rewrites, reloads, MarkDeleted, and the compaction drop rules with the side
// files each dropped message takes along.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

using Image = std::vector<std::uint8_t>;

// Packs a record holding just the id, a text and the two flags into a zero-filled image. Pack
// leaves bytes that carry no field alone, so those stay 0. The id lands in bytes 0 to 3, which is
// why the tests can read it back with GetI32(image.data()), and the marker goes to 1364.
Image InboxImage(std::int32_t id, int deleted = 0, int purged = 0) {
    InboxRecord r;
    r.messageId = id;
    r.messageText = "inbox " + std::to_string(id);
    r.deletedFlag = deleted;
    r.purgedFlag = purged;
    Image image(InboxRecord::kSize);
    r.Pack(image.data());
    return image;
}

// The arguments after the id land at 1956 (sent), 1916 (reply), 1964 (deleted) and 1968 (purged),
// with the marker at 1972. The tests below patch and read these offsets directly, so a change of
// layout has to be followed there too.
Image OutboxImage(std::int32_t id, int sent = 0, int reply = 0, int deleted = 0, int purged = 0) {
    OutboxRecord r;
    r.messageId = id;
    r.messageText = "outbox " + std::to_string(id);
    r.sentFlag = sent;
    r.serviceReplyCode = reply;
    r.deletedFlag = deleted;
    r.purgedFlag = purged;
    Image image(OutboxRecord::kSize);
    r.Pack(image.data());
    return image;
}

// Flags go to 1952 and 1956 and the marker to 1960. The last four bytes, 1964 to 1967, hold no
// field and stay 0 from the vector's initialisation.
Image SentImage(std::int32_t id, int deleted = 0, int purged = 0) {
    SentboxRecord r;
    r.messageId = id;
    r.messageText = "sent " + std::to_string(id);
    r.deletedFlag = deleted;
    r.purgedFlag = purged;
    Image image(SentboxRecord::kSize);
    r.Pack(image.data());
    return image;
}

class FolderFileTest : public ::testing::Test {
protected:
    std::string Folder() const { return dir.path().string(); }
    // GoogleTest builds a new fixture object for each test, so a test starts with its own TempDir
    // and does not see the folder files of another.
    TempDir dir;
};

TEST_F(FolderFileTest, AppendsReportPositionsAndReadsReturnThem) {
    CInboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CInboxFile::kFileName));
    for (std::int32_t id : {7, 8, 9}) {
        // Starting from -1 makes the check fail if AddRecord succeeds without storing a position,
        // since 0 is a valid first position.
        std::int32_t position = -1;
        ASSERT_TRUE(file.AddRecord(InboxImage(id).data(), &position));
        // A position is a byte offset, not a row number: ids 7, 8 and 9 give 0, 1368 and 2736.
        EXPECT_EQ(position, (id - 7) * 1368);
    }
    EXPECT_EQ(file.GetRowCount(), 3);
    Image image(InboxRecord::kSize);
    std::int32_t position = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    // ReadFirstRecord goes back to the start although the file was just appended to, and the loop
    // ends when ReadNextRecord finds nothing after the third record.
    for (bool ok = file.ReadFirstRecord(image.data(), &position); ok;
         ok = file.ReadNextRecord(image.data(), &position))
        seen.emplace_back(GetI32(image.data()), position);
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 0}, {8, 1368}, {9, 2736}}));
}

TEST_F(FolderFileTest, AMissingMarkerEndsTheReadLoop) {
    CSentboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CSentboxFile::kFileName));
    // The marker belongs at 1960. Here that place is zeroed and the value is put into the padding
    // at 1964, so a reader that searched nearby or took the last four bytes would wrongly accept
    // the record.
    Image damaged = SentImage(2);
    PutU32(damaged.data() + 1960, 0);
    PutU32(damaged.data() + 1964, 15769);  // the marker one place too late is no marker
    ASSERT_TRUE(file.AddRecord(SentImage(1).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(damaged.data(), nullptr));
    ASSERT_TRUE(file.AddRecord(SentImage(3).data(), nullptr));
    Image image(SentboxRecord::kSize);
    ASSERT_TRUE(file.ReadFirstRecord(image.data(), nullptr));
    // Reading stops at the damaged second record and does not skip it, so the intact record 3
    // behind it is not reached. The result looks the same as a normal end of file.
    EXPECT_FALSE(file.ReadNextRecord(image.data(), nullptr));
}

TEST_F(FolderFileTest, UpdateRewritesOnlyTheRecordWithTheSameIdAndMarker) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    ASSERT_TRUE(file.AddRecord(OutboxImage(11).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(OutboxImage(12).data(), nullptr));
    const std::string path = file.GetName(true);
    // The file is read through its path while the object still has it open, so the comparisons
    // below count on writes being visible without a Close.
    const std::string before = ReadFile(path);

    // The two records start at 0 and 1976 and the file ends at 3952. The same image with id 12 is
    // refused at 0, where id 11 stands, at 1000, inside the first record, and at 3952, where
    // nothing is left to read.
    EXPECT_FALSE(file.UpdateRecord(OutboxImage(12, 1).data(), 0));     // another message there
    EXPECT_FALSE(file.UpdateRecord(OutboxImage(12, 1).data(), 1000));  // not a record start
    EXPECT_FALSE(file.UpdateRecord(OutboxImage(12, 1).data(), 3952));  // past the end
    EXPECT_EQ(ReadFile(path), before);

    // The right position for id 12. The new image differs from the stored one in the sent flag.
    ASSERT_TRUE(file.UpdateRecord(OutboxImage(12, 1, 0).data(), 1976));
    Image image(OutboxRecord::kSize);
    // ReadAt fetches the raw bytes at the offset, so the check at 1956 does not depend on the
    // record reading functions.
    ASSERT_TRUE(file.ReadAt(image.data(), image.size(), 1976));
    EXPECT_EQ(GetI32(image.data() + 1956), 1);
    // The count stays at 2, which shows that the update overwrote the record in place and did not
    // append one.
    EXPECT_EQ(file.GetRowCount(), 2);
}

TEST_F(FolderFileTest, UpdateRefusesARecordWhoseMarkerIsDamaged) {
    CInboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CInboxFile::kFileName));
    Image damaged = InboxImage(5);
    // The marker 15769 is 0x3D99, stored low byte first. Clearing the byte at 1364 turns it into
    // 0x3D00, which is 15616.
    damaged[1364] = 0;
    ASSERT_TRUE(file.AddRecord(damaged.data(), nullptr));
    // Id and position are both right here, so the damaged marker is what makes the update fail.
    EXPECT_FALSE(file.UpdateRecord(InboxImage(5, 1).data(), 0));
}

TEST_F(FolderFileTest, ReloadChecksTheIdAndOnlyOutboxAndSentItemsCheckTheMarker) {
    CInboxFile inbox;
    CSentboxFile sent;
    COutboxFile outbox;
    ASSERT_TRUE(inbox.Open(Folder(), CInboxFile::kFileName));
    ASSERT_TRUE(sent.Open(Folder(), CSentboxFile::kFileName));
    ASSERT_TRUE(outbox.Open(Folder(), COutboxFile::kFileName));
    Image in = InboxImage(21);
    // XOR with 0xFF changes the byte whatever it held. The three lines of this kind hit the low
    // marker byte of each record type: 1364, 1960 and 1972.
    in[1364] ^= 0xFF;
    Image se = SentImage(21);
    se[1960] ^= 0xFF;
    Image ou = OutboxImage(21);
    ou[1972] ^= 0xFF;
    ASSERT_TRUE(inbox.AddRecord(in.data(), nullptr));
    ASSERT_TRUE(sent.AddRecord(se.data(), nullptr));
    ASSERT_TRUE(outbox.AddRecord(ou.data(), nullptr));

    // One buffer serves the three files, so it has the size of the largest record, the 1976 bytes
    // of the outbox. Inbox and sent records fill just its front part.
    Image image(1976);
    // The inbox accepts this record on its id alone in spite of the broken marker, while id 22 at
    // the same place is refused. The other two files refuse the right id because of the marker.
    EXPECT_TRUE(inbox.ReloadRecord(image.data(), 0, 21));
    EXPECT_FALSE(inbox.ReloadRecord(image.data(), 0, 22));
    EXPECT_FALSE(sent.ReloadRecord(image.data(), 0, 21));
    EXPECT_FALSE(outbox.ReloadRecord(image.data(), 0, 21));

    ASSERT_TRUE(sent.AddRecord(SentImage(22).data(), nullptr));
    // A sound record behind the damaged one can still be reloaded, because its position leads
    // straight to it. At 1968 id 22 matches and 23 does not, and 3936 is the end of the two-record
    // file.
    EXPECT_TRUE(sent.ReloadRecord(image.data(), 1968, 22));
    EXPECT_FALSE(sent.ReloadRecord(image.data(), 1968, 23));
    EXPECT_FALSE(sent.ReloadRecord(image.data(), 3936, 22));
}

TEST_F(FolderFileTest, MarkDeletedWithAnotherIdReturnsFalseAndLeavesTheFileByteIdentical) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    ASSERT_TRUE(file.AddRecord(OutboxImage(31).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(OutboxImage(32).data(), nullptr));
    // Record 33 has the right id at its position 3952 but the low byte of its marker is cleared,
    // which separates the marker check from the id check.
    Image damaged = OutboxImage(33);
    damaged[1972] = 0;
    ASSERT_TRUE(file.AddRecord(damaged.data(), nullptr));
    const std::string path = file.GetName(true);
    const std::string before = ReadFile(path);

    // The three records start at 0, 1976 and 3952 and the file ends at 5928. Callers hold
    // positions that may have gone stale, so a mismatch has to fail before anything is written.
    EXPECT_FALSE(file.MarkDeleted(32, 0));      // record 31 stands there
    EXPECT_FALSE(file.MarkDeleted(31, 1976));   // record 32 stands there
    EXPECT_FALSE(file.MarkDeleted(33, 3952));   // id matches but the marker is damaged
    EXPECT_FALSE(file.MarkDeleted(31, 5928));   // past the end
    EXPECT_FALSE(file.MarkDeleted(31, -1976));  // not a position
    EXPECT_EQ(ReadFile(path), before);

    ASSERT_TRUE(file.MarkDeleted(32, 1976));
    std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    // The second record starts at 1976 and its deleted flag is at 1964 inside it, so the flag is
    // at 3940 in the file.
    EXPECT_EQ(GetI32(reinterpret_cast<const std::uint8_t*>(after.data()) + 1976 + 1964), 1);
    // The flag went from 0 to 1, and in little-endian order that changes just its lowest byte.
    // Putting this one byte back must therefore make the two files equal.
    after[1976 + 1964] = before[1976 + 1964];  // only the deleted flag changed
    EXPECT_EQ(after, before);
}

// --- compaction drop rules -----------------------------------------------------------

enum class Box { Inbox, Outbox, Sent };

// One row of the drop table: the flags a record is written with and what compaction must do to it.
// The row's index also gives the message id, 1000 plus the index, so rows may be added at the end
// or in between without other changes. The sent and reply columns have an effect for the outbox
// alone.
struct DropCase {
    const char* name;
    Box box;
    int sent, reply, deleted, purged;
    bool kept;         // the record stays in the file
    bool filesRemain;  // its msg_<id>.* side files stay in the Messages folder
};

// Every side file a message may have (the two older list files included).
const char* const kSideFileEndings[] = {".rlst",    "_fs2.mlst", ".btwc", ".wc",
                                        ".vto5149", ".rm5418",   ".tlst", ".glst"};

// The inbox drops a record with either flag but leaves the side files. Sent items drop on either
// flag and take the files along. The outbox drops a record that was sent with reply 0 or 1, or
// that is both deleted and purged; in the second case the files go too, unless the message was
// accepted. One flag alone keeps an outbox record.
const DropCase kDropCases[] = {
    {"inbox live", Box::Inbox, 0, 0, 0, 0, true, true},
    {"inbox deleted", Box::Inbox, 0, 0, 1, 0, false, true},
    {"inbox purged only", Box::Inbox, 0, 0, 0, 1, false, true},
    {"inbox deleted and purged", Box::Inbox, 0, 0, 1, 1, false, true},
    {"outbox queued", Box::Outbox, 0, 0, 0, 0, true, true},
    {"outbox sent, reply 0", Box::Outbox, 1, 0, 0, 0, false, true},
    {"outbox sent, reply 1", Box::Outbox, 1, 1, 0, 0, false, true},
    {"outbox sent, refused with 2", Box::Outbox, 1, 2, 0, 0, true, true},
    {"outbox reply 0 but not sent", Box::Outbox, 0, 0, 0, 0, true, true},
    {"outbox in Deleted Items", Box::Outbox, 0, 0, 1, 0, true, true},
    {"outbox purged only", Box::Outbox, 0, 0, 0, 1, true, true},
    {"outbox deleted and purged", Box::Outbox, 0, 0, 1, 1, false, false},
    {"outbox deleted, purged, refused", Box::Outbox, 1, 5, 1, 1, false, false},
    // Its Sent Items row still uses the files.
    {"outbox deleted, purged, but accepted", Box::Outbox, 1, 0, 1, 1, false, true},
    {"sent live", Box::Sent, 0, 0, 0, 0, true, true},
    {"sent deleted", Box::Sent, 0, 0, 1, 0, false, false},
    {"sent purged only", Box::Sent, 0, 0, 0, 1, false, false},
    {"sent deleted and purged", Box::Sent, 0, 0, 1, 1, false, false},
};

// Turns a table row into the bytes to append, using the record type of its box.
Image ImageOf(const DropCase& c, std::int32_t id) {
    switch (c.box) {
        case Box::Inbox:
            return InboxImage(id, c.deleted, c.purged);
        case Box::Outbox:
            return OutboxImage(id, c.sent, c.reply, c.deleted, c.purged);
        case Box::Sent:
            return SentImage(id, c.deleted, c.purged);
    }
    return {};
}

// The file is owned through the base class pointer, so CFolderRecordFile needs a virtual
// destructor for this to be well defined.
std::unique_ptr<CFolderRecordFile> FileOf(Box box) {
    switch (box) {
        case Box::Inbox:
            return std::make_unique<CInboxFile>();
        case Box::Outbox:
            return std::make_unique<COutboxFile>();
        case Box::Sent:
            return std::make_unique<CSentboxFile>();
    }
    return nullptr;
}

const char* NameOf(Box box) {
    return box == Box::Inbox    ? CInboxFile::kFileName
           : box == Box::Outbox ? COutboxFile::kFileName
                                : CSentboxFile::kFileName;
}

// Casts back to the concrete class to reach that class's own Compact. The cast is unchecked: box
// must be the value FileOf was called with, otherwise the behaviour is undefined.
bool Compact(CFolderRecordFile& file, Box box, std::int32_t* total, std::int32_t* kept) {
    switch (box) {
        case Box::Inbox:
            return static_cast<CInboxFile&>(file).Compact(total, kept, true);
        case Box::Outbox:
            return static_cast<COutboxFile&>(file).Compact(total, kept, true);
        case Box::Sent:
            return static_cast<CSentboxFile&>(file).Compact(total, kept, true);
    }
    return false;
}

// Fills and compacts the three folder files one after the other in the same folder, then looks at
// the side files once at the end. Ids come from the index in the whole table, so no two boxes
// share a message and a missing side file can be traced to one row.
TEST_F(FolderFileTest, CompactionDropRulesAndTheSideFilesDroppedRecordsTakeAlong) {
    const fs::path messages = GetMessagesFolder(Folder());
    fs::create_directories(messages);
    // Ids by case index: 1000 + index. Every message has every side file.
    for (std::size_t i = 0; i < std::size(kDropCases); ++i)
        for (const char* ending : kSideFileEndings)
            dir.Write("Messages/msg_" + std::to_string(1000 + i) + ending, "x");
    // No record names message 99, so its file must survive. Compaction may delete files for the
    // records it drops, not whatever it finds without a record.
    dir.Write("Messages/msg_99.rlst", "a message in no folder file");

    for (Box box : {Box::Inbox, Box::Outbox, Box::Sent}) {
        auto file = FileOf(box);
        ASSERT_TRUE(file->Open(Folder(), NameOf(box)));
        std::int32_t expectedKept = 0, expectedTotal = 0;
        for (std::size_t i = 0; i < std::size(kDropCases); ++i) {
            if (kDropCases[i].box != box) continue;
            // The flags are written straight into the appended image, so the rules are tested on
            // the stored bytes without going through MarkDeleted.
            ASSERT_TRUE(file->AddRecord(ImageOf(kDropCases[i], 1000 + i).data(), nullptr));
            ++expectedTotal;
            expectedKept += kDropCases[i].kept ? 1 : 0;
        }
        // The table gives total 4 and kept 1 for the inbox, 10 and 5 for the outbox, and 4 and 1
        // for sent items.
        std::int32_t total = -1, kept = -1;
        ASSERT_TRUE(Compact(*file, box, &total, &kept)) << NameOf(box);
        // A successful Compact leaves the object closed, so a caller has to open the file again
        // before reading, as done below.
        EXPECT_FALSE(file->IsOpen());
        EXPECT_EQ(total, expectedTotal);
        EXPECT_EQ(kept, expectedKept);
        EXPECT_TRUE(fs::exists(dir / NameOf(box)));

        ASSERT_TRUE(file->Open(Folder(), NameOf(box)));
        EXPECT_EQ(file->GetRowCount(), kept);
        std::vector<std::int32_t> ids;
        // The record size differs between the boxes, so the buffer is sized through the base
        // class.
        Image image(file->GetRecordSize());
        for (bool ok = file->ReadFirstRecord(image.data(), nullptr); ok;
             ok = file->ReadNextRecord(image.data(), nullptr))
            ids.push_back(GetI32(image.data()));
        file->Close();
        for (std::size_t i = 0; i < std::size(kDropCases); ++i) {
            const DropCase& c = kDropCases[i];
            if (c.box != box) continue;
            // The counts alone would still match if the wrong record had been dropped, so each id
            // is looked up as well.
            const bool present = std::find(ids.begin(), ids.end(), 1000 + std::int32_t(i)) != ids.end();
            EXPECT_EQ(present, c.kept) << c.name;
        }
    }

    // Done after the last compaction, so that a later box deleting files of an earlier one would
    // show up. Of the 18 messages, 1011, 1012, 1015, 1016 and 1017 lose their eight files.
    for (std::size_t i = 0; i < std::size(kDropCases); ++i) {
        for (const char* ending : kSideFileEndings) {
            const fs::path side = messages / ("msg_" + std::to_string(1000 + i) + ending);
            EXPECT_EQ(fs::exists(side), kDropCases[i].filesRemain) << kDropCases[i].name << " " << ending;
        }
    }
    EXPECT_TRUE(fs::exists(messages / "msg_99.rlst"));
}

// The record to drop comes before the damaged one, so compaction has already met it when it fails.
// Side files may go only once the new folder file is complete; otherwise record 1 would stay in
// the file with its side files gone.
TEST_F(FolderFileTest, AFailedCompactionDeletesNoSideFiles) {
    fs::create_directories(GetMessagesFolder(Folder()));
    dir.Write("Messages/msg_1.rlst", "x");
    dir.Write("Messages/msg_1.wc", "xx");
    CSentboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CSentboxFile::kFileName));
    Image damaged = SentImage(2);
    damaged[1960] = 0;
    ASSERT_TRUE(file.AddRecord(SentImage(1, 1).data(), nullptr));  // would be dropped
    ASSERT_TRUE(file.AddRecord(damaged.data(), nullptr));
    ASSERT_TRUE(file.AddRecord(SentImage(3).data(), nullptr));
    const std::string before = ReadFile(file.GetName(true));

    EXPECT_FALSE(file.Compact(nullptr, nullptr, true));
    // The folder file must still stand under its own name with its old bytes, including the record
    // marked as deleted.
    EXPECT_EQ(ReadFile(dir / CSentboxFile::kFileName), before);
    EXPECT_TRUE(fs::exists(dir / "Messages/msg_1.rlst"));
    EXPECT_TRUE(fs::exists(dir / "Messages/msg_1.wc"));
}

TEST_F(FolderFileTest, CompactionKeepsRecordsByteIdentical) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    Image kept = OutboxImage(41);
    // Offset 1921 lies in the gap from 1920 to 1923 that no outbox field covers. Compaction has to
    // copy the raw image, because unpacking and packing into a fresh buffer would lose this byte.
    kept[1921] = 0x5A;  // a reserved byte written by some other program
    // Sent with reply 1, so this record is dropped and the kept one moves from 1976 to 0.
    ASSERT_TRUE(file.AddRecord(OutboxImage(40, 1, 1).data(), nullptr));
    ASSERT_TRUE(file.AddRecord(kept.data(), nullptr));
    ASSERT_TRUE(file.Compact(nullptr, nullptr, true));
    EXPECT_EQ(ReadFile(dir / COutboxFile::kFileName), std::string(kept.begin(), kept.end()));
    // The previous file remains as the .bak, while the working copy is gone after success.
    EXPECT_TRUE(fs::exists(dir / "outbox_fs2.bak"));
    EXPECT_FALSE(fs::exists(dir / "outboxcmp.dat"));
}

// Remembers the texts and step counts the progress display was shown with.
class ShownTexts final : public IProgressDisplay {
public:
    // Registers itself for its lifetime. The destructor has to take the pointer back, or the
    // global display would point to a destroyed object in later tests.
    ShownTexts() { SetProgressDisplay(this); }
    ~ShownTexts() override { SetProgressDisplay(nullptr); }
    void Show(const std::string& text, int steps) override {
        shown.push_back(text + " " + std::to_string(steps));
    }
    void Update(int, const std::string&) override {}
    void Close() override {}
    bool IsShown() const override { return false; }
    std::vector<std::string> shown;
};

TEST_F(FolderFileTest, EachCompactionShowsItsOwnProgressText) {
    // Declared before the files, so it is destroyed after them and stays registered while they
    // exist.
    ShownTexts progress;
    CInboxFile inbox;
    COutboxFile outbox;
    CSentboxFile sent;
    ASSERT_TRUE(inbox.Open(Folder(), CInboxFile::kFileName));
    ASSERT_TRUE(outbox.Open(Folder(), COutboxFile::kFileName));
    ASSERT_TRUE(sent.Open(Folder(), CSentboxFile::kFileName));
    ASSERT_TRUE(inbox.AddRecord(InboxImage(1).data(), nullptr));
    ASSERT_TRUE(outbox.AddRecord(OutboxImage(1).data(), nullptr));
    ASSERT_TRUE(outbox.AddRecord(OutboxImage(2).data(), nullptr));
    ASSERT_TRUE(inbox.Compact(nullptr, nullptr, false));
    ASSERT_TRUE(outbox.Compact(nullptr, nullptr, false));
    ASSERT_TRUE(sent.Compact(nullptr, nullptr, false));
    // The step count is the number of records: 1, 2 and 0. Compacting the empty Sent Items file
    // still succeeds and still shows its text.
    EXPECT_EQ(progress.shown, (std::vector<std::string>{"Compacting Inbox... 1", "Compacting Outbox... 2",
                                                        "Compacting Sent Items... 0"}));
    for (const char* copy : {"inboxcmp.dat", "outboxcmp.dat", "sentboxcmp.dat"})
        EXPECT_FALSE(fs::exists(dir / copy));
    // A backup is left for the empty file too.
    for (const char* bak : {"inbox_fs2.bak", "outbox_fs2.bak", "sentbox_fs2.bak"})
        EXPECT_TRUE(fs::exists(dir / bak));
}

}  // namespace
}  // namespace missivant
