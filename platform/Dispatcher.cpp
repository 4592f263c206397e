/*
 * Passes tasks from other threads to the UI thread through a mutex-guarded queue. Post and Send
 * append items, and RunPending takes them off and runs them. A sent item also carries a promise,
 * which RunPending fulfils with true and SetClosing with false, so the waiting sender wakes either
 * way.
 */
#include "platform/Dispatcher.h"

#include <atomic>
#include <chrono>

namespace missivant {
namespace {
std::atomic<IUiDispatcher*> g_dispatcher{nullptr};
}  // namespace

void SetUiDispatcher(IUiDispatcher* dispatcher) {
    g_dispatcher = dispatcher;
}
IUiDispatcher* GetUiDispatcher() {
    return g_dispatcher.load();
}

void PostToUi(UiTask task) {
    if (auto* d = g_dispatcher.load()) d->Post(std::move(task));
}

bool SendToUi(UiTask task) {
    auto* d = g_dispatcher.load();
    return d != nullptr && d->Send(std::move(task));
}

QueueDispatcher::QueueDispatcher() : uiThread_(std::this_thread::get_id()) {}

void QueueDispatcher::AdoptCurrentThread() {
    std::lock_guard lock(mutex_);
    uiThread_ = std::this_thread::get_id();
}

bool QueueDispatcher::IsUiThread() const {
    std::lock_guard lock(mutex_);
    return uiThread_ == std::this_thread::get_id();
}

void QueueDispatcher::Post(UiTask task) {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        queue_.push_back({std::move(task), nullptr});
    }
    cv_.notify_all();
    Wake();
}

bool QueueDispatcher::Send(UiTask task) {
    // Queueing here would make the UI thread wait for a task that only it can run.
    if (IsUiThread()) {
        task();
        return true;
    }
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the push, so no item slips in after SetClosing has
        // emptied the queue.
        if (closing_) return false;
        queue_.push_back({std::move(task), done});
    }
    cv_.notify_all();
    Wake();
    return result.get();
}

int QueueDispatcher::RunPending() {
    int ran = 0;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        // The task runs without the mutex, so it may itself post; RunPending then runs that new
        // task in the same call.
        item.task();
        if (item.done) item.done->set_value(true);
        ++ran;
    }
}

bool QueueDispatcher::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        RunPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The wait is cut to 10 ms because `done` may turn true without any task being queued.
        cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !queue_.empty(); });
    }
}

void QueueDispatcher::SetClosing(bool closing) {
    // Items are moved out under the lock, and their senders are released after it is dropped.
    std::deque<Item> released;
    {
        std::lock_guard lock(mutex_);
        closing_ = closing;
        if (closing) {
            // Waiting senders are released unrun; posted tasks are dropped.
            released.swap(queue_);
        }
    }
    for (auto& item : released)
        if (item.done) item.done->set_value(false);
}

}  // namespace missivant
