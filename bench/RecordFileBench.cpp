// Speed of the record-file engine on outbox-sized files (records of 1976 bytes),
// 10,000 to 80,000 records (the benchmark argument), each path measured side by
// side with what it cannot beat:
//
//   BM_Append/N       N records appended one by one, each write reaching the file,
//                     counter "ratio_to_write": its time over N write() calls of a
//                     record on a plain file descriptor, measured in the same iteration.
//   BM_Open/N         opening the outbox file and counting its rows (no scan), counter
//                     "ratio_to_open": its time over open(), fstat() and close() of
//                     the same file, measured in the same iteration.
//   BM_Scan/N         a folder scan over record images (ForEachRecord), counter
//                     "ratio_to_read": its time over a raw read() of the same file in
//                     1 MiB blocks, measured in the same iteration.
//   BM_ScanRows/N     the folder load of the outbox: ReadFirstRow / ReadNextRow into
//                     a COutboxRow, with "ratio_to_read" as above.
//   BM_Compact/N      the compaction (every tenth record, sent and accepted, dropped),
//                     counter "ratio_to_copy": its time over a copy of the same file
//                     plus the fsync of the copy, measured in the same iteration.
//   BM_CompactPurged/N  the same with deleted and purged records, whose side files
//                     go with them (drop list written and carried out).
//
// Every ratio is the median of the iterations' own ratios. Each family also prints
// its growth: "ns_per_record" at every size, and the Google Benchmark complexity fit
// (the _BigO and _RMS rows).
//
//   build-bench/bench/RecordFileBench [--benchmark_filter=Compact]
//   MISSIVANT_BENCH_DIR=/some/disk/folder to run on another file system than /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "gateway/OutboxRow.h"
#include "platform/Bytes.h"
#include "storage/OutboxFile.h"

namespace missivant {
namespace {

using bench::BenchDir;
using bench::PeakRssKib;

namespace fs = std::filesystem;

constexpr std::size_t kRecordSize = OutboxRecord::kSize;

// An outbox record with a message text of 160 characters; every tenth one sent and
// accepted (its side files stay for Sent Items), or with `purged` deleted and purged
// (its side files go), so that the compaction drops it.
std::vector<std::uint8_t> MakeRecord(std::int32_t id, bool purged = false) {
    OutboxRecord r;
    r.messageId = id;
    r.messageText = std::string(160, static_cast<char>('a' + id % 26));
    r.recipientsText = "+4479000" + std::to_string(id);
    r.fileBaseName = "msg_" + std::to_string(id);
    const int dropped = id % 10 == 0 ? 1 : 0;
    if (purged)
        r.deletedFlag = r.purgedFlag = dropped;
    else
        r.sentFlag = dropped;
    std::vector<std::uint8_t> image(kRecordSize);
    r.Pack(image.data());
    return image;
}

// Writes an outbox file of `records` records with one write.
void WriteFile(const fs::path& path, std::int64_t records, bool purged = false) {
    std::vector<std::uint8_t> all;
    all.reserve(static_cast<std::size_t>(records) * kRecordSize);
    for (std::int64_t i = 1; i <= records; ++i) {
        const auto r = MakeRecord(static_cast<std::int32_t>(i), purged);
        all.insert(all.end(), r.begin(), r.end());
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t done = 0; done < all.size();) {
        const ssize_t w = ::write(out, all.data() + done, all.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    ::close(out);
}

// A raw sequential read of the whole file in 1 MiB blocks; gives the bytes read.
std::size_t RawRead(const fs::path& path) {
    static std::vector<char> buffer(1 << 20);
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(in);
    return total;
}

// A copy of the file in 1 MiB blocks, synced to disk like the compaction's copy.
void CopyAndSync(const fs::path& from, const fs::path& to) {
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
    ::fsync(out);
    ::close(in);
    ::close(out);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Now() {
    return Seconds(std::chrono::steady_clock::now().time_since_epoch());
}

void SetRecordCounters(benchmark::State& state, std::int64_t records, double seconds) {
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * records * static_cast<std::int64_t>(kRecordSize));
    state.SetComplexityN(records);
    state.counters["ns_per_record"] = benchmark::Counter(
        seconds * 1e9 / static_cast<double>(std::max<std::int64_t>(1, state.iterations() * records)));
}

void BM_Append(benchmark::State& state) {
    BenchDir dir;
    const std::int64_t records = state.range(0);
    const auto r = MakeRecord(1);
    double total = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = Now();
        const int raw = ::open((dir / "plain.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (std::int64_t i = 0; i < records; ++i)
            if (::write(raw, r.data(), r.size()) != static_cast<ssize_t>(r.size())) state.SkipWithError("write");
        ::close(raw);
        const double write = Now() - start;

        start = Now();
        COutboxFile f;
        f.Open(dir.str(), COutboxFile::kFileName, true);
        for (std::int64_t i = 0; i < records; ++i) f.AddRecord(r.data(), nullptr);
        f.Close();
        const double took = Now() - start;
        state.SetIterationTime(took);
        total += took;
        ratios.push_back(took / write);
    }
    SetRecordCounters(state, records, total);
    state.counters["ratio_to_write"] = bench::Median(ratios);
}

void BM_Open(benchmark::State& state) {
    BenchDir dir;
    const std::int64_t records = state.range(0);
    WriteFile(dir / COutboxFile::kFileName, records);
    const fs::path path = dir / COutboxFile::kFileName;
    double total = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = Now();
        const int raw = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        if (raw < 0 || ::fstat(raw, &st) != 0) state.SkipWithError("open");
        ::close(raw);
        const double bare = Now() - start;

        start = Now();
        COutboxFile f;
        if (!f.Open(dir.str(), COutboxFile::kFileName) || f.GetRowCount() != records)
            state.SkipWithError("open failed");
        f.Close();
        const double took = Now() - start;
        state.SetIterationTime(took);
        total += took;
        ratios.push_back(took / bare);
    }
    SetRecordCounters(state, records, total);
    state.counters["ratio_to_open"] = bench::Median(ratios);
}

void BM_Scan(benchmark::State& state) {
    BenchDir dir;
    const std::int64_t records = state.range(0);
    WriteFile(dir / COutboxFile::kFileName, records);
    COutboxFile f;
    f.OpenExisting(dir.str(), COutboxFile::kFileName);
    double scanTotal = 0;
    double readTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = Now();
        benchmark::DoNotOptimize(RawRead(dir / COutboxFile::kFileName));
        const double read = Now() - start;

        start = Now();
        std::int64_t live = 0;
        const std::int32_t count = f.ForEachRecord([&](const std::uint8_t* image, std::int32_t) {
            live += GetI32(image + OutboxRecord::kSentFlagAt) == 0 ? 1 : 0;
            return true;
        });
        const double scan = Now() - start;
        if (count != records) state.SkipWithError("scan came short");
        benchmark::DoNotOptimize(live);

        state.SetIterationTime(scan);
        scanTotal += scan;
        readTotal += read;
        ratios.push_back(scan / read);
    }
    SetRecordCounters(state, records, scanTotal);
    state.counters["read_ms"] =
        benchmark::Counter(readTotal * 1000 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_read"] = bench::Median(ratios);
}

void BM_ScanRows(benchmark::State& state) {
    BenchDir dir;
    const std::int64_t records = state.range(0);
    WriteFile(dir / COutboxFile::kFileName, records);
    COutboxFile f;
    f.OpenExisting(dir.str(), COutboxFile::kFileName);
    double scanTotal = 0;
    double readTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = Now();
        benchmark::DoNotOptimize(RawRead(dir / COutboxFile::kFileName));
        const double read = Now() - start;

        start = Now();
        std::int64_t count = 0;
        COutboxRow row;
        for (bool ok = f.ReadFirstRow(row); ok; ok = f.ReadNextRow(row)) ++count;
        const double scan = Now() - start;
        if (count != records) state.SkipWithError("scan came short");

        state.SetIterationTime(scan);
        scanTotal += scan;
        readTotal += read;
        ratios.push_back(scan / read);
    }
    SetRecordCounters(state, records, scanTotal);
    state.counters["read_ms"] =
        benchmark::Counter(readTotal * 1000 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_read"] = bench::Median(ratios);
}

// The compaction against a copy plus fsync. With `purged`, the dropped records are
// deleted and purged messages, whose side files go with them: the drop list is
// written and carried out (the Messages folder holds no files here, so each of
// their side files is a failed unlink).
void RunCompaction(benchmark::State& state, bool purged) {
    BenchDir dir;
    const std::int64_t records = state.range(0);
    WriteFile(dir / "template.dat", records, purged);
    fs::create_directories(dir / "Messages");
    double compactTotal = 0;
    double copyTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        CopyAndSync(dir / "template.dat", dir / COutboxFile::kFileName);

        double start = Now();
        CopyAndSync(dir / COutboxFile::kFileName, dir / "plaincopy.dat");
        const double copy = Now() - start;

        COutboxFile f;
        f.Open(dir.str(), COutboxFile::kFileName);
        std::int32_t total = 0, kept = 0;
        start = Now();
        const bool ok = f.Compact(&total, &kept, true);
        const double compact = Now() - start;
        if (!ok || total != records || kept != records - records / 10)
            state.SkipWithError("compaction failed");

        state.SetIterationTime(compact);
        compactTotal += compact;
        copyTotal += copy;
        ratios.push_back(compact / copy);
    }
    SetRecordCounters(state, records, compactTotal);
    state.counters["copy_ms"] =
        benchmark::Counter(copyTotal * 1000 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_copy"] = bench::Median(ratios);
}

void BM_Compact(benchmark::State& state) {
    RunCompaction(state, false);
}

void BM_CompactPurged(benchmark::State& state) {
    RunCompaction(state, true);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);
}

BENCHMARK(BM_Append)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan)->Apply(Sizes);
BENCHMARK(BM_ScanRows)->Apply(Sizes);
BENCHMARK(BM_Compact)->Apply(Sizes);
BENCHMARK(BM_CompactPurged)->Apply(Sizes);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
