// Speed of the record-file engine on an outbox-sized file: 100,000 records of
// 1976 bytes appended one by one (each write flushed), scanned, and compacted.
// The compaction also reports its time as a ratio of a plain copy of the same
// file (counter "ratio_to_copy"): the compaction reads every record, writes the
// kept ones, keeps the old file as .bak and syncs, so it costs a few copies.
//
//   build/bench/RecordFileBench [--benchmark_filter=Compact]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "storage/ISAMFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordSize = 1976;  // outbox record
constexpr std::size_t kMarkerAt = 1972;
constexpr std::size_t kDeletedAt = 1964;
constexpr int kRecords = 100000;

// A folder of its own for one benchmark run, removed afterwards.
class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        path_ = root / ("missivant-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::vector<std::uint8_t> MakeRecord(std::uint32_t id, bool deleted) {
    std::vector<std::uint8_t> r(kRecordSize, 0);
    PutU32(r.data(), id);
    for (std::size_t i = 4; i < 1000; ++i) r[i] = static_cast<std::uint8_t>('a' + (id + i) % 26);
    PutU32(r.data() + kDeletedAt, deleted ? 1 : 0);
    PutRecordMarker(r.data(), kMarkerAt);
    return r;
}

// Writes the test file: every tenth record flagged deleted.
void WriteFile(const std::string& folder, const std::string& name) {
    CISAMFile f;
    f.Open(folder, name, true);
    for (int i = 0; i < kRecords; ++i) {
        const auto r = MakeRecord(static_cast<std::uint32_t>(i + 1), i % 10 == 0);
        f.Append(r.data(), r.size());
    }
    f.Close();
}

// A plain copy: read and write in 1 MiB blocks, no sync.
void PlainCopy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char> buf(1 << 20);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) {
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w <= 0) break;
            done += w;
        }
    }
    ::close(in);
    ::close(out);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_Append(benchmark::State& state) {
    BenchDir dir;
    const auto r = MakeRecord(1, false);
    for (auto _ : state) {
        CISAMFile f;
        f.Open(dir.str(), "outbox_fs2.dat", true);
        for (int i = 0; i < kRecords; ++i) f.Append(r.data(), r.size());
        f.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * kRecords * static_cast<std::int64_t>(kRecordSize));
}

void BM_Scan(benchmark::State& state) {
    BenchDir dir;
    WriteFile(dir.str(), "outbox_fs2.dat");
    CISAMFile f;
    f.OpenExisting(dir.str(), "outbox_fs2.dat");
    std::vector<std::uint8_t> r(kRecordSize);
    for (auto _ : state) {
        int count = 0;
        for (bool ok = f.ReadFirst(r.data(), r.size()); ok && HasRecordMarker(r.data(), kMarkerAt);
             ok = f.ReadNext(r.data(), r.size()))
            ++count;
        if (count != kRecords) state.SkipWithError("scan came short");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * kRecords * static_cast<std::int64_t>(kRecordSize));
}

void BM_Compact(benchmark::State& state) {
    BenchDir dir;
    WriteFile(dir.str(), "template.dat");
    double compactTotal = 0;
    double copyTotal = 0;
    for (auto _ : state) {
        PlainCopy(dir / "template.dat", dir / "outbox_fs2.dat");

        auto start = std::chrono::steady_clock::now();
        PlainCopy(dir / "outbox_fs2.dat", dir / "plaincopy.dat");
        const double copy = Seconds(std::chrono::steady_clock::now() - start);

        CISAMFile f;
        f.Open(dir.str(), "outbox_fs2.dat");
        CompactionSpec spec{"outboxcmp.dat", "Compacting Outbox...", kRecordSize, kMarkerAt, true};
        std::int32_t total = 0, kept = 0;
        start = std::chrono::steady_clock::now();
        const bool ok = CompactRecordFile(
            f, spec, [](std::uint8_t* r) { return GetU32(r + kDeletedAt) == 0; }, &total, &kept, true);
        const double compact = Seconds(std::chrono::steady_clock::now() - start);
        if (!ok || total != kRecords || kept != kRecords - kRecords / 10)
            state.SkipWithError("compaction failed");

        state.SetIterationTime(compact);
        compactTotal += compact;
        copyTotal += copy;
    }
    state.counters["copy_ms"] = benchmark::Counter(copyTotal * 1000 / state.iterations());
    state.counters["ratio_to_copy"] = benchmark::Counter(copyTotal > 0 ? compactTotal / copyTotal : 0);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
