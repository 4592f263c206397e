// The connectivity test against a simulator that listens on a port of its own
// for each of the service's ports (443 secure, 80, 7512, 5567): which way it
// picks as the ports answer, the probe account it uses, the silent run at the
// start of each thread (which never switches SSL off) and the diagnostics
// dialog's run with its question.
#include <gtest/gtest.h>

#include <thread>

#include "gateway/ConnectivityTest.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "gateway/TransferReporter.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "storage/SystemUtils.h"
#include "support/ServiceAddress.h"

namespace missivant {
namespace {

// Path that the port 80 probe is expected to request. It is compared with the simulator's request
// log, so a probe sent to another call fails the test.
constexpr char kCredits[] = "/eapi/user/get_credits/1/1.1";

// Keeps every line in arrival order. The vector has no lock, so tests read it only after the
// tested call has returned or its worker has been joined.
class Lines : public IListBoxLines {
public:
    std::vector<std::string> lines;
    void AddLine(const std::string& text) override { lines.push_back(text); }
};

class AlwaysOnline : public IOnlineCheck {
public:
    // Tests may set this to false before the run to play an offline computer.
    bool online = true;
    bool IsOnline() override { return online; }
};

// Scripted answers for the message boxes. Only AskYesNo is recorded; Show is swallowed.
// AskOkCancel agrees by default, so a test that needs a refusal there must override it.
class AnsweringBoxes : public IMessageBoxes {
public:
    BoxAnswer answer = BoxAnswer::No;
    std::vector<std::string> questions;
    std::vector<std::string> captions;
    void Show(const std::string&, BoxIcon, const std::string&) override {}
    BoxAnswer AskYesNo(const std::string& text, bool, const std::string& caption) override {
        questions.push_back(text);
        captions.push_back(caption);
        return answer;
    }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
    BoxAnswer AskOkCancel(const std::string&, BoxIcon, const std::string&) override { return BoxAnswer::Ok; }
};

// Registers its own members as the global online check and message boxes. They are plain pointers
// into the fixture, so TearDown has to withdraw them before the fixture is destroyed.
class ConnectivityTest : public test::TransferTest {
protected:
    sim::SimOptions MakeSimOptions() override {
        auto options = TransferTest::MakeSimOptions();
        // The first number is the service port by which the tests address a listener: SetRefusing
        // takes it and a logged request reports it as servicePort, whatever local port the
        // simulator really listens on.
        options.listeners = {{443, true, 0}, {80, false, 0}, {7512, false, 0}, {5567, false, 0}};
        // The probes post only the credentials, also to calls that take more fields: the
        // service refuses an unknown account (code 23) before it reads the rest, while the
        // simulator's grammar check would refuse the short body first.
        options.checkGrammar = false;
        return options;
    }
    void SetUp() override {
        TransferTest::SetUp();
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, with the base fixture last.
        SetMessageBoxes(nullptr);
        SetOnlineCheck(nullptr);
        TransferTest::TearDown();
    }
    // Makes the given service ports refuse connections. A failed ASSERT here returns from this
    // helper only, so the calling test is marked as failed but runs on.
    void Refuse(std::initializer_list<int> ports) {
        for (int port : ports) ASSERT_TRUE(sim->SetRefusing(port, true)) << port;
    }

    AlwaysOnline online;
    AnsweringBoxes boxes;
};

struct PortCase {
    const char* name;
    std::vector<int> refused;
    bool passes;
    // Expected result when passes is true: 443, 80, or -1 for the pair 7512 and 5567. Rows that
    // fail carry 0, which is not compared.
    int port;
    std::vector<std::string> lines;
};

class PortChoiceTest : public ConnectivityTest, public ::testing::WithParamInterface<PortCase> {};

// Compares the complete list of lines, so a changed wording, an extra probe or a different order
// of ports fails the row.
TEST_P(PortChoiceTest, PicksTheFirstWayThatReachesTheService) {
    const auto& c = GetParam();
    for (int port : c.refused) ASSERT_TRUE(sim->SetRefusing(port, true)) << port;
    Lines lines;
    int port = 0;
    EXPECT_EQ(TestServiceConnection(Connection(), port, &lines), c.passes);
    if (c.passes) {
        EXPECT_EQ(port, c.port);
    }
    EXPECT_EQ(lines.lines, c.lines);
}

// Each row refuses more ports than the way before it needs, which walks the fallback order 443,
// then 80, then the pair. With {443} refused the result is 80; with {443, 80} refused it is -1.
// The pair counts only as a whole: refusing 5567 alone fails the test just as refusing both does.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortChoiceTest,
    ::testing::Values(
        PortCase{"Secure", {}, true, 443, {"Checking port 443...", "Port 443 is accessible."}},
        PortCase{"Plain",
                 {443},
                 true,
                 80,
                 {"Checking port 443...", "Port 443 is not accessible.", "Checking port 80...",
                  "Port 80 is accessible."}},
        PortCase{"ServicePorts",
                 {443, 80},
                 true,
                 -1,
                 {"Checking port 443...", "Port 443 is not accessible.", "Checking port 80...",
                  "Port 80 is not accessible. Continuing test...", "Checking ports 7512 and 5567...",
                  "Ports 7512 and 5567 are accessible."}},
        PortCase{"OnlyRegistrationPort",
                 {443, 80, 5567},
                 false,
                 0,
                 {"Checking port 443...", "Port 443 is not accessible.", "Checking port 80...",
                  "Port 80 is not accessible. Continuing test...", "Checking ports 7512 and 5567...",
                  "Port 7512 is not accessible. Continuing test..."}},
        PortCase{"None",
                 {443, 80, 7512, 5567},
                 false,
                 0,
                 {"Checking port 443...", "Port 443 is not accessible.", "Checking port 80...",
                  "Port 80 is not accessible. Continuing test...", "Checking ports 7512 and 5567...",
                  "Port 7512 is not accessible. Continuing test..."}}),
    [](const auto& info) { return info.param.name; });

// A service address of its own (a local simulator) is what the test checks and names,
// not the ports the program does not use.
TEST_F(ConnectivityTest, AServiceAddressOfItsOwnIsTheAddressTested) {
    test::ServiceAddress address;
    // HttpPort is the real local port of the plain listener, the same one that Refuse({80}) closes
    // further down.
    address.url = "http://127.0.0.1:" + std::to_string(sim->HttpPort());
    GetServiceContext().SetSource(&address);
    ServiceUrl url;
    ASSERT_TRUE(ParseServiceUrl(address.url, url));
    CInternetSettings settings = Connection();
    ApplyServiceUrl(url, settings);
    Lines lines;
    int port = 0;
    EXPECT_TRUE(TestServiceConnection(settings, port, &lines));
    // Success at an own address is reported as 443 even though the URL is plain http, so this
    // value does not tell which listener answered.
    EXPECT_EQ(port, 443);
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"Checking " + address.url + "...",
                                                     address.url + " is accessible."}));
    Refuse({80});
    // AddLine appends, so without this the second comparison would also see the lines of the first
    // run.
    lines.lines.clear();
    EXPECT_FALSE(TestServiceConnection(settings, port, &lines));
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"Checking " + address.url + "...",
                                                     address.url + " is not accessible."}));
    // The source is a local object, so the context must let go of it before the test returns.
    GetServiceContext().SetSource(nullptr);
}

TEST_F(ConnectivityTest, ProbesLogInWithTheProbeAccountOnly) {
    // The hyphens in both values show that form encoding is applied: '-' must arrive as %2d, with
    // lowercase hex digits.
    GetSettingsFile().SetValue(settings_keys::kProbeUserName, "probe-user");
    GetSettingsFile().SetValue(settings_keys::kProbePassword, "probe-secret");
    Refuse({443});
    int port = 0;
    // A null list is allowed and makes the test run without reporting lines.
    ASSERT_TRUE(TestServiceConnection(Connection(), port, nullptr));
    const auto requests = sim->Requests();
    ASSERT_EQ(requests.size(), 1u);  // 443 refused the connection: only port 80 was asked
    EXPECT_EQ(requests[0].servicePort, 80);
    EXPECT_EQ(requests[0].path, kCredits);
    EXPECT_EQ(requests[0].body, "username=probe%2duser&password=probe%2dsecret");
    // The user's own account name must not appear in anything a probe sends.
    for (const auto& r : requests) EXPECT_EQ(r.body.find(sim->Options().user), std::string::npos);
}

// Neither probe setting is stored here, so both getters fall back to their built-in values.
// Changing a default means changing this test as well.
TEST_F(ConnectivityTest, DefaultProbeAccountWhenNoneIsSet) {
    EXPECT_EQ(GetProbeUserName(), "iwgokulblh_joxkumwi");
    EXPECT_EQ(GetProbePassword(), "probe_account_token");
}

// A port that accepts the connection and replies is not enough; the reply must be one the probe
// recognises as the service's. Ending on the 7512 line shows that the replies on 443 and 80 were
// rejected too.
TEST_F(ConnectivityTest, ProxyThatAnswersEverythingPassesNoProbe) {
    sim->AddFault(sim::SimFault::RawReply("0|Welcome to the proxy\n"));
    int port = 0;
    Lines lines;
    EXPECT_FALSE(TestServiceConnection(Connection(), port, &lines));
    EXPECT_EQ(lines.lines.back(), "Port 7512 is not accessible. Continuing test...");
}

TEST_F(ConnectivityTest, OfflineComputerIsCheckedAnyway) {
    online.online = false;
    Lines lines;
    int port = 0;
    EXPECT_TRUE(TestServiceConnection(Connection(), port, &lines));
    ASSERT_FALSE(lines.lines.empty());
    EXPECT_EQ(lines.lines[0], "Computer doesn't seem to be online, checking anyway...");
}

// --- the silent run at the start of a thread -------------------------------------------

struct EnsureCase {
    const char* name;
    // 0 means that no port has been chosen yet, which is what makes the silent run test at all.
    int storedPort;
    int useSsl;
    std::vector<int> refused;
    int portAfter;
    std::vector<std::string> notices;
    int events;
};

class EnsurePortTest : public ConnectivityTest, public ::testing::WithParamInterface<EnsureCase> {};

// The call runs on a worker while this thread serves the UI queue, so anything the worker hands to
// the UI thread can be carried out during the wait.
TEST_P(EnsurePortTest, StoresThePortAndNeverSwitchesSslOff) {
    const auto& c = GetParam();
    for (int port : c.refused) ASSERT_TRUE(sim->SetRefusing(port, true)) << port;
    GetSettingsFile().SetIdealPortNo(c.storedPort);
    GetSettingsFile().SetUseSSL(c.useSsl);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EnsureServicePort(Connection(), CTransferReporter());
        done = true;
    });
    // EXPECT rather than ASSERT: returning here would destroy a thread that is still joinable,
    // which terminates the whole program.
    EXPECT_TRUE(ui.RunUntil([&] { return done.load(); }, 60'000));
    worker.join();
    // Handles whatever was posted too late for the loop above, before the notices and events are
    // compared.
    ui.RunPending();
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), c.portAfter);
    EXPECT_EQ(GetSettingsFile().GetUseSSL(), c.useSsl);  // the silent run never changes it
    EXPECT_EQ(notices.log, c.notices);
    const auto events = Events();
    // ASSERT, because events[0] is read below.
    ASSERT_EQ(static_cast<int>(events.size()), c.events);
    if (c.events > 0) {
        EXPECT_EQ(events[0].kind, kEventNetworkError);
        EXPECT_EQ(events[0].code, 443);
        EXPECT_NE(events[0].description.find("SSL"), std::string::npos);
    }
}

// With SSL on, a working port 80 or service pair still stores 443, and the one event tells the
// user. With SSL off the same refusal of 443 stores 80 and gives "secure 0". When nothing answers,
// the port stays 0 and neither a notice nor an event is produced. A port stored earlier skips the
// run, so no notice appears either.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnsurePortTest,
    ::testing::Values(EnsureCase{"PortChosenAlready", 80, 1, {}, 80, {}, 0},
                      EnsureCase{"Secure", 0, 1, {}, 443, {"secure 1"}, 0},
                      // Only plain HTTP answers while SSL is on: SSL stays, the user is told.
                      EnsureCase{"PlainOnlyKeepsSsl", 0, 1, {443}, 443, {"secure 1"}, 1},
                      EnsureCase{"ServicePortsOnlyKeepSsl", 0, 1, {443, 80}, 443, {"secure 1"}, 1},
                      EnsureCase{"PlainWithSslOff", 0, 0, {443}, 80, {"secure 0"}, 0},
                      EnsureCase{"NothingAnswers", 0, 1, {443, 80, 7512, 5567}, 0, {}, 0}),
    [](const auto& info) { return info.param.name; });

// Three workers find port 0 at about the same time, yet only one may probe and report. Without
// that, up to three requests, events and notices could appear. The refused 443 attempt leaves no
// entry in the request log, so the single entry is the probe on 80.
TEST_F(ConnectivityTest, ThreadsStartingTogetherTestOnce) {
    GetSettingsFile().SetIdealPortNo(0);
    Refuse({443});
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            EnsureServicePort(Connection(), CTransferReporter());
            ++done;
        });
    EXPECT_TRUE(ui.RunUntil([&] { return done.load() == 3; }, 60'000));
    for (auto& w : workers) w.join();
    EXPECT_EQ(sim->Requests().size(), 1u);  // one probe on port 80
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(notices.log, std::vector<std::string>{"secure 1"});
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 443);
}

// --- the diagnostics dialog's run ----------------------------------------------------

class FakeDialog : public IConnectivityTestDialog {
public:
    Lines lines;
    CInternetSettings settings;
    // Stays -1 until SetPassed is called, which keeps "no outcome reported" apart from a failure,
    // 0.
    int passed = -1;
    int clears = 0;
    IListBoxLines* GetResultsList() override { return &lines; }
    void ClearResults() override {
        ++clears;
        lines.lines.clear();
    }
    CInternetSettings GetSettings() override { return settings; }
    void SetPassed(bool p) override { passed = p ? 1 : 0; }
};

class DiagnosticsTest : public ConnectivityTest {
protected:
    // Runs the dialog's thread procedure to its end. The settings and the old line are put in
    // place before the worker starts, and results are read only after the join.
    void RunDialog() {
        dialog.settings = Connection();
        dialog.lines.lines = {"old line"};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            ConnectivityTestThreadProc(&dialog);
            done = true;
        });
        EXPECT_TRUE(ui.RunUntil([&] { return done.load(); }, 60'000));
        worker.join();
        ui.RunPending();
    }
    FakeDialog dialog;
};

// Port 80 is the best way found while 443 is stored, so the user is asked. Yes stores 80 and sends
// "secure 0", the one path in these tests where SSL goes off after a run started with 443.
TEST_F(DiagnosticsTest, PlainPortWithSslAskedYesSwitchesSslOffOnTheUsersChoice) {
    Refuse({443});
    GetSettingsFile().SetIdealPortNo(443);
    boxes.answer = BoxAnswer::Yes;
    RunDialog();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Missivant");
    EXPECT_NE(boxes.questions[0].find("Click 'No' to keep Missivant is SSL mode."), std::string::npos);
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 80);
    EXPECT_EQ(notices.log, std::vector<std::string>{"secure 0"});
    EXPECT_EQ(dialog.passed, 1);
    EXPECT_EQ(dialog.clears, 1);
    // Takes the last three lines, so the probe lines before them can change without touching this
    // test. It needs a list of at least three lines.
    const std::vector<std::string> tail(dialog.lines.lines.end() - 3, dialog.lines.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Missivant has been updated with the most ideal configuration...",
                        "and SSL has been disabled.", "Connectivity test passed successfully."}));
}

// Same finding as above, but No leaves 443 stored. The notice is still sent, now with the
// unchanged setting.
TEST_F(DiagnosticsTest, PlainPortWithSslAskedNoKeepsSsl) {
    Refuse({443});
    GetSettingsFile().SetIdealPortNo(443);
    boxes.answer = BoxAnswer::No;
    RunDialog();
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 443);
    EXPECT_EQ(notices.log, std::vector<std::string>{"secure 1"});
    EXPECT_EQ(dialog.lines.lines.back(), "No settings have been changed.");
}

// The port found equals the stored one, so there is nothing to ask; the stored choice is
// nevertheless announced again.
TEST_F(DiagnosticsTest, IdealSettingsAlready) {
    GetSettingsFile().SetIdealPortNo(443);
    RunDialog();
    EXPECT_TRUE(boxes.questions.empty());
    EXPECT_EQ(dialog.passed, 1);
    const std::vector<std::string> tail(dialog.lines.lines.end() - 2, dialog.lines.lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"Missivant is already using the ideal settings for this computer.",
                                        "Connectivity test passed successfully"}));
    EXPECT_EQ(notices.log, std::vector<std::string>{"secure 1"});
}

// A failed run reports 0 and keeps the earlier port 80, and the notice follows that stored port:
// "secure 0".
TEST_F(DiagnosticsTest, FailedTestStoresNothingAndReappliesTheStoredPort) {
    Refuse({443, 80, 7512, 5567});
    GetSettingsFile().SetIdealPortNo(80);
    RunDialog();
    EXPECT_EQ(dialog.passed, 0);
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 80);
    EXPECT_EQ(dialog.lines.lines.back(), "If errors persist then contact support for assistance.");
    EXPECT_EQ(notices.log, std::vector<std::string>{"secure 0"});
}

// Cancelling the offline question ends the run before any probe, so no request is logged, no
// notice is sent and passed keeps its initial -1.
TEST_F(DiagnosticsTest, NotOnlineAndNotConnectingRunsNothing) {
    online.online = false;
    struct Declining : AnsweringBoxes {
        BoxAnswer AskOkCancel(const std::string&, BoxIcon, const std::string&) override {
            return BoxAnswer::Cancel;
        }
    } declining;
    SetMessageBoxes(&declining);
    RunDialog();
    // The declining boxes are local to this test, so the fixture's own are registered again before
    // they go out of scope.
    SetMessageBoxes(&boxes);
    EXPECT_TRUE(sim->Requests().empty());
    EXPECT_EQ(dialog.passed, -1);
    EXPECT_TRUE(notices.log.empty());
}

}  // namespace
}  // namespace missivant
