// What the profile-session and frame tests share: windows, progress display and
// message boxes that write what they are asked into one log, in order, and an
// on-line check the test sets.
#pragma once

#include <string>
#include <vector>

#include "gateway/TransferNotices.h"
#include "platform/Dispatcher.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "shell/EventManager.h"
#include "shell/ProfileSession.h"
#include "shell/RunPattern.h"
#include "support/ScriptedBoxes.h"

namespace missivant::test {

using Log = std::vector<std::string>;

// Each window call becomes one short log entry, so a test can compare a whole sequence as a list
// of strings. The log is held by reference and must outlive this object.
class RecordingWindows : public IProfileWindows {
public:
    explicit RecordingWindows(Log& log) : log_(log) {}
    void StopTimer() override { log_.push_back("stop-timer"); }
    void StartTimer() override { log_.push_back("start-timer"); }
    void SetNavigationEnabled(bool on) override { log_.push_back(on ? "nav 1" : "nav 0"); }
    void SetTransfersEnabled(bool on) override { log_.push_back(on ? "transfers 1" : "transfers 0"); }
    void CreateViews() override { log_.push_back("views"); }
    void ClearMessageView() override { log_.push_back("clear-message"); }
    void ShowHomePage() override { log_.push_back("home"); }
    void RefreshAfterCompaction() override { log_.push_back("refresh"); }
    void ShowUserName(const std::string& name) override { log_.push_back("user " + name); }
    void ClearProfileDisplay() override { log_.push_back("clear-display"); }
    void ShowMainWindow() override { log_.push_back("show"); }
    void ShowLoggedInLayout() override { log_.push_back("logged-in"); }
    void ShowLoggedOutLayout() override { log_.push_back("logged-out"); }
    void ExitApplication() override { log_.push_back("exit"); }
    // These getters hand out pointers to the public members below, so a test can inspect what the
    // session did to them. The pointers are valid only as long as this object lives.
    IEventSink* GetEventSink() override { return &events; }
    IReceiveSchedule* GetReceiveSchedule() override { return &schedule; }
    ITransferNotices* GetTransferNotices() override { return &notices; }

    CEventManager events;
    // Has no steps until someone sets them up, so its first Tick() would finish it.
    CRunPattern schedule;
    ITransferNotices notices;

private:
    Log& log_;
};

// Logs progress texts and remembers whether the display is open. The position numbers are ignored.
class RecordingProgress : public IProgressDisplay {
public:
    explicit RecordingProgress(Log& log) : log_(log) {}
    void Show(const std::string& text, int) override {
        shown_ = true;
        log_.push_back("progress " + text);
    }
    void Update(int, const std::string& text) override {
        // An update opens the display even when its text is empty and nothing is logged, so a
        // later Close() still leaves an entry.
        shown_ = true;
        if (!text.empty()) log_.push_back("progress " + text);
    }
    void Close() override {
        // Only closing an open display is logged; a second Close() in a row adds nothing.
        if (shown_) log_.push_back("progress-close");
        shown_ = false;
    }
    bool IsShown() const override { return shown_; }

private:
    Log& log_;
    bool shown_ = false;
};

// Puts message boxes into the same log as windows and progress, so their order relative to each
// other can be checked. The answers still come from ScriptedBoxes.
class LoggingBoxes : public ScriptedBoxes {
public:
    explicit LoggingBoxes(Log& log) : log_(log) {}
    void Show(const std::string& text, BoxIcon icon, const std::string& caption) override {
        log_.push_back("box " + text);
        ScriptedBoxes::Show(text, icon, caption);
    }
    BoxAnswer AskYesNo(const std::string& text, bool yesDefault, const std::string& caption) override {
        // Logged before the base class is asked, so the question stands ahead of anything that its
        // answer sets off. Default button and caption are not logged.
        log_.push_back("ask " + text);
        return ScriptedBoxes::AskYesNo(text, yesDefault, caption);
    }

private:
    Log& log_;
};

// Reads the field at each call, so a test can go on-line or off-line in the middle of a run. It
// starts off-line.
class SwitchableOnlineCheck : public IOnlineCheck {
public:
    bool online = false;
    bool IsOnline() override { return online; }
};

// The entries of `log` that start with one of `prefixes`, in order.
inline Log Only(const Log& log, const std::vector<std::string>& prefixes) {
    // A prefix can pick up more than one kind of entry: "progress" also matches "progress-close".
    Log out;
    for (const auto& line : log)
        for (const auto& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                // Stops at the first matching prefix, so a line that fits two of them, such as
                // "nav 1" with "nav" and "nav 1", is copied once.
                break;
            }
    return out;
}

}  // namespace missivant::test
