// Speed of the Sent Items, Deleted Items and Inbox reply work on large folders:
//  - StatusUpdates: 10,000 delivery-status updates (ApplySentStatus: index, row
//    saved, list row found by its record position) on a 100,000-row Sent Items
//    list, as a ratio of the same on a 1,000-row list ("ratio_100k_to_1k");
//  - LoadDeletedItems: the deleted rows of three 100,000-row files read and put in
//    the list, as a ratio of bare row scans of the three files ("ratio_to_scans");
//  - Undelete: 1,000 rows undeleted from a 100,000-row Deleted Items list, as a
//    ratio of 1,000 from a 1,000-row list ("ratio_100k_to_1k");
//  - ReplySelection: finding the sent message of 1,000 Inbox replies (batch id
//    index, one record read each) with 100,000 Sent Items, as a ratio of the same
//    with 10 ("ratio_100k_to_10"); the one scan that builds the index is printed
//    apart ("build_ms");
//  - RecentDuplicate: 1,000 duplicate checks before a send (half of them finding a
//    message of the last three days, half finding none) at 10,000 to 80,000 Sent
//    Items all sent within the window, as a ratio of 1,000 reads of one record at a
//    known position ("ratio_to_one_read") and of the same checks at 10,000 rows
//    ("ratio_to_10k").
//
//   build/bench/SentItemsBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "kit/DeletedItemsActions.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "kit/SentItemsActions.h"
#include "kit/SentReplyIndex.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"

namespace missivant {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kNow = 1'750'000'000;
constexpr int kFinalSummary = 5;  // any summary past fetching: the row is saved and leaves the index

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

CSentboxRow SentRow(int i, bool deleted) {
    CSentboxRow row;
    row.messageId = static_cast<std::uint32_t>(i + 1);
    row.serverMessageId = static_cast<std::uint32_t>(500000 + i);
    row.recipientsText = std::string("4477009").append(std::to_string(10000 + i % 90000));
    row.messageText = std::string("Sent message ").append(std::to_string(i)).append(" with ordinary text");
    row.timeStamp = kNow - i;
    row.recipientCount = 1;
    row.deletedFlag = deleted ? 1 : 0;
    row.statusSummaryCode = 0;
    return row;
}

void WriteSent(const std::string& folder, int count, bool deleted) {
    CSentboxFile file;
    file.Open(folder, CSentboxFile::kFileName);
    for (int i = 0; i < count; ++i) {
        CSentboxRow row = SentRow(i, deleted);
        file.AddRow(row);
    }
    file.Close();
}

void WriteInbox(const std::string& folder, int count, bool deleted) {
    CInboxFile file;
    file.Open(folder, CInboxFile::kFileName);
    for (int i = 0; i < count; ++i) {
        CInboxRow row;
        row.messageId = static_cast<std::uint32_t>(i + 1);
        row.senderNumber = std::string("4477008").append(std::to_string(10000 + i % 90000));
        row.messageText = std::string("Received message ").append(std::to_string(i));
        row.timeStamp = kNow - i;
        row.readFlag = 1;
        row.deletedFlag = deleted ? 1 : 0;
        file.AddRow(row);
    }
    file.Close();
}

void WriteOutbox(const std::string& folder, int count, bool deleted) {
    COutboxFile file;
    file.Open(folder, COutboxFile::kFileName);
    for (int i = 0; i < count; ++i) {
        COutboxRow row;
        row.messageId = static_cast<std::uint32_t>(i + 1);
        row.recipientsText = std::string("4477007").append(std::to_string(10000 + i % 90000));
        row.messageText = std::string("Queued message ").append(std::to_string(i));
        row.timeStamp = kNow - i;
        row.draftFlag = i % 2;
        row.deletedFlag = deleted ? 1 : 0;
        file.AddRow(row);
    }
    file.Close();
}

// A scratch folder whose Sent Items hold `rows` live rows, opened by a manager.
struct OpenSentItems {
    OpenSentItems(const char* prefix, int rows) : dir(prefix) {
        WriteSent(dir.str(), rows, false);
        sent.SetFolder(dir.str());
        sent.Open(CSentboxFile::kFileName);
    }
    ~OpenSentItems() { sent.Close(); }

    bench::BenchDir dir;
    CSentboxManager sent;
};

// ---------------------------------------------------------------------------------

// Seconds for 10,000 status updates on a loaded Sent Items list of `rows` rows.
double StatusUpdates(int rows) {
    bench::BenchDir dir("missivant-sentbench-");
    WriteSent(dir.str(), rows, false);
    CSentboxManager sent;
    sent.SetFolder(dir.str());
    sent.Open(CSentboxFile::kFileName);
    CFolderListModel list(SentListTable());
    list.SetTextSource(MakeSentListTexts(sent, dir.str()));
    LoadSentList(list, sent, dir.str());
    std::mt19937 rng(5);
    double total = 0;
    for (int i = 0; i < 10000; ++i) {
        const FolderListRow shown = list.GetRow(static_cast<int>(rng() % static_cast<unsigned>(list.GetCount())));
        CSentboxRow row;
        ReloadSentRow(sent, shown.position, shown.messageId, row);
        row.statusSummaryCode = kFinalSummary;
        sent.GetIndex().SetAt(row);  // what the status thread leaves behind
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ApplySentStatus(sent, list, row.messageId, kNow));
        total += Seconds(t0, Clock::now());
    }
    sent.Close();
    return total;
}

void BM_StatusUpdates(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small += StatusUpdates(1000);
        large += StatusUpdates(100000);
    }
    state.counters["ms_1k"] = small * 1000 / static_cast<double>(state.iterations());
    state.counters["ms_100k"] = large * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio_100k_to_1k"] = large / small;
}
BENCHMARK(BM_StatusUpdates)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------------

struct ThreeFolders {
    explicit ThreeFolders(int rows, bool deleted) : dir("missivant-deletedbench-") {
        WriteSent(dir.str(), rows, deleted);
        WriteInbox(dir.str(), rows, deleted);
        WriteOutbox(dir.str(), rows, deleted);
        for (CThreadManager* m : std::initializer_list<CThreadManager*>{&inbox, &outbox, &sent})
            m->SetFolder(dir.str());
        inbox.Open(CInboxFile::kFileName);
        outbox.Open(COutboxFile::kFileName);
        sent.Open(CSentboxFile::kFileName);
    }
    ~ThreeFolders() {
        inbox.Close();
        outbox.Close();
        sent.Close();
    }
    DeletedItemsStores Stores() { return {&inbox, &outbox, &sent}; }

    bench::BenchDir dir;
    CInboxManager inbox;
    COutboxManager outbox;
    CSentboxManager sent;
};

template <class Row, class Manager, class Lock>
int BareScan(Manager& manager, Lock lock) {
    auto held = lock(manager);
    Row row;
    int count = 0;
    for (bool ok = manager.GetFile().ReadFirstRow(row); ok; ok = manager.GetFile().ReadNextRow(row))
        count += row.deletedFlag != 0;
    return count;
}

void BM_LoadDeletedItems(benchmark::State& state) {
    ThreeFolders folders(100000, true);
    double scans = 0, load = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int bare = BareScan<CSentboxRow>(folders.sent, [](CSentboxManager& m) { return m.LockFile(); });
        bare += BareScan<CInboxRow>(folders.inbox, [](CInboxManager& m) { return m.LockFile(); });
        bare += BareScan<COutboxRow>(folders.outbox, [](COutboxManager& m) { return m.Lock(); });
        const auto t1 = Clock::now();
        CFolderListModel list(DeletedListTable());
        list.SetTextSource(MakeDeletedListTexts(folders.Stores()));
        LoadDeletedRows(folders.Stores(), list);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(bare);
        benchmark::DoNotOptimize(list.GetCount());
        scans += Seconds(t0, t1);
        load += Seconds(t1, t2);
        state.counters["rows"] = list.GetCount();
    }
    state.counters["ms_scans"] = scans * 1000 / static_cast<double>(state.iterations());
    state.counters["ms_load"] = load * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio_to_scans"] = load / scans;
}
BENCHMARK(BM_LoadDeletedItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------

// Seconds to undelete 1,000 Sent Items rows spread over a Deleted Items list of `rows`.
double Undelete(int rows) {
    bench::BenchDir dir("missivant-undeletebench-");
    WriteSent(dir.str(), rows, true);
    CSentboxManager sent;
    sent.SetFolder(dir.str());
    sent.Open(CSentboxFile::kFileName);
    DeletedItemsStores stores;
    stores.sent = &sent;
    CFolderListModel list(DeletedListTable());
    list.SetTextSource(MakeDeletedListTexts(stores));
    LoadDeletedRows(stores, list);
    const int step = list.GetCount() / 1000;
    for (int i = 0; i < 1000; ++i) list.SetSelected(i * step, true);
    const auto t0 = Clock::now();
    const int restored = UndeleteSelectedDeletedRows(stores, list, CNullBoxViews::Instance());
    const double seconds = Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(restored);
    sent.Close();
    return seconds;
}

void BM_Undelete(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small += Undelete(1000);
        large += Undelete(100000);
    }
    state.counters["ms_1k"] = small * 1000 / static_cast<double>(state.iterations());
    state.counters["ms_100k"] = large * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio_100k_to_1k"] = large / small;
}
BENCHMARK(BM_Undelete)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------------

struct ReplyTimes {
    double build = 0;
    double find = 0;
};

// The reply look-ups of 1,000 Inbox replies with `rows` Sent Items.
ReplyTimes ReplySelection(int rows) {
    OpenSentItems folder("missivant-replybench-", rows);
    CSentboxManager& sent = folder.sent;
    CSentReplyIndex index;
    ReplyTimes times;
    CSentboxRow row;
    const auto t0 = Clock::now();
    index.Find(sent, 500000, row);  // the first reply selected builds the index
    times.build = Seconds(t0, Clock::now());
    std::mt19937 rng(9);
    const auto t1 = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        const auto batch = static_cast<std::uint32_t>(500000 + rng() % static_cast<unsigned>(rows));
        benchmark::DoNotOptimize(index.Find(sent, batch, row));
    }
    times.find = Seconds(t1, Clock::now());
    return times;
}

void BM_ReplySelection(benchmark::State& state) {
    ReplyTimes small, large;
    for (auto _ : state) {
        const ReplyTimes s = ReplySelection(10);
        const ReplyTimes l = ReplySelection(100000);
        small.find += s.find;
        large.find += l.find;
        large.build += l.build;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_select_10"] = small.find * 1e6 / 1000 / n;
    state.counters["us_per_select_100k"] = large.find * 1e6 / 1000 / n;
    state.counters["build_ms_100k"] = large.build * 1000 / n;
    state.counters["ratio_100k_to_10"] = large.find / small.find;
}
BENCHMARK(BM_ReplySelection)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------

struct DuplicateTimes {
    double checks = 0;
    double reads = 0;
};

// 1,000 duplicate checks and 1,000 single-record reads with `rows` Sent Items.
DuplicateTimes RecentDuplicate(int rows) {
    FixedClock clock(kNow);
    SetClock(&clock);
    OpenSentItems folder("missivant-duplicatebench-", rows);
    CSentboxManager& sent = folder.sent;
    std::mt19937 rng(11);
    std::vector<COutboxRow> asked(1000);
    std::vector<std::int32_t> positions(asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const int at = static_cast<int>(rng() % static_cast<unsigned>(rows));
        const CSentboxRow row = SentRow(at, false);
        asked[i].messageText = i % 2 ? row.messageText : row.messageText + " (changed)";
        asked[i].recipientsText = row.recipientsText;
        asked[i].recipientCount = row.recipientCount;
        positions[i] = at * static_cast<std::int32_t>(CSentboxRow::kRecordSize);
    }
    DuplicateTimes times;
    int found = 0;
    const auto t0 = Clock::now();
    for (const COutboxRow& out : asked) found += sent.IsRecentDuplicate(out);
    times.checks = Seconds(t0, Clock::now());
    CSentboxRow row;
    const auto t1 = Clock::now();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        auto lock = sent.LockFile();
        row.messageId =
            static_cast<std::int32_t>(positions[i] / static_cast<std::int32_t>(CSentboxRow::kRecordSize)) + 1;
        row.recordPosition = positions[i];
        found += sent.GetFile().ReloadRow(row);
    }
    times.reads = Seconds(t1, Clock::now());
    benchmark::DoNotOptimize(found);
    SetClock(nullptr);
    return times;
}

void BM_RecentDuplicate(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<double> checks, ratios, growth;
    for (auto _ : state) {
        const DuplicateTimes small = RecentDuplicate(10000);
        const DuplicateTimes large = rows == 10000 ? small : RecentDuplicate(rows);
        checks.push_back(large.checks);
        ratios.push_back(large.checks / large.reads);
        growth.push_back(large.checks / small.checks);
    }
    state.counters["us_per_check"] = bench::Median(checks) * 1e6 / 1000;
    state.counters["ratio_to_one_read"] = bench::Median(ratios);
    state.counters["ratio_to_10k"] = bench::Median(growth);
}
BENCHMARK(BM_RecentDuplicate)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
