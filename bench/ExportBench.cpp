// Speed of the export routines: 100,000 contacts to CSV and to XML, as a ratio to
// copying the written file as crash-safe as the export writes it (CopyFileAtomic:
// read, write a temporary file, fsync, rename), in the same repetition: counter
// "ratio_to_copy", the median over the repetitions.
//
//   build/bench/ExportBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/AtomicFile.h"
#include "sources/ExportWriters.h"
#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
constexpr int kContacts = 100000;

// Serves contacts from memory, so reading a store does not enter the export's time. The position
// in at is shared by the two getters: GetFirstContact rewinds it, which lets every round export
// the same collection again. On an empty list or past the end they return false and leave the
// caller's entry unchanged.
class VectorContacts : public IQVRXContactCollection {
public:
    std::vector<CContactEntry> items;
    std::size_t at = 0;
    bool GetFirstContact(CContactEntry& e) override {
        at = 0;
        return GetNextContact(e);
    }
    bool GetNextContact(CContactEntry& e) override {
        if (at >= items.size()) return false;
        e = items[at++];
        return true;
    }
    int GetContactCount() override { return static_cast<int>(items.size()); }
    // Refuses every removal, so the list stays the same for all rounds.
    bool RemoveContact(const CContactEntry&) override { return false; }
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_Export(benchmark::State& state) {
    const int fileType = static_cast<int>(state.range(0));
    const char* base = std::getenv("MISSIVANT_BENCH_DIR");
    const fs::path root = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
                          ("missivant-export-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    VectorContacts contacts;
    contacts.items.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
        CContactEntry c;
        c.SetFirstName("First" + std::to_string(i));
        c.SetSurname("Surname" + std::to_string(i));
        c.SetDisplayName("First" + std::to_string(i) + " Surname" + std::to_string(i));
        // Adding to 700000000 keeps all numbers the same length: i = 42 gives "07700000042".
        c.SetMobileNumber("07" + std::to_string(700000000 + i));
        contacts.items.push_back(c);
    }
    CExportOutput out;
    out.fieldMap = {{2, "mobile_no"}, {5, "first_name"}, {6, "surname"}, {7, "display_name"}};
    out.filePath = (root / (fileType == EXPORT_FILE_XML ? "out.xml" : "out.csv")).string();
    const fs::path copy = root / "copy";
    std::vector<double> ratios;
    std::string error;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool exported = out.ExportContacts(contacts, fileType, error);
        const auto t1 = std::chrono::steady_clock::now();
        // Copies the file just exported, so the yardstick handles exactly as many bytes as the
        // export wrote. The time t1 ends one measurement and starts the other.
        const bool copied = CopyFileAtomic(out.filePath, copy);
        const auto t2 = std::chrono::steady_clock::now();
        if (!exported || !copied) {
            state.SkipWithError("the export or its copy failed");
            // Leaves the loop rather than the function, so the folder is still removed below.
            break;
        }
        // One ratio per round: an export of 0.3 s beside a copy of 0.2 s gives 1.5.
        ratios.push_back(Seconds(t1 - t0) / Seconds(t2 - t1));
    }
    // When the first round fails there is no ratio to take a median of, and the counter is left
    // out.
    if (!ratios.empty()) state.counters["ratio_to_copy"] = bench::Median(ratios);
    std::error_code ec;
    fs::remove_all(root, ec);
}
// Each file type runs seven rounds, so a single slow fsync hardly moves the median. The reported
// time covers export and copy together.
BENCHMARK(BM_Export)
    ->Arg(EXPORT_FILE_CSV)
    ->Arg(EXPORT_FILE_XML)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
