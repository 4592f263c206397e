/*
 * Checks the tick-counting schedule that decides when a retrieval falls due. A pattern holds a
 * list of steps, each an interval and a repeat count in ticks; Tick() is called once per period
 * and answers whether a run is due now. Some tests drive it through DueTimesMs and a fake clock to
 * check times in milliseconds, others call Tick() directly and check tick numbers.
 * SetUpReceiveSchedule() leaves the first two of its five steps done, so a fresh schedule starts
 * at step 2, while Reset() makes it start from step 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "shell/RunPattern.h"

namespace missivant {
namespace {

// The main frame's 500 ms timer under a fake clock: each tick advances the clock by
// the schedule's period; returns the clock times (ms since the timer started) at
// which a retrieval fell due.
std::vector<std::int64_t> DueTimesMs(CRunPattern& pattern, FixedClock& clock, std::int64_t forMs) {
    // Times are relative to the clock at entry, but the pattern keeps its progress between calls,
    // so a second call goes on where the first one left off. The clock moves before Tick(), so a
    // run is stamped with the end of its period, and a tick landing exactly on forMs still counts.
    std::vector<std::int64_t> due;
    const std::int64_t start = clock.TickMs();
    while (clock.TickMs() - start < forMs) {
        clock.AdvanceMs(pattern.GetPeriod());
        if (pattern.Tick()) due.push_back(clock.TickMs() - start);
    }
    return due;
}

// Intervals are stored in ticks: at two ticks per second, 60 is 30 s and 1800 is 15 minutes. The
// repeat count is the step's length divided by its interval, so step 2 with 40 runs of 90 s lasts
// one hour. The two steps with done at 1 are those passed over at start-up.
TEST(RunPattern, AddStepConvertsSecondsToTicks) {
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    ASSERT_EQ(pattern.GetStepCount(), 5u);
    EXPECT_EQ(pattern.GetTicksPerSecond(), 2u);
    struct Expected {
        unsigned int interval, runs;
        int done;
    };
    const Expected table[] = {{60, 2, 1}, {120, 5, 1}, {180, 40, 0}, {1800, 192, 0}, {3600, 144, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pattern.GetStep(i).interval, table[i].interval) << i;
        EXPECT_EQ(pattern.GetStep(i).repeatCount, table[i].runs) << i;
        EXPECT_EQ(pattern.GetStep(i).done, table[i].done) << i;
    }
}

// A refused value leaves the earlier period standing, here the default of 1000 ms. Ticks per
// second is 1000 divided by the period, so 250 gives 4, and 1, the smallest value accepted here,
// gives 1000.
TEST(RunPattern, PeriodOutOfRangeIsRefused) {
    CRunPattern pattern;
    pattern.SetPeriod(0);
    EXPECT_EQ(pattern.GetPeriod(), 1000u);
    pattern.SetPeriod(1001);
    EXPECT_EQ(pattern.GetPeriod(), 1000u);
    pattern.SetPeriod(250);
    EXPECT_EQ(pattern.GetTicksPerSecond(), 4u);
    pattern.SetPeriod(1);
    EXPECT_EQ(pattern.GetTicksPerSecond(), 1000u);
}

TEST(RunPattern, StartUpScheduleUnderFakeClock) {
    FixedClock clock(1'700'000'000);
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    constexpr std::int64_t kHour = 3600 * 1000;
    // The three active steps last 1 + 48 + 72 = 121 hours; the three hours beyond that show that
    // nothing more falls due.
    const auto due = DueTimesMs(pattern, clock, 124 * kHour);

    // Every 90 s for the first hour (40 runs), every 15 min for 48 h (192 runs), then
    // every 30 min for 72 h (144 runs), then never again.
    ASSERT_EQ(due.size(), 40u + 192u + 144u);
    EXPECT_EQ(due[0], 90 * 1000);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(due[i], static_cast<std::int64_t>(i + 1) * 90'000) << i;
    EXPECT_EQ(due[39], kHour);
    // Starting at index 40 also compares the first run of the new step with the last of the old
    // one, so the change of step must neither lose nor add a tick.
    for (std::size_t i = 40; i < 232; ++i) EXPECT_EQ(due[i] - due[i - 1], 900'000) << i;
    EXPECT_EQ(due[231], kHour + 48 * kHour);
    for (std::size_t i = 232; i < due.size(); ++i) EXPECT_EQ(due[i] - due[i - 1], 1'800'000) << i;
    EXPECT_EQ(due.back(), 121 * kHour);
    // The tick after the last run's step finds no step left and finishes.
    EXPECT_EQ(pattern.IsFinished(), 1);
}

// 720 ticks cover four of step 2's 40 runs, so the step stays the same throughout. Its index is
// reported on ticks without a run too.
TEST(RunPattern, FirstRunOnTick180ThenEvery180Ticks) {
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    int step = -1;
    for (int tick = 1; tick <= 720; ++tick) {
        const bool due = pattern.Tick(&step);
        EXPECT_EQ(due, tick % 180 == 0) << tick;
        EXPECT_EQ(step, 2);
    }
}

TEST(RunPattern, AfterResetRunsAt30And60SecondsThenEveryMinute) {
    FixedClock clock;
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    // By 400 s the last run was at 360 s, so 40 s of the next interval are already counted.
    // Reset() must drop that part count as well, or the first run would not come 30 s later.
    DueTimesMs(pattern, clock, 400'000);  // somewhere in step 3
    pattern.Reset();
    const auto due = DueTimesMs(pattern, clock, 480'000);
    const std::vector<std::int64_t> expected = {30'000,  60'000,  120'000, 180'000,
                                                240'000, 300'000, 360'000, 450'000};
    EXPECT_EQ(due, expected);
}

// The same sequence in ticks: two runs 60 apart, then five runs 120 apart, which end at 60 + 60 +
// 5 * 120 = 720.
TEST(RunPattern, TicksCountedAfterResetMatchTheSteps) {
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    pattern.Reset();
    std::vector<int> dueTicks;
    for (int tick = 1; tick <= 720; ++tick)
        if (pattern.Tick()) dueTicks.push_back(tick);
    const std::vector<int> expected = {60, 120, 240, 360, 480, 600, 720};
    EXPECT_EQ(dueTicks, expected);
}

TEST(RunPattern, StopHoldsUntilReset) {
    CRunPattern pattern;
    pattern.SetUpReceiveSchedule();
    // A worker thread stops the schedule.
    std::thread worker([&] { static_cast<IReceiveSchedule&>(pattern).Stop(); });
    worker.join();
    EXPECT_EQ(pattern.IsFinished(), 1);
    // 2000 ticks is far more than the 180 after which the first run would otherwise be due.
    for (int tick = 0; tick < 2000; ++tick) ASSERT_FALSE(pattern.Tick());
    pattern.Reset();
    EXPECT_EQ(pattern.IsFinished(), 0);
    int runs = 0;
    for (int tick = 0; tick < 60; ++tick) runs += pattern.Tick() ? 1 : 0;
    EXPECT_EQ(runs, 1);
}

// A pattern without steps is not finished until a tick has looked for a step and found none. That
// tick leaves the caller's step variable untouched.
TEST(RunPattern, NoStepsFinishesOnFirstTick) {
    CRunPattern pattern;
    EXPECT_EQ(pattern.IsFinished(), 0);
    int step = 42;
    EXPECT_FALSE(pattern.Tick(&step));
    EXPECT_EQ(step, 42);
    EXPECT_EQ(pattern.IsFinished(), 1);
}

// With five steps, skipping five or six would leave nothing to run, so such a count skips none.
// After 60 ticks the pattern is therefore still on step 0.
TEST(RunPattern, SkipStepsAtOrAboveStepCountLeavesEveryStepActive) {
    for (std::size_t n : {5u, 6u}) {
        CRunPattern pattern;
        pattern.SetUpReceiveSchedule();
        pattern.SkipSteps(n);
        for (std::size_t i = 0; i < pattern.GetStepCount(); ++i) EXPECT_EQ(pattern.GetStep(i).done, 0);
        int step = -1;
        for (int tick = 0; tick < 60; ++tick) pattern.Tick(&step);
        EXPECT_EQ(step, 0);
    }
}

// The default period of 1000 ms makes a tick one second. 5 / 10 rounds down to 0 repeats, yet the
// step still runs once, at tick 10; 6 / 3 gives two more runs, at 13 and 16.
TEST(RunPattern, StepShorterThanItsIntervalRunsOnce) {
    CRunPattern pattern;
    pattern.AddStep(10, 5);  // repeat count 0
    pattern.AddStep(3, 6);   // two runs
    EXPECT_EQ(pattern.GetStep(0).repeatCount, 0u);
    std::vector<int> dueTicks;
    for (int tick = 1; tick <= 30; ++tick)
        if (pattern.Tick()) dueTicks.push_back(tick);
    EXPECT_EQ(dueTicks, (std::vector<int>{10, 13, 16}));
    EXPECT_EQ(pattern.IsFinished(), 1);
}

}  // namespace
}  // namespace missivant
