// The per-message side files: golden record images, the limits of their fields,
// the shared double open of a recipient file, and the UTF-16 text file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "storage/BatchFile.h"
#include "storage/MessageBaseName.h"
#include "storage/MessageRecipientFile.h"
#include "storage/RecipientFile.h"
#include "storage/WideCharacterStorageFile.h"
#include "support/ByteImage.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::ByteImage;
using test::ReadFile;
using test::SameBytes;
using test::TempDir;

// Returns a view into the string's own buffer, so the string must outlive the pointer and stay
// unmodified while it is used. It allows a whole file to be compared one record at a time by
// adding record offsets.
const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// --- msg_<id>.rlst -----------------------------------------------------------------

TEST(RecipientRecordLayout, GoldenImageWithTheNumberCutTo19Bytes) {
    CRecipientRecord r;
    EXPECT_EQ(r.key, 0);
    EXPECT_EQ(r.status, -1);
    r.key = 1770090012;
    r.number = "+44 7700 900123 ext. 45";  // 23 bytes
    r.status = 0x0A0B0C0D;
    // The 36-byte image holds the key at 0, the number from 4, the status at 28 and the marker at
    // 32, with integers little-endian. The number has 24 bytes of room but keeps 19, so bytes 23
    // to 27 must be zero.
    ByteImage want(36, 0);
    want.Le32(0, 1770090012).Text(4, "+44 7700 900123 ext").Le32(28, 0x0A0B0C0D).Le32(32, 15769);
    EXPECT_TRUE(SameBytes(r.ToRecord(), want));

    // A long number once packed leaves nothing behind when a short one follows.
    r.number = "Grüße aus Köln €€";  // the 19-byte limit falls inside a character
    r.status = -1;
    ByteImage want2(36, 0);
    // The text up to and including the last space takes 18 bytes, since ü, ß and ö need two each.
    // The first € would fill bytes 19 to 21 and cross the limit, so it is dropped whole and 18
    // bytes remain. Status -1 is stored as 0xFFFFFFFF.
    want2.Le32(0, 1770090012).Text(4, "Grüße aus Köln ").Le32(28, 0xFFFFFFFFu).Le32(32, 15769);
    EXPECT_TRUE(SameBytes(r.ToRecord(), want2));

    // Reading the image back gives the shortened number, because the cut happens when packing and
    // can't be undone.
    CRecipientRecord back;
    back.FromRecord(want2.data());
    EXPECT_EQ(back.key, 1770090012);
    EXPECT_EQ(back.number, "Grüße aus Köln ");
    EXPECT_EQ(back.status, -1);
}

// Each test starts from a file of five recipients with keys 1000 to 1004, numbers ending in 0 to 4
// and the default status -1. A failed ASSERT in SetUp keeps the test body from running on a
// half-built file.
class RecipientFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This object is local, so it is gone before a test body opens the same file again.
        CRecipientFile file;
        ASSERT_TRUE(file.Open(Folder(), "msg_5.rlst"));
        for (int i = 0; i < 5; ++i) {
            CRecipientRecord r;
            r.key = 1000 + i;
            r.number = "+4477009001" + std::to_string(i);
            ASSERT_TRUE(file.AddRecipient(r));
        }
    }
    std::string Folder() const { return dir.path().string(); }
    TempDir dir;
};

TEST_F(RecipientFileTest, ReadsEveryRecipientWithItsPosition) {
    CRecipientFile file;
    ASSERT_TRUE(file.OpenExisting(Folder(), "msg_5.rlst"));
    CRecipientRecord r;
    std::vector<std::int32_t> positions;
    for (bool ok = file.ReadFirstRecipient(r); ok; ok = file.ReadNextRecipient(r)) {
        // The vector doubles as the record counter: its size before the push is the index of the
        // current record, so the third record must have key 1002.
        EXPECT_EQ(r.key, 1000 + static_cast<std::int32_t>(positions.size()));
        EXPECT_EQ(r.status, -1);
        positions.push_back(r.position);
    }
    // A position is the byte offset of the record, a multiple of the 36-byte record size.
    // UpdateRecipient later relies on it to find the record.
    EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 36, 72, 108, 144}));
}

TEST_F(RecipientFileTest, UpdateWithAnotherKeyChangesNothing) {
    CRecipientFile file;
    ASSERT_TRUE(file.OpenExisting(Folder(), "msg_5.rlst"));
    // The whole file is captured before the refused updates, so a stray write to any field or
    // record shows up in the final comparison.
    const std::string before = ReadFile(dir / "msg_5.rlst");
    CRecipientRecord r;
    // An update needs both a valid position and the key stored there. This guards against
    // overwriting another recipient through a stale position.
    r.key = 1001;  // record 1000 stands at 0
    r.position = 0;
    r.status = 3;
    EXPECT_FALSE(file.UpdateRecipient(r));
    r.position = 20;  // not a record start
    EXPECT_FALSE(file.UpdateRecipient(r));
    EXPECT_EQ(ReadFile(dir / "msg_5.rlst"), before);
}

TEST_F(RecipientFileTest, OpenedTwiceWithSharedAccessIsReadAndUpdatedInOnePass) {
    CRecipientFile reader;
    CRecipientFile writer;
    // The third argument asks for shared access. Both handles must pass it, because an open
    // without it is refused while either of them holds the file.
    ASSERT_TRUE(reader.OpenExisting(Folder(), "msg_5.rlst", true));
    ASSERT_TRUE(writer.OpenExisting(Folder(), "msg_5.rlst", true));
    CRecipientFile exclusive;
    EXPECT_FALSE(exclusive.OpenExisting(Folder(), "msg_5.rlst"));  // the shared holders keep it out

    // The delivery report names recipients 1 and 3 and the last one.
    const std::vector<std::string> reported = {"+44770090011", "+44770090013", "+44770090014"};
    int read = 0;
    CRecipientRecord r;
    for (bool ok = reader.ReadFirstRecipient(r); ok; ok = reader.ReadNextRecipient(r)) {
        ++read;
        if (std::find(reported.begin(), reported.end(), r.number) == reported.end()) continue;
        // The status is derived from the key so that a write to the wrong record is noticed: 1001
        // gives 101, 1003 gives 103 and 1004 gives 104.
        r.status = 100 + r.key % 10;
        // The record read through one handle carries the key and position that the other handle
        // needs for its update, so the writer does no search of its own.
        EXPECT_TRUE(writer.UpdateRecipient(r)) << r.number;
    }
    // Five reads show that updates through the second handle neither end the reader's pass early
    // nor make it repeat records.
    EXPECT_EQ(read, 5);
    // Both shared handles must be closed first, since the check below opens the file without
    // shared access.
    reader.Close();
    writer.Close();

    CRecipientFile check;
    ASSERT_TRUE(check.OpenExisting(Folder(), "msg_5.rlst"));
    std::vector<std::int32_t> statuses;
    for (bool ok = check.ReadFirstRecipient(r); ok; ok = check.ReadNextRecipient(r))
        statuses.push_back(r.status);
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{-1, 101, -1, 103, 104}));
}

TEST_F(RecipientFileTest, ReadingAMissingFileCreatesNothing) {
    CRecipientFile file;
    EXPECT_FALSE(file.OpenExisting(Folder(), "msg_6.rlst", true));
    EXPECT_FALSE(fs::exists(dir / "msg_6.rlst"));
}

// --- msg_<id>_fs2.mlst -------------------------------------------------------------

TEST(MessageRecipientFile, GoldenImagesOfTheFourKinds) {
    TempDir dir;
    CMessageRecipientFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "msg_7_fs2.mlst"));
    ASSERT_TRUE(file.AddContactRef(1, 1770090012));
    ASSERT_TRUE(file.AddGroupRef(2, 0x01020304));
    // The two leading bytes shift the five-byte groups so that the size limit falls inside a
    // character. Without them the cut could land on a boundary and prove less.
    std::string longRef = "xx";
    for (int i = 0; i < 100; ++i) longRef += "Ünï";  // 502 bytes
    ASSERT_TRUE(file.AddTextRef(3, longRef));
    ASSERT_TRUE(file.AddTextRef(4, "Outlook/Kontakte/Müller"));
    // A null image is refused, and the size check below confirms that the refusal added no fifth
    // record.
    std::uint8_t* none = nullptr;
    EXPECT_FALSE(file.AddRecord(none));
    file.Close();

    const std::string bytes = ReadFile(dir / "msg_7_fs2.mlst");
    // This has to be fatal: the comparisons below read 280 bytes at offsets up to 840, which would
    // run past a shorter buffer.
    ASSERT_EQ(bytes.size(), 4u * 280);
    // Two bytes plus 51 groups of five make 257. Byte 258 stays unused because the next character
    // needs two bytes.
    std::string cut = "xx";  // 258 bytes at most: the next "Ü" would end at byte 259
    for (int i = 0; i < 51; ++i) cut += "Ünï";
    // All four kinds share one 280-byte layout: kind at 0, contact id at 4, group id at 8, text
    // from 12 and marker at 276. Fields that a kind doesn't use must be zero.
    ByteImage contact(280, 0), group(280, 0), text(280, 0), outlook(280, 0);
    contact.Le32(0, 1).Le32(4, 1770090012).Le32(276, 15769);
    group.Le32(0, 2).Le32(8, 0x01020304).Le32(276, 15769);
    text.Le32(0, 3).Text(12, cut).Le32(276, 15769);
    outlook.Le32(0, 4).Text(12, "Outlook/Kontakte/Müller").Le32(276, 15769);
    EXPECT_TRUE(SameBytes(Bytes(bytes), contact));
    EXPECT_TRUE(SameBytes(Bytes(bytes) + 280, group));
    EXPECT_TRUE(SameBytes(Bytes(bytes) + 560, text));
    EXPECT_TRUE(SameBytes(Bytes(bytes) + 840, outlook));
    EXPECT_EQ(cut.size(), 257u);

    CMessageRecipientFile reader;
    ASSERT_TRUE(reader.OpenExisting(dir.path().string(), "msg_7_fs2.mlst"));
    CMessageRecipientRecord r;
    std::vector<CMessageRecipientRecord> all;
    for (bool ok = reader.ReadFirstRecord(r); ok; ok = reader.ReadNextRecord(r)) all.push_back(r);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].contactId, 1770090012);
    EXPECT_EQ(all[1].groupId, 0x01020304);
    EXPECT_EQ(all[2].kind, 3);
    EXPECT_EQ(all[2].text, cut);
    EXPECT_EQ(all[3].text, "Outlook/Kontakte/Müller");
}

TEST(MessageRecipientFile, AddRecordWritesTheMarkerIntoTheCallersImage) {
    TempDir dir;
    CMessageRecipientFile file;
    ASSERT_TRUE(file.Open(dir.path().string(), "msg_8_fs2.mlst"));
    ByteImage image(280, 0);
    image.Le32(0, 1).Le32(4, 42);
    // The image is passed without a marker and is modified in place, so callers must hand over a
    // writable buffer of the full 280 bytes.
    ASSERT_TRUE(file.AddRecord(image.data()));
    EXPECT_EQ(GetU32(image.data() + 276), 15769u);
    std::uint8_t back[280] = {};
    // Reading starts at the first record even though this same object has just appended one. The
    // failing next read then proves there is exactly one record.
    ASSERT_TRUE(file.ReadFirstRecord(back));
    EXPECT_FALSE(file.ReadNextRecord(back));
    std::uint8_t* none = nullptr;
    EXPECT_FALSE(file.ReadFirstRecord(none));
}

// --- msg_<id>.btwc -------------------------------------------------------------------

TEST(BatchEntryLayout, NarrowGoldenImage) {
    CBatchEntry e;
    e.number = "+44 7700 900123 4567 89";    // 23 bytes: 19 kept
    e.text = std::string(1021, 'a') + "€€";  // 1027 bytes: no "€" fits in 1023
    ByteImage want(1052, 0);
    // The number takes 21 bytes and the text starts right after it. The first € would end at byte
    // 1024, one past the limit, so 1021 bytes are kept and the rest up to the marker at 1048 stays
    // zero.
    want.Text(0, "+44 7700 900123 456").Text(21, std::string(1021, 'a')).Le32(1048, 15769);
    EXPECT_TRUE(SameBytes(e.ToRecord(), want));
    CBatchEntry back;
    back.FromRecord(want.data());
    EXPECT_EQ(back.number, "+44 7700 900123 456");
    EXPECT_EQ(back.text, std::string(1021, 'a'));
}

TEST(BatchEntryLayout, WideGoldenImageNeverSplitsASurrogatePair) {
    CBatchEntryW e;
    e.number = u"+447700900123";
    std::u16string text(1022, u'b');
    text += u"\U0001F600";  // a pair at units 1022-1023: only 1023 units fit
    e.text = text;
    ByteImage want(2096, 0);
    // Offsets count bytes while limits count 16-bit units: 21 units of number put the text at byte
    // 42. Keeping 1023 units would store half of the pair, so 1022 are kept.
    want.Wide(0, u"+447700900123").Wide(42, std::u16string(1022, u'b')).Le32(2092, 15769);
    EXPECT_TRUE(SameBytes(e.ToRecord(), want));

    // The same entry is packed again with a much shorter text, so remains of the 1022 units from
    // before would show in the image.
    e.number = u"12345678901234567890123";  // 23 units: 19 kept
    e.text = u"Grüße €";
    ByteImage want2(2096, 0);
    want2.Wide(0, u"1234567890123456789").Wide(42, u"Grüße €").Le32(2092, 15769);
    EXPECT_TRUE(SameBytes(e.ToRecord(), want2));
    CBatchEntryW back;
    back.FromRecord(want2.data());
    EXPECT_EQ(back.number, u"1234567890123456789");
    EXPECT_EQ(back.text, u"Grüße €");
}

TEST(BatchFile, EachFormReadsOnlyItsOwnEntries) {
    TempDir dir;
    const std::string folder = dir.path().string();
    {
        // The inner scope ends the writing objects before the same files are reopened for reading.
        CBatchFile narrow, wide;
        ASSERT_TRUE(narrow.Open(folder, "msg_1.btwc"));
        ASSERT_TRUE(wide.Open(folder, "msg_2.btwc"));
        for (int i = 0; i < 3; ++i) {
            CBatchEntry n;
            n.number = "+4477009001" + std::to_string(i);
            n.text = "Hallo Jürgen " + std::to_string(i);
            ASSERT_TRUE(narrow.AddEntry(n));
            CBatchEntryW w;
            // Adding an int to a char16_t yields an int, hence the cast back to a single UTF-16
            // digit.
            w.number = u"+4477009002" + std::u16string(1, char16_t(u'0' + i));
            w.text = u"Grüße " + std::u16string(1, char16_t(u'0' + i));
            ASSERT_TRUE(wide.AddEntryW(w));
        }
    }
    CBatchFile narrow, wide;
    ASSERT_TRUE(narrow.OpenExisting(folder, "msg_1.btwc"));
    ASSERT_TRUE(wide.OpenExisting(folder, "msg_2.btwc"));
    CBatchEntry n;
    CBatchEntryW w;
    // Asking for the wrong form fails on the first read, and the loops below show that this leaves
    // the file readable in its own form.
    EXPECT_FALSE(narrow.ReadFirstEntryW(w));
    EXPECT_FALSE(wide.ReadFirstEntry(n));
    int count = 0;
    for (bool ok = narrow.ReadFirstEntry(n); ok; ok = narrow.ReadNextEntry(n)) {
        EXPECT_EQ(n.text, "Hallo Jürgen " + std::to_string(count));
        ++count;
    }
    // The count is checked separately because a loop that never ran would otherwise pass.
    EXPECT_EQ(count, 3);
    count = 0;
    for (bool ok = wide.ReadFirstEntryW(w); ok; ok = wide.ReadNextEntryW(w)) {
        EXPECT_EQ(w.text, u"Grüße " + std::u16string(1, char16_t(u'0' + count)));
        ++count;
    }
    EXPECT_EQ(count, 3);
}

// --- msg_<id>.wc ---------------------------------------------------------------------

TEST(WideCharacterStorageFile, IsRawUtf16LeAndRewrittenFromTheStart) {
    TempDir dir;
    const std::string folder = dir.path().string();
    // The longer text goes first so that a second write which didn't shorten the file would leave
    // a visible tail.
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(folder, "msg_3.wc", u"Grüße, Zoë! \U0001F600 and more"));
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(folder, "msg_3.wc", u"Hé€"));  // saved again, shorter
    // Three characters give exactly six bytes, low byte first, with neither a byte order mark nor
    // a terminator. The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(ReadFile(dir / "msg_3.wc"), std::string("H\0\xE9\0\xAC\x20", 6));
    std::u16string text;
    EXPECT_EQ(CWideCharacterStorageFile::ReadText(folder, "msg_3.wc", text),
              CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_EQ(text, u"Hé€");
}

TEST(WideCharacterStorageFile, ReadingAMissingFileSaysSoAndCreatesNothing) {
    TempDir dir;
    // The text starts non-empty to prove that a failed read clears it instead of leaving the old
    // content to the caller.
    std::u16string text = u"stale";
    EXPECT_EQ(CWideCharacterStorageFile::ReadText(dir.path().string(), "msg_4.wc", text),
              CWideCharacterStorageFile::ReadResult::NoFile);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(fs::exists(dir / "msg_4.wc"));
}

TEST(WideCharacterStorageFile, AnOddSizedFileIsUnreadableAndAnEmptyOneEmpty) {
    TempDir dir;
    // Three bytes can't be split into two-byte units, so the file is reported as unreadable
    // instead of losing its last byte silently.
    dir.Write("msg_5.wc", std::string("a\0b", 3));
    dir.Write("msg_6.wc", "");
    std::u16string text;
    EXPECT_EQ(CWideCharacterStorageFile::ReadText(dir.path().string(), "msg_5.wc", text),
              CWideCharacterStorageFile::ReadResult::Unreadable);
    // Zero bytes are a valid text of no units, which callers can tell apart from a missing file by
    // the result.
    EXPECT_EQ(CWideCharacterStorageFile::ReadText(dir.path().string(), "msg_6.wc", text),
              CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_TRUE(text.empty());
}

TEST(WideCharacterStorageFile, ReadsWhileAnotherOpenHoldsTheFileExclusively) {
    TempDir dir;
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(dir.path().string(), "msg_7.wc", u"Zoë"));
    CISAMFile holder;
    // Opened without shared access, this would keep out a second open of the kind used for the
    // recipient files. ReadText must still get through.
    ASSERT_TRUE(holder.OpenExisting(dir.path().string(), "msg_7.wc"));
    std::u16string text;
    EXPECT_EQ(CWideCharacterStorageFile::ReadText(dir.path().string(), "msg_7.wc", text),
              CWideCharacterStorageFile::ReadResult::Ok);
    EXPECT_EQ(text, u"Zoë");
}

// --- base names ----------------------------------------------------------------------

TEST(MessageBaseName, OnlyMsgAndDigitsAreAccepted) {
    // A valid name is the lower-case prefix followed by at least one digit and nothing else.
    // Signs, spaces, extensions and path parts are refused before, after or between the digits.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"msg_1", true},    {"msg_1999986400", true}, {"msg_", false},
                 {"msg_12a", false}, {"msg_1/../../x", false}, {"../msg_1", false},
                 {"MSG_1", false},   {"msg_-1", false},        {"msg_1.rlst", false},
                 {"", false},        {"msg_1 ", false}};
    for (const auto& c : cases) EXPECT_EQ(IsMessageBaseName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace missivant
