// Cost of an idle tick of the main frame's timer (nothing due, nothing waiting):
// the goal is well under 50 µs, since the tick runs every 500 ms on the UI
// thread. The box managers are opened on an empty profile in a temporary folder.
//
//   build/bench/FrameTickBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "shell/EventManager.h"
#include "shell/FrameTick.h"
#include "shell/RunPattern.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

class OnlineHost : public IFrameTickHost {
public:
    bool IsOnline() override { return true; }
};

void BM_IdleTick(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("missivant-tick-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    GetSettingsFile().SetDataFolder(dir.string());
    {
        COutboxManager outbox;
        CSentboxManager sent;
        CInboxManager inbox;
        outbox.SetFolder(dir.string());
        sent.SetFolder(dir.string());
        inbox.SetFolder(dir.string());
        outbox.SetSentboxManager(&sent);
        if (!outbox.Open(COutboxFile::kFileName) || !sent.Open(CSentboxFile::kFileName) ||
            !inbox.Open(CInboxFile::kFileName)) {
            state.SkipWithError("the box files could not be opened");
        } else {
            CEventManager events;
            CRunPattern schedule;
            schedule.SetUpReceiveSchedule();
            schedule.Stop();  // nothing due
            OnlineHost host;
            CFrameTick tick(outbox, sent, inbox, events, schedule, host);
            for (auto _ : state) tick.Tick();
        }
        outbox.Close();
        sent.Close();
        inbox.Close();
    }
    GetSettingsFile().Clear(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
