// The on-line check of the running program: GLib's network monitor, which
// follows NetworkManager (or the kernel's routes where NetworkManager does not
// run). Create it on the user-interface thread, whose GLib main loop keeps the
// monitor current; IsOnline may then be asked from any thread.
#pragma once

#include "platform/OnlineCheck.h"

namespace missivant {

class GioOnlineCheck final : public IOnlineCheck {
public:
    GioOnlineCheck();
    // On line when the monitor reports an available network that reaches
    // beyond the local link.
    bool IsOnline() override;

private:
    void* monitor_;  // the process-wide GNetworkMonitor, owned by GLib
};

}  // namespace missivant
