// The send options a queued row gets back when the queue is rebuilt from the
// Outbox file: Unicode from the texts that GSM cannot encode, concatenation and
// the part limit from the settings when the text needs more than one part.
#include <gtest/gtest.h>

#include <filesystem>

#include "gateway/OutboxRow.h"
#include "gateway/SendOptions.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/WideCharacterStorageFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

struct PartsCase {
    std::u16string text;
    bool unicode;
    int units;
    bool several;
};

class SmsPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(SmsPartsTest, UnitsAndPartsFollowTheEncoding) {
    const auto& c = GetParam();
    EXPECT_EQ(SmsTextUnits(c.text, c.unicode), c.units);
    EXPECT_EQ(NeedsSeveralParts(c.text, c.unicode), c.several);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmsPartsTest,
    ::testing::Values(PartsCase{std::u16string(160, u'a'), false, 160, false},
                      PartsCase{std::u16string(161, u'a'), false, 161, true},
                      PartsCase{std::u16string(80, u'{'), false, 160, false},  // extension: two units
                      PartsCase{std::u16string(81, u'{'), false, 162, true},
                      PartsCase{std::u16string(159, u'a') + u"\u20ac", false, 161, true},  // euro sign
                      PartsCase{std::u16string(70, u'\u4e2d'), true, 70, false},
                      PartsCase{std::u16string(71, u'\u4e2d'), true, 71, true}));

TEST(SendOptions, UnicodeNeedsACharacterOutsideTheGsmAlphabet) {
    EXPECT_FALSE(NeedsUnicode(u"Zo\u00e9 \u00e9t\u00e9 {x} \u20ac \u03a9"));
    EXPECT_TRUE(NeedsUnicode(u"caf\u00ea"));  // ê is not in the alphabet
    EXPECT_TRUE(NeedsUnicode(u"\u041f"));
}

class DeriveSendOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Messages()); }
    std::string Folder() const { return dir.path().string(); }
    std::string Messages() const { return GetMessagesFolder(Folder()); }

    COutboxRow Row(std::int32_t id, std::string text) const {
        COutboxRow row;
        row.messageId = id;
        row.messageText = std::move(text);
        return row;
    }

    test::TempDir dir;
    const ConcatenationSettings concat{true, 5};
};

TEST_F(DeriveSendOptionsTest, SideFileTextDecidesUnicodeAndLength) {
    auto row = Row(7, "?");
    row.sideFileFlag = 1;
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(
        Messages(), MakeUnicodeTextFileName(MakeMessageBaseName(7)), std::u16string(71, u'\u4e2d')));
    DeriveSendOptions(row, Folder(), concat);
    EXPECT_EQ(row.unicodeFlag, 1);
    EXPECT_EQ(row.allowConcatenation, 1);
    EXPECT_EQ(row.maximumPartCount, 5);

    // A GSM text in the side file is not Unicode; short, it takes one part.
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(
        Messages(), MakeUnicodeTextFileName(MakeMessageBaseName(7)), u"Zo\u00e9"));
    DeriveSendOptions(row, Folder(), concat);
    EXPECT_EQ(row.unicodeFlag, 0);
    EXPECT_EQ(row.allowConcatenation, 0);
    EXPECT_EQ(row.maximumPartCount, 0);
}

TEST_F(DeriveSendOptionsTest, NarrowTextIsNeverUnicodeAndTheSettingsGiveTheParts) {
    auto row = Row(8, std::string(161, 'b'));
    DeriveSendOptions(row, Folder(), concat);
    EXPECT_EQ(row.unicodeFlag, 0);
    EXPECT_EQ(row.allowConcatenation, 1);
    EXPECT_EQ(row.maximumPartCount, 5);
    // Concatenation switched off in the settings: the long text goes as it did.
    DeriveSendOptions(row, Folder(), ConcatenationSettings{false, 5});
    EXPECT_EQ(row.allowConcatenation, 0);
    EXPECT_EQ(row.maximumPartCount, 0);
    // A missing side file: judged on the narrow text.
    auto missing = Row(9, "short");
    missing.sideFileFlag = 1;
    DeriveSendOptions(missing, Folder(), concat);
    EXPECT_EQ(missing.unicodeFlag, 0);
    EXPECT_EQ(missing.allowConcatenation, 0);
}

TEST_F(DeriveSendOptionsTest, OneBatchTextDecidesForTheWholeBatch) {
    auto row = Row(10, "Hi {name}");
    row.batchFlag = 1;
    {
        CBatchFile file;
        ASSERT_TRUE(file.Open(Messages(), MakeBatchFileName(MakeMessageBaseName(10))));
        for (const std::u16string& text : {std::u16string(u"Hi Anna"), std::u16string(u"Hi \u674e")}) {
            CBatchEntryW entry;
            entry.number = u"447700900001";
            entry.text = text;
            ASSERT_TRUE(file.AddEntryW(entry));
        }
    }
    DeriveSendOptions(row, Folder(), concat);
    EXPECT_EQ(row.unicodeFlag, 1);
    EXPECT_EQ(row.allowConcatenation, 0);
}

}  // namespace
}  // namespace missivant
