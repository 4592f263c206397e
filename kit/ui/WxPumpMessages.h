// The message pump of the running program (installed by the application
// object): runs every pending event except user input, so windows repaint and
// worker notices arrive while a long operation runs on the UI thread, but no
// click or key can start a second operation in the middle of it. Deferred
// input is delivered later by the main loop, and a request to quit stays in
// force: the pump never ends or replaces the running event loop.
#pragma once

#include "platform/MessagePump.h"

namespace missivant {

class WxMessagePump final : public IMessagePump {
public:
    void PumpPending() override;
};

}  // namespace missivant
