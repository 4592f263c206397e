// Golden byte images of the three folder records. Each expected image is built
// from literal offsets, not from the codec's constants, over a background that
// the codec must not touch (bytes that carry no field keep what the image held).
#include <gtest/gtest.h>

#include <string>

#include "storage/InboxRecord.h"
#include "storage/OutboxRecord.h"
#include "storage/SentboxRecord.h"
#include "support/ByteImage.h"

namespace missivant {
namespace {

using test::ByteImage;
using test::SameBytes;

// Not zero, so that clearing a byte outside the fields is noticed as well as writing a value
// there.
constexpr std::uint8_t kBackground = 0xEE;

// The length in bytes is the piece's UTF-8 length times the count, so 600 of the two-byte "é" make
// 1200 bytes.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// 1200 bytes of two-byte characters: the 1023-byte limit falls inside one, so the
// text keeps 511 of them (1022 bytes).
const std::string kLongText = Repeat("é", 600);
// A 512th character would end at byte 1024, one past the limit, so cutting has to step back to a
// whole character.
const std::string kLongTextCut = Repeat("é", 511);
// 24 bytes whose 19-byte limit falls inside the first "€": 18 bytes are kept.
const std::string kSplitName = "Grüße aus Köln €€";
// The kept part ends with the space, and the first three-byte "€" would need bytes 19 to 21. The
// trailing space stays, so cutting does not trim.
const std::string kSplitNameCut = "Grüße aus Köln ";

// Gives the fields distinct values, so that two swapped offsets cannot cancel out, and checks both
// directions: Pack against the literal image, then Unpack from the packed bytes. The numeric flags
// hold values other than 0 and 1 to show that they are stored as whole numbers.
TEST(InboxRecordLayout, EveryFieldAtItsOffset) {
    InboxRecord r;
    r.messageId = 0x01020304;
    // The top bit is set, so the value would come back negative if it passed through a signed
    // field.
    r.serverMessageId = 0xF1F2F3F4u;
    r.timeStamp = 0x1122334455667788;
    r.messageText = kLongText;
    r.receivingNumber = "+447700900123";
    r.senderNumber = kSplitName;
    r.encoding = 16;
    r.reservedValue = 0x0A0B0C0D;
    r.readFlag = 0x51;
    r.deletedFlag = 0x61;
    r.purgedFlag = 0x71;

    ByteImage image(1368, kBackground);
    r.Pack(image.data());

    // The number fields at 1041 and 1062 are 21 bytes long, so the bytes from 1083 to 1343 belong
    // to no field and must still hold the background.
    ByteImage want(1368, kBackground);
    want.Le32(0, 0x01020304)
        .Le32(4, 0xF1F2F3F4u)
        .Le64(8, 0x1122334455667788)
        .Text(16, kLongTextCut)
        .Text(1041, "+447700900123")
        .Text(1062, kSplitNameCut)
        .Le32(1344, 16)
        .Le32(1348, 0x0A0B0C0D)
        .Le32(1352, 0x51)
        .Le32(1356, 0x61)
        .Le32(1360, 0x71)
        .Le32(1364, 15769);
    EXPECT_TRUE(SameBytes(image.data(), want));

    // Unpacking gives the shortened texts. What was cut off by Pack is lost, so a record does not
    // always survive a round trip unchanged.
    InboxRecord back;
    back.Unpack(image.data());
    EXPECT_EQ(back.messageId, 0x01020304);
    EXPECT_EQ(back.serverMessageId, 0xF1F2F3F4u);
    EXPECT_EQ(back.timeStamp, 0x1122334455667788);
    EXPECT_EQ(back.messageText, kLongTextCut);
    EXPECT_EQ(back.receivingNumber, "+447700900123");
    EXPECT_EQ(back.senderNumber, kSplitNameCut);
    EXPECT_EQ(back.encoding, 16);
    EXPECT_EQ(back.reservedValue, 0x0A0B0C0D);
    EXPECT_EQ(back.readFlag, 0x51);
    EXPECT_EQ(back.deletedFlag, 0x61);
    EXPECT_EQ(back.purgedFlag, 0x71);
}

// Uses one-byte characters, so the cut falls exactly on the limit: 1024 becomes 1023 and 20
// becomes 19. The fields left unset are expected as 0, which also fixes the defaults of a new
// InboxRecord.
TEST(InboxRecordLayout, TextsAtTheirLimitsKeepTheLastByteOfTheirFieldZero) {
    InboxRecord r;
    r.messageText = std::string(1024, 'x');
    r.receivingNumber = std::string(20, '7');  // a 20-digit number keeps 19 digits
    r.senderNumber = "Zoë";
    ByteImage image(1368, 0);
    r.Pack(image.data());
    ByteImage want(1368, 0);
    want.Text(16, std::string(1023, 'x'))
        .Text(1041, std::string(19, '7'))
        .Text(1062, "Zoë")
        .Le32(1364, 15769);
    EXPECT_TRUE(SameBytes(image.data(), want));
}

TEST(InboxRecordLayout, UnpackStopsAtTheFieldEndWithoutNul) {
    ByteImage image(1368, 0);
    // The two fields touch, 1041 to 1061 and 1062 to 1082. A reader that looked for a NUL without
    // a bound would run from the fives into the sixes. Unpack accepts the full 21 bytes although
    // Pack writes at most 19.
    image.Fill(1041, 21, '5').Fill(1062, 21, '6');  // no NUL inside either number field
    InboxRecord r;
    r.Unpack(image.data());
    EXPECT_EQ(r.receivingNumber, std::string(21, '5'));
    EXPECT_EQ(r.senderNumber, std::string(21, '6'));
}

// Does for the 1976-byte record what the inbox test does, with texts chosen so that most limits
// cut inside a character.
TEST(OutboxRecordLayout, EveryFieldAtItsOffset) {
    OutboxRecord r;
    r.messageId = 0x01020304;
    r.serverMessageId = 0xF1F2F3F4u;
    r.messageClass = 0x0000A1A2;
    r.reservedValue = 0x0000B1B2;
    r.recipientsText = Repeat("ü", 140);  // 280 bytes: 129 characters (258 bytes) fit in 259
    r.groupsText = "Friends; Familie Müller";
    // Four bytes of prefix leave room for 45 of the 56 nines.
    r.fileBaseName = "msg_" + std::string(56, '9');  // 60 bytes: 49 kept
    r.senderId = kSplitName;
    r.messageText = kLongText;
    r.signatureText = Repeat("€", 100);  // 300 bytes: 84 characters (252 bytes) fit in 254
    r.timeStamp = 0x1122334455667788;
    r.scheduledTime = 0x2122232425262728;
    r.lastHttpStatus = 200;
    r.serviceReplyCode = 0x0C1;
    r.optionBits = 0xD1D2D3D4u;
    // These run upwards from 0xE1 so that a flag stored in its neighbour's place gives a mismatch
    // that names the field.
    r.recipientCount = 0x0E1;
    r.attemptCount = 0x0E2;
    r.attachedRichPageId = 0x0E3;
    r.sideFileFlag = 0x0E4;
    r.batchFlag = 0x0E5;
    r.scheduledFlag = 0x0E6;
    r.draftFlag = 0x0E7;
    r.sentFlag = 0x0E8;
    r.deletedFlag = 0x0E9;
    r.purgedFlag = 0x0EA;

    ByteImage image(1976, kBackground);
    r.Pack(image.data());

    // The offsets skip 1920 to 1923 and 1960 to 1963. These two gaps must keep the background,
    // which lets bytes written there by others survive a rewrite of the image.
    ByteImage want(1976, kBackground);
    want.Le32(0, 0x01020304)
        .Le32(4, 0xF1F2F3F4u)
        .Le32(8, 0xA1A2)
        .Le32(12, 0xB1B2)
        .Text(16, Repeat("ü", 129))
        .Text(277, "Friends; Familie Müller")
        .Text(538, "msg_" + std::string(45, '9'))
        .Text(589, kSplitNameCut)
        .Text(610, kLongTextCut)
        .Text(1635, Repeat("€", 84))
        .Le64(1896, 0x1122334455667788)
        .Le64(1904, 0x2122232425262728)
        .Le32(1912, 200)
        .Le32(1916, 0x0C1)
        .Le32(1924, 0xD1D2D3D4u)
        .Le32(1928, 0x0E1)
        .Le32(1932, 0x0E2)
        .Le32(1936, 0x0E3)
        .Le32(1940, 0x0E4)
        .Le32(1944, 0x0E5)
        .Le32(1948, 0x0E6)
        .Le32(1952, 0x0E7)
        .Le32(1956, 0x0E8)
        .Le32(1964, 0x0E9)
        .Le32(1968, 0x0EA)
        .Le32(1972, 15769);
    EXPECT_TRUE(SameBytes(image.data(), want));

    OutboxRecord back;
    back.Unpack(image.data());
    EXPECT_EQ(back.messageId, 0x01020304);
    EXPECT_EQ(back.serverMessageId, 0xF1F2F3F4u);
    EXPECT_EQ(back.messageClass, 0xA1A2);
    EXPECT_EQ(back.reservedValue, 0xB1B2);
    EXPECT_EQ(back.recipientsText, Repeat("ü", 129));
    EXPECT_EQ(back.groupsText, "Friends; Familie Müller");
    EXPECT_EQ(back.fileBaseName, "msg_" + std::string(45, '9'));
    EXPECT_EQ(back.senderId, kSplitNameCut);
    EXPECT_EQ(back.messageText, kLongTextCut);
    EXPECT_EQ(back.signatureText, Repeat("€", 84));
    EXPECT_EQ(back.timeStamp, 0x1122334455667788);
    EXPECT_EQ(back.scheduledTime, 0x2122232425262728);
    EXPECT_EQ(back.lastHttpStatus, 200);
    EXPECT_EQ(back.serviceReplyCode, 0x0C1);
    EXPECT_EQ(back.optionBits, 0xD1D2D3D4u);
    EXPECT_EQ(back.recipientCount, 0x0E1);
    EXPECT_EQ(back.attemptCount, 0x0E2);
    EXPECT_EQ(back.attachedRichPageId, 0x0E3);
    EXPECT_EQ(back.sideFileFlag, 0x0E4);
    EXPECT_EQ(back.batchFlag, 0x0E5);
    EXPECT_EQ(back.scheduledFlag, 0x0E6);
    EXPECT_EQ(back.draftFlag, 0x0E7);
    EXPECT_EQ(back.sentFlag, 0x0E8);
    EXPECT_EQ(back.deletedFlag, 0x0E9);
    EXPECT_EQ(back.purgedFlag, 0x0EA);
}

// The multi-byte signature above stops at 252 bytes, which would also fit a limit of 253. Here 261
// one-byte characters fix it at exactly 254, and 260 characters of recipients fix that limit at
// 259.
TEST(OutboxRecordLayout, SignatureKeepsAtMost254Bytes) {
    OutboxRecord r;
    r.signatureText = std::string(261, 's');
    r.recipientsText = std::string(260, 'r');
    ByteImage image(1976, 0);
    r.Pack(image.data());
    ByteImage want(1976, 0);
    want.Text(16, std::string(259, 'r')).Text(1635, std::string(254, 's')).Le32(1972, 15769);
    EXPECT_TRUE(SameBytes(image.data(), want));
}

// This layout is close to the outbox one but not the same: it has no reserved number at 12, so the
// texts start there, four bytes earlier than in the outbox. Code must not share offsets between
// the two, and the marker is at 1960 instead of 1972.
TEST(SentboxRecordLayout, EveryFieldAtItsOffsetAndTheMarkerAt1960) {
    SentboxRecord r;
    r.messageId = 0x01020304;
    r.serverMessageId = 0xF1F2F3F4u;
    r.messageClass = 0xA1A2;
    r.recipientsText = Repeat("ü", 140);
    r.groupsText = "Équipe";
    r.fileBaseName = "msg_149510";
    r.reservedText = kSplitName;
    r.messageText = kLongText;
    r.timeStamp = 0x1122334455667788;
    r.scheduledTime = 0x2122232425262728;
    r.nextStatusCheckTime = 0x3132333435363738;
    r.httpStatus = 200;
    r.serviceReplyCode = 0x0C1;
    r.statusSummaryCode = 0x0C2;
    r.recipientCount = 0x0E1;
    r.scheduledFlag = 0x0E2;
    r.allowConcatenation = 0x0E3;
    r.sideFileFlag = 0x0E4;
    r.maximumPartCount = 0x0E5;
    r.deletedFlag = 0x0E6;
    r.purgedFlag = 0x0E7;

    ByteImage image(1968, kBackground);
    r.Pack(image.data());

    // Besides the padding at the end, the bytes from 1940 to 1947 carry no field and must keep the
    // background.
    ByteImage want(1968, kBackground);
    want.Le32(0, 0x01020304)
        .Le32(4, 0xF1F2F3F4u)
        .Le32(8, 0xA1A2)
        .Text(12, Repeat("ü", 129))
        .Text(273, "Équipe")
        .Text(534, "msg_149510")
        .Text(585, kSplitNameCut)
        .Text(606, kLongTextCut)
        .Le64(1888, 0x1122334455667788)
        .Le64(1896, 0x2122232425262728)
        .Le64(1904, 0x3132333435363738)
        .Le32(1912, 200)
        .Le32(1916, 0x0C1)
        .Le32(1920, 0x0C2)
        .Le32(1924, 0x0E1)
        .Le32(1928, 0x0E2)
        .Le32(1932, 0x0E3)
        .Le32(1936, 0x0E4)
        .Le32(1948, 0x0E5)
        .Le32(1952, 0x0E6)
        .Le32(1956, 0x0E7)
        .Le32(1960, 15769);  // 1964-1967 are padding and stay as they were
    EXPECT_TRUE(SameBytes(image.data(), want));

    SentboxRecord back;
    back.Unpack(image.data());
    EXPECT_EQ(back.messageId, 0x01020304);
    EXPECT_EQ(back.serverMessageId, 0xF1F2F3F4u);
    EXPECT_EQ(back.messageClass, 0xA1A2);
    EXPECT_EQ(back.recipientsText, Repeat("ü", 129));
    EXPECT_EQ(back.groupsText, "Équipe");
    EXPECT_EQ(back.fileBaseName, "msg_149510");
    EXPECT_EQ(back.reservedText, kSplitNameCut);
    EXPECT_EQ(back.messageText, kLongTextCut);
    EXPECT_EQ(back.timeStamp, 0x1122334455667788);
    EXPECT_EQ(back.scheduledTime, 0x2122232425262728);
    EXPECT_EQ(back.nextStatusCheckTime, 0x3132333435363738);
    EXPECT_EQ(back.httpStatus, 200);
    EXPECT_EQ(back.serviceReplyCode, 0x0C1);
    EXPECT_EQ(back.statusSummaryCode, 0x0C2);
    EXPECT_EQ(back.recipientCount, 0x0E1);
    EXPECT_EQ(back.scheduledFlag, 0x0E2);
    EXPECT_EQ(back.allowConcatenation, 0x0E3);
    EXPECT_EQ(back.sideFileFlag, 0x0E4);
    EXPECT_EQ(back.maximumPartCount, 0x0E5);
    EXPECT_EQ(back.deletedFlag, 0x0E6);
    EXPECT_EQ(back.purgedFlag, 0x0E7);
}

// The stored bytes are not valid UTF-8, since 0xE9 would need continuation bytes and is followed
// by a space. Unpack must then read them as Windows-1252 and hand out UTF-8, so 8 stored bytes
// become 11.
TEST(FolderRecordLayout, TextsFromOlderWindowsProfilesReadAsWindows1252) {
    ByteImage image(1368, 0);
    // The space after each escape also ends it. Hex escapes take as many digits as follow, so
    // "\x805" would be read as one number.
    image.Text(16, "Caf\xE9 \x80 5").Le32(1364, 15769);  // "Café € 5" in Windows-1252
    InboxRecord r;
    r.Unpack(image.data());
    EXPECT_EQ(r.messageText, "Café € 5");
}

}  // namespace
}  // namespace missivant
