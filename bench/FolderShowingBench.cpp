// The first showing of a big folder: a list model filled from 100,000 Inbox, Sent
// Items or queued Outbox rows the way the folder views fill it (LoadInboxList,
// LoadSentList, LoadOutboxList, lean rows over the folder's text source).
//  - "seconds": the fill, the median of the repetitions (goal: 0.2 s);
//  - "ratio_to_scan": the fill over a bare walk of the same rows (the file's rows
//    read one after the other, the queue's rows looked up), both in each repetition;
//  - "added_peak_to_kept": the most heap the fill had in use beyond what was in use
//    before it, over the heap the filled model keeps (goal: 2 at most; a fill that
//    copied every row first would hold all of them at once);
//  - "kept_bytes_per_row": the heap the filled model keeps per row.
// The heap is counted by this program's own operator new and delete.
//
//   build/bench/FolderShowingBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BoxFixtures.h"
#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "storage/SettingsFile.h"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const std::size_t live = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace missivant {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 100000;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

enum Folder { kInbox, kSent, kOutbox };

// The three folders of one profile folder, each of kRows rows, opened by their managers.
struct Folders {
    Folders() {
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(dir.str());
        settings.SetLastInboxMessageID(INT_MAX);
        bench::WriteInbox(dir.str(), kRows);
        bench::WriteSentbox(dir.str(), kRows);
        bench::WriteOutbox(dir.str(), kRows);
        inbox.SetFolder(dir.str());
        sent.SetFolder(dir.str());
        outbox.SetFolder(dir.str());
        opened = inbox.Open(CInboxFile::kFileName) && sent.Open(CSentboxFile::kFileName) &&
                 outbox.Open(COutboxFile::kFileName) && outbox.GetQueue().GetCount() == kRows;
    }
    ~Folders() {
        inbox.Close();
        sent.Close();
        outbox.Close();
    }

    bench::BenchDir dir{"missivant-showingbench-"};
    CInboxManager inbox;
    CSentboxManager sent;
    COutboxManager outbox;
    CNullContactLookup none;
    bool opened = false;
};

Folders& TheFolders() {
    static Folders folders;
    return folders;
}

const ListTable& TableOf(Folder folder) {
    return folder == kInbox ? InboxListTable() : folder == kSent ? SentListTable() : OutboxListTable();
}

// The view's text source of `folder`.
void Attach(Folders& f, Folder folder, CFolderListModel& list) {
    if (folder == kInbox)
        list.SetTextSource(MakeInboxListTexts(f.inbox, [&f]() -> IContactLookup& { return f.none; }));
    else if (folder == kSent)
        list.SetTextSource(MakeSentListTexts(f.sent, f.dir.str()));
    else
        list.SetTextSource(MakeOutboxListTexts(f.outbox, f.dir.str()));
}

int Fill(Folders& f, Folder folder, CFolderListModel& list) {
    switch (folder) {
        case kInbox: return LoadInboxList(list, f.inbox, f.none);
        case kSent: return LoadSentList(list, f.sent, f.dir.str());
        default: return LoadOutboxList(list, f.outbox, f.dir.str());
    }
}

// The bare walk over the same rows: every record read, or every queued row looked up.
std::int64_t Walk(Folders& f, Folder folder) {
    std::int64_t sum = 0;
    if (folder == kInbox) {
        auto lock = f.inbox.LockFile();
        CInboxRow row;
        for (bool ok = f.inbox.GetFile().ReadFirstRow(row); ok; ok = f.inbox.GetFile().ReadNextRow(row))
            sum += row.messageId;
    } else if (folder == kSent) {
        auto lock = f.sent.LockFile();
        CSentboxRow row;
        for (bool ok = f.sent.GetFile().ReadFirstRow(row); ok; ok = f.sent.GetFile().ReadNextRow(row))
            sum += row.messageId;
    } else {
        auto lock = f.outbox.Lock();
        COutboxRow row;
        for (bool ok = f.outbox.GetQueue().GetFirst(row); ok; ok = f.outbox.GetQueue().GetNext(row))
            sum += row.messageId;
    }
    return sum;
}

void BM_FirstShowing(benchmark::State& state) {
    const auto folder = static_cast<Folder>(state.range(0));
    Folders& f = TheFolders();
    if (!f.opened) {
        state.SkipWithError("the folders did not open");
        return;
    }
    std::vector<double> seconds, toScan, peakToKept, keptPerRow;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Walk(f, folder));
        CFolderListModel list(TableOf(folder));
        Attach(f, folder, list);
        const std::size_t before = g_live.load();
        g_peak.store(before);
        const auto t1 = Clock::now();
        const int rows = Fill(f, folder, list);
        const auto t2 = Clock::now();
        const std::size_t kept = g_live.load() - before;
        if (rows != kRows) {
            state.SkipWithError("not every row was shown");
            return;
        }
        seconds.push_back(Seconds(t1, t2));
        toScan.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        peakToKept.push_back(static_cast<double>(g_peak.load() - before) / static_cast<double>(kept));
        keptPerRow.push_back(static_cast<double>(kept) / rows);
    }
    state.counters["seconds"] = bench::Median(seconds);
    state.counters["ratio_to_scan"] = bench::Median(toScan);
    state.counters["added_peak_to_kept"] = bench::Median(peakToKept);
    state.counters["kept_bytes_per_row"] = bench::Median(keptPerRow);
}
BENCHMARK(BM_FirstShowing)
    ->ArgName("inbox0_sent1_outbox2")
    ->Arg(kInbox)
    ->Arg(kSent)
    ->Arg(kOutbox)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
