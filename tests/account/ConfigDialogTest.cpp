// The settings dialog without windows: the page tree, the single-page modes, pages
// made on first choice, OK that checks every made page before it stores any, and
// each page's checks and stored values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "account/AccountTestSupport.h"
#include "account/ConfigDialog.h"
#include "account/ConfigPageLogic.h"
#include "account/DefaultAccount.h"
#include "account/NotifySound.h"
#include "account/ProfileFolders.h"
#include "account/StartupShortcut.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"
#include "tools/service-sim/LocalProxy.h"

namespace missivant {
namespace {

namespace keys = settings_keys;
using P = ConfigPageId;

// Installs scripted message boxes for the scope.
struct ScopedBoxes {
    test::ScriptedBoxes boxes;
    // The installed pointer refers to this struct's own member, so the destructor takes it back
    // before that member is gone. The struct must therefore stay where it was made, as a copy
    // would uninstall the boxes when it went.
    ScopedBoxes() { SetMessageBoxes(&boxes); }
    ~ScopedBoxes() { SetMessageBoxes(nullptr); }
};

// Fresh settings for each test.
class ConfigTest : public ::testing::Test {
protected:
    // The settings object is shared by the whole test program, so it is cleared on both sides of a
    // test. Otherwise a value stored by one test would show up as a loaded value in the next.
    void SetUp() override { GetSettingsFile().Clear(true); }
    void TearDown() override { GetSettingsFile().Clear(true); }
    // This is a reference to the shared object, not a copy, so values stored by the page logic can
    // be read here at once.
    CSettingsFile& settings = GetSettingsFile();
    ScopedBoxes boxes;
};

// --- the frame ------------------------------------------------------------------------

std::vector<std::string> Texts(const std::vector<ConfigPageId>& pages) {
    // The order of the pages is kept, so comparing the result with a list checks the order as well
    // as the contents.
    std::vector<std::string> out;
    for (const auto page : pages) out.push_back(ConfigPageTreeText(page));
    return out;
}

// The comparison is exact, so moving, adding or renaming a page has to be matched in this list.
// Only the dialling code decides whether the Sender ID's page is offered, and an empty code keeps
// it.
TEST(ConfigTree, ListsThePagesAlphabeticallyWithoutSenderIdsForCode27) {
    const std::vector<std::string> all = {"Account Details",   "Custom Fields",  "External Databases",
                                          "Incoming Messages", "Long Messages",  "Network",
                                          "Contact Folders",  "Preferences",    "Sender ID's",
                                          "Signatures",        "Startup Options"};
    EXPECT_EQ(Texts(ConfigTreePages("44")), all);
    EXPECT_EQ(Texts(ConfigTreePages("")), all);
    std::vector<std::string> without = all;
    // Index 8 is "Sender ID's", counting from 0, so ten of the eleven texts are left for code 27.
    without.erase(without.begin() + 8);
    EXPECT_EQ(Texts(ConfigTreePages("27")), without);
    EXPECT_EQ(ConfigTreePages(" 27").size(), 10u);  // read as a number
    for (const auto& text : all) {
        ConfigPageId page;
        // The lookup has to succeed before the id is read, because the variable has no value until
        // then. Going from text to id and back to the same text also shows that no two pages share
        // a text.
        ASSERT_TRUE(ConfigPageFromTreeText(text, page));
        EXPECT_EQ(ConfigPageTreeText(page), text);
    }
}

// When several flags are set, one page wins in a fixed order: Network, Long Messages, External
// Databases, Contact Folders, Sender ID's, Startup Options. With flags 1,0,1,0,0,1 the long
// message, database and startup flags are set and Long Messages wins.
TEST(ConfigTree, FirstSinglePageFlagInItsOrderChoosesPageAndCaption) {
    struct Case {
        ConfigSinglePageFlags flags;
        bool single;
        ConfigPageId page;
        const char* caption;
    };
    // The arguments follow the field order of the flags struct, which is not the order of
    // precedence: the long message flag comes first here, yet with all six set the Network page is
    // chosen.
    auto flags = [](bool lng, bool net, bool xdb, bool outlook, bool sid, bool startup) {
        return ConfigSinglePageFlags{lng, net, xdb, outlook, sid, startup};
    };
    const Case cases[] = {
        {flags(0, 0, 0, 0, 0, 0), false, P::AccountDetails, "General Settings"},
        {flags(1, 1, 1, 1, 1, 1), true, P::Network, "Network Settings"},
        {flags(1, 0, 1, 0, 0, 1), true, P::LongMessages, "Long Message Settings"},
        {flags(0, 0, 1, 1, 0, 0), true, P::ExternalDatabases, "External Database Options"},
        {flags(0, 0, 0, 1, 1, 0), true, P::OutlookContacts, "Contact Folder Options"},
        {flags(0, 0, 0, 0, 1, 1), true, P::SenderIds, "Manage Sender ID's"},
        {flags(0, 0, 0, 0, 0, 1), true, P::StartupOptions, "Manage Startup Options"},
    };
    for (const auto& c : cases) {
        const ConfigSinglePage mode = ChooseConfigSinglePage(c.flags);
        EXPECT_EQ(mode.single, c.single) << c.caption;
        EXPECT_EQ(mode.caption, c.caption);
        // Without a flag the full dialog opens and no page is singled out. The page in that row
        // just fills the column and is not compared.
        if (c.single) {
            EXPECT_EQ(mode.page, c.page) << c.caption;
        }
    }
}

// A page that records what the dialog asks of it.
class FakePage final : public CConfigBaseAbstract {
public:
    // The log is held by reference and shared by the pages of a test, so that calls to different
    // pages appear in one sequence. It must stay alive as long as the pages are called.
    FakePage(ConfigPageId id, std::vector<std::string>& log, bool reloads)
        : id_(id), log_(log), reloads_(reloads) {}
    void LoadSettings() override { log_.push_back(std::string("load ") + ConfigPageTreeText(id_)); }
    // The call is logged before the answer is given, so a refused check still appears in the log,
    // and what follows it shows whether the dialog went on.
    bool ValidateSettings() override {
        log_.push_back(std::string("check ") + ConfigPageTreeText(id_));
        return !refuse;
    }
    void CommitSettings() override { log_.push_back(std::string("store ") + ConfigPageTreeText(id_)); }
    bool ReloadsOnSelect() const override { return reloads_; }
    bool refuse = false;

private:
    ConfigPageId id_;
    std::vector<std::string>& log_;
    bool reloads_;
};

// Stands in for the program behind the dialog. It counts the calls, and titlesOk is the answer it
// gives, so a test can make the retitling fail.
class RecordingHost final : public IConfigHost {
public:
    bool titlesOk = true;
    int titleCalls = 0;
    int reloads = 0;
    bool UpdateCustomFieldTitles() override {
        ++titleCalls;
        return titlesOk;
    }
    void ReloadConnectionSettings() override { ++reloads; }
};

class ConfigMainTest : public ConfigTest {
protected:
    // The dialog logic gets a factory and a plain pointer to each page, while the map in the
    // fixture owns the pages. The factory captures the fixture, so the logic must not be used
    // after the test object is gone.
    CConfigMainLogic MakeLogic() {
        return CConfigMainLogic(
            [this](ConfigPageId id) -> CConfigBaseAbstract* {
                ++constructed;
                const bool reloads =
                    id == P::Signatures || id == P::StartupOptions || id == P::IncomingMessages;
                auto page = std::make_unique<FakePage>(id, log, reloads);
                FakePage* raw = page.get();
                // Making a page for an id that already has one destroys the earlier page. A test
                // that makes a second logic must therefore have let go of the first, as the loop
                // over the network-only mode does by declaring the logic inside its body.
                pages[id] = std::move(page);
                return raw;
            },
            &host);
    }
    std::vector<std::string> log;
    std::map<ConfigPageId, std::unique_ptr<FakePage>> pages;
    // Counts calls of the factory, not entries in the map, so a page wrongly made twice would be
    // noticed although the map holds it once.
    int constructed = 0;
    RecordingHost host;
};

// Opening makes no page. Four choices over two pages then give two pages and three loads: Account
// Details keeps its fields when chosen again, so unsaved input survives, while Signatures says
// that it reloads and is read a second time.
TEST_F(ConfigMainTest, PagesAreMadeOnFirstChoiceAndOnlyReloadingPagesLoadAgain) {
    CConfigMainLogic logic = MakeLogic();
    logic.Open({}, "44");
    EXPECT_EQ(constructed, 0);
    logic.SelectPage(P::AccountDetails);
    logic.SelectPage(P::Signatures);
    logic.SelectPage(P::AccountDetails);
    logic.SelectPage(P::Signatures);
    EXPECT_EQ(constructed, 2);
    EXPECT_EQ(logic.GetCreatedCount(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"load Account Details", "load Signatures", "load Signatures"}));
}

// The pages are chosen in a mixed order on purpose. OK works in its own order, not the order of
// choice, and the first store comes after the last check, so a late refusal can't leave some pages
// stored and others not.
TEST_F(ConfigMainTest, OkChecksEveryMadePageInTheFixedOrderThenStoresThem) {
    CConfigMainLogic logic = MakeLogic();
    logic.Open({}, "44");
    for (const auto id :
         {P::IncomingMessages, P::Network, P::CustomFields, P::AccountDetails, P::StartupOptions})
        logic.SelectPage(id);
    // Choosing the pages has logged their loads. Clearing the log leaves just what OK does.
    log.clear();
    EXPECT_TRUE(logic.RunOk());
    EXPECT_EQ(log, (std::vector<std::string>{"check Account Details", "check Custom Fields", "check Network",
                                             "check Startup Options", "check Incoming Messages",
                                             "store Account Details", "store Custom Fields", "store Network",
                                             "store Startup Options", "store Incoming Messages"}));
    EXPECT_EQ(host.titleCalls, 1);
}

// Four pages exist and the second refuses. The two after it are not even checked, so the user gets
// one refusal at a time, and the contact views are not retitled either.
TEST_F(ConfigMainTest, FirstRefusalStopsTheChecksAndStoresNothing) {
    CConfigMainLogic logic = MakeLogic();
    logic.Open({}, "44");
    for (const auto id : {P::AccountDetails, P::Preferences, P::Signatures, P::LongMessages})
        logic.SelectPage(id);
    pages[P::Preferences]->refuse = true;
    log.clear();
    EXPECT_FALSE(logic.RunOk());
    EXPECT_EQ(log, (std::vector<std::string>{"check Account Details", "check Preferences"}));
    EXPECT_EQ(host.titleCalls, 0);
}

// RunOk returns whether the dialog may close, not whether the values were stored. In both rounds
// the log ends after the refused check with nothing stored, yet the result is false in the full
// dialog and true in the network-only mode.
TEST_F(ConfigMainTest, RefusedNetworkPageStillClosesTheNetworkOnlyMode) {
    for (const bool networkOnly : {false, true}) {
        CConfigMainLogic logic = MakeLogic();
        ConfigSinglePageFlags flags;
        flags.networkOnly = networkOnly;
        logic.Open(flags, "44");
        logic.SelectPage(P::Network);
        pages[P::Network]->refuse = true;
        log.clear();
        EXPECT_EQ(logic.RunOk(), networkOnly);
        EXPECT_EQ(log, std::vector<std::string>{"check Network"}) << networkOnly;
    }
}

// The retitling does not depend on a page having been made. When the host reports a failure the
// user gets a message, but the dialog still closes, so the result stays true.
TEST_F(ConfigMainTest, OkWithoutPagesStoresNothingButRetitlesTheContactViews) {
    CConfigMainLogic logic = MakeLogic();
    logic.Open({}, "44");
    host.titlesOk = false;
    EXPECT_TRUE(logic.RunOk());
    EXPECT_EQ(constructed, 0);
    EXPECT_EQ(host.titleCalls, 1);
    ASSERT_EQ(boxes.boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.boxes.shown[0].first, kCustomFieldTitlesFailedText);
}

// The close box follows the state of the buttons: while they are disabled, closing is refused with
// a message. The single box counted at the end shows that the first, permitted close said nothing.
TEST_F(ConfigMainTest, SingleModeListsOnePageAndCloseBoxWaitsForTheButtons) {
    CConfigMainLogic logic = MakeLogic();
    ConfigSinglePageFlags flags;
    flags.startupOptionsOnly = true;
    logic.Open(flags, "44");
    EXPECT_EQ(logic.GetTreePages(), std::vector<ConfigPageId>{P::StartupOptions});
    EXPECT_TRUE(logic.MayClose());
    logic.EnableButtons(false);
    EXPECT_FALSE(logic.MayClose());
    ASSERT_EQ(boxes.boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.boxes.shown[0].first, kConfigBusyText);
}

// --- Account Details ----------------------------------------------------------------

TEST_F(ConfigTest, AccountPageChecksInOrderWithTheFieldToFocus) {
    using namespace account_page;
    // This form passes, and each row below spoils it in one respect, so the refusal can be put
    // down to that change. The row with an empty password leaves the confirmation at "secret", so
    // two rules are broken at once, and the expected text shows that the missing password is
    // reported before the mismatch.
    CConfigGeneralLogic::Form good;
    good.username = "anna";
    good.password = good.confirm = "secret";
    good.countryIndex = 3;
    good.countryText = "United Kingdom (GB)";
    good.diallingCode = "44";
    good.mobile = "07700";
    struct Case {
        std::function<void(CConfigGeneralLogic::Form&)> change;
        const char* text;
        int focus;
    };
    const Case cases[] = {
        {[](auto&) {}, nullptr, 0},
        {[](auto& f) { f.username = "  "; }, kNoUsernameText, IDC_USERNAME},
        {[](auto& f) { f.password = ""; }, kNoPasswordText, IDC_PASSWORD},
        {[](auto& f) { f.password = f.confirm = std::string(31, 'p'); }, kPasswordTooLongText, IDC_PASSWORD},
        {[](auto& f) { f.confirm = "other"; }, kConfirmText, IDC_CONFIRM},
        {[](auto& f) { f.confirm = ""; }, kConfirmText, IDC_CONFIRM},
        {[](auto& f) { f.countryIndex = 0; }, kNoCountryText, IDC_COUNTRY},
        {[](auto& f) { f.mobile = "0770"; }, kNoMobileText, IDC_MOBILE},
        {[](auto& f) { f.mobile = std::string(31, '1'); }, kMobileTooLongText, IDC_MOBILE},
    };
    for (const auto& c : cases) {
        // Each row starts from a new copy, otherwise the changes would add up and a later row
        // would be refused for an earlier reason.
        CConfigGeneralLogic::Form form = good;
        c.change(form);
        const ConfigRefusal refusal = CConfigGeneralLogic::Validate(form);
        if (c.text == nullptr) {
            EXPECT_FALSE(refusal) << refusal.text;
            continue;
        }
        EXPECT_EQ(refusal.text, c.text);
        EXPECT_EQ(refusal.focus, c.focus) << c.text;
    }
    EXPECT_TRUE(settings.GetAllValues().empty());  // checking stores nothing
}

TEST_F(ConfigTest, AccountPageStoresCountryNumberAndToldPasswordChange) {
    // The old password has to be stored first, because Commit compares against it to decide
    // whether to tell the user about a change.
    settings.SetUsername("anna");
    settings.SetPassword("old");
    CConfigGeneralLogic::Form form = CConfigGeneralLogic::Load();
    EXPECT_EQ(form.username, "anna");
    EXPECT_EQ(form.confirm, "old");
    // The spaces around the password and the dialling code are there to be trimmed: " new " is
    // stored as "new" and " 27 " as "27". The stored short code ZA is the one in brackets in the
    // country text.
    form.password = form.confirm = " new ";
    form.countryIndex = 5;
    form.countryText = "South Africa (ZA)";
    form.diallingCode = " 27 ";
    form.mobile = "0821234567";
    form.server = "Automatic";
    RecordingHost host;
    CConfigGeneralLogic::Commit(form, host);
    EXPECT_EQ(settings.GetPassword(), "new");
    EXPECT_EQ(settings.GetCountryShortCode(), "ZA");
    EXPECT_EQ(settings.GetCountryCode(), "27");
    EXPECT_EQ(settings.GetCellPhoneNo(), "0821234567");
    EXPECT_EQ(settings.GetSelectedServer(), "Automatic");
    EXPECT_EQ(settings.GetUsername(), "anna");
    EXPECT_EQ(host.reloads, 1);
    ASSERT_EQ(boxes.boxes.shown.size(), 1u);
    EXPECT_NE(boxes.boxes.shown[0].first.find("You have changed your Missivant password."),
              std::string::npos);

    // The form still holds " new " with its spaces while "new" is stored. No message appears, so
    // the comparison has to be made with the trimmed password.
    boxes.boxes.shown.clear();
    CConfigGeneralLogic::Commit(form, host);  // same password: nothing to tell
    EXPECT_TRUE(boxes.boxes.shown.empty());
}

TEST_F(ConfigTest, AccountPageFormatsTheNumberAndShowsTheRegionalHost) {
    // The space and the leading zero of the national number are dropped before the dialling code
    // is put in front: 07700 900123 becomes 7700900123, then 447700900123.
    EXPECT_EQ(CConfigGeneralLogic::FormattedNumber("44", "07700 900123"), "447700900123");
    EXPECT_EQ(CConfigGeneralLogic::DiallingCodeFor(0), "");
    EXPECT_EQ(CConfigGeneralLogic::DiallingCodeFor(353), "353");
    const auto items = CConfigGeneralLogic::ServerItems();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0], "Automatic");
    // With "Automatic" the host follows the dialling code: 27 gives the second item and 44 the
    // third. Nothing is shown when there is no code yet, or when the user has picked a server, as
    // the choice itself then names it.
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay("Automatic", "27"), items[1]);
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay("Automatic", "44"), items[2]);
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay("Automatic", ""), "");
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay(items[3], "27"), "");
    // A service address of its own is the one the program uses, whatever is chosen.
    test::ServiceAddress address;
    address.url = "http://127.0.0.1:18155";
    // The context is given the address of a local object, so it must be reset before the test
    // ends. The reset also keeps later tests from seeing this address.
    GetServiceContext().SetSource(&address);
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay("Automatic", "44"), "http://127.0.0.1:18155");
    EXPECT_EQ(CConfigGeneralLogic::HostDisplay(items[3], ""), "http://127.0.0.1:18155");
    GetServiceContext().SetSource(nullptr);
}

// --- Network -----------------------------------------------------------------------

TEST_F(ConfigTest, NetworkPageCorrectsTheSecurePortOnlyInWhatItShows) {
    // A stored port is shown only when it agrees with the security setting. Port 80 with security
    // on becomes 443, and the stored value -1 is shown as 7512. A literal 7512 is not a value the
    // page stores, so it falls back to 80. With nothing stored the page shows 443.
    struct Case {
        const char* port;  // stored IdealPortNo (nullptr: none)
        const char* ssl;   // stored UseSSL
        int shown;
    };
    const Case cases[] = {
        {nullptr, nullptr, 443}, {"443", "0", 443}, {"80", "1", 443},
        {"80", "0", 80},         {"-1", "0", 7512}, {"7512", "0", 80},
    };
    for (const auto& c : cases) {
        settings.Clear(true);
        if (c.port) settings.SetValue(keys::kIdealPortNo, c.port);
        if (c.ssl) settings.SetValue(keys::kUseSSL, c.ssl);
        // Loading may correct the port in the form, but opening the page and cancelling must leave
        // the settings as they were, hence the comparison before and after.
        const auto before = settings.GetAllValues();
        EXPECT_EQ(CConfigNetworkLogic::Load().port, c.shown) << (c.port ? c.port : "none");
        EXPECT_EQ(settings.GetAllValues(), before);  // stored only by OK
    }
}

TEST_F(ConfigTest, NetworkPageMapsPortsAndAccessTypes) {
    // The secure flag is derived from the port and not chosen separately: 443 sets it, 80 and 7512
    // clear it. Port 7512 is stored as -1, the same value that loading turns back into 7512.
    const struct {
        int chosen;
        int storedPort;
        int ssl;
    } ports[] = {{443, 443, 1}, {80, 80, 0}, {7512, -1, 0}};
    RecordingHost host;
    for (const auto& p : ports) {
        CConfigNetworkLogic::Form form;
        form.port = p.chosen;
        CConfigNetworkLogic::Commit(form, host);
        EXPECT_EQ(settings.GetIdealPortNo(), p.storedPort);
        EXPECT_EQ(settings.GetUseSSL(), p.ssl);
        // Port 443 is the one choice of the three without a warning.
        EXPECT_EQ(CConfigNetworkLogic::PortWarning(p.chosen).empty(), p.chosen == 443);
    }
    // One reload for each of the three commits, so that a running connection picks up the new
    // port.
    EXPECT_EQ(host.reloads, 3);

    // An unknown number such as 7, or an empty value, is read as the system setting, so damaged
    // settings still give the page a valid choice.
    const struct {
        const char* stored;
        int shown;
    } access[] = {{"0", kAccessSystem}, {"4", kAccessSystemNoAutoProxy},
                  {"1", kAccessDirect}, {"3", kAccessNamedProxy},
                  {"7", kAccessSystem}, {"", kAccessSystem}};
    for (const auto& a : access) {
        settings.SetValue(keys::kInternetAccessType, a.stored);
        EXPECT_EQ(CConfigNetworkLogic::Load().accessType, a.shown) << a.stored;
    }
    // Choices are found by their value, whatever their place.
    EXPECT_EQ(CConfigNetworkLogic::IndexOf(CConfigNetworkLogic::AccessItems(), kAccessNamedProxy), 3);
    EXPECT_EQ(CConfigNetworkLogic::IndexOf(CConfigNetworkLogic::PortItems(), 443), 2);
    // Loading replaces an access type it doesn't know, but Validate refuses one that is already in
    // the form, here 2.
    CConfigNetworkLogic::Form bad;
    bad.accessType = 2;
    EXPECT_TRUE(CConfigNetworkLogic::Validate(bad));
}

// The address, port and prompt fields go together and need the named proxy. User and password also
// need the prompt to be off, since with it on they are asked for later. A ticked prompt under
// another connection type enables nothing.
TEST_F(ConfigTest, NetworkProxyFieldsFollowTheConnectionTypeAndPrompt) {
    const struct {
        int access;
        bool prompt;
        bool address, user;
    } cases[] = {{kAccessNamedProxy, false, true, true},
                 {kAccessNamedProxy, true, true, false},
                 {kAccessDirect, false, false, false},
                 {kAccessSystem, true, false, false}};
    for (const auto& c : cases) {
        const auto on = CConfigNetworkLogic::Enable(c.access, c.prompt);
        EXPECT_EQ(on.address, c.address);
        EXPECT_EQ(on.port, c.address);
        EXPECT_EQ(on.prompt, c.address);
        EXPECT_EQ(on.user, c.user);
        EXPECT_EQ(on.password, c.user);
    }
}

// The connection test has to try what is on the screen, so its settings are built from the form
// alone. The proxy port is turned from text into a number, and port 80 makes the connection
// insecure.
TEST_F(ConfigTest, NetworkTestUsesTheUnsavedProxyAndPort) {
    CConfigNetworkLogic::Form form;
    form.accessType = kAccessNamedProxy;
    form.proxyAddress = "proxy.example";
    form.proxyPort = "3128";
    form.proxyUser = "pu";
    form.proxyPassword = "pp";
    form.port = 80;
    const CInternetSettings s = CConfigNetworkLogic::TestSettings(form);
    EXPECT_EQ(s.accessType, kAccessNamedProxy);
    EXPECT_EQ(s.proxyAddress, "proxy.example");
    EXPECT_EQ(s.proxyPort, 3128);
    EXPECT_EQ(s.proxyUserName, "pu");
    EXPECT_FALSE(s.secure);
    // The form still holds the proxy address, but a direct connection must not use it, so the
    // result leaves it out.
    form.accessType = kAccessDirect;
    form.port = 443;
    const CInternetSettings direct = CConfigNetworkLogic::TestSettings(form);
    EXPECT_TRUE(direct.proxyAddress.empty());
    EXPECT_TRUE(direct.secure);
    EXPECT_TRUE(settings.GetAllValues().empty());
}

// The proxy stored by the Network page carries both schemes, POST and GET, and
// its prompt asks through the installed prompt.
TEST_F(ConfigTest, StoredProxyReachesTheServiceOverBothSchemes) {
    if (sim::LocalProxy::ProgramPath().empty()) GTEST_SKIP() << "tinyproxy is not installed";
    ASSERT_TRUE(test::Pki().ok);
    sim::ServiceSimulator sim(test::SimOptionsWith(test::Pki().good));
    ASSERT_TRUE(sim.Start());
    test::TempDir dir;
    sim::LocalProxy proxy;
    // The credentials are made afresh for each run, so the proxy can be passed only with the
    // values handed over here and not with some left over from elsewhere.
    const std::string user = test::RandomToken("pu"), password = test::RandomToken("pp");
    std::string error;
    ASSERT_TRUE(proxy.Start(dir.path(), user, password, &error)) << error;
    int asked = 0;
    // The prompt captures locals of this test by reference. It has to be removed before they go
    // out of scope, which the call with an empty function near the end does.
    SetProxyCredentialsPrompt([&](std::string& u, std::string& p) {
        ++asked;
        u = user;
        p = password;
        return true;
    });
    RecordingHost host;
    for (const bool prompt : {false, true}) {
        for (const int port : {443, 80}) {
            CConfigNetworkLogic::Form form;
            form.accessType = kAccessNamedProxy;
            form.proxyAddress = "127.0.0.1";
            form.proxyPort = std::to_string(proxy.Port());
            form.proxyUser = user;
            // With the prompt on, the password is left out of the form, so a request can pass the
            // proxy only if the prompt was asked and its answer used.
            form.proxyPassword = prompt ? std::string() : password;
            form.prompt = prompt;
            form.port = port;
            CConfigNetworkLogic::Commit(form, host);
            // The settings are read back from what Commit stored, so the whole way from form to
            // connection is covered. After that only the target is changed: host, ports and
            // certificate authority are set to those of the simulator, while the proxy part stays
            // as stored.
            CInternetSettings s = MakeInternetSettings();
            EXPECT_EQ(s.secure, port == 443);
            s.host = "127.0.0.1";
            s.portMap = sim.PortMap();
            s.extraCaFile = test::Pki().good.caCert.string();
            CHttpResponse post;
            EXPECT_TRUE(
                HttpPostForm(s,
                             {"username=" + sim.Options().user + "&password=" + sim.Options().password,
                              "/eapi/user/get_credits/1/1.1"},
                             post))
                << post.httpStatus << " port " << port;
            CHttpResponse get;
            EXPECT_TRUE(HttpGetBasicAuth(s, {"", "v1/messages"}, get,
                                         test::Base64(sim.Options().user + ":" + sim.Options().password)));
            EXPECT_EQ(get.httpStatus, 200) << "port " << port;
        }
    }
    // A lower bound is enough here: the prompt is used for two ports, and how often it is asked
    // for each request is left open.
    EXPECT_GE(asked, 2);
    SetProxyCredentialsPrompt({});
    // Two prompt modes, two ports and two requests for each make eight, so each request reached
    // the service once through the proxy.
    EXPECT_EQ(sim.Requests().size(), 8u);
}

// --- Message and preference pages ------------------------------------------------------

TEST_F(ConfigTest, LongMessagesNeedBothAcknowledgementsAndMapThePartsItem) {
    // The list starts at two parts, so the index is the number of parts less 2: 2 gives index 0
    // and 6 gives index 4. Values outside that range, such as 0 and 7, select index 2, which
    // stands for four parts.
    for (const auto& [stored, index] : std::vector<std::pair<int, int>>{{0, 2}, {7, 2}, {2, 0}, {6, 4}}) {
        settings.SetConcatenationMaxParts(stored);
        EXPECT_EQ(CConfigConcatLogic::Load().partsIndex, index) << stored;
    }
    // The form turns long messages on with just the first of the two acknowledgements given, and
    // index 4 selects six parts.
    CConfigConcatLogic::Form form{true, true, false, 4};
    EXPECT_EQ(CConfigConcatLogic::Validate(form).text, concat_page::kAckText);
    form.ackTest = true;
    EXPECT_FALSE(CConfigConcatLogic::Validate(form));
    CConfigConcatLogic::Commit(form);
    EXPECT_EQ(settings.IsConcatenationEnabled(), 1);
    EXPECT_EQ(settings.GetConcatenationMaxParts(), 6);
    // The acknowledgements come back ticked once the feature is stored as enabled, so the user is
    // not asked for them again each time the page opens.
    EXPECT_TRUE(CConfigConcatLogic::Load().ackCost);
    // Turning the feature off needs no acknowledgement and leaves the number of parts alone: index
    // 0 would mean two parts, but six stay stored for the next time it is turned on.
    form = {false, false, false, 0};
    EXPECT_FALSE(CConfigConcatLogic::Validate(form));
    CConfigConcatLogic::Commit(form);
    EXPECT_EQ(settings.IsConcatenationEnabled(), 0);
    EXPECT_EQ(settings.GetConcatenationMaxParts(), 6);
}

TEST_F(ConfigTest, CreditWarningNeedsALevelAndSetsTheLowerLevel) {
    // A level is checked only while the warning is ticked: 0, an empty field and 1000000 are then
    // refused. The settings are not cleared between rows, so the row after level 25 also shows
    // that an unticked warning sets the lower level back to 0.
    const struct {
        bool warn;
        const char* level;
        bool refused;
        int lower;
    } cases[] = {{true, "0", true, 0},    {true, "", true, 0},    {true, "1000000", true, 0},
                 {true, "25", false, 25}, {false, "0", false, 0}, {false, "40", false, 0}};
    for (const auto& c : cases) {
        CConfigOptionsLogic::Form form{true, false, c.warn, c.level};
        const ConfigRefusal refusal = CConfigOptionsLogic::Validate(form);
        EXPECT_EQ(static_cast<bool>(refusal), c.refused) << c.level;
        if (refusal) {
            EXPECT_EQ(refusal.text, options_page::kLevelText);
            EXPECT_EQ(refusal.focus, options_page::IDC_LEVEL);
            continue;
        }
        CConfigOptionsLogic::Commit(form);
        EXPECT_EQ(settings.GetInt(keys::kWarnWhenCreditsLow), c.warn ? 1 : 0);
        // The typed level is kept even when the warning is off, as in the row with 40, whereas the
        // lower level is then 0.
        EXPECT_EQ(settings.GetLowCreditWarnLevel(), std::atoi(c.level));
        EXPECT_EQ(settings.GetLowerCreditLevel(), c.lower);
        EXPECT_EQ(settings.GetValue(keys::kRememberPassword), "1");
    }
    settings.SetInt(keys::kWarnWhenCreditsLow, 0);
    settings.SetLowCreditWarnLevel(40);
    EXPECT_TRUE(CConfigOptionsLogic::Load().warn);  // a stored level ticks the box
}

TEST_F(ConfigTest, IncomingSoundPathIsCheckedOnlyWithTheSoundAndStoredWhole) {
    test::TempDir dir;
    // The file name is padded so that the full path has exactly 50 characters, the longest length
    // accepted: a folder path of 20 characters plus one separator leaves 29. This needs a
    // temporary folder whose path has fewer than 49 characters.
    const std::string name(50 - dir.path().string().size() - 1, 'a');
    const std::string fifty = dir.Write(name, "RIFF").string();
    ASSERT_EQ(fifty.size(), 50u);

    // One more character makes 51. No such file exists, but the refusal is about the length, and
    // the message gives the actual count.
    CConfigInboxLogic::Form form{false, true, false, fifty + "x"};
    const ConfigRefusal refusal = CConfigInboxLogic::Validate(form);
    EXPECT_NE(refusal.text.find("whereas the path you just selected is 51 characters long"),
              std::string::npos);
    // With the sound off the same path passes, and it is not stored either, so a path that was
    // never checked can't get into the settings.
    form.play = false;
    EXPECT_FALSE(CConfigInboxLogic::Validate(form));
    CConfigInboxLogic::Commit(form);
    EXPECT_EQ(settings.GetInt(keys::kDontPlayInboxSound), 1);
    EXPECT_FALSE(settings.HasValue(keys::kSoundFileNotify));

    form = {true, true, false, fifty};
    EXPECT_FALSE(CConfigInboxLogic::Validate(form));
    CConfigInboxLogic::Commit(form);
    EXPECT_EQ(settings.GetValue(keys::kSoundFileNotify), fifty);
    EXPECT_EQ(settings.GetValue(keys::kDisableInboxNotifications), "1");
    // The setting has the opposite sense of the tick box: an unticked box is stored as 1.
    EXPECT_EQ(settings.GetInt(keys::kDontPlayInboxConversationSound), 1);
    // The long conversation key comes back whole after a reload.
    const std::string image = CSettingsFile::PackFile(settings.GetAllValues());
    CSettingsFile::Map reread;
    ASSERT_TRUE(CSettingsFile::ParseFile(image, reread));
    // The settings are emptied before the reread values are put back, so what Load finds can only
    // have come through the packed image.
    settings.Clear(true);
    for (const auto& [key, value] : reread) settings.SetValue(key, value);
    const CConfigInboxLogic::Form loaded = CConfigInboxLogic::Load();
    EXPECT_FALSE(loaded.playConversation);
    EXPECT_EQ(loaded.sound, fifty);
    EXPECT_EQ(CConfigInboxLogic::BrowseFolder(fifty), dir.path().string());
    EXPECT_EQ(CConfigInboxLogic::BrowseFolder("/no/such.wav"), "/usr/share/sounds");

    form.sound = "/no/such.wav";  // a file that does not exist: the default sound
    CConfigInboxLogic::Commit(form);
    // An empty value stands for the default sound. Load shows it as the default text, and
    // SoundToPlay turns that text back into an empty path, so the display text is never taken for
    // a file name.
    EXPECT_EQ(settings.GetValue(keys::kSoundFileNotify), "");
    EXPECT_EQ(CConfigInboxLogic::Load().sound, inbox_page::kDefaultSoundText);
    EXPECT_EQ(CConfigInboxLogic::SoundToPlay(inbox_page::kDefaultSoundText), "");
    // The user is asked before a sound of their own is replaced by the default. If the default is
    // already chosen there is nothing to lose, so there is no question.
    EXPECT_FALSE(CConfigInboxLogic::AsksBeforeDefault(inbox_page::kDefaultSoundText));
    EXPECT_TRUE(CConfigInboxLogic::AsksBeforeDefault(fifty));
}

TEST_F(ConfigTest, SignaturesNeedTextWhenTickedAndAreNeverCut) {
    using namespace signature_page;
    // The limit lies between 35 characters, accepted, and 36, refused. A ticked signature of
    // spaces counts as empty, and an unticked one may be empty. The focus goes to the field at
    // fault, standard or personal.
    const struct {
        CConfigSignatureLogic::Form form;
        const char* text;
        int focus;
    } cases[] = {
        {{true, false, "   ", ""}, kEmptyText, IDC_STD},
        {{false, true, "", " "}, kEmptyText, IDC_PRS},
        {{true, false, std::string(36, 's'), ""}, kTooLongText, IDC_STD},
        {{false, false, "", ""}, nullptr, 0},
        {{true, true, std::string(35, 's'), " p "}, nullptr, 0},
    };
    for (const auto& c : cases) {
        const ConfigRefusal refusal = CConfigSignatureLogic::Validate(c.form);
        EXPECT_EQ(refusal.text, c.text ? c.text : "");
        EXPECT_EQ(refusal.focus, c.focus);
    }
    CConfigSignatureLogic::Commit(cases[4].form);
    EXPECT_EQ(settings.GetValue(keys::kStdSignature), std::string(35, 's'));
    // The spaces around the text are stored as typed, although they are ignored when deciding
    // whether a signature is empty.
    EXPECT_EQ(settings.GetValue(keys::kPrsSignature), " p ");
    EXPECT_EQ(settings.GetValue(keys::kUsePrsSignature), "1");
    // The counter shows characters and not bytes: the accented letter takes two bytes in UTF-8, so
    // six bytes count as 5.
    EXPECT_EQ(CConfigSignatureLogic::CountText("h\xc3\xa9llo"), "5");
}

TEST_F(ConfigTest, EmptyCustomFieldNamesBecomeTheirDefaults) {
    // The default depends on the position of the field, so the second and fourth names become
    // "Custom 2" and "Custom 4" while the others keep theirs.
    CConfigUserdefLogic::Commit({"Birthday", "", "Team", "", "Notes"});
    const auto form = CConfigUserdefLogic::Load();
    EXPECT_EQ(form, (CConfigUserdefLogic::Form{"Birthday", "Custom 2", "Team", "Custom 4", "Notes"}));
}

// --- Startup Options -------------------------------------------------------------------

class StartupTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The default account is kept in memory for these tests. The store is a member of the
        // fixture, so TearDown must uninstall it before the fixture is destroyed.
        SetDefaultAccountStore(&store);
    }
    void TearDown() override {
        SetDefaultAccountStore(nullptr);
        ConfigTest::TearDown();
    }
    // As a member it redirects the folders before SetUp runs and restores them after TearDown, so
    // autostart entries made by a test land in a temporary folder and not in the user's own
    // configuration.
    test::ScopedXdgHome home;
    CMemoryDefaultAccountStore store;
};

TEST_F(StartupTest, FlagsAndDefaultProfileAreStored) {
    // The first flag is the box for starting with the computer. It is off here, so Commit also
    // tries to remove an autostart entry that was never made.
    CConfigStartupLogic::Form form{false, true, true, false, "bob"};
    CConfigStartupLogic::Commit(form);
    EXPECT_EQ(settings.GetValue(keys::kAutoSignon), "1");
    EXPECT_EQ(settings.GetValue(keys::kAutoCompact), "1");
    EXPECT_EQ(settings.GetValue(keys::kMinimizeAtStartup), "0");
    EXPECT_EQ(store.GetDefaultAccount(), "bob");
    const auto loaded = CConfigStartupLogic::Load();
    EXPECT_TRUE(loaded.autoSignon);
    EXPECT_FALSE(loaded.minimize);
    EXPECT_EQ(loaded.defaultAccount, "bob");
    EXPECT_TRUE(boxes.boxes.shown.empty());  // no entry to remove: silent

    // "<select profile>" stores no default profile.
    test::SortedCombo combo;
    // The chooser sorts its items, so their positions are not the order of appending: the
    // placeholder comes first, then alice, then bob, while their data are -1, 1 and 0.
    combo.Append("<select profile>", -1);
    combo.Append("alice", 1);
    combo.Append("bob", 0);
    // Finds an item's position by its data, as the code under test takes a position. Data 0 is
    // found at position 2, which is bob; using 0 directly as a position would pick the
    // placeholder.
    const auto at = [&](int data) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetData(i) == data) return i;
        return -1;
    };
    EXPECT_EQ(CConfigStartupLogic::ChosenAccount(combo, at(-1)), "");
    EXPECT_EQ(CConfigStartupLogic::ChosenAccount(combo, at(0)), "bob");
    // Position -1 means that nothing is selected, and it gives no account just like the
    // placeholder.
    EXPECT_EQ(CConfigStartupLogic::ChosenAccount(combo, -1), "");
}

TEST_F(StartupTest, StartWithTheComputerMakesOneValidAutostartEntryAndRemovesIt) {
    const std::filesystem::path entry = home.path() / "config" / "autostart" / (ProductTitle() + ".desktop");
    EXPECT_EQ(StartupShortcutPath(), entry.string());
    // The folder name contains a space, so the program path has to appear in quotes on the Exec
    // line.
    const std::string target = (home.path() / "My Programs" / "missivant").string();
    ASSERT_TRUE(CreateStartupShortcut(target, (home.path() / "My Programs").string(), "", 0, "SMS"));
    ASSERT_TRUE(StartupShortcutExists());
    const std::string text = test::ReadFile(entry);
    EXPECT_NE(text.find("Exec=\"" + target + "\"\n"), std::string::npos) << text;
    // The outside validator is run only where it is installed. Without it the test still checks
    // the path and the Exec line.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string command = "desktop-file-validate '" + entry.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // A second save leaves the existing entry as it is.
    { std::ofstream(entry, std::ios::app) << "X-Mark=kept\n"; }
    CConfigStartupLogic::Commit({true, false, false, false, ""});
    // The extra line marks the file: had Commit written the entry again, the mark would be gone.
    // This keeps changes the user has made to the entry.
    EXPECT_NE(test::ReadFile(entry).find("X-Mark=kept"), std::string::npos);
    // Clearing the box removes it.
    CConfigStartupLogic::Commit({false, false, false, false, ""});
    EXPECT_FALSE(StartupShortcutExists());
    // Removing an entry that is already gone counts as success, so saving with the box clear needs
    // no check beforehand and shows no error.
    EXPECT_TRUE(RemoveStartupShortcut());
    EXPECT_TRUE(boxes.boxes.shown.empty());
}

// A percent sign is doubled, as a single one starts a field code, but it needs no quotes. A space,
// quote, dollar or backslash does. Inside the quotes escaping happens twice, once for the argument
// and once for the string value: a dollar gets two backslashes in front, and one backslash becomes
// two, then four.
TEST(StartupEntry, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/usr/bin/missivant", "/usr/bin/missivant"},
        {"/opt/My Apps/missivant", "\"/opt/My Apps/missivant\""},
        {"/opt/100%/missivant", "/opt/100%%/missivant"},
        {"/opt/a\"b/m", "\"/opt/a\\\\\"b/m\""},
        {"/opt/$x/m", "\"/opt/\\\\$x/m\""},
        {"/opt/a\\b/m", "\"/opt/a\\\\\\\\b/m\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteDesktopExecArgument(c.in), c.out) << c.in;
}

TEST(NotifySound, DefaultSoundIsAPcmWave) {
    const std::string& wav = DefaultNotifySoundWav();
    // The header of a plain PCM wave takes 44 bytes, so a longer file has at least some sample
    // data. This check also makes the fixed offsets below valid to read.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Reads four bytes with the lowest first, whatever the byte order of the machine, by starting
    // at the highest. The cast to unsigned char keeps a byte above 127 from being sign-extended
    // into the upper bits.
    const auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(wav[at + static_cast<std::size_t>(i)]);
        return v;
    };
    // The RIFF size leaves out its own tag and size field, 8 bytes, and the data size leaves out
    // the whole header. A file of 1044 bytes would hold 1036 and 1000. A player that trusts these
    // fields would otherwise stop early or read past the end.
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_EQ(le32(40), wav.size() - 44);
}

// --- Sender ID's ----------------------------------------------------------------------

class RecordingSenderView final : public ISenderIdPageView {
public:
    // Both kinds of call go into one log, because the tests check their order: the list must be
    // refilled before the page becomes usable again.
    std::vector<std::string> log;
    void FillSenderCombo() override { log.push_back("fill"); }
    void SetBusy(bool busy) override { log.push_back(busy ? "busy" : "idle"); }
};

// Runs the page logic with a real manager against the simulated service. The fetch works on its
// own thread and its notices arrive through the ui queue, so nothing reaches the page until a test
// runs that queue.
class SenderIdPageTest : public test::TransferTest {
protected:
    void SetUp() override {
        // The base class comes first, as it sets up the profile and the service that the manager
        // is then pointed at.
        TransferTest::SetUp();
        SetMessageBoxes(&boxes);
        manager.SetDataFolder(profile.path().string());
        manager.LoadFromFile(CSenderIDManager::kFileName);
    }
    void TearDown() override {
        // The worker is joined before anything is taken down, since it may still be using the
        // service, the profile or the message boxes.
        manager.JoinThread();
        SetMessageBoxes(nullptr);
        TransferTest::TearDown();
    }
    void WaitForFetch() {
        // The queue is run while waiting, for at most a minute, so notices are handled as they
        // come. After the join the worker can post nothing more, and the last call delivers what
        // it posted just before it ended.
        ASSERT_TRUE(ui.RunUntil([&] { return !manager.IsRunning(); }, 60'000));
        manager.JoinThread();
        ui.RunPending();
    }
    test::ScriptedBoxes boxes;
    CSenderIDManager manager;
    RecordingSenderView view;
};

TEST_F(SenderIdPageTest, FailedRetrievalShowsTheErrorAndReloadsTheStoredList) {
    sim->Account().SetSenderIds({"Acme", "Shop"});
    {
        // The first page lives in its own block so that it is gone before the second fetch.
        // Otherwise two pages would be attached to one manager and the log would mix their calls.
        CConfigSenderIdLogic first(view, &manager, [] { return true; });
        first.Retrieve();
        WaitForFetch();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, senderid_page::kRetrievedText);
    }
    ASSERT_TRUE(std::filesystem::exists(profile.path() / CSenderIDManager::kFileName));
    sim->Account().SetSenderIds({"Other"});
    // The wrong password makes the next fetch fail, while the service now has a different list. If
    // "Other" turned up later, the page would have used an answer it should never have received.
    GetSettingsFile().SetPassword("wrong");
    boxes.shown.clear();
    view.log.clear();

    CConfigSenderIdLogic page(view, &manager, [] { return true; });
    page.Open();
    page.Retrieve();
    EXPECT_TRUE(page.IsBusy());
    boxes.answers = {BoxAnswer::No};
    // While the fetch runs the page refuses to close, given the scripted No. Once the fetch has
    // ended the same call allows it.
    EXPECT_FALSE(page.MayClose());
    WaitForFetch();
    EXPECT_FALSE(page.IsBusy());
    EXPECT_TRUE(page.MayClose());
    // The first fill comes from Open, and busy from Retrieve. The failed fetch then fills the list
    // again from the stored ids before the page goes idle.
    EXPECT_EQ(view.log, (std::vector<std::string>{"fill", "busy", "fill", "idle"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, CConfigSenderIdLogic::FailureText(23, manager.GetResultText()));
    EXPECT_EQ(boxes.shown[0].first.rfind("Unable to retrieve Sender ID's from the server.\n\nError=23,", 0),
              0u);
    // The list saved by the first fetch survives the failed one, so the user can still choose a
    // sender.
    EXPECT_EQ(manager.GetSenderIds(), (std::vector<std::string>{"Acme", "Shop"}));
}

TEST_F(SenderIdPageTest, OpeningWhileAFetchRunsWaitsForItsNotice) {
    sim->Account().SetSenderIds({"Acme"});
    // The slow reply keeps the fetch running long enough for the page to open in the middle of it.
    // The fetch is started on the manager directly, so the page has not asked for it.
    sim->AddFault(sim::SimFault::SlowReply(300, "/xmlrpc/1.0"));
    ASSERT_TRUE(manager.StartRetrieval(false));
    CConfigSenderIdLogic page(view, &manager, [] { return true; });
    page.Open();
    // Open finds the fetch running and only shows that it is busy. The list is filled once, when
    // the notice arrives, instead of first showing ids that are about to be replaced.
    EXPECT_EQ(view.log, std::vector<std::string>{"busy"});
    WaitForFetch();
    EXPECT_EQ(view.log, (std::vector<std::string>{"busy", "fill", "idle"}));
    EXPECT_TRUE(boxes.shown.empty());  // a fetch the page did not start ends quietly
    CConfigSenderIdLogic::Commit("Acme");
    EXPECT_EQ(GetSettingsFile().GetValue(keys::kDefaultSenderId), "Acme");
}

}  // namespace
}  // namespace missivant
