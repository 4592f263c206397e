// The one way a worker thread reaches the user-interface thread.
//
// SendToUi(fn) runs fn on the UI thread and waits for it (the worker's
// "send message and wait"); PostToUi(fn) queues fn and returns. Never call
// SendToUi while holding a lock that the UI thread may take. When the
// dispatcher is closing (the owner is shutting down), SendToUi returns false
// at once without running fn, so a join can never deadlock.
//
// The program installs the wxWidgets dispatcher (platform/ui); headless tests
// install a TestDispatcher and drain it from the test thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace missivant {

using UiTask = std::function<void()>;

class IUiDispatcher {
public:
    virtual ~IUiDispatcher() = default;
    virtual void Post(UiTask task) = 0;
    // Runs the task on the UI thread and waits; false when it was cancelled.
    virtual bool Send(UiTask task) = 0;
    virtual bool IsUiThread() const = 0;
};

// Installs the dispatcher (nullptr: none; Post drops, Send returns false).
void SetUiDispatcher(IUiDispatcher* dispatcher);
IUiDispatcher* GetUiDispatcher();

void PostToUi(UiTask task);
bool SendToUi(UiTask task);

// A dispatcher for headless tests and for the wx layer to build on: tasks are
// queued and run by whoever calls RunPending() on the "UI" thread.
class QueueDispatcher : public IUiDispatcher {
public:
    QueueDispatcher();
    void Post(UiTask task) override;
    bool Send(UiTask task) override;
    bool IsUiThread() const override;

    // The calling thread becomes the UI thread.
    void AdoptCurrentThread();
    // Runs every queued task; returns how many ran.
    int RunPending();
    // Runs tasks as they come until `done()` is true or `timeoutMs` passes.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 120'000);
    // While closing, Send cancels at once and queued sends are released unrun.
    void SetClosing(bool closing);

protected:
    // Called (under no lock) after a task was queued; the wx layer wakes its loop here.
    virtual void Wake() {}

private:
    struct Item {
        UiTask task;
        std::shared_ptr<std::promise<bool>> done;
    };
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::thread::id uiThread_;
    bool closing_ = false;
};

// Installs a dispatcher for the lifetime of a scope (tests).
class ScopedUiDispatcher {
public:
    explicit ScopedUiDispatcher(IUiDispatcher* d) : previous_(GetUiDispatcher()) { SetUiDispatcher(d); }
    ~ScopedUiDispatcher() { SetUiDispatcher(previous_); }
    ScopedUiDispatcher(const ScopedUiDispatcher&) = delete;
    ScopedUiDispatcher& operator=(const ScopedUiDispatcher&) = delete;

private:
    IUiDispatcher* previous_;
};

}  // namespace missivant
