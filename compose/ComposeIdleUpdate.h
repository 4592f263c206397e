// While the main window is hidden (in the tray) its idle handling no longer
// reaches the compose windows, so their controls' command states (Cut, Paste,
// Undo, ...) would stand still. An active compose window then runs a 100 ms timer
// of its own whose ticks update its controls. This is the rule for that timer;
// the window owns the timer itself. UI thread only.
#pragma once

namespace missivant {

class CComposeIdleUpdate {
public:
    static constexpr int kIntervalMs = 100;
    enum class Step { None, Start, Stop };

    // The window was activated (`active`) or deactivated; `mainHidden`: the main
    // window is hidden. Start when active over a hidden main window and no timer
    // runs; Stop when deactivated, or when the main window shows, and one runs.
    Step OnActivate(bool active, bool mainHidden);
    // A tick: the timer stops once the main window shows again.
    Step OnTick(bool mainHidden);
    // The window ends: Stop when a timer runs.
    Step OnEnd();
    bool IsRunning() const { return running_; }

private:
    Step Apply(bool wanted);
    bool running_ = false;
};

}  // namespace missivant
