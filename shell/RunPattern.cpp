/*
 * Counts timer ticks through the steps in order and reports when a run is due. Steps convert
 * seconds to ticks as they are added, so the period has to be set first; the finished flag
 * silences Tick until Reset or SkipSteps clears it.
 */
#include "shell/RunPattern.h"

namespace missivant {

void CRunPattern::SetPeriod(unsigned int milliseconds) {
    if (milliseconds < 1 || milliseconds > 1000) return;
    period_ = milliseconds;
    ticksPerSecond_ = 1000 / milliseconds;
}

int CRunPattern::AddStep(unsigned int intervalSeconds, unsigned int durationSeconds) {
    CRunPatternElement step;
    // At 500 ms, 90 s for 3600 s becomes 180 ticks and 40 runs.
    step.interval = intervalSeconds * ticksPerSecond_;
    // A zero interval would divide by zero; such a step runs once, like a step
    // shorter than its interval.
    step.repeatCount = step.interval == 0 ? 0 : (durationSeconds * ticksPerSecond_) / step.interval;
    steps_.push_back(step);
    return static_cast<int>(steps_.size()) - 1;
}

bool CRunPattern::Tick(int* stepIndex) {
    if (finished_.load()) return false;
    std::size_t i = 0;
    while (i < steps_.size() && steps_[i].done) ++i;
    // Reached on the tick after the last run, not on that run itself.
    if (i == steps_.size()) {
        finished_.store(1);
        return false;
    }
    if (stepIndex) *stepIndex = static_cast<int>(i);
    CRunPatternElement& step = steps_[i];
    ++step.tickCounter;
    if (static_cast<unsigned int>(step.tickCounter) < step.interval) return false;
    step.tickCounter = 0;
    ++step.runCounter;
    if (static_cast<unsigned int>(step.runCounter) >= step.repeatCount) step.done = 1;
    return true;
}

void CRunPattern::Reset() {
    for (auto& step : steps_) {
        step.tickCounter = 0;
        step.runCounter = 0;
        step.done = 0;
    }
    finished_.store(0);
}

void CRunPattern::SkipSteps(std::size_t n) {
    Reset();
    // Skipping as many steps as there are, or more, leaves all of them to run.
    if (n >= steps_.size()) return;
    for (std::size_t i = 0; i < n; ++i) steps_[i].done = 1;
}

void CRunPattern::SetUpReceiveSchedule() {
    SetPeriod(500);
    AddStep(30, 60);
    AddStep(60, 300);
    AddStep(90, 3600);
    AddStep(900, 172800);
    AddStep(1800, 259200);
    // Comes after the steps, as it marks existing ones; the first run is then due at 180 ticks.
    SkipSteps(2);
}

}  // namespace missivant
