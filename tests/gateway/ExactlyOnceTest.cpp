// Exactly once on a faulty network: messages sent through a fault proxy of ours
// (tools/service-sim/FaultProxy.h) that refuses connections, cuts replies, answers
// 500 after the simulator took the post, garbles or shortens the body, delays,
// and holds a reply back while the program stops and opens its profile again.
// Every repeat carries the message's own duplicate-stop number, the simulator
// drops repeats as the service does, and the charges counted at the simulator
// come to one per message, with none lost.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "gateway/InternetErrors.h"
#include "gateway/SendThread.h"
#include "gateway/StatusTexts.h"
#include "gateway/TransferFixture.h"
#include "gateway/TransferTexts.h"
#include "storage/SettingsFile.h"
#include "tools/service-sim/FaultProxy.h"

namespace missivant {
namespace {

using Fault = sim::FaultProxy::Fault;

constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";
constexpr int kMessages = 10;
constexpr std::int32_t kFirstId = 500001;
constexpr double kCredits = 100;

class ExactlyOnceTest : public test::TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(proxy.Start(sim->HttpPort(), kSendSms));
        sim->Account().SetCredits(kCredits);
        // The service port is known: no connection test goes through the proxy.
        GetSettingsFile().SetIdealPortNo(80);
        GetSettingsFile().SetUseSSL(0);
        environment.connectionSettings = [this] { return ThroughProxy(); };
        InstallEnvironment();
    }

    // Every service port goes to the proxy (or to its refusing port). A small
    // inactivity time-out keeps a held reply from stalling the test if the stop
    // did not end the request.
    CInternetSettings ThroughProxy() const {
        CInternetSettings settings = Connection();
        for (auto& [servicePort, port] : settings.portMap) port = refusing ? proxy.RefusingPort() : proxy.Port();
        settings.timeoutMs = 20000;
        return settings;
    }

    void RunSend() { RunThread(outbox, SendOutboxThreadRoutine, &outbox); }

    // The profile closed and opened again (the program stopped, then started).
    void ReopenManagers() {
        outbox.JoinThread();
        ASSERT_TRUE(outbox.Close());
        ASSERT_TRUE(sent.Close());
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        outbox.SetSentboxManager(&sent);
    }

    double Charged() const { return kCredits - sim->Account().Credits(); }

    sim::FaultProxy proxy;
    bool refusing = false;
};

TEST_F(ExactlyOnceTest, EveryMessageIsChargedOnceThroughRefusalsBrokenRepliesAndARestart) {
    for (int i = 0; i < kMessages; ++i)
        Queue(kFirstId + i, "Message " + std::to_string(i), {{"4477009001" + std::to_string(10 + i), {}}});

    // 1. Connections refused: nothing reaches the service.
    refusing = true;
    RunSend();
    refusing = false;
    EXPECT_EQ(proxy.Forwarded(), 0);
    EXPECT_EQ(outbox.GetQueue().GetCount(), kMessages);
    EXPECT_EQ(GetSendFailureText(QueuedRow(kFirstId).lastHttpStatus).find("Not sent:"), 0u);

    // 2. The service takes every post, but six replies break on the way back.
    const std::vector<sim::FaultProxy::Step> faults = {{Fault::CutReply, 40},   {Fault::ServerError},
                                                       {Fault::GarbledBody},    {Fault::ShortBody},
                                                       {Fault::Delay, 0, 20},   {Fault::CutReply, 0}};
    for (const auto& step : faults) proxy.Push(step);
    RunSend();
    EXPECT_EQ(proxy.PendingSteps(), 0u);
    EXPECT_EQ(sim->Account().Batches().size(), static_cast<std::size_t>(kMessages));
    // The delayed one went through; the five whose reply broke wait, saying what is known.
    EXPECT_EQ(outbox.GetQueue().GetCount(), 5);
    for (const std::int32_t id : {kFirstId, kFirstId + 2, kFirstId + 3, kFirstId + 5}) {
        const COutboxRow row = QueuedRow(id);
        EXPECT_EQ(row.sentFlag, 0) << id;
        EXPECT_EQ(GetSendFailureText(row.lastHttpStatus), transfer_texts::kSentReplyNotReadable) << id;
    }
    EXPECT_EQ(QueuedRow(kFirstId + 1).lastHttpStatus, 500);
    int notReadable = 0;
    for (const auto& event : Events()) {
        EXPECT_EQ(event.type, transfer_texts::kTypeOutbox);
        EXPECT_FALSE(event.description.empty());
        if (event.description.find(transfer_texts::kReplyNotReadable) != std::string::npos) ++notReadable;
    }
    EXPECT_EQ(notReadable, 4);

    // 3. The next post is taken and its reply held back; the program stops (Exit)
    //    before the reply comes, then opens the profile again.
    proxy.Push(Fault::Hold);
    ASSERT_TRUE(outbox.StartThread(SendOutboxThreadRoutine, &outbox));
    ASSERT_TRUE(ui.RunUntil([&] { return proxy.Held() == 1; }, 60'000));
    RequestTransferStop(true, true);
    ASSERT_TRUE(ui.RunUntil([&] { return !outbox.IsRunning(); }, 60'000));
    ReopenManagers();
    RequestTransferStop(false);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 5);  // nothing lost, the held one included

    // 4. Send/Receive until the Outbox is empty.
    for (int run = 0; run < 3 && outbox.GetQueue().GetCount() > 0; ++run) {
        ResetQueuedRowsForResend(outbox, true);
        RunSend();
    }

    const auto batches = sim->Account().Batches();
    const auto posts = sim->RequestsTo(kSendSms).size();
    std::cout << "[ exactly once ] " << kMessages << " messages, " << posts << " posts, " << Charged()
              << " credits charged, " << batches.size() << " batches, " << sim->Account().DuplicatesDropped()
              << " repeats dropped by the service\n";
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    EXPECT_EQ(Charged(), kMessages);
    ASSERT_EQ(batches.size(), static_cast<std::size_t>(kMessages));
    std::set<std::string> texts;
    for (const auto& batch : batches) texts.insert(batch.text);
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kMessages));
    EXPECT_GT(posts, static_cast<std::size_t>(kMessages));
    EXPECT_EQ(sim->Account().DuplicatesDropped(), static_cast<int>(posts) - kMessages);
    // Sent Items holds each message once, with the batch the service gave it.
    const auto rows = SentRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMessages));
    std::set<std::int32_t> ids;
    std::set<std::uint32_t> batchIds;
    for (const auto& row : rows) {
        ids.insert(row.messageId);
        batchIds.insert(row.serverMessageId);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kMessages));
    std::set<std::uint32_t> simIds;
    for (const auto& batch : batches) simIds.insert(batch.batchId);
    EXPECT_EQ(batchIds, simIds);
    // Every post of a message carried the message's own id as its duplicate stop.
    for (const auto& request : sim->RequestsTo(kSendSms)) {
        const auto at = request.body.find("stop_dup_id=");
        ASSERT_NE(at, std::string::npos);
        const std::int32_t id = std::stoi(request.body.substr(at + 12));
        EXPECT_GE(id, kFirstId);
        EXPECT_LT(id, kFirstId + kMessages);
        const auto text = "message=Message%20" + std::to_string(id - kFirstId) + "&";
        EXPECT_NE(request.body.find(text), std::string::npos) << request.body;
    }
}

// Exit while a post hangs: the request ends at once, the message stays queued as
// it was, and nothing else is asked for.
TEST_F(ExactlyOnceTest, AStopThatAbortsEndsAHangingPostAndKeepsTheMessageQueued) {
    Queue(kFirstId, "Held", {{"447700900101", {}}});
    Queue(kFirstId + 1, "Next", {{"447700900102", {}}});
    proxy.Push(Fault::Hold);
    ASSERT_TRUE(outbox.StartThread(SendOutboxThreadRoutine, &outbox));
    ASSERT_TRUE(ui.RunUntil([&] { return proxy.Held() == 1; }, 60'000));
    RequestTransferStop(true, true);
    ASSERT_TRUE(ui.RunUntil([&] { return !outbox.IsRunning(); }, 60'000));
    outbox.JoinThread();
    EXPECT_EQ(outbox.GetQueue().GetCount(), 2);
    const COutboxRow row = QueuedRow(kFirstId);
    EXPECT_EQ(row.attemptCount, 0);
    EXPECT_EQ(row.lastHttpStatus, 0);
    EXPECT_EQ(row.sentFlag, 0);
    EXPECT_EQ(sim->RequestsTo(kSendSms).size(), 1u);
    EXPECT_TRUE(sim->RequestsTo("/eapi/user/get_credits/1/1.1").empty());
    // The next run posts it again; the service drops the repeat and charges once.
    RequestTransferStop(false);
    RunSend();
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    EXPECT_EQ(Charged(), 2);
    EXPECT_EQ(sim->Account().DuplicatesDropped(), 1);
}

}  // namespace
}  // namespace missivant
