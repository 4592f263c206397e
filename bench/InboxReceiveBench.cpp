// Speed of receiving: the receive thread fetches 10,000 incoming messages from
// the local service simulator (plain HTTP on 127.0.0.1) in pages and stores each
// in the Inbox file through the inbox manager. Reports messages per second
// (counter "messages_per_second") and the process's peak memory (counter
// "peak_rss_kib", getrusage ru_maxrss), and prints the peak once more at the end.
// Side by side in each iteration, the same pages are fetched with libcurl alone
// (same form bodies, a new handle per page, nothing stored): counter "raw_fetch_ms"
// and "ratio_to_raw_fetch" = receive time / raw fetch time.
//
//   build/bench/InboxReceiveBench [--benchmark_filter=/500]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to keep the profile on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "gateway/InboxManager.h"
#include "gateway/ReceiveThread.h"
#include "gateway/ServiceForms.h"
#include "gateway/TransferEnvironment.h"
#include "storage/InboxFile.h"
#include "storage/SettingsFile.h"
#include "tools/service-sim/ServiceSimulator.h"

namespace missivant {
namespace {

using bench::BenchDir;
using bench::PeakRssKib;

namespace fs = std::filesystem;

constexpr int kMessages = 10000;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Fetches every page from `from` on with libcurl alone; returns the messages read,
// -1 on a failure.
long RawFetch(int port, const std::string& user, const std::string& password, int from) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + kGetInboxPath;
    long messages = 0;
    for (int page = 0; page < 1000; ++page) {
        const std::string body = BuildInboxBody(user, password, from);
        std::string reply;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) return -1;
        // "0|ok|count" then one line per message, its id first.
        const std::size_t headerEnd = reply.find('\n');
        if (headerEnd == std::string::npos) return -1;
        const std::size_t countAt = reply.rfind('|', headerEnd);
        const int count = countAt == std::string::npos ? 0 : std::atoi(reply.c_str() + countAt + 1);
        if (count <= 0) return messages;
        std::size_t lines = 0;
        std::size_t lastLine = std::string::npos;
        for (std::size_t at = headerEnd + 1; at < reply.size();) {
            const std::size_t end = reply.find('\n', at);
            if (end == std::string::npos) break;
            if (end > at) {
                ++lines;
                lastLine = at;
            }
            at = end + 1;
        }
        if (lines == 0) return messages;
        messages += static_cast<long>(lines);
        from = std::atoi(reply.c_str() + lastLine);
    }
    return messages;
}

void InboxReceive(benchmark::State& state) {
    sim::SimOptions options;
    options.user = "bench-user";
    options.password = "bench-password";
    options.inboxPageSize = static_cast<std::size_t>(state.range(0));
    sim::ServiceSimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        state.SkipWithError(("the simulator did not start: " + error).c_str());
        return;
    }
    // Message 1 counts as received already; 10,000 new ones follow it.
    for (int i = 0; i <= kMessages; ++i) {
        sim::InboxMessage m;
        m.sender = "4477009" + std::to_string(10000 + i % 90000);
        m.text = "Reply number " + std::to_string(i) + ": see you at the usual place at ten";
        m.time = "2025-06-15 10:00:00";
        m.receiver = "447700900999";
        simulator.Account().AddInboxMessage(m);
    }
    CTransferEnvironment environment;
    environment.connectionSettings = [&simulator] {
        CInternetSettings settings;
        settings.accessType = kAccessDirect;
        settings.host = "127.0.0.1";
        settings.port = -1;
        settings.portMap = simulator.PortMap();
        return settings;
    };
    SetTransferEnvironment(environment);

    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{};
    Clock::duration receiveTime{};
    std::int64_t received = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto rawStart = Clock::now();
        const long raw = RawFetch(simulator.Port(kMessageApiPort), options.user, options.password, 1);
        rawTime += Clock::now() - rawStart;
        if (raw != kMessages) {
            state.SkipWithError("the raw fetch did not read every message");
            break;
        }
        BenchDir profile{"missivant-inbox-bench-"};
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(profile.str());
        settings.SetUsername(options.user);
        settings.SetPassword(options.password);
        settings.SetLastInboxMessageID(1);
        // A profile used before has its service port chosen: no connection probe, which is
        // not part of receiving, runs before the paging.
        settings.SetIdealPortNo(80);
        auto inbox = std::make_unique<CInboxManager>();
        inbox->SetFolder(profile.str());
        if (!inbox->Open(CInboxFile::kFileName)) {
            state.SkipWithError("the inbox file did not open");
            break;
        }
        state.ResumeTiming();

        const auto receiveStart = Clock::now();
        ReceiveInboxThreadProc(inbox.get());
        receiveTime += Clock::now() - receiveStart;

        state.PauseTiming();
        if (settings.GetLastInboxMessageID() != kMessages + 1 || inbox->GetNewMessageCount() != kMessages) {
            state.SkipWithError("not every message was received");
            break;
        }
        received += kMessages;
        inbox.reset();
        state.ResumeTiming();
    }
    SetTransferEnvironment(CTransferEnvironment());
    GetSettingsFile().Clear(true);
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    state.counters["peak_rss_kib"] = static_cast<double>(PeakRssKib());
    const double iterations = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    const double rawMs = std::chrono::duration<double, std::milli>(rawTime).count() / iterations;
    const double receiveMs = std::chrono::duration<double, std::milli>(receiveTime).count() / iterations;
    state.counters["raw_fetch_ms"] = rawMs;
    state.counters["receive_ms"] = receiveMs;
    state.counters["ratio_to_raw_fetch"] = rawMs > 0 ? receiveMs / rawMs : 0;
}

BENCHMARK(InboxReceive)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace missivant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory (ru_maxrss): %ld KiB\n", missivant::bench::PeakRssKib());
    return 0;
}
