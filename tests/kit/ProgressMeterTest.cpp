#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "kit/ProgressMeter.h"

namespace missivant {
namespace {

int RepaintsSteppingThrough(std::uint32_t total, std::int32_t last) {
    CProgressMeter meter;
    meter.SetTotal(total);
    int repaints = 0;
    for (std::int32_t step = 0; step <= last; ++step)
        if (meter.SetStep(step)) ++repaints;
    return repaints;
}

TEST(ProgressMeter, ThousandSingleStepsRepaint101Times) {
    EXPECT_EQ(RepaintsSteppingThrough(1000, 1000), 101);
}

TEST(ProgressMeter, RepaintsOnlyWhenTheWholePercentageChanges) {
    struct Case {
        std::uint32_t total;
        std::int32_t last;
        int repaints;
    } cases[] = {
        {100, 100, 101},  // every step is a new percentage
        {3, 3, 4},        // 0, 33, 66, 100
        {1, 1, 2},       {100000, 100000, 101}, {1000, 500, 51},
    };
    for (const auto& c : cases) EXPECT_EQ(RepaintsSteppingThrough(c.total, c.last), c.repaints) << c.total;
}

TEST(ProgressMeter, PercentageIsTruncated) {
    CProgressMeter meter;
    meter.SetTotal(3);
    EXPECT_TRUE(meter.SetStep(2));
    EXPECT_EQ(meter.GetPercentage(), 66);
    meter.SetTotal(1000);
    EXPECT_FALSE(meter.SetStep(9));  // 0.9 % is still 0
    EXPECT_TRUE(meter.SetStep(10));
    EXPECT_EQ(meter.GetPercentage(), 1);
    EXPECT_FALSE(meter.SetStep(19));
}

TEST(ProgressMeter, StepZeroAlwaysRepaints) {
    CProgressMeter meter;
    meter.SetTotal(1000);
    EXPECT_TRUE(meter.SetStep(0));
    EXPECT_TRUE(meter.SetStep(0));
    EXPECT_EQ(meter.BarPosition(), 0);
}

TEST(ProgressMeter, ZeroStepsAlwaysShowsZero) {
    CProgressMeter meter;
    meter.SetTotal(0);
    std::vector<bool> repaints;
    for (std::int32_t step : {0, 1, 5, 1000}) repaints.push_back(meter.SetStep(step));
    EXPECT_EQ(repaints, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(meter.GetPercentage(), 0);
    EXPECT_EQ(meter.BarPosition(), 0);
}

TEST(ProgressMeter, NewTotalResetsThePercentages) {
    CProgressMeter meter;
    meter.SetTotal(10);
    EXPECT_TRUE(meter.SetStep(5));
    meter.SetTotal(100);
    EXPECT_EQ(meter.GetPercentage(), 0);
    EXPECT_TRUE(meter.SetStep(50));  // 50 % again, but after the reset it is new
}

TEST(ProgressMeter, BarStaysInRangeBeyondTheTotal) {
    CProgressMeter meter;
    meter.SetTotal(10);
    EXPECT_TRUE(meter.SetStep(25));
    EXPECT_EQ(meter.GetPercentage(), 250);
    EXPECT_EQ(meter.BarPosition(), 100);
    EXPECT_TRUE(meter.SetStep(-5));
    EXPECT_EQ(meter.BarPosition(), 0);
    meter.SetTotal(1);
    EXPECT_TRUE(meter.SetStep(INT_MAX));
    EXPECT_EQ(meter.BarPosition(), 100);
}

}  // namespace
}  // namespace missivant
