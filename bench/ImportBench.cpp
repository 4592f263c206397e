// Speed of the import engine: a CSV of 10,000 to 100,000 rows imported into an empty
// profile (the contacts and one tag group), as ratios to parsing the same file with
// Python's csv module, the whole python3 process with its start-up (counter
// "ratio_to_python_csv", the median over the runs, each run timing both), to the
// import's floor: Python's parse alone (timed inside Python) plus writing the bytes
// the import wrote, with fsync ("ratio_to_parse_and_write"), and to reading the file
// (counter "ratio_to_read"); "ns_per_row" shows the growth with the file.
// BM_ImportCsvThroughWizard runs the same import the way the wizard does (the file's
// route, the mapping preview, Best Guess, the rule saved and opened again, then the
// import) beside the engine alone: "ratio_to_engine_only" shows any extra pass.
//
//   build/bench/ImportBench
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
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

// The benchmark's file: `rows` contacts under a header Best Guess recognises.
void WriteCsv(const fs::path& csv, int rows = kRows) {
    std::ofstream out(csv, std::ios::binary);
    out << "first_name,surname,mobile_no\r\n";
    for (int i = 0; i < rows; ++i)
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

// Seconds for Python's csv module to parse `csv`; 0 when Python cannot run.
double PythonCsvSeconds(const fs::path& csv) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string py =
        std::string("/usr/bin/python3 -c \"import csv,sys; sum(1 for _ in csv.reader(open(sys.argv[1])))\" ")
            .append(csv.string());
    if (std::system(py.c_str()) != 0) return 0;
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Seconds Python's csv module takes to parse `csv`, timed inside Python (its start-up
// left out); 0 when Python cannot run.
double PythonParseSeconds(const fs::path& csv) {
    const std::string py = std::string(
                               "/usr/bin/python3 -c \"import csv,sys,time; t=time.perf_counter(); "
                               "sum(1 for _ in csv.reader(open(sys.argv[1]))); print(time.perf_counter()-t)\" ")
                               .append(csv.string());
    FILE* out = ::popen(py.c_str(), "r");
    if (out == nullptr) return 0;
    double seconds = 0;
    if (std::fscanf(out, "%lf", &seconds) != 1) seconds = 0;
    return ::pclose(out) == 0 ? seconds : 0;
}

// Seconds to write `bytes` bytes to a new file in 1 MiB blocks and fsync it: what the
// import's own files cost to write, whatever makes them.
double WriteSeconds(const fs::path& file, std::uintmax_t bytes) {
    static const std::vector<char> block(1 << 20, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    for (std::uintmax_t left = bytes; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        left -= n;
    }
    ::fsync(fd);
    ::close(fd);
    const double seconds = Seconds(std::chrono::steady_clock::now() - t0);
    std::error_code ec;
    fs::remove(file, ec);
    return seconds;
}

// The bytes of every file under `folder`.
std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
    return bytes;
}

void BM_ImportCsv(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path root = BenchRoot();
    fs::create_directories(root);
    const fs::path csv = root / "in.csv";
    WriteCsv(csv, rows);
    YesBoxes boxes;
    SetMessageBoxes(&boxes);
    std::vector<double> imports, toPython, toRead, toFloor;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The yardsticks of this run: reading the file, and Python's csv module parsing it.
        const double read = ReadSeconds(csv);
        const double python = PythonCsvSeconds(csv);
        const double parse = PythonParseSeconds(csv);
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
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        ++runs;
        state.PauseTiming();
        stores.Close();
        const double written = WriteSeconds(root / "floor.bin", FolderBytes(profile));
        std::error_code removed;
        fs::remove_all(profile, removed);
        state.ResumeTiming();
        imports.push_back(seconds);
        if (read > 0) toRead.push_back(seconds / read);
        if (python > 0) toPython.push_back(seconds / python);
        if (parse > 0 && written > 0) toFloor.push_back(seconds / (parse + written));
    }
    SetMessageBoxes(nullptr);
    state.counters["ns_per_row"] = bench::Median(imports) * 1e9 / rows;
    state.counters["ratio_to_read"] = bench::Median(toRead);
    if (!toPython.empty()) state.counters["ratio_to_python_csv"] = bench::Median(toPython);
    if (!toFloor.empty()) state.counters["ratio_to_parse_and_write"] = bench::Median(toFloor);
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ImportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
