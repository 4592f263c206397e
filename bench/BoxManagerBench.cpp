// Speed and memory of the box managers on large folders, each path at 10,000 to
// 80,000 records so that its growth shows (Google Benchmark fits it: the "_BigO"
// and "_RMS" lines):
//   OutboxOpen/N     COutboxManager::Open of N queued rows (queue rebuilt, options derived)
//   InboxOpen/N      CInboxManager::Open of N rows (recount)
//   DeleteOne/N      CInboxManager::DeleteMessages of one id in an Inbox of N rows
//   RulesRun/N       CInboxManager::ApplyRules: an add-to-group rule over N messages
//                    from N known senders (contacts file of N contacts)
//   QueueMemory/N    heap held by the send queue and by the status index after opening
//                    N queued Outbox rows and N Sent Items rows awaiting their report
//                    (counters "queue_bytes_per_row", "index_bytes_per_row", "queue_mib",
//                    "peak_rss_kib"; the 100,000-row case is the one to compare with 30 MiB)
//
//   build-bench/bench/BoxManagerBench [--benchmark_filter=RulesRun]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to keep the files on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/BoxFixtures.h"
#include "contacts/ContactStores.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "storage/ContactEntry.h"
#include "storage/ContactsFile.h"
#include "storage/GroupEntry.h"
#include "storage/GroupEntryFile.h"
#include "storage/GroupsFile.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

using bench::BenchDir;
using bench::BoxSender;
using bench::PeakRssKib;

namespace fs = std::filesystem;

constexpr std::int64_t kNow = bench::kBoxNow;
// Ties together the group record, the rule's target and the name of the members file that RulesRun
// checks.
constexpr std::uint32_t kGroupId = 12;

// The figure covers the whole process, so only the difference between two readings tells what was
// allocated in between.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Settings that no open has to save.
void PrepareSettings(const BenchDir& dir) {
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    settings.SetDataFolder(dir.str());
    // The fixture's ids start at 1001 and stay far below this, so opening the Inbox meets no id
    // higher than the stored one.
    settings.SetLastInboxMessageID(INT_MAX);
    settings.SetConcatenationEnabled(1);
    settings.SetConcatenationMaxParts(3);
    settings.SetCountryCode("44");
}

// Gives contact i the same BoxSender(i) number as Inbox row i, which makes every sender a known
// contact. The group is written without members; adding them is the work that RulesRun measures.
void WriteContactsAndGroup(const BenchDir& dir, int contacts) {
    CContactsFile file;
    file.Open(dir.str(), CContactsFile::kFileName);
    for (int i = 1; i <= contacts; ++i) {
        CContactEntry entry;
        entry.SetMobileNumber(BoxSender(i));
        entry.SetDisplayName("Contact " + std::to_string(i));
        entry.UpdateContactID();
        file.AddContact(entry);
    }
    file.Close();
    CGroupsFile groups;
    groups.Open(dir.str(), CGroupsFile::kFileName);
    CGroupEntry group;
    group.SetGroupID(kGroupId);
    group.SetName("Replied");
    groups.AddGroup(group);
    groups.Close();
}

void OutboxOpen(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir{"missivant-box-bench-"};
    PrepareSettings(dir);
    bench::WriteOutbox(dir.str(), rows);
    for (auto _ : state) {
        COutboxManager outbox;
        outbox.SetFolder(dir.str());
        // The row count is checked as well as Open's result, so a partly loaded queue cannot pass
        // as a fast run. SkipWithError only marks the run as failed, hence the break.
        if (!outbox.Open(COutboxFile::kFileName) || outbox.GetQueue().GetCount() != rows) {
            state.SkipWithError("the outbox did not open with every row queued");
            break;
        }
        // Emptying the manager is kept out of the measured time.
        state.PauseTiming();
        outbox.Clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
    // The rate is records per second over all iterations, then inverted to time per record. For
    // example, 10,000 rows opened in 20 ms give 500,000 per second, inverted 0.000002 s, or 2
    // microseconds.
    state.counters["us_per_record"] =
        benchmark::Counter(static_cast<double>(rows),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The settings are shared by the whole process and still name this run's folder, which is
    // removed when dir goes out of scope.
    GetSettingsFile().Clear(true);
}

void InboxOpen(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir{"missivant-box-bench-"};
    PrepareSettings(dir);
    bench::WriteInbox(dir.str(), rows);
    for (auto _ : state) {
        // Made anew in each pass so that every Open starts from an empty manager; its destruction
        // at the end of the pass is part of the measured time.
        CInboxManager inbox;
        inbox.SetFolder(dir.str());
        if (!inbox.Open(CInboxFile::kFileName) || inbox.GetMessageCount() != rows) {
            state.SkipWithError("the inbox did not open");
            break;
        }
    }
    state.SetComplexityN(rows);
    state.counters["us_per_record"] =
        benchmark::Counter(static_cast<double>(rows),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    GetSettingsFile().Clear(true);
}

void DeleteOne(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir{"missivant-box-bench-"};
    PrepareSettings(dir);
    bench::WriteInbox(dir.str(), rows);
    // Opened once, outside the loop, so that only the deletes are timed.
    CInboxManager inbox;
    inbox.SetFolder(dir.str());
    if (!inbox.Open(CInboxFile::kFileName)) {
        state.SkipWithError("the inbox did not open");
        return;
    }
    // Counts the deletes and picks the next id. The step 7919 is prime and shares no factor with
    // the sizes used, so an id comes back only after `rows` deletes. With 10,000 rows the ids run
    // 1001, 8920, 6839 and so on.
    std::uint32_t next = 0;
    for (auto _ : state) {
        // A different message each time, spread over the file (a second delete purges).
        const std::uint32_t id = 1001 + (next * 7919u) % static_cast<std::uint32_t>(rows);
        ++next;
        if (!inbox.DeleteMessages({id})) {
            state.SkipWithError("the message was not deleted");
            break;
        }
    }
    state.SetComplexityN(rows);
    GetSettingsFile().Clear(true);
}

void RulesRun(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir{"missivant-box-bench-"};
    PrepareSettings(dir);
    bench::WriteInbox(dir.str(), rows);
    WriteContactsAndGroup(dir, rows);
    // Declared before the Inbox manager, which is given its address, so that the store is
    // destroyed after the manager.
    CContactStores store;
    if (!store.Open(dir.str())) {
        state.SkipWithError("the contacts and groups did not open");
        return;
    }
    CInboxManager inbox;
    inbox.SetFolder(dir.str());
    inbox.SetContactGroupStore(&store);
    if (!inbox.Open(CInboxFile::kFileName)) {
        state.SkipWithError("the inbox did not open");
        return;
    }
    CInboxRule rule;
    rule.name = "Replies go to the group";
    rule.subject = CInboxRule::kSubjectNumber;
    rule.op = CInboxRule::kOperatorBeginsWith;
    // Every fixture sender matches: the numbers run from 447700000001 to 447700080000 at the
    // largest size, so the rule has to handle all rows.
    rule.matchText = "4477";
    rule.action = CInboxRule::kActionAddToGroup;
    rule.groupId = static_cast<std::int32_t>(kGroupId);
    rule.enabled = 1;
    inbox.GetRules().AddRule(rule);
    const fs::path members = fs::path(dir.str()) / GetGroupFileName(kGroupId);
    for (auto _ : state) {
        // Removing the members file is not part of the rule's work, so the timer stands still
        // meanwhile. The error code overload keeps a failed removal from throwing.
        state.PauseTiming();
        std::error_code ec;
        fs::remove(members, ec);  // every run adds every sender again
        state.ResumeTiming();
        std::string text;
        inbox.ApplyRules(text);
    }
    // Checks the file left by the last pass, counting 8 bytes for each member: 10,000 senders must
    // give exactly 80,000 bytes. This catches a run that was fast because it added too few.
    if (fs::file_size(members) != static_cast<std::uintmax_t>(rows) * 8)
        state.SkipWithError("not every sender was added to the group");
    state.SetComplexityN(rows);
    state.counters["us_per_message"] =
        benchmark::Counter(static_cast<double>(rows),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    GetSettingsFile().Clear(true);
}

// Takes three heap readings: before, with the Outbox open, and with Sent Items open too. The
// Outbox manager stays alive until the last one, so the second difference belongs to Sent Items
// alone.
void QueueMemory(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir{"missivant-box-bench-"};
    PrepareSettings(dir);
    bench::WriteOutbox(dir.str(), rows);
    bench::WriteSentbox(dir.str(), rows);
    double queueBytes = 0;
    double indexBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        // Placed on the heap after the first reading, so the manager object itself is counted
        // along with its queue, and reset() can free it at a chosen point.
        auto outbox = std::make_unique<COutboxManager>();
        outbox->SetFolder(dir.str());
        const bool opened = outbox->Open(COutboxFile::kFileName);
        const std::size_t withQueue = HeapInUse();
        auto sent = std::make_unique<CSentboxManager>();
        sent->SetFolder(dir.str());
        const bool sentOpened = sent->Open(CSentboxFile::kFileName);
        const std::size_t withIndex = HeapInUse();
        // Figures per row mean something only if both the queue and the index hold every row.
        if (!opened || !sentOpened || outbox->GetQueue().GetCount() != rows ||
            sent->GetIndex().GetCount() != rows) {
            state.SkipWithError("the queue or the index is not complete");
            break;
        }
        queueBytes = static_cast<double>(withQueue - before);
        indexBytes = static_cast<double>(withIndex - withQueue);
        state.PauseTiming();
        sent.reset();
        outbox.reset();
        state.ResumeTiming();
    }
    // For example, 20,000,000 bytes for 100,000 rows give 200 bytes per row and about 19.1 MiB.
    state.counters["queue_bytes_per_row"] = queueBytes / rows;
    state.counters["index_bytes_per_row"] = indexBytes / rows;
    state.counters["queue_mib"] = queueBytes / (1024.0 * 1024.0);
    state.counters["index_mib"] = indexBytes / (1024.0 * 1024.0);
    // A high-water mark of the whole process, which also includes writing the fixtures and any
    // benchmark run earlier. Run this one alone with the filter to get its own peak.
    state.counters["peak_rss_kib"] = static_cast<double>(PeakRssKib());
    GetSettingsFile().Clear(true);
}

// 10,000 to 80,000 records, doubling.
void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t n = 10000; n <= 80000; n *= 2) b->Arg(n);
}

BENCHMARK(OutboxOpen)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(InboxOpen)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(DeleteOne)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Complexity();
// The extra size of 4,000 gives the fit a fifth point below the common range.
BENCHMARK(RulesRun)->Arg(4000)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();
// One pass is enough because the counters report heap sizes, not times, and each pass overwrites
// the figures of the one before.
BENCHMARK(QueueMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace missivant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option and ends the program before any run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after all the runs, so it is the peak over every benchmark that the filter let
    // through.
    std::printf("peak memory (ru_maxrss): %ld KiB\n", missivant::bench::PeakRssKib());
    return 0;
}
