// The read report of a sent Lumi-card message with 10,000 recipients:
//  - ReadBatchOnly: reading the 10,000-entry batch file alone;
//  - ReportRows: the report as the dialog builds it from a 10,000-row batch summary
//    fetched once from the simulator: the batch file read, one row per recipient,
//    read events applied and the chart's percentages. Prints "ratio_to_batch_read".
//  - FetchAndReport: the same with the summary fetched from the simulator each time
//    (HTTP and parsing included), with its ratio too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "platform/TextCodec.h"
#include "richpages/LumicardWorkers.h"
#include "richpages/ReadReport.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using bench::BenchDir;
using Clock = std::chrono::steady_clock;

// Batch entries and read events are both made from this count, and ReportRows compares the loaded
// events with it. The numbers run from "61401000000" to "61401009999", so the appended part keeps
// seven digits and no two recipients share a number.
constexpr int kRecipients = 10000;
// The stored batch, its read events and each request block carry this id together with kSequence;
// they have to agree for a fetch to find the rows.
constexpr std::int32_t kRichId = 7000;
constexpr int kSequence = 1;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Overrides the service URL alone. The service context is handed a pointer to this object, so it
// has to outlive the fetches; ReportSetup keeps it as a member.
class Address final : public DefaultServiceContextSource {
public:
    std::string GetServiceUrlOverride() const override { return url; }
    std::string url;
};

struct ReportSetup {
    BenchDir dir;
    // The same user and password appear again in Block(), so a change here needs one there.
    sim::ServiceSimulator simulator{[] {
        sim::SimOptions o;
        o.user = "bench";
        o.password = "bench-pw";
        return o;
    }()};
    Address address;
    std::string name = MakeBatchFileName("msg_1");
    std::map<std::uint32_t, CRMEventItem> events;

    ReportSetup() {
        simulator.Start();
        address.url = std::string("http://127.0.0.1:").append(std::to_string(simulator.HttpPort()));
        GetServiceContext().SetSource(&address);
        CBatchFile file;
        file.Open(dir.str(), name);
        std::vector<std::string> numbers;
        for (int i = 0; i < kRecipients; ++i) {
            CBatchEntryW e;
            const std::string number = std::string("6140").append(std::to_string(1000000 + i));
            e.number = Utf16FromUtf8(number);
            e.text = u"Our new page is here";
            file.AddEntryW(e);
            numbers.push_back(number);
        }
        // Closed before any report reads the batch back by folder and name.
        file.Close();
        simulator.RichMessages().StoreBatch({kRichId, 1, kSequence, "bench"});
        // The summary lists every recipient: 10,000 rows.
        for (int i = 0; i < kRecipients; ++i)
            simulator.RichMessages().AddRead(
                kRichId, kSequence, {numbers[static_cast<std::size_t>(i)], "2026-02-03 04:05:06", 1});
        auto block = Block();
        // On a failed fetch the map stays empty, which ReportRows detects by its size.
        if (FetchLumicardReport(*block) == 1) events = std::move(block->events);
    }

    // Gives a new block for each fetch, since the events and the error text are returned in it.
    // The entry for 443 is set after the whole map is assigned, as the assignment would overwrite
    // it, and leads that port to the simulator's plain HTTP port.
    std::shared_ptr<ReportBlock> Block() {
        auto b = std::make_shared<ReportBlock>();
        b->account = {"bench", "bench-pw", 1};
        b->connection.accessType = kAccessDirect;
        b->connection.plainHttpOnly = true;
        b->connection.portMap = simulator.PortMap();
        b->connection.portMap[443] = simulator.HttpPort();
        b->batch.richMessageID = kRichId;
        b->batch.sequenceNo = kSequence;
        b->hasBatch = true;
        return b;
    }
};

// Built on the first call and shared by the three benchmarks. Each calls it ahead of its loop, so
// writing the batch and starting the simulator stay out of the timings.
ReportSetup& Setup() {
    static ReportSetup setup;
    return setup;
}

// Mean seconds for one read of the batch file; rounds must be above zero. Summing the sizes gives
// the reads a result that DoNotOptimize keeps alive.
double ReadBatchSeconds(ReportSetup& s, int rounds) {
    const auto a = Clock::now();
    std::size_t n = 0;
    for (int i = 0; i < rounds; ++i) n += ReadBatchRecipients(s.dir.str(), s.name).size();
    benchmark::DoNotOptimize(n);
    return Seconds(a, Clock::now()) / rounds;
}

// Two batch reads are part of every report, so its ratio to a single read starts near 2: with a 4
// ms read and a 10 ms report it is 2.5.
ReadReportChart BuildReport(ReportSetup& s, const std::map<std::uint32_t, CRMEventItem>& events) {
    const std::vector<std::string> numbers = ReadBatchRecipients(s.dir.str(), s.name);
    std::vector<ReadReportRow> rows = BuildReadReportRows(numbers, nullptr);
    // The dialog reads the batch file again when it applies a report.
    const std::vector<std::string> again = ReadBatchRecipients(s.dir.str(), s.name);
    return MakeReadReportChart(ApplyReadEvents(rows, again, events));
}

void ReadBatchOnly(benchmark::State& state) {
    ReportSetup& s = Setup();
    for (auto _ : state) benchmark::DoNotOptimize(ReadBatchRecipients(s.dir.str(), s.name));
}
BENCHMARK(ReadBatchOnly)->Unit(benchmark::kMillisecond);

void ReportRows(benchmark::State& state) {
    ReportSetup& s = Setup();
    if (s.events.size() != static_cast<std::size_t>(kRecipients)) {
        state.SkipWithError("the simulator's summary did not load");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        const ReadReportChart chart = BuildReport(s, s.events);
        total += Seconds(a, Clock::now());
        // Every recipient has a read event, so 10,000 of 10,000 must give exactly this text. The
        // check comes after the clock is read and does not count towards the total.
        if (chart.readText != "100.00% Read") state.SkipWithError(chart.readText.c_str());
    }
    const double report = total / static_cast<double>(state.iterations());
    // Measured after the loop, so these five reads add nothing to the benchmark's own time.
    const double read = ReadBatchSeconds(s, 5);
    state.counters["ms_batch_read"] = read * 1000;
    state.counters["ms_report"] = report * 1000;
    state.counters["ratio_to_batch_read"] = report / read;
}
BENCHMARK(ReportRows)->Unit(benchmark::kMillisecond);

void FetchAndReport(benchmark::State& state) {
    ReportSetup& s = Setup();
    double total = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        auto block = s.Block();
        if (FetchLumicardReport(*block) != 1) {
            state.SkipWithError(block->errorText.c_str());
            return;
        }
        benchmark::DoNotOptimize(BuildReport(s, block->events));
        // Covers building the block, the fetch and the report, so the gap between this mean and
        // that of ReportRows is roughly the cost of HTTP and parsing.
        total += Seconds(a, Clock::now());
    }
    const double report = total / static_cast<double>(state.iterations());
    const double read = ReadBatchSeconds(s, 5);
    state.counters["ms_fetch_and_report"] = report * 1000;
    state.counters["ratio_to_batch_read"] = report / read;
}
BENCHMARK(FetchAndReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
