// The connection key file, where no Secret Service answers: made whole before it has
// its name, never replaced once it holds a key, and an empty one (what a stop between
// creating and writing it left) replaced rather than read as damaged for good.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "sources/ConnectProtection.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

// Hides the session bus (and so any Secret Service) for the test's lifetime.
class WithoutSessionBus {
public:
    WithoutSessionBus() {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = bus;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~WithoutSessionBus() {
        if (saved_) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

int FileCount(const TempDir& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++n;
    return n;
}

TEST(ConnectKeyFileTest, TheKeyFileIsMadeWholeAndKept) {
    WithoutSessionBus noBus;
    const struct {
        const char* what;
        std::optional<std::string> before;  // the file as a stop left it; none: missing
        bool ok;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"empty after a stop", std::string(), true},
        {"damaged", std::string("0123abc"), false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / ".connection-key";
        if (c.before) dir.Write(".connection-key", *c.before);
        CDefaultProtectionKeyStore store(dir.path().string());
        ProtectionKey first{}, again{};
        std::string error;
        ASSERT_EQ(store.GetKey(first, error), c.ok) << c.what << ": " << error;
        EXPECT_EQ(FileCount(dir), 1) << c.what << ": no temporary is left";
        if (!c.ok) {
            EXPECT_EQ(ReadFile(file), *c.before) << c.what << ": a damaged key is never replaced";
            continue;
        }
        EXPECT_EQ(ReadFile(file).size(), 65u) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
        ASSERT_TRUE(store.GetKey(again, error)) << c.what;
        EXPECT_EQ(again, first) << c.what << ": the key is read back, not made again";
    }
}

}  // namespace
}  // namespace missivant::test
