// Speed of a group's expansion into unique recipients before a send
// (BuildUniqueRecipientList): one group of N contacts, its members in the contacts
// file's order (second argument 0: a group filled at once from a list) or shuffled
// (1: a group filled over time), half of the contacts without a dialling code of
// their own (the settings' code applies), N = 2,500 to 20,000. Each repetition also reads the contacts file
// and the member file whole with read(); "ratio_to_read" is the median of
// expansion / read, and
// "ns_per_member" shows the growth with N.
//
//   build/bench/GroupExpansionBench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "compose/MessageBuilder.h"
#include "contacts/ContactStores.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"
#include "storage/MessageRecipientFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_GroupExpansion(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bench::BenchDir dir("missivant-expansionbench-");
    GetSettingsFile().SetCountryCode("44");
    CContactStores stores;
    if (!stores.Open(dir.str())) {
        state.SkipWithError("stores");
        return;
    }
    std::vector<std::uint32_t> members;
    members.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CContactEntry entry;
        entry.SetFirstName(std::string("Name").append(std::to_string(i)));
        entry.SetSurname("Smith");
        entry.SetMobileNumber(std::string("077").append(std::to_string(10'000'000 + i)));
        if (i % 2) entry.SetCountryCode("353");
        if (stores.Contacts().AddContact(entry, false)) members.push_back(entry.GetContactID());
    }
    if (state.range(1) != 0) std::shuffle(members.begin(), members.end(), std::mt19937(3));
    CGroupEntry group;
    stores.Groups().SaveGroup("All", group, false, &members, 0, static_cast<int>(members.size()));
    stores.Close();
    if (!stores.Open(dir.str())) {
        state.SkipWithError("reopen");
        return;
    }
    const fs::path contactsFile = dir / CContactsFile::kFileName;
    const fs::path memberFile = dir / stores.Groups().GetGroupFileName(group.GetGroupID(), false);
    ComposeRecipients recipients;
    recipients.groupIds = {group.GetGroupID()};

    std::vector<double> ratios, perMember;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(bench::ReadAll(contactsFile) + bench::ReadAll(memberFile));
        const auto t1 = Clock::now();
        CMessageRecipientFile recipientFile;
        recipientFile.Open(dir.str(), "bench.mlst", true);
        CUniqueRecipients unique;
        int memberTotal = 0;
        const bool built = BuildUniqueRecipientList(stores, recipients, recipientFile, unique, memberTotal);
        const auto t2 = Clock::now();
        recipientFile.Close();
        if (!built || static_cast<int>(unique.Count()) != count) {
            state.SkipWithError("expansion");
            break;
        }
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        perMember.push_back(Seconds(t1, t2) * 1e9 / count);
    }
    stores.Close();
    state.counters["ns_per_member"] = bench::Median(perMember);
    state.counters["ratio_to_read"] = bench::Median(ratios);
}
BENCHMARK(BM_GroupExpansion)
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
