// Whether the machine is on line, behind one interface so that the engine asks
// the same question everywhere and tests can answer it. The default check looks
// for a default route in the kernel's routing tables; the program installs the
// GLib network monitor (GioOnlineCheck) at start-up. Installed checks must
// outlive their use; the accessors may be called from any thread.
#pragma once

#include <string_view>

namespace missivant {

class IOnlineCheck {
public:
    virtual ~IOnlineCheck() = default;
    // The machine has a network connection that can reach the Internet.
    virtual bool IsOnline() = 0;
    // The user has switched the system to work off line on purpose.
    virtual bool IsGlobalOfflineMode() { return false; }
    // Asks the system to go back on line; true when it is on line afterwards.
    virtual bool GoOnline() { return false; }
};

// On line when the kernel has a default route (IPv4 or IPv6) on an interface
// other than the loopback. Reads /proc/net/route and /proc/net/ipv6_route.
class RouteOnlineCheck final : public IOnlineCheck {
public:
    bool IsOnline() override;
};

// True when one of the two routing tables (the text of /proc/net/route and of
// /proc/net/ipv6_route) holds a usable default route.
bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);

// The installed check; never null (RouteOnlineCheck when none is installed).
IOnlineCheck& OnlineCheck();
// Installs `check` (nullptr restores the default).
void SetOnlineCheck(IOnlineCheck* check);

}  // namespace missivant
