// The version check, the status reports, the download and the install of an
// update against the simulator (HTTPS with the test authority).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <memory>

#include "account/FileDownloader.h"
#include "account/SigningFixtures.h"
#include "account/UpdateCheck.h"
#include "account/UpdateInstall.h"
#include "gateway/SimFixture.h"
#include "tools/service-sim/SimVersions.h"

namespace missivant {
namespace {

using sim::SimFault;

// Drives the update path in three layers against a local HTTPS simulator: the check for a version,
// the download of a file and its verified install. Each fixture builds on the one before, so
// InstallTest uses the simulator, folders and connection of UpdateSimTest. A check works on
// another thread and posts its completion to FakeCheckUi, so tests join the workers and then run
// the posted tasks before they look at dialogs or boxes. Downloads and installs return their
// result directly. The last tests call the decision and naming functions with plain values and
// need no server.
std::string VersionReply(const std::string& allow, int hash = 7600, int bytes = 0,
                         const std::string& file = "MissivantSetup76.exe") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><version><ver_allow_update>" + allow +
           "</ver_allow_update><ver_major>7</ver_major><ver_minor>6</ver_minor><ver_revision>1</ver_revision>"
           "<ver_hash>" +
           std::to_string(hash) + "</ver_hash><ver_CRC>99</ver_CRC><ver_exact_bytes>" +
           std::to_string(bytes) +
           "</ver_exact_bytes><ver_update_desc>Faster & better</ver_update_desc>"
           "<ver_update_desc_html>notes.htm</ver_update_desc_html><ver_path>updates</ver_path>"
           "<ver_file_name>" +
           file + "</ver_file_name><ver_date_released>2026-11-02</ver_date_released></version>";
}

// Records what the checker would show. The mutex guards only the queue of posted tasks; boxes and
// dialogs have no lock, and tests read them while a worker may still run, so they must be filled
// on the test's own thread.
class FakeCheckUi : public ICheckUi {
public:
    bool owner = true;
    int noOwner = 0;
    std::vector<std::string> boxes;
    std::vector<CUpdateInfo> dialogs;
    std::mutex mutex;
    std::deque<std::function<void()>> posted;

    bool HasOwner() override { return owner; }
    void ShowNoOwnerWarning() override { ++noOwner; }
    void ShowInformation(const std::string& text) override { boxes.push_back(text); }
    void ShowUpdateDialog(CUpdateCheck& checker, const CUpdateInfo& answer) override {
        EXPECT_TRUE(checker.IsBusy());  // an open dialog counts as busy
        dialogs.push_back(answer);
    }
    void PostCheckComplete(std::function<void()> task) override {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(task));
    }
    // The queue is emptied under the lock but the tasks run outside it, so a task may post again
    // without a deadlock. A task posted that way waits for the next call.
    void RunPosted() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex);
            tasks.swap(posted);
        }
        for (auto& t : tasks) t();
    }
};

class UpdateSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Pki().ok);
        sim::SimOptions options;
        options.certFile = test::Pki().good.serverCert.string();
        options.keyFile = test::Pki().good.serverKey.string();
        sim_ = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        sim_->Versions().SetFilesFolder(files_.path().string());
    }
    CInternetSettings Connection() const {
        CInternetSettings s = test::SettingsFor(*sim_, true);
        s.secure = true;
        s.port = 443;
        return s;
    }
    CVersionServiceConfig Config() const {
        CVersionServiceConfig c;
        c.connection = Connection();
        c.host = "127.0.0.1";
        // The user name holds a space, an ampersand and a plus sign, the characters that break a
        // form body when they are sent unencoded.
        c.securityToken = "4711";
        c.userName = "bob & alice+co";
        c.server = "api.example";
        c.brandCode = "QV";
        return c;
    }
    // The hooks keep a pointer to the fixture and the checker keeps one to ui_, so a checker must
    // not outlive the test object. Tests hold it in a local variable, which is destroyed first.
    // The configuration is built when the hook is called, not here.
    std::unique_ptr<CUpdateCheck> MakeChecker(int declined = 0) {
        CUpdateCheckHooks hooks;
        hooks.serviceConfig = [this] { return Config(); };
        hooks.declinedHash = [declined] { return declined; };
        hooks.webSite = "https://www.example.com/";
        return std::make_unique<CUpdateCheck>(hooks, &ui_);
    }
    // The order matters: the join makes sure the completion has been posted, and RunPosted then
    // carries it out on this thread. Without the last step a finished check would show nothing.
    void RunCheck(CUpdateCheck& checker, bool silent) {
        checker.CheckForUpdates(silent);
        checker.JoinWorkers();
        ui_.RunPosted();
    }

    test::TempDir files_;
    test::TempDir profile_;
    FakeCheckUi ui_;
    // Declared last and so destroyed first: the simulator is gone before the folder it serves
    // files from is deleted.
    std::unique_ptr<sim::ServiceSimulator> sim_;
};

TEST_F(UpdateSimTest, GetVersionSendsEncodedValuesAndReadsTheReply) {
    sim_->Versions().SetReply(VersionReply("true", 7600, 1234));
    CVersionService service(Config());
    CUpdateInfo answer;
    ASSERT_TRUE(service.GetVersion(answer));
    EXPECT_FALSE(answer.error);
    EXPECT_TRUE(answer.updateAllowed);
    EXPECT_EQ(answer.major, 7);
    EXPECT_EQ(answer.minor, 6);
    EXPECT_EQ(answer.revision, 1);
    EXPECT_EQ(answer.versionHash, 7600);
    EXPECT_EQ(answer.crc, 99);
    EXPECT_EQ(answer.exactBytes, 1234);
    // The reply holds a bare ampersand, which strict XML forbids, and the parser has to accept it.
    EXPECT_EQ(answer.description, "Faster & better");
    EXPECT_EQ(answer.fileName, "MissivantSetup76.exe");
    EXPECT_NE(answer.released, 0);
    const auto requests = sim_->RequestsTo("/dqvt.asmx/get_version");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].secure);
    // The text is compared whole, so the order of the fields counts too. A space becomes %20, an
    // ampersand %26 and a plus %2B; a bare plus would be decoded as a space. Config does not set
    // the 7503, so this line must follow when that number changes.
    EXPECT_EQ(requests[0].body,
              "security_token=4711&strUsername=bob%20%26%20alice%2Bco&strServer=api.example&nVersionHash=7503"
              "&strVersionTC=QV");
}

TEST_F(UpdateSimTest, AllowUpdateValues) {
    // Case does not matter for "true", and "1" counts as well. An empty element means no, so a
    // reply without a clear yes offers nothing.
    const std::pair<const char*, bool> cases[] = {{"TRUE", true},   {"true", true}, {"1", true},
                                                  {"false", false}, {"0", false},   {"", false}};
    for (const auto& [text, allowed] : cases) {
        CUpdateInfo answer;
        ASSERT_TRUE(answer.ParseXml(VersionReply(text)));
        EXPECT_EQ(answer.updateAllowed, allowed) << text;
    }
    // A reply that lacks required elements must leave the object as it was. The major version
    // stays 3 although the text carries a readable 7, so values may be stored only after the whole
    // reply has been accepted.
    CUpdateInfo untouched;
    untouched.major = 3;
    EXPECT_FALSE(untouched.ParseXml("<version><ver_major>7</ver_major></version>"));
    EXPECT_EQ(untouched.major, 3);
}

TEST_F(UpdateSimTest, ManualCheckShowsTheDialogWithTheFetchedDescription) {
    std::filesystem::create_directory(files_ / "updates");
    // The path is the reply's ver_path joined with its ver_update_desc_html. The placeholder, in
    // exactly this spelling, must reach the dialog unreplaced.
    files_.Write("updates/notes.htm", "<p>New: <%SHORT_DESCRIPTON%></p>");
    sim_->Versions().SetReply(VersionReply("true"));
    auto checker = MakeChecker();
    RunCheck(*checker, false);
    ASSERT_EQ(ui_.dialogs.size(), 1u);
    EXPECT_EQ(ui_.dialogs[0].descriptionHtml, "<p>New: <%SHORT_DESCRIPTON%></p>");
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_FALSE(checker->IsBusy());
}

TEST_F(UpdateSimTest, DeclinedVersionStaysSilentForADailyCheckOnly) {
    sim_->Versions().SetReply(VersionReply("true", 7600));
    // The declined hash equals the offered one, so the silent check drops the offer while the
    // manual check shows it all the same.
    auto checker = MakeChecker(7600);
    RunCheck(*checker, true);
    EXPECT_TRUE(ui_.dialogs.empty());
    EXPECT_TRUE(ui_.boxes.empty());
    RunCheck(*checker, false);
    EXPECT_EQ(ui_.dialogs.size(), 1u);  // the failed description fetch still shows the dialog
    // No notes file is served in this test, so the field keeps the name from the reply in place of
    // the page.
    EXPECT_EQ(ui_.dialogs[0].descriptionHtml, "notes.htm");
}

TEST_F(UpdateSimTest, NoUpdateAndBrokenRepliesGiveTheirBoxesOnManualChecksOnly) {
    sim_->Versions().SetReply(VersionReply("false"));
    auto checker = MakeChecker();
    RunCheck(*checker, true);
    EXPECT_TRUE(ui_.boxes.empty());
    RunCheck(*checker, false);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0], kLatestInstalledText);
    sim_->Versions().SetReply("not xml at all");
    RunCheck(*checker, false);
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1], UnableToDetermineText("https://www.example.com/"));
    EXPECT_EQ(checker->Answer().description, "Invalid XML format returned.");
    sim_->AddFault(SimFault::StatusCode(500, "down", "/dqvt.asmx/get_version"));
    RunCheck(*checker, true);
    // The count stays at 2 because the failed check was silent. The failure is still kept in the
    // answer, where a caller can find it.
    EXPECT_EQ(ui_.boxes.size(), 2u);
    EXPECT_TRUE(checker->Answer().error);
}

TEST_F(UpdateSimTest, SecondCheckWhileOneRunsIsRefused) {
    sim_->Versions().SetReply(VersionReply("false"));
    // The delay keeps the first check running while the next two calls are made, so both meet a
    // busy checker.
    sim_->AddFault(SimFault::SlowReply(800, "/dqvt.asmx/get_version"));
    auto checker = MakeChecker();
    checker->CheckForUpdates(true);
    EXPECT_TRUE(checker->IsBusy());
    checker->CheckForUpdates(true);  // silent: dropped
    EXPECT_TRUE(ui_.boxes.empty());
    checker->CheckForUpdates(false);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0], kCheckBusyText);
    checker->JoinWorkers();
    // One request after the join proves that neither refused call reached the server or was queued
    // for later. RunPosted is not called here, so the first check's completion stays in the queue
    // and is never run.
    EXPECT_EQ(sim_->RequestsTo("/dqvt.asmx/get_version").size(), 1u) << checker->Answer().description;
}

TEST_F(UpdateSimTest, NoOwnerNoCheck) {
    ui_.owner = false;
    auto checker = MakeChecker();
    RunCheck(*checker, true);
    RunCheck(*checker, false);
    EXPECT_EQ(ui_.noOwner, 0);  // nothing is shown either
    EXPECT_TRUE(ui_.boxes.empty());
    // The owner is tested before any traffic, so a check without one costs no request.
    EXPECT_TRUE(sim_->RequestsTo("/dqvt.asmx/get_version").empty());
}

TEST_F(UpdateSimTest, FirstRunReportThroughTheReceiveThreadsInterface) {
    auto checker = MakeChecker();
    IUpdateServices& services = *checker;
    services.ReportVersionStatus(17);
    // The report is sent by a worker, so the simulator's list may be read only after the join.
    checker->JoinWorkers();
    EXPECT_EQ(sim_->Versions().Statuses(), std::vector<int>{17});
    const auto requests = sim_->RequestsTo("/dqvt.asmx/register_version");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("&nStatusCode=17"), std::string::npos);
    EXPECT_FALSE(services.IsUpdateCheckBusy());
}

// --- downloads ------------------------------------------------------------------

class DownloadTest : public UpdateSimTest {
protected:
    // Each call makes a new job, so cancel and httpStatus start afresh, and the job stays in job_
    // for the test to inspect. steps_ is not cleared: after a second download its first element
    // still belongs to the first. onStep receives the job so that a test can cancel it from inside
    // the transfer.
    int Download(const std::string& source, std::int64_t expected, const std::string& target,
                 std::function<void(CDownloadJob&, int, std::int64_t)> onStep = {}) {
        job_ = std::make_unique<CDownloadJob>();
        job_->connection = Connection();
        job_->connection.host = "127.0.0.1";
        job_->sourcePath = source;
        job_->targetPath = target;
        job_->expectedBytes = expected;
        job_->progress = [this, onStep](int step, std::int64_t value) {
            steps_.push_back(step);
            if (onStep) onStep(*job_, step, value);
        };
        return DownloadFile(*job_);
    }
    std::string Target() const { return (profile_ / "setup.aud").string(); }
    std::unique_ptr<CDownloadJob> job_;
    std::vector<int> steps_;
};

TEST_F(DownloadTest, Outcomes) {
    const std::string body(300000, 'z');
    files_.Write("setup.exe", body);
    EXPECT_EQ(Download("/setup.exe", 300000, Target()), kDownloadComplete);
    EXPECT_EQ(test::ReadFile(Target()), body);
    EXPECT_EQ(steps_.front(), kStepPreparing);
    EXPECT_EQ(steps_.back(), kStepDone);
    struct stat st {};
    ASSERT_EQ(::stat(Target().c_str(), &st), 0);
    // Only the owner may read or write the downloaded file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A target that already exists gives kDownloadCannotCreate, so it has to go before the next
    // download.
    std::filesystem::remove(Target());

    EXPECT_EQ(Download("/setup.exe", 0, Target()), kDownloadComplete);  // no announced size: any count
    std::filesystem::remove(Target());

    // The served file has 300000 bytes. An announced size that is one too small or one too large
    // is refused, and the file already written is removed.
    const std::pair<std::int64_t, const char*> sizes[] = {{299999, "fewer"}, {300001, "more"}};
    for (const auto& [expected, what] : sizes) {
        EXPECT_EQ(Download("/setup.exe", expected, Target()), kDownloadSizeError) << what;
        EXPECT_FALSE(std::filesystem::exists(Target())) << what;
    }
    EXPECT_EQ(Download("/missing.exe", 10, Target()), kDownloadNotFound);
    sim_->AddFault(SimFault::StatusCode(500, "broken", "/setup.exe"));
    EXPECT_EQ(Download("/setup.exe", 0, Target()), kDownloadFailed);
    EXPECT_EQ(job_->httpStatus, 500);
    EXPECT_EQ(DownloadFailureText(job_->httpStatus), "Download failure: 500");
    sim_->ClearFaults();
    SimFault cut = SimFault::TruncatedReply("/setup.exe");
    cut.body = std::string(10000, 'y');
    sim_->AddFault(cut);
    // With 0 as the expected size no byte count can be wrong, so this result can come only from
    // the broken transfer.
    EXPECT_EQ(Download("/setup.exe", 0, Target()), kDownloadHttpFailure);  // the body broke off
    EXPECT_FALSE(std::filesystem::exists(Target()));
    sim_->ClearFaults();
}

TEST_F(DownloadTest, CancelMidStreamAndUnwritableTarget) {
    files_.Write("big.exe", std::string(8 * 1024 * 1024, 'q'));
    // Waiting for a step with bytes above 0 makes sure the transfer has begun, and 8 MiB leaves
    // plenty still to come. The size may be known or unknown to the downloader, so both kinds of
    // step are accepted.
    const int result = Download("/big.exe", 0, Target(), [](CDownloadJob& job, int step, std::int64_t bytes) {
        if ((step == kStepBytesOfKnown || step == kStepBytesOfUnknown) && bytes > 0) job.cancel = true;
    });
    EXPECT_EQ(result, kDownloadCancelled);
    EXPECT_FALSE(std::filesystem::exists(Target()));

    files_.Write("setup.exe", "abc");
    // An existing file is never overwritten, and a missing folder cannot take one.
    profile_.Write("setup.aud", "mine");
    // The announced size of 3 is correct, so the existing file is the only reason for the refusal.
    EXPECT_EQ(Download("/setup.exe", 3, Target()), kDownloadCannotCreate);
    EXPECT_EQ(test::ReadFile(Target()), "mine");
    EXPECT_EQ(Download("/setup.exe", 3, (profile_ / "no/such/folder.aud").string()), kDownloadCannotCreate);
}

// --- the install --------------------------------------------------------------------

class LauncherDouble : public IInstallerLauncher {
public:
    std::vector<std::string> launched;
    bool fail = false;
    // Starts nothing. A path is recorded only when the launch counts as successful, so an empty
    // list means that no installer was started.
    bool Launch(const std::string& path, int& error) override {
        if (fail) {
            error = 2;
            return false;
        }
        launched.push_back(path);
        return true;
    }
};

class InstallTest : public DownloadTest {
protected:
    // Two authorities are needed: the base class checks the one for HTTPS, and this adds the one
    // that signs the installers.
    void SetUp() override {
        DownloadTest::SetUp();
        ASSERT_TRUE(test::Signing().ok);
    }
    CUpdateInstaller Installer() {
        CUpdateInstallSettings s;
        // The folder is not created here; the installer has to make it, and with access for the
        // owner alone.
        s.updatesFolder = (profile_ / "Updates").string();
        s.connection = Connection();
        s.connection.host = "127.0.0.1";
        s.verify.useSystemStore = false;
        s.verify.extraCaFile = test::Signing().caCert.string();
        s.publisher.organisation = "Quorvex Test";
        s.publisher.commonName = "Quorvex Test Publisher";
        s.launcher = &launcher_;
        return CUpdateInstaller(s);
    }
    // Serves a file under the answer's name and runs Update Now on it.
    UpdateOutcome Run(const std::string& servedBytes, const std::string& fileName = "MissivantSetup76.exe",
                      int exactBytes = -1) {
        files_.Write(fileName, servedBytes);
        CUpdateInfo answer;
        answer.fileName = fileName;
        // A negative size stands for the true one: -1 with 4000 bytes served announces 4000, while
        // 5 is passed on as it is and forces a mismatch.
        answer.exactBytes = exactBytes < 0 ? static_cast<int>(servedBytes.size()) : exactBytes;
        // Cleared for each run, so that a test can compare the list with exactly one status.
        reports_.clear();
        return Installer().Run(
            answer, [](CDownloadJob& job) { return DownloadFile(job); },
            [this](int status) { reports_.push_back(status); });
    }
    // Returns the bytes and not a path, so a second call may reuse the same two file names without
    // disturbing the first result.
    std::string SignedBytes(const std::filesystem::path& cert, const std::filesystem::path& key) {
        const auto in = profile_ / "in.exe";
        const auto out = profile_ / "out.exe";
        test::WritePe(in);
        EXPECT_TRUE(test::Signing().Sign(in, out, cert, key));
        return test::ReadFile(out);
    }
    LauncherDouble launcher_;
    std::vector<int> reports_;
};

TEST_F(InstallTest, VerifiedFileIsRenamedAndHandedToTheLauncher) {
    const UpdateOutcome o = Run(SignedBytes(test::Signing().publisherCert, test::Signing().publisherKey));
    EXPECT_TRUE(o.close);
    EXPECT_TRUE(o.reason.empty());
    // The callback carries failures only; a successful handover reports nothing through it.
    EXPECT_TRUE(reports_.empty());
    const auto expected = (profile_ / "Updates" / "MissivantSetup76.exe").string();
    EXPECT_EQ(launcher_.launched, std::vector<std::string>{expected});
    // The download is written under the .aud name and takes its .exe name only after the checks.
    // An .aud file left here would mean it was copied and not renamed.
    EXPECT_FALSE(std::filesystem::exists(profile_ / "Updates" / "MissivantSetup76.aud"));
    struct stat st {};
    ASSERT_EQ(::stat((profile_ / "Updates").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstallTest, EveryFailureReportsOnceAndNothingReachesTheLauncher) {
    std::string tampered = SignedBytes(test::Signing().publisherCert, test::Signing().publisherKey);
    // The length stays the same and the signature stays readable, so the size check passes and the
    // verification itself has to refuse the file.
    tampered[0x250] ^= 0x20;
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
        int exact;
        int status;
        bool certificateBox;
    };
    std::string unsignedPe;
    {
        test::WritePe(profile_ / "plain.exe");
        unsignedPe = test::ReadFile(profile_ / "plain.exe");
    }
    // The statuses also show the order of the checks. The same unsigned bytes give 10 with a wrong
    // size and 11 with the right one, so the size is judged before the signature. A signature that
    // is present but not accepted gives 12, whether the file was altered or the publisher is
    // wrong, and only that case sets certificateInvalid.
    const Case cases[] = {
        {"Tampered", tampered, "MissivantSetup76.exe", -1, 12, true},
        {"WrongPublisher", SignedBytes(test::Signing().wrongCert, test::Signing().wrongKey),
         "MissivantSetup76.exe", -1, 12, true},
        {"Unsigned", unsignedPe, "MissivantSetup76.exe", -1, 11, false},
        {"SizeMismatch", unsignedPe, "MissivantSetup76.exe", 5, 10, false},
        {"UnsafeName", unsignedPe, "..", -1, 8, false},
    };
    for (const auto& c : cases) {
        const UpdateOutcome o = Run(c.bytes, c.file, c.exact);
        // Comparing the whole list catches a missing report as well as a second one.
        EXPECT_EQ(reports_, std::vector<int>{c.status}) << c.name;
        EXPECT_EQ(o.certificateInvalid, c.certificateBox) << c.name;
        EXPECT_EQ(o.certificateInvalid || !o.reason.empty(), true) << c.name;
        // Neither name may remain. A leftover would also make the next case fail, since a download
        // does not overwrite an existing file.
        EXPECT_FALSE(std::filesystem::exists(profile_ / "Updates" / "MissivantSetup76.aud")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(profile_ / "Updates" / "MissivantSetup76.exe")) << c.name;
    }
    // Nothing is served under this name, so the server's "not found" becomes status 16.
    CUpdateInfo missing;
    missing.fileName = "Gone.exe";
    reports_.clear();
    const UpdateOutcome o = Installer().Run(
        missing, [](CDownloadJob& job) { return DownloadFile(job); },
        [this](int status) { reports_.push_back(status); });
    EXPECT_EQ(reports_, std::vector<int>{16});
    EXPECT_EQ(o.reason, "The source file does not exist.");
    // Checked once at the end, it covers the five cases and the missing file together.
    EXPECT_TRUE(launcher_.launched.empty());
}

TEST(UpdateInstallNames, SafeStems) {
    // Only the part after the last slash or backslash counts, and its .exe is dropped:
    // "../../etc/passwd" becomes "passwd", which can no longer leave the updates folder. A space
    // or a non-ASCII letter rejects the whole name instead of being replaced, and an empty result
    // means refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"MissivantSetup76.exe", "MissivantSetup76"},
        {"dir/sub/Setup-7_6.exe", "Setup-7_6"},
        {"a\\b\\Setup.exe", "Setup"},
        {"", ""},
        {".exe", ""},
        {"..", ""},
        {"../../etc/passwd", "passwd"},
        {"bad name.exe", ""},
        {"dir/", ""},
        {"Ünicode.exe", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SafeInstallerStem(in), out) << in;
}

TEST(UpdateInstallNames, DownloadResultTable) {
    // Each row holds a download result, the status to report and the text to show. The numbers
    // follow no formula, so each pair has to be kept as it is. Result 6 has a status but no text,
    // and 1 falls to the text for unknown results.
    const std::tuple<int, int, const char*> rows[] = {
        {0, 8, "General download failure."},
        {2, 9, "HTTP failure (probably because the connection was lost)."},
        {3, 10, "The file size is invalid."},
        {5, 16, "The source file does not exist."},
        {6, 7, ""},
        {1, 14, "Unknown Result: The file was not successfully downloaded!"},
    };
    for (const auto& [result, status, reason] : rows) {
        const UpdateOutcome o = DownloadResultOutcome(result);
        EXPECT_EQ(o.status, status) << result;
        EXPECT_EQ(o.reason, reason) << result;
    }
    // Result 4 stands apart because only its status is checked, not its wording.
    EXPECT_EQ(DownloadResultOutcome(4).status, 15);
}

TEST(UpdateCheckDecision, Table) {
    CUpdateInfo offer;
    offer.updateAllowed = true;
    offer.versionHash = 7600;
    // A default answer has neither an offer nor an error, which reads as "the latest version is
    // installed".
    CUpdateInfo none;
    CUpdateInfo failed;
    failed.error = true;
    EXPECT_EQ(DecideCheckOutcome(true, offer, 7600, true, false), CheckOutcome::Nothing);
    EXPECT_EQ(DecideCheckOutcome(false, offer, 7600, true, false), CheckOutcome::ShowDialog);
    // Declining 7599 does not silence 7600: the declined hash must equal the offered one.
    EXPECT_EQ(DecideCheckOutcome(true, offer, 7599, true, false), CheckOutcome::ShowDialog);
    EXPECT_EQ(DecideCheckOutcome(false, offer, 0, false, false), CheckOutcome::NoOwner);
    // The last flag outranks the offer, so even a manual check ends with nothing shown.
    EXPECT_EQ(DecideCheckOutcome(false, offer, 0, true, true), CheckOutcome::Nothing);
    EXPECT_EQ(DecideCheckOutcome(false, none, 0, true, false), CheckOutcome::LatestInstalled);
    EXPECT_EQ(DecideCheckOutcome(false, failed, 0, true, false), CheckOutcome::UnableToDetermine);
    EXPECT_EQ(DecideCheckOutcome(true, failed, 0, true, false), CheckOutcome::Nothing);
}

}  // namespace
}  // namespace missivant
