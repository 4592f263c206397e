// Speed of the linked contact sources, as ratios to plain tools doing the same reads:
//   IndexSqlite     CXDBDataSource::BuildIndex of a 100,000-row SQLite table through the
//                   SQLite ODBC driver (counter "ratio_to_sqlite3_csv": to `sqlite3 -csv`
//                   running the same statement into /dev/null)
//   PreviewSqlite   the connect dialog's preview of the same table: the row count and the
//                   first 50 rows (FillXDBPreview over "SELECT DISTINCT * FROM people")
//                   (counter "ratio_to_sqlite3_limit": to `sqlite3` running the same
//                   statement with LIMIT 50 and its COUNT(*); "rows_read" stays 50)
//   LoadVCardFolder COutlookLink::Load of a vCard folder of 10,000 cards (counter
//                   "ratio_to_cat": to `cat` of its files into /dev/null)
//   ExpandSqliteSource
//                   a message's recipients built from a linked SQLite source of 20,000
//                   rows (the most a message takes): BuildUniqueRecipientList reading the
//                   source's rows again and writing the recipient file (counter
//                   "ratio_to_odbc_read", the median over the repetitions: to reading the
//                   same rows and columns through ODBC alone, measured beside it in each
//                   repetition; "expansion_ms" is the median time of the expansion)
////   ExpandVCardFolder
//                   the same from a linked vCard folder of 20,000 cards, whose contacts
//                   are loaded when it is linked (counter "ratio_to_read": to read() of
//                   the folder's files)
//
//   build-bench/bench/ExternalSourceBench
// Needs the SQLite ODBC driver (libsqliteodbc) and the sqlite3 program; without them
// the SQLite cases are skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "compose/MessageBuilder.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "sources/ContactFolders.h"
#include "sources/ExternalSources.h"
#include "sources/LinkedContactSources.h"
#include "sources/OdbcConnection.h"
#include "sources/XDBConnect.h"
#include "storage/MessageRecipientFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using bench::BenchDir;

constexpr int kRows = 100000;
constexpr int kCards = 10000;
constexpr const char* kStatement = "SELECT first, surname, mobile FROM people";

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double TimeCommand(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return Seconds(std::chrono::steady_clock::now() - t0);
}

const char* SqliteDriver() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so"})
        if (fs::exists(p)) return p;
    return nullptr;
}

// Registers the SQLite ODBC driver for this run in `dir` and makes the table
// "people" of `rows` rows in dir/people.db; false (the benchmark skipped) when the
// driver or sqlite3 is missing or the table cannot be made.
bool MakePeopleDatabase(benchmark::State& state, BenchDir& dir, fs::path& db, int rows = kRows) {
    const char* driver = SqliteDriver();
    if (!driver || std::system("command -v sqlite3 > /dev/null") != 0) {
        state.SkipWithError("the SQLite ODBC driver or sqlite3 is missing");
        return false;
    }
    std::ofstream(dir / "odbcinst.ini") << "[BenchSQLite3]\nDriver=" << driver << "\n";
    ::setenv("ODBCSYSINI", dir.str().c_str(), 1);
    db = dir / "people.db";
    const std::string make =
        std::string("sqlite3 '")
            .append(db.string())
            .append("' \"CREATE TABLE people(first TEXT, surname TEXT, mobile TEXT); ")
            .append("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<")
            .append(std::to_string(rows))
            .append(") INSERT INTO people SELECT 'First'||x, 'Surname'||x, '082'||(1000000+x) ")
            .append("FROM c;\"");
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("sqlite3 could not make the table");
        return false;
    }
    return true;
}

void BM_IndexSqlite(benchmark::State& state) {
    BenchDir dir;
    fs::path db;
    if (!MakePeopleDatabase(state, dir, db)) return;
    const double yardstick = TimeCommand(std::string("sqlite3 -csv '")
                                             .append(db.string())
                                             .append("' '")
                                             .append(kStatement)
                                             .append("' > /dev/null"));
    fs::create_directories(dir / "data");
    CXDBDataSource source;
    source.uniqueName = "People";
    source.connect = std::string("DRIVER={BenchSQLite3};Database=").append(db.string());
    source.sql = kStatement;
    source.maxGroupSize = kRows * 2;
    source.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    source.fileName = "People.qxdb";
    source.SaveToFile((dir / "data" / source.fileName).string());
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!source.BuildIndex((dir / "data").string())) state.SkipWithError(source.errorText.c_str());
        total += Seconds(std::chrono::steady_clock::now() - t0);
        ++runs;
        benchmark::DoNotOptimize(source.index.contacts.GetContactCount());
    }
    if (yardstick > 0 && runs > 0) state.counters["ratio_to_sqlite3_csv"] = total / runs / yardstick;
    state.counters["contacts"] = source.index.contacts.GetContactCount();
}
BENCHMARK(BM_IndexSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every row of the statement through ODBC alone, each column read as text; the rows read.
int ReadRowsThroughOdbc(const std::string& connect, std::string& error) {
    COdbcConnection connection;
    if (!connection.Open(connect, error)) return -1;
    int rows = 0;
    try {
        COdbcStatement statement(connection);
        statement.Execute(kStatement);
        std::string text;
        while (statement.Fetch()) {
            for (int c = 0; c < 3; ++c) statement.GetText(c, text);
            benchmark::DoNotOptimize(text.data());
            ++rows;
        }
    } catch (const COdbcError& e) {
        error = e.what();
        return -1;
    }
    return rows;
}

// A profile's contact stores with its linked sources over the data folder.
class LinkedProfile {
public:
    bool Open(const std::string& data) {
        data_ = data;
        if (!stores_.Open(data)) return false;
        linked_.Open(data);
        stores_.SetLinkedSources(&linked_);
        return true;
    }
    ~LinkedProfile() {
        stores_.SetLinkedSources(nullptr);
        linked_.Close();
        stores_.Close();
    }
    CLinkedContactSources& Linked() { return linked_; }
    // Each repetition times `yardstick` (false, with a reason or none, when it failed),
    // then one build of the unique recipients of `recipients` into a recipient file,
    // which must reach `expected` of them; counter `ratioName` is the median of the
    // two times' ratio, "expansion_ms" the median time of the build.
    void MeasureExpansion(benchmark::State& state, const ComposeRecipients& recipients, int expected,
                          const char* ratioName, const std::function<bool(std::string&)>& yardstick) {
        std::vector<double> ratios, expansionMs;
        std::string error;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool read = yardstick(error);
            const auto t1 = std::chrono::steady_clock::now();
            CMessageRecipientFile recipientFile;
            recipientFile.Open(data_, "bench.mlst", true);
            CUniqueRecipients unique;
            int memberTotal = 0;
            const bool built =
                BuildUniqueRecipientList(stores_, recipients, recipientFile, unique, memberTotal);
            const auto t2 = std::chrono::steady_clock::now();
            recipientFile.Close();
            if (!read || !built || static_cast<int>(unique.Count()) != expected) {
                state.SkipWithError(error.empty() ? "not every recipient was reached" : error.c_str());
                return;
            }
            ratios.push_back(Seconds(t2 - t1) / Seconds(t1 - t0));
            expansionMs.push_back(Seconds(t2 - t1) * 1e3);
        }
        state.counters[ratioName] = bench::Median(ratios);
        state.counters["expansion_ms"] = bench::Median(expansionMs);
    }

private:
    std::string data_;
    CContactStores stores_;
    CLinkedContactSources linked_;
};

void BM_ExpandSqliteSource(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchDir dir;
    fs::path db;
    if (!MakePeopleDatabase(state, dir, db, rows)) return;
    const std::string data = (dir / "data").string();
    fs::create_directories(data);
    const std::string connect = std::string("DRIVER={BenchSQLite3};Database=").append(db.string());
    CXDBDataSource definition;
    definition.uniqueName = "People";
    definition.dataSourceName = "People";
    definition.connect = connect;
    definition.sql = kStatement;
    definition.maxGroupSize = rows;  // one source, not split
    definition.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    definition.fileName = MakeLinkFileName(definition.uniqueName);
    LinkedProfile profile;
    ComposeRecipients recipients;
    CXDBSubGroupReference source;
    if (!definition.SaveToFile((fs::path(data) / definition.fileName).string()) || !profile.Open(data)) {
        state.SkipWithError("the profile could not be made");
        return;
    }
    if (!profile.Linked().Manager().LoadAll(false) ||
        !profile.Linked().FindSubGroupReference("People", source)) {
        state.SkipWithError("the source did not link");
        return;
    }
    recipients.subGroupRefs = {source};

    profile.MeasureExpansion(state, recipients, rows, "ratio_to_odbc_read",
                             [&](std::string& error) { return ReadRowsThroughOdbc(connect, error) == rows; });
}
BENCHMARK(BM_ExpandSqliteSource)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_PreviewSqlite(benchmark::State& state) {
    BenchDir dir;
    fs::path db;
    if (!MakePeopleDatabase(state, dir, db)) return;
    const std::string statement = TablePreviewStatement("people", "\"");
    const double yardstick = TimeCommand(std::string("sqlite3 '")
                                             .append(db.string())
                                             .append("' 'SELECT DISTINCT * FROM people LIMIT 50; ")
                                             .append("SELECT COUNT(*) FROM (SELECT DISTINCT * FROM people);'")
                                             .append(" > /dev/null"));
    COdbcConnection connection;
    std::string error;
    if (!connection.Open(std::string("DRIVER={BenchSQLite3};Database=").append(db.string()), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double total = 0;
    int runs = 0;
    XDBPreview preview;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!FillXDBPreview(connection, statement, kPreviewRowLimit, preview, error))
            state.SkipWithError(error.c_str());
        total += Seconds(std::chrono::steady_clock::now() - t0);
        ++runs;
        benchmark::DoNotOptimize(preview.rows.size());
    }
    if (yardstick > 0 && runs > 0) state.counters["ratio_to_sqlite3_limit"] = total / runs / yardstick;
    state.counters["rows_read"] = static_cast<double>(preview.rows.size());
    state.counters["row_count"] = static_cast<double>(preview.rowCount);
}
BENCHMARK(BM_PreviewSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

// The vCard folder tree dir/tree with the folder Store/Contacts of `cards` cards, 100 a
// file; the folder's path.
fs::path MakeVCardFolder(const BenchDir& dir, int cards) {
    const fs::path folder = dir / "tree" / "Store" / "Contacts";
    fs::create_directories(folder);
    for (int f = 0; f < cards / 100; ++f) {
        std::ofstream out(folder / std::string("cards").append(std::to_string(1000 + f)).append(".vcf"),
                          std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            const int n = f * 100 + i;
            out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Surname" << n << ";First" << n << ";;;\r\nFN:First" << n
                << " Surname" << n << "\r\nTEL;TYPE=CELL:082" << (1000000 + n)
                << "\r\nCATEGORIES:Friends,Work\r\nEND:VCARD\r\n";
        }
    }
    return folder;
}

void BM_LoadVCardFolder(benchmark::State& state) {
    BenchDir dir;
    const fs::path folder = MakeVCardFolder(dir, kCards);
    const double yardstick =
        TimeCommand(std::string("cat '").append(folder.string()).append("'/*.vcf > /dev/null"));
    const std::string root = (dir / "tree").string();
    double total = 0;
    int runs = 0;
    int loaded = 0;
    for (auto _ : state) {
        COutlookLink link;
        link.SetDataFolder(dir.str());
        link.GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
        const auto t0 = std::chrono::steady_clock::now();
        if (!link.Load()) state.SkipWithError("the folder did not link");
        total += Seconds(std::chrono::steady_clock::now() - t0);
        ++runs;
        loaded = link.GetFolders().empty() ? 0 : link.GetFolders()[0].contacts.GetContactCount();
    }
    if (yardstick > 0 && runs > 0) state.counters["ratio_to_cat"] = total / runs / yardstick;
    state.counters["contacts"] = loaded;
}
BENCHMARK(BM_LoadVCardFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExpandVCardFolder(benchmark::State& state) {
    const int cards = static_cast<int>(state.range(0));
    BenchDir dir;
    const fs::path folder = MakeVCardFolder(dir, cards);
    const std::string data = (dir / "data").string();
    fs::create_directories(data);
    GetSettingsFile().SetValue(kContactFolderRootKey, (dir / "tree").string());
    LinkedProfile profile;
    ComposeRecipients recipients;
    COutlookFolderReference linkedFolder;
    if (!profile.Open(data)) {
        state.SkipWithError("the profile could not be made");
        return;
    }
    if (!profile.Linked().Link().Load() || !profile.Linked().GetFolderInfo(0, linkedFolder)) {
        state.SkipWithError("the folder did not link");
        return;
    }
    recipients.folderRefs = {linkedFolder};

    profile.MeasureExpansion(state, recipients, cards, "ratio_to_read", [&](std::string&) {
        std::size_t bytes = 0;
        for (const auto& file : fs::directory_iterator(folder)) bytes += bench::ReadAll(file.path().string());
        benchmark::DoNotOptimize(bytes);
        return true;
    });
}
BENCHMARK(BM_ExpandVCardFolder)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
