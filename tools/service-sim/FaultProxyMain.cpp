// fault-proxy: the fault proxy of the tests (FaultProxy.h) as a program, for
// trying the program by hand on a poor network. See --help.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/service-sim/FaultProxy.h"

namespace {

const char* const kHelp =
    R"(fault-proxy - an HTTP relay on 127.0.0.1 that breaks the requests it is told to.

Usage: fault-proxy --port N --upstream N [--path PATH]

  --port N       the port to listen on (0 picks a free port)
  --upstream N   the simulator's plain HTTP port on 127.0.0.1
  --path PATH    break only requests to this path (default: the send call,
                 /eapi/submission/send_sms/2/2.0); other requests pass

Then one line on standard input per fault, applied to the next request to the path:

  cut N      the reply's first N bytes, then the connection closes
  500        a 500 in place of the service's reply (the service took the post)
  garbled    status 200 with a body that is no reply of the service
  short      a body shorter than its Content-Length
  delay MS   wait MS milliseconds, then relay
  hold       keep the reply back until the client gives up

Refused connections: stop the proxy (Ctrl+D or Ctrl+C).
)";

}  // namespace

// Reads the options, starts the proxy, then turns each line of standard input into a queued step
// until the input ends. Exit codes: 0 after help or a normal end, 2 for bad options, 1 when the
// proxy can't start.
int main(int argc, char** argv) {
    int port = 0;
    int upstream = 0;
    std::string path = "/eapi/submission/send_sms/2/2.0";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // Every option but help takes a value, so a last argument without one is rejected before
        // its name is even looked at.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "fault-proxy: bad option %s (see --help)\n", arg.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--port") {
            port = std::atoi(value.c_str());
        } else if (arg == "--upstream") {
            upstream = std::atoi(value.c_str());
        } else if (arg == "--path") {
            path = value;
        } else {
            std::fprintf(stderr, "fault-proxy: bad option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    // atoi gives 0 for text that is no number, so a missing and an unreadable value both end here.
    if (upstream <= 0) {
        std::fputs("fault-proxy: --upstream is needed (see --help)\n", stderr);
        return 2;
    }
    using missivant::sim::FaultProxy;
    FaultProxy proxy;
    if (!proxy.Start(upstream, path, port)) {
        std::fputs("fault-proxy: cannot listen\n", stderr);
        return 1;
    }
    // Port() is printed rather than the option, since with 0 only the proxy knows the real number.
    std::printf("fault-proxy: http://127.0.0.1:%d -> 127.0.0.1:%d\n", proxy.Port(), upstream);
    // Output to a pipe or file is buffered, so without the flush a script waiting for this line
    // could hang.
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string word;
        long number = 0;
        // The fault name is read as text, so "500" is a word and not the number. When no number
        // follows, extraction leaves 0: "cut" alone sends none of the reply, and "delay" alone
        // doesn't wait.
        words >> word >> number;
        FaultProxy::Step step;
        if (word == "cut") {
            // The fields are fault, bytes, delayMs: "cut 12" gives 12 bytes and no delay, and the
            // default of 40 bytes is not used here.
            step = {FaultProxy::Fault::CutReply, static_cast<std::size_t>(number), 0};
        } else if (word == "500") {
            step.fault = FaultProxy::Fault::ServerError;
        } else if (word == "garbled") {
            step.fault = FaultProxy::Fault::GarbledBody;
        } else if (word == "short") {
            step.fault = FaultProxy::Fault::ShortBody;
        } else if (word == "delay") {
            step = {FaultProxy::Fault::Delay, 0, static_cast<int>(number)};
        } else if (word == "hold") {
            step.fault = FaultProxy::Fault::Hold;
        } else {
            // Blank lines are skipped silently; an unknown word is reported and queues nothing, so
            // the session goes on.
            if (!word.empty()) std::fprintf(stderr, "fault-proxy: unknown fault %s\n", word.c_str());
            continue;
        }
        proxy.Push(step);
        // The proxy thread may take the step before this count is read, so 0 waiting is possible
        // right after a push.
        std::printf("queued: %s (%zu waiting; %d forwarded so far)\n", line.c_str(), proxy.PendingSteps(),
                    proxy.Forwarded());
        std::fflush(stdout);
    }
    // End of input also drops steps still queued, and a delayed or held request is woken and ends
    // without a reply.
    proxy.Stop();
    return 0;
}
