// The UI dispatcher of the running program: tasks queued by workers are run on
// the wx main thread from an idle/CallAfter hop. While the UI thread waits for a
// worker to end (JoinWhilePumping), it keeps running the worker's queued tasks.
#pragma once

#include <memory>
#include <thread>

#include "platform/Dispatcher.h"

namespace missivant {

class WxDispatcher final : public QueueDispatcher {
public:
    // Must be constructed on the UI thread, after wxTheApp exists.
    WxDispatcher();

    // Joins `worker` from the UI thread while running its queued SendToUi tasks.
    void JoinWhilePumping(std::thread& worker);

protected:
    void Wake() override;

private:
    // A wake-up still queued when the dispatcher goes (a test's, say) finds this gone
    // and runs nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace missivant
