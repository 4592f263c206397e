// CRunPattern: the automatic receive schedule, owned by the main frame and
// advanced by its timer. A list of steps, each an interval and how long it
// applies; Tick() answers whether a retrieval is due now. Tick, Reset, SkipSteps
// and IsFinished run on the UI thread; Stop may come from any thread (the
// finished flag is atomic).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "gateway/ReceiveSchedule.h"

namespace missivant {

// One step of the schedule.
struct CRunPatternElement {
    unsigned int interval = 0;     // ticks between two runs
    unsigned int repeatCount = 0;  // runs after which the step is done
    int tickCounter = 0;           // ticks since the last run
    int runCounter = 0;            // runs so far
    int done = 0;
};

class CRunPattern final : public IReceiveSchedule {
public:
    CRunPattern() = default;
    CRunPattern(const CRunPattern&) = delete;
    CRunPattern& operator=(const CRunPattern&) = delete;

    // Timer period in ms (1 to 1000; other values are refused). Set before AddStep.
    void SetPeriod(unsigned int milliseconds);
    // Appends a step; returns its index.
    int AddStep(unsigned int intervalSeconds, unsigned int durationSeconds);
    // One timer tick; true when a retrieval is due now. `stepIndex` receives the
    // index of the current step (when there is one).
    bool Tick(int* stepIndex = nullptr);
    void Reset();
    void SkipSteps(std::size_t n);
    int IsFinished() const { return finished_.load(); }
    void Stop() override { finished_.store(1); }

    unsigned int GetPeriod() const { return period_; }
    unsigned int GetTicksPerSecond() const { return ticksPerSecond_; }
    std::size_t GetStepCount() const { return steps_.size(); }
    const CRunPatternElement& GetStep(std::size_t index) const { return steps_.at(index); }

    // The main frame's schedule: 500 ms period, 30 s for 60 s, 60 s for 300 s,
    // 90 s for 3600 s, 900 s for 172800 s, 1800 s for 259200 s, first two steps done.
    void SetUpReceiveSchedule();

private:
    std::vector<CRunPatternElement> steps_;
    unsigned int period_ = 1000;
    unsigned int ticksPerSecond_ = 1;
    std::atomic<int> finished_{0};
};

}  // namespace missivant
