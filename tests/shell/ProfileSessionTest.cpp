// Opening, closing and compacting a profile: the order of the steps, and what a
// failure leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/SignOnLogic.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/UpdateServices.h"
#include "richpages/PlovendaApi.h"
#include "shell/ShellTestSupport.h"
#include "sources/ExternalSources.h"
#include "sources/LinkedContactSources.h"
#include "sources/OdbcFixture.h"
#include "storage/InboxFile.h"
#include "support/MemorySecretStore.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Drives a profile session through opening, closing, logging out and compacting on real files in a
// temporary home. The windows, boxes and progress display write into one shared log, so a single
// comparison fixes the order of steps across them. Boxes, progress display, online check, settings
// file and transfer environment are process-wide: SetUp installs the fakes, and TearDown removes
// them once the session is gone. SetUp leaves a signed-on profile "tester" on disk that is not
// opened yet. The tests then look at the log, the stores, the environment, and whether the files
// can be opened again.
class ProfileSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetProgressDisplay(&progress);
        SetOnlineCheck(&online);
        ui.AdoptCurrentThread();
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
        std::string error;
        // A negative index means that the profile could not be made, and the reason is then in
        // error.
        index = CSignOnLogic::CreateSignedOnProfile(profiles, "tester", "pw", true, error);
        ASSERT_GE(index, 0) << error;
        folder = home.ProfilesRoot() / "tester";
    }
    void TearDown() override {
        // The session goes first, while the fakes are still installed, because its destructor
        // closes a profile that a test left open.
        session.reset();
        SetMessageBoxes(nullptr);
        SetProgressDisplay(nullptr);
        SetOnlineCheck(nullptr);
        // Clears the default account, so that none set during a test carries over into the next.
        DefaultAccountStore().SetDefaultAccount("");
    }
    // The file can be opened exclusively: nobody holds it open.
    template <class File>
    bool IsClosed(const char* name) {
        // The file is closed again at once, whatever Open answered; otherwise this check would
        // itself keep the next opening out.
        File file;
        const bool ok = file.Open(folder.string(), name);
        file.Close();
        return ok;
    }
    // Changes the settings of the profile that SetUp has just made and writes them to disk. Call
    // it before OpenProfile where the opening has to see the value.
    void SetSetting(std::string_view key, std::string_view value) {
        CSettingsFile& settings = GetSettingsFile();
        settings.SetValue(key, value);
        ASSERT_TRUE(settings.Save(true));
    }

    // Declared first, so the temporary home is in place before the profile manager and the session
    // are built and lasts until they are gone.
    ScopedXdgHome home;
    // Stands before the fakes that write into it, so it outlives them.
    Log log;
    LoggingBoxes boxes{log};
    RecordingProgress progress{log};
    SwitchableOnlineCheck online;
    QueueDispatcher ui;
    ScopedUiDispatcher scopedUi{&ui};
    CProfileManager profiles;
    RecordingWindows windows{log};
    // Held by pointer, so that a test can destroy the session midway and look at what its
    // destructor leaves.
    std::unique_ptr<CProfileSession> session = std::make_unique<CProfileSession>(profiles, &windows);
    int index = -1;
    fs::path folder;
};

TEST_F(ProfileSessionTest, OpensInOrder) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    // Transfers and navigation go off before the first store is opened and come back after the
    // last, with the timer at the very end, so nothing is sent or clicked while the stores are
    // half open.
    EXPECT_EQ(log, (Log{"transfers 0", "nav 0", "views", "progress Opening Outbox...",
                        "progress Opening Sent Items...", "progress Opening Inbox...",
                        "progress Opening Contacts...", "progress Opening Groups...",
                        // the contact store's own indexing display
                        "progress Indexing Contacts...", "progress-close", "progress Opening Templates...",
                        "progress-close", "clear-message", "nav 1", "home", "user tester", "show",
                        "logged-in", "transfers 1", "start-timer"}));
    EXPECT_TRUE(profiles.IsProfileOpen());
    EXPECT_TRUE(session->IsOpen());
    EXPECT_TRUE(session->GetOutbox().IsOpen());
    EXPECT_TRUE(session->GetSentbox().IsOpen());
    EXPECT_TRUE(session->GetInbox().IsOpen());
    EXPECT_TRUE(session->GetTemplates().IsOpen());
    // The Outbox works with the session's own Sentbox object, not with a second one on the same
    // file.
    EXPECT_EQ(session->GetOutbox().GetSentboxManager(), &session->GetSentbox());
    // This is a copy of the environment as it stands now, so it has to be taken after the opening.
    const CTransferEnvironment environment = GetTransferEnvironment();
    EXPECT_EQ(environment.events, &windows.events);
    EXPECT_EQ(environment.schedule, &windows.schedule);
    EXPECT_EQ(environment.notices, &windows.notices);
    EXPECT_EQ(environment.senderIds, &session->GetSenderIds());
    // The rich-message service's client: answers reach the Inbox, sent batches the service.
    EXPECT_NE(dynamic_cast<CPlovendaApi*>(environment.richMessages), nullptr);
    EXPECT_TRUE(environment.ConnectionSettings().secure);
    EXPECT_EQ(GetSettingsFile().GetValue("current_fileset"), "fs2");
    EXPECT_TRUE(fs::is_directory(folder / "RichMessages"));
    // A second opening changes nothing.
    log.clear();
    // A profile that is already open counts as success, even when the second argument differs from
    // the first call.
    EXPECT_TRUE(session->OpenProfile(index, true));
    EXPECT_TRUE(log.empty());
}

// A password remembered in the settings file before a secret store was there moves
// into the store when the profile opens: neither settings file holds it afterwards.
TEST_F(ProfileSessionTest, OpeningMovesARememberedPasswordIntoTheSecretStore) {
    CSettingsFile& settings = GetSettingsFile();
    ASSERT_TRUE(settings.Save(true));  // the backup holds the password too
    // Parses the file itself, because the settings object could answer from the secret store. A
    // missing key and an empty value both give an empty string, so the two are not told apart.
    auto passwordIn = [&](const char* name) {
        CSettingsFile::Map values;
        CSettingsFile::ParseFile(ReadFile(folder / name), values);
        return values.count("Password") ? values["Password"] : std::string();
    };
    ASSERT_EQ(passwordIn("settings.dat"), "pw");
    ASSERT_EQ(passwordIn("settings.bak"), "pw");
    MemorySecretStore store;
    // The store is set only after both files hold the password, which leaves the move to the
    // opening.
    settings.SetSecretStore(&store);
    // The result is kept and asserted further down: an ASSERT here would leave the test with the
    // process-wide settings still pointing at the local store.
    const bool opened = session->OpenProfile(index, false);
    // Read while the profile is open, because closing empties the data folder's name and the
    // store's key begins with it.
    const std::string dataFolder = settings.GetDataFolder();
    session.reset();
    settings.SetSecretStore(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(store.kept[dataFolder + "|Password"], "pw");
    EXPECT_EQ(passwordIn("settings.dat"), "");
    EXPECT_EQ(passwordIn("settings.bak"), "");
}

TEST_F(ProfileSessionTest, MinimisedOpeningDoesNotShowTheWindow) {
    // The second argument asks for a minimised start.
    ASSERT_TRUE(session->OpenProfile(index, true));
    EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 0);
}

TEST_F(ProfileSessionTest, AFailedOpeningClosesWhatItOpened) {
    CSentboxFile blocker;  // held open elsewhere: the session cannot open it
    ASSERT_TRUE(blocker.Open(folder.string(), CSentboxFile::kFileName));
    EXPECT_FALSE(session->OpenProfile(index, false));
    // The last seven entries begin at the step that fails. They show navigation and transfers
    // being switched on again after the box.
    const Log tail(log.end() - 7, log.end());
    EXPECT_EQ(tail, (Log{"progress Opening Sent Items...", "progress-close",
                         "box Unable to open the Sentbox file. Closing.", "nav 1", "clear-display",
                         "logged-out", "transfers 1"}));
    blocker.Close();
    // The Outbox is opened before the Sentbox, so it is the store that the failed opening had to
    // close again.
    EXPECT_TRUE(IsClosed<COutboxFile>(COutboxFile::kFileName));
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_EQ(GetTransferEnvironment().senderIds, nullptr);
    // A stop request left standing would end the transfers of the next profile at once.
    EXPECT_FALSE(IsTransferStopRequested());
    EXPECT_EQ(std::count(log.begin(), log.end(), "start-timer"), 0);
    // Once the file is free the profile opens.
    ASSERT_TRUE(profiles.LoadProfiles());
    // The index is looked up again in the reloaded list instead of reusing the one from SetUp.
    EXPECT_TRUE(session->OpenProfile(profiles.FindProfile("tester"), false));
}

TEST_F(ProfileSessionTest, AFailedTemplatesFileIsNamedAndEveryStoreClosed) {
    // A folder under the file's name cannot be opened as a file, whatever rights the user running
    // the test has.
    fs::create_directories(folder / "templates_fs2.dat");
    EXPECT_FALSE(session->OpenProfile(index, false));
    EXPECT_NE(std::find(log.begin(), log.end(), "box Unable to open the Templates file. Closing."),
              log.end());
    EXPECT_EQ(log.back(), "transfers 1");
    // Templates are opened last, so by then the Outbox, the Sentbox and the Inbox were open and
    // had to be let go.
    EXPECT_TRUE(IsClosed<COutboxFile>(COutboxFile::kFileName));
    EXPECT_TRUE(IsClosed<CSentboxFile>(CSentboxFile::kFileName));
    EXPECT_TRUE(IsClosed<CInboxFile>(CInboxFile::kFileName));
    EXPECT_FALSE(profiles.IsProfileOpen());
}

TEST_F(ProfileSessionTest, ClosesInOrderAndStopsTransfersBeforeJoining) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    // A transfer that runs until it is asked to stop: closing must ask before it joins.
    std::atomic<bool> sawStop{false};
    // The thread ends on the stop request alone. If closing joined first, the test would hang here
    // rather than report a wrong value.
    ASSERT_TRUE(session->GetInbox().StartThread([&] {
        while (!IsTransferStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = true;
    }));
    log.clear();
    EXPECT_TRUE(session->CloseProfile());
    EXPECT_TRUE(sawStop);
    // The timer stops before the transfers go off, so no tick can start a new transfer during the
    // close.
    EXPECT_EQ(log, (Log{"stop-timer", "transfers 0", "clear-message", "clear-display", "logged-out",
                        "transfers 1"}));
    // The request is taken back once the thread has been joined, or the next opening would start
    // with its transfers told to stop.
    EXPECT_FALSE(IsTransferStopRequested());
    EXPECT_EQ(GetTransferEnvironment().senderIds, nullptr);
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_EQ(GetSettingsFile().GetDataFolder(), "");
    EXPECT_TRUE(IsClosed<COutboxFile>(COutboxFile::kFileName));
    EXPECT_TRUE(IsClosed<CSentboxFile>(CSentboxFile::kFileName));
    EXPECT_TRUE(IsClosed<CInboxFile>(CInboxFile::kFileName));
    EXPECT_EQ(ReadSettings(folder)["Username"], "tester");
}

TEST_F(ProfileSessionTest, LogOutIsRefusedWhileBusyAndAsks) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    std::atomic<bool> release{false};
    // Keeps the Outbox busy until release is set, so the refusal does not depend on timing.
    ASSERT_TRUE(session->GetOutbox().StartThread([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    log.clear();
    EXPECT_FALSE(session->LogOut());
    // The timer is stopped before the busy test, so a tick cannot start a transfer in between. The
    // refusal then switches transfers and timer on again, and no question is asked.
    EXPECT_EQ(log, (Log{"stop-timer", std::string("box ") + kBusyText, "transfers 1", "start-timer"}));
    EXPECT_TRUE(session->IsOpen());
    release = true;
    // Joining makes sure that the thread has ended, so the next LogOut gets past the busy test to
    // its question.
    session->GetOutbox().JoinThread();
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(session->LogOut());
    EXPECT_TRUE(session->IsOpen());
    EXPECT_EQ(boxes.asked.back(), kLogOutQuestion);
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(session->LogOut());
    EXPECT_FALSE(session->IsOpen());
    // Log In with nothing open has nothing to close.
    EXPECT_TRUE(session->PrepareLogIn());
}

// The update checker reaches the receive thread through the environment, whether
// it is set before the profile opens or while it is open, and makes the session busy.
TEST_F(ProfileSessionTest, TheUpdateCheckerJoinsTheEnvironmentAndTheBusyTest) {
    struct FakeUpdates : IUpdateServices {
        bool busy = false;
        bool IsUpdateCheckBusy() override { return busy; }
        void CheckForUpdates(bool) override {}
        // Two fakes, so that the replacement can be told from the first by its address.
        void ReportVersionStatus(int) override {}
    } first, second;
    session->SetUpdateServices(&first);
    // The check holds a reference, so setting first.busy later changes the session's answer
    // without another call. It goes on reading first after second has become the update checker.
    session->SetExtraBusyCheck([&] { return first.busy; });
    ASSERT_TRUE(session->OpenProfile(index, false));
    EXPECT_EQ(GetTransferEnvironment().updates, &first);
    session->SetUpdateServices(&second);
    EXPECT_EQ(GetTransferEnvironment().updates, &second);
    // Exchanging the update checker leaves the rest of the environment as the opening set it.
    EXPECT_EQ(GetTransferEnvironment().senderIds, &session->GetSenderIds());

    first.busy = true;
    EXPECT_TRUE(session->CheckBusy(false));
    // A Yes is ready, so the refusal below can come from the busy test alone and not from the
    // question.
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(session->LogOut());
    EXPECT_TRUE(session->IsOpen());
    first.busy = false;
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(session->LogOut());
    EXPECT_EQ(GetTransferEnvironment().updates, nullptr);
    // Leaving while closed installs nothing.
    session->SetUpdateServices(nullptr);
    EXPECT_EQ(GetTransferEnvironment().updates, nullptr);
}

// Windows that go while the profile stays open are no longer reached by its transfers.
TEST_F(ProfileSessionTest, WindowsThatGoLeaveTheTransferEnvironment) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    ASSERT_EQ(GetTransferEnvironment().notices, &windows.notices);
    session->SetWindows(nullptr);
    const CTransferEnvironment environment = GetTransferEnvironment();
    // Compared as "not these windows", which leaves open what takes their place. The sender IDs
    // belong to the session and therefore stay.
    EXPECT_NE(environment.notices, &windows.notices);
    EXPECT_NE(environment.events, &windows.events);
    EXPECT_NE(environment.schedule, &windows.schedule);
    EXPECT_EQ(environment.senderIds, &session->GetSenderIds());
    session->SetWindows(&windows);
    EXPECT_EQ(GetTransferEnvironment().notices, &windows.notices);
}

TEST_F(ProfileSessionTest, LogInAsksBeforeSigningOut) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(session->PrepareLogIn());
    // Log In asks its own question here, not the one that Log Out asks.
    EXPECT_EQ(boxes.asked.back(), kSignOutQuestion);
    EXPECT_TRUE(session->IsOpen());
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(session->PrepareLogIn());
    EXPECT_FALSE(session->IsOpen());
}

// Register asks before signing a real account out; the account of a user who has
// not registered yet is closed without the question.
TEST_F(ProfileSessionTest, RegisterAsksUnlessTheAccountIsUnregistered) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(session->PrepareRegister());
    EXPECT_EQ(boxes.asked.back(), kSignOutQuestion);
    EXPECT_TRUE(session->IsOpen());

    // Changed in memory and not saved: the choice goes by the current value of the setting, not by
    // the profile's folder name, which is still "tester".
    GetSettingsFile().SetValue("Username", "unregistered");
    const size_t asked = boxes.asked.size();
    EXPECT_TRUE(session->PrepareRegister());
    EXPECT_EQ(boxes.asked.size(), asked);
    EXPECT_FALSE(session->IsOpen());
    // Nothing open: nothing to close.
    EXPECT_TRUE(session->PrepareRegister());
}

TEST_F(ProfileSessionTest, CompactionStopsTheTimerAndReopensTheStores) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    log.clear();
    boxes.answers = {BoxAnswer::Yes};
    // The argument true asks for confirmation first.
    EXPECT_EQ(session->CompactFolders(true), CProfileSession::CompactResult::Done);
    // Only keeps the entries of the listed kinds, so the progress texts of the single stores drop
    // out. The timer is stopped before the question, and it runs again before the closing box
    // appears.
    EXPECT_EQ(Only(log, {"stop-timer", "start-timer", "transfers", "nav", "refresh", "progress-close", "box",
                         "ask"}),
              (Log{"stop-timer", std::string("ask ") + kCompactQuestion, "transfers 0", "nav 0",
                   "progress-close",  // the contact store's indexing as it takes its files back
                   "progress-close", "refresh", "nav 1", "transfers 1", "start-timer",
                   std::string("box ") + kCompactDoneText}));
    EXPECT_TRUE(session->GetInbox().IsOpen());
    EXPECT_TRUE(session->GetOutbox().IsOpen());
    EXPECT_TRUE(session->GetSentbox().IsOpen());
    EXPECT_TRUE(session->GetTemplates().IsOpen());
    EXPECT_TRUE(session->GetContactStores().IsOpen());  // taken back after their compaction
    // Not confirmed: nothing runs.
    log.clear();
    boxes.answers = {BoxAnswer::No};
    // Refused stands for a No as well as for a busy session, as the next test shows.
    EXPECT_EQ(session->CompactFolders(true), CProfileSession::CompactResult::Refused);
    EXPECT_EQ(Only(log, {"nav", "refresh"}), Log{});
}

TEST_F(ProfileSessionTest, CompactionIsRefusedWhileBusy) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    std::atomic<bool> release{false};
    ASSERT_TRUE(session->GetSentbox().StartThread([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    log.clear();
    EXPECT_EQ(session->CompactFolders(false), CProfileSession::CompactResult::Refused);
    // The same four entries as a refused Log Out. With the argument false there would have been no
    // question in any case.
    EXPECT_EQ(log, (Log{"stop-timer", std::string("box ") + kBusyText, "transfers 1", "start-timer"}));
    release = true;
    session->GetSentbox().JoinThread();
}

TEST_F(ProfileSessionTest, ACompactionFailureStopsAtTheFailingStore) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    EXPECT_TRUE(session->GetContactStores().IsOpen());
    // The open store keeps its file; the name now leads to a folder.
    fs::remove(folder / "groups.dat");
    fs::create_directories(folder / "groups.dat");
    std::string failure;
    log.clear();
    // The failure text goes to the caller through the pointer.
    EXPECT_EQ(session->CompactFolders(false, &failure), CProfileSession::CompactResult::Failed);
    EXPECT_EQ(failure, "Unable to open the Groups file");
    EXPECT_TRUE(session->GetInbox().IsOpen());
    EXPECT_TRUE(session->GetOutbox().IsOpen());
    EXPECT_TRUE(session->GetSentbox().IsOpen());
    // Navigation and timer come back after a failure too, but the "refresh" of a finished
    // compaction is absent.
    EXPECT_EQ(Only(log, {"progress-close", "refresh", "nav", "start-timer"}),
              (Log{"nav 0", "progress-close", "nav 1", "start-timer"}));
}

TEST_F(ProfileSessionTest, AutomaticCompactionFailureAnsweredNoGoesOnOpening) {
    // Makes the opening run a compaction of its own.
    SetSetting("AutoCompact", "1");
    fs::create_directories(folder / "groups.dat");
    boxes.answers = {BoxAnswer::No};
    // Answered No, the opening goes on; the contact stores then need the same file,
    // so this profile cannot open: that is named and everything is closed again.
    EXPECT_FALSE(session->OpenProfile(index, false));
    ASSERT_EQ(boxes.asked.size(), 1u);
    // The question begins with the compaction's own failure text, which names the store that
    // stopped it.
    EXPECT_EQ(
        boxes.asked[0],
        "Unable to open the Groups file\n\nCompaction has been stopped and Missivant should ideally exit to "
        "preserve data integrity.\n\nWould you like to shut down Missivant now?");
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit"), 0);
    ASSERT_FALSE(boxes.shown.empty());
    // The same file is named a second time, now by the opening itself, whose text ends in
    // "Closing.".
    EXPECT_EQ(boxes.shown.back().first, "Unable to open the Groups file. Closing.");
    EXPECT_FALSE(session->GetInbox().IsOpen());
    EXPECT_FALSE(session->GetOutbox().IsOpen());
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_EQ(log.back(), "transfers 1");
}

TEST_F(ProfileSessionTest, AutomaticCompactionFailureAnsweredYesEnds) {
    SetSetting("AutoCompact", "1");
    fs::create_directories(folder / "groups.dat");
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_FALSE(session->OpenProfile(index, false));
    // Nothing is logged after the exit, so here, unlike after a No, the transfers are not switched
    // on again at the end.
    EXPECT_EQ(log.back(), "exit");
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_TRUE(IsClosed<CInboxFile>(CInboxFile::kFileName));
}

TEST_F(ProfileSessionTest, AnUnknownFilesetIsWarnedAbout) {
    // Differs from the "fs2" of a normal opening in case alone, so the name is compared exactly.
    // The profile still opens, with a warning.
    SetSetting("current_fileset", "FS2");
    EXPECT_TRUE(session->OpenProfile(index, false));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].first.rfind("Warning. Missivant is using an unkown fileset:FS2\n\n", 0), 0u);
}

TEST_F(ProfileSessionTest, ThePlaceholderOpensWithoutTimer) {
    WriteSettings(home.ProfilesRoot() / "unregistered", {{"Username", "unregistered"}});
    // SetUp left the settings of "tester" in the process-wide file, so they are cleared before the
    // placeholder is opened.
    GetSettingsFile().Clear(true);
    // The new folder was written behind the manager's back, so the list must be read again before
    // the name can be found.
    ASSERT_TRUE(profiles.LoadProfiles());
    const int placeholder = profiles.FindProfile("unregistered");
    ASSERT_GE(placeholder, 0);
    EXPECT_TRUE(session->OpenProfile(placeholder, false));
    EXPECT_TRUE(session->IsPlaceholder());
    EXPECT_EQ(std::count(log.begin(), log.end(), "start-timer"), 0);
    // The log ends here, so "transfers 1" does not follow the login either.
    EXPECT_EQ(log.back(), "logged-in");
}

TEST_F(ProfileSessionTest, BusyIncludesTheExtraCheck) {
    EXPECT_FALSE(session->CheckBusy(false));
    session->SetExtraBusyCheck([] { return true; });
    // The argument true also shows the busy box. Nothing is open in this test, so the extra check
    // alone makes the session busy.
    EXPECT_TRUE(session->CheckBusy(true));
    EXPECT_EQ(boxes.shown.back().first, kBusyText);
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

TEST_F(ProfileSessionTest, TheDestructorSavesAndClosesWithoutTheWindows) {
    ASSERT_TRUE(session->OpenProfile(index, false));
    // Not saved here, so finding the value on disk afterwards shows that the destructor wrote the
    // settings.
    GetSettingsFile().SetValue("StdSignature", "kept at exit");
    log.clear();
    session.reset();
    EXPECT_TRUE(log.empty());  // no window is called
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_EQ(GetTransferEnvironment().senderIds, nullptr);
    EXPECT_EQ(ReadSettings(folder)["StdSignature"], "kept at exit");
    EXPECT_TRUE(IsClosed<CInboxFile>(CInboxFile::kFileName));
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

TEST_F(ProfileSessionTest, ClosingDuringTheBackgroundLoadOfExternalSourcesJoinsIt) {
    if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    FixedKeyStore keys;
    ScopedKeyStore scopedKeys(&keys);
    const fs::path db = folder / "people.db";
    // 40,000 rows give the load some length, so that a close can fall into it. Each number is
    // "0821" and the last six digits of the zero-padded id: 7 gives 0821000007 and 40000 gives
    // 0821040000, so no two are alike.
    RunSql(db, {"CREATE TABLE people(id INTEGER PRIMARY KEY, mobile TEXT)",
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<40000) "
                "INSERT INTO people SELECT x, '0821' || substr('000000' || x, -6, 6) FROM c"});
    CXDBDataSource source;
    source.uniqueName = "People";
    source.connect = SqliteConnect(db);
    source.sql = "SELECT mobile FROM people";
    // Above the 40,000 rows, so the contacts are expected in the source's own index and not in
    // sub-groups.
    source.maxGroupSize = 100000;
    source.columnMap = {{0, CONTACT_PROPERTY_MOBILE_NO}};
    // Saved into the profile's folder, where the opening finds it as the one linked source.
    ASSERT_TRUE(source.SaveToFile((folder / "People.qxdb").string()));
    SetSetting("xdb_autoload", "1");
    // Round 0 closes right after the opening, while the load may still run. Round 1 lets the load
    // finish first and counts the contacts.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(session->OpenProfile(index, false));
        // The reference is still used after the close, which works because the session, and the
        // stores with it, lives on.
        CLinkedContactSources& linked = session->GetContactStores().Linked();
        EXPECT_EQ(linked.GetSourceCount(), 1);
        if (round == 1) {
            // Waits by running the dispatcher's queue and not by sleeping, because this is the UI
            // thread and work posted to it would otherwise stay undone.
            ASSERT_TRUE(ui.RunUntil([&] { return !linked.Manager().IsLoading(); }, 120'000));
            EXPECT_EQ(linked.Manager().Sources().sources[0].index.contacts.GetContactCount(), 40000);
        }
        EXPECT_TRUE(session->CloseProfile());
        EXPECT_FALSE(linked.Manager().IsLoading());
        EXPECT_EQ(linked.GetSourceCount(), 0);
        // Runs whatever the load had still posted before it was joined; none of it may bring the
        // source back into the closed profile.
        ui.RunPending();
        EXPECT_EQ(linked.GetSourceCount(), 0);
    }
}

}  // namespace
}  // namespace missivant::test
