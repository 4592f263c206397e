/*
 * Runs one job at a time on a thread; each Start makes a new flag, shared with that thread, which
 * clears it after the job returns.
 */
#include "platform/WorkerThread.h"

namespace missivant {

void WorkerThread::Start(std::function<void()> work) {
    Join();
    auto running = std::make_shared<std::atomic<bool>>(true);
    running_ = running;
    thread_ = std::thread([running, work = std::move(work)] {
        work();
        running->store(false, std::memory_order_release);
    });
}

void WorkerThread::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace missivant
