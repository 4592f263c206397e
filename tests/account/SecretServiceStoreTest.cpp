// The passwords of the settings file in a real Secret Service: gnome-keyring-daemon on
// a private session bus with a keyring of its own, started around the test program by
// tests/fixtures/secret-service.sh (ctest "account_secret_service"). In the plain
// account run, which has no such service, these tests say where they run instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "account/SecretServiceStore.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("MISSIVANT_TEST_SECRET_SERVICE"))
            GTEST_SKIP() << "runs on a Secret Service of its own: ctest -R account_secret_service";
        store = ConnectSecretService();
        ASSERT_NE(store, nullptr) << "the Secret Service of the fixture does not answer";
        folder = dir.path() / "Profiles" / "anna";
        fs::create_directories(folder);
    }

    // Whether the scrambled form of `secret` is anywhere in the file.
    static bool FileHolds(const fs::path& file, const std::string& secret) {
        return ReadFile(file).find(CSettingsFile::ScrambleString(secret)) != std::string::npos;
    }

    std::unique_ptr<ISecretStore> store;
    TempDir dir;
    fs::path folder;
};

TEST_F(SecretServiceTest, KeepsOneSecretPerProfileAndKey) {
    const std::string a = (dir.path() / "a").string(), b = (dir.path() / "b").string();
    std::string found;
    EXPECT_FALSE(store->Lookup(a, "Password", found));
    ASSERT_TRUE(store->Store(a, "Password", "first \xC3\xA9 pass"));
    ASSERT_TRUE(store->Store(a, "ProxyPassword", "proxy"));
    ASSERT_TRUE(store->Store(b, "Password", "other"));
    ASSERT_TRUE(store->Store(a, "Password", "second"));  // replaces
    ASSERT_TRUE(store->Lookup(a, "Password", found));
    EXPECT_EQ(found, "second");
    ASSERT_TRUE(store->Lookup(a, "ProxyPassword", found));
    EXPECT_EQ(found, "proxy");
    ASSERT_TRUE(store->Lookup(b, "Password", found));
    EXPECT_EQ(found, "other");
    EXPECT_TRUE(store->Remove(a, "Password"));
    EXPECT_TRUE(store->Remove(a, "Password"));  // nothing to remove is no failure
    EXPECT_FALSE(store->Lookup(a, "Password", found));
    ASSERT_TRUE(store->Lookup(b, "Password", found));
    EXPECT_EQ(found, "other");
}

// A profile whose settings file remembers both passwords (saved before a Secret
// Service was there): once opened with the service, neither settings.dat nor
// settings.bak holds them, and the next load finds them in the service.
TEST_F(SecretServiceTest, RememberedPasswordsLeaveTheSettingsFiles) {
    {
        CSettingsFile before;  // no store: the scrambled fields
        before.SetDataFolder(folder.string());
        before.SetUsername("anna");
        before.SetInt(settings_keys::kRememberPassword, 1);
        before.SetPassword("account-pass");
        before.SetValue(settings_keys::kProxyPassword, "proxy-pass");
        ASSERT_TRUE(before.Save(true));
        ASSERT_TRUE(before.Save(true));
        ASSERT_TRUE(FileHolds(folder / "settings.bak", "account-pass"));
    }
    CSettingsFile opened;
    opened.SetSecretStore(store.get());
    opened.SetDataFolder(folder.string());
    ASSERT_TRUE(opened.Load());
    ASSERT_TRUE(opened.MoveSecretsToStore());
    for (const char* name : {"settings.dat", "settings.bak"}) {
        EXPECT_FALSE(FileHolds(folder / name, "account-pass")) << name;
        EXPECT_FALSE(FileHolds(folder / name, "proxy-pass")) << name;
    }
    std::string found;
    ASSERT_TRUE(store->Lookup(folder.string(), "Password", found));
    EXPECT_EQ(found, "account-pass");

    CSettingsFile next;
    next.SetSecretStore(store.get());
    next.SetDataFolder(folder.string());
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetPassword(), "account-pass");
    EXPECT_EQ(next.GetValue(settings_keys::kProxyPassword), "proxy-pass");

    // Forgetting the password takes it out of the service too.
    next.SetInt(settings_keys::kRememberPassword, 0);
    ASSERT_TRUE(next.Save(true));
    EXPECT_FALSE(store->Lookup(folder.string(), "Password", found));
}

// Without a session bus there is no store, and nothing is started to find one.
TEST(SecretServiceAbsentTest, NoSessionBusGivesNoStore) {
    std::optional<std::string> bus, runtime;
    if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) bus = v;
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) runtime = v;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    TempDir empty;
    ::setenv("XDG_RUNTIME_DIR", empty.path().c_str(), 1);
    EXPECT_EQ(ConnectSecretService(), nullptr);
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->c_str(), 1);
    if (runtime) ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace missivant::test
