// CFrameTick: what the main frame's 500 ms timer does on each tick, and the
// start of a send, without a window. The frame owns one, over the profile's box
// managers, its event list and receive schedule, and implements IFrameTickHost
// for everything the user sees. No worker touches a window: the threads leave
// flags, counts and events behind, and the tick turns them into what the user
// sees. An idle tick (nothing due, nothing waiting) only reads flags and counts.
//
// Each tick, in order: the receive step (schedule due, on line, inbox thread
// idle: start it), the credits pane, the announcement of new messages (inbox
// thread idle; the tree and list stay on the folder they show until the notice
// is answered, then both go to the Inbox), the send step (the unsent-messages
// question once per run, never after a compose window was opened, else a pending
// send) and the delivery-status step (on line), and the events step (the status
// dialog once no thread runs). Threads start through
// CThreadManager::StartThread with the three thread routines.
#pragma once

#include <string>

namespace missivant {

class CEventManager;
class CInboxManager;
class COutboxManager;
class CRunPattern;
class CSentboxManager;

class IFrameTickHost {
public:
    virtual ~IFrameTickHost() = default;
    // CheckOnline without prompting (asked at most once per tick).
    virtual bool IsOnline() = 0;
    // CheckOnline with prompting (Send/Receive): the user may go on line or cancel.
    virtual bool GoOnline() { return IsOnline(); }
    virtual void StopTimer() {}
    virtual void StartTimer() {}
    // The status bar's credits pane (CFrameRules::CreditsPaneText).
    virtual void UpdateCreditsPane() {}
    // The main window is shown (not hidden, not iconised).
    virtual bool IsMainWindowShown() { return true; }
    virtual int GetConversationWindowCount() { return 0; }
    // Compose windows opened since the program started: once one was, the unsent
    // question is never asked.
    virtual int GetComposeWindowsStarted() { return 0; }
    virtual void PlayNotifySound() {}
    // The modal "Inbox Message" prompt; true when "Don't tell me again" was ticked.
    virtual bool ShowInboxAnnouncement(const std::string& /*text*/) { return false; }
    // The popup notifier (or the desktop notification) with the text.
    virtual void ShowPopup(const std::string& /*text*/) {}
    // Tray tool tip and new-message icon, or the window's attention request.
    virtual void ShowUnreadState() {}
    virtual void SwitchToView(int /*viewId*/) {}
    // The user is in the middle of something the announcement must not cut into: a
    // mouse button is held down, or a modal dialog of the program is open. The
    // announcement waits for a later tick.
    virtual bool IsUserBusy() { return false; }
    // Whether a profile is open afterwards (the log-in runs when none is).
    virtual bool EnsureLoggedIn() { return true; }
    // CDlgSendReceiveStatus, modal; the tick has set the event list's open flag.
    virtual void ShowEventsDialog() {}
};

inline constexpr const char* kUnsentQuestion =
    "There are unsent messages in your Outbox. Would you like to send them now?";
inline constexpr const char* kOneNewMessageText = "You have 1 new incoming SMS text message";
inline constexpr const char* kNewMessagesText = "You have new incoming SMS text messages";
inline constexpr const char* kRulesDeletedText =
    "\n\nInbox rules have deleted one or more incoming messages. See the 'Deleted Items' box for details.";
inline constexpr int kInboxViewId = 1;
inline constexpr int kOutboxViewId = 2;

class CFrameTick {
public:
    CFrameTick(COutboxManager& outbox, CSentboxManager& sent, CInboxManager& inbox, CEventManager& events,
               CRunPattern& schedule, IFrameTickHost& host);

    // One tick of the timer.
    void Tick();
    // Start of a send: nothing while no send is pending; with `resend` every queued
    // row is made sendable again first. Starts the send thread and restarts the
    // receive schedule. The caller makes sure the send thread is idle.
    bool StartSend(bool resend);
    // Send/Receive (32778): log-in, on-line prompt, status thread, a send of every
    // queued row, the inbox thread. False when it stopped before starting anything.
    bool SendReceive();
    // The three thread starts (false while that thread runs or it cannot start).
    bool StartReceive();
    bool StartStatusPoll();

    // The announcement text for `count` new messages.
    static std::string AnnouncementText(int count, bool rulesDeleted);

    bool WasUnsentQuestionAsked() const { return unsentAsked_; }
    // For a new profile: the unsent question may be asked again.
    void ResetUnsentQuestion() { unsentAsked_ = false; }

private:
    void Announce();
    // False when the rest of the tick is skipped.
    bool SendStep();

    COutboxManager& outbox_;
    CSentboxManager& sent_;
    CInboxManager& inbox_;
    CEventManager& events_;
    CRunPattern& schedule_;
    IFrameTickHost& host_;
    bool unsentAsked_ = false;
};

}  // namespace missivant
