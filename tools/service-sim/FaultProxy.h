// A fault proxy: a small HTTP relay of ours on 127.0.0.1 that stands between
// the program and a plain HTTP listener of the simulator and breaks the requests
// it is told to break, the way a poor network does: the reply cut after a few
// bytes, a 500 in place of the service's answer, a garbled body, a body shorter
// than its Content-Length, a delay before the request goes on, or the reply held
// back until the client gives up (a program killed while the answer was on its
// way). Every fault but the delay and the refusal comes after the request reached
// the simulator, so the service has taken the message while the program cannot
// know it. Refused connections come from RefusingPort (a port bound and never
// listening). Requests are served one at a time, in the order they come.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace missivant::sim {

class FaultProxy {
public:
    enum class Fault {
        None,         // relayed as it came
        CutReply,     // the reply's first `bytes` bytes, then the connection closes
        ServerError,  // the reply is dropped; a 500 goes back instead
        GarbledBody,  // status 200 with a body that is no reply of the service
        ShortBody,    // the reply with a Content-Length larger than the body sent
        Delay,        // waits `delayMs`, then relays
        Hold,         // the reply is kept back until the client closes (or Stop)
    };
    struct Step {
        Fault fault = Fault::None;
        std::size_t bytes = 40;  // CutReply
        int delayMs = 0;         // Delay
    };

    FaultProxy() = default;
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on 127.0.0.1 (`port` 0: a free port) and relays to `upstreamPort`
    // there; `faultPath` is the request path the faults apply to (empty: every
    // path; other requests are relayed unchanged).
    bool Start(int upstreamPort, std::string faultPath = {}, int port = 0);
    void Stop();
    int Port() const { return port_; }
    // A port of 127.0.0.1 where every connection is refused.
    int RefusingPort() const { return refusingPort_; }

    // Queues the fault of the next request to the fault path (one step per request).
    void Push(Step step);
    void Push(Fault fault) { Push(Step{fault}); }
    std::size_t PendingSteps() const;

    // Requests passed on to the simulator, and replies held back so far.
    int Forwarded() const { return forwarded_.load(); }
    int Held() const { return held_.load(); }

private:
    void Run();
    void Serve(int client);
    bool Wait(int ms);  // false when the proxy stops first

    int listener_ = -1;
    int refusing_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    int refusingPort_ = 0;
    int upstreamPort_ = 0;
    std::string faultPath_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    std::atomic<int> forwarded_{0};
    std::atomic<int> held_{0};
};

}  // namespace missivant::sim
