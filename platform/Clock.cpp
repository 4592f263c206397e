/*
 * Serves wall-clock and monotonic time through one atomic, replaceable clock pointer, and converts
 * to and from local time.
 */
#include "platform/Clock.h"

namespace missivant {
namespace {
SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};
}  // namespace

std::int64_t SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The starting point is arbitrary, so only differences between two values mean anything.
std::int64_t SystemClock::TickMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

IClock& GetClock() {
    return *g_clock.load();
}

void SetClock(IClock* clock) {
    // The pointer is never null, so GetClock can dereference it unchecked.
    g_clock = clock ? clock : &g_systemClock;
}

std::tm LocalTime(std::int64_t t) {
    std::tm tm{};
    const std::time_t tt = static_cast<std::time_t>(t);
    localtime_r(&tt, &tm);
    return tm;
}

std::int64_t FromLocalTime(std::tm tm) {
    // A negative value lets mktime work out daylight saving itself.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace missivant
