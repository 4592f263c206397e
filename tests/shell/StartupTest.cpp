// The start-up decisions: profiles root, migration, the way of signing on, the
// first-run defaults and the selected server.
#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "gateway/ServiceContext.h"
#include "shell/Startup.h"
#include "support/ScriptedBoxes.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folders, scripted boxes and profile list. home is declared first, so it
// is constructed before the profile manager and destroyed after it.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageBoxes(&boxes); }
    // The registered pointer refers to a member of this fixture, so it must be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { SetMessageBoxes(nullptr); }

    ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
};

TEST_F(StartupTest, TheRootIsCreatedAndAnOlderDataSetMigrated) {
    // The older layout has its settings directly in the product folder, not in a profile folder
    // under the root. After migration the profile is found under its Username, "old".
    WriteSettings(home.ProductFolder(), {{"Username", "old"}});
    std::string error;
    std::vector<std::string> splash;
    ASSERT_TRUE(
        CStartup::PrepareProfiles(profiles, error, [&](const std::string& s) { splash.push_back(s); }));
    EXPECT_TRUE(fs::is_directory(home.ProfilesRoot()));
    EXPECT_EQ(profiles.FindProfile("old"), 0);
    ASSERT_FALSE(splash.empty());
    EXPECT_EQ(splash[0], "Creating master profile...");
}

// Goes through the plans in turn: no profiles lead to the new-profile form, an unknown or missing
// name to a log-in with nothing selected (-1), a known name to a log-in with that profile, and one
// with automatic sign-on to a silent start.
TEST_F(StartupTest, SignOnPlans) {
    std::string error;
    ASSERT_TRUE(CStartup::PrepareProfiles(profiles, error));
    EXPECT_EQ(CStartup::PlanSignOn(profiles, "").kind, CSignOnPlan::Kind::NewProfileForm);

    WriteSettings(home.ProfilesRoot() / "ann", {{"Username", "ann"}, {"RememberPassword", "1"}});
    // The blanks around the user name do not matter: the profile is still reached as "bob" below.
    // Unlike ann, it has AutoSignon and a stored password.
    WriteSettings(home.ProfilesRoot() / "bob",
                  {{"Username", " bob "}, {"RememberPassword", "1"}, {"AutoSignon", "1"}, {"Password", "x"}});
    // The folders were written after PrepareProfiles(), so the list has to be loaded again before
    // planning can find them.
    ASSERT_TRUE(profiles.LoadProfiles());
    CSignOnPlan plan = CStartup::PlanSignOn(profiles, "");
    EXPECT_EQ(plan.kind, CSignOnPlan::Kind::LogIn);
    EXPECT_EQ(plan.profileIndex, -1);
    plan = CStartup::PlanSignOn(profiles, "Ann");  // found exactly only
    EXPECT_EQ(plan.kind, CSignOnPlan::Kind::LogIn);
    EXPECT_EQ(plan.profileIndex, -1);
    plan = CStartup::PlanSignOn(profiles, "ann");  // no automatic sign-on
    EXPECT_EQ(plan.kind, CSignOnPlan::Kind::LogIn);
    EXPECT_EQ(plan.profileIndex, profiles.FindProfile("ann"));
    // Planning for a known profile also makes its settings the current ones.
    EXPECT_EQ(GetSettingsFile().GetUsername(), "ann");
    plan = CStartup::PlanSignOn(profiles, "bob");
    EXPECT_EQ(plan.kind, CSignOnPlan::Kind::Silent);
    EXPECT_EQ(plan.profileIndex, profiles.FindProfile("bob"));
    EXPECT_TRUE(fs::is_directory(home.ProfilesRoot() / "bob" / "Backup"));

    // Settings gone since the listing: the program ends with the reason.
    fs::remove_all(home.ProfilesRoot() / "ann");
    // The list is deliberately not reloaded: ann is still in it, so the plan gets as far as
    // reading the settings and fails there.
    plan = CStartup::PlanSignOn(profiles, "ann");
    EXPECT_EQ(plan.kind, CSignOnPlan::Kind::End);
    EXPECT_EQ(plan.message, kSettingsUnreadableText);
}

// FirstTime works as a "done" mark: 1 means that the defaults were already applied, 0 that they
// are still due. SSL is set to 0 beforehand so that a change would show.
TEST_F(StartupTest, FirstRunDefaultsOnlyOnce) {
    CSettingsFile& settings = GetSettingsFile();
    settings.SetUseSSL(0);
    settings.SetInt("FirstTime", 1);
    CStartup::ApplyFirstRunDefaults();
    EXPECT_EQ(settings.GetUseSSL(), 0);
    settings.SetInt("FirstTime", 0);
    CStartup::ApplyFirstRunDefaults();
    EXPECT_EQ(settings.GetUseSSL(), 1);
    // Applying the defaults sets the mark, so a later start leaves the user's own choices alone.
    EXPECT_EQ(settings.GetInt("FirstTime"), 1);
    EXPECT_EQ(settings.GetInt("RememberPassword"), 1);
    EXPECT_EQ(settings.GetIdealPortNo(), 443);
    EXPECT_EQ(settings.GetLowCreditWarnLevel(), 5);
}

// A server is picked only for a registered profile that has none yet. Country 44 gets "Automatic",
// while 49 and 34 both get the regional host of 49; a server already chosen is kept.
TEST_F(StartupTest, SelectedServerOfARegisteredProfile) {
    CSettingsFile& settings = GetSettingsFile();
    struct Case {
        int registered;
        const char* country;
        const char* before;
        std::string after;
    } cases[] = {
        {1, "44", "", "Automatic"},
        {1, "49", "", GetServiceContext().GetRegionalHost(49)},
        {1, "34", "", GetServiceContext().GetRegionalHost(49)},
        {0, "44", "", ""},
        {1, "44", "chosen", "chosen"},
    };
    for (const auto& c : cases) {
        // All three inputs are set on every pass because the settings object is shared, so no case
        // depends on what the one before it left behind.
        settings.SetRegistered(c.registered);
        settings.SetCountryCode(c.country);
        settings.SetSelectedServer(c.before);
        CStartup::ChooseSelectedServer();
        EXPECT_EQ(settings.GetSelectedServer(), c.after) << c.country << " " << c.registered;
    }
}

}  // namespace
}  // namespace missivant::test
