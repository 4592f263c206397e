// The message pump that long operations on the user-interface thread call
// between steps, so that windows repaint and worker notices arrive. The wx
// layer installs a pump that runs pending events except user input (no click
// can start a second operation in the middle of one) and never drops a
// request to quit; headless code gets a pump that does nothing.
#pragma once

namespace missivant {

class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Runs the events pending for the user-interface thread, except user input, and returns.
    virtual void PumpPending() = 0;
};

// The installed pump; never null.
IMessagePump& MessagePump();
// Installs `pump` (nullptr restores the silent default). It must outlive its use.
void SetMessagePump(IMessagePump* pump);

}  // namespace missivant
