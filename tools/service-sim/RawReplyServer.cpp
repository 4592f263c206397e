/*
 * Accepts TCP connections on a background thread, records what each client sends and answers with
 * preset bytes. Start opens the listener and a wake pipe and then launches the thread, which
 * handles one connection at a time through ServeUntilWoken and Serve. Stop writes to the pipe,
 * joins the thread and closes the descriptors. The mutex guards the reply and the recorded
 * requests, which other threads set and read meanwhile.
 */
#include "tools/service-sim/RawReplyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace missivant::sim {

namespace {

// Content-Length of a request head; 0 when none.
std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // does not count. The pattern is 17 characters long, and strtoul skips the spaces after it.
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
}

}  // namespace

RawReplyServer::~RawReplyServer() {
    Stop();
}

bool RawReplyServer::Start(const std::string& address, int port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    const int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    // With port 0 the kernel picks the port, so the real one is read back.
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    thread_ = std::thread([this] { Run(); });
    return true;
}

void RawReplyServer::Stop() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
        // The thread must end before the descriptors are closed, since it still polls them.
        thread_.join();
    }
    for (int* fd : {&listener_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void RawReplyServer::SetReply(std::string bytes) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(bytes);
}

std::vector<std::string> RawReplyServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ServeUntilWoken(int listener, int wake, const std::function<void(int)>& serve) {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is looked at first, so a stop wins over waiting connections.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                serve(client);
                close(client);
            }
        }
    }
}

void RawReplyServer::Run() {
    ServeUntilWoken(listener_, wakeRead_, [this](int client) { Serve(client); });
}

void RawReplyServer::Serve(int client) {
    std::string request;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (wanted == std::string::npos || request.size() < wanted) {
        pollfd fd = {client, POLLIN, 0};
        // Two seconds of silence end the reading; whatever has arrived is still recorded and
        // answered.
        if (poll(&fd, 1, 2000) <= 0) break;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
        if (wanted == std::string::npos) {
            const auto end = request.find("\r\n\r\n");
            // With the blank line at offset 60 and a Content-Length of 5, wanted is 60 + 4 + 5 =
            // 69 bytes.
            if (end != std::string::npos) wanted = end + 4 + ContentLength(request.substr(0, end + 2));
        }
    }
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // Requests().
        requests_.push_back(request);
        reply = reply_;
    }
    std::size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection fail instead of raising SIGPIPE, which
        // would end the process.
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(client, SHUT_WR);
}

}  // namespace missivant::sim
