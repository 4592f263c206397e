// Speed of the contact and group stores (engine only):
//  - Load of a 20,000- and a 100,000-contact contacts_fs2.dat, also as a ratio of a
//    raw sequential read of the same file (counter "ratio_to_read"; goal: below 2);
//  - FindContactByID for all 20,000 ids of a loaded store;
//  - PruneMembers over 20 groups of 20,000 members, also as a ratio of copying the
//    same member files with fsync (counter "ratio_to_copy"; goal: below 2);
//  - SplitGroup of a 60,000-member group at 20,000.
//
//   build/bench/ContactStoreBench [--benchmark_filter=Load]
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

#include "bench/BenchSupport.h"
#include "contacts/ContactStores.h"
#include "platform/Bytes.h"
#include "storage/ISAMFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

using bench::BenchDir;
using bench::PeakRssKib;

namespace fs = std::filesystem;

// Times loading, look-up, pruning and splitting in the contact and group stores, on files it
// generates itself. The writers lay down contact and member records directly, without the
// managers, and IdOf ties them together: contact i and member i carry the same id. Load and prune
// also time a plain pass over the same files in the same iteration, which gives their ratios. A
// wrong result calls SkipWithError, so a fast but incomplete operation is reported as an error.
// Load, prune and split hand their own time to the library, while the look-up uses the library's
// clock.
constexpr int kGroupMembers = 20000;
constexpr int kGroups = 20;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Ids start at 1,000,000,001 for i = 0, and i = 99,999 gives 1,000,100,000, so they keep ten
// digits and fit in 32 bits.
std::uint32_t IdOf(int i) {
    return 1000000000u + static_cast<std::uint32_t>(i) + 1;
}

// contacts_fs2.dat with `n` contacts (every tenth flagged deleted when asked), written
// in one go.
void WriteContacts(const BenchDir& dir, int n, bool someDeleted) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(n) * CContactEntry::kRecordSize);
    for (int i = 0; i < n; ++i) {
        CContactEntry entry;
        // Dropping the leading 1 leaves nine digits with their zeros: i = 41 gives 1000000042,
        // then 000000042, and the mobile number 0000000042.
        const std::string digits = std::to_string(IdOf(i)).substr(1);
        entry.SetMobileNumber("0" + digits);
        // Has to follow SetMobileNumber. The look-ups and the member files count on the resulting
        // id being IdOf(i).
        entry.UpdateContactID();
        entry.SetFirstName("First" + std::to_string(i));
        entry.SetSurname("Surname");
        entry.SetDisplayName("Contact number " + std::to_string(i));
        entry.SetFormattedNumber("44" + digits);
        // Flags i = 0, 10, 20 and so on, which makes 2,000 of 20,000 contacts, the number
        // BM_PruneMembers expects each group to lose.
        entry.SetDeleted(someDeleted && i % 10 == 0);
        const auto& r = entry.ToRecord();
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    CISAMFile f;
    f.Open(dir.str(), CContactsFile::kFileName, true);
    f.Append(bytes.data(), bytes.size());
    f.Close();
}

void WriteMemberFile(const fs::path& path, int first, int n) {
    std::string bytes(static_cast<std::size_t>(n) * 8, '\0');
    for (int i = 0; i < n; ++i) {
        // A record takes 8 bytes, the id in the first four and the marker from offset 4. Member 3
        // therefore starts at byte 24.
        auto* at = reinterpret_cast<std::uint8_t*>(bytes.data()) + i * 8;
        PutU32(at, IdOf(first + i));
        PutRecordMarker(at, 4);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A short write ends the program, since a cut-off file would hold fewer members than the
    // benchmarks count.
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
}

// Reads the whole file in 1 MiB blocks.
std::size_t RawRead(const fs::path& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buf(1 << 20);
    std::size_t total = 0;
    // read gives 0 at the end of the file and a negative value on an error; either ends the loop.
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(in);
    return total;
}

// Copies a file and syncs the copy.
void SyncedCopy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char> buf(1 << 20);
    // Writes just the n bytes that were read, since the last block is usually shorter than the
    // buffer. A file of 20,000 members is 160,000 bytes and fits in one block. The fsync comes
    // before the close, so the caller's timing includes reaching the disk.
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) std::abort();
    ::fsync(out);
    ::close(in);
    ::close(out);
}

void BM_Load(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchDir dir;
    WriteContacts(dir, n, false);
    GetSettingsFile().SetCountryCode("44");
    double loadTotal = 0, readTotal = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The raw read goes first and leaves the file in the system's cache where memory allows,
        // so the load is not charged alone for a cold disk.
        benchmark::DoNotOptimize(RawRead(dir / CContactsFile::kFileName));
        const double read = Seconds(std::chrono::steady_clock::now() - start);

        // A new manager each round, so Load starts empty and nothing from an earlier round is
        // reused.
        CContactsManager contacts;
        contacts.SetDataFolder(dir.str());
        start = std::chrono::steady_clock::now();
        const bool ok = contacts.Load();
        const double load = Seconds(std::chrono::steady_clock::now() - start);
        if (!ok || contacts.GetIndex().GetCount() != n) state.SkipWithError("load came short");
        // Under UseManualTime this is the time reported, which keeps the raw read and the
        // manager's construction out of it.
        state.SetIterationTime(load);
        loadTotal += load;
        readTotal += read;
    }
    // The totals are in seconds, so this is the mean in milliseconds: 0.05 s over 5 rounds shows
    // as 10.
    state.counters["read_ms"] = benchmark::Counter(readTotal * 1000 / state.iterations());
    state.counters["ratio_to_read"] = benchmark::Counter(readTotal > 0 ? loadTotal / readTotal : 0);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FindContactByID(benchmark::State& state) {
    constexpr int n = 20000;
    BenchDir dir;
    WriteContacts(dir, n, false);
    CContactsManager contacts;
    contacts.SetDataFolder(dir.str());
    // Loaded once, before the loop, so the figure covers look-ups alone.
    contacts.Load();
    for (auto _ : state) {
        int found = 0;
        CContactEntry entry;
        for (int i = 0; i < n; ++i) found += contacts.FindContactByID(IdOf(i), entry, false) ? 1 : 0;
        // Each id was written by WriteContacts, so one miss is enough to fail the run.
        if (found != n) state.SkipWithError("look-up came short");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PruneMembers(benchmark::State& state) {
    BenchDir dir;
    WriteContacts(dir, kGroupMembers, true);  // every tenth contact deleted
    // The copies get a folder of their own, apart from the one the stores work in.
    BenchDir copies;
    double pruneTotal = 0, copyTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removed before the stores open, so no group from the last round is listed. On the first
        // round there is no such file, and remove just returns false.
        fs::remove(dir / CGroupsFile::kFileName);
        CContactStores stores;
        stores.Open(dir.str());
        CGroupsManager& groups = stores.Groups();
        std::vector<std::uint32_t> ids;
        for (int g = 0; g < kGroups; ++g) {
            CGroupEntry group;
            group.SetGroupID(groups.NextGroupID());
            group.SetName("Group " + std::to_string(g));
            // The count kept with the group has to match the number of records WriteMemberFile
            // puts in its file below.
            group.SetMemberCount(kGroupMembers);
            groups.AddGroup(group);
            ids.push_back(group.GetGroupID());
            WriteMemberFile(dir / GetGroupFileName(group.GetGroupID()), 0, kGroupMembers);
        }
        auto start = std::chrono::steady_clock::now();
        // Copied before the prune, while the files still hold 20,000 members each; afterwards the
        // baseline would have a tenth less to copy.
        for (auto id : ids) SyncedCopy(dir / GetGroupFileName(id), copies / GetGroupFileName(id));
        const double copy = Seconds(std::chrono::steady_clock::now() - start);
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        const bool ok = groups.PruneMembers();
        const double prune = Seconds(std::chrono::steady_clock::now() - start);
        // Of the 20,000 members, 2,000 belong to deleted contacts, so 18,000 must remain. The
        // first group stands for the rest in this check.
        if (!ok || groups.GetGroupMemberCount(ids[0]) != kGroupMembers - kGroupMembers / 10)
            state.SkipWithError("prune failed");
        state.SetIterationTime(prune);
        pruneTotal += prune;
        copyTotal += copy;
    }
    state.counters["copy_ms"] = benchmark::Counter(copyTotal * 1000 / state.iterations());
    state.counters["ratio_to_copy"] = benchmark::Counter(copyTotal > 0 ? pruneTotal / copyTotal : 0);
    // One round handles 20 * 20,000 = 400,000 members, and the library turns the total into items
    // per second.
    state.SetItemsProcessed(state.iterations() * kGroups * kGroupMembers);
}

void BM_SplitGroup(benchmark::State& state) {
    BenchDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied while no store is open on the folder. Groups left from an earlier split would
        // otherwise add to the count of three checked below.
        for (const auto& f : fs::directory_iterator(dir / "")) fs::remove(f.path());
        CContactStores stores;
        stores.Open(dir.str());
        CGroupsManager& groups = stores.Groups();
        CGroupEntry group;
        group.SetGroupID(groups.NextGroupID());
        group.SetName("Big");
        // 60,000 members split at 20,000 make three groups. No contacts are written for this
        // benchmark, so the ids have no contact behind them.
        group.SetMemberCount(3 * kGroupMembers);
        groups.AddGroup(group);
        WriteMemberFile(dir / GetGroupFileName(group.GetGroupID()), 0, 3 * kGroupMembers);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const bool ok = groups.SplitGroup(group, kGroupMembers);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (!ok || groups.GetGroups().GetGroupCount() != 3) state.SkipWithError("split failed");
    }
    state.SetItemsProcessed(state.iterations() * 3 * kGroupMembers);
}

// The fixed count stops the library from adding rounds to reach its minimum time. UseManualTime
// needs a SetIterationTime call in each round, which the benchmarks registered with it make.
BENCHMARK(BM_Load)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FindContactByID)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PruneMembers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SplitGroup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
