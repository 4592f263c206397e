// The update settings read from the configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "account/ui/WxUpdateSettings.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Checks LoadUpdateSettings on files in a folder created for the running test: a missing file must
// give the defaults, and a written Updates group must come back tidied. The random number in the
// folder's name keeps parallel runs apart, and TearDown deletes the folder with its contents.
class WxUpdateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 std::string("missivant-update-settings-").append(std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(WxUpdateSettingsTest, AMissingFileGivesTheDefaults) {
    const CUpdateSettings settings = LoadUpdateSettings((folder / "none.conf").string());
    EXPECT_EQ(settings.securityToken, kDefaultSecurityToken);
    EXPECT_TRUE(settings.publisher.organisation.empty());
    EXPECT_TRUE(settings.publisher.commonName.empty());
    EXPECT_TRUE(settings.publisher.fingerprints.empty());
    EXPECT_FALSE(fs::exists(folder / "none.conf"));  // reading never creates it
}

TEST_F(WxUpdateSettingsTest, ReadsTheUpdatesGroup) {
    const fs::path file = folder / "missivant.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the settings are loaded from it.
    std::ofstream(file) << "[GlobalOptions]\nDefaultAccount=demo\n"
                           "[Updates]\nSecurityToken= 4711 \nPublisherOrganisation=Example Software Ltd\n"
                           "PublisherCommonName=Example Software Ltd\nPublisherFingerprints=AB:CD, ef01\n";
    const CUpdateSettings settings = LoadUpdateSettings(file.string());
    // The blanks around the number in the file are trimmed away.
    EXPECT_EQ(settings.securityToken, "4711");
    EXPECT_EQ(settings.publisher.organisation, "Example Software Ltd");
    EXPECT_EQ(settings.publisher.commonName, "Example Software Ltd");
    // The list is split at the comma and the blank after it dropped, while letter case and colons
    // stay as written.
    EXPECT_EQ(settings.publisher.fingerprints, (std::vector<std::string>{"AB:CD", "ef01"}));
}

}  // namespace
}  // namespace missivant::test
