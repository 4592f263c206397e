/*
 * Checks how worker threads hand work to the UI thread, with the test's own thread playing that
 * part by draining a queue. Sending blocks the worker until the task has run or is refused, and
 * posting returns at once. A scope object installs the dispatcher for each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Dispatcher.h"

namespace missivant {
namespace {

TEST(Dispatcher, SendRunsOnUiThreadAndWaits) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    const auto uiId = std::this_thread::get_id();
    std::atomic<bool> sent{false};
    std::thread::id ranOn;
    std::thread worker([&] { sent = SendToUi([&] { ranOn = std::this_thread::get_id(); }); });
    // The queue has to be drained before the join: the worker is blocked in SendToUi until this
    // thread runs its task, so joining first would hang.
    ASSERT_TRUE(ui.RunUntil([&] { return sent.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, uiId);
}

TEST(Dispatcher, PostDoesNotWaitAndKeepsOrder) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    std::string order;
    std::thread worker([&] {
        PostToUi([&] { order += 'a'; });
        PostToUi([&] { order += 'b'; });
    });
    // The join ends before anything is drained, which proves that PostToUi did not wait; order is
    // still empty then.
    worker.join();
    EXPECT_EQ(order, "");
    EXPECT_EQ(ui.RunPending(), 2);
    EXPECT_EQ(order, "ab");
}

TEST(Dispatcher, ClosingCancelsWaitingAndLaterSends) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    // The UI thread never drains: the worker waits in SendToUi until closing releases it
    // (or, if it comes late, is refused at once).
    std::thread worker([&] { result = SendToUi([&] { ran = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ui.SetClosing(true);
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    bool late = true;
    std::thread lateWorker([&] { late = SendToUi([] {}); });
    lateWorker.join();
    EXPECT_FALSE(late);
}

TEST(Dispatcher, WithoutDispatcherSendFails) {
    ScopedUiDispatcher scope(nullptr);
    EXPECT_FALSE(SendToUi([] {}));
    PostToUi([] { FAIL() << "must not run"; });
}

}  // namespace
}  // namespace missivant
