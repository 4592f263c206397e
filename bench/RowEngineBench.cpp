// Speed of the row road of a personalised message:
//
//   BM_PersonalisedBuild   20,000 contacts of one group personalised and judged, their
//                          recipient file and batch file written (the engine without the
//                          window's contact limit), against a plain write of the same
//                          bytes to the same folder (counter "ratio_to_write", goal <= 3)
//                          /0 the extended window's policy, /1 the personalised window's,
//                          /2 the personalised window's reply-link form (the link in
//                          every row); all write wide batch entries. Also printed: the
//                          times (build_ms, write_ms) and the same ratio in processor time
//                          (cpu_ratio_to_write), which a loaded machine disturbs less
//   BM_LiveEstimate        the personalised window's estimate of a 1,000-character body
//                          against the length analysis of the same text (counter
//                          "ratio_to_analysis", goal <= 2; it runs on every keystroke)
//   BM_PreviewPage/N       the preview's list model answering one visible page (25 rows,
//                          icon and three columns) in the middle of N rows; the counter
//                          "ratio_to_2000" of N = 20,000 against N = 2,000 (goal <= 1.5)
//
//   build/bench/RowEngineBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "compose/ComposePersLogic.h"
#include "compose/MessageLength.h"
#include "compose/RowEngine.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "platform/UiServices.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/GroupEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

constexpr int kContacts = 20'000;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The processor time of this thread: on a loaded machine the wall-clock ratio mostly
// measures the waits for a processor and for the disk, so both are printed.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bytes the build writes, written plainly: one file per kind, in one pass.
double PlainWrite(const fs::path& folder, std::size_t rlstBytes, std::size_t btwcBytes,
                  std::size_t otherBytes, double* cpu = nullptr) {
    const std::vector<char> block(1 << 16, 'x');
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    for (const auto& [name, bytes] : {std::pair<const char*, std::size_t>{"plain.rlst", rlstBytes},
                                      {"plain.btwc", btwcBytes},
                                      {"plain.other", otherBytes}}) {
        std::FILE* f = std::fopen((folder / name).c_str(), "wb");
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            std::fwrite(block.data(), 1, n, f);
            left -= n;
        }
        std::fclose(f);
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (cpu) *cpu = ThreadSeconds() - cpuStart;
    std::error_code ec;
    for (const char* name : {"plain.rlst", "plain.btwc", "plain.other"}) fs::remove(folder / name, ec);
    return seconds;
}

std::uintmax_t SizeOrZero(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

void BM_PersonalisedBuild(benchmark::State& state) {
    bench::BenchDir dir;
    const std::string data = (dir / "bench").string();
    fs::create_directories(GetMessagesFolder(data));
    GetSettingsFile().SetDataFolder(data);
    CContactStores stores;
    if (!stores.Open(data)) {
        state.SkipWithError("stores");
        return;
    }
    std::vector<std::uint32_t> members;
    members.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
        CContactEntry entry;
        entry.SetFirstName(std::string("Name").append(std::to_string(i)));
        entry.SetSurname("Smith");
        entry.SetMobileNumber(std::string("4477").append(std::to_string(10'000'000 + i)));
        entry.SetInternational(true);
        entry.UpdateContactID();
        if (stores.Contacts().AddContact(entry, true)) members.push_back(entry.GetContactID());
    }
    CGroupEntry group;
    stores.Groups().SaveGroup("All", group, false, &members, 0, static_cast<int>(members.size()));
    // The stores as an open profile holds them: loaded from their files.
    stores.Close();
    if (!stores.Open(data)) {
        state.SkipWithError("reopen");
        return;
    }

    COutboxManager outbox;
    const int kind = static_cast<int>(state.range(0));
    CRowEngine engine(outbox, nullptr, stores, data, kind == 0 ? RowPolicy::Extended() : RowPolicy::Personalised());
    engine.SetContactLimit(kContacts);
    RowComposeState compose;
    compose.body = u"Dear {First Name} {Surname}, your number {Mobile No} is on the list. See you soon!";
    if (kind == 2)
        compose.body = ReplaceReplyLink(u"Dear {First Name}, reply at{Internet Reply Link}",
                                        u"https://reply.example.test/");
    compose.recipients.groupIds = {group.GetGroupID()};
    compose.skipInvalid = true;
    compose.row.messageId = 1;  // no profile settings to hand out ids here

    double total = 0, cpuTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        if (engine.BuildRows(compose) != RowBuildOutcome::Built || !engine.WriteBatchFile(compose)) {
            state.SkipWithError("build");
            break;
        }
        total += Seconds(std::chrono::steady_clock::now() - start);
        cpuTotal += ThreadSeconds() - cpuStart;
        ++runs;
    }
    // What the last build wrote, under its temporary names.
    std::uintmax_t rlst = 0, btwc = 0, other = 0;
    for (const auto& e : fs::directory_iterator(GetMessagesFolder(data))) {
        const std::string name = e.path().filename().string();
        const std::uintmax_t size = SizeOrZero(e.path());
        if (name.find(".rlst") != std::string::npos)
            rlst += size;
        else if (name.find(".btwc") != std::string::npos)
            btwc += size;
        else
            other += size;
    }
    double plainCpu = 0;
    const double plain = PlainWrite(GetMessagesFolder(data), rlst, btwc, other, &plainCpu);
    const int rows = engine.Counts().valid;
    engine.Discard();
    stores.Close();
    const double mean = total / (runs ? runs : 1);
    state.counters["rows"] = rows;
    state.counters["build_ms"] = mean * 1000;
    state.counters["write_ms"] = plain * 1000;
    const double cpuMean = cpuTotal / (runs ? runs : 1);
    state.counters["cpu_ratio_to_write"] = plainCpu > 0 ? cpuMean / plainCpu : 0;
    state.counters["ratio_to_write"] = plain > 0 ? mean / plain : 0;
}
BENCHMARK(BM_PersonalisedBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveEstimate(benchmark::State& state) {
    CPersonalisationTokens tokens;
    for (int i = 0; i < 5; ++i)
        tokens.customNames[static_cast<std::size_t>(i)] = u"Custom " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    std::u16string body;
    while (body.size() < 1000) body += u"Dear {First Name}, the [offer] ends soon. ";
    body.resize(1000);
    constexpr int kRounds = 2000;
    const auto time = [&](auto&& f) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) f();
        return Seconds(std::chrono::steady_clock::now() - start);
    };
    double estimate = 0, analysis = 0;
    for (auto _ : state) {
        estimate += time([&] {
            benchmark::DoNotOptimize(EstimatePersCounter(body, tokens, PersVariant::Standard, 160, 0));
        });
        analysis += time([&] { benchmark::DoNotOptimize(AnalyzeGsmText(body)); });
    }
    state.counters["ratio_to_analysis"] = analysis > 0 ? estimate / analysis : 0;
}
BENCHMARK(BM_LiveEstimate)->Iterations(5)->Unit(benchmark::kMillisecond);

double gPage2000 = 0;

void BM_PreviewPage(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<ComposeRow> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i].contactId = static_cast<std::uint32_t>(1'000'000'000 + i);
        rows[i].name = u"Name " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        rows[i].number = u"447700900000";
        rows[i].text = std::u16string(120, u'x');
        rows[i].shownLength = rows[i].text.size();
    }
    CRowListModel model;
    model.SetRows(&rows);
    const std::size_t first = count / 2;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t iterations = 0;
    for (auto _ : state) {
        std::size_t sum = 0;
        for (std::size_t r = first; r < first + 25; ++r) {
            sum += static_cast<std::size_t>(model.Icon(r));
            for (int c = 0; c < 3; ++c) sum += model.Text(r, c).size();
        }
        benchmark::DoNotOptimize(sum);
        ++iterations;
    }
    const double perPage =
        Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(iterations);
    if (count == 2000) gPage2000 = perPage;
    if (count != 2000 && gPage2000 > 0) state.counters["ratio_to_2000"] = perPage / gPage2000;
}
BENCHMARK(BM_PreviewPage)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
