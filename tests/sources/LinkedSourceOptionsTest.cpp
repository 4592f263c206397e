// The options of a linked contact folder (what the dialog shows, what OK does to the
// folder and its link file) and the start-up flags of the two settings pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/UiServices.h"
#include "sources/ContactFolders.h"
#include "sources/LinkedSourceOptions.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/sources/VCardTreeFixture.h"

namespace missivant::test {
namespace {

// Runs the options of one linked folder through their whole round: a form is loaded from the
// folder, changed, applied to the folder, and then the folder is saved to its link file and read
// again. The fixture puts a tree of vCards in place of the real contact folders and loads it
// through COutlookLink, which gives one folder with four contacts. Applying changes the folder in
// memory; the contacts follow when SaveAndReloadFolder runs. Message boxes are recorded by
// ScriptedBoxes, so a test can check what the user was told. The start-up flags at the end use the
// settings file alone.
class FolderOptionsTest : public ::testing::Test {
protected:
    // The tree, the data folder and the application factory must all be in place before Load,
    // which reads through them.
    void SetUp() override {
        WriteVCardTree(dir / "tree");
        fs::create_directories(dir / "data");
        SetMessageBoxes(&boxes);
        GetSettingsFile().SetCountryCode("27");
        GetSettingsFile().SetValue(settings_keys::kCountryShortCode, "ZA");
        link.SetDataFolder((dir / "data").string());
        const std::string root = (dir / "tree").string();
        // The root is captured by value because the factory outlives this function's local string.
        link.GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
        ASSERT_TRUE(link.Load());
        ASSERT_EQ(link.GetFolders().size(), 1u);
    }
    // The boxes belong to the fixture and end with it, so the global pointer is cleared first.
    void TearDown() override { SetMessageBoxes(nullptr); }

    // Ticks are added and none is removed. A name that the form does not have is passed over in
    // silence, so a misspelt category shows up later as a wrong contact count.
    void Tick(FolderOptionsForm& form, std::initializer_list<const char*> names) {
        for (auto& [name, ticked] : form.categories)
            for (const char* n : names)
                if (name == n) ticked = true;
    }

    // Members are destroyed in reverse order, so link is gone before the directory it works in.
    TempDir dir;
    ScriptedBoxes boxes;
    COutlookLink link;
};

TEST_F(FolderOptionsTest, AFolderWithoutLinkFileShowsAllWithTheUsersCountry) {
    COutlookFolder& folder = link.GetFolder(0);
    const FolderOptionsForm form = LoadFolderOptionsForm(folder, "27", "ZA", (dir / "data").string());
    EXPECT_FALSE(form.filterByCategory);
    ASSERT_EQ(form.categories.size(), 3u);
    // With the filter off no box is ticked, yet all four contacts are present: an empty choice
    // does not mean an empty folder.
    for (const auto& [name, ticked] : form.categories) EXPECT_FALSE(ticked) << name;
    EXPECT_TRUE(form.autoFormat);
    EXPECT_TRUE(form.splitInternational);
    EXPECT_EQ(form.diallingCode, "27");
    EXPECT_EQ(form.countryCode, "ZA");
    EXPECT_EQ(folder.contacts.GetContactCount(), 4);
}

TEST_F(FolderOptionsTest, TickedCategoriesRestrictTheFolderAndShowAllClearsIt) {
    COutlookFolder& folder = link.GetFolder(0);
    FolderOptionsForm form = LoadFolderOptionsForm(folder, "27", "ZA", (dir / "data").string());
    form.filterByCategory = true;
    Tick(form, {"Friends", "Work"});
    // The returned form is the one that really took effect, which can differ from the one passed
    // in.
    EXPECT_TRUE(ApplyFolderOptionsForm(form, "ZA", folder).filterByCategory);
    SaveAndReloadFolder(link, 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(fs::exists(folder.linkFilePath));
    // Two of the four contacts are in the ticked categories; the lookups below check one on each
    // side of the line.
    EXPECT_EQ(folder.contacts.GetContactCount(), 2);
    CContactEntry c;
    EXPECT_TRUE(folder.contacts.Lookup(CContactEntry::CalcContactID("0821000002"), c));
    EXPECT_FALSE(folder.contacts.Lookup(CContactEntry::CalcContactID("0821000003"), c));

    // The link file holds the choice: a fresh link reads the folder restricted.
    COutlookLink again;
    // The same data folder lets the second link find the link file saved by the first.
    again.SetDataFolder((dir / "data").string());
    const std::string root = (dir / "tree").string();
    again.GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetFolder(0).contacts.GetContactCount(), 2);
    EXPECT_TRUE(again.GetFolder(0).filterByCategory);

    form = LoadFolderOptionsForm(folder, "27", "ZA");
    EXPECT_TRUE(form.filterByCategory);
    form.filterByCategory = false;  // "Show all Contacts"
    ApplyFolderOptionsForm(form, "", folder);
    EXPECT_FALSE(folder.filterByCategory);
    // Turning the filter off also drops the stored categories, so the old choice does not return
    // when the filter is switched on again.
    EXPECT_TRUE(folder.categories.map.empty());
    SaveAndReloadFolder(link, 0);
    EXPECT_EQ(folder.contacts.GetContactCount(), 4);
}

TEST_F(FolderOptionsTest, OnlySelectedWithNothingTickedFallsBackToShowAll) {
    COutlookFolder& folder = link.GetFolder(0);
    FolderOptionsForm form = LoadFolderOptionsForm(folder, "27", "ZA", (dir / "data").string());
    form.filterByCategory = true;
    form.autoFormat = false;
    form.diallingCode = "";
    // A filter with nothing ticked would hide all contacts, so it is switched off both in the
    // returned form and in the folder.
    const FolderOptionsForm ended = ApplyFolderOptionsForm(form, "", folder);
    EXPECT_FALSE(ended.filterByCategory);
    EXPECT_FALSE(folder.filterByCategory);
    EXPECT_FALSE(folder.options.autoFormat);
    EXPECT_EQ(folder.options.countryCode, "ZA");  // no country chosen: kept
}

TEST_F(FolderOptionsTest, ASaveThatFailsIsToldAndTheFolderStillReloads) {
    COutlookFolder& folder = link.GetFolder(0);
    FolderOptionsForm form = LoadFolderOptionsForm(folder, "27", "ZA", (dir / "data").string());
    // The folder "missing" is never created, so the link file cannot be written there.
    folder.linkFilePath = (dir / "missing" / "x.olp").string();
    ApplyFolderOptionsForm(form, "", folder);
    SaveAndReloadFolder(link, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, folder_options_texts::kSaveFailed);
    // The reload does not depend on the save: after the one message the contacts are still read.
    EXPECT_EQ(folder.contacts.GetContactCount(), 4);
}

TEST(StartupFlagTest, FlagsAreStoredAsOneOrZero) {
    // The stored text is checked as well as the loaded value, since reader and writer could agree
    // on some other spelling.
    for (const std::string_view key : {settings_keys::kXdbAutoload, settings_keys::kOutlookAutoload}) {
        SaveStartupFlag(key, true);
        EXPECT_EQ(GetSettingsFile().GetValue(key), "1");
        EXPECT_TRUE(LoadStartupFlag(key));
        SaveStartupFlag(key, false);
        EXPECT_EQ(GetSettingsFile().GetValue(key), "0");
        EXPECT_FALSE(LoadStartupFlag(key));
    }
}

}  // namespace
}  // namespace missivant::test
