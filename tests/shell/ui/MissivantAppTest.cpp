// The main window's placement: 85 % of the display's work area, capped at
// 1150 x 790 up to 125 % scale, centred in the work area. The application's
// double-click filter posts its notice to the target; the country-list thread
// starts without waiting and is stopped and joined.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>
#include <chrono>
#include <thread>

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

TEST(MissivantApp, DoubleClickReachesTheTarget) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    auto* target = new wxPanel(frame);
    auto* clicked = new wxPanel(frame);
    int notices = 0;
    wxWindow* seen = nullptr;
    target->Bind(EVT_MISSIVANT_DOUBLE_CLICK, [&](CDoubleClickEvent& event) {
        ++notices;
        seen = event.GetClickedWindow();
    });
    struct Row {
        wxEventType type;
        bool withTarget;
        int expectedNotices;
    };
    const Row rows[] = {
        {wxEVT_LEFT_DCLICK, true, 1},
        {wxEVT_LEFT_DOWN, true, 0},
        {wxEVT_RIGHT_DCLICK, true, 0},
        {wxEVT_LEFT_DCLICK, false, 0},
    };
    for (const Row& row : rows) {
        notices = 0;
        seen = nullptr;
        wxMouseEvent mouse(row.type);
        mouse.SetEventObject(clicked);
        // The event always goes on to its window.
        EXPECT_EQ(CMissivantApp::ForwardDoubleClick(row.withTarget ? target : nullptr, mouse), -1);
        EXPECT_EQ(notices, 0);  // posted, not sent
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(notices, row.expectedNotices) << row.type << " " << row.withTarget;
        EXPECT_EQ(seen, row.expectedNotices > 0 ? clicked : nullptr);
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(MissivantApp, CountryListThreadStartsWithoutWaitingAndIsJoined) {
    std::atomic<bool> entered{false};
    std::atomic<bool> sawAbort{false};
    std::atomic<bool> finished{false};
    CCountryListUpdater updater([&](CInternetSettings settings) {
        entered = true;
        // Like a transfer, it runs until it is asked to end.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(settings.abortRequested && settings.abortRequested()) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawAbort = settings.abortRequested && settings.abortRequested();
        finished = true;
    });
    EXPECT_FALSE(updater.WasStarted());
    ASSERT_TRUE(updater.Start(CInternetSettings{}));
    EXPECT_TRUE(updater.WasStarted());
    EXPECT_FALSE(finished);                            // the start did not wait for the work
    EXPECT_FALSE(updater.Start(CInternetSettings{}));  // one thread per run
    while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(updater.IsRunning());
    updater.Stop();
    EXPECT_TRUE(finished);  // joined: the routine has returned
    EXPECT_TRUE(sawAbort);
    EXPECT_FALSE(updater.IsRunning());
    updater.Stop();  // again: harmless
}

}  // namespace
}  // namespace missivant
