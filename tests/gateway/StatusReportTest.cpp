// Delivery reports over real recipient files: the summary code of every outcome
// and the statuses the report leaves in msg_<id>.rlst, checked byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/SentboxRow.h"
#include "gateway/ServiceReplies.h"
#include "storage/RecipientFile.h"
#include "support/ByteImage.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

// The fixture builds file names from this id and Row() puts it in the row, so the parser and the
// tests have to agree on msg_1700000123.rlst.
constexpr std::int32_t kMessageId = 1700000123;

// WriteRecipients uses only the number. The status matters to ExpectedFile alone, so one list
// serves both as the input and as the expected result.
struct Recipient {
    std::string number;
    int expectedStatus;  // after the report
};

class StatusReportTest : public ::testing::Test {
protected:
    fs::path Messages() const { return dir_.path() / "Messages"; }
    fs::path RecipientFilePath() const {
        return Messages() / ("msg_" + std::to_string(kMessageId) + ".rlst");
    }

    // Keys count up from 1001 in list order, and ExpectedFile repeats the same numbering, so the
    // two must change together. No status is set here: a new record starts at -1, which is what
    // the cases without a report for a number expect to find afterwards.
    void WriteRecipients(const std::vector<Recipient>& recipients) {
        fs::create_directories(Messages());
        CRecipientFile file;
        ASSERT_TRUE(file.Open(Messages().string(), RecipientFilePath().filename().string()));
        int key = 1000;
        for (const auto& r : recipients) {
            CRecipientRecord record;
            record.key = ++key;
            record.number = r.number;
            ASSERT_TRUE(file.AddRecipient(record));
        }
    }

    // The file as the report should leave it: each record's key, number and
    // status at their offsets, the marker at 32.
    std::string ExpectedFile(const std::vector<Recipient>& recipients) const {
        std::string bytes;
        int key = 1000;
        for (const auto& r : recipients) {
            // The image starts as 36 zero bytes, so whatever the number does not fill before
            // offset 28 must be zero in the real file too. An 11-digit number takes bytes 4 to 14
            // and leaves 15 to 27 zero.
            test::ByteImage image(36, 0);
            image.Le32(0, static_cast<std::uint32_t>(++key))
                .Text(4, r.number)
                .Le32(28, static_cast<std::uint32_t>(r.expectedStatus))
                .Le32(32, 15769);
            bytes.append(reinterpret_cast<const char*>(image.data()), 36);
        }
        return bytes;
    }

    // The recipient count is passed on its own and not taken from the file, so that a case can
    // make the row and the file disagree.
    CSentboxRow Row(int recipientCount, bool concatenation) const {
        CSentboxRow row;
        row.messageId = kMessageId;
        row.fileBaseName = "msg_" + std::to_string(kMessageId);
        row.recipientCount = recipientCount;
        row.allowConcatenation = concatenation ? 1 : 0;
        return row;
    }

    std::string DataFolder() const { return dir_.path().string(); }

    test::TempDir dir_;
};

// Each reply is a first line "0|OK" followed by lines of number and status. A status is written to
// the file whatever the summary says: with three entries for a row of two recipients the summary
// is 3, yet all three records end at 11.
TEST_F(StatusReportTest, SummaryCodesAndRewrittenStatuses) {
    const std::string A = "27821234567", B = "447700900123", C = "4915112345678";
    struct Case {
        const char* name;
        std::vector<Recipient> recipients;  // with the status each should end with
        int recipientCount;
        bool concatenation;
        std::string reply;
        int summary;
    };
    // For a repeated number the last line wins in the file: 11 then 0 leaves 0. The concatenation
    // flag changes only the summary, 10 when parts may be merged and 6 when they may not. A line
    // counts only once its line feed has arrived, so the final "|51" without one leaves B at -1
    // and gives 15, as if B had not been reported.
    const Case cases[] = {
        {"delivered", {{A, 11}}, 1, false, "0|OK\n" + A + "|11\n", 8},
        {"delivered to all", {{A, 11}, {B, 30}}, 2, false, "0|OK\n" + A + "|11\n" + B + "|30\n", 8},
        {"two parts merged: pending", {{A, 0}}, 1, true, "0|OK\n" + A + "|11\n" + A + "|0\n", 10},
        {"two parts not merged", {{A, 0}}, 1, false, "0|OK\n" + A + "|11\n" + A + "|0\n", 6},
        {"unknown number", {{A, 11}}, 1, false, "0|OK\n" + A + "|11\n" + B + "|11\n", 6},
        {"no report lines", {{A, -1}}, 1, false, "0|OK\n", 11},
        {"failed for all", {{A, 51}, {B, 22}}, 2, false, "0|OK\n" + A + "|51\n" + B + "|22\n", 9},
        {"no report yet", {{A, -1}}, 1, false, "0|OK\n" + A + "|-1\n", 11},
        {"to network", {{A, 10}, {B, 64}}, 2, false, "0|OK\n" + A + "|10\n" + B + "|64\n", 12},
        {"some failed",
         {{A, 11}, {B, 51}, {C, 11}},
         3,
         false,
         "0|OK\n" + A + "|11\n" + B + "|51\n" + C + "|11\n",
         13},
        {"some unknown", {{A, 11}, {B, 0}}, 2, false, "0|OK\n" + A + "|11\n" + B + "|0\n", 14},
        {"some to network", {{A, 11}, {B, 12}}, 2, false, "0|OK\n" + A + "|11\n" + B + "|12\n", 16},
        {"some, others unreported", {{A, 11}, {B, -1}}, 2, false, "0|OK\n" + A + "|11\n", 15},
        {"none delivered, various", {{A, 51}, {B, 0}}, 2, false, "0|OK\n" + A + "|51\n" + B + "|0\n", 17},
        {"undefined", {{A, 0}, {B, 10}}, 2, false, "0|OK\n" + A + "|0\n" + B + "|10\n", 18},
        {"more entries than recipients",
         {{A, 11}, {B, 11}, {C, 11}},
         2,
         false,
         "0|OK\n" + A + "|11\n" + B + "|11\n" + C + "|11\n",
         3},
        {"last line without line feed", {{A, 11}, {B, -1}}, 2, false, "0|OK\n" + A + "|11\n" + B + "|51", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so no record of an earlier case can end up in the
        // byte comparison.
        fs::remove_all(Messages());
        std::vector<Recipient> initial = c.recipients;
        WriteRecipients(initial);
        // Both outputs start with values the call must replace: a result of 0 and false then
        // proves that the parser set them.
        int firstLineCode = -99;
        bool fileFailed = true;
        EXPECT_EQ(ParseStatusReport(c.reply, Row(c.recipientCount, c.concatenation), DataFolder(),
                                    firstLineCode, &fileFailed),
                  c.summary);
        EXPECT_EQ(firstLineCode, 0);
        EXPECT_FALSE(fileFailed);
        EXPECT_EQ(test::ReadFile(RecipientFilePath()), ExpectedFile(c.recipients));
    }
}

// These replies end the parsing before any recipient line is applied, so the file is written once
// and must stay the same through all the cases.
TEST_F(StatusReportTest, EarlyOutcomesLeaveTheFileAlone) {
    const std::vector<Recipient> untouched = {{"27821234567", -1}};
    struct Case {
        std::string reply;
        int summary;
        int firstLineCode;
    };
    // An empty reply gives 11 and a first line that is unfinished or blank gives 3; in these cases
    // the code output keeps its -99. A refusal such as 23 gives 5 and hands the code back, and the
    // number line after it is ignored.
    const Case cases[] = {
        {"", 11, -99},
        {"0|OK", 3, -99},
        {"\n27821234567|11\n", 3, -99},
        {"23|Authentication failed\n27821234567|11\n", 5, 23},
    };
    WriteRecipients(untouched);
    for (const auto& c : cases) {
        int firstLineCode = -99;
        EXPECT_EQ(ParseStatusReport(c.reply, Row(1, false), DataFolder(), firstLineCode), c.summary)
            << c.reply;
        EXPECT_EQ(firstLineCode, c.firstLineCode) << c.reply;
        EXPECT_EQ(test::ReadFile(RecipientFilePath()), ExpectedFile(untouched));
    }
}

// The Messages folder is not made here. With no record to match, the reported number counts as
// unknown, hence summary 6, and only the extra flag tells this apart from a file that lacks the
// number.
TEST_F(StatusReportTest, MissingRecipientFileIsReported) {
    int firstLineCode = 0;
    bool fileFailed = false;
    EXPECT_EQ(
        ParseStatusReport("0|OK\n27821234567|11\n", Row(1, false), DataFolder(), firstLineCode, &fileFailed),
        6);
    EXPECT_TRUE(fileFailed);
    EXPECT_FALSE(fs::exists(RecipientFilePath()));  // reading never creates it
}

// The file on disk is msg_1700000123.rlst while the row's base name points elsewhere. The record
// changes from -1 to 11, which shows that the path is built from messageId and that fileBaseName
// has no say in it.
TEST_F(StatusReportTest, SideFileNameComesFromTheMessageId) {
    WriteRecipients({{"27821234567", 11}});
    CSentboxRow row = Row(1, false);
    row.fileBaseName = "../../elsewhere";
    int firstLineCode = 0;
    EXPECT_EQ(ParseStatusReport("0|OK\n27821234567|11\n", row, DataFolder(), firstLineCode), 8);
    EXPECT_EQ(test::ReadFile(RecipientFilePath()), ExpectedFile({{"27821234567", 11}}));
}

}  // namespace
}  // namespace missivant
