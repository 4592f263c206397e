// CThreadManager: base of every long-lived owner of a worker thread (the box
// managers, the sender-ID manager, the external-source manager). It holds the one
// std::thread the owner runs at a time and, for the box managers, the folder of
// their record files. The thread is always joined: before the next one starts, by
// JoinThread (profile close) and in the destructor. No thread is ever detached.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace missivant {

class CThreadManager {
public:
    using ThreadRoutine = void (*)(void* param);

    CThreadManager() = default;
    // Joins the last thread. A derived owner whose thread uses its own members joins
    // in its own destructor first (JoinThread), before those members go.
    ~CThreadManager();
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    // False when no thread was ever started or the last one has finished its routine.
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }

    // Starts `routine(param)` on a new thread. The previous thread is joined first
    // (callers ask IsRunning before starting, so that join does not wait; when it
    // does, a join on the UI thread keeps running the worker's queued UI tasks).
    // False when the thread cannot be created, or when called from the manager's
    // own thread.
    bool StartThread(ThreadRoutine routine, void* param);
    bool StartThread(std::function<void()> routine);

    // For owners whose thread is started from more than one thread: the idle test
    // and the start as one step under the manager's start lock. False (nothing
    // started) while a thread runs.
    bool StartThreadIfIdle(std::function<void()> routine);

    // Waits for the last thread to end and joins it. On the UI thread it keeps
    // running the queued UI tasks meanwhile, so a worker waiting in SendToUi can finish.
    void JoinThread();

    // The id of the most recently started thread (default id until the first start);
    // kept after the thread ended, until the next start.
    std::thread::id GetThreadId() const;

    const std::string& GetFolder() const { return folder_; }
    void SetFolder(const std::string& folder) { folder_ = folder; }

private:
    bool StartLocked(std::function<void()> routine);
    bool IsOwnThread() const;
    // Waits (without holding the start lock) until the routine of the last thread returned.
    void WaitUntilIdle();

    mutable std::mutex startMutex_;  // guards thread_ and lastId_; never held while waiting
    std::mutex doneMutex_;
    std::condition_variable doneCv_;
    std::thread thread_;
    std::thread::id lastId_;
    std::atomic<bool> running_{false};
    std::string folder_;
};

}  // namespace missivant
