// The frame's account, web and window commands through a fake launcher: the
// account pages with a session id from the simulator, the override strings,
// the registration question, the support mail link's encoding, the folders and
// the status-pane menus.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gateway/SimFixture.h"
#include "platform/OnlineCheck.h"
#include "shell/FrameCommands.h"
#include "shell/ViewIds.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Records what would have been opened. A folder is recorded even when folderOpens makes the call
// fail, so a test can tell a failed attempt from one that was never made.
class FakeLauncher final : public ILauncher {
public:
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    bool OpenFolder(const std::string& path) override {
        folders.push_back(path);
        return folderOpens;
    }
    std::vector<std::string> urls;
    std::vector<std::string> folders;
    bool folderOpens = true;
};

class Online final : public IOnlineCheck {
public:
    bool IsOnline() override { return true; }
};

// The frame as the commands see it, with values a test can change between calls. loginRuns counts
// how often a command sent the user to the log-in.
class FakeHost final : public IFrameCommandsHost {
public:
    bool IsProfileOpen() override { return profileOpen; }
    bool IsRegistered() override { return registered; }
    std::string GetUserName() override { return user; }
    std::string GetPassword() override { return password; }
    CInternetSettings GetConnectionSettings() override { return settings; }
    std::string GetApiHost() override { return "api.example.com"; }
    std::string GetDataFolder() override { return "/data/Profiles/ann"; }
    std::string GetAppFolder() override { return "/opt/missivant"; }
    void EnsureLoggedIn() override { ++loginRuns; }
    std::string LoadString(int id) override {
        const auto it = strings.find(id);
        // Only strings a test has set are replaced; other ids get the interface's own table. The
        // qualified name is needed, as a plain call would come back to this function without end.
        return it != strings.end() ? it->second : IFrameCommandsHost::LoadString(id);
    }
    bool profileOpen = true;
    bool registered = true;
    std::string user = "ann";
    std::string password;
    CInternetSettings settings;
    int loginRuns = 0;
    std::map<int, std::string> strings;
};

class FrameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetOnlineCheck(&online);
    }
    void TearDown() override {
        // The globals point at members of this fixture and must not outlast it.
        SetMessageBoxes(nullptr);
        SetOnlineCheck(nullptr);
    }
    // A simulator for the session id; the host signs in with its account.
    void StartSimulator() {
        sim::SimOptions options;
        options.user = test::RandomToken("user");
        options.password = test::RandomToken("pw");
        options.listeners = {{80, false, 0}, {5567, false, 0}, {7512, false, 0}};
        sim_ = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        // The settings are taken from the running simulator, so this has to follow Start. User and
        // password are those the simulator was given, which makes the sign-in succeed until a test
        // changes them.
        host.settings = test::SettingsFor(*sim_, false);
        host.settings.port = -1;
        host.user = options.user;
        host.password = options.password;
    }

    test::ScriptedBoxes boxes;
    Online online;
    FakeHost host;
    FakeLauncher launcher;
    // Built from the host and launcher, which therefore have to be declared above it. Tests change
    // those two afterwards and the commands see the new values.
    CFrameCommands commands{host, launcher};
    std::unique_ptr<sim::ServiceSimulator> sim_;
};

TEST_F(FrameCommandsTest, AccountPagesCarryAFreshSessionId) {
    StartSimulator();
    struct Case {
        // A pointer to the member function lets the three commands go through the same checks.
        void (CFrameCommands::*command)();
        const char* path;
    };
    const Case cases[] = {{&CFrameCommands::OnPurchaseCredits, "/home/commerce"},
                          {&CFrameCommands::OnWebPortal, "/home"},
                          {&CFrameCommands::OnChangeSenderId, "/home/change_sender_id"}};
    for (const auto& c : cases) {
        launcher.urls.clear();
        (commands.*c.command)();
        ASSERT_EQ(launcher.urls.size(), 1u) << c.path;
        const std::string prefix = std::string("https://api.example.com") + c.path + "?sess_id=";
        // rfind with position 0 can match only at the start, so this tests that the address begins
        // with the prefix. The session id itself is not known in advance; the next check only
        // requires that something follows.
        EXPECT_EQ(launcher.urls[0].rfind(prefix, 0), 0u) << launcher.urls[0];
        EXPECT_GT(launcher.urls[0].size(), prefix.size());
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(boxes.asked.empty());

    // A refused sign-in opens nothing (GetSessionId shows why).
    host.password = "wrong";
    // The commands ask the host for the password on each run, so the wrong one takes effect at
    // once without a new CFrameCommands.
    launcher.urls.clear();
    commands.OnPurchaseCredits();
    EXPECT_TRUE(launcher.urls.empty());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(FrameCommandsTest, OverrideStringsAndTheRegistrationQuestion) {
    struct Case {
        const char* override;
        bool registered;
        BoxAnswer answer;
        std::vector<std::string> urls;
        int questions;
        int loginRuns;
    };
    // An override address is opened as it is, without surrounding blanks, and before registration
    // is looked at: the first case is unregistered and still gets no question. "null" and the
    // empty string mean there is no override, so an unregistered user is asked. Yes runs the
    // log-in once but opens no page in that call.
    const Case cases[] = {
        {"https://shop.example.com/buy", false, BoxAnswer::No, {"https://shop.example.com/buy"}, 0, 0},
        {" https://shop.example.com/buy ", true, BoxAnswer::No, {"https://shop.example.com/buy"}, 0, 0},
        {"null", false, BoxAnswer::Yes, {}, 1, 1},
        {"", false, BoxAnswer::No, {}, 1, 0},
        {"null", false, BoxAnswer::No, {}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.override);
        launcher.urls.clear();
        // The recorded questions, addresses and log-in count are reset for each case, because the
        // fixture is shared by the whole loop.
        boxes.asked.clear();
        boxes.answers = {c.answer};
        host.loginRuns = 0;
        host.registered = c.registered;
        host.strings[link_string::kAccountPageOverride] = c.override;
        commands.OnPurchaseCredits();
        EXPECT_EQ(launcher.urls, c.urls);
        ASSERT_EQ(static_cast<int>(boxes.asked.size()), c.questions);
        if (c.questions == 1) {
            EXPECT_EQ(boxes.asked[0], frame_command_texts::kRegisterToPurchase);
        }
        EXPECT_EQ(host.loginRuns, c.loginRuns);
    }
    // The portal has its own override and question.
    host.strings[link_string::kPortalPageOverride] = "null";
    // The host is still unregistered from the last case, which is why the portal command asks
    // here.
    boxes.asked.clear();
    commands.OnWebPortal();
    EXPECT_EQ(boxes.asked, (std::vector<std::string>{frame_command_texts::kRegisterForPortal}));
    // The shipped table says "null" for both.
    FakeHost shipped;
    // The qualified call goes past the fake's own table to the interface's built-in strings.
    EXPECT_EQ(shipped.IFrameCommandsHost::LoadString(link_string::kAccountPageOverride), "null");
    EXPECT_EQ(shipped.IFrameCommandsHost::LoadString(link_string::kPortalPageOverride), "null");
}

TEST_F(FrameCommandsTest, HelpAndSupportLinks) {
    // The name holds characters that would change the meaning of a mail link: a bare & would begin
    // a new field. In the expected text the blank becomes %20, the apostrophe %27, & becomes %26
    // and ? becomes %3F.
    host.user = "ann o'neil & co?";
    commands.OnEmailSupport();
    commands.OnFaq();
    commands.OnWebSite();
    commands.OpenContactPage();
    // The subject is split between two literals inside an escape: "for%" and "20user" join to
    // "for%20user".
    EXPECT_EQ(
        launcher.urls,
        (std::vector<std::string>{
            "mailto:support@missivant.example?subject=Missivant%20support%20request%20for%"
            "20user%20%27ann%20o%27neil%20%26%20co%3F%27",
            "https://www.example.com/faq", "https://www.example.com/", "https://www.example.com/contact"}));
    // Empty strings fall back to the built-in addresses.
    host.strings = {{link_string::kSupportAddress, ""},
                    {link_string::kFaqPage, ""},
                    {link_string::kWebSite, ""},
                    {link_string::kQuickLinkContact, ""}};
    // The strings are present but empty, which differs from leaving them out: a missing entry
    // would be answered from the interface's table and would not reach the built-in links.
    launcher.urls.clear();
    host.user = "bob";
    commands.OnEmailSupport();
    commands.OnFaq();
    commands.OnWebSite();
    commands.OpenContactPage();
    EXPECT_EQ(launcher.urls,
              (std::vector<std::string>{std::string("mailto:") + builtin_link::kSupportAddress +
                                            "?subject=Missivant%20support%20request%20for%20user%20%27bob%27",
                                        builtin_link::kFaqPage, builtin_link::kWebSite,
                                        builtin_link::kContactPage}));
}

TEST(FrameCommandHelpers, Encoding) {
    EXPECT_EQ(PercentEncode("aZ09-._~"), "aZ09-._~");
    // Encoding works on bytes, so é, two bytes in UTF-8, becomes %C3%A9. Hex digits are upper
    // case.
    EXPECT_EQ(PercentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    // The session id is encoded as well; a raw + could be read as a blank by the receiving side.
    EXPECT_EQ(AccountPageUrl("h.example.com", "/home", "ab+c/="),
              "https://h.example.com/home?sess_id=ab%2Bc%2F%3D");
    // The target is the second line of the text, without surrounding blanks, and any later lines
    // are ignored. Text with a single line has no target and gives an empty string.
    EXPECT_EQ(QuickLinkTarget("desc\n https://x.example/ \ncap"), "https://x.example/");
    EXPECT_EQ(QuickLinkTarget("desc\nlink"), "link");
    EXPECT_EQ(QuickLinkTarget("no link"), "");
    EXPECT_FALSE(IsPageOverride(""));
    EXPECT_FALSE(IsPageOverride("null"));
    // Blanks around "null" do not turn it into an address.
    EXPECT_FALSE(IsPageOverride(" null "));
    EXPECT_TRUE(IsPageOverride("https://x.example/"));
}

TEST_F(FrameCommandsTest, OpenFoldersAfterTheQuestion) {
    struct Case {
        BoxAnswer answer;
        bool opens;
        std::size_t launches;
        std::size_t failures;
    };
    // The columns are the answer, whether the launcher succeeds, the expected launches and the
    // expected warnings. No launches nothing. In the last case the folder is tried once, fails,
    // and one warning follows.
    const Case cases[] = {
        {BoxAnswer::No, true, 0, 0}, {BoxAnswer::Yes, true, 1, 0}, {BoxAnswer::Yes, false, 1, 1}};
    for (const auto& c : cases) {
        // Both folder commands have to ask the same question and fail in the same way; only the
        // folder differs.
        for (const bool data : {true, false}) {
            launcher.folders.clear();
            launcher.folderOpens = c.opens;
            boxes.shown.clear();
            boxes.asked.clear();
            boxes.answers = {c.answer};
            data ? commands.OnOpenDataFolder() : commands.OnOpenAppFolder();
            const std::string folder = data ? "/data/Profiles/ann" : "/opt/missivant";
            EXPECT_EQ(boxes.asked, (std::vector<std::string>{frame_command_texts::kFolderWarning}));
            EXPECT_EQ(launcher.folders.size(), c.launches);
            if (c.launches == 1) {
                EXPECT_EQ(launcher.folders[0], folder);
            }
            ASSERT_EQ(boxes.shown.size(), c.failures);
            if (c.failures == 1) {
                // The warning names the folder that could not be opened, so the user can look for
                // it by hand.
                EXPECT_EQ(boxes.shown[0].first, "Unable to explore the folder [" + folder + "]");
                EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);
            }
        }
    }
}

TEST_F(FrameCommandsTest, EmptyDeletedItemsOnlyWithTheViewAndAfterYes) {
    int purges = 0;
    const auto purge = [&] { ++purges; };
    // Without the view the command gives up before asking, so no question is recorded and nothing
    // is purged.
    EXPECT_FALSE(commands.OnEmptyDeletedItems(false, purge));
    EXPECT_TRUE(boxes.asked.empty());
    // The answers are used in order, No for the first call and Yes for the second. The result
    // tells whether the purge ran, and it ran once in the three calls.
    boxes.answers = {BoxAnswer::No, BoxAnswer::Yes};
    EXPECT_FALSE(commands.OnEmptyDeletedItems(true, purge));
    EXPECT_TRUE(commands.OnEmptyDeletedItems(true, purge));
    EXPECT_EQ(purges, 1);
    EXPECT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0], frame_command_texts::kEmptyDeletedItems);
}

TEST(FrameCommandHelpers, PreviewPaneFlagAndPlaceholders) {
    FakeHost host;
    FakeLauncher launcher;
    CFrameCommands commands(host, launcher);
    EXPECT_TRUE(commands.IsPreviewPaneShown());
    // Toggle returns the new state: the pane starts shown, the first call gives false and the
    // second true.
    EXPECT_FALSE(commands.TogglePreviewPane());
    EXPECT_TRUE(commands.TogglePreviewPane());
    for (const int id : {32772, 306, 27043, 27048, 27059, 27061, 27062, 27063, 27064, 27065})
        EXPECT_TRUE(IsEnabledPlaceholderCommand(id)) << id;
    EXPECT_FALSE(IsEnabledPlaceholderCommand(32774));
}

TEST(FrameCommandHelpers, StatusPaneMenus) {
    using E = std::vector<CMenuEntry>;
    // The flag says whether a profile is open. Without one, Account Settings and Log Out are
    // listed but disabled, while registering stays possible, since that is how a first profile
    // comes about.
    const auto user = [](bool open) {
        return CFrameCommands::StatusPaneMenu(command_id::kUserPaneMenu, open);
    };
    EXPECT_EQ(user(true).menuId, 27059);
    EXPECT_EQ(user(true).entries, (E{{32844, "Register a new/additional user account...", true},
                                     {32891, "Account Settings...", true},
                                     {0, "", true},
                                     {32875, "Log Out...", true}}));
    EXPECT_EQ(user(false).entries, (E{{32844, "Register a new/additional user account...", true},
                                      {32891, "Account Settings...", false},
                                      {0, "", true},
                                      {32875, "Log Out...", false}}));
    // The credits and connection menus keep their entries enabled even though no profile is open.
    const auto credits = CFrameCommands::StatusPaneMenu(command_id::kCreditsPaneMenu, false);
    EXPECT_EQ(credits.menuId, 27039);
    EXPECT_EQ(credits.entries,
              (E{{32842, "Purchase credits...", true}, {32843, "Claim credit voucher...", true}}));
    const auto connection = CFrameCommands::StatusPaneMenu(command_id::kConnectionPaneMenu, false);
    EXPECT_EQ(connection.menuId, 27041);
    EXPECT_EQ(connection.entries, (E{{2002, "&Test connectivity... ", true}}));
    // An unknown menu id gives an empty definition with id 0, the same answer the folder tree
    // gives for an item without a menu.
    EXPECT_EQ(CFrameCommands::StatusPaneMenu(1234, true).menuId, 0);
}

}  // namespace
}  // namespace missivant
