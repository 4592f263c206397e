#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <thread>

#include "platform/Dispatcher.h"
#include "platform/ui/WxDispatcher.h"
#include "kit/ui/WxPumpMessages.h"
#include "storage/SystemUtils.h"

namespace missivant {
namespace {

TEST(WxMessagePump, RunsWorkerTasksButDefersUserInput) {
    WxMessagePump pump;
    SetMessagePump(&pump);
    WxDispatcher dispatcher;
    ScopedUiDispatcher scope(&dispatcher);

    bool taskRan = false;
    std::thread worker([&] { PostToUi([&] { taskRan = true; }); });
    worker.join();

    wxEvtHandler handler;
    int clicks = 0;
    handler.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    handler.QueueEvent(new wxCommandEvent(wxEVT_BUTTON));

    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_TRUE(taskRan);
    EXPECT_EQ(clicks, 0);  // input waits for the main loop...
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 1);  // ...and is not lost
    SetMessagePump(nullptr);
}

TEST(WxMessagePump, RequestToQuitSurvivesThePump) {
    WxMessagePump pump;
    wxEventLoop loop;
    bool pumped = false;
    // A safety net only: should the pump swallow the request, the loop still
    // ends (with a different code) instead of hanging the test program.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(-1); });
    guard.StartOnce(10000);
    wxTheApp->CallAfter([&] {
        loop.ScheduleExit(7);  // the quit request arrives during a long operation
        pump.PumpPending();
        pump.PumpPending();
        pumped = true;
    });
    EXPECT_EQ(loop.Run(), 7);
    guard.Stop();
    EXPECT_TRUE(pumped);
}

TEST(WxMessagePump, PumpsInsideAndOutsideAnEventLoop) {
    WxMessagePump pump;
    wxEventLoop loop;
    int runs = 0;
    wxTheApp->CallAfter([&] {
        pump.PumpPending();
        ++runs;
        loop.ScheduleExit(0);
    });
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(runs, 1);
    pump.PumpPending();  // outside any loop: a temporary one
}

}  // namespace
}  // namespace missivant
