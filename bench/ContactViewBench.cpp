// Speed of the contact list views' row models (no window):
//  - filling the all-contacts model from a loaded 20,000-contact store and sorting it
//    by "Display Name", as a ratio of a std::sort of the same 20,000 display names
//    plus the store's Load (counter "ratio_to_sort_and_load"; goal: below 2);
//  - filling a group's model from a 20,000-member group, as a ratio of reading its
//    member file plus 20,000 look-ups in the contact index (counter
//    "ratio_to_read_and_lookup"; goal: below 2);
//  - sorting 100,000 rows by each column, both ways (the times, "sort_ms").
//
//   build/bench/ContactViewBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "contacts/ContactRows.h"
#include "contacts/ContactStores.h"
#include "storage/GroupEntryFile.h"
#include "storage/ISAMFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
constexpr int kContacts = 20000;
constexpr int kSortRows = 100000;

// Owns a freshly made folder for as long as the object lives. Each benchmark declares it before
// its stores, so the stores are destroyed first and the folder is removed after them.
class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        // An unset and an empty variable both fall back to the temporary folder. The random number
        // appended below keeps runs sharing that root out of each other's way.
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        path_ = root / std::string("missivant-viewbench-").append(std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~BenchDir() {
        // The error_code form reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

CContactEntry MakeContact(int i, int nameOrder) {
    CContactEntry entry;
    // Gives nine digits with leading zeros: for i = 0 the sum is 1000000001, and dropping its
    // first character leaves "000000001". The mobile number is then "0000000001" and the formatted
    // one "44000000001". The sum must stay at ten digits, which holds far beyond the row counts
    // used here.
    const std::string digits = std::to_string(1000000000 + i + 1).substr(1);
    entry.SetMobileNumber(std::string("0").append(digits));
    entry.UpdateContactID();
    // The remainders make values repeat, so sorting by these fields meets many ties, while the
    // display name stays unique for each nameOrder. For example, 1500 gives First523, Surname1,
    // "Contact 1500" and c12.
    entry.SetFirstName(std::string("First").append(std::to_string(nameOrder % 977)));
    entry.SetSurname(std::string("Surname").append(std::to_string(nameOrder % 1499)));
    entry.SetDisplayName(std::string("Contact ").append(std::to_string(nameOrder)));
    entry.SetFormattedNumber(std::string("44").append(digits));
    entry.SetCustomField(0, std::string("c").append(std::to_string(nameOrder % 31)));
    return entry;
}

// contacts_fs2.dat with kContacts contacts in a shuffled name order; their names and ids.
void WriteContacts(const BenchDir& dir, std::vector<std::string>& names, std::vector<std::uint32_t>& ids) {
    std::vector<int> order(kContacts);
    for (int i = 0; i < kContacts; ++i) order[static_cast<std::size_t>(i)] = i;
    // The fixed seed repeats the same shuffle on each run, so the timings compare the same data.
    // Numbers still rise with i; just the names are out of order.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string bytes;
    for (int i = 0; i < kContacts; ++i) {
        CContactEntry entry = MakeContact(i, order[static_cast<std::size_t>(i)]);
        // Names and ids are appended in record order, so names[i] and ids[i] belong to the i-th
        // record of the file.
        names.push_back(entry.DisplayName());
        ids.push_back(entry.GetContactID());
        const auto& r = entry.ToRecord();
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    // The records are gathered in memory and written with one Append. Both callers do this before
    // they open their stores on the folder.
    CISAMFile f;
    f.Open(dir.str(), CContactsFile::kFileName, true);
    f.Append(bytes.data(), bytes.size());
    f.Close();
}

void BM_AllContactsFill(benchmark::State& state) {
    // The settings are shared by the benchmarks of this process, and BM_SortRows puts a country
    // code in them. Clearing first keeps a result from depending on which benchmark ran before.
    GetSettingsFile().Clear(true);
    BenchDir dir;
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;
    WriteContacts(dir, names, ids);
    CContactStores stores;
    stores.Open(dir.str());
    double fillTotal = 0, baseTotal = 0;
    // The time the library reports covers the whole body, fill and yardstick together. The
    // separate clocks below are what tell the two apart, for the counters.
    for (auto _ : state) {
        CFolderListModel model(ContactListTable());
        const auto start = std::chrono::steady_clock::now();
        CContactRows(model).LoadAll(stores.Contacts(), 0);  // sorted by display name
        fillTotal += Seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(model.GetCount());

        const auto loadStart = std::chrono::steady_clock::now();
        // The Close counts towards the yardstick along with the Load, the copy and the sort. The
        // Load also leaves the store filled for the next round's LoadAll.
        stores.Contacts().Close();
        stores.Contacts().Load();
        // Sorting a copy keeps names in shuffled order; sorting it in place would hand later
        // rounds an already sorted list.
        std::vector<std::string> copy = names;
        std::sort(copy.begin(), copy.end());
        baseTotal += Seconds(std::chrono::steady_clock::now() - loadStart);
        benchmark::DoNotOptimize(copy.data());
    }
    stores.Close();
    state.counters["base_ms"] = benchmark::Counter(baseTotal * 1000 / state.iterations());
    // Divides the summed times, so a longer round weighs more than it would in a mean of per-round
    // ratios. With no measured base time the counter is 0.
    state.counters["ratio_to_sort_and_load"] = benchmark::Counter(baseTotal > 0 ? fillTotal / baseTotal : 0);
}
BENCHMARK(BM_AllContactsFill)->Unit(benchmark::kMillisecond);

void BM_GroupFill(benchmark::State& state) {
    GetSettingsFile().Clear(true);
    BenchDir dir;
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;
    WriteContacts(dir, names, ids);
    CContactStores stores;
    stores.Open(dir.str());
    CGroupEntry group;
    group.SetGroupID(stores.Groups().NextGroupID());
    group.SetName("Everyone");
    stores.Groups().AddGroup(group);
    // Every contact in the store becomes a member, with the ids handed over in the order of the
    // contact file.
    stores.Groups().ReplaceMembers(group.GetGroupID(), ids);
    double fillTotal = 0, baseTotal = 0;
    for (auto _ : state) {
        CFolderListModel model(ContactListTable());
        const auto start = std::chrono::steady_clock::now();
        CContactRows(model).LoadGroup(stores.Groups(), stores.Contacts().GetContacts(), group.GetGroupID());
        fillTotal += Seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(model.GetCount());

        const auto baseStart = std::chrono::steady_clock::now();
        // A new vector each round, so growing it is part of the yardstick's cost every time.
        std::vector<std::uint32_t> members;
        stores.Groups().ReadMemberIds(group.GetGroupID(), members);
        std::int64_t sum = 0;
        for (std::uint32_t id : members) {
            std::int32_t position = 0;
            // Adding up the positions gives the look-ups a result that is used, so the compiler
            // cannot drop the loop. An id that is not found adds nothing.
            if (stores.Contacts().GetIndex().Lookup(id, position)) sum += position;
        }
        baseTotal += Seconds(std::chrono::steady_clock::now() - baseStart);
        benchmark::DoNotOptimize(sum);
    }
    stores.Close();
    state.counters["base_ms"] = benchmark::Counter(baseTotal * 1000 / state.iterations());
    state.counters["ratio_to_read_and_lookup"] =
        benchmark::Counter(baseTotal > 0 ? fillTotal / baseTotal : 0);
}
BENCHMARK(BM_GroupFill)->Unit(benchmark::kMillisecond);

// Sorting 100,000 rows by column range(0), ascending when range(1) is 1.
void BM_SortRows(benchmark::State& state) {
    GetSettingsFile().Clear(true);
    GetSettingsFile().SetCountryCode("44");
    CFolderListModel model(ContactListTable());
    std::vector<int> order(kSortRows);
    for (int i = 0; i < kSortRows; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (int i = 0; i < kSortRows; ++i)
        model.Append(MakeContactRow(MakeContact(i, order[static_cast<std::size_t>(i)]), 12));
    const int column = static_cast<int>(state.range(0));
    const bool ascending = state.range(1) == 1;
    for (auto _ : state) {
        model.Sort(column, ascending);
        benchmark::DoNotOptimize(model.GetRow(0).position);
        state.PauseTiming();
        // Without this, each round after the first would sort rows already in the wanted order.
        // Column 1 is the one used to disturb the order, except when it is being measured itself;
        // then column 2 takes its place. The pause keeps this sort out of the reported time.
        model.Sort(column == 1 ? 2 : 1, true);  // another order before the next round
        state.ResumeTiming();
    }
}
// Eleven columns in two directions make 22 cases, and each builds its own 100,000 rows before the
// timed loop.
BENCHMARK(BM_SortRows)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
