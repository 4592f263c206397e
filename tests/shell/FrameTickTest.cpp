// The main frame's tick and rules without a window: the tick table with a fake
// host, and the decisions of the frame's window messages.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/SignOnLogic.h"
#include "shell/FrameRules.h"
#include "shell/FrameTick.h"
#include "shell/ShellTestSupport.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Drives the main frame's timer tick by hand and compares what it does, in order, with an expected
// list. The host answers the tick's questions from plain fields and appends its visible actions to
// a log shared with the message boxes, so one list shows how prompts, sounds and timer calls
// interleave. The fixture opens a real profile session, whose inbox, outbox and sentbox supply the
// state the tick reads. Tests that start a worker thread join it before they end. The last tests
// call the static frame rules and use the fixture for its settings.
class FakeTickHost : public IFrameTickHost {
public:
    explicit FakeTickHost(Log& log, CEventManager& events) : log_(log), events_(events) {}
    bool online = false;
    bool shown = true;
    int conversations = 0;
    int composeStarted = 0;
    bool dontTellAgain = false;
    bool loggedIn = true;
    // Online checks and credit updates are counted rather than logged, so a tick with nothing to
    // do leaves the log empty.
    int onlineAsked = 0;
    int creditsShown = 0;
    bool userBusy = false;

    bool IsOnline() override {
        ++onlineAsked;
        return online;
    }
    void StopTimer() override { log_.push_back("stop-timer"); }
    void StartTimer() override { log_.push_back("start-timer"); }
    void UpdateCreditsPane() override { ++creditsShown; }
    bool IsMainWindowShown() override { return shown; }
    int GetConversationWindowCount() override { return conversations; }
    int GetComposeWindowsStarted() override { return composeStarted; }
    void PlayNotifySound() override { log_.push_back("sound"); }
    // The result stands for the user's wish not to be told again; the tick turns a true into the
    // DisableInboxNotifications setting.
    bool ShowInboxAnnouncement(const std::string& text) override {
        log_.push_back("prompt " + text);
        return dontTellAgain;
    }
    void ShowPopup(const std::string& text) override { log_.push_back("popup " + text); }
    void ShowUnreadState() override { log_.push_back("unread"); }
    void SwitchToView(int view) override { log_.push_back("view " + std::to_string(view)); }
    bool IsUserBusy() override { return userBusy; }
    bool EnsureLoggedIn() override {
        log_.push_back("ensure");
        return loggedIn;
    }
    void ShowEventsDialog() override {
        // Logs the open flag as it is at the moment of the call, so "events-dialog 1" proves that
        // the tick had set the flag before it opened the dialog.
        log_.push_back("events-dialog " + std::to_string(events_.IsStatusDialogOpen()));
    }

private:
    Log& log_;
    CEventManager& events_;
};

class FrameTickTest : public ::testing::Test {
protected:
    // The hooks and the UI thread are in place before the first profile call. The profiles root
    // must exist before a profile is created in it, and the index that creation returns is the one
    // the session opens.
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetProgressDisplay(&progress);
        SetOnlineCheck(&onlineCheck);
        ui.AdoptCurrentThread();
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
        std::string error;
        const int index = CSignOnLogic::CreateSignedOnProfile(profiles, "ticker", "pw", true, error);
        ASSERT_GE(index, 0) << error;
        ASSERT_TRUE(session.OpenProfile(index, false));
        // Drops whatever the set-up logged, since many tests compare the whole log.
        log.clear();
    }
    // The hooks are process-wide and point at members of this fixture. TearDown runs before those
    // members are destroyed, so clearing them here leaves no dangling pointer for the next test.
    void TearDown() override {
        SetMessageBoxes(nullptr);
        SetProgressDisplay(nullptr);
        SetOnlineCheck(nullptr);
        DefaultAccountStore().SetDefaultAccount("");
    }
    // Puts the inbox in the state of a finished retrieval without running one: the count and the
    // rules flag first, then the done flag that lets the tick announce them.
    void NewMessages(int count, bool rulesDeleted) {
        session.GetInbox().AddNewMessages(count);
        session.GetInbox().SetRulesDeleted(rulesDeleted);
        session.GetInbox().SetRetrievalDone(true);
    }

    // Members are built in this order and destroyed in reverse. The temporary home comes first so
    // that it is there before the profiles and outlasts them; the logs precede the objects that
    // write to them, and the tick comes last because it is built from the session, events,
    // schedule and host.
    ScopedXdgHome home;
    Log log;
    // Progress and window calls go to a log of their own, so they cannot disturb the exact
    // comparisons made on log.
    Log sessionLog;
    LoggingBoxes boxes{log};
    RecordingProgress progress{sessionLog};
    SwitchableOnlineCheck onlineCheck;
    QueueDispatcher ui;
    ScopedUiDispatcher scopedUi{&ui};
    CProfileManager profiles;
    RecordingWindows windows{sessionLog};
    CProfileSession session{profiles, &windows};
    CEventManager events;
    CRunPattern schedule;
    FakeTickHost host{log, events};
    CFrameTick tick{session.GetOutbox(), session.GetSentbox(), session.GetInbox(), events, schedule, host};
};

TEST_F(FrameTickTest, AnIdleTickOnlyReads) {
    tick.Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host.creditsShown, 1);
    // An upper bound: the tick may skip the online check when idle but must not repeat it.
    EXPECT_LE(host.onlineAsked, 1);
    // Being online is no reason to start a thread by itself; with no send pending and no schedule
    // set up, the second tick is as quiet as the first.
    host.online = true;
    tick.Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(session.GetInbox().IsRunning());
    EXPECT_FALSE(session.GetSentbox().IsRunning());
    EXPECT_FALSE(session.GetOutbox().IsRunning());
}

TEST_F(FrameTickTest, AnnouncementTexts) {
    EXPECT_EQ(CFrameTick::AnnouncementText(1, false), "You have 1 new incoming SMS text message");
    // The number appears only for a single message; two or more share one wording.
    EXPECT_EQ(CFrameTick::AnnouncementText(2, false), "You have new incoming SMS text messages");
    EXPECT_EQ(
        CFrameTick::AnnouncementText(1, true),
        "You have 1 new incoming SMS text message\n\nInbox rules have deleted one or more incoming messages. "
        "See the 'Deleted Items' box for details.");
}

TEST_F(FrameTickTest, AnnouncementTable) {
    const std::string two = "You have new incoming SMS text messages";
    struct Case {
        const char* name;
        bool shown;
        int conversations;
        // A value of "1" has the same effect as a hidden window: a popup instead of the prompt.
        // The order changes with it, as the sound comes before the prompt but after the popup.
        const char* disabled;
        const char* noSound;
        // With a conversation window open this switch replaces noSound. The last row has noSound
        // "1" and this at "0" and still plays; the row before it has them the other way round and
        // is silent. Neither shows a prompt or popup.
        const char* noConversationSound;
        bool dontTellAgain;
        // Every row begins with stop-timer and ends with start-timer, so no timer tick can arrive
        // while an announcement is being shown.
        Log expected;
    } cases[] = {
        {"shown",
         true,
         0,
         "0",
         "0",
         "0",
         false,
         {"stop-timer", "sound", "prompt " + two, "unread", "view 1", "start-timer"}},
        {"shown, silent",
         true,
         0,
         "0",
         "1",
         "0",
         true,
         {"stop-timer", "prompt " + two, "unread", "view 1", "start-timer"}},
        {"hidden",
         false,
         0,
         "0",
         "0",
         "0",
         false,
         {"stop-timer", "popup " + two, "sound", "unread", "view 1", "start-timer"}},
        {"notifications off",
         true,
         0,
         "1",
         "0",
         "0",
         false,
         {"stop-timer", "popup " + two, "sound", "unread", "view 1", "start-timer"}},
        {"conversation open",
         true,
         1,
         "0",
         "0",
         "1",
         false,
         {"stop-timer", "unread", "view 1", "start-timer"}},
        {"conversation open, sound",
         false,
         1,
         "0",
         "1",
         "0",
         false,
         {"stop-timer", "sound", "unread", "view 1", "start-timer"}},
    };
    for (const auto& c : cases) {
        // The cases share one settings object, so each writes all three switches. Otherwise the
        // "1" that the second case leaves in DisableInboxNotifications would turn the third case's
        // result into that of the fourth.
        CSettingsFile& settings = GetSettingsFile();
        settings.SetValue("DisableInboxNotifications", c.disabled);
        settings.SetValue("dontPlayInboxSound", c.noSound);
        settings.SetValue("dontPlayInboxConversationSound", c.noConversationSound);
        host.shown = c.shown;
        host.conversations = c.conversations;
        host.dontTellAgain = c.dontTellAgain;
        // Read before the messages arrive, because unread messages add up over the cases; only the
        // rise of 2 is compared.
        const int unreadBefore = session.GetInbox().GetUnreadCount();
        log.clear();
        NewMessages(2, false);
        tick.Tick();
        EXPECT_EQ(log, c.expected) << c.name;
        // Announcing uses up the new-message count and the done flag, while the messages
        // themselves stay unread.
        EXPECT_EQ(session.GetInbox().GetNewMessageCount(), 0) << c.name;
        EXPECT_FALSE(session.GetInbox().IsRetrievalDone()) << c.name;
        EXPECT_EQ(session.GetInbox().GetUnreadCount(), unreadBefore + 2) << c.name;
        if (c.dontTellAgain) {
            EXPECT_EQ(settings.GetInt("DisableInboxNotifications"), 1) << c.name;
        }
        // One announcement per run: the next tick says nothing.
        log.clear();
        tick.Tick();
        EXPECT_TRUE(log.empty()) << c.name;
    }
}

TEST_F(FrameTickTest, ARunThatBroughtNothingAnnouncesNothing) {
    // The rules flag is set on purpose: deletions alone, with a count of 0, are not announced.
    NewMessages(0, true);
    tick.Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(session.GetInbox().GetUnreadCount(), 0);
}

TEST_F(FrameTickTest, NothingIsAnnouncedWhileTheInboxThreadRuns) {
    std::atomic<bool> release{false};
    // The thread holds a reference to release and spins until it is true, so it keeps the inbox
    // running for as long as the test needs and must be joined before release goes out of scope.
    ASSERT_TRUE(session.GetInbox().StartThread([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    // Count and done flag are both set, so the running thread is the only thing that holds the
    // announcement back.
    NewMessages(1, false);
    tick.Tick();
    EXPECT_TRUE(log.empty());
    release = true;
    // Setting release only asks the thread to end; the join makes sure it has ended before the
    // next tick looks.
    session.GetInbox().JoinThread();
    tick.Tick();
    EXPECT_NE(std::find(log.begin(), log.end(), "prompt You have 1 new incoming SMS text message"),
              log.end());
}

// A click in progress or an open dialog puts the announcement (and its switch to the
// Inbox) off to the first tick after it.
TEST_F(FrameTickTest, TheAnnouncementWaitsWhileTheUserIsBusy) {
    NewMessages(2, false);
    host.userBusy = true;
    // Two busy ticks show that waiting costs nothing: the count is still 2 afterwards.
    tick.Tick();
    tick.Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(session.GetInbox().GetNewMessageCount(), 2);
    host.userBusy = false;
    tick.Tick();
    EXPECT_NE(std::find(log.begin(), log.end(), "prompt You have new incoming SMS text messages"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "view 1"), log.end());
    EXPECT_EQ(session.GetInbox().GetNewMessageCount(), 0);
}

TEST_F(FrameTickTest, TheUnsentQuestionIsAskedOnceAndNoClearsThePendingSend) {
    host.online = true;
    session.GetOutbox().SetSendPending(1);
    boxes.answers = {BoxAnswer::No};
    tick.Tick();
    // The timer is stopped around the question, so no further tick can ask it again while it is on
    // the screen.
    EXPECT_EQ(log, (Log{"stop-timer", std::string("ask ") + kUnsentQuestion, "start-timer"}));
    EXPECT_EQ(session.GetOutbox().IsSendPending(), 0);
    EXPECT_TRUE(tick.WasUnsentQuestionAsked());
    log.clear();
    tick.Tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameTickTest, AComposeWindowOpenedBeforeTheTickSuppressesTheUnsentQuestion) {
    host.online = true;
    // What counts is the number of compose windows ever started, not how many are open now.
    host.composeStarted = 1;  // opened and already closed again
    session.GetOutbox().SetSendPending(1);
    tick.Tick();
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_FALSE(tick.WasUnsentQuestionAsked());
    EXPECT_EQ(log, (Log{"stop-timer", "start-timer"}));  // the pending send started at once
    // The send runs on the outbox's own thread, which must end before the fixture destroys the
    // session it works on.
    session.GetOutbox().JoinThread();
}

TEST_F(FrameTickTest, YesWithoutALogInSkipsTheRestOfTheTick) {
    host.online = true;
    host.loggedIn = false;
    session.GetOutbox().SetSendPending(1);
    // The waiting event makes the early exit visible: a tick that ran to its end would log an
    // events-dialog entry.
    events.Add(CEventItem{});
    boxes.answers = {BoxAnswer::Yes};
    tick.Tick();
    // The timer is started again although the tick gives up after the failed log-in; without that
    // the frame would get no more ticks.
    EXPECT_EQ(log, (Log{"stop-timer", std::string("ask ") + kUnsentQuestion, "ensure", "start-timer"}));
    // Unlike a No, which sets this to 0, a Yes that fails to log in keeps the send pending.
    EXPECT_EQ(session.GetOutbox().IsSendPending(), 1);  // unchanged
    EXPECT_FALSE(session.GetOutbox().IsRunning());
    EXPECT_TRUE(tick.WasUnsentQuestionAsked());
}

TEST_F(FrameTickTest, OffLineNoThreadStartsButEventsStillOpen) {
    schedule.SetUpReceiveSchedule();
    schedule.Reset();
    session.GetOutbox().SetSendPending(1);
    events.Add(CEventItem{});
    for (int i = 0; i < 200; ++i) tick.Tick();  // 100 s of ticks: retrievals were due
    EXPECT_FALSE(session.GetInbox().IsRunning());
    EXPECT_FALSE(session.GetOutbox().IsRunning());
    EXPECT_TRUE(boxes.asked.empty());
    // One dialog for each of the 200 ticks: the host's dialog returns at once, nothing removes the
    // event, and the open flag is cleared after each call.
    EXPECT_EQ(std::count(log.begin(), log.end(), "events-dialog 1"), 200);
}

TEST_F(FrameTickTest, TheEventsDialogWaitsForIdleThreads) {
    events.Add(CEventItem{});
    std::atomic<bool> release{false};
    // A busy sentbox thread is enough to hold the dialog back, though it has nothing to do with
    // the event.
    ASSERT_TRUE(session.GetSentbox().StartThread([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    tick.Tick();
    EXPECT_TRUE(log.empty());
    release = true;
    session.GetSentbox().JoinThread();
    events.SetStatusDialogOpen(1);  // already open: never twice
    tick.Tick();
    EXPECT_TRUE(log.empty());
    events.SetStatusDialogOpen(0);
    tick.Tick();
    EXPECT_EQ(log, Log{"events-dialog 1"});
    // The tick clears the flag itself once the dialog returns; if it stayed set, later events
    // would never be shown.
    EXPECT_EQ(events.IsStatusDialogOpen(), 0);
}

TEST_F(FrameTickTest, NoSendStartsWithoutAPendingSend) {
    EXPECT_FALSE(tick.StartSend(true));
    EXPECT_FALSE(session.GetOutbox().IsRunning());
}

TEST_F(FrameTickTest, SendReceiveStopsWhenNotLoggedInOrOffLine) {
    host.loggedIn = false;
    EXPECT_FALSE(tick.SendReceive());
    host.loggedIn = true;
    host.online = false;
    EXPECT_FALSE(tick.SendReceive());
    // The second "ensure" shows that the log-in comes before the online check, which then stops
    // the call.
    EXPECT_EQ(log, (Log{"ensure", "ensure"}));
    EXPECT_FALSE(session.GetInbox().IsRunning());
}

// --- Frame rules ---------------------------------------------------------------

TEST_F(FrameTickTest, HideCloseAndLogInDecisions) {
    EXPECT_EQ(CFrameRules::OnHide(true), HideAction::HideToTray);
    EXPECT_EQ(CFrameRules::OnHide(false), HideAction::Iconise);
    // An empty text means that the window may close; otherwise the text is the reason to show.
    EXPECT_EQ(CFrameRules::CloseRefusal(0, false), "");
    EXPECT_EQ(CFrameRules::CloseRefusal(1, false), kCloseComposeWindowsText);
    EXPECT_EQ(CFrameRules::CloseRefusal(0, true), kBusyText);
    EXPECT_EQ(CFrameRules::DecideLogIn(0, false), LogInAction::NewProfileForm);
    EXPECT_EQ(CFrameRules::DecideLogIn(2, false), LogInAction::LogIn);
    // An open profile decides the matter before the number of profiles does.
    EXPECT_EQ(CFrameRules::DecideLogIn(2, true), LogInAction::AlreadyOpen);
    EXPECT_TRUE(CFrameRules::IsSendReceiveEnabled(true, true, false));
    // The second argument makes no difference here; a false first or a true third argument
    // disables the command.
    EXPECT_TRUE(CFrameRules::IsSendReceiveEnabled(true, false, false));
    EXPECT_FALSE(CFrameRules::IsSendReceiveEnabled(false, true, false));
    EXPECT_FALSE(CFrameRules::IsSendReceiveEnabled(true, true, true));
}

TEST_F(FrameTickTest, TrayTipOnTheFirstTwoHidesOnly) {
    // Each true uses up one of the two tips, so asking is not free of side effects.
    EXPECT_TRUE(CFrameRules::TakeTrayTip());
    EXPECT_TRUE(CFrameRules::TakeTrayTip());
    EXPECT_FALSE(CFrameRules::TakeTrayTip());
    EXPECT_EQ(CFrameRules::TrayTipTitle(), "Missivant Tip");
}

TEST_F(FrameTickTest, SecureAccessIsNeverSwitchedOffByANotice) {
    CSettingsFile& settings = GetSettingsFile();
    // A notice of false leaves secure access on with port 443; only the direct SetSecureAccess
    // call below turns it off.
    CFrameRules::OnSecureAccessNotice(false);
    EXPECT_EQ(settings.GetUseSSL(), 1);
    EXPECT_EQ(settings.GetIdealPortNo(), 443);
    EXPECT_TRUE(CFrameRules::SetSecureAccess(false));
    EXPECT_EQ(settings.GetUseSSL(), 0);
    // Switching off replaces the secure port 443 with -1, but a port set by hand, such as 7512
    // below, is kept.
    EXPECT_EQ(settings.GetIdealPortNo(), -1);
    settings.SetIdealPortNo(7512);
    CFrameRules::SetSecureAccess(false);
    EXPECT_EQ(settings.GetIdealPortNo(), 7512);
    // A notice of true does act: it switches secure access on and overwrites even the port set by
    // hand.
    CFrameRules::OnSecureAccessNotice(true);
    EXPECT_EQ(settings.GetUseSSL(), 1);
    EXPECT_EQ(settings.GetIdealPortNo(), 443);
    // Read from the profile's file, so the change has reached the disk without a separate save.
    EXPECT_EQ(ReadSettings(home.ProfilesRoot() / "ticker")["UseSSL"], "1");
}

TEST_F(FrameTickTest, StatusTextsAndSound) {
    EXPECT_EQ(CFrameRules::ActivityText(1), "Checking for Incoming Messages...");
    EXPECT_EQ(CFrameRules::ActivityText(2), "Retrieving message status reports...");
    EXPECT_EQ(CFrameRules::ActivityText(3), "Sending Message...");
    EXPECT_EQ(CFrameRules::ActivityText(0), "");
    // A status check's progress: the count once it has more than one report to ask for.
    EXPECT_EQ(CFrameRules::StatusCheckProgressText(1, 1), "Retrieving message status reports...");
    // Both numbers are grouped in thousands; with a total of 1, as above, the count is left out.
    EXPECT_EQ(CFrameRules::StatusCheckProgressText(1200, 100000),
              "Retrieving message status reports... 1,200 of 100,000");
    CSettingsFile& settings = GetSettingsFile();
    settings.SetValue("CreditCountValid", "0");
    // Without a valid count the pane is blank rather than showing a stale or zero figure.
    EXPECT_EQ(CFrameRules::CreditsPaneText(), "");
    settings.SetValue("CreditCountValid", "1");
    settings.SetAvailableCredits(12.5f);
    // Finding the text at position 0 is a starts-with test; it leaves the format after "12" open.
    EXPECT_EQ(CFrameRules::CreditsPaneText().rfind("Credits: 12", 0), 0u);
    EXPECT_EQ(CFrameRules::ChooseNotifySound(), NotifySound::BuiltIn);
    TempDir dir;
    // The file holds four bytes and no playable sound: the choice depends on the file being there,
    // not on its contents.
    const fs::path wav = dir.Write("ding.wav", "RIFF");
    settings.SetValue("soundFileNotify", wav.string());
    std::string file;
    EXPECT_EQ(CFrameRules::ChooseNotifySound(&file), NotifySound::File);
    EXPECT_EQ(file, wav.string());
    // A configured path whose file is gone falls back to the built-in sound.
    settings.SetValue("soundFileNotify", (dir.path() / "missing.wav").string());
    EXPECT_EQ(CFrameRules::ChooseNotifySound(), NotifySound::BuiltIn);
}

}  // namespace
}  // namespace missivant::test
