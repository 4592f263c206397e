#include "gateway/ThreadManager.h"

#include <system_error>

#include "platform/Dispatcher.h"

namespace missivant {

CThreadManager::~CThreadManager() {
    JoinThread();
}

bool CThreadManager::StartThread(ThreadRoutine routine, void* param) {
    if (routine == nullptr) return false;
    return StartThread([routine, param] { routine(param); });
}

bool CThreadManager::StartThread(std::function<void()> routine) {
    if (!routine || IsOwnThread()) return false;
    for (;;) {
        WaitUntilIdle();
        std::lock_guard lock(startMutex_);
        // Another starter may have been quicker; then wait for its thread too.
        if (IsRunning()) continue;
        return StartLocked(std::move(routine));
    }
}

bool CThreadManager::StartThreadIfIdle(std::function<void()> routine) {
    if (!routine || IsOwnThread()) return false;
    std::lock_guard lock(startMutex_);
    if (IsRunning()) return false;
    return StartLocked(std::move(routine));
}

bool CThreadManager::StartLocked(std::function<void()> routine) {
    // The last thread has left its routine; joining it only waits for its exit.
    if (thread_.joinable()) thread_.join();
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this, routine = std::move(routine)] {
            routine();
            {
                std::lock_guard lock(doneMutex_);
                running_.store(false, std::memory_order_release);
            }
            doneCv_.notify_all();
        });
        lastId_ = thread_.get_id();
    } catch (const std::system_error&) {
        running_.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool CThreadManager::IsOwnThread() const {
    std::lock_guard lock(startMutex_);
    return thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
}

void CThreadManager::WaitUntilIdle() {
    if (!IsRunning()) return;
    // On the UI thread, keep running the worker's queued UI tasks until its routine
    // has returned, so that a worker waiting in SendToUi is never stuck.
    auto* dispatcher = dynamic_cast<QueueDispatcher*>(GetUiDispatcher());
    if (dispatcher != nullptr && dispatcher->IsUiThread()) {
        while (IsRunning()) dispatcher->RunUntil([this] { return !IsRunning(); }, 60'000);
        return;
    }
    std::unique_lock lock(doneMutex_);
    doneCv_.wait(lock, [this] { return !IsRunning(); });
}

void CThreadManager::JoinThread() {
    if (IsOwnThread()) return;  // a thread cannot join itself
    for (;;) {
        WaitUntilIdle();
        std::lock_guard lock(startMutex_);
        if (IsRunning()) continue;  // started again meanwhile
        if (thread_.joinable()) thread_.join();
        return;
    }
}

std::thread::id CThreadManager::GetThreadId() const {
    std::lock_guard lock(startMutex_);
    return lastId_;
}

}  // namespace missivant
