// Speed of receiving: the receive thread fetches 10,000 incoming messages from
// the local service simulator (plain HTTP on 127.0.0.1) in pages and stores each
// in the Inbox file through the inbox manager. Reports messages per second
// (counter "messages_per_second") and the process's peak memory (counter
// "peak_rss_kib", getrusage ru_maxrss), and prints the peak once more at the end.
//
//   build/bench/InboxReceiveBench [--benchmark_filter=/500]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to keep the profile on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "gateway/InboxManager.h"
#include "gateway/ReceiveThread.h"
#include "gateway/TransferEnvironment.h"
#include "storage/InboxFile.h"
#include "storage/SettingsFile.h"
#include "tools/service-sim/ServiceSimulator.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 10000;

long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        path_ = root / ("missivant-inbox-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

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

    std::int64_t received = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDir profile;
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(profile.str());
        settings.SetUsername(options.user);
        settings.SetPassword(options.password);
        settings.SetLastInboxMessageID(1);
        auto inbox = std::make_unique<CInboxManager>();
        inbox->SetFolder(profile.str());
        if (!inbox->Open(CInboxFile::kFileName)) {
            state.SkipWithError("the inbox file did not open");
            break;
        }
        state.ResumeTiming();

        ReceiveInboxThreadProc(inbox.get());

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
}

BENCHMARK(InboxReceive)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace missivant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory (ru_maxrss): %ld KiB\n", missivant::PeakRssKib());
    return 0;
}
