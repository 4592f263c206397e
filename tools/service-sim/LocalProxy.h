// A real HTTP proxy (tinyproxy from the system) on 127.0.0.1 with a generated
// configuration, optionally asking for Basic credentials; started and stopped
// by the tests that need a proxy between the client and the simulator.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace missivant::sim {

class LocalProxy {
public:
    LocalProxy() = default;
    ~LocalProxy();
    LocalProxy(const LocalProxy&) = delete;
    LocalProxy& operator=(const LocalProxy&) = delete;

    // The proxy program; empty when it is not installed.
    static std::string ProgramPath();

    // Starts the proxy on a free port with its configuration in `folder`;
    // with a user name, every request must carry those Basic credentials.
    bool Start(const std::filesystem::path& folder, const std::string& user = {},
               const std::string& password = {}, std::string* error = nullptr);
    void Stop();
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace missivant::sim
