// The service-sim program as the demo starts it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tools/service-sim/Subprocess.h"
#include "support/TestSupport.h"

namespace missivant::sim {
namespace {

namespace fs = std::filesystem;

// The program beside this test program's build folder.
std::string ProgramPath() {
    // Found from the running test itself, so the working directory does not matter: build/tests/x
    // leads to build/tools/service-sim/service-sim. An empty result tells the callers to skip.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "tools" / "service-sim" / "service-sim";
    return fs::exists(program) ? program.string() : std::string();
}

// The address keeps port 0, which makes the system choose a free port; getsockname then reads the
// choice. The socket is closed so that the program can bind the number itself.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

TEST(ServiceSimProgram, HelpAndBadOptions) {
    const std::string program = ProgramPath();
    if (program.empty()) GTEST_SKIP() << "service-sim is not built";
    EXPECT_TRUE(RunProgram({program, "--help"}));
    EXPECT_FALSE(RunProgram({program, "--no-such-option"}));
    // Port numbers end at 65535, so this value has to be refused as an option.
    EXPECT_FALSE(RunProgram({program, "--http-port", "70000"}));
}

TEST(ServiceSimProgram, ServesTheAccountItIsGiven) {
    const std::string program = ProgramPath();
    if (program.empty()) GTEST_SKIP() << "service-sim is not built";
    // With credentials new to each run, a successful log-in shows that the program took them from
    // its command line.
    std::mt19937 random{std::random_device{}()};
    // Appended, not "literal + string": GCC 12 at -O3 takes that for an overlapping copy.
    const std::string user = std::string("u").append(std::to_string(random()));
    const std::string password = std::string("p").append(std::to_string(random()));
    const int port = FreePort();
    const pid_t pid = StartProgram(
        {program, "--http-port", std::to_string(port), "--user", user, "--password", password, "--quiet"});
    ASSERT_GT(pid, 0);
    httplib::Client client("127.0.0.1", port);
    httplib::Result res{nullptr, httplib::Error::Unknown};
    // The program answers once it has started listening.
    test::WaitUntil([&] {
        // User and password are only a letter and digits, so they need no percent-encoding here.
        res = client.Post("/eapi/user/get_credits/1/1.1", "username=" + user + "&password=" + password,
                          "application/x-www-form-urlencoded");
        // True for any HTTP reply, whatever its status; a refused connection gives false and is
        // tried again.
        return static_cast<bool>(res);
    });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "0|100\n");
    EXPECT_TRUE(IsProgramRunning(pid));
    StopProgram(pid);
    // StopProgram must have ended the process by the time it returns, as there is no waiting here.
    EXPECT_FALSE(IsProgramRunning(pid));
}

}  // namespace
}  // namespace missivant::sim
