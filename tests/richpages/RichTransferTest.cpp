// The transfer threads reach the rich-message service through the real client:
// the send thread registers a sent batch, the receive thread stores an answer.
#include <gtest/gtest.h>

#include "gateway/ReceiveThread.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/ServiceForms.h"
#include "gateway/TransferFixture.h"
#include "richpages/Lumicard.h"
#include "richpages/PlovendaApi.h"
#include "support/ServiceAddress.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::ServiceAddress;

// Extends the common transfer fixture with the real rich-message client and points the service
// context at the simulator.
class RichTransferTest : public test::TransferTest {
protected:
    // The base set-up comes first because it provides the simulator whose port is needed here. The
    // client must be in the environment before InstallEnvironment hands it over.
    void SetUp() override {
        TransferTest::SetUp();
        address.url = "https://127.0.0.1:" + std::to_string(sim->HttpsPort());
        GetServiceContext().SetSource(&address);
        environment.richMessages = &client;
        InstallEnvironment();
    }
    // The address is withdrawn after the base has finished its own tear-down, but before the
    // member itself is destroyed.
    void TearDown() override {
        TransferTest::TearDown();
        GetServiceContext().SetSource(nullptr);
    }

    ServiceAddress address;
    CPlovendaApi client;
};

// The batch file and the queued message belong together through the ID 200121, which is in the
// file name as well as in the record.
TEST_F(RichTransferTest, SendThreadRegistersTheBatch) {
    CRichMessageBatch batch;
    batch.attached = 1;
    batch.richMessageID = 1700;
    batch.messageID = 200121;
    batch.sequenceNo = 5;
    batch.batchText = "447700900001";
    ASSERT_TRUE(batch.SaveToFile(Messages() + "/" + MakeLumicardBatchFileName("msg_200121")));
    // The message text carries a link with the rich-click prefix. Copying it character by
    // character into UTF-16 works as long as the prefix is plain ASCII.
    const std::string link = GetLinkPrefixes().richClickLink + "abc";
    // The callback adjusts the outbox row before it is queued and marks it as a batch.
    Queue(200121, "See", {{"447700900001", u"See " + std::u16string(link.begin(), link.end())}},
          [](COutboxRow& row) { row.batchFlag = 1; });
    RunThread(outbox, SendOutboxThreadRoutine, &outbox);
    const auto batches = sim->RichMessages().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].richMessageID, 1700);
    EXPECT_EQ(batches[0].messageID, 200121);
    EXPECT_EQ(batches[0].sequenceNo, 5);
    EXPECT_EQ(batches[0].batchText, "447700900001");
    EXPECT_TRUE(Events().empty());
}

TEST_F(RichTransferTest, ReceiveThreadStoresAnAnswerAsTyped) {
    GetSettingsFile().SetLastInboxMessageID(1);
    // The ampersand and angle brackets are markup characters in XML, so the text survives only if
    // it is escaped and unescaped exactly once.
    sim->RichMessages().AddAnswer("447700900007", "2025-06-15 09:30:00", "Fish & Chips <please>");
    RunThread(inbox, ReceiveInboxThreadRoutine, &inbox);
    std::vector<CInboxRow> rows;
    CInboxRow row;
    // The first row and the following rows have separate calls; either returns false when there is
    // nothing more to read.
    for (bool ok = inbox.GetFile().ReadFirstRow(row); ok; ok = inbox.GetFile().ReadNextRow(row))
        rows.push_back(row);
    ASSERT_FALSE(rows.empty());
    bool found = false;
    // Searches the rows by text, so the test does not depend on where in the inbox the answer was
    // stored.
    for (const CInboxRow& r : rows) {
        if (r.messageText == "Fish & Chips <please>") {
            found = true;
            EXPECT_EQ(r.senderNumber, "447700900007");
        }
    }
    EXPECT_TRUE(found);
    // The stored position has moved to the one answer received.
    EXPECT_EQ(GetSettingsFile().GetLastResponseID(), 1);
}

}  // namespace
}  // namespace missivant
