// Running the event loop of the window test programs.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <functional>

namespace missivant::test {

// Runs the UI until `done` holds, at most `ceilingMs`.
inline bool PumpUntil(const std::function<bool()>& done, int ceilingMs = 30'000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// Deletes a window with the tests' pumping finished (for std::unique_ptr).
struct DialogDeleter {
    void operator()(wxWindow* w) const {
        w->Destroy();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
};

}  // namespace missivant::test
