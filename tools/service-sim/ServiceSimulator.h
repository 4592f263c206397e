// The service simulator: a real HTTP and HTTPS server of ours on 127.0.0.1
// that speaks the service's interfaces (the form calls under /eapi/, the web
// session call, the REST calls and the XML-RPC call) over a small in-memory
// account. It records every request, can be scripted to fail (status codes,
// broken or oversize replies, slow replies, refused connections), and runs
// in-process for the tests (Start/Stop and accessors) and as the `service-sim`
// program for the demo. Each endpoint is one handler (SimEndpoints.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/service-sim/SimAccount.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace missivant::sim {

// The demo account of the `service-sim` program when no other is given.
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo-password";
// A new client asks for the messages after the service's start id (the higher of
// the two is 155355159), so demo messages are numbered above it.
inline constexpr std::uint32_t kDemoFirstInboxId = 155355160;
// The text each recipient of an accepted send replies with in the demo.
inline constexpr const char* kDemoReplyText = "Thanks, your message arrived.";

// One listening port: the service port it stands for (443, 80, 7512, 5567),
// whether it speaks HTTPS, and the real port (0: any free port, filled in by Start).
struct SimListener {
    int servicePort = 80;
    bool secure = false;
    int port = 0;
};

struct SimCountry {
    std::string isoCode;
    std::string dialCode;
    std::string name;
};

struct SimOptions {
    std::string user = kDemoUser;
    std::string password = kDemoPassword;
    double credits = 100;
    // Empty: one plain listener (serving every plain service port) and, when a
    // certificate is given, one secure listener for port 443.
    std::vector<SimListener> listeners;
    std::string certFile;  // PEM certificate and key of the secure listeners
    std::string keyFile;
    std::string bindAddress = "127.0.0.1";
    std::size_t inboxPageSize = 100;
    bool rawListener = false;  // also start the raw listener (RawPort)
    // Refuse form and XML-RPC calls whose body breaks the service's grammar (RequestGrammar.h).
    bool checkGrammar = true;
    std::vector<SimCountry> countries = {{"ZA", "27", "South Africa"},
                                         {"GB", "44", "United Kingdom"},
                                         {"US", "1", "United States"},
                                         {"DE", "49", "Germany"},
                                         {"ES", "34", "Spain"}};
    // Demo content: the id of the first inbox message, messages waiting in the inbox
    // from the start, and the text every recipient of an accepted send replies with
    // (empty: no replies).
    std::uint32_t firstInboxId = 1;
    std::vector<InboxMessage> seedInbox;
    std::string autoReplyText;
    // Receives one line per request (method, path, status; never a body); none: quiet.
    std::function<void(const std::string&)> log;
};

// A request as the simulator received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // the request target without its query
    std::string query;  // after '?', empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int servicePort = 0;  // the service port of the listener
    int port = 0;         // its real port
    bool secure = false;

    // The first value of a header (names compare without case); empty when missing.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// A scripted fault: what the simulator does instead of (or before) answering.
struct SimFault {
    enum class Kind {
        Status,     // answer `status` with `body` and `headers`
        Reply,      // answer 200 with `body` exactly (broken grammar, NUL bytes...)
        Slow,       // wait `delayMs` (or until Stop), then answer as usual
        Truncated,  // announce a body, send half of it, close the connection
        Oversize,   // answer 200 with `bytes` bytes
    };
    Kind kind = Kind::Status;
    std::string path;  // the request path it applies to; empty: every path
    int status = 500;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;
    std::size_t bytes = 0;
    int times = -1;  // how many requests it applies to; -1: until cleared

    static SimFault StatusCode(int status, std::string body = {}, std::string path = {});
    static SimFault RawReply(std::string body, std::string path = {});
    static SimFault SlowReply(int delayMs, std::string path = {});
    static SimFault TruncatedReply(std::string path = {});
    static SimFault OversizeReply(std::size_t bytes, std::string path = {});
};

class RawReplyServer;
struct SimEndpoint;
class SimRichMessages;
std::shared_ptr<SimRichMessages> MakeSimRichMessages();
class SimVersions;
std::shared_ptr<SimVersions> MakeSimVersions();

class ServiceSimulator {
public:
    explicit ServiceSimulator(SimOptions options = {});
    ~ServiceSimulator();
    ServiceSimulator(const ServiceSimulator&) = delete;
    ServiceSimulator& operator=(const ServiceSimulator&) = delete;

    // Starts every listener; false (with the reason) when one cannot listen.
    bool Start(std::string* error = nullptr);
    // Stops every listener; a slow reply under way is cut short.
    void Stop();

    // The real port of a service port (0 when none serves it).
    int Port(int servicePort) const;
    int HttpPort() const;   // the first plain listener's port
    int HttpsPort() const;  // the first secure listener's port
    // Service port -> real port, for the client's port map: every plain service
    // port without its own listener goes to the first plain listener.
    std::map<int, int> PortMap() const;
    std::vector<SimListener> Listeners() const;

    // Stops (true) or restarts (false) the listener of a service port, so that
    // connections to it are refused; false when no listener has that service port.
    bool SetRefusing(int servicePort, bool refusing);

    void AddFault(SimFault fault);
    void ClearFaults();

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
    void ClearRequests();

    // The raw listener (options.rawListener): every connection gets `bytes`.
    int RawPort() const;
    void SetRawReply(std::string bytes);

    // The largest request body the service accepts: a form carrying the largest
    // rich-page upload of its limits (SimRichMessages::Limits); larger ones get 413.
    std::size_t MaxBodyBytes() const;

    SimAccount& Account() { return account_; }
    // The rich-message service's store (SimRichMessages.h).
    SimRichMessages& RichMessages() { return *richMessages_; }
    // The version service's reply, files and received status codes (SimVersions.h).
    SimVersions& Versions() { return *versions_; }
    const SimOptions& Options() const { return options_; }

    // Waits up to `ms` unless the simulator stops first; false when it stopped.
    bool Sleep(int ms);

private:
    struct Listening;

    bool StartListener(Listening& listener, std::string* error);
    void StopListener(Listening& listener);
    void Dispatch(const SimEndpoint* endpoint, const SimListener& listener, const httplib::Request& request,
                  httplib::Response& response);
    bool TakeFault(const std::string& path, SimFault& fault);

    SimOptions options_;
    SimAccount account_;
    std::shared_ptr<SimRichMessages> richMessages_ = MakeSimRichMessages();
    std::shared_ptr<SimVersions> versions_ = MakeSimVersions();
    std::vector<std::unique_ptr<Listening>> listeners_;
    std::unique_ptr<RawReplyServer> raw_;

    mutable std::mutex mutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::vector<SimFault> faults_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace missivant::sim
