// Speed of the contact dialogs' models (no window):
//  - the selection model placing 20,000 internal contacts with 500 preselected, then
//    moving 500 entries each way, as a ratio of a std::sort of the same 20,000
//    display texts (counter "ratio_to_sort"; goal: below 2);
//  - saving a 20,000-member group from the group dialog's model, as a ratio of
//    writing the same member file with fsync (counter "ratio_to_write"; goal: below 2).
//
//   build/bench/ContactDialogsBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "contacts/ContactSelectModel.h"
#include "contacts/ContactStores.h"
#include "contacts/GroupPropertiesModel.h"
#include "platform/Bytes.h"
#include "storage/ISAMFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
// Measures two contact dialog models against plain work of the same size: CContactSelectModel
// against a std::sort of the contacts' texts, and the save of CGroupPropertiesModel against
// writing as many member records by hand. Each benchmark fills a fresh folder through
// WriteContacts, opens the stores on it, then times both sides with its own clock in each round.
// The ratio counters come from those sums, while the library's time column also takes in the
// copies and preparation inside the loop. The stores are closed before BenchDir goes out of scope
// and removes the folder.
constexpr int kContacts = 20000;
constexpr int kMoved = 500;

class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        // An empty variable counts as unset and falls back to the system's temporary folder.
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        path_ = root / ("missivant-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~BenchDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor; the
        // folder is then left behind.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// contacts_fs2.dat with kContacts contacts in a shuffled name order; their texts.
std::vector<std::string> WriteContacts(const BenchDir& dir, std::vector<std::uint32_t>& ids) {
    std::vector<int> order(kContacts);
    for (int i = 0; i < kContacts; ++i) order[static_cast<std::size_t>(i)] = i;
    // The fixed seed gives the same order in each run. Without the shuffle the names would follow
    // the file order, and the sort would get input that is already partly in order.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string bytes;
    std::vector<std::string> texts;
    for (int i = 0; i < kContacts; ++i) {
        CContactEntry entry;
        // The leading 1 only preserves the zeros: i = 0 gives 1000000001, cut to the nine digits
        // 000000001.
        const std::string digits = std::to_string(1000000000 + i + 1).substr(1);
        entry.SetMobileNumber("0" + digits);
        entry.UpdateContactID();
        entry.SetDisplayName("Contact " + std::to_string(order[static_cast<std::size_t>(i)]));
        entry.SetFormattedNumber("44" + digits);
        texts.push_back(entry.GetDisplayText());
        // Appended in file order, so ids and the returned texts run in parallel as long as the
        // caller passes an empty vector.
        ids.push_back(entry.GetContactID());
        const auto& r = entry.ToRecord();
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    CISAMFile f;
    f.Open(dir.str(), CContactsFile::kFileName, true);
    f.Append(bytes.data(), bytes.size());
    f.Close();
    return texts;
}

void BM_SelectionModel(benchmark::State& state) {
    GetSettingsFile().Clear(true);
    BenchDir dir;
    std::vector<std::uint32_t> all;
    const std::vector<std::string> texts = WriteContacts(dir, all);
    CContactStores stores;
    stores.Open(dir.str());
    double modelTotal = 0, sortTotal = 0;
    for (auto _ : state) {
        // The model gets a pointer to this vector, so each round hands it a new copy, made before
        // the clock starts.
        std::vector<std::uint32_t> ids(all.begin(), all.begin() + kMoved);
        const auto start = std::chrono::steady_clock::now();
        CContactSelectModel model(stores, &ids);
        // Set before Init, so that the flag is in force when the model is initialised.
        model.m_bInternalOnly = true;
        model.Init();
        std::vector<int> move;
        // Spreads the moves over the list. The last index is 499 * 30 = 14,970, below the 19,500
        // contacts left once 500 are preselected.
        for (int i = 0; i < kMoved; ++i) move.push_back(i * 30);
        model.MoveToSelected(move);
        move.clear();
        // The way back takes the first 500 rows as one block, unlike the scattered rows above.
        for (int i = 0; i < kMoved; ++i) move.push_back(i);
        model.MoveToAvailable(move);
        benchmark::DoNotOptimize(model.Selected().Count());
        modelTotal += Seconds(std::chrono::steady_clock::now() - start);

        // A new unsorted copy each round, made off the clock; sorting the same vector again would
        // time sorted input.
        std::vector<std::string> copy = texts;
        const auto sortStart = std::chrono::steady_clock::now();
        std::sort(copy.begin(), copy.end());
        sortTotal += Seconds(std::chrono::steady_clock::now() - sortStart);
        benchmark::DoNotOptimize(copy.data());
    }
    stores.Close();
    state.counters["sort_ms"] = benchmark::Counter(sortTotal * 1000 / state.iterations());
    // A ratio of summed times, not a mean of ratios, so longer rounds weigh more. A zero sort time
    // gives 0 instead of a division by zero.
    state.counters["ratio_to_sort"] = benchmark::Counter(sortTotal > 0 ? modelTotal / sortTotal : 0);
}
BENCHMARK(BM_SelectionModel)->Unit(benchmark::kMillisecond);

void BM_GroupSave(benchmark::State& state) {
    GetSettingsFile().Clear(true);
    BenchDir dir;
    std::vector<std::uint32_t> all;
    WriteContacts(dir, all);
    CContactStores stores;
    stores.Open(dir.str());
    double saveTotal = 0, writeTotal = 0;
    int round = 0;
    for (auto _ : state) {
        CGroupPropertiesModel model(stores.Contacts(), stores.Groups(), CGroupEntry());
        // The members are chosen before the clock starts, so saveTotal covers Save alone.
        model.ApplyChosen(all);
        const auto start = std::chrono::steady_clock::now();
        model.Save("Group " + std::to_string(++round));
        saveTotal += Seconds(std::chrono::steady_clock::now() - start);

        std::vector<std::uint8_t> image(all.size() * CGroupMember::kRecordSize);
        // The baseline includes turning ids into records as well as writing them; allocating the
        // image stays outside.
        const auto writeStart = std::chrono::steady_clock::now();
        std::uint8_t* at = image.data();
        for (std::uint32_t id : all) {
            PutU32(at, id);
            PutRecordMarker(at, CGroupMember::kMarkerOffset);
            at += CGroupMember::kRecordSize;
        }
        const std::string path = (dir / "plain.dat").string();
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The fsync that follows belongs to the timed part, as without it the baseline could end
        // with the data still in the system's cache.
        benchmark::DoNotOptimize(::write(out, image.data(), image.size()));
        ::fsync(out);
        ::close(out);
        writeTotal += Seconds(std::chrono::steady_clock::now() - writeStart);
    }
    stores.Close();
    state.counters["write_ms"] = benchmark::Counter(writeTotal * 1000 / state.iterations());
    state.counters["ratio_to_write"] = benchmark::Counter(writeTotal > 0 ? saveTotal / writeTotal : 0);
}
BENCHMARK(BM_GroupSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
