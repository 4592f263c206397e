// Speed of the commands over many list rows and of the delivery-status check on
// large folders, each at 10,000 and 100,000 rows in the same run:
//  - InboxDelete, InboxMarkRead, SentDelete, DraftsDelete, Undelete, Purge: a tenth
//    of the list's rows (spread over it) selected and moved, marked, restored or
//    purged, with the Deleted Items list (or the folder list a restore goes to)
//    taking the rows; "per_row_growth" = the time per row at 100,000 / the time per
//    row at 10,000 (1.0: linear), the median of the iterations ("growth_min",
//    "growth_max": their range);
//  - InboxSort: a sort of every Inbox row by "From" (a text read from each record)
//    and by "Received" (the row's key), seven times per size, each size giving the
//    median of its sorts: "ms_100k" the sort by "From" of 100,000 rows ("cpu_ms_100k"
//    its processor time) and "per_row_growth" as above (n log n gives about 1.2);
//  - StatusCheck: the delivery-status thread asking the local service simulator for
//    the reports of 2,000 messages of a Sent Items list of 10,000 / 100,000 rows
//    that all await their report, with a UI thread that drains a queue dispatcher
//    and applies each notice to the list as the Sent Items view does: "ui_ms_per_1000"
//    = the UI thread's busy time (its tasks' run time) per 1,000 messages checked at
//    100,000 rows, "ui_tasks_per_1000" the tasks it was handed, "per_row_growth" the
//    busy time per message at 100,000 / at 10,000 (the list's position map, which
//    the first notice builds once, built beforehand).
//
//   build-bench/bench/BulkActionsBench [--benchmark_filter=Inbox]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "gateway/BoxViews.h"
#include "gateway/ContactLookup.h"
#include "gateway/DeliveryStatusThread.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/TransferNotices.h"
#include "kit/DeletedItemsActions.h"
#include "kit/DraftsActions.h"
#include "kit/FolderListModel.h"
#include "kit/InboxActions.h"
#include "kit/MessageListRows.h"
#include "kit/SentItemsActions.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "tools/service-sim/ServiceSimulator.h"

namespace missivant {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kNow = 1'750'000'000;
constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The calling thread's processor time so far, in seconds (what a shared machine's
// wall clock inflates).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void WriteInbox(const std::string& folder, int count, bool deleted) {
    CInboxFile file;
    file.Open(folder, CInboxFile::kFileName);
    std::vector<CInboxRow> rows;
    for (int i = 0; i < count; ++i) {
        CInboxRow row;
        row.messageId = static_cast<std::uint32_t>(i + 1);
        row.senderNumber = std::string("4477008").append(std::to_string(10000 + (i * 7919) % 90000));
        row.messageText = std::string("Received message ").append(std::to_string(i));
        row.timeStamp = kNow - i;
        row.readFlag = i % 2;
        row.deletedFlag = deleted ? 1 : 0;
        file.AddRow(row);
    }
    file.Close();
}

CSentboxRow SentRow(int i, bool deleted, int summary) {
    CSentboxRow row;
    row.messageId = static_cast<std::uint32_t>(i + 1);
    row.serverMessageId = static_cast<std::uint32_t>(500000 + i);
    row.recipientsText = std::string("4477009").append(std::to_string(10000 + i % 90000));
    row.messageText = std::string("Sent message ").append(std::to_string(i)).append(" with ordinary text");
    row.timeStamp = kNow - i;
    row.recipientCount = 1;
    row.deletedFlag = deleted ? 1 : 0;
    row.statusSummaryCode = summary;
    row.nextStatusCheckTime = kNow - 60;
    return row;
}

void WriteSent(const std::string& folder, int count, bool deleted, int summary) {
    CSentboxFile file;
    file.Open(folder, CSentboxFile::kFileName);
    for (int i = 0; i < count; ++i) {
        CSentboxRow row = SentRow(i, deleted, summary);
        file.AddRow(row);
    }
    file.Close();
}

void WriteDrafts(const std::string& folder, int count) {
    COutboxFile file;
    file.Open(folder, COutboxFile::kFileName);
    for (int i = 0; i < count; ++i) {
        COutboxRow row;
        row.messageId = static_cast<std::uint32_t>(i + 1);
        row.recipientsText = std::string("4477007").append(std::to_string(10000 + i % 90000));
        row.messageText = std::string("Draft message ").append(std::to_string(i));
        row.timeStamp = kNow - i;
        row.draftFlag = 1;
        file.AddRow(row);
    }
    file.Close();
}

// The views as the shell has them while the lists are filled: Deleted Items and the
// folder lists take each row on top (a lean row, as the views do).
class ListViews final : public IBoxViews {
public:
    CFolderListModel deleted{DeletedListTable()};
    CFolderListModel inbox{InboxListTable()};
    CFolderListModel sent{SentListTable()};
    CFolderListModel outbox{OutboxListTable()};

    bool ViewExists(int) override { return true; }
    bool IsViewLoaded(int) override { return true; }
    int GetCurrentViewId() override { return 0; }
    int InsertInboxListRow(const CInboxRow& row) override {
        inbox.InsertTop(LeanInboxListRow(row));
        return 0;
    }
    void InsertOutboxListRow(int, const COutboxRow& row) override { outbox.InsertTop(LeanOutboxListRow(row, true)); }
    void UpdateOutboxListRow(int, const COutboxRow&) override {}
    void InsertSentListRow(const CSentboxRow& row) override { sent.InsertTop(LeanSentListRow(row)); }
    bool DeleteItemByData(int, std::int32_t) override { return false; }
    void AddDeletedInboxRow(const CInboxRow& row) override { deleted.InsertTop(LeanDeletedListRow(row)); }
    void AddDeletedOutboxRow(const COutboxRow& row) override { deleted.InsertTop(LeanDeletedListRow(row)); }
    void AddDeletedSentRow(const CSentboxRow& row) override { deleted.InsertTop(LeanDeletedListRow(row)); }
    void ClearView(int) override {}
    void UpdateStatusBarCount(int) override {}
    void SetFolderCount(const std::string&, int) override {}
    void OnIncomingMessage(int, std::int32_t, std::int32_t) override {}
    void MarkGroupViewNotLoaded(const std::string&) override {}
};

// Selects every tenth row of the list; how many were selected.
int SelectATenth(CFolderListModel& list) {
    int selected = 0;
    for (int i = 0; i < list.GetCount(); i += 10, ++selected) list.SetSelected(i, true);
    return selected;
}

struct Timed {
    double seconds = 0;
    int rows = 0;
};

// Reports the two sizes' times and the per-row growth.
void Report(benchmark::State& state, const std::vector<double>& small, const std::vector<double>& large,
            const std::vector<double>& growth) {
    state.counters["ms_10k"] = bench::Median(small) * 1000;
    state.counters["ms_100k"] = bench::Median(large) * 1000;
    state.counters["per_row_growth"] = bench::Median(growth);
    state.counters["growth_min"] = *std::min_element(growth.begin(), growth.end());
    state.counters["growth_max"] = *std::max_element(growth.begin(), growth.end());
}

template <class Run>
void TwoSizes(benchmark::State& state, Run run) {
    std::vector<double> small, large, growth;
    for (auto _ : state) {
        const Timed s = run(kSmall);
        const Timed l = run(kLarge);
        small.push_back(s.seconds);
        large.push_back(l.seconds);
        growth.push_back((l.seconds / l.rows) / (s.seconds / s.rows));
    }
    Report(state, small, large, growth);
}

// ---------------------------------------------------------------------------------

struct InboxFolder {
    InboxFolder(int rows, bool deleted) : dir("missivant-bulkbench-") {
        WriteInbox(dir.str(), rows, deleted);
        inbox.SetFolder(dir.str());
        inbox.Open(CInboxFile::kFileName);
        list.SetTextSource(MakeInboxListTexts(inbox, [this]() -> IContactLookup& { return none; }));
        LoadInboxList(list, inbox, none);
    }
    ~InboxFolder() { inbox.Close(); }
    bench::BenchDir dir;
    CInboxManager inbox;
    CNullContactLookup none;
    CFolderListModel list{InboxListTable()};
};

void BM_InboxDelete(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        InboxFolder folder(rows, false);
        ListViews views;
        Timed t;
        t.rows = SelectATenth(folder.list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(DeleteSelectedInboxRows(folder.inbox, folder.list, views));
        t.seconds = Seconds(t0, Clock::now());
        return t;
    });
}
BENCHMARK(BM_InboxDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InboxMarkRead(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        InboxFolder folder(rows, false);
        Timed t;
        t.rows = SelectATenth(folder.list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(MarkSelectedInboxRows(folder.inbox, folder.list, true));
        t.seconds = Seconds(t0, Clock::now());
        return t;
    });
}
BENCHMARK(BM_InboxMarkRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InboxSort(benchmark::State& state) {
    // Each size's folder is sorted several times, by "From" and back by "Received",
    // and each size gives the median of its sorts: a single sort of 10,000 rows takes
    // a few milliseconds, which one hiccup of a shared machine would double.
    constexpr int kSorts = 7;
    std::vector<double> small, large, growth, received, cpu;
    for (auto _ : state) {
        double times[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            InboxFolder folder(k == 0 ? kSmall : kLarge, false);
            std::vector<double> byFrom, byReceived, cpuFrom;
            for (int i = 0; i < kSorts; ++i) {
                const double c0 = ThreadCpuSeconds();
                const auto t0 = Clock::now();
                folder.list.Sort(inboxcol::kFrom, true);
                const auto t1 = Clock::now();
                cpuFrom.push_back(ThreadCpuSeconds() - c0);
                folder.list.Sort(inboxcol::kReceived, false);
                const auto t2 = Clock::now();
                byFrom.push_back(Seconds(t0, t1));
                byReceived.push_back(Seconds(t1, t2));
            }
            times[k] = bench::Median(byFrom);
            if (k == 1) {
                received.push_back(bench::Median(byReceived));
                cpu.push_back(bench::Median(cpuFrom));
            }
        }
        small.push_back(times[0]);
        large.push_back(times[1]);
        growth.push_back((times[1] / kLarge) / (times[0] / kSmall));
    }
    Report(state, small, large, growth);
    state.counters["received_ms_100k"] = bench::Median(received) * 1000;
    state.counters["cpu_ms_100k"] = bench::Median(cpu) * 1000;
}
BENCHMARK(BM_InboxSort)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------

struct SentFolder {
    SentFolder(int rows, bool deleted, int summary) : dir("missivant-bulkbench-") {
        WriteSent(dir.str(), rows, deleted, summary);
        sent.SetFolder(dir.str());
        sent.Open(CSentboxFile::kFileName);
        list.SetTextSource(MakeSentListTexts(sent, dir.str()));
        if (!deleted) LoadSentList(list, sent, dir.str());
    }
    ~SentFolder() { sent.Close(); }
    bench::BenchDir dir;
    CSentboxManager sent;
    CFolderListModel list{SentListTable()};
};

void BM_SentDelete(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        SentFolder folder(rows, false, 5);
        ListViews views;
        Timed t;
        t.rows = SelectATenth(folder.list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(DeleteSelectedSentRows(folder.sent, folder.list, views));
        t.seconds = Seconds(t0, Clock::now());
        return t;
    });
}
BENCHMARK(BM_SentDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DraftsDelete(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        bench::BenchDir dir("missivant-bulkbench-");
        WriteDrafts(dir.str(), rows);
        COutboxManager outbox;
        outbox.SetFolder(dir.str());
        outbox.Open(COutboxFile::kFileName);
        CFolderListModel list(DraftsListTable());
        list.SetTextSource(MakeOutboxListTexts(outbox, dir.str()));
        for (const COutboxRow& row : ReadDraftRows(outbox)) list.InsertTop(LeanOutboxListRow(row, false));
        ListViews views;
        Timed t;
        t.rows = SelectATenth(list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(DeleteSelectedDrafts(outbox, list, views));
        t.seconds = Seconds(t0, Clock::now());
        outbox.Close();
        return t;
    });
}
BENCHMARK(BM_DraftsDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleted Items over a deleted Sent Items file and a deleted Inbox file of `rows`
// rows each (positions of the two files meet, as they do in a profile).
struct DeletedFolders {
    explicit DeletedFolders(int rows) : dir("missivant-bulkbench-") {
        WriteSent(dir.str(), rows / 2, true, 5);
        WriteInbox(dir.str(), rows / 2, true);
        sent.SetFolder(dir.str());
        sent.Open(CSentboxFile::kFileName);
        inbox.SetFolder(dir.str());
        inbox.Open(CInboxFile::kFileName);
        stores.sent = &sent;
        stores.inbox = &inbox;
        list.SetTextSource(MakeDeletedListTexts(stores));
        LoadDeletedRows(stores, list);
    }
    ~DeletedFolders() {
        sent.Close();
        inbox.Close();
    }
    bench::BenchDir dir;
    CSentboxManager sent;
    CInboxManager inbox;
    DeletedItemsStores stores;
    CFolderListModel list{DeletedListTable()};
};

void BM_Undelete(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        DeletedFolders folders(rows);
        ListViews views;
        Timed t;
        t.rows = SelectATenth(folders.list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(UndeleteSelectedDeletedRows(folders.stores, folders.list, views));
        t.seconds = Seconds(t0, Clock::now());
        return t;
    });
}
BENCHMARK(BM_Undelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Purge(benchmark::State& state) {
    TwoSizes(state, [](int rows) {
        DeletedFolders folders(rows);
        Timed t;
        t.rows = SelectATenth(folders.list);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(PurgeSelectedDeletedRows(folders.stores, folders.list));
        t.seconds = Seconds(t0, Clock::now());
        return t;
    });
}
BENCHMARK(BM_Purge)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------

// The windows of the status check: the Sent Items list as the view keeps it, each
// notice applied as the view and the main frame apply it.
class SentListNotices final : public ITransferNotices {
public:
    SentListNotices(CSentboxManager& sent, CFolderListModel& list) : sent_(sent), list_(list) {}
    void OnSentStatus(int, std::int32_t messageId) override {
        ApplySentStatus(sent_, list_, static_cast<std::uint32_t>(messageId), kNow);
    }
    void OnSentStatusResult(int, std::int32_t) override {
        if (results.fetch_add(1) + 1 >= stopAfter) RequestTransferStop(true);
    }
    void OnTransferActivity(int, int) override { status = "idle"; }
    void OnStatusCheckProgress(int checked, int total) override {
        status = std::to_string(checked) + " of " + std::to_string(total);
    }

    std::atomic<int> results{0};
    int stopAfter = 0;
    std::string status;

private:
    CSentboxManager& sent_;
    CFolderListModel& list_;
};

struct StatusTimes {
    double uiSeconds = 0;
    int tasks = 0;
    int checked = 0;
};

StatusTimes StatusCheck(sim::ServiceSimulator& simulator, int rows, int checks) {
    SentFolder folder(rows, false, 0);
    CSettingsFile& settings = GetSettingsFile();
    settings.SetDataFolder(folder.dir.str());
    settings.SetUsername(simulator.Options().user);
    settings.SetPassword(simulator.Options().password);

    QueueDispatcher ui;
    ui.AdoptCurrentThread();
    ScopedUiDispatcher scope(&ui);
    SentListNotices notices(folder.sent, folder.list);
    notices.stopAfter = checks;
    CTransferEnvironment environment;
    environment.notices = &notices;
    environment.connectionSettings = [&simulator] {
        CInternetSettings settings;
        settings.accessType = kAccessDirect;
        settings.host = "127.0.0.1";
        settings.port = -1;
        settings.portMap = simulator.PortMap();
        return settings;
    };
    ScopedTransferEnvironment installed(environment);
    RequestTransferStop(false);

    // The list's position map is built once, by the first notice that finds a row
    // (or the first selection); built here so that the figures are those of the check.
    folder.list.FindByPosition(0);
    StatusTimes times;
    folder.sent.StartThread(PollDeliveryStatusThreadRoutine, &folder.sent);
    const auto drain = [&] {
        const auto t0 = Clock::now();
        const int ran = ui.RunPending();
        if (ran > 0) {
            times.uiSeconds += Seconds(t0, Clock::now());
            times.tasks += ran;
        }
    };
    while (folder.sent.IsRunning()) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    folder.sent.JoinThread();
    drain();
    RequestTransferStop(false);
    times.checked = notices.results.load();
    return times;
}

void BM_StatusCheck(benchmark::State& state) {
    FixedClock clock(kNow);
    SetClock(&clock);
    sim::SimOptions options;
    options.user = "bench-user";
    options.password = "bench-password";
    sim::ServiceSimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        state.SkipWithError(("the simulator did not start: " + error).c_str());
        SetClock(nullptr);
        return;
    }
    constexpr int kChecks = 2000;
    std::vector<double> perThousand, tasks, growth;
    for (auto _ : state) {
        const StatusTimes s = StatusCheck(simulator, kSmall, kChecks);
        const StatusTimes l = StatusCheck(simulator, kLarge, kChecks);
        perThousand.push_back(l.uiSeconds * 1000 * 1000 / std::max(1, l.checked));
        tasks.push_back(1000.0 * l.tasks / std::max(1, l.checked));
        growth.push_back((l.uiSeconds / std::max(1, l.checked)) / (s.uiSeconds / std::max(1, s.checked)));
        state.counters["checked"] = l.checked;
    }
    state.counters["ui_ms_per_1000"] = bench::Median(perThousand);
    state.counters["ui_tasks_per_1000"] = bench::Median(tasks);
    state.counters["per_row_growth"] = bench::Median(growth);
    GetSettingsFile().Clear(true);
    SetClock(nullptr);
}
BENCHMARK(BM_StatusCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
