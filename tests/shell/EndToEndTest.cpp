// A whole session against the service simulator, in process, with fresh XDG
// folders: a new profile signs on as the simulator's account and opens, a
// queued message is sent (the unsent question answered Yes) and filed in Sent
// Items, Send/Receive stores the simulator's inbox messages and the Inbox counts
// them, and the profile closes cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/ProfileFolders.h"
#include "account/SignOnLogic.h"
#include "gateway/SimFixture.h"
#include "gateway/TransferEnvironment.h"
#include "platform/Clock.h"
#include "shell/FrameRules.h"
#include "shell/FrameTick.h"
#include "shell/ShellTestSupport.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"

namespace missivant::test {
namespace {

// Stands in for the frame around the tick: online at all times, logged in exactly while the
// profile session is open, with announcements and view switches recorded instead of shown. It
// keeps a reference, so the session has to outlive it.
class SessionHost : public IFrameTickHost {
public:
    explicit SessionHost(CProfileSession& session) : session_(session) {}
    std::vector<std::string> announcements;
    std::vector<int> views;
    bool IsOnline() override { return true; }
    bool EnsureLoggedIn() override { return session_.IsOpen(); }
    bool ShowInboxAnnouncement(const std::string& text) override {
        announcements.push_back(text);
        return false;
    }
    void SwitchToView(int view) override { views.push_back(view); }

private:
    CProfileSession& session_;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions options;
        // The account is random per run, and the test reads the same values back through
        // simulator->Options() when it signs on.
        options.user = RandomToken("user");
        options.password = RandomToken("pw");
        options.firstInboxId = sim::kDemoFirstInboxId;
        sim::InboxMessage m;
        m.sender = "447700900123";
        m.text = "Hello from the service";
        m.time = sim::SimAccount::NowText();
        // The same sender, text and time twice: equal messages must still be stored as two, which
        // the count of 3 near the end depends on.
        options.seedInbox = {m, m};
        options.autoReplyText = sim::kDemoReplyText;
        simulator = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        // A failed start leaves SetUp here. gtest then skips the test body but still runs
        // TearDown, so TearDown has to cope with a fixture that is only partly set up.
        ASSERT_TRUE(simulator->Start(&error)) << error;
        setenv(kServiceUrlVariable, ("http://127.0.0.1:" + std::to_string(simulator->HttpPort())).c_str(), 1);
        // The port is known only once the simulator has started, so the variable is set after
        // Start and the service context is reset after that, to begin afresh with this address.
        GetServiceContext().Reset();
        online.online = true;
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
        SetProgressDisplay(&progress);
        // Makes the test's own thread the UI thread; RunUntil is where the test later lets queued
        // UI work run.
        ui.AdoptCurrentThread();
    }
    void TearDown() override {
        // The session goes first, while the boxes, progress display and online check it may still
        // call are installed. The setters were given the addresses of fixture members, so they are
        // cleared before those members are destroyed.
        session.reset();
        SetOnlineCheck(nullptr);
        SetMessageBoxes(nullptr);
        SetProgressDisplay(nullptr);
        unsetenv(kServiceUrlVariable);
        GetServiceContext().Reset();
        // Creating the profile made the random user the default account; clearing it keeps that
        // name from reaching a later test.
        DefaultAccountStore().SetDefaultAccount("");
    }
    // Runs the UI queue until none of the four managers reports a running transfer, or the limit
    // of 60'000 is reached. It joins no thread, so the test calls JoinThread itself before it
    // reads results.
    bool WaitIdle() {
        return ui.RunUntil(
            [&] {
                return !session->GetOutbox().IsRunning() && !session->GetSentbox().IsRunning() &&
                       !session->GetInbox().IsRunning() && !session->GetSenderIds().IsRunning();
            },
            60'000);
    }
    // Queues a message to one recipient, as a compose window does.
    std::uint32_t QueueMessage(const std::string& number, const std::string& text) {
        COutboxManager& outbox = session->GetOutbox();
        COutboxRow row;
        // The id comes first because the other names follow from it: the id gives the base name,
        // and the base name gives the recipient file's name.
        row.messageId = outbox.GetNextMessageId();
        row.messageText = text;
        row.timeStamp = GetClock().Now();
        row.fileBaseName = MakeMessageBaseName(row.messageId);
        row.recipientCount = 1;
        row.recipientsText = number;
        CRecipientFile file;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(file.Open(GetMessagesFolder(GetSettingsFile().GetDataFolder()),
                              MakeRecipientFileName(row.fileBaseName)));
        CRecipientRecord record;
        record.key = 1;
        record.number = number;
        EXPECT_TRUE(file.AddRecipient(record));
        // The recipient file is complete and closed before the row is added, so the outbox does
        // not get a row whose recipients cannot be read yet. Its single record matches
        // recipientCount = 1.
        file.Close();
        EXPECT_TRUE(outbox.AddRow(row));
        return row.messageId;
    }

    // The order of these members matters: C++ builds them downwards and destroys them upwards. The
    // boxes, progress and windows need log, scopedUi needs ui, and the session needs profiles and
    // windows. The XDG home comes first and so is the last to go.
    ScopedXdgHome home;
    std::unique_ptr<sim::ServiceSimulator> simulator;
    SwitchableOnlineCheck online;
    Log log;
    LoggingBoxes boxes{log};
    RecordingProgress progress{log};
    QueueDispatcher ui;
    ScopedUiDispatcher scopedUi{&ui};
    CProfileManager profiles;
    RecordingWindows windows{log};
    std::unique_ptr<CProfileSession> session = std::make_unique<CProfileSession>(profiles, &windows);
};

TEST_F(EndToEndTest, NewProfileSendsReceivesAndCloses) {
    // Start-up with no profile at all: the log-in's new-profile form.
    ASSERT_TRUE(profiles.FindProfilesRoot());
    ASSERT_TRUE(profiles.CreateProfilesRoot());
    ASSERT_TRUE(profiles.LoadProfiles());
    ASSERT_EQ(CFrameRules::DecideLogIn(profiles.GetProfileCount(), profiles.IsProfileOpen()),
              LogInAction::NewProfileForm);
    const std::string user = simulator->Options().user, password = simulator->Options().password;
    CSignOnLogic logic;
    // The password is typed with a space on either side and the sign-on must still succeed. The
    // profile is then created with GetCheckedPassword(), not with the typed text.
    const CSignOnForm form{user, " " + password + " ", true, -1, true};
    ASSERT_EQ(logic.CheckForm(form, profiles), SignOnFormCheck::Ok);
    ASSERT_TRUE(logic.Start(form.userName, form.password, MakeInternetSettings()));
    // Poll is called from the UI loop until the sign-on leaves Waiting; Join follows once there is
    // a result.
    ASSERT_TRUE(ui.RunUntil([&] { return logic.Poll() != SignOnState::Waiting; }, 60'000));
    ASSERT_EQ(logic.GetState(), SignOnState::SignedOn) << logic.GetResultText();
    logic.Join();
    std::string error;
    const int index =
        CSignOnLogic::CreateSignedOnProfile(profiles, user, logic.GetCheckedPassword(), true, error);
    ASSERT_GE(index, 0) << error;
    GetSettingsFile().SetCountryCode("44");
    ASSERT_TRUE(session->OpenProfile(index, false));
    EXPECT_TRUE(profiles.IsProfileOpen());
    EXPECT_EQ(DefaultAccountStore().GetDefaultAccount(), user);
    ASSERT_TRUE(WaitIdle());  // the sender-ID retrieval of the opening

    // A queued message; the first tick asks about it and Yes sends it.
    const std::uint32_t id = QueueMessage("447700900001", "Hello from the end-to-end test");
    CEventManager& events = windows.events;
    CRunPattern& schedule = windows.schedule;
    SessionHost host(*session);
    // The tick works on the managers of the open session, so it is built after OpenProfile and not
    // run again after LogOut.
    CFrameTick tick(session->GetOutbox(), session->GetSentbox(), session->GetInbox(), events, schedule, host);
    // The answer has to be in place before Tick, which asks during the call. The list of questions
    // is not cleared beforehand, so a size of 1 also shows that signing on and opening asked
    // nothing.
    boxes.answers = {BoxAnswer::Yes};
    tick.Tick();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], kUnsentQuestion);
    ASSERT_TRUE(WaitIdle());
    session->GetOutbox().JoinThread();
    const auto batches = simulator->Account().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].text, "Hello from the end-to-end test");
    {
        CSentboxManager& sent = session->GetSentbox();
        // The inner block releases the file lock before Send/Receive runs. The row must keep the
        // local id given at queueing and also carry the simulator's batch id.
        auto lock = sent.LockFile();
        CSentboxRow row;
        ASSERT_TRUE(sent.GetFile().ReadFirstRow(row));
        EXPECT_EQ(row.messageId, id);
        EXPECT_EQ(row.serverMessageId, batches[0].batchId);
    }
    EXPECT_EQ(session->GetOutbox().GetQueue().GetCount(), 0);

    // Send/Receive: the two waiting messages and the reply to the send.
    ASSERT_TRUE(tick.SendReceive());
    ASSERT_TRUE(WaitIdle());
    session->GetInbox().JoinThread();
    session->GetSentbox().JoinThread();
    // Two seeded messages plus the automatic reply to the one sent: 2 + 1 = 3.
    EXPECT_EQ(session->GetInbox().GetNewMessageCount(), 3);
    tick.Tick();
    ASSERT_EQ(host.announcements.size(), 1u);
    EXPECT_EQ(host.announcements[0], "You have new incoming SMS text messages");
    EXPECT_EQ(session->GetInbox().GetUnreadCount(), 3);
    int rows = 0;
    {
        CInboxManager& inbox = session->GetInbox();
        auto lock = inbox.LockFile();
        CInboxRow row;
        // Counts the rows in the file itself, so the manager's counters are checked against what
        // was really stored.
        for (bool ok = inbox.GetFile().ReadFirstRow(row); ok; ok = inbox.GetFile().ReadNextRow(row)) ++rows;
    }
    EXPECT_EQ(rows, 3);
    // No error or notice was added to the event list during the whole session.
    EXPECT_EQ(events.GetCount(), 0);
    ASSERT_TRUE(WaitIdle());  // the tick may have started a status poll

    // Log Out closes cleanly.
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(session->LogOut());
    EXPECT_FALSE(profiles.IsProfileOpen());
    // Closing must withdraw the session's sender IDs from the shared transfer environment, which
    // would otherwise point into a closed session.
    EXPECT_EQ(GetTransferEnvironment().senderIds, nullptr);
    CSentboxFile file;
    // A separate file object can open the Sent Items file in the user's folder after the log-out,
    // so the session has let go of it and left it readable.
    EXPECT_TRUE(file.Open((home.ProfilesRoot() / user).string(), CSentboxFile::kFileName));
    file.Close();
}

}  // namespace
}  // namespace missivant::test
