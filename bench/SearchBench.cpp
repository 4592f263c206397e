// The Find and Manage searches against the plain passes they cannot beat:
//  - a contact search over 20,000 contacts ("contains", "begins with", "is equal
//    to" on the display name) against a pass that case-folds and scans the same
//    20,000 field texts (counter "ratio_to_scan", goal below 2);
//  - a message search over 100,000 Sent Items records against a raw sequential
//    read of sentbox_fs2.dat ("ratio_to_read", goal below 2);
//  - the fail counts over 10,000 recipient files against reading the same files
//    ("ratio_to_read", goal below 2).
// Each case times its baseline itself (best of five runs) before its own loop and
// compares it with its own best run, so that a busy machine skews neither.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "contacts/ContactSearch.h"
#include "contacts/ContactsManager.h"
#include "contacts/MessageSearch.h"
#include "contacts/SearchFilter.h"
#include "contacts/SearchResultsModel.h"
#include "gateway/SentboxManager.h"
#include "storage/ContactsFile.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

using namespace missivant;
using missivant::bench::BenchDir;

namespace {

constexpr int kContacts = 20000;
constexpr int kSentRows = 100000;
constexpr int kRecipientFiles = 10000;

// Returns the shortest of five consecutive runs. Whatever run changes adds up over all five, and a
// file read by the first run is usually in the system's cache for the others, so file baselines
// mostly measure cached reads.
double Seconds(const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The settings object is shared by the whole program, so it is cleared before the new values go
// in; otherwise values from an earlier case could remain.
void PrepareSettings(const BenchDir& dir) {
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    settings.SetDataFolder(dir.str());
    settings.SetLastInboxMessageID(INT_MAX);
    settings.SetCountryCode("44");
}

// First names repeat every 8 numbers and full pairs every 64; the trailing number makes each name
// unique. For i = 100, 100 % 8 = 4 gives Eve and 12 % 8 = 4 gives Quinn: "Eve Quinn 100", which
// starts with the "begins with" value once case is folded.
std::string Name(int i) {
    static const char* first[] = {"Anna", "Bob", "Carla", "Dmitri", "Eve", "Farid", "Greta", "Hugo"};
    static const char* last[] = {"Lee", "Marsh", "Okafor", "Novak", "Quinn", "Ruiz", "Sato", "Toivonen"};
    return std::string(first[i % 8])
        .append(" ")
        .append(last[(i / 8) % 8])
        .append(" ")
        .append(std::to_string(i));
}

// A sink that only counts, so the searches are timed without a list.
class CountingSink final : public ISearchResultSink {
public:
    int GetResultMode() const override { return mode_; }
    int GetRowCount() const override { return rows_; }
    // One sink serves all iterations of a case, so the count must return to zero whenever a search
    // clears its list. Otherwise the "rows" counter would add up every run.
    void DeleteAllRows() override { rows_ = 0; }
    void SetResultMode(int mode) override { mode_ = mode; }
    // The row is taken by value and dropped, so the work of building it still falls within the
    // search time.
    void InsertRow(int, CSearchResultRow) override { ++rows_; }

private:
    int mode_ = 0;
    int rows_ = 0;
};

void ContactSearch(benchmark::State& state) {
    const int op = static_cast<int>(state.range(0));
    BenchDir dir;
    PrepareSettings(dir);
    std::vector<std::string> names;
    {
        // The inner block ends the file object's life before the manager loads the same folder.
        CContactsFile file;
        file.Open(dir.str(), CContactsFile::kFileName);
        for (int i = 0; i < kContacts; ++i) {
            CContactEntry e;
            // Starting at 10000000 keeps the added part eight digits long, so the numbers run from
            // 447710000000 to 447710019999 without a duplicate.
            e.SetMobileNumber(std::string("4477").append(std::to_string(10000000 + i)));
            e.SetDisplayName(Name(i));
            e.UpdateContactID();
            file.AddContact(e);
            // Taken back from the entry, so the baseline scans the text the contact actually
            // holds.
            names.push_back(e.DisplayName());
        }
    }
    CContactsManager contacts;
    contacts.SetDataFolder(dir.str());
    if (!contacts.Load()) {
        state.SkipWithError("contacts did not load");
        return;
    }
    // Values that few contacts match, so the comparisons are timed rather than the rows.
    const std::string value = op == search::kOpEqual        ? "5"
                              : op == search::kOpBeginsWith ? "eve quinn 1"
                                                            : "quinn 19";
    // The value is folded once, outside the baseline, while each name is folded inside it. "quinn
    // 19" occurs in 128 of the generated names: numbers 1952 to 1959 and 120 between 19000 and
    // 19999.
    const std::string folded = LowerCaseUtf8(value);
    std::size_t hits = 0;
    const double baseline = Seconds([&] {
        // The baseline is a "contains" scan for all three operators, so their ratios share one
        // kind of yardstick. hits grows over the five runs and serves only to keep the scan from
        // being optimised away.
        for (const std::string& n : names) hits += LowerCaseUtf8(n).find(folded) != std::string::npos;
    });
    benchmark::DoNotOptimize(hits);

    CSearchFilterParameters filter;
    filter.searchType = search::kTypeContacts;
    filter.criterion = search::kCritDisplayName;
    filter.valueKind = search::kKindText;
    filter.op = op;
    filter.value = value;
    filter.scope = search::kScopeInternal;
    ContactSearchStores stores;
    stores.contacts = &contacts;
    CountingSink sink;
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SearchContacts(filter, stores, sink);
        // Only the search lies between the two clock readings. The fastest iteration is kept, to
        // be set against the fastest baseline run.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rows"] = sink.GetRowCount();
    state.counters["ratio_to_scan"] = best / baseline;
    // The manager is closed while its folder still exists, and the shared settings are cleared so
    // that they no longer name a folder whose BenchDir is about to go.
    contacts.Close();
    GetSettingsFile().Clear(true);
}

// Each of the five runs opens the file again and reads it from start to end in 256 KB blocks.
// Opening, closing and allocating the block are part of the baseline.
double RawRead(const std::string& path) {
    return Seconds([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::vector<char> block(256 * 1024);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    });
}

void MessageSearch(benchmark::State& state) {
    BenchDir dir;
    PrepareSettings(dir);
    {
        CSentboxFile file;
        file.Open(dir.str(), CSentboxFile::kFileName);
        for (int i = 1; i <= kSentRows; ++i) {
            CSentboxRow row;
            row.messageId = i;
            row.messageText = std::string("Sent message ")
                                  .append(std::to_string(i))
                                  .append(": the meeting moves to Thursday at ten.");
            row.recipientsText = "Anna; Bob";
            row.groupsText = "Team";
            row.fileBaseName = std::string("msg_").append(std::to_string(i));
            row.timeStamp = 1750000000 + i;
            file.AddRow(row);
        }
    }
    // Measured before the manager opens the same file, so the baseline runs without it.
    const double baseline = RawRead((dir / CSentboxFile::kFileName).string());
    CSentboxManager sent;
    sent.SetFolder(dir.str());
    if (!sent.Open(CSentboxFile::kFileName)) {
        state.SkipWithError("sent items did not open");
        return;
    }
    CSearchFilterParameters filter;
    filter.searchType = search::kTypeMessages;
    filter.criterion = search::kCritMessageText;
    filter.valueKind = search::kKindText;
    filter.op = search::kOpContains;
    // Written in capitals although the stored text has "message", so rows turn up only if the
    // comparison ignores case. It then fits the numbers that begin with 99: 1 + 10 + 100 + 1,000 =
    // 1,111 of the 100,000 rows.
    filter.value = "MESSAGE 99";
    filter.scope = search::kScopeSentbox;
    MessageSearchStores stores;
    stores.sent = &sent;
    stores.dataFolder = dir.str();
    CountingSink sink;
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SearchMessages(filter, stores, sink);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rows"] = sink.GetRowCount();
    state.counters["ratio_to_read"] = best / baseline;
    sent.Close();
    GetSettingsFile().Clear(true);
}

void BuildFailCountsCase(benchmark::State& state) {
    BenchDir dir;
    PrepareSettings(dir);
    const std::string messages = GetMessagesFolder(dir.str());
    // The folder must exist before the recipient files are opened in it below.
    std::filesystem::create_directories(messages);
    std::vector<std::string> paths;
    {
        CSentboxFile file;
        file.Open(dir.str(), CSentboxFile::kFileName);
        for (int i = 1; i <= kRecipientFiles; ++i) {
            CSentboxRow row;
            row.messageId = i;
            row.messageText = "x";
            file.AddRow(row);
            CRecipientFile recipients;
            // The name is made from the same number as row.messageId. That ties each recipient
            // file to its Sent Items row, whose fileBaseName is not set here.
            const std::string name =
                MakeRecipientFileName(MakeMessageBaseName(static_cast<std::uint32_t>(i)));
            recipients.Open(messages, name);
            for (int r = 0; r < 3; ++r) {
                CRecipientRecord record;
                // i * 3 + r takes 30,000 consecutive values, so the remainder yields 5,000
                // different keys, each used by six records in different files.
                record.key = 1700000000 + (i * 3 + r) % 5000;
                record.number = std::string("447700").append(std::to_string(900000 + r));
                // One record in four gets 22. For i = 4 it is the first (r = 0), for i = 2 the
                // last (r = 2), and for i = 1 none, as r would have to be 3.
                record.status = (i + r) % 4 == 0 ? 22 : 0;
                recipients.AddRecipient(record);
            }
            paths.push_back(std::string(messages).append("/").append(name));
        }
    }
    // Opens and closes all 10,000 files in every run, so the baseline carries the cost of each
    // file as well as of its bytes.
    const double baseline = Seconds([&] {
        char buffer[4096];
        std::size_t total = 0;
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                total += static_cast<std::size_t>(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    });
    CSentboxManager sent;
    sent.SetFolder(dir.str());
    if (!sent.Open(CSentboxFile::kFileName)) {
        state.SkipWithError("sent items did not open");
        return;
    }
    // The same object is passed to every run; the "keys" counter shows its size after the last
    // one.
    missivant::FailCounts counts;
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        BuildFailCounts(sent, dir.str(), counts);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["keys"] = static_cast<double>(counts.size());
    state.counters["ratio_to_read"] = best / baseline;
    sent.Close();
    GetSettingsFile().Clear(true);
}

}  // namespace

// Each Arg reaches ContactSearch as state.range(0) and chooses both the operator and the value
// searched for. The library may call the function several times for one Arg, and each call writes
// the contacts and times the baseline anew.
BENCHMARK(ContactSearch)
    ->Arg(search::kOpContains)
    ->Arg(search::kOpBeginsWith)
    ->Arg(search::kOpEqual)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MessageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFailCountsCase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
