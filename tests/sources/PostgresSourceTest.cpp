// External sources over PostgreSQL through its ODBC driver, on the throw-away server
// of the CTest fixture (tests/sources/PostgresFixture.h says when they are skipped):
// awkward table and column names, and the count that falls back to reading when the
// server refuses the wrapped count statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/UiServices.h"
#include "sources/ExternalSources.h"
#include "sources/OdbcConnection.h"
#include "sources/XDBConnect.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/sources/OdbcFixture.h"
#include "tests/sources/PostgresFixture.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Drives the external source code against a real PostgreSQL server, using a table whose name and
// columns need quoting. SetUp skips the test or connects and rebuilds the table, and the tests
// then go through building an index, counting, splitting into groups and previewing. The tests
// hold a connection of their own for set-up and direct calls, while CXDBDataSource gets a
// connection string. A source is saved to the data folder before its index is built there.
class PostgresSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes first and leaves SetUp at once, so a machine without the server does not
        // reach the assertions below. TearDown still runs after a skip.
        if (const std::string why = PostgresSkipReason("sources_postgres"); !why.empty()) GTEST_SKIP() << why;
        // Despite its name, this also registers the PostgreSQL driver that PostgresConnect asks
        // for.
        ASSERT_TRUE(RegisterSqliteOdbc());
        std::string error;
        ASSERT_TRUE(connection.Open(PostgresConnect(), error)) << error;
        // The server outlives a single test, so a table left by the previous one is dropped first.
        // Inside a quoted SQL name a double quote is written twice: the table is called Odd "Name"
        // Table.
        Run("DROP TABLE IF EXISTS \"Odd \"\"Name\"\" Table\"");
        Run("CREATE TABLE \"Odd \"\"Name\"\" Table\"(\"First Name\" text, \"Mobile No\" text, \"MixedCase\" "
            "int)");
        // Four rows make two contacts: Bob's repeated number gives one id, and Cy's "none" is no
        // number.
        Run("INSERT INTO \"Odd \"\"Name\"\" Table\" VALUES ('Ann','0821000001',1),('Bob','0821000002',2),"
            "('Bob','0821000002',2),('Cy','none',3)");
        SetMessageBoxes(&boxes);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { SetMessageBoxes(nullptr); }
    void Run(const std::string& sql) {
        COdbcStatement s(connection);
        s.Execute(sql);
    }

    FixedKeyStore keys;
    // Declared after keys, whose address it takes. On destruction it goes first and resets the
    // global key store before keys disappears.
    ScopedKeyStore scope{&keys};
    ScriptedBoxes boxes;
    TempDir dir;
    COdbcConnection connection;
};

TEST_F(PostgresSourceTest, AnAwkwardTableIsIndexedThroughTheDriversQuote) {
    ASSERT_EQ(connection.IdentifierQuote(), "\"");
    CXDBDataSource s;
    s.uniqueName = "Pg";
    s.connect = PostgresConnect();
    // The name is given raw, and the quote comes from the driver, so the statement builder has to
    // double the inner quotes.
    s.sql = BuildTableStatement("Odd \"Name\" Table", connection.IdentifierQuote(), 3);
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    s.fileName = "Pg.qxdb";
    ASSERT_TRUE(s.SaveToFile((dir / "data" / s.fileName).string()));
    ASSERT_TRUE(s.BuildIndex((dir / "data").string())) << s.errorText;
    EXPECT_EQ(s.index.contacts.GetContactCount(), 2);
    CContactEntry c;
    ASSERT_TRUE(s.index.contacts.Lookup(CContactEntry::CalcContactID("0821000002"), c));
    EXPECT_EQ(c.GetFirstName(), "Bob");
}

TEST_F(PostgresSourceTest, TheWrappedCountFallsBackToCountingByReading) {
    // The condition leaves out Ann and keeps three rows: Bob twice and Cy.
    const std::string sql = "SELECT * FROM \"Odd \"\"Name\"\" Table\" WHERE \"MixedCase\" > 1";
    std::string error;
    // The server wants an alias for the sub-query, so the count is made by reading.
    EXPECT_EQ(GetRecordCount(connection, sql, error), 3);
    // Here a filled error does not mean failure: the count is valid and the text is a notice that
    // starts with this sentence.
    EXPECT_EQ(error.rfind("Unable to open recordset. Doing a manual record count: ", 0), 0u) << error;

    CXDBDataSource s;
    s.uniqueName = "Pg Big";
    s.dataSourceName = "pg";
    s.connect = PostgresConnect();
    // The order fixes which rows fall into which group, as SQL promises none without it: Bob and
    // Bob, then Cy.
    s.sql = sql + " ORDER BY 1, 2, 3";
    // Three rows in groups of two give rows 1 to 2 and row 3, hence the name "Group 2 (3 to 3)".
    s.maxGroupSize = 2;
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    s.fileName = "Pg Big.qxdb";
    ASSERT_TRUE(s.SaveToFile((dir / "data" / s.fileName).string()));
    ASSERT_TRUE(s.BuildIndex((dir / "data").string())) << s.errorText;
    ASSERT_EQ(s.index.subGroups.size(), 2u);
    EXPECT_EQ(s.index.subGroups[1].name, "Pg Big: Group 2 (3 to 3)");
    // The contacts of a group are loaded on request, one group at a time, after the index has been
    // built.
    ASSERT_TRUE(s.LoadSubGroup(s.index.subGroups[0])) << s.errorText;
    EXPECT_EQ(s.index.subGroups[0].contacts.GetContactCount(), 1);  // Bob twice: one id
}

TEST_F(PostgresSourceTest, ThePreviewCountsWithoutReadingAndListsTheTable) {
    std::vector<std::string> tables;
    std::string error;
    ASSERT_TRUE(ListCatalogueTables(connection, tables, error)) << error;
    // The catalogue lists the plain name with single inner quotes, the same form that
    // TablePreviewStatement takes.
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Odd \"Name\" Table"), tables.end());
    XDBPreview preview;
    const std::string sql = TablePreviewStatement("Odd \"Name\" Table", connection.IdentifierQuote());
    // The limit of 2 caps the rows kept for display and not rowCount, which comes out higher.
    ASSERT_TRUE(FillXDBPreview(connection, sql, 2, preview, error)) << error;
    EXPECT_EQ(preview.rowCount, 3);
    EXPECT_EQ(preview.rows.size(), 2u);
    EXPECT_EQ(preview.columns, (std::vector<std::string>{"First Name", "Mobile No", "MixedCase"}));
    EXPECT_TRUE(error.empty()) << error;  // no count by reading
}

}  // namespace
}  // namespace missivant::test
