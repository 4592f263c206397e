/*
 * Runs tinyproxy as a child process on a loopback port. Start picks a port, writes the
 * configuration, launches the program and returns once the port accepts a connection; Stop or the
 * destructor ends the child. A pid_ above zero marks a child still to be stopped, so Stop may be
 * called repeatedly.
 */
#include "tools/service-sim/LocalProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tools/service-sim/Subprocess.h"

namespace missivant::sim {

namespace {

int FreePort() {
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The
    // socket is closed before the proxy binds that port, so another process can take it in
    // between; the retries in Start cover this. Returns 0 on failure.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(s);
    return port;
}

bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(s);
    return ok;
}

}  // namespace

LocalProxy::~LocalProxy() {
    Stop();
}

std::string LocalProxy::ProgramPath() {
    return FindProgram("tinyproxy");
}

bool LocalProxy::Start(const std::filesystem::path& folder, const std::string& user,
                       const std::string& password, std::string* error) {
    const std::string program = ProgramPath();
    if (program.empty()) {
        if (error) *error = "tinyproxy is not installed";
        return false;
    }
    const auto config = folder / "tinyproxy.conf";
    // Each attempt takes a new port and rewrites the file, in case the last port was lost to
    // another process.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        {
            // The inner scope closes the stream, which flushes the file before the proxy reads it.
            std::ofstream out(config, std::ios::trunc);
            out << "Port " << port_ << "\n"
                << "Listen 127.0.0.1\n"
                << "Timeout 30\n"
                << "MaxClients 16\n"
                << "LogLevel Warning\n"
                << "Allow 127.0.0.1\n";
            // Run by root, the proxy drops to an unprivileged user of its own.
            if (getuid() == 0) out << "User nobody\nGroup nogroup\n";
            if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
            if (!out) {
                if (error) *error = "cannot write the proxy configuration";
                return false;
            }
        }
        pid_ = StartProgram({program, "-d", "-c", config.string()});
        if (pid_ < 0) {
            if (error) *error = "cannot start tinyproxy";
            return false;
        }
        // Tries up to 250 times with 20 ms pauses, about 5 seconds, and gives up early when the
        // child has exited.
        for (int i = 0; i < 250; ++i) {
            if (Accepts(port_)) return true;
            if (!IsProgramRunning(pid_)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        StopProgram(pid_);
        pid_ = -1;
    }
    if (error) *error = "tinyproxy did not start listening";
    return false;
}

void LocalProxy::Stop() {
    if (pid_ > 0) StopProgram(pid_);
    pid_ = -1;
}

}  // namespace missivant::sim
