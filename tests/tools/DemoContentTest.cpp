// The simulator's demo content: seeded inbox messages and a reply to each
// accepted send.
#include <gtest/gtest.h>

#include "tools/service-sim/ServiceSimulator.h"

namespace missivant::sim {
namespace {

TEST(DemoContent, SeededMessagesAreNumberedFromTheFirstId) {
    SimOptions options;
    options.firstInboxId = kDemoFirstInboxId;
    InboxMessage m;
    m.sender = "447700900123";
    m.text = "hello";
    options.seedInbox = {m, m};
    ServiceSimulator sim(options);
    const auto inbox = sim.Account().InboxAfter(155355159, 10);
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0].id, kDemoFirstInboxId);
    EXPECT_EQ(inbox[1].id, kDemoFirstInboxId + 1);
    EXPECT_EQ(inbox[0].text, "hello");
}

TEST(DemoContent, EveryRecipientOfAnAcceptedSendReplies) {
    SimOptions options;
    options.autoReplyText = kDemoReplyText;
    ServiceSimulator sim(options);
    // Built whole: GCC 12 at -O3 sees a short-string assignment to a member as reading it uninitialised.
    const SentBatch batch{.batchId = 0,
                          .kind = "send_sms",
                          .text = "hi",
                          .unicode = false,
                          .sender = {},
                          .sendTime = {},
                          .parts = 1,
                          .recipients = {{"447700900001", 0}, {"447700900002", 0}}};
    const auto id = sim.Account().AddBatch(batch);
    const auto inbox = sim.Account().InboxAfter(0, 10);
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0].sender, "447700900001");
    EXPECT_EQ(inbox[1].sender, "447700900002");
    EXPECT_EQ(inbox[0].text, kDemoReplyText);
    EXPECT_EQ(inbox[0].referringBatchId, id);
    EXPECT_EQ(inbox[0].time.size(), 19u);
    // Without the option nothing replies.
    ServiceSimulator quiet{SimOptions{}};
    quiet.Account().AddBatch(batch);
    EXPECT_TRUE(quiet.Account().InboxAfter(0, 10).empty());
}

}  // namespace
}  // namespace missivant::sim
