// A std::thread whose end can be seen without joining it: the owner starts
// work on it, asks IsRunning() between steps (while pumping the user
// interface) and joins it. The destructor joins, so no thread is ever left
// detached. The owner uses it from one thread; IsRunning may be asked from any.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace missivant {

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread() { Join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `work` on a new thread; a thread started before is joined first.
    void Start(std::function<void()> work);
    // True from Start until `work` has returned.
    bool IsRunning() const { return running_ && running_->load(std::memory_order_acquire); }
    // True while a started thread has not been joined.
    bool Joinable() const { return thread_.joinable(); }
    // Waits for the thread to end (nothing when none was started).
    void Join();

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> running_;
};

}  // namespace missivant
