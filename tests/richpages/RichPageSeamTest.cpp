// The rich pages as compose's row road reaches them: link codes per recipient, the
// page's send sequence number, and the message's batch record.
#include <gtest/gtest.h>

#include <filesystem>

#include "richpages/LinkCode.h"
#include "richpages/Lumicard.h"
#include "richpages/RichPageSeamImpl.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Each test starts with one saved page, "Spring". Its sequence number is 65, the highest value, so
// a single advance already shows the wrap to 1.
class RichPageSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        CLumicard page;
        page.richMessageID = 4711;
        page.sendSequenceNo = 65;
        ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(folder.path().string(), "Spring")));
    }
    test::TempDir folder;
};

// Reading leaves the number alone and advancing writes it to the page file, which is why the
// second load sees the change. A page that does not exist gives false or NotLoaded.
TEST_F(RichPageSeamTest, SequenceNumberIsReadAndAdvanced) {
    CRichPageSeam seam(folder.path().string());
    int seq = 0;
    ASSERT_TRUE(seam.LoadSequenceNo("Spring", seq));
    EXPECT_EQ(seq, 65);
    EXPECT_EQ(seam.AdvanceSequenceNo("Spring"), SequenceAdvance::Advanced);
    ASSERT_TRUE(seam.LoadSequenceNo("Spring", seq));
    EXPECT_EQ(seq, 1);  // 65 is followed by 1
    EXPECT_FALSE(seam.LoadSequenceNo("Autumn", seq));
    EXPECT_EQ(seam.AdvanceSequenceNo("Autumn"), SequenceAdvance::NotLoaded);
    EXPECT_FALSE(seam.LoadSequenceNo("../Spring", seq));  // never outside the folder
}

// The recipient's number is reduced to its digits before encoding, so "+44 7700 900001" decodes to
// "447700900001". Number and position come back as they went in.
TEST_F(RichPageSeamTest, LinkCodesDecodeToTheRecipient) {
    CRichPageSeam seam(folder.path().string());
    const std::string code = seam.EncodeLinkCode(4711, "+44 7700 900001", 3);
    const auto parts = DecodeLinkCode(code);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->prefix, "447700900001");
    EXPECT_EQ(parts->number, 4711);
    EXPECT_EQ(parts->position, 3);
    EXPECT_TRUE(seam.EncodeLinkCode(4711, "44", 66).empty());  // out of range: no code
}

// Writes through the seam and reads with CRichMessageBatch, so both must agree on the file format.
// The nested attachment is flattened on the way: its true becomes attached = 1, and its ID sits
// beside the other fields.
TEST_F(RichPageSeamTest, BatchRecordRoundTrip) {
    CRichPageSeam seam(folder.path().string());
    RichBatchRecord record;
    record.attachment = {true, 4711, "Spring"};
    record.messageId = 12;
    record.sequenceNo = 4;
    record.batchText = "447700900001,447700900003";
    // Matches the two comma-separated numbers in the text above.
    record.rowCount = 2;
    const std::string path = (folder.path() / "msg_12.rm5418").string();
    ASSERT_TRUE(seam.WriteBatchRecord(path, record));
    CRichMessageBatch batch;
    ASSERT_TRUE(batch.Load(path));
    EXPECT_EQ(batch.attached, 1);
    EXPECT_EQ(batch.richMessageID, 4711);
    EXPECT_EQ(batch.messageID, 12);
    EXPECT_EQ(batch.sequenceNo, 4);
    EXPECT_EQ(batch.batchText, "447700900001,447700900003");
}

}  // namespace
}  // namespace missivant
