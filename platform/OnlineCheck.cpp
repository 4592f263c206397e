/*
 * Decides whether the machine is on line by looking in the kernel's two routing tables for a
 * default route that is up and not a reject route. RouteOnlineCheck reads both files afresh on
 * each call and passes their text to HasDefaultRoute, which only parses. The installed check sits
 * in an atomic pointer that falls back to the route check.
 */
#include "platform/OnlineCheck.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace missivant {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT: an "unreachable" route

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

unsigned long Hex(const std::string& text) {
    return std::strtoul(text.c_str(), nullptr, 16);
}

bool UsableFlags(unsigned long flags) {
    return (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0;
}

bool HasIpv4Default(std::string_view table) {
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." with a heading line.
    std::istringstream in{std::string(table)};
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const auto f = Fields(line);
        if (f.size() < 8 || f[0] == "lo") continue;
        // A default route has an all-zero destination and mask. Flags "0003" pass because the up
        // bit is set; "0201" is up as well but fails on the reject bit.
        if (f[1] == "00000000" && f[7] == "00000000" && UsableFlags(Hex(f[3]))) return true;
    }
    return false;
}

bool HasIpv6Default(std::string_view table) {
    // "dest prefixlen source prefixlen nexthop metric refcnt use flags iface", no heading.
    std::istringstream in{std::string(table)};
    std::string line;
    while (std::getline(in, line)) {
        const auto f = Fields(line);
        if (f.size() < 10 || f[9] == "lo") continue;
        if (f[0] == std::string(32, '0') && f[1] == "00" && UsableFlags(Hex(f[8]))) return true;
    }
    return false;
}

// A file that cannot be opened yields an empty string, in which the parsers find no route, so a
// system without the IPv6 table is judged by IPv4 alone.
std::string ReadProcFile(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RouteOnlineCheck g_routeCheck;
std::atomic<IOnlineCheck*> g_check{&g_routeCheck};

}  // namespace

bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    return HasIpv4Default(ipv4Routes) || HasIpv6Default(ipv6Routes);
}

bool RouteOnlineCheck::IsOnline() {
    return HasDefaultRoute(ReadProcFile("/proc/net/route"), ReadProcFile("/proc/net/ipv6_route"));
}

IOnlineCheck& OnlineCheck() {
    return *g_check.load();
}

void SetOnlineCheck(IOnlineCheck* check) {
    g_check = check ? check : &g_routeCheck;
}

}  // namespace missivant
