// The message rows: their record images, unpack rules, UTF-16 text on demand,
// and the folder files' row operations on real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "platform/Bytes.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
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

// A folder file accepts only rows of its own record size.
template <class File, class Row>
constexpr bool kAccepts = requires(File& f, Row& r) {
    // Never run; the requires clause asks only whether the call compiles, so a row of another
    // folder makes the constant false instead of breaking the build. The checks below therefore
    // need no file.
    f.ReadFirstRow(r);
};
static_assert(kAccepts<CInboxFile, CInboxRow>);
static_assert(kAccepts<COutboxFile, COutboxRow>);
static_assert(kAccepts<CSentboxFile, CSentboxRow>);
static_assert(!kAccepts<CInboxFile, COutboxRow>);
static_assert(!kAccepts<COutboxFile, CSentboxRow>);
static_assert(!kAccepts<CSentboxFile, CInboxRow>);

// Fills the fields with values that differ from a new row's, so one lost in packing or unpacking
// shows. optionBits is 3, which contains bit 2, and so agrees with signatureFlag 1: unpacking
// takes that flag from the bit, and with the bit clear the flag would come back as 0.
COutboxRow FullOutboxRow() {
    COutboxRow r;
    r.messageId = 149510;
    // The top bit is set and the four bytes differ, so a dropped byte cannot pass the round trip.
    r.serverMessageId = 0xF1F2F3F4u;
    r.timeStamp = 1700000000;
    r.messageText = "Grüße aus Köln €";
    r.deletedFlag = 1;
    r.purgedFlag = 1;
    r.sideFileFlag = 1;
    r.attachedRichPageId = 77;
    r.optionBits = 3;
    r.recipientsText = "Zoë; +447700900123";
    r.batchFlag = 1;
    r.fileBaseName = "msg_149510";
    r.draftFlag = 1;
    r.groupsText = "Família";
    r.attemptCount = 2;
    r.sentFlag = 1;
    r.lastHttpStatus = 200;
    r.serviceReplyCode = 1;
    r.scheduledFlag = 1;
    r.scheduledTime = 1700003600;
    r.senderId = "Bäckerei";
    // Recipient count, attempt count and rich page id stand side by side in the record at 1928,
    // 1932 and 1936. Their values 12, 2 and 77 differ so that two of them cannot change places
    // unnoticed.
    r.recipientCount = 12;
    // This option and the next are not in the outbox record. They are set so that the tests can
    // tell what a pack and unpack drops from what Reset leaves in place.
    r.allowConcatenation = 1;
    r.maximumPartCount = 6;
    r.messageClass = 1;
    r.signatureText = "— Zoë";
    r.signatureFlag = 1;
    r.reservedValue = 9;
    return r;
}

// Pins the sizes of the three images and the place of the marker 15769 that PackRecord writes. The
// outbox row is the one whose new image also holds a field value, the default class 2 at offset 8.
TEST(MessageRows, NewRowsArePackedIntoZeroedImages) {
    CInboxRow in;
    COutboxRow out;
    CSentboxRow sent;
    EXPECT_EQ(out.messageClass, 2);
    EXPECT_TRUE(SameBytes(in.PackRecord(), ByteImage(1368, 0).Le32(1364, 15769)));
    EXPECT_TRUE(SameBytes(out.PackRecord(), ByteImage(1976, 0).Le32(8, 2).Le32(1972, 15769)));
    // Here the marker does not come last: 1968 - 1960 = 8, so four bytes of padding follow it. In
    // the other two records it fills the last four bytes.
    EXPECT_TRUE(SameBytes(sent.PackRecord(), ByteImage(1968, 0).Le32(1960, 15769)));
}

TEST(MessageRows, RowsPackExactlyAsTheirRecordCodecs) {
    const COutboxRow out = FullOutboxRow();
    // PackRecord writes into the image the row itself holds, so it runs on a copy and the constant
    // row stays as the source for the codec.
    COutboxRow copy = out;
    // Zeroed like the image of a row that was never packed, so bytes that neither side writes
    // compare equal.
    ByteImage want(1976, 0);
    out.ToRecord().Pack(want.data());
    EXPECT_TRUE(SameBytes(copy.PackRecord(), want));
    // A few fields at literal offsets, so the row cannot pass by mapping fields crosswise.
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 0), 149510);
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 1928), 12);   // recipient count
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 1932), 2);    // attempt count
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 1936), 77);   // attached rich page
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 1912), 200);  // last HTTP status
    EXPECT_EQ(GetI32(copy.GetRecordImage() + 12), 9);      // reserved value

    // Unlike the outbox record, the sent record stores allowConcatenation and maximumPartCount, so
    // both are set here and expected in the image.
    CSentboxRow sent;
    sent.messageId = 5;
    sent.httpStatus = 200;
    sent.serviceReplyCode = 1;
    sent.statusSummaryCode = 4;
    sent.recipientCount = 3;
    sent.nextStatusCheckTime = 1700000045;
    sent.allowConcatenation = 1;
    sent.maximumPartCount = 4;
    sent.sideFileFlag = 1;
    const std::uint8_t* image = sent.PackRecord();
    EXPECT_EQ(GetI32(image + 1912), 200);
    EXPECT_EQ(GetI32(image + 1916), 1);
    EXPECT_EQ(GetI32(image + 1920), 4);
    EXPECT_EQ(GetI32(image + 1924), 3);
    // An eight-byte value from 1904 through 1911, ending right where the HTTP status starts at
    // 1912.
    EXPECT_EQ(GetI64(image + 1904), 1700000045);
    EXPECT_EQ(GetI32(image + 1932), 1);
    EXPECT_EQ(GetI32(image + 1936), 1);
    EXPECT_EQ(GetI32(image + 1948), 4);
    EXPECT_EQ(GetU32(image + 1960), 15769u);
    EXPECT_EQ(GetU32(image + 1964), 0u);  // padding

    CInboxRow in;
    in.messageId = 8;
    in.senderNumber = "+447700900123";
    in.receivingNumber = "88600";
    in.readFlag = 1;
    in.encoding = 16;
    image = in.PackRecord();
    // Read as C strings, so the two checks also need a NUL behind each number inside the record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 1062)), "+447700900123");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 1041)), "88600");
    EXPECT_EQ(GetI32(image + 1352), 1);
    EXPECT_EQ(GetI32(image + 1344), 16);
}

// Packs a full row and unpacks the image into a new one. The row under test gets its values from
// the image alone, so a field that comes back unequal was lost in one of the two steps.
TEST(MessageRows, OutboxRoundTripGivesEveryStoredFieldBack) {
    COutboxRow source = FullOutboxRow();
    // The position says where a record stands in its file and is not part of the record. It is set
    // so that the last check can show that it does not travel with the image.
    source.recordPosition = 1976;
    COutboxRow back;
    back.UnpackRecord(source.PackRecord());
    EXPECT_EQ(back.messageId, source.messageId);
    EXPECT_EQ(back.serverMessageId, source.serverMessageId);
    EXPECT_EQ(back.timeStamp, source.timeStamp);
    EXPECT_EQ(back.messageText, source.messageText);
    EXPECT_EQ(back.deletedFlag, 1);
    EXPECT_EQ(back.purgedFlag, 1);
    EXPECT_EQ(back.sideFileFlag, 1);
    EXPECT_EQ(back.attachedRichPageId, 77);
    EXPECT_EQ(back.optionBits, 3u);
    EXPECT_EQ(back.recipientsText, source.recipientsText);
    EXPECT_EQ(back.batchFlag, 1);
    EXPECT_EQ(back.fileBaseName, "msg_149510");
    EXPECT_EQ(back.draftFlag, 1);
    EXPECT_EQ(back.groupsText, source.groupsText);
    EXPECT_EQ(back.attemptCount, 2);
    EXPECT_EQ(back.sentFlag, 1);
    EXPECT_EQ(back.lastHttpStatus, 200);
    EXPECT_EQ(back.serviceReplyCode, 1);
    EXPECT_EQ(back.scheduledFlag, 1);
    EXPECT_EQ(back.scheduledTime, source.scheduledTime);
    EXPECT_EQ(back.senderId, "Bäckerei");
    EXPECT_EQ(back.recipientCount, 12);
    EXPECT_EQ(back.messageClass, 1);
    EXPECT_EQ(back.signatureText, source.signatureText);
    EXPECT_EQ(back.signatureFlag, 1);
    EXPECT_EQ(back.reservedValue, 9);
    // Not stored:
    EXPECT_EQ(back.allowConcatenation, 0);
    EXPECT_EQ(back.maximumPartCount, 0);
    EXPECT_EQ(back.recordPosition, 0);
}

// The source never sets signatureFlag, so a 1 for bits 2 and 3 must come from the option bits. The
// target starts with the flag at 1, so for bits 0 and 1 unpacking has to clear it rather than
// leave it alone.
TEST(MessageRows, TheSignatureFlagFollowsOptionBitTwo) {
    for (std::uint32_t bits : {0u, 1u, 2u, 3u}) {
        COutboxRow source;
        source.optionBits = bits;
        COutboxRow back;
        back.signatureFlag = 1;
        back.UnpackRecord(source.PackRecord());
        EXPECT_EQ(back.signatureFlag, (bits & 2) ? 1 : 0) << bits;
    }
}

// Reset puts the stored fields and the position back to their defaults, which for the class is 2
// and not 0. It does not touch unicodeFlag, the held UTF-16 text or allowConcatenation, so code
// that reuses a row after Reset alone still carries these from the message before.
TEST(MessageRows, UnpackKeepsUnstoredFieldsAndResetClearsTheStoredOnes) {
    COutboxRow row = FullOutboxRow();
    ASSERT_TRUE(row.SetUnicodeText(u"Zoë"));
    row.unicodeFlag = 1;
    row.Reset();
    EXPECT_EQ(row.messageId, 0);
    EXPECT_TRUE(row.messageText.empty());
    EXPECT_EQ(row.messageClass, 2);
    EXPECT_EQ(row.signatureFlag, 0);
    EXPECT_EQ(row.recordPosition, 0);
    // The class 2 and the marker reach the image with PackRecord, so after Reset offsets 8 and
    // 1972 hold zero as well.
    EXPECT_TRUE(SameBytes(row.GetRecordImage(), ByteImage(1976, 0)));
    // Left as they were:
    EXPECT_EQ(row.unicodeFlag, 1);
    ASSERT_NE(row.HeldUnicodeText(), nullptr);
    EXPECT_EQ(*row.HeldUnicodeText(), u"Zoë");
    EXPECT_EQ(row.allowConcatenation, 1);
}

// The length counts bytes, not characters, and must be even and at least 2. A null pointer is
// refused even with a good length.
TEST(MessageRows, SetUnicodeTextRefusesOddAndShortLengths) {
    CSentboxRow row;
    // Little-endian UTF-16 for Z and ë plus one spare byte, so that lengths 3 and 5 stay inside
    // the array. The cast is needed because 0xEB does not fit a signed char, and braces forbid
    // narrowing.
    const char bytes[] = {'Z', 0, static_cast<char>(0xEB), 0, 0};
    EXPECT_FALSE(row.SetUnicodeText(bytes, 1));
    EXPECT_FALSE(row.SetUnicodeText(bytes, 3));
    EXPECT_FALSE(row.SetUnicodeText(nullptr, 2));
    EXPECT_EQ(row.GetUnicodeTextLength(), 0u);
    ASSERT_TRUE(row.SetUnicodeText(bytes, 2));
    EXPECT_EQ(*row.HeldUnicodeText(), u"Z");
    ASSERT_TRUE(row.SetUnicodeText(bytes, 4));
    EXPECT_EQ(*row.HeldUnicodeText(), u"Zë");
    // Again in bytes: two code units make 4.
    EXPECT_EQ(row.GetUnicodeTextLength(), 4u);
    EXPECT_FALSE(row.SetUnicodeText(bytes, 5));
    EXPECT_EQ(*row.HeldUnicodeText(), u"Zë");  // a refused text leaves the held one
}

// If the copy shared the text with its source, setting "second" on a would change b too.
TEST(MessageRows, CopiesOwnTheirOwnUtf16Text) {
    COutboxRow a;
    ASSERT_TRUE(a.SetUnicodeText(u"first"));
    COutboxRow b = a;
    ASSERT_TRUE(a.SetUnicodeText(u"second"));
    EXPECT_EQ(*b.HeldUnicodeText(), u"first");
    // Through a base reference the base class's own assignment is chosen, so that one must copy
    // the UTF-16 text as well.
    CMessageRowBase& base = b;
    base = a;
    EXPECT_EQ(*b.HeldUnicodeText(), u"second");
}

class SideFileText : public ::testing::Test {
protected:
    // The folder is made up front because the tests write side files into it. GetUnicodeText is
    // given the data folder, not this one, and has to find the messages folder below it by itself.
    void SetUp() override { fs::create_directories(GetMessagesFolder(DataFolder())); }
    std::string DataFolder() const { return dir.path().string(); }
    std::string Messages() const { return GetMessagesFolder(DataFolder()); }
    TempDir dir;
};

// The path comes from the message id alone: id 42 gives msg_42.wc in the messages folder. The base
// name in the row points elsewhere, and the text is still found.
TEST_F(SideFileText, IsLoadedOnDemandFromTheMessagesIdFile) {
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(Messages(), "msg_42.wc", u"Привет, Zoë"));
    COutboxRow row;
    row.messageId = 42;
    row.fileBaseName = "../../elsewhere";  // a damaged base name is never used for the path
    row.sideFileFlag = 1;
    const std::u16string* text = row.GetUnicodeText(DataFolder());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, u"Привет, Zoë");
    // Eleven UTF-16 code units of two bytes each.
    EXPECT_EQ(row.GetUnicodeTextLength(), 22u);
}

// The file for id 43 is there under the right name, so the null result shows that the flag, not
// the file, decides whether a side file is looked for.
TEST_F(SideFileText, WithoutTheSideFileFlagNothingIsRead) {
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(Messages(), "msg_43.wc", u"text"));
    CSentboxRow row;
    row.messageId = 43;
    EXPECT_EQ(row.GetUnicodeText(DataFolder()), nullptr);
}

// Three files without usable text: missing, empty, and three bytes long, which cannot be whole
// UTF-16 units. The result is a null pointer in each case, so a caller need not tell an empty text
// from a missing one.
TEST_F(SideFileText, AMissingOrEmptyFileGivesNoTextAndCreatesNothing) {
    CSentboxRow row;
    row.messageId = 44;
    row.sideFileFlag = 1;
    EXPECT_EQ(row.GetUnicodeText(DataFolder()), nullptr);
    // Asking for the text must not leave an empty file behind, as an open that creates would.
    EXPECT_FALSE(fs::exists(fs::path(Messages()) / "msg_44.wc"));
    dir.Write("Messages/msg_44.wc", "");
    EXPECT_EQ(row.GetUnicodeText(DataFolder()), nullptr);
    dir.Write("Messages/msg_44.wc", "abc");  // odd size
    EXPECT_EQ(row.GetUnicodeText(DataFolder()), nullptr);
}

TEST_F(SideFileText, IsReadWhileTheFileIsHeldExclusively) {
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(Messages(), "msg_45.wc", u"held"));
    // Stays open until the test ends, so the read below takes place while the file is held.
    CISAMFile holder;
    ASSERT_TRUE(holder.OpenExisting(Messages(), "msg_45.wc"));
    COutboxRow row;
    row.messageId = 45;
    row.sideFileFlag = 1;
    ASSERT_NE(row.GetUnicodeText(DataFolder()), nullptr);
    // The loaded text stays with the row and can be had again without naming a folder.
    EXPECT_EQ(*row.HeldUnicodeText(), u"held");
}

// An inbox row makes its UTF-16 text from its own messageText, not from a side file, and does so
// for encoding 16 but not for 8. Success sets unicodeFlag and clears sideFileFlag; without a text
// unicodeFlag stays 0.
TEST(InboxRowText, DerivedFromUtf8OnlyForEncoding16) {
    CInboxRow row;
    row.messageText = "Grüße €";
    row.encoding = 8;
    row.sideFileFlag = 1;
    // The folder does not exist, so a text returned in this test can come from messageText alone.
    EXPECT_EQ(row.GetUnicodeText("/nonexistent"), nullptr);
    EXPECT_EQ(row.unicodeFlag, 0);
    row.encoding = 16;
    const std::u16string* text = row.GetUnicodeText("/nonexistent");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, u"Grüße €");
    EXPECT_EQ(row.unicodeFlag, 1);
    EXPECT_EQ(row.sideFileFlag, 0);

    // Encoding 16 with an empty message gives a null pointer, not an empty string.
    CInboxRow empty;
    empty.encoding = 16;
    EXPECT_EQ(empty.GetUnicodeText({}), nullptr);
    EXPECT_EQ(empty.unicodeFlag, 0);
}

// --- row operations of the folder files ------------------------------------------------

class FolderRows : public ::testing::Test {
protected:
    std::string Folder() const { return dir.path().string(); }
    TempDir dir;
};

// The first message has encoding 16 and leaves a derived text and unicodeFlag 1 in the row.
// Reading the second into the same row must drop both, or message 2 would appear with the text of
// message 1.
TEST_F(FolderRows, AReusedRowNeverCarriesTheTextOfTheMessageReadBefore) {
    CInboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CInboxFile::kFileName));
    CInboxRow unicode, plain;
    unicode.messageId = 1;
    unicode.messageText = "Привет";
    unicode.encoding = 16;
    plain.messageId = 2;
    plain.messageText = "plain";
    plain.encoding = 7;
    ASSERT_TRUE(file.AddRow(unicode));
    ASSERT_TRUE(file.AddRow(plain));

    CInboxRow row;
    ASSERT_TRUE(file.ReadFirstRow(row));
    ASSERT_NE(row.GetUnicodeText({}), nullptr);
    EXPECT_EQ(row.unicodeFlag, 1);
    ASSERT_TRUE(file.ReadNextRow(row));
    EXPECT_EQ(row.messageId, 2);
    EXPECT_EQ(row.HeldUnicodeText(), nullptr);
    EXPECT_EQ(row.unicodeFlag, 0);
    EXPECT_EQ(row.GetUnicodeText({}), nullptr);
}

// Every field of a row object set, stored or not, so that a read into it shows any
// field the read fails to renew.
template <class Row>
void MakeStale(Row& r) {
    // Much longer than the texts in the records, so a read that replaced just the beginning would
    // leave a tail of x behind.
    r.messageText = std::string(300, 'x');
    r.messageId = 999;
    r.timeStamp = 1234567;
    r.serverMessageId = 4321;
    r.deletedFlag = 1;
    r.recordPosition = 99999;
    r.purgedFlag = 1;
    r.sideFileFlag = 1;
    r.unicodeFlag = 1;
    r.attachedRichPageId = 5;
    r.optionBits = 3;
    // A failed ASSERT leaves this helper only, not the test that called it, and is allowed here
    // because the function returns void.
    ASSERT_TRUE(r.SetUnicodeText(u"stale"));
    if constexpr (std::is_same_v<Row, COutboxRow>) {
        // Assigning the full row below replaces the whole object, including the held text, the
        // position and unicodeFlag, none of which FullOutboxRow sets. The text is saved first and
        // all three are put back afterwards.
        const std::u16string text = *r.HeldUnicodeText();
        static_cast<COutboxRow&>(r) = FullOutboxRow();
        r.recordPosition = 99999;
        r.unicodeFlag = 1;
        ASSERT_TRUE(r.SetUnicodeText(text));
    } else if constexpr (std::is_same_v<Row, CInboxRow>) {
        r.senderNumber = "+447700900999";
        r.receivingNumber = "88600";
        r.readFlag = 1;
        r.encoding = 16;
        r.reservedValue = 3;
    } else {
        r.httpStatus = 500;
        r.serviceReplyCode = 7;
        r.statusSummaryCode = 9;
        r.messageClass = 1;
        r.scheduledTime = 77;
        r.fileBaseName = "msg_999";
        r.recipientsText = "+447700900999";
        r.groupsText = "Family";
        r.reservedText = "kept";
        r.recipientCount = 4;
        r.nextStatusCheckTime = 88;
        r.scheduledFlag = 1;
        r.allowConcatenation = 1;
        r.maximumPartCount = 3;
    }
}

// `row` equals `fresh` (a new row object that read the same record) in every field.
template <class Row>
void ExpectSameAsFreshRow(Row& row, Row& fresh) {
    // Keeps its own copy of the image made from the fresh row. Comparing whole images also covers
    // reserved bytes and padding, which the field checks below cannot see.
    ByteImage stored(Row::kRecordSize, 0);
    std::memcpy(stored.data(), fresh.PackRecord(), Row::kRecordSize);
    EXPECT_TRUE(SameBytes(row.PackRecord(), stored));  // every stored field
    EXPECT_EQ(row.messageText, fresh.messageText);
    EXPECT_EQ(row.messageId, fresh.messageId);
    EXPECT_EQ(row.timeStamp, fresh.timeStamp);
    EXPECT_EQ(row.serverMessageId, fresh.serverMessageId);
    EXPECT_EQ(row.deletedFlag, fresh.deletedFlag);
    EXPECT_EQ(row.recordPosition, fresh.recordPosition);
    EXPECT_EQ(row.purgedFlag, fresh.purgedFlag);
    EXPECT_EQ(row.sideFileFlag, fresh.sideFileFlag);
    // Compared with 0 and null rather than with the fresh row: a read by itself derives or loads
    // no UTF-16 text.
    EXPECT_EQ(row.unicodeFlag, 0);
    EXPECT_EQ(row.attachedRichPageId, fresh.attachedRichPageId);
    EXPECT_EQ(row.optionBits, fresh.optionBits);
    EXPECT_EQ(row.HeldUnicodeText(), nullptr);
    if constexpr (std::is_same_v<Row, COutboxRow>) {
        // The outbox record has no place for these two, so a read must set them to 0. The sent row
        // stores them and is compared with the fresh row instead.
        EXPECT_EQ(row.allowConcatenation, 0);
        EXPECT_EQ(row.maximumPartCount, 0);
        EXPECT_EQ(row.signatureFlag, fresh.signatureFlag);
        EXPECT_EQ(row.messageClass, fresh.messageClass);
        EXPECT_EQ(row.signatureText, fresh.signatureText);
        EXPECT_EQ(row.senderId, fresh.senderId);
    } else if constexpr (std::is_same_v<Row, CInboxRow>) {
        EXPECT_EQ(row.senderNumber, fresh.senderNumber);
        EXPECT_EQ(row.encoding, fresh.encoding);
    } else {
        EXPECT_EQ(row.allowConcatenation, fresh.allowConcatenation);
        EXPECT_EQ(row.maximumPartCount, fresh.maximumPartCount);
        EXPECT_EQ(row.reservedText, fresh.reservedText);
    }
}

// A read or a reload into a row object that held another message gives the same row
// as a new row object would: nothing of the message before survives.
template <class File, class Row>
void ExpectReadsRenewEveryField(const std::string& folder) {
    // Covers the three ways a row is filled from the file, ReadFirstRow, ReadNextRow and
    // ReloadRow, each starting from a row full of another message's values. Record 7 stands at
    // position 0 and record 8 one record size further.
    File file;
    ASSERT_TRUE(file.Open(folder, File::kFileName));
    Row first, second;
    first.messageId = 7;
    first.messageText = "short";
    second.messageId = 8;
    second.messageText = "two";
    ASSERT_TRUE(file.AddRow(first));
    ASSERT_TRUE(file.AddRow(second));

    Row fresh, row;
    ASSERT_TRUE(file.ReadFirstRow(fresh));
    MakeStale(row);
    ASSERT_TRUE(file.ReadFirstRow(row));
    ExpectSameAsFreshRow(row, fresh);

    Row freshNext;
    // ReadNextRow continues a walk, so the first record has to be read before the second can be
    // had.
    ASSERT_TRUE(file.ReadFirstRow(freshNext));
    ASSERT_TRUE(file.ReadNextRow(freshNext));
    MakeStale(row);
    ASSERT_TRUE(file.ReadFirstRow(row));
    // Set between the two reads, so it is ReadNextRow itself that has to drop the held text.
    ASSERT_TRUE(row.SetUnicodeText(u"held"));
    ASSERT_TRUE(file.ReadNextRow(row));
    ExpectSameAsFreshRow(row, freshNext);

    MakeStale(row);
    // Id and position are what ReloadRow goes by, so these two must be right while the rest of the
    // row stays stale.
    row.messageId = 8;
    row.recordPosition = static_cast<std::int32_t>(Row::kRecordSize);
    ASSERT_TRUE(file.ReloadRow(row));
    ExpectSameAsFreshRow(row, freshNext);
}

TEST_F(FolderRows, ReadsAndReloadsRenewEveryFieldOfAReusedRow) {
    {
        // The checks sit in shared templates, so without the trace a failure would not say which
        // folder it belongs to. The three files can share one directory because each opens under
        // its own kFileName.
        SCOPED_TRACE("inbox");
        ExpectReadsRenewEveryField<CInboxFile, CInboxRow>(Folder());
    }
    {
        SCOPED_TRACE("outbox");
        ExpectReadsRenewEveryField<COutboxFile, COutboxRow>(Folder());
    }
    {
        SCOPED_TRACE("sent");
        ExpectReadsRenewEveryField<CSentboxFile, CSentboxRow>(Folder());
    }
}

// Message 11 has a side file and message 12 is flagged for one that does not exist. After the
// second read the row must give no text, not the "eleven" it loaded for the message before.
TEST_F(FolderRows, AReusedOutboxRowLoadsEachMessagesOwnSideFile) {
    fs::create_directories(GetMessagesFolder(Folder()));
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(GetMessagesFolder(Folder()), "msg_11.wc", u"eleven"));
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    COutboxRow a, b;
    a.messageId = 11;
    a.sideFileFlag = 1;
    a.allowConcatenation = 1;
    b.messageId = 12;
    b.sideFileFlag = 1;  // its side file is missing
    ASSERT_TRUE(file.AddRow(a));
    ASSERT_TRUE(file.AddRow(b));

    COutboxRow row;
    ASSERT_TRUE(file.ReadFirstRow(row));
    ASSERT_NE(row.GetUnicodeText(Folder()), nullptr);
    // Reading has just set this to 0, although row a was added with 1, since the record does not
    // store it. It is set again by hand so that the next read has something to clear.
    row.allowConcatenation = 1;
    ASSERT_TRUE(file.ReadNextRow(row));
    EXPECT_EQ(row.GetUnicodeText(Folder()), nullptr);
    EXPECT_EQ(row.allowConcatenation, 0);
    EXPECT_EQ(row.recordPosition, 1976);
}

// AddRow writes the new position into the row it is given: 0 for the first, 1968, one record size,
// for the second. UpdateRow and ReloadRow later compare the id at that position with the row's own
// and refuse when they differ.
TEST_F(FolderRows, AddUpdateAndReloadByPosition) {
    CSentboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CSentboxFile::kFileName));
    CSentboxRow first, second;
    first.messageId = 21;
    second.messageId = 22;
    ASSERT_TRUE(file.AddRow(first));
    ASSERT_TRUE(file.AddRow(second));
    EXPECT_EQ(first.recordPosition, 0);
    EXPECT_EQ(second.recordPosition, 1968);
    EXPECT_EQ(file.GetRowCount(), 2);

    second.statusSummaryCode = 7;
    ASSERT_TRUE(file.UpdateRow(second));
    CSentboxRow stale = second;
    stale.recordPosition = 0;  // another message stands there
    stale.statusSummaryCode = 9;
    // The whole file is kept so that the refused update can be shown to have written nothing at
    // all.
    const std::string before = ReadFile(dir / CSentboxFile::kFileName);
    EXPECT_FALSE(file.UpdateRow(stale));
    EXPECT_FALSE(file.ReloadRow(stale));
    EXPECT_EQ(stale.statusSummaryCode, 9);  // a failed reload leaves the row alone
    EXPECT_EQ(ReadFile(dir / CSentboxFile::kFileName), before);

    CSentboxRow reload;
    reload.messageId = 22;
    reload.recordPosition = 1968;
    ASSERT_TRUE(reload.SetUnicodeText(u"not this message's"));
    ASSERT_TRUE(file.ReloadRow(reload));
    EXPECT_EQ(reload.statusSummaryCode, 7);
    EXPECT_EQ(reload.recordPosition, 1968);
    EXPECT_EQ(reload.HeldUnicodeText(), nullptr);
}

TEST_F(FolderRows, InboxReloadAcceptsADamagedMarkerWhenTheIdMatches) {
    CInboxFile file;
    ASSERT_TRUE(file.Open(Folder(), CInboxFile::kFileName));
    CInboxRow row;
    row.messageId = 31;
    row.messageText = "hello";
    ASSERT_TRUE(file.AddRow(row));
    const std::uint8_t zero[4] = {};
    // Overwrites the marker, the last four bytes of the 1368-byte inbox record. The id at the
    // start of the record stays intact, and that is enough for ReloadRow but not for ReadFirstRow
    // or UpdateRow.
    ASSERT_TRUE(file.WriteAt(zero, 4, 1364));
    CInboxRow again;
    again.messageId = 31;
    again.recordPosition = 0;
    ASSERT_TRUE(file.ReloadRow(again));
    EXPECT_EQ(again.messageText, "hello");
    EXPECT_FALSE(file.ReadFirstRow(again));  // a read loop still stops there
    EXPECT_FALSE(file.UpdateRow(again));     // and nothing is rewritten over it
}

// A failed read changes neither the fields nor the held text, so the row does not show that
// nothing was read; callers have to look at the return value.
TEST_F(FolderRows, ReadingAnEmptyFileLeavesTheRowAlone) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    COutboxRow row = FullOutboxRow();
    ASSERT_TRUE(row.SetUnicodeText(u"kept"));
    EXPECT_FALSE(file.ReadFirstRow(row));
    EXPECT_EQ(row.messageId, 149510);
    EXPECT_NE(row.HeldUnicodeText(), nullptr);
}

// A row keeps the image it was read from, and UpdateRow packs the fields over that image instead
// of a zeroed one. Bytes that no field covers, and old bytes behind a shorter text, therefore
// survive an update that changes one number.
TEST_F(FolderRows, ReadRowsRepackToTheBytesTheyWereReadFrom) {
    COutboxFile file;
    ASSERT_TRUE(file.Open(Folder(), COutboxFile::kFileName));
    OutboxRecord record;
    record.messageId = 51;
    record.messageText = "hello";
    std::uint8_t image[1976];
    std::fill(std::begin(image), std::end(image), 0x5A);  // another writer's reserved bytes
    record.Pack(image);
    ASSERT_TRUE(file.AddRecord(image, nullptr));
    COutboxRow row;
    ASSERT_TRUE(file.ReadFirstRow(row));
    row.attemptCount = 1;
    ASSERT_TRUE(file.UpdateRow(row));
    std::string after = ReadFile(dir / COutboxFile::kFileName);
    ASSERT_EQ(after.size(), 1976u);
    EXPECT_EQ(GetI32(reinterpret_cast<const std::uint8_t*>(after.data()) + 1932), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(after[1920]), 0x5A);  // reserved bytes kept
    EXPECT_EQ(static_cast<std::uint8_t>(after[620]), 0x5A);   // bytes after the text's NUL kept
}

}  // namespace
}  // namespace missivant
