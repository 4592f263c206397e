// The one clock of the program. Engine code asks GetClock() for the time so
// that tests can pin it (FixedClock) without touching the system clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace missivant {

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since 1970 UTC.
    virtual std::int64_t Now() const = 0;
    // Milliseconds of a monotonic clock (intervals, time-outs).
    virtual std::int64_t TickMs() const = 0;
};

class SystemClock final : public IClock {
public:
    std::int64_t Now() const override;
    std::int64_t TickMs() const override;
};

// A clock that stands still until moved; for tests.
class FixedClock final : public IClock {
public:
    explicit FixedClock(std::int64_t now = 0) : now_(now) {}
    std::int64_t Now() const override { return now_.load(); }
    std::int64_t TickMs() const override { return tick_.load(); }
    void Set(std::int64_t now) { now_ = now; }
    void Advance(std::int64_t seconds) {
        now_ += seconds;
        tick_ += seconds * 1000;
    }
    void AdvanceMs(std::int64_t ms) { tick_ += ms; }

private:
    std::atomic<std::int64_t> now_;
    std::atomic<std::int64_t> tick_{0};
};

IClock& GetClock();
// Installs `clock` (nullptr restores the system clock). The clock must outlive its use.
void SetClock(IClock* clock);

// Broken-down local time of a UTC time stamp (thread-safe localtime).
std::tm LocalTime(std::int64_t t);
// UTC time stamp of a broken-down local time (mktime); -1 when invalid.
std::int64_t FromLocalTime(std::tm tm);

}  // namespace missivant
