// The profiles: root, listing, creation, selection, the chooser and the
// migration of an older single-account data set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/ProfileManager.h"
#include "support/ScriptedBoxes.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Lays settings files and folders under the profiles root of `home`, has the manager list, create,
// select or migrate profiles, and compares its answers with the disk. SetUp has to find the root
// before it can create it, and most tests then call LoadProfiles or CreateProfile before they use
// an index. The settings file, the message boxes and the default account are reached through
// global functions, so TearDown takes back the boxes and the default account. The last test needs
// none of this and checks the name rule alone.
class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_EQ(profiles.GetProfilesRoot(), home.ProfilesRoot().string());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
    }
    void TearDown() override {
        // The boxes are a member of the fixture, so the global pointer must be dropped before they
        // are destroyed.
        SetMessageBoxes(nullptr);
        DefaultAccountStore().SetDefaultAccount("");
    }
    fs::path Root() const { return home.ProfilesRoot(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : profiles.GetProfiles()) names.push_back(e.name);
        return names;
    }
    // The mask leaves the nine permission bits, so a private folder reads as exactly 0700,
    // whatever file type bits st_mode also carries.
    static unsigned Mode(const fs::path& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }

    // Members are built in this order and destroyed in reverse, so the folders of `home` are there
    // for the whole life of the manager.
    ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
};

TEST_F(ProfileManagerTest, RootIsPrivateAndAnEmptyRootListsNothing) {
    EXPECT_TRUE(profiles.ProfilesRootExists());
    EXPECT_EQ(Mode(Root()), 0700u);
    // The root is also kept in the settings file. CreateProfile depends on that copy, as
    // CreateWithoutRootTellsWhy shows by emptying it.
    EXPECT_EQ(GetSettingsFile().GetProfilesRoot(), Root().string());
    EXPECT_TRUE(profiles.LoadProfiles());
    EXPECT_EQ(profiles.GetProfileCount(), 0);
    // Files in the root are no profiles.
    WriteSettings(Root(), {{"Username", "x"}});
    // True means that the listing ran, not that it found a profile.
    EXPECT_TRUE(profiles.LoadProfiles());
    EXPECT_EQ(profiles.GetProfileCount(), 0);
}

TEST_F(ProfileManagerTest, ListsFoldersWhoseSettingsNameTheirOwnUser) {
    // The folder is Bob and the user bob: the match ignores case, and the listed name is the one
    // from the settings.
    WriteSettings(Root() / "Bob", {{"Username", "bob"}});
    WriteSettings(Root() / "Carol", {{"Username", "alice"}});                // another user's settings
    WriteSettings(Root() / "dave", {{"Username", "dave"}}, "settings.bak");  // only the backup
    WriteSettings(Root() / "blank", {});                                     // a blank file
    WriteSettings(Root() / "john.smith", {{"Username", "john.smith"}});      // dotted names are listed
    WriteSettings(Root() / "tomunregistered", {{"Username", "tomunregistered"}});
    // User and folder agree here, so only the name rule can keep this one out.
    WriteSettings(Root() / ".hidden", {{"Username", ".hidden"}});  // no safe folder name
    fs::create_directories(Root() / "nosettings");
    ASSERT_TRUE(profiles.LoadProfiles());
    // The order is that of the folder names by byte: "Bob" comes before "blank" because capitals
    // sort first, although the listed name is "bob". Carol and nosettings are left out; blank
    // takes its name from the folder.
    EXPECT_EQ(Names(), (std::vector<std::string>{"bob", "blank", "dave", "john.smith", "tomunregistered"}));
    CProfileEntry bob;
    ASSERT_TRUE(profiles.GetProfile(0, bob));
    EXPECT_EQ(bob.path, (Root() / "Bob").string());  // the data folder is the listed folder
    // "tomunregistered" only ends in the placeholder name and must not be flagged.
    for (const auto& e : profiles.GetProfiles()) EXPECT_EQ(e.unregistered, 0) << e.name;
    // The listing leaves the settings file cleared.
    EXPECT_EQ(GetSettingsFile().GetDataFolder(), "");
    EXPECT_EQ(GetSettingsFile().GetUsername(), "");
}

TEST_F(ProfileManagerTest, OnlyTheExactFolderNameIsThePlaceholder) {
    WriteSettings(Root() / "unregistered", {{"Username", "unregistered"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    ASSERT_EQ(profiles.GetProfileCount(), 1);
    EXPECT_EQ(profiles.GetProfiles()[0].name, "unregistered");
    EXPECT_EQ(profiles.GetProfiles()[0].unregistered, 1);
}

TEST_F(ProfileManagerTest, FindIsExactAndCreateFindsWithoutCase) {
    WriteSettings(Root() / "alice", {{"Username", "alice"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    EXPECT_EQ(profiles.FindProfile("alice"), 0);
    EXPECT_EQ(profiles.FindProfile("Alice"), -1);
    CProfileEntry entry;
    entry.name = "ALICE";
    std::string error;
    // The result is the index in the list, or -1 on failure. "ALICE" finds alice at index 0, and
    // the entry is rewritten to the stored name and folder, so no second folder appears on a file
    // system that tells case apart.
    EXPECT_EQ(profiles.CreateProfile(entry, error), 0);
    EXPECT_EQ(entry.name, "alice");
    EXPECT_EQ(entry.path, (Root() / "alice").string());
    EXPECT_FALSE(fs::exists(Root() / "ALICE"));
    EXPECT_EQ(profiles.GetProfileCount(), 1);
}

TEST_F(ProfileManagerTest, CreateMakesPrivateFoldersAndAcceptsAnExistingOne) {
    fs::create_directories(Root() / "zoe");
    CProfileEntry entry;
    entry.name = "zoe";
    std::string error;
    // The folder exists but was never listed, so CreateProfile adopts it as the first entry, index
    // 0; "yann" below then gets index 1.
    EXPECT_EQ(profiles.CreateProfile(entry, error), 0) << error;
    EXPECT_TRUE(fs::is_directory(Root() / "zoe" / "Messages"));
    EXPECT_EQ(Mode(Root() / "zoe" / "Messages"), 0700u);
    CProfileEntry fresh;
    fresh.name = "yann";
    EXPECT_EQ(profiles.CreateProfile(fresh, error), 1) << error;
    EXPECT_EQ(Mode(Root() / "yann"), 0700u);
}

TEST_F(ProfileManagerTest, UnsafeNamesAreRefused) {
    const std::vector<std::string> names = {
        "", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a\nb", std::string(200, 'x')};
    for (const std::string& name : names) {
        CProfileEntry entry;
        entry.name = name;
        // A new string for each name, so that a text left by the previous refusal cannot pass for
        // this one.
        std::string error;
        EXPECT_EQ(profiles.CreateProfile(entry, error), -1) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(profiles.GetProfileCount(), 0);
    // This is where "../x" would have ended up if it had been joined to the root.
    EXPECT_FALSE(fs::exists(Root().parent_path() / "x"));
}

TEST_F(ProfileManagerTest, CreateWithoutRootTellsWhy) {
    // SetUp has already found and created the root; emptying the settings file's copy is enough to
    // make creation fail.
    GetSettingsFile().SetProfilesRoot("");
    CProfileEntry entry;
    entry.name = "kim";
    std::string error;
    EXPECT_EQ(profiles.CreateProfile(entry, error), -1);
    EXPECT_EQ(error, "The root profile path is empty. Unable to create a profile for user 'kim'");
}

TEST_F(ProfileManagerTest, SelectRefusesBadIndexesAndMakesRichMessages) {
    CProfileEntry entry;
    entry.name = "max";
    std::string error;
    ASSERT_EQ(profiles.CreateProfile(entry, error), 0);
    // With one profile only index 0 is valid; -1 and 1 are its neighbours on both sides.
    EXPECT_FALSE(profiles.SelectProfile(-1));
    EXPECT_FALSE(profiles.SelectProfile(1));
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_TRUE(profiles.SelectProfile(0));
    EXPECT_TRUE(profiles.IsProfileOpen());
    EXPECT_TRUE(fs::is_directory(Root() / "max" / "RichMessages"));
    // The settings file asks the manager whether a profile is open: an unforced save writes now.
    CSettingsFile& settings = GetSettingsFile();
    settings.SetDataFolder(entry.path);
    settings.SetUsername("max");
    EXPECT_TRUE(settings.Save(false));
    EXPECT_TRUE(fs::exists(Root() / "max" / "settings.dat"));
    EXPECT_TRUE(profiles.CloseProfile());
    EXPECT_FALSE(profiles.IsProfileOpen());
    // Closing clears folder and user, so a later save cannot write into the profile that was
    // closed.
    EXPECT_EQ(settings.GetDataFolder(), "");
    EXPECT_EQ(settings.GetUsername(), "");
}

TEST_F(ProfileManagerTest, ListingIsRefusedWhileAProfileIsOpen) {
    CProfileEntry entry;
    entry.name = "open";
    std::string error;
    ASSERT_EQ(profiles.CreateProfile(entry, error), 0);
    ASSERT_TRUE(profiles.SelectProfile(0));
    // A listing clears the shared settings file, which would wipe the values of the open profile.
    // The refusal also leaves the list as it was.
    EXPECT_FALSE(profiles.LoadProfiles());
    EXPECT_EQ(profiles.GetProfileCount(), 1);
}

TEST_F(ProfileManagerTest, ChooserSelectsByItemData) {
    SortedCombo combo;
    profiles.FillProfileCombo(combo, true, "");
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(combo.SelectedText(), "<select profile>");
    EXPECT_EQ(combo.GetData(combo.selected), -1);

    WriteSettings(Root() / "zed", {{"Username", "zed"}});
    WriteSettings(Root() / "unregistered", {{"Username", "unregistered"}});
    WriteSettings(Root() / "amy", {{"Username", "amy"}});
    ASSERT_TRUE(profiles.LoadProfiles());  // amy, unregistered, zed
    // Without a default: the first registered profile, whatever the sorted order.
    profiles.FillProfileCombo(combo, false, "");
    // Three profiles and the prompt row: the second fill replaces the first one's row, or there
    // would be five.
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_EQ(combo.SelectedText(), "amy");
    // Item data is the index in the profile list, not the row. The prompt takes a row of its own,
    // so the two can differ.
    EXPECT_EQ(combo.GetData(combo.selected), profiles.FindProfile("amy"));
    // The stored default account is selected when listed (exact text).
    DefaultAccountStore().SetDefaultAccount("zed");
    profiles.FillProfileCombo(combo, true, "");
    EXPECT_EQ(combo.SelectedText(), "zed");
    EXPECT_EQ(combo.GetData(combo.selected), profiles.FindProfile("zed"));
    // The name passed in goes before the stored default "zed". As it matches nothing exactly, the
    // choice falls to the first registered profile and not back to the stored one.
    profiles.FillProfileCombo(combo, true, "ZED");  // case counts
    EXPECT_EQ(combo.SelectedText(), "amy");
}

TEST_F(ProfileManagerTest, LegacyDataIsCopiedIntoTheStoredUsersProfile) {
    const fs::path old = home.ProductFolder();
    WriteSettings(old, {{"Username", "olduser"}});
    TempDir scratch;
    fs::copy_file(scratch.Write("a", "inbox"), old / "inbox_fs2.dat");
    fs::copy_file(scratch.Write("b", "link"), old / "source.qxdb");
    fs::create_directories(old / "Messages");
    fs::copy_file(scratch.Write("c", "list"), old / "Messages" / "msg_1.rlst");
    fs::copy_file(scratch.Write("d", "text"), old / "Messages" / "msg_1.wc");
    // A file already in the target is kept.
    fs::create_directories(Root() / "olduser");
    // Old and new inbox differ in content, so the read below tells which one survived.
    fs::copy_file(scratch.Write("e", "newer"), Root() / "olduser" / "inbox_fs2.dat");

    ASSERT_TRUE(profiles.LoadProfiles());
    ASSERT_TRUE(profiles.HasLegacySettings());
    std::vector<std::string> lines;
    ASSERT_TRUE(profiles.MigrateLegacyData([&](const std::string& l) { lines.push_back(l); }));
    EXPECT_EQ(ReadFile(Root() / "olduser" / "inbox_fs2.dat"), "newer");
    EXPECT_TRUE(fs::exists(Root() / "olduser" / "source.qxdb"));
    EXPECT_TRUE(fs::exists(Root() / "olduser" / "settings.dat"));
    EXPECT_EQ(ReadFile(Root() / "olduser" / "Messages" / "msg_1.wc"), "text");
    EXPECT_TRUE(fs::exists(Root() / "olduser" / "Messages" / "msg_1.rlst"));
    EXPECT_TRUE(fs::exists(old / "settings.dat"));  // the old files stay
    ASSERT_FALSE(lines.empty());
    // Counting starts at 0. The total equals the files directly in the old folder (settings.dat,
    // inbox_fs2.dat, source.qxdb); the two in Messages are not in it.
    EXPECT_EQ(lines.front(), "Copying file 0 of 3...\n");
    EXPECT_TRUE(profiles.LoadProfiles());
    EXPECT_EQ(profiles.FindProfile("olduser"), 0);
}

TEST_F(ProfileManagerTest, LegacyDataWithAnUnsafeUserIsNotMigrated) {
    WriteSettings(home.ProductFolder(), {{"Username", "../evil"}});
    ASSERT_TRUE(profiles.HasLegacySettings());
    EXPECT_FALSE(profiles.MigrateLegacyData());
    // Joined to the profiles root, "../evil" would lead here.
    EXPECT_FALSE(fs::exists(home.ProductFolder() / "evil"));
    // Blank settings name no user, so there is no folder to copy into.
    WriteSettings(home.ProductFolder(), {});
    EXPECT_FALSE(profiles.MigrateLegacyData());
}

TEST(ProfileNames, SafeNames) {
    EXPECT_TRUE(IsSafeProfileName("john.smith"));
    // Letters beyond ASCII are accepted as long as they are valid UTF-8; the bytes 0xFF and 0xFE
    // below can never occur in it. 0x7F is a control character.
    EXPECT_TRUE(IsSafeProfileName("Zoë"));
    EXPECT_FALSE(IsSafeProfileName("a\x7f"));
    EXPECT_FALSE(IsSafeProfileName("\xff\xfe"));
}

}  // namespace
}  // namespace missivant::test
