// A listener that answers every connection with bytes scripted by the test,
// whatever they are: a reply that is no HTTP at all, a status line cut short,
// or nothing before the connection closes. The HTTP listeners of the simulator
// always speak well-formed HTTP, so transport faults below HTTP come from here.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace missivant::sim {

// Accepts the connections on `listener` one at a time and hands each to `serve` (the
// socket is closed after it), until `wake` becomes readable or polling fails.
void ServeUntilWoken(int listener, int wake, const std::function<void(int)>& serve);

class RawReplyServer {
public:
    RawReplyServer() = default;
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    // Listens on 127.0.0.1 (port 0: a free port); false when it cannot.
    bool Start(const std::string& address, int port);
    void Stop();
    int Port() const { return port_; }

    // What every connection is answered with (after the request head and body were read).
    void SetReply(std::string bytes);
    // The requests received, head and body as they came.
    std::vector<std::string> Requests() const;

private:
    void Run();
    void Serve(int socket);

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string reply_ = "NOT HTTP AT ALL\r\n\r\n";
    std::vector<std::string> requests_;
};

}  // namespace missivant::sim
