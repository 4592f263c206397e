/*
 * Runs one httplib server per configured listener and brings their requests together in a single
 * dispatcher over one in-memory account. StartListener registers a route per endpoint and then the
 * catch-alls; their handlers pass a request whose body is within the limit to Dispatch, which
 * records it, applies the first matching fault and otherwise lets the endpoint answer. Handlers
 * run on worker threads while the owner calls the accessors, so mutex_ guards the faults, the
 * recorded requests and the stop flag. A listener configured with port 0 has its real port only
 * after Start, so ask for ports after that.
 */
#include "tools/service-sim/ServiceSimulator.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "tools/service-sim/RawReplyServer.h"
#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant::sim {

namespace {

// What the listeners read at most of one body, whatever the service's limits say.
constexpr std::size_t kMaxReadBytes = 256u * 1024 * 1024;

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep tolower defined for bytes above 127.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// httplib treats route patterns as regular expressions, so an endpoint path must be escaped to
// match literally: "/a.b" becomes "/a\.b" and no longer matches "/axb".
std::string EscapeRegex(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// A header sent with an empty value also gives an empty string; HasHeader tells that apart from a
// missing one.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return value;
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameName(h.first, name); });
}

// Like the other factories, this leaves `times` at -1, so the fault stays until ClearFaults unless
// the caller sets a count before AddFault.
SimFault SimFault::StatusCode(int status, std::string body, std::string path) {
    SimFault f;
    f.kind = Kind::Status;
    f.status = status;
    f.body = std::move(body);
    f.path = std::move(path);
    return f;
}

SimFault SimFault::RawReply(std::string body, std::string path) {
    SimFault f;
    f.kind = Kind::Reply;
    f.status = 200;
    f.body = std::move(body);
    f.path = std::move(path);
    return f;
}

SimFault SimFault::SlowReply(int delayMs, std::string path) {
    SimFault f;
    f.kind = Kind::Slow;
    f.delayMs = delayMs;
    f.path = std::move(path);
    return f;
}

// The body stays empty here, which makes Dispatch use 64 filler characters and send 32 of them.
SimFault SimFault::TruncatedReply(std::string path) {
    SimFault f;
    f.kind = Kind::Truncated;
    f.path = std::move(path);
    return f;
}

SimFault SimFault::OversizeReply(std::size_t bytes, std::string path) {
    SimFault f;
    f.kind = Kind::Oversize;
    f.bytes = bytes;
    f.path = std::move(path);
    return f;
}

// One listener and its running parts. The server is null while the listener is stopped, and
// SetRefusing relies on that. Handlers keep a reference to this object, so it is held by pointer
// and must not move or go away while the server runs.
struct ServiceSimulator::Listening {
    SimListener config;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
};

ServiceSimulator::ServiceSimulator(SimOptions options)
    : options_(std::move(options)), account_(options_.user, options_.password, options_.credits) {
    // The first id must be set before the seed messages are added, since each takes the next
    // number: with 155355160, two seeds get 155355160 and 155355161.
    account_.SetNextInboxId(options_.firstInboxId);
    for (const auto& m : options_.seedInbox) account_.AddInboxMessage(m);
    account_.SetAutoReply(options_.autoReplyText);
    std::vector<SimListener> configs = options_.listeners;
    // Port 0 lets the system choose, so the defaults need no right to bind the low service ports.
    if (configs.empty()) {
        configs.push_back({80, false, 0});
        if (!options_.certFile.empty()) configs.push_back({443, true, 0});
    }
    for (const auto& c : configs) {
        auto l = std::make_unique<Listening>();
        l->config = c;
        listeners_.push_back(std::move(l));
    }
}

// The server threads use the members of this object, so they must be joined before any member is
// destroyed.
ServiceSimulator::~ServiceSimulator() {
    Stop();
}

bool ServiceSimulator::Start(std::string* error) {
    {
        // Clears the flag of an earlier Stop; left set, it would make every Sleep return at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    for (auto& l : listeners_) {
        // Start is all or nothing: when one listener fails, Stop also ends those that started
        // before it.
        if (!StartListener(*l, error)) {
            Stop();
            return false;
        }
    }
    if (options_.rawListener) {
        raw_ = std::make_unique<RawReplyServer>();
        if (!raw_->Start(options_.bindAddress, 0)) {
            if (error) *error = "the raw listener cannot listen";
            Stop();
            return false;
        }
    }
    return true;
}

void ServiceSimulator::Stop() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set and the waiters are woken before the listeners are joined. Otherwise a
        // join would last until a handler in a slow reply had slept its full delay.
        stopping_ = true;
    }
    stopCv_.notify_all();
    for (auto& l : listeners_) StopListener(*l);
    if (raw_) raw_->Stop();
}

// Builds a fresh server each time, because StopListener destroys the old one. Each failure after
// the server exists resets it, so a non-null server means a listener that has started.
bool ServiceSimulator::StartListener(Listening& l, std::string* error) {
    if (l.config.secure) {
        if (options_.certFile.empty() || options_.keyFile.empty()) {
            if (error) *error = "an HTTPS listener needs a certificate and a key";
            return false;
        }
        l.server = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    } else {
        l.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *l.server;
    if (!server.is_valid()) {
        if (error) *error = "the HTTPS listener cannot load its certificate or key";
        l.server.reset();
        return false;
    }
    // Four workers serve each listener, so handlers can run at the same time and must lock shared
    // state. httplib takes ownership of the returned pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(4); };
    // The wait for a connection's next request also covers its first one, sent after the
    // TLS handshake: a client slowed by a busy machine must not find its connection closed.
    // A worker waiting on an idle connection delays Stop() at most this long (clients here
    // close theirs after each call).
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(30);
    server.set_write_timeout(30);
    // Bodies are read by the handlers themselves: the library's own reading refuses a
    // form body above 8 KiB, far below what the service accepts (MaxBodyBytes).
    server.set_payload_max_length(kMaxReadBytes);
    auto withBody = [this, &l](std::shared_ptr<SimEndpoint> endpoint) {
        return [this, endpoint, &l](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
            // The request is const, so the chunks are gathered in a copy; endpoints then find the
            // body in the same field whichever route was taken.
            httplib::Request full = req;
            reader([&full](const char* data, std::size_t length) {
                full.body.append(data, length);
                return true;
            });
            // This answer comes before Dispatch, so an oversized request is not recorded and uses
            // up no fault.
            if (full.body.size() > MaxBodyBytes()) return ReplyText(res, "Request Entity Too Large", 413);
            Dispatch(endpoint.get(), l.config, full, res);
        };
    };
    // A request without a body goes to the plain handlers, one with a body to the reading ones.
    auto without = [this, &l](std::shared_ptr<SimEndpoint> endpoint) {
        return [this, endpoint, &l](const httplib::Request& req, httplib::Response& res) {
            Dispatch(endpoint.get(), l.config, req, res);
        };
    };
    // httplib takes the first matching route in order of registration, so the endpoints must be
    // registered before the ".*" routes below, which would otherwise take their requests. The
    // handlers share ownership of the endpoint, which keeps it alive as long as the server.
    for (auto& endpoint : AllEndpoints()) {
        auto shared = std::make_shared<SimEndpoint>(std::move(endpoint));
        const std::string pattern = EscapeRegex(shared->path);
        if (shared->method == "GET") {
            server.Get(pattern, without(shared));
        } else {
            server.Post(pattern, without(shared));
            server.Post(pattern, withBody(shared));
        }
    }
    // Every other request is recorded too, and answered 404 unless a fault says otherwise.
    server.Get(".*", without(nullptr));
    server.Post(".*", without(nullptr));
    server.Post(".*", withBody(nullptr));
    server.Put(".*", without(nullptr));
    server.Put(".*", withBody(nullptr));
    server.Delete(".*", without(nullptr));
    server.Delete(".*", withBody(nullptr));
    if (options_.log) {
        // This runs on the listeners' worker threads, so the log function can be called from more
        // than one thread.
        server.set_logger([this, &l](const httplib::Request& req, const httplib::Response& res) {
            options_.log(std::string(l.config.secure ? "https " : "http ") + std::to_string(l.config.port) +
                         " " + req.method + " " + req.path + " -> " + std::to_string(res.status));
        });
    }
    if (l.config.port == 0) {
        const int port = server.bind_to_any_port(options_.bindAddress);
        if (port <= 0) {
            if (error) *error = "cannot listen on a free port";
            l.server.reset();
            return false;
        }
        // The chosen port is kept in the config, so a later restart through SetRefusing binds the
        // same one and port maps already handed out stay valid.
        l.config.port = port;
    } else if (!server.bind_to_port(options_.bindAddress, l.config.port)) {
        if (error) *error = "cannot listen on port " + std::to_string(l.config.port);
        l.server.reset();
        return false;
    }
    l.thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the listener runs would be lost (it would then wait in accept for ever).
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: stop() makes the listening thread return, join waits for it, and only then
// may the server it uses be destroyed. Calling this on a stopped listener does nothing.
void ServiceSimulator::StopListener(Listening& l) {
    if (l.server) l.server->stop();
    if (l.thread.joinable()) l.thread.join();
    l.server.reset();
}

std::size_t ServiceSimulator::MaxBodyBytes() const {
    // The largest upload of a rich page, in Base64 with every character percent-encoded
    // at worst, and room for the other fields of its form.
    const auto kb = static_cast<std::size_t>(std::max(richMessages_->Limits().second, 1));
    // Base64 grows data by 4/3 and percent-encoding by up to 3, which gives the factor 4. A limit
    // of 100 KB allows 409600 + 65536 = 475136 bytes.
    return kb * 1024 * 4 + 64 * 1024;
}

int ServiceSimulator::Port(int servicePort) const {
    const auto map = PortMap();
    const auto it = map.find(servicePort);
    return it == map.end() ? 0 : it->second;
}

int ServiceSimulator::HttpPort() const {
    for (const auto& l : listeners_)
        if (!l->config.secure) return l->config.port;
    return 0;
}

int ServiceSimulator::HttpsPort() const {
    for (const auto& l : listeners_)
        if (l->config.secure) return l->config.port;
    return 0;
}

std::map<int, int> ServiceSimulator::PortMap() const {
    std::map<int, int> map;
    // emplace keeps an existing entry, so the first listener of a service port wins, and the plain
    // defaults added below never replace a listener's own entry. With only the default plain
    // listener on port 40001, the ports 80, 5567 and 7512 all map to 40001.
    for (const auto& l : listeners_) map.emplace(l->config.servicePort, l->config.port);
    if (const int plain = HttpPort()) {
        for (int servicePort : {80, 5567, 7512}) map.emplace(servicePort, plain);
    }
    return map;
}

std::vector<SimListener> ServiceSimulator::Listeners() const {
    std::vector<SimListener> all;
    for (const auto& l : listeners_) all.push_back(l->config);
    return all;
}

// Acts on the first listener with this service port. Asking for the state it is already in returns
// true; a restart that keeps failing returns false.
bool ServiceSimulator::SetRefusing(int servicePort, bool refusing) {
    for (auto& l : listeners_) {
        if (l->config.servicePort != servicePort) continue;
        if (refusing) {
            // This waits for requests under way. A slow reply is not cut short here, because
            // stopping_ stays unset.
            StopListener(*l);
            return true;
        }
        if (l->server) return true;
        // The port was free a moment ago; try a few times in case the system is slow to release it.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Fifty attempts with pauses of 20 ms give the port about one second to come free.
            if (StartListener(*l, nullptr)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    return false;
}

void ServiceSimulator::AddFault(SimFault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void ServiceSimulator::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Faults are tried in the order they were added, and an empty path matches every request. The
// fault is copied out, so the caller can wait or reply without holding the lock.
bool ServiceSimulator::TakeFault(const std::string& path, SimFault& fault) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->path.empty() && it->path != path) continue;
        fault = *it;
        // Only a positive count runs down: a fault with `times` 2 serves two requests and is then
        // erased, while -1 is never changed. Erasing invalidates the iterator, so the loop must
        // end here.
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Returns a copy, so the caller can go through it while handlers record more requests.
std::vector<RecordedRequest> ServiceSimulator::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> ServiceSimulator::RequestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& r : requests_)
        if (r.path == path) matching.push_back(r);
    return matching;
}

void ServiceSimulator::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

int ServiceSimulator::RawPort() const {
    return raw_ ? raw_->Port() : 0;
}

// Has no effect before Start, which creates the raw listener, or when the options leave it out.
void ServiceSimulator::SetRawReply(std::string bytes) {
    if (raw_) raw_->SetReply(std::move(bytes));
}

bool ServiceSimulator::Sleep(int ms) {
    std::unique_lock lock(mutex_);
    // wait_for returns the value of the predicate, so spurious wake-ups do not end the wait, and a
    // stop that came before the call ends it at once.
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// Runs on a worker thread. The request is recorded before faults are looked up, so tests also see
// the requests that a fault answered.
void ServiceSimulator::Dispatch(const SimEndpoint* endpoint, const SimListener& listener,
                                const httplib::Request& req, httplib::Response& res) {
    RecordedRequest record;
    record.method = req.method;
    const auto question = req.target.find('?');
    record.path = req.path;
    record.query = question == std::string::npos ? std::string() : req.target.substr(question + 1);
    for (const auto& [name, value] : req.headers) record.headers.emplace_back(name, value);
    record.body = req.body;
    record.servicePort = listener.servicePort;
    record.port = listener.port;
    record.secure = listener.secure;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(record));
    }

    SimFault fault;
    if (TakeFault(req.path, fault)) {
        switch (fault.kind) {
            case SimFault::Kind::Status:
                res.status = fault.status;
                for (const auto& [name, value] : fault.headers) res.set_header(name, value);
                res.set_content(fault.body, "text/plain; charset=utf-8");
                return;
            case SimFault::Kind::Reply:
                ReplyText(res, fault.body, 200);
                return;
            case SimFault::Kind::Slow:
                // Sleep is false only when the simulator is stopping; the 503 then lets the worker
                // finish so that Stop can join it.
                if (!Sleep(fault.delayMs)) {
                    ReplyText(res, "stopping", 503);
                    return;
                }
                break;  // then answer as usual
            case SimFault::Kind::Truncated: {
                // The provider runs after this function has returned, so it shares ownership of
                // the body instead of referring to the local fault.
                auto body =
                    std::make_shared<std::string>(fault.body.empty() ? std::string(64, 'x') : fault.body);
                res.status = 200;
                res.set_content_provider(body->size(), "text/plain",
                                         [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             if (offset == 0) sink.write(body->data(), body->size() / 2);
                                             return false;  // the connection closes before the rest
                                         });
                return;
            }
            case SimFault::Kind::Oversize: {
                const std::size_t total = fault.bytes;
                res.status = 200;
                res.set_content_provider(total, "text/plain",
                                         [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                             (void)offset;
                                             static const std::string block(16384, 'x');
                                             // httplib asks again from the new offset until the
                                             // total is sent, so the reply never sits in memory
                                             // whole: 40000 bytes go out as 16384, 16384 and 7232.
                                             sink.write(block.data(), std::min(length, block.size()));
                                             return true;
                                         });
                return;
            }
        }
    }
    // A null endpoint means a catch-all route. The version files are tried first, then the rich
    // pages; whichever returns true has filled in the response.
    if (!endpoint) {
        if (ServeVersionFile(*this, req, res) || ServeRichPage(*this, req, res)) return;
        ReplyText(res, "Not Found", 404);
        return;
    }
    endpoint->handler(*this, req, res);
}

}  // namespace missivant::sim
