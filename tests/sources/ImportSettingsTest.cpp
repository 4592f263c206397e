// The import settings and their rule file: golden bytes, round trips, and files that
// are truncated, garbage or of another kind.
#include <gtest/gtest.h>

#include <string>

#include "sources/ImportSettings.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

// Builds the expected bytes of a rule file by hand and holds them against what CIWizInfo writes,
// then feeds good and damaged bytes back into its loader. Strings carry a length byte, map counts
// take two bytes and other numbers four, low byte first. RuleWithMapsAndGroups supplies the
// filled-in settings that most of the tests start from. Because the expected bytes do not come
// from the writer, a change to the layout shows up here even when saving and loading still agree
// with each other.
std::string Str(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
}
// Shifts by 0, 8, 16 and 24 bits, so the low byte comes first whatever the machine's own order:
// 300 becomes 2C 01 00 00.
std::string I32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
std::string U16(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Column 1 is mapped to CONTACT_PROPERTY_NONE on purpose: the entry must be written with value 0,
// not dropped. The group keys 7 and 12 leave a gap, which shows that keys are stored rather than
// positions. A password is set so that its absence from the bytes can be tested.
CIWizInfo RuleWithMapsAndGroups() {
    CIWizInfo info;
    info.isoCountryCode = "GB";
    info.diallingCode = "44";
    info.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_NONE}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    info.tagGroups = {{7, "Friends"}, {12, "Work"}};
    info.filePath = "/home/ann/list.csv";
    info.importType = IMPORT_TYPE_TEXT;
    info.worksheetIndex = 0;
    info.columnCount = 3;
    info.tagGroupCount = 2;
    info.profileName = "Outlook";
    info.profilePassword = "secret";
    info.fieldsMapped = true;
    info.autoFormat = true;
    info.updateExisting = false;
    info.firstRowHoldsNames = true;
    info.generateNames = false;
    info.separator = ';';
    return info;
}

TEST(ImportSettings, DefaultRuleHasGoldenBytes) {
    // The sizes add up to 71: 17 for the tag, 7 for two strings, two counts and a string, 24 for
    // six numbers, 2 for two strings, 20 for five numbers and 1 for the separator.
    const std::string expected = Str("quorvex_irf_file") + Str("") + Str("") + U16(0) + U16(0) + Str("") +
                                 I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + Str("") + Str("") +
                                 I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + std::string(1, '\0');
    EXPECT_EQ(CIWizInfo().ToBytes(), expected);
    EXPECT_EQ(expected.size(), 71u);
}

TEST(ImportSettings, RuleWithMapsAndGroupsHasGoldenBytesAndNoPassword) {
    // A map is its 16-bit count followed by the entries in key order. Flags take four bytes, while
    // the separator is one raw byte at the end. The empty string after "Outlook" is the password's
    // place, kept so that the fields behind it do not move.
    const std::string expected = Str("quorvex_irf_file") + Str("GB") + Str("44") + U16(3) + I32(0) + I32(5) +
                                 I32(1) + I32(0) + I32(2) + I32(2) + U16(2) + I32(7) + Str("Friends") +
                                 I32(12) + Str("Work") + Str("/home/ann/list.csv") + I32(1) + I32(0) +
                                 I32(3) + I32(2) + I32(0) + I32(0) + Str("Outlook") + Str("") + I32(1) +
                                 I32(1) + I32(0) + I32(1) + I32(0) + ";";
    const std::string bytes = RuleWithMapsAndGroups().ToBytes();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
}

TEST(ImportSettings, SaveLoadSaveGivesTheSameBytes) {
    TempDir dir;
    const std::string path = (dir / "rule.irf").string();
    std::string error;
    ASSERT_TRUE(RuleWithMapsAndGroups().SaveRule(path, error)) << error;
    CIWizInfo loaded;
    // Set before loading and absent from the file, so it shows that LoadRule leaves such a field
    // alone.
    loaded.modifyRule = true;
    ASSERT_TRUE(loaded.LoadRule(path, error)) << error;
    EXPECT_EQ(loaded.ToBytes(), ReadFile(path));
    EXPECT_EQ(loaded.columnMap.at(2), CONTACT_PROPERTY_MOBILE_NO);
    EXPECT_EQ(loaded.tagGroups.at(12), "Work");
    EXPECT_EQ(loaded.separator, ';');
    EXPECT_TRUE(loaded.modifyRule);  // not in the file: kept
    EXPECT_TRUE(loaded.profilePassword.empty());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ImportSettings, LongGroupNameTakesTheSixteenBitLength) {
    CIWizInfo info;
    info.tagGroups = {{3, std::string(300, 'g')}};
    const std::string bytes = info.ToBytes();
    // A 300-character name does not fit a length byte, so FF announces a 16-bit length. With key 3
    // in front the bytes are 03 00 00 00 FF 2C 01.
    const std::string prefix = I32(3) + "\xFF" + U16(300);
    EXPECT_NE(bytes.find(prefix), std::string::npos);
    CIWizInfo back;
    std::string error;
    ASSERT_TRUE(back.LoadRuleBytes(bytes, error));
    EXPECT_EQ(back.tagGroups.at(3), std::string(300, 'g'));
}

TEST(ImportSettings, TruncatedGarbageAndForeignFilesAreRefusedAndKeepTheSettings) {
    const std::string good = RuleWithMapsAndGroups().ToBytes();
    CIWizInfo info;
    info.filePath = "kept.csv";
    info.importType = IMPORT_TYPE_WORKBOOK;
    const std::string before = info.ToBytes();
    std::string error;
    // Cuts the file at each possible length, the empty file included. The second check demands
    // that a failed load leaves no half-read fields behind.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(info.LoadRuleBytes(good.substr(0, n), error)) << n;
        EXPECT_EQ(info.ToBytes(), before) << n;
    }
    std::string garbage = good;
    garbage[17 + 3 + 3] = '\xFF';  // column count 0xFFFF, then a 32-bit count no file holds
    garbage.insert(17 + 3 + 3 + 2, "\xFF\xFF\xFF\x7F");
    EXPECT_FALSE(info.LoadRuleBytes(garbage, error));
    std::string foreign = good;
    foreign.replace(1, 7, "quorvex");  // same tag: still fine
    EXPECT_TRUE(CIWizInfo().LoadRuleBytes(foreign, error));
    // Seven bytes replace seven, so the length byte and all that follows still fit and the tag
    // alone causes the refusal.
    foreign.replace(1, 7, "PK\x03\x04xyz");  // a workbook dropped as a rule
    EXPECT_FALSE(info.LoadRuleBytes(foreign, error));
    EXPECT_EQ(info.ToBytes(), before);
    EXPECT_FALSE(info.LoadRule((TempDir() / "missing.irf").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(ImportSettings, ResetKeepsTypeCountryAndModifyFlag) {
    CIWizInfo info = RuleWithMapsAndGroups();
    info.modifyRule = true;
    // The country code survives while the dialling code set beside it is cleared, so the two must
    // not be treated as a pair.
    info.Reset();
    EXPECT_EQ(info.importType, IMPORT_TYPE_TEXT);
    EXPECT_EQ(info.isoCountryCode, "GB");
    EXPECT_TRUE(info.modifyRule);
    EXPECT_TRUE(info.columnMap.empty());
    EXPECT_TRUE(info.tagGroups.empty());
    EXPECT_EQ(info.separator, 0);
    EXPECT_TRUE(info.diallingCode.empty());
    EXPECT_FALSE(info.firstRowHoldsNames);
}

}  // namespace
}  // namespace missivant::test
