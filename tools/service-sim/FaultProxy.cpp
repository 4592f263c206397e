#include "tools/service-sim/FaultProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/service-sim/RawReplyServer.h"

namespace missivant::sim {

namespace {

// How long one read may wait for the next bytes of a request or reply.
constexpr int kIoWaitMs = 10000;

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// A socket bound to `port` of 127.0.0.1 (0: a free one); listening when asked.
int BoundSocket(bool listening, int& port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    // A fixed port may still have old connections in TIME_WAIT from an earlier run, which would
    // make bind fail. A free port picked by the kernel has no such trouble.
    if (port != 0) {
        const int one = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    sockaddr_in addr = Loopback(port);
    socklen_t len = sizeof addr;
    // getsockname writes the real address back into addr, which is how a request for port 0 learns
    // the number the kernel chose.
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listening && listen(s, 16) != 0) ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return s;
}

// The length a message announces in its head (0 when none), and where its body starts.
bool HeadLength(const std::string& bytes, std::size_t& bodyStart, std::size_t& contentLength) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    bodyStart = end + 4;
    // Keeps the last header line's own line break but not the blank line, so a Content-Length in
    // the body is never found.
    std::string head = bytes.substr(0, end + 2);
    // Header names may come in any case. Only this copy is lowered, and the cast matters because
    // tolower is undefined for negative char values.
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = head.find("\r\ncontent-length:");
    // 17 is the length of the search text, line break and colon included. strtoul skips the blank
    // and stops at the line end, so "Content-Length: 21" gives 21.
    contentLength =
        at == std::string::npos ? 0 : static_cast<std::size_t>(std::strtoul(head.c_str() + at + 17, nullptr, 10));
    return true;
}

// Reads one whole message (head and announced body); with `untilClose`, a message
// that announces no length runs to the end of the connection.
std::string ReadMessage(int socket, bool untilClose) {
    std::string bytes;
    char buffer[8192];
    std::size_t bodyStart = 0, length = 0;
    bool headRead = false;
    for (;;) {
        if (!headRead) headRead = HeadLength(bytes, bodyStart, length);
        // With a body starting at 100 and a length of 21, reading stops once 121 bytes are in. A
        // length of 0 ends a request at its head, but a reply read with `untilClose` goes on to
        // the close.
        if (headRead && bytes.size() >= bodyStart + length && (length > 0 || !untilClose)) break;
        pollfd fd = {socket, POLLIN, 0};
        // A timeout or error also ends the message, so callers may get a partial or empty string.
        if (poll(&fd, 1, kIoWaitMs) <= 0) break;
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE could end the process.
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// "POST /a/b?x=1 HTTP/1.1" gives "/a/b": the query is left out of the comparison with the fault
// path.
std::string RequestPath(const std::string& request) {
    const auto space = request.find(' ');
    if (space == std::string::npos) return {};
    const auto end = request.find_first_of(" ?", space + 1);
    return request.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
}

// Opens a new upstream connection per request. An empty result means no socket, no connection or
// no reply; the caller can't tell which.
std::string Relay(int upstreamPort, const std::string& request) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return {};
    sockaddr_in addr = Loopback(upstreamPort);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        SendAll(s, request);
        reply = ReadMessage(s, true);
    }
    close(s);
    return reply;
}

}  // namespace

FaultProxy::~FaultProxy() {
    Stop();
}

bool FaultProxy::Start(int upstreamPort, std::string faultPath, int port) {
    upstreamPort_ = upstreamPort;
    faultPath_ = std::move(faultPath);
    port_ = port;
    refusingPort_ = 0;
    listener_ = BoundSocket(true, port_);
    // Binding without listening keeps the port reserved, so connections to it are refused.
    refusing_ = BoundSocket(false, refusingPort_);
    int pipeFds[2];
    if (listener_ < 0 || refusing_ < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        Stop();
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Started last, because the thread reads the descriptors set above.
    thread_ = std::thread([this] { Run(); });
    return true;
}

void FaultProxy::Stop() {
    // Joining comes before closing, or the thread could poll a closed or reused descriptor. A
    // relay under way is not interrupted, so the join may wait for it.
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
        thread_.join();
    }
    for (int* fd : {&listener_, &refusing_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void FaultProxy::Push(Step step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(step);
}

std::size_t FaultProxy::PendingSteps() const {
    std::lock_guard lock(mutex_);
    return steps_.size();
}

bool FaultProxy::Wait(int ms) {
    // The pipe serves as an interruptible sleep: Wait and the hold loop poll it without reading
    // the byte, so it stays readable for later polls.
    pollfd fd = {wakeRead_, POLLIN, 0};
    return poll(&fd, 1, ms) == 0;
}

void FaultProxy::Run() {
    ServeUntilWoken(listener_, wakeRead_, [this](int client) { Serve(client); });
}

void FaultProxy::Serve(int client) {
    const std::string request = ReadMessage(client, false);
    Step step;
    // Requests to other paths leave the queue alone. The lock covers only the pop, so Push never
    // waits for a relay.
    if (faultPath_.empty() || RequestPath(request) == faultPath_) {
        std::lock_guard lock(mutex_);
        if (!steps_.empty()) {
            step = steps_.front();
            steps_.pop_front();
        }
    }
    // A stop during the delay returns before the relay, so the request never goes upstream.
    if (step.fault == Fault::Delay && !Wait(step.delayMs)) return;
    const std::string reply = Relay(upstreamPort_, request);
    ++forwarded_;
    std::size_t bodyStart = 0, length = 0;
    const bool whole = HeadLength(reply, bodyStart, length);
    switch (step.fault) {
        case Fault::None:
        case Fault::Delay:
            SendAll(client, reply);
            break;
        case Fault::CutReply:
            // substr clamps, so a count beyond the reply's end sends all of it.
            SendAll(client, reply.substr(0, step.bytes));
            break;
        case Fault::ServerError:
            SendAll(client,
                    "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
                    "Connection: close\r\n\r\nInternal Server Error");
            break;
        case Fault::GarbledBody: {
            const std::string body = "\x1b\x7f~#garbled reply#~\x01";
            // The length matches the body, so only the content is wrong, not the framing.
            SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            break;
        }
        case Fault::ShortBody: {
            const std::string body = whole ? reply.substr(bodyStart, length) : std::string();
            // A 100-byte body is announced as 120 and 50 bytes are sent. An empty one is announced
            // as 20 with nothing following.
            SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body.size() + 20) + "\r\nConnection: close\r\n\r\n" +
                                body.substr(0, body.size() / 2));
            break;
        }
        case Fault::Hold: {
            ++held_;
            // Until the client closes its end (it gave up) or the proxy stops.
            for (;;) {
                pollfd fds[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                if (fds[1].revents) break;
                char byte;
                // Further bytes from the client are read and dropped, or poll would keep returning
                // at once; 0 means it closed.
                if (fds[0].revents && recv(client, &byte, 1, 0) <= 0) break;
            }
            break;
        }
    }
    shutdown(client, SHUT_RDWR);
}

}  // namespace missivant::sim
