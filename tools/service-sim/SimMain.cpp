// service-sim: the local service simulator as a program, for trying Missivant
// without a service account. See --help.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/TestCertificates.h"

namespace {

using missivant::sim::CertificateFiles;
using missivant::sim::ServiceSimulator;
using missivant::sim::SimListener;
using missivant::sim::SimOptions;

// The defaults named in this text are set elsewhere, in main and in SimOptions, so a change of one
// needs a change of the other.
const char* const kHelp =
    R"(service-sim - a local stand-in for the SMS messaging service, for demos and tests.

It listens on 127.0.0.1 and answers the service's form calls (/eapi/...,
/login_session.mc), its REST calls (/v1/messages, the country list) and its
XML-RPC call (/xmlrpc/1.0) from a small in-memory account.

Usage: service-sim [options]

  --http-port N     plain HTTP port (default 18080; 0 picks a free port)
  --https-port N    also serve HTTPS on port N (0 picks a free port)
  --cert FILE       certificate (PEM) of the HTTPS port
  --key FILE        its private key (PEM); without --cert/--key a test
                    authority and a certificate for localhost/127.0.0.1 are
                    made with the openssl command, and the authority's file
                    is printed so the program can be told to trust it
  --user NAME       user name of the account (default "demo")
  --password TEXT   its password (default "demo-password"); or set
                    SERVICE_SIM_PASSWORD in the environment instead
  --credits N       starting credit balance (default 100)
  --seed-inbox N    start with N incoming messages waiting in the inbox
  --auto-reply      every recipient of an accepted send replies to it
  --quiet           do not print one line per request
  --help            this text

Demo:

  service-sim --http-port 18080 &
  MISSIVANT_SERVICE_URL=http://127.0.0.1:18080 missivant

then sign on as "demo" with the password "demo-password".

Repeated sends are charged once, as by the service: every send carries a
duplicate-stop number (stop_dup_id, the program's message id). For each number
whose send it accepted, the simulator keeps the reply it gave, in memory, for
24 hours; a send repeating a kept number gets that same reply and is neither
charged nor sent again. Refused sends are not kept. Nothing is kept across a
restart of the simulator. With --seed-inbox
and --auto-reply the first Send/Receive brings messages into the Inbox, and
every message sent gets a reply. scripts/run.sh does
this by itself when MISSIVANT_SERVICE_URL is not set. Every request of the
program then goes to the simulator, whatever port or scheme it asks for.
The simulator runs until it is interrupted (Ctrl+C).
)";

// Accepts a decimal number from 0 to 65535 with nothing after it, so "80x" is refused. `port` is
// written only on success. The --seed-inbox option uses it too, for its count.
bool ReadPort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

// `count` incoming messages for the demo, from a few senders.
std::vector<missivant::sim::InboxMessage> DemoInbox(int count) {
    // Senders and texts are picked with the same index, so they repeat as fixed pairs: message 3
    // has the sender and text of message 0.
    static const char* const kSenders[] = {"447700900123", "447700900456", "27821234567"};
    static const char* const kTexts[] = {"Hello from the demo service!", "Are we still meeting at 3pm?",
                                         "Your parcel has been delivered."};
    std::vector<missivant::sim::InboxMessage> messages;
    for (int i = 0; i < count; ++i) {
        missivant::sim::InboxMessage m;
        m.sender = kSenders[i % 3];
        m.text = kTexts[i % 3];
        m.time = missivant::sim::SimAccount::NowText();
        messages.push_back(m);
    }
    return messages;
}

}  // namespace

// Reads the options, prepares certificates if HTTPS needs them, starts the simulator and then
// sleeps until a signal comes. The exit code is 0 after --help or a normal end, 1 when the
// certificate or the start fails, and 2 for a bad option.
int main(int argc, char** argv) {
    SimOptions options;
    int httpPort = 18080;
    // Negative means no HTTPS at all; 0 cannot serve for that, because it asks for a free port.
    int httpsPort = -1;
    int seed = 0;
    bool quiet = false;
    // Read before the arguments, so that --password wins over the environment. An empty variable
    // counts as unset.
    if (const char* password = std::getenv("SERVICE_SIM_PASSWORD"); password && *password)
        options.password = password;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value and moves `i` past it; false when the
        // command line ends first. The conditions below test the option's name before calling it,
        // so an argument is consumed only for the option that matched.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--http-port" && value(v) && ReadPort(v, httpPort)) {
        } else if (arg == "--https-port" && value(v) && ReadPort(v, httpsPort)) {
        } else if (arg == "--cert" && value(v)) {
            options.certFile = v;
        } else if (arg == "--key" && value(v)) {
            options.keyFile = v;
        } else if (arg == "--user" && value(v)) {
            options.user = v;
        } else if (arg == "--password" && value(v)) {
            options.password = v;
        } else if (arg == "--credits" && value(v)) {
            // strtod gets no end pointer, so text that is no number counts as 0 credits.
            options.credits = std::strtod(v, nullptr);
        } else if (arg == "--seed-inbox" && value(v) && ReadPort(v, seed) && seed <= 1000) {
        } else if (arg == "--auto-reply") {
            options.autoReplyText = missivant::sim::kDemoReplyText;
        } else {
            // Also reached by a known option whose value is missing or out of range, since its
            // condition fails and no later name matches: "--seed-inbox 2000" ends here.
            std::fprintf(stderr, "service-sim: bad option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }

    std::filesystem::path certFolder;
    // One file without the other is of no use, so if either is missing both are replaced by a
    // generated pair.
    if (httpsPort >= 0 && (options.certFile.empty() || options.keyFile.empty())) {
        // A writable array, because mkdtemp replaces the X characters in place and returns a
        // pointer to this same buffer.
        char pattern[] = "/tmp/service-sim-XXXXXX";
        const char* folder = mkdtemp(pattern);
        CertificateFiles files;
        if (!folder || !missivant::sim::MakeLocalhostCertificates(folder, files)) {
            std::fprintf(stderr, "service-sim: cannot make a certificate (is openssl installed?)\n");
            return 1;
        }
        // Set only for a folder made here; the clean-up at the end relies on that and leaves files
        // given with --cert and --key alone.
        certFolder = folder;
        options.certFile = files.serverCert.string();
        options.keyFile = files.serverKey.string();
        std::printf("test authority: %s\n", files.caCert.c_str());
    }
    options.firstInboxId = missivant::sim::kDemoFirstInboxId;
    options.seedInbox = DemoInbox(seed);
    options.listeners.push_back(SimListener{80, false, httpPort});
    if (httpsPort >= 0) options.listeners.push_back(SimListener{443, true, httpsPort});
    // Request lines go to stderr, which keeps stdout for the authority's path and the addresses.
    if (!quiet) options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

    // SIGINT and SIGTERM end the program through sigwait below.
    sigset_t signals;
    // The signals must be blocked before the simulator starts: threads inherit the mask of the
    // thread that creates them. A thread with the signals unblocked could receive one and have its
    // default action end the process before the clean-up below.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ServiceSimulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "service-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("service-sim: account \"%s\", %g credits\n", options.user.c_str(), options.credits);
    // The ports are asked from the simulator rather than taken from the options, because a
    // requested 0 becomes a real port only once it listens.
    if (sim.HttpPort()) std::printf("http:  http://127.0.0.1:%d\n", sim.HttpPort());
    if (sim.HttpsPort()) std::printf("https: https://127.0.0.1:%d\n", sim.HttpsPort());
    // Output to a pipe or file is buffered, and the program now waits for an unknown time; without
    // the flush a script would not see the addresses.
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    sim.Stop();
    if (!certFolder.empty()) {
        // The error code overload keeps a failed removal from throwing, so it does not change the
        // exit code.
        std::error_code ec;
        std::filesystem::remove_all(certFolder, ec);
    }
    return 0;
}
