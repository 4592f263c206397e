// Closing the managers while every transfer thread is in the middle of a request
// (the simulator answers slowly), as a profile closes: the stop request is set,
// every thread is joined, then the files close. Each thread ends after the
// request it was making, without starting the next message, page or report.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "gateway/DeliveryStatusThread.h"
#include "gateway/ReceiveThread.h"
#include "gateway/SendThread.h"
#include "gateway/SenderIDManager.h"
#include "gateway/TransferFixture.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "platform/Dispatcher.h"

namespace missivant {
namespace {

constexpr int kSlowMs = 800;

class TransferShutdownTest : public test::TransferTest {
protected:
    // Runs the UI tasks until the simulator has received `count` requests to `path`.
    void WaitForRequest(const std::string& path, std::size_t count = 1) {
        ASSERT_TRUE(ui.RunUntil([&] { return sim->RequestsTo(path).size() >= count; }, 60'000)) << path;
    }
    // The profile's close: stop, join every thread (running their UI tasks), close the files.
    void CloseManagers() {
        RequestTransferStop(true);
        outbox.JoinThread();
        sent.JoinThread();
        inbox.JoinThread();
        EXPECT_FALSE(outbox.IsRunning() || sent.IsRunning() || inbox.IsRunning());
        EXPECT_TRUE(outbox.Close());
        EXPECT_TRUE(sent.Close());
        EXPECT_TRUE(inbox.Close());
    }
};

TEST_F(TransferShutdownTest, SendThreadEndsAfterItsCurrentRequest) {
    const std::string path = "/eapi/submission/send_sms/2/2.0";
    sim->AddFault(sim::SimFault::SlowReply(kSlowMs, path));
    Queue(300001, "First", {{"447700900001", {}}});
    Queue(300002, "Second", {{"447700900002", {}}});
    ASSERT_TRUE(outbox.StartThread(SendOutboxThreadRoutine, &outbox));
    WaitForRequest(path);

    CloseManagers();
    EXPECT_EQ(sim->RequestsTo(path).size(), 1u);  // the second message was not started
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);   // and stays queued
    EXPECT_EQ(sent.GetIndex().GetCount(), 1);     // the first one reached Sent Items
    EXPECT_TRUE(sim->RequestsTo("/eapi/user/get_credits/1/1.1").empty());
    EXPECT_EQ(notices.wrongThread, 0);
}

TEST_F(TransferShutdownTest, ReceiveThreadEndsAfterItsCurrentPage) {
    const std::string path = "/eapi/reception/get_inbox/1/1.1";
    for (int i = 0; i < 150; ++i)
        sim->Account().AddInboxMessage({0, "447700900001", "Hi", "", "", 0, "7bit"});
    GetSettingsFile().SetLastInboxMessageID(1);
    sim->AddFault(sim::SimFault::SlowReply(kSlowMs, path));
    ASSERT_TRUE(inbox.StartThread(ReceiveInboxThreadRoutine, &inbox));
    WaitForRequest(path);

    CloseManagers();
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 101);  // the page in hand was stored
    EXPECT_EQ(sim->RequestsTo(path).size(), 1u);  // the next page (page size 100) was not asked for
    EXPECT_TRUE(sim->RequestsTo("/eapi/user/get_credits/1/1.1").empty());
}

TEST_F(TransferShutdownTest, StatusThreadEndsAfterItsCurrentReport) {
    const std::string path = "/eapi/status_reports/get_report/2/2.0";
    Queue(300011, "One", {{"447700900001", {}}});
    Queue(300012, "Two", {{"447700900002", {}}});
    RunThread(outbox, SendOutboxThreadRoutine, &outbox);
    ASSERT_EQ(sent.GetIndex().GetCount(), 2);
    clock.Advance(60);
    sim->AddFault(sim::SimFault::SlowReply(kSlowMs, path));
    ASSERT_TRUE(sent.StartThread(PollDeliveryStatusThreadRoutine, &sent));
    WaitForRequest(path);

    CloseManagers();
    EXPECT_EQ(sim->RequestsTo(path).size(), 1u);
    EXPECT_EQ(sent.GetIndex().GetCount(), 1);  // the other message waits for the next run
}

TEST_F(TransferShutdownTest, SenderIdThreadIsJoinedWhenItsManagerGoes) {
    const std::string path = "/xmlrpc/1.0";
    sim->AddFault(sim::SimFault::SlowReply(kSlowMs, path));
    auto manager = std::make_unique<CSenderIDManager>();
    manager->SetDataFolder(profile.path().string());
    manager->LoadFromFile(CSenderIDManager::kFileName);
    ASSERT_TRUE(manager->StartRetrieval(true));
    WaitForRequest(path);
    RequestTransferStop(true);
    manager.reset();  // joins the fetch, which still saves its file
    EXPECT_TRUE(std::filesystem::exists(profile / CSenderIDManager::kFileName));
}

// Windows closed while a thread runs: the thread's reporter, taken at its start, no
// longer reaches them, while a reporter taken after the change reaches the new ones
// and one given its own environment keeps to it.
TEST(TransferReporterTest, ANoticeReachesOnlyTheWindowsStillInstalled) {
    QueueDispatcher ui;
    ScopedUiDispatcher scopedUi(&ui);
    struct CountingNotices : ITransferNotices {
        int changes = 0;
        void OnOutboxChanged() override { ++changes; }
    };
    CountingNotices closed, current, own;
    CTransferEnvironment environment;
    environment.notices = &closed;
    ScopedTransferEnvironment installed(environment);
    const auto notice = [](ITransferNotices& n) { n.OnOutboxChanged(); };

    std::promise<void> taken, changed;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const CTransferReporter started;  // before the windows closed
        taken.set_value();
        changed.get_future().wait();
        started.Notify(notice);
        const CTransferReporter later;
        later.Notify(notice);
        CTransferEnvironment mine;
        mine.notices = &own;
        CTransferReporter(mine).Notify(notice);
        done = true;
    });
    taken.get_future().wait();
    environment.notices = &current;
    SetTransferEnvironment(environment);
    changed.set_value();
    EXPECT_TRUE(ui.RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(closed.changes, 0);
    EXPECT_EQ(current.changes, 1);
    EXPECT_EQ(own.changes, 1);
}

}  // namespace
}  // namespace missivant
