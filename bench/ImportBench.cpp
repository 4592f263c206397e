// Speed of the import engine: a 100,000-row CSV imported into an empty profile (the
// contacts and one tag group), as ratios to parsing the same file with Python's csv
// module (counter "ratio_to_python_csv") and to reading it (counter "ratio_to_read").
// BM_ImportCsvThroughWizard runs the same import the way the wizard does (the file's
// route, the mapping preview, Best Guess, the rule saved and opened again, then the
// import) beside the engine alone: "ratio_to_engine_only" shows any extra pass.
//
//   build/bench/ImportBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "sources/FieldMapping.h"
#include "sources/ImportEngine.h"
#include "sources/ImportWizardFlow.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
constexpr int kRows = 100000;

class YesBoxes : public IMessageBoxes {
public:
    void Show(const std::string&, BoxIcon, const std::string&) override {}
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::Yes; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Yes; }
};

fs::path BenchRoot() {
    const char* base = std::getenv("MISSIVANT_BENCH_DIR");
    return (base && *base ? fs::path(base) : fs::temp_directory_path()) /
           std::string("missivant-import-bench-").append(std::to_string(std::random_device{}()));
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The benchmark's file: kRows contacts under a header Best Guess recognises.
void WriteCsv(const fs::path& csv) {
    std::ofstream out(csv, std::ios::binary);
    out << "first_name,surname,mobile_no\r\n";
    for (int i = 0; i < kRows; ++i)
        out << "First" << i << ",Surname" << i << ",07" << (700000000 + i) << "\r\n";
}

// The time to read the file whole (the "ratio_to_read" yardstick).
double ReadSeconds(const fs::path& csv) {
    const auto t0 = std::chrono::steady_clock::now();
    std::ifstream in(csv, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    benchmark::DoNotOptimize(ss.str().size());
    return Seconds(std::chrono::steady_clock::now() - t0);
}

void BM_ImportCsv(benchmark::State& state) {
    const fs::path root = BenchRoot();
    fs::create_directories(root);
    const fs::path csv = root / "in.csv";
    WriteCsv(csv);
    // The yardsticks: reading the file, and Python's csv module parsing it.
    const double read = ReadSeconds(csv);
    auto t0 = std::chrono::steady_clock::now();
    const std::string py =
        std::string("/usr/bin/python3 -c \"import csv,sys; sum(1 for _ in csv.reader(open(sys.argv[1])))\" ")
            .append(csv.string());
    const bool pyOk = std::system(py.c_str()) == 0;
    const double python = Seconds(std::chrono::steady_clock::now() - t0);

    YesBoxes boxes;
    SetMessageBoxes(&boxes);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path profile = root / std::string("p").append(std::to_string(runs));
        fs::create_directories(profile);
        CContactStores stores;
        stores.Open(profile.string());
        CGroupEntry group;
        group.SetGroupID(stores.Groups().NextGroupID());
        group.SetName("Imported");
        stores.Groups().AddGroup(group);
        CImportEngine engine(stores.Contacts(), stores.Groups());
        auto& s = engine.Settings();
        s.importType = IMPORT_TYPE_TEXT;
        s.filePath = csv.string();
        s.firstRowHoldsNames = true;
        s.columnMap = {
            {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        s.tagGroups = {{group.GetGroupID(), "Imported"}};
        s.tagGroupCount = 1;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        engine.RunImport();
        total += Seconds(std::chrono::steady_clock::now() - start);
        ++runs;
        state.PauseTiming();
        stores.Close();
        state.ResumeTiming();
    }
    SetMessageBoxes(nullptr);
    const double mean = total / (runs ? runs : 1);
    state.counters["ratio_to_read"] = read > 0 ? mean / read : 0;
    if (pyOk) state.counters["ratio_to_python_csv"] = python > 0 ? mean / python : 0;
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// One import into a fresh profile; `prepare` fills the settings (timed with the import).
double TimedImport(const fs::path& profile,
                   const std::function<void(CImportEngine&, std::uint32_t)>& prepare) {
    fs::create_directories(profile);
    CContactStores stores;
    stores.Open(profile.string());
    CGroupEntry group;
    group.SetGroupID(stores.Groups().NextGroupID());
    group.SetName("Imported");
    stores.Groups().AddGroup(group);
    CImportEngine engine(stores.Contacts(), stores.Groups());
    const auto start = std::chrono::steady_clock::now();
    prepare(engine, group.GetGroupID());
    engine.RunImport();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    stores.Close();
    return seconds;
}

void BM_ImportCsvThroughWizard(benchmark::State& state) {
    const fs::path root = BenchRoot();
    fs::create_directories(root);
    const fs::path csv = root / "in.csv";
    WriteCsv(csv);
    const double read = ReadSeconds(csv);
    const fs::path rule = root / "bench.irf";

    YesBoxes boxes;
    SetMessageBoxes(&boxes);
    double engineOnly = 0, wizard = 0;
    int runs = 0;
    for (auto _ : state) {
        engineOnly += TimedImport(root / std::string("e").append(std::to_string(runs)),
                                  [&](CImportEngine& engine, std::uint32_t group) {
                                      auto& s = engine.Settings();
                                      s.importType = IMPORT_TYPE_TEXT;
                                      s.filePath = csv.string();
                                      s.firstRowHoldsNames = true;
                                      s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME},
                                                     {1, CONTACT_PROPERTY_SURNAME},
                                                     {2, CONTACT_PROPERTY_MOBILE_NO}};
                                      s.tagGroups = {{group, "Imported"}};
                                      s.tagGroupCount = 1;
                                  });
        wizard += TimedImport(root / std::string("w").append(std::to_string(runs)),
                              [&](CImportEngine& engine, std::uint32_t group) {
                                  // The first run: dropped file, preview, Best Guess, rule saved.
                                  CIWizInfo first;
                                  first.importType = RouteDroppedFile(csv.string()).importType;
                                  first.filePath = csv.string();
                                  const PreviewTable preview = LoadTextPreview(first.filePath, 0, true);
                                  first.columnCount = preview.columnCount;
                                  CollectMapping(BestGuess(preview.columnNames, {}, {}), preview.columnCount,
                                                 false, first.columnMap);
                                  first.firstRowHoldsNames = true;
                                  first.tagGroups = {{group, "Imported"}};
                                  first.tagGroupCount = 1;
                                  std::string error;
                                  first.SaveRule(rule.string(), error);
                                  // The later run: the rule opened, then the import.
                                  engine.Settings().LoadRule(rule.string(), error);
                                  engine.SetRuleOpened(true);
                              });
        ++runs;
    }
    SetMessageBoxes(nullptr);
    const double mean = wizard / (runs ? runs : 1);
    state.counters["ratio_to_read"] = read > 0 ? mean / read : 0;
    state.counters["ratio_to_engine_only"] = engineOnly > 0 ? wizard / engineOnly : 0;
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ImportCsvThroughWizard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
