// The tools behind the data-source chooser and the SQL editor: connect-string pairs
// (braces, a DSN that ends the string), password masking, the sealed connect string
// of a connection, data sources and drivers of the driver manager, connection tests and
// the SQL preview over the SQLite ODBC driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "sources/DatabaseEx.h"
#include "sources/OdbcConnection.h"
#include "sources/OdbcDataSources.h"
#include "sources/SqlEditor.h"
#include "support/TestSupport.h"
#include "tests/sources/OdbcFixture.h"

namespace missivant::test {
namespace {

// Keys match without regard to case, spaces around a key or its value are dropped, and a key that
// is absent gives an empty string. Inside braces a semicolon does not end the value and a doubled
// closing brace stands for one, so {A;B}};C} reads as A;B};C.
TEST(ConnectStringTest, KeysAreFoundWhereverTheyStand) {
    struct Case {
        const char* connect;
        const char* key;
        const char* value;
    } cases[] = {
        {"DRIVER={SQLite3};DSN=My Contacts", "dsn", "My Contacts"},  // the last pair runs to the end
        {"DSN=Sales;UID=ann", "DSN", "Sales"},
        {"ODBC;DSN=Sales", "dsn", "Sales"},
        {"DRIVER={A;B}};C};Database=x", "driver", "A;B};C"},
        {"Database={/tmp/my;file.db};DSN=Z", "dsn", "Z"},
        {" Server = host ; Port=5432", "server", "host"},
        {"DRIVER=x", "dsn", ""},
    };
    // Each string goes through StripOdbcPrefix, though just one carries the prefix, so the cases
    // also show that plain strings still read correctly after it.
    for (const auto& c : cases)
        EXPECT_EQ(FindConnectValue(StripOdbcPrefix(c.connect), c.key), c.value) << c.connect;
}

TEST(ConnectStringTest, PasswordsAreMaskedForDisplayAndRestoredUnlessRetyped) {
    const std::string clear = "DRIVER={PG};UID=ann;PWD={se;cret};Database=x";
    // The braced value must be replaced as a whole. Cutting at its inner semicolon would leave
    // cret} readable behind the mask.
    const std::string masked = MaskConnectPasswords(clear);
    EXPECT_EQ(masked, "DRIVER={PG};UID=ann;PWD=********;Database=x");
    EXPECT_EQ(masked.find("se;cret"), std::string::npos);
    // Restoring needs the clear string as its second argument: the mask holds nothing of the
    // password, and the braces have to come back with it.
    EXPECT_EQ(RestoreConnectPasswords(masked, clear), clear);
    // An edit elsewhere keeps the password; a retyped password wins.
    EXPECT_EQ(FindConnectValue(RestoreConnectPasswords(masked + ";Port=1", clear), "pwd"), "se;cret");
    EXPECT_EQ(FindConnectValue(RestoreConnectPasswords("DRIVER={PG};PWD=new", clear), "pwd"), "new");
    EXPECT_EQ(MaskConnectPasswords("Driver=x;Password=abc"), "Driver=x;Password=********");
    EXPECT_EQ(MaskConnectPasswords("Driver=x;Database=y"), "Driver=x;Database=y");
    // The secret is taken from the connect string and then replaced wherever it occurs in the
    // message, here twice, so driver text that echoes a password can be shown.
    EXPECT_EQ(ScrubConnectSecrets("login failed for abc (abc)", "Driver=x;pwd=abc"),
              "login failed for ******** (********)");
}

TEST(ConnectStringTest, DriverConnectStringsQuoteTheirValues) {
    // The empty Port is left out entirely. Values are braced where their characters need it, with
    // a closing brace doubled: a}b becomes {a}}b}, while ann stays bare.
    EXPECT_EQ(BuildDriverConnect("PostgreSQL Unicode",
                                 {{"Servername", "/tmp/pg;x"}, {"Port", ""}, {"UID", "ann"}, {"PWD", "a}b"}}),
              "DRIVER={PostgreSQL Unicode};Servername={/tmp/pg;x};UID=ann;PWD={a}}b}");
    OdbcDriverInfo sqlite{"MissivantSQLite3", {{"Driver", "/usr/lib/odbc/libsqlite3odbc.so"}}};
    // The name Mine says nothing about the kind of driver, so the PostgreSQL keys can come only
    // from the library path in its attributes.
    OdbcDriverInfo pg{"Mine", {{"Driver", "/usr/lib/odbc/psqlodbcw.so"}}};
    OdbcDriverInfo other{"Vendor X", {}};
    EXPECT_EQ(DriverConnectKeys(sqlite), std::vector<std::string>{"Database"});
    EXPECT_EQ(DriverConnectKeys(pg),
              (std::vector<std::string>{"Servername", "Port", "Database", "UID", "PWD"}));
    // A driver recognised by neither name nor attributes gets the general set of keys.
    EXPECT_EQ(DriverConnectKeys(other), (std::vector<std::string>{"Server", "Database", "UID", "PWD"}));
}

// The SQLite driver keeps a few bytes of a data source's settings it never frees;
// they are not ours to report.
struct DriverLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer ignores what this thread allocates between the two calls. They must stay
    // paired, and the object's scope short, or leaks of our own would be hidden too.
    DriverLeaksIgnored() {
        __lsan_disable();
    }
    ~DriverLeaksIgnored() {
        __lsan_enable();
    }
#endif
};

class OdbcToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and the test body is then not run, so no test meets an
        // empty db path.
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        db = dir / "people.db";
        std::vector<std::string> rows;
        std::string insert = "INSERT INTO people VALUES ";
        // Builds one INSERT for all 120 rows. Adding i to 100000 keeps the tail at six digits, so
        // row 1 is n1 with 0821100001 and the last is n119 with 0821100119.
        for (int i = 0; i < 120; ++i)
            insert.append(i ? "," : "")
                .append("('n")
                .append(std::to_string(i))
                .append("','0821")
                .append(std::to_string(100000 + i))
                .append("')");
        RunSql(db, {"CREATE TABLE people(name TEXT, mobile TEXT)", insert});
    }
    TempDir dir;
    fs::path db;
};

TEST_F(OdbcToolsTest, AConnectionKeepsItsConnectStringSealed) {
    CDatabaseEx database;
    std::string connect = SqliteConnect(db);
    const std::string original = connect;
    std::string error;
    ASSERT_TRUE(database.OpenEx(connect, CDatabaseEx::kReadOnly, error)) << error;
    EXPECT_TRUE(connect.empty());  // the caller's clear copy is wiped
    EXPECT_FALSE(database.IsUpdatable());
    ASSERT_TRUE(database.HoldsProtectedConnect());
    const auto& sealed = database.SealedBytes();
    const std::string needle = db.filename().string();
    // A search that returns end() found nothing: the database's file name does not stand in clear
    // among the sealed bytes.
    EXPECT_EQ(std::search(sealed.begin(), sealed.end(), needle.begin(), needle.end()), sealed.end());
    EXPECT_EQ(FindConnectValue(database.GetConnect(), "database"), db.string());
    database.Close();
    EXPECT_FALSE(database.HoldsProtectedConnect());
    EXPECT_EQ(database.GetConnect(), "");

    // The object closed above is used again: a failed open must leave neither a sealed string nor
    // an open connection behind.
    std::string bad = "DRIVER={No Such Driver};Database=x;PWD=secret";
    EXPECT_FALSE(database.OpenEx(bad, 0, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(database.HoldsProtectedConnect());
    EXPECT_FALSE(database.IsOpen());
    std::string any = "DSN=x";
    // The flag that asks for the driver manager's dialog is refused by an exception, not through
    // the error text.
    EXPECT_THROW(database.OpenEx(any, CDatabaseEx::kForceOdbcDialog, error), std::invalid_argument);
}

TEST_F(OdbcToolsTest, TestingAConnectStringReportsTheDriversTextWithoutThePassword) {
    std::string error;
    EXPECT_TRUE(TestConnection("ODBC;" + SqliteConnect(db), error)) << error;
    // A blank string fails without any text, unlike a driver's refusal below, which has to explain
    // itself.
    EXPECT_FALSE(TestConnection("  ", error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(TestConnection("DRIVER={No Such Driver};UID=a;PWD=hunter2", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("hunter2"), std::string::npos);
}

TEST_F(OdbcToolsTest, DataSourcesAreListedWithFullNamesAndOpenToTheirConnectString) {
    // At 62 bytes this name is beyond what can be connected to, so it is checked in the listing
    // alone; the 16-byte one is opened.
    const std::string name = "Missivant people list with a name far longer than thirty bytes";
    const char* ini = std::getenv("ODBCINI");
    ASSERT_NE(ini, nullptr);
    {
        // Appending keeps the entries already in the file, and the block closes the stream so that
        // both new sections are written before the driver manager reads them.
        std::ofstream out(ini, std::ios::app);
        out << "[" << name << "]\nDriver=MissivantSQLite3\nDatabase=" << db.string() << "\n";
        out << "[Missivant people]\nDriver=MissivantSQLite3\nDatabase=" << db.string() << "\n";
    }
    std::vector<std::string> names;
    ASSERT_TRUE(ListOdbcDataSources(names));
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    std::string connect, error;
    // The driver manager connects to names of at most 32 bytes.
    bool opened = false;
    {
        // Covers the connecting call alone; the result is checked outside the block, where leak
        // tracking is on again.
        [[maybe_unused]] DriverLeaksIgnored ignored;
        opened = OpenOdbcDataSource("Missivant people", connect, error);
    }
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(FindConnectValue(connect, "dsn"), "Missivant people");
    EXPECT_FALSE(OpenOdbcDataSource("No such source", connect, error));
    EXPECT_FALSE(error.empty());

    std::vector<OdbcDriverInfo> drivers;
    ASSERT_TRUE(ListOdbcDrivers(drivers));
    const auto sqlite = std::find_if(drivers.begin(), drivers.end(),
                                     [](const OdbcDriverInfo& d) { return d.name == "MissivantSQLite3"; });
    ASSERT_NE(sqlite, drivers.end());
    EXPECT_EQ(DriverConnectKeys(*sqlite), std::vector<std::string>{"Database"});
}

TEST_F(OdbcToolsTest, ThePreviewReadsTheFirstRowsAndCountsTheRest) {
    COdbcConnection connection;
    std::string error;
    ASSERT_TRUE(connection.Open(SqliteConnect(db), error)) << error;
    SqlPreview preview;
    // The row limit bounds what is fetched, not what is counted: 50 rows arrive while rowCount
    // gives all 120.
    ASSERT_TRUE(RunSqlPreview(connection, "SELECT name, mobile FROM people", kSqlPreviewRows, preview))
        << preview.error;
    EXPECT_EQ(preview.columns, (std::vector<std::string>{"name", "mobile"}));
    EXPECT_EQ(preview.rows.size(), 50u);
    EXPECT_EQ(preview.rowCount, 120);
    EXPECT_EQ(preview.rows[1], (std::vector<std::string>{"n1", "0821100001"}));

    // A limit of 0 means no limit. The pattern matches n1, n10 to n19 and n100 to n119, which is 1
    // + 10 + 20 = 31 rows.
    ASSERT_TRUE(RunSqlPreview(connection, "SELECT * FROM people WHERE name LIKE 'n1%'", 0, preview));
    EXPECT_EQ(preview.rows.size(), 31u);
    EXPECT_EQ(preview.rowCount, 31);

    EXPECT_FALSE(RunSqlPreview(connection, "SELECT nothing FROM nowhere", 50, preview));
    EXPECT_FALSE(preview.error.empty());
    // No FROM clause: it runs, but cannot be counted, and there is no driver text.
    EXPECT_FALSE(RunSqlPreview(connection, "SELECT 1", 50, preview));
    // The same preview held the driver's text from the failed statement before, so an empty error
    // also shows that each run starts by clearing it.
    EXPECT_EQ(preview.error, "");
    EXPECT_EQ(FormatRecordCount(1234567), "1,234,567 records");
    EXPECT_FALSE(IsAcceptableStatement(" \n\t"));
    EXPECT_TRUE(IsAcceptableStatement("SELECT 1"));
}

}  // namespace
}  // namespace missivant::test
