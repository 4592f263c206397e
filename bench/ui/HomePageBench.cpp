// The home page under Xvfb: switching the main window's list row to the home page
// (view 15) and showing its page until the browser reports it loaded, alternating
// with the Inbox view (goal under 0.5 s; the first switch also makes the pane).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/HomePageBench
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>

#include "account/ProfileManager.h"
#include "shell/ProfileSession.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichContent.h"

namespace missivant {
namespace {

// Nothing here runs the main event loop, so the browser's events are handled only while this
// yields. The condition is tested before the deadline, so one that already holds returns true at
// once; false means the ceiling passed, 10 seconds by default.
bool PumpUntil(const std::function<bool()>& done, int ceilingMs = 10'000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return true;
}

void BM_SwitchToHomePage(benchmark::State& state) {
    CProfileManager profiles;
    CProfileSession session(profiles);
    auto* frame = new CMainFrame();
    auto attached = std::make_unique<CFrameSession>(*frame, session);
    // Taken before the move below, which leaves `attached` empty.
    CFrameSession* frameSession = attached.get();
    frame->Attach(std::move(attached));
    frame->Show();
    wxTheApp->Yield(true);
    CViewManager& views = frameSession->GetViewManager();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Going back to the Inbox is untimed; it makes each timed step a real switch.
        views.SwitchAppView(view_id::kInbox);
        wxTheApp->Yield(true);
        auto* home = dynamic_cast<CViewRichContent*>(views.GetListView(view_id::kHomePage));
        // In a round where the pane does not exist yet the count starts from 0.
        const int loads = home != nullptr ? home->GetLoadCount() : 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        views.ShowHomePage();
        // Looked up again because the call above may just have made the pane.
        home = dynamic_cast<CViewRichContent*>(views.GetListView(view_id::kHomePage));
        // The load count must pass the value noted before the switch, so a page left from the
        // previous round does not end the wait: after 3 loads it waits for the 4th. The address
        // check keeps the load of some other page from counting.
        if (home == nullptr || !PumpUntil([&] {
                return home->GetLoadCount() > loads && home->GetCurrentUrl() == home->GetPageUrl();
            })) {
            state.SkipWithError("the home page did not load");
            // Leaves the loop instead of returning, so the frame is still destroyed below.
            break;
        }
        worst =
            std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_s"] = worst;
    frame->Destroy();
    // Destroy may put off the deletion of a top-level window until idle time. Running the idle
    // step here lets that happen while the session and the profiles still exist.
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_SwitchToHomePage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace missivant

// A main of its own, because wxWidgets must be running before a benchmark creates a window, and
// must be shut down after the last one.
int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    // wxWidgets sees only the program name; the benchmark flags go to the benchmark library alone.
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 2;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
