// Speed and size of the folder list model on a 100,000-row Inbox:
//  - Load: the file read into the model, as a ratio of a bare row scan of the
//    same file ("ratio_to_scan");
//  - SortReceived: a sort by "Received" (the hidden date key), as a ratio of
//    std::sort of the same keys alone ("ratio_to_key_sort");
//  - InsertIntoLoaded: 10,000 new rows on top of a loaded model, as a ratio of the
//    same into an empty one ("ratio_to_empty");
//  - bytes_per_row: what the model holds per row (rows, texts and position index;
//    the rows are lean: their texts are made from the records when shown);
//  - ModelMemory: the resident memory a loaded 100,000-row model takes, per row
//    ("rss_bytes_per_row", with its position index built), and the peak resident
//    memory of the process ("peak_rss_mb").
//
//   build/bench/FolderListBench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "storage/InboxFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
constexpr int kRows = 100000;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

CInboxRow MakeRow(int i, std::mt19937& rng) {
    CInboxRow row;
    row.messageId = i + 1;
    row.senderNumber = "4477009" + std::to_string(10000 + i % 90000);
    row.messageText = "Message number " + std::to_string(i) + " with some ordinary text in it";
    row.timeStamp = 1'700'000'000 + static_cast<std::int64_t>(rng() % 50'000'000);
    row.encoding = 7;
    row.readFlag = i % 3 == 0;
    return row;
}

class InboxFixtureFile {
public:
    InboxFixtureFile() {
        dir_ = fs::temp_directory_path() / ("missivant-listbench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        CInboxFile file;
        file.Open(dir_.string(), CInboxFile::kFileName);
        std::mt19937 rng(7);
        for (int i = 0; i < kRows; ++i) {
            CInboxRow row = MakeRow(i, rng);
            file.AddRow(row);
        }
        file.Close();
    }
    ~InboxFixtureFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string folder() const { return dir_.string(); }

private:
    fs::path dir_;
};

InboxFixtureFile& Fixture() {
    static InboxFixtureFile file;
    return file;
}

// The fixture's Inbox as the Inbox view has it: its manager's file, and lean rows
// whose texts the model makes from the records when they are shown.
struct OpenInbox {
    OpenInbox() {
        inbox.SetFolder(Fixture().folder());
        inbox.Open(CInboxFile::kFileName);
    }
    ~OpenInbox() { inbox.Close(); }
    void Attach(CFolderListModel& model) {
        model.SetTextSource(MakeInboxListTexts(inbox, [this]() -> IContactLookup& { return none; }));
    }
    CInboxManager inbox;
    CNullContactLookup none;
};

OpenInbox& Inbox() {
    static OpenInbox inbox;
    return inbox;
}

void LoadModel(CFolderListModel& model, bool keep) {
    OpenInbox& open = Inbox();
    if (keep && !model.HasTextSource()) open.Attach(model);
    auto lock = open.inbox.LockFile();
    CInboxFile& file = open.inbox.GetFile();
    CInboxRow row;
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
        if (keep) InsertInboxListRow(model, row, open.none);
}

void BM_Load(benchmark::State& state) {
    Fixture();
    double scan = 0, load = 0;
    for (auto _ : state) {
        CFolderListModel bare(InboxListTable());
        auto t0 = Clock::now();
        LoadModel(bare, false);
        auto t1 = Clock::now();
        CFolderListModel model(InboxListTable());
        LoadModel(model, true);
        auto t2 = Clock::now();
        scan += Seconds(t0, t1);
        load += Seconds(t1, t2);
        benchmark::DoNotOptimize(model.GetCount());
        benchmark::DoNotOptimize(model.FindByPosition(0));  // builds the position index
        state.counters["bytes_per_row"] = static_cast<double>(model.GetMemoryBytes()) / model.GetCount();
    }
    state.counters["ratio_to_scan"] = load / scan;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortReceived(benchmark::State& state) {
    CFolderListModel model(InboxListTable());
    LoadModel(model, true);
    double sortTime = 0, keyTime = 0;
    bool ascending = true;
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(static_cast<std::size_t>(model.GetCount()));
        for (int i = 0; i < model.GetCount(); ++i) keys.emplace_back(model.GetCell(i, inboxcol::kSortN));
        std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
        auto t0 = Clock::now();
        std::sort(keys.begin(), keys.end());
        auto t1 = Clock::now();
        model.Sort(inboxcol::kReceived, ascending);
        auto t2 = Clock::now();
        ascending = !ascending;
        keyTime += Seconds(t0, t1);
        sortTime += Seconds(t1, t2);
    }
    state.counters["ratio_to_key_sort"] = sortTime / keyTime;
}
BENCHMARK(BM_SortReceived)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertIntoLoaded(benchmark::State& state) {
    std::mt19937 rng(3);
    std::vector<CInboxRow> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back(MakeRow(kRows + i, rng));
    CNullContactLookup none;
    double loadedTime = 0, emptyTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CFolderListModel loaded(InboxListTable());
        LoadModel(loaded, true);
        CFolderListModel empty(InboxListTable());
        Inbox().Attach(empty);
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (const auto& row : rows) InsertInboxListRow(empty, row, none);
        auto t1 = Clock::now();
        for (const auto& row : rows) InsertInboxListRow(loaded, row, none);
        auto t2 = Clock::now();
        emptyTime += Seconds(t0, t1);
        loadedTime += Seconds(t1, t2);
    }
    state.counters["ratio_to_empty"] = loadedTime / emptyTime;
}
BENCHMARK(BM_InsertIntoLoaded)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory of the process now, in bytes (/proc/self/statm).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void BM_ModelMemory(benchmark::State& state) {
    Fixture();
    for (auto _ : state) {
        // The rows are read first, so that only the model's own memory is counted.
        std::vector<CInboxRow> rows;
        {
            auto lock = Inbox().inbox.LockFile();
            CInboxFile& file = Inbox().inbox.GetFile();
            CInboxRow row;
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row)) rows.push_back(row);
        }
        CNullContactLookup none;
        malloc_trim(0);  // memory freed by the cases before goes back, so it is not reused unseen
        const double before = ResidentBytes();
        CFolderListModel model(InboxListTable());
        Inbox().Attach(model);
        for (const auto& row : rows) InsertInboxListRow(model, row, none);
        benchmark::DoNotOptimize(model.FindByPosition(0));  // builds the position index
        const double after = ResidentBytes();
        state.counters["rss_bytes_per_row"] = (after - before) / model.GetCount();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ModelMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
