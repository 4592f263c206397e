/*
 * Tests two separate things: CThreadManager, which runs one worker thread at a time, and the
 * deletion of several messages through IQVRXBoxManager. The thread tests hold a worker at a Gate,
 * so that "still running" is certain and not a matter of timing, and read results from atomics or
 * a Journal after joining. A gate must be opened before its worker is joined, or the join never
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gateway/QVRXBoxManager.h"
#include "gateway/ThreadManager.h"
#include "platform/Dispatcher.h"

namespace missivant {
namespace {

// A gate a worker waits at until the test opens it.
class Gate {
public:
    // The flag changes under the mutex, so a waiter cannot miss the notice between testing the
    // flag and going to sleep. A gate never closes again: a Wait after Open returns at once.
    void Open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class Journal {
public:
    void Add(const std::string& s) {
        std::lock_guard lock(m_);
        entries_.push_back(s);
    }
    // Returns a copy made under the lock, so the caller can compare it while a worker may still be
    // adding.
    std::vector<std::string> Get() {
        std::lock_guard lock(m_);
        return entries_;
    }

private:
    std::mutex m_;
    std::vector<std::string> entries_;
};

TEST(ThreadManager, NeverStartedIsNotRunning) {
    CThreadManager manager;
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.GetThreadId(), std::thread::id());
    EXPECT_TRUE(manager.GetFolder().empty());
    manager.JoinThread();  // nothing to join
}

// The pointer is used on the worker thread, so the counter must live until that thread has been
// joined.
void CountRoutine(void* param) {
    ++*static_cast<std::atomic<int>*>(param);
}

TEST(ThreadManager, RunsRoutineWithParameterAndReportsWhileRunning) {
    CThreadManager manager;
    std::atomic<int> count{0};
    ASSERT_TRUE(manager.StartThread(&CountRoutine, &count));
    manager.JoinThread();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_NE(manager.GetThreadId(), std::thread::id());  // kept after the end

    Gate gate;
    // The worker cannot end before the gate opens, which makes the IsRunning check after this line
    // reliable.
    ASSERT_TRUE(manager.StartThread([&] { gate.Wait(); }));
    EXPECT_TRUE(manager.IsRunning());
    gate.Open();
    manager.JoinThread();
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_FALSE(manager.StartThread(nullptr, nullptr));
}

// The loop waits until each worker has finished but does not join it, so every later StartThread
// has to deal with a finished thread that is still unjoined.
TEST(ThreadManager, FinishedThreadIsJoinedBeforeTheNextStarts) {
    CThreadManager manager;
    std::atomic<int> count{0};
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(manager.StartThread(&CountRoutine, &count));
        while (manager.IsRunning()) std::this_thread::yield();
    }
    manager.JoinThread();
    EXPECT_EQ(count, 50);
}

TEST(ThreadManager, StartWhileRunningWaitsForTheRunningThread) {
    CThreadManager manager;
    Journal journal;
    Gate gate;
    ASSERT_TRUE(manager.StartThread([&] {
        gate.Wait();
        journal.Add("first ends");
    }));
    // StartThread blocks its caller here, so it needs a thread of its own. The gate may open
    // before or after that call begins; the journal order is the same either way.
    std::thread starter([&] { EXPECT_TRUE(manager.StartThread([&] { journal.Add("second starts"); })); });
    gate.Open();
    starter.join();
    manager.JoinThread();
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"first ends", "second starts"}));
}

// The first worker stays at the gate until both starters have been joined, so both must be
// refused. The counter then goes from 1 to 2 when a start is tried on the idle manager.
TEST(ThreadManager, StartIfIdleRefusesWhileRunning) {
    CThreadManager manager;
    Gate gate;
    std::atomic<int> runs{0};
    ASSERT_TRUE(manager.StartThreadIfIdle([&] {
        ++runs;
        gate.Wait();
    }));
    // Two starters race; neither may start a second thread while the first runs.
    std::atomic<int> started{0};
    std::thread a([&] { started += manager.StartThreadIfIdle([&] { ++runs; }) ? 1 : 0; });
    std::thread b([&] { started += manager.StartThreadIfIdle([&] { ++runs; }) ? 1 : 0; });
    a.join();
    b.join();
    EXPECT_EQ(started, 0);
    gate.Open();
    manager.JoinThread();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(manager.StartThreadIfIdle([&] { ++runs; }));
    manager.JoinThread();
    EXPECT_EQ(runs, 2);
}

TEST(ThreadManager, JoinOnUiThreadRunsTheWorkersUiTasks) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    CThreadManager manager;
    std::atomic<int> handled{0};
    std::atomic<int> sent{0};
    ASSERT_TRUE(manager.StartThread([&] {
        // Each send counts only if it returns true, so "sent" at 3 shows that the worker was told
        // of every delivery, beside the handlers having run.
        for (int i = 0; i < 3; ++i) sent += SendToUi([&] { ++handled; }) ? 1 : 0;
    }));
    manager.JoinThread();  // would never return if the UI tasks were not run
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(sent, 3);
}

TEST(ThreadManager, DestructorJoinsARunningThread) {
    // The flag and the gate are declared outside the block because the worker uses them until the
    // manager's destructor has joined it.
    std::atomic<bool> finished{false};
    Gate gate;
    {
        CThreadManager manager;
        manager.SetFolder("/tmp/x");
        EXPECT_EQ(manager.GetFolder(), "/tmp/x");
        ASSERT_TRUE(manager.StartThread([&] {
            gate.Wait();
            finished = true;
        }));
        gate.Open();
    }
    EXPECT_TRUE(finished);
}

TEST(ThreadManager, ThreadCannotRestartItself) {
    CThreadManager manager;
    // Starting at -1 keeps "the worker never stored a result" apart from the expected refusal, 0.
    // Waiting would be no answer here, since the thread would wait for its own end.
    std::atomic<int> result{-1};
    ASSERT_TRUE(manager.StartThread([&] { result = manager.StartThread([] {}) ? 1 : 0; }));
    manager.JoinThread();
    EXPECT_EQ(result, 0);
}

// A box manager that records which deletes it was asked for.
class RecordingBox final : public IQVRXBoxManager {
public:
    // DeleteMessagesAt looks up the positions and comes back through DeleteMessage for each id it
    // finds, which is how the calls get recorded.
    bool DeleteMessages(const std::vector<std::uint32_t>& ids) override {
        return DeleteMessagesAt(*this, ids, positions);
    }
    // The call is recorded before the outcome is decided, so a failing delete still counts as
    // attempted.
    bool DeleteMessage(std::uint32_t id, std::int32_t position) override {
        calls.emplace_back(id, position);
        return id != failingId;
    }
    std::unordered_map<std::uint32_t, std::int32_t> positions;
    std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
    std::uint32_t failingId = 0;
};

// The repeated 9 is deleted once, at its first place in the list, and 11 is left alone because it
// was not asked for.
TEST(BoxManagerDelete, DeletesEachDistinctIdOnceInArrayOrder) {
    RecordingBox box;
    box.positions = {{7, 0}, {9, 1368}, {11, 2736}};
    EXPECT_TRUE(box.DeleteMessages({9, 7, 9, 9}));
    using Call = std::pair<std::uint32_t, std::int32_t>;
    EXPECT_EQ(box.calls, (std::vector<Call>{{9, 1368}, {7, 0}}));
}

// 42 has no position, so it makes the result false without a DeleteMessage call: three ids, two
// calls. In the second round 9 fails first and 7 is still tried. An empty list counts as success.
TEST(BoxManagerDelete, MissingOrFailingIdGivesFalseButOthersAreDeleted) {
    RecordingBox box;
    box.positions = {{7, 0}, {9, 1368}};
    EXPECT_FALSE(box.DeleteMessages({7, 42, 9}));
    EXPECT_EQ(box.calls.size(), 2u);
    box.calls.clear();
    box.failingId = 9;
    EXPECT_FALSE(box.DeleteMessages({9, 7}));
    EXPECT_EQ(box.calls.size(), 2u);
    EXPECT_TRUE(box.DeleteMessages({}));
}

}  // namespace
}  // namespace missivant
