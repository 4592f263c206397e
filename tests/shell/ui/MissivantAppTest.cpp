// The main window's placement: 85 % of the display's work area, capped at
// 1150 x 790 up to 125 % scale, centred in the work area.
#include <gtest/gtest.h>

#include "shell/ui/MissivantApp.h"

namespace missivant {
namespace {

TEST(MissivantApp, MainWindowPlacement) {
    struct Row {
        wxRect area;
        int scale;
        wxRect expected;
    };
    const Row rows[] = {
        {{0, 0, 1280, 1024}, 100, {96, 117, 1088, 790}},       // height capped
        {{0, 0, 1920, 1080}, 125, {385, 145, 1150, 790}},      // both capped at 125 %
        {{0, 0, 1920, 1080}, 150, {144, 81, 1632, 918}},       // no cap above 125 %
        {{0, 0, 800, 600}, 100, {60, 45, 680, 510}},           // small display: 85 %
        {{1920, 40, 1280, 984}, 100, {2016, 137, 1088, 790}},  // second display, panel above
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CMissivantApp::MainWindowRect(row.area, row.scale), row.expected)
            << row.area.x << "," << row.area.y << " " << row.area.width << "x" << row.area.height << " @"
            << row.scale;
    }
}

}  // namespace
}  // namespace missivant
