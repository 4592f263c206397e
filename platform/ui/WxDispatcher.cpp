/*
 * Brings tasks queued by workers to the wx main thread: Wake posts a run of them to the event
 * loop, and JoinWhilePumping leaves the blocking join to a helper thread while the UI thread keeps
 * running tasks.
 */
#include "platform/ui/WxDispatcher.h"

#include <wx/app.h>

#include <atomic>
#include <chrono>

namespace missivant {

WxDispatcher::WxDispatcher() {
    AdoptCurrentThread();
}

void WxDispatcher::Wake() {
    if (!wxTheApp) return;
    std::weak_ptr<int> alive = alive_;
    wxTheApp->CallAfter([this, alive] {
        if (alive.lock()) RunPending();
    });
}

void WxDispatcher::JoinWhilePumping(std::thread& worker) {
    if (!worker.joinable()) return;
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
        worker.join();
        finished = true;
    });
    RunUntil([&] { return finished.load(); }, 24 * 3600 * 1000);
    waiter.join();
}

}  // namespace missivant
