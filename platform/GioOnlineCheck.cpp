#include "platform/GioOnlineCheck.h"

#include <gio/gio.h>

namespace missivant {

GioOnlineCheck::GioOnlineCheck() : monitor_(g_network_monitor_get_default()) {}

bool GioOnlineCheck::IsOnline() {
    auto* monitor = static_cast<GNetworkMonitor*>(monitor_);
    if (!monitor || !g_network_monitor_get_network_available(monitor)) return false;
    // A network limited to the local link cannot reach the service; a limited or
    // captive-portal state may still reach it, so those count as on line.
    return g_network_monitor_get_connectivity(monitor) != G_NETWORK_CONNECTIVITY_LOCAL;
}

}  // namespace missivant
