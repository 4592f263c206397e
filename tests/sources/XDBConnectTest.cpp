// The connect-database rules without windows: connection names, attribute values,
// the table list and preview over SQLite through ODBC, file links and their SQLite
// snapshots, the DSN attribute block, the group-size rule and the sub-group
// viewer's column plan.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sources/ExternalSources.h"
#include "sources/OdbcConnection.h"
#include "sources/OdbcFixture.h"
#include "sources/XDBConnect.h"
#include "sources/XDBSnapshot.h"
#include "storage/SystemUtils.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Sources with nothing but a name, in the order given; the name check below is handed no more than
// that.
CXDBDataSources Collection(std::initializer_list<const char*> names) {
    CXDBDataSources sources;
    for (const char* n : names) {
        CXDBDataSource s;
        s.uniqueName = n;
        sources.sources.push_back(s);
    }
    return sources;
}

TEST(XDBConnectNames, ChecksInOrder) {
    const CXDBDataSources sources = Collection({"Customers", "Staff"});
    // A name of 32 characters is the longest one accepted; one more makes it too long.
    const std::string max(32, 'a');
    // `own` is the present name of the source being edited and is empty for a new one. The
    // untouched placeholder counts as no name. Letters, digits and blanks pass, while an
    // underscore is refused like the separators and control characters. The literal with \x01 is
    // split because b is a hexadecimal digit and would be read as part of the escape.
    const struct {
        std::string name;
        std::string own;
        ConnectionNameCheck expected;
    } cases[] = {
        {"", "", ConnectionNameCheck::Empty},
        {xdb_texts::kPlaceholder, "", ConnectionNameCheck::Empty},
        {max, "", ConnectionNameCheck::Ok},
        {max + "a", "", ConnectionNameCheck::TooLong},
        {"my contacts 2", "", ConnectionNameCheck::Ok},
        {"a/b", "", ConnectionNameCheck::BadCharacters},
        {"..", "", ConnectionNameCheck::BadCharacters},
        {"a;b", "", ConnectionNameCheck::BadCharacters},
        {"a\x01"
         "b",
         "", ConnectionNameCheck::BadCharacters},
        {"tab\there", "", ConnectionNameCheck::BadCharacters},
        {"a\\b", "", ConnectionNameCheck::BadCharacters},
        {"na_1", "", ConnectionNameCheck::BadCharacters},
        {"Customers", "", ConnectionNameCheck::Duplicate},
        // Editing: the source's own name is free, another source's is not.
        {"Customers", "Customers", ConnectionNameCheck::Ok},
        {"Staff", "Customers", ConnectionNameCheck::Duplicate},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckConnectionName(c.name, &sources, c.own), c.expected) << c.name;
    EXPECT_EQ(ConnectionNameMessage(ConnectionNameCheck::TooLong),
              "The connection name may not exceed 32 characters.");
    EXPECT_EQ(ConnectionNameMessage(ConnectionNameCheck::Duplicate), xdb_texts::kNameExists);
}

TEST(XDBConnectNames, AttributeValuesAndCatalogueNames) {
    // Blanks and slashes may stand in a value. The characters refused below are those with a
    // meaning in a connection string: the semicolon ends a pair, = divides it and braces quote a
    // value. A NUL would end the text early.
    EXPECT_TRUE(IsSafeAttributeValue("/home/u/My Files/people.csv"));
    // The length 4 is given because a string made from the bare literal would stop at the NUL and
    // be the harmless "/a".
    for (const std::string& bad :
         {std::string("/a;b.csv"), std::string("/a=b.csv"), std::string("/{a}.csv"), std::string("/a\0b", 4)})
        EXPECT_FALSE(IsSafeAttributeValue(bad)) << bad;
    // The start of the name decides, in any mixture of cases: SYS_x and MsYsQueries are skipped,
    // while "asys" and "my~table" are kept because the mark is not at their beginning.
    for (const char* skipped : {"sysobjects", "MSysACEs", "SYS_x", "~TMPCLP1", "MsYsQueries"})
        EXPECT_TRUE(IsSkippedCatalogueTable(skipped)) << skipped;
    for (const char* kept : {"people", "asys", "my~table"})
        EXPECT_FALSE(IsSkippedCatalogueTable(kept)) << kept;
}

TEST(XDBConnectRules, NumbersStatementsAndConnectValues) {
    // A size that cannot be used gives 20000 whatever is wrong with it: zero, negative, too large,
    // no number or empty. It is not moved to the nearest limit, so -5 does not become 1.
    for (const auto& [text, size] : std::initializer_list<std::pair<const char*, int>>{{"0", 20000},
                                                                                       {"-5", 20000},
                                                                                       {"25000", 20000},
                                                                                       {"500", 500},
                                                                                       {"20000", 20000},
                                                                                       {"abc", 20000},
                                                                                       {"", 20000}})
        EXPECT_EQ(ClampGroupSize(text), size) << text;
    EXPECT_EQ(WithThousands(20001), "20,001");
    EXPECT_EQ(WithThousands(999), "999");
    EXPECT_EQ(RowCountText(1234567), "1,234,567 rows");
    // The list shows the first 140 characters of the statement and then "...", so a cut entry has
    // no closing bracket. IsCustomSqlEntry must therefore go by the beginning, and the statement
    // cannot be recovered from the entry.
    EXPECT_EQ(CustomSqlEntryText(std::string(200, 'x')), "<custom SQL: " + std::string(140, 'x') + "...");
    EXPECT_TRUE(IsCustomSqlEntry("<custom SQL: SELECT 1..."));
    EXPECT_FALSE(IsCustomSqlEntry("people"));
    // A DSN that is the last pair runs to the end of the string.
    EXPECT_EQ(GetConnectValue("UID=a;DSN=Sales", "dsn"), "Sales");

    // Entry 0 is the invitation to select and gives no query. For the custom entry the statement
    // comes from the source's customSql, not from the text shown, which may be cut. Any other
    // entry is taken as a table name.
    CXDBDataSource d;
    d.customSql = "SELECT a FROM t";
    SelectedQuery q;
    EXPECT_FALSE(GetSelectedQuery(0, xdb_texts::kClickToSelect, d, "\"", q));
    ASSERT_TRUE(GetSelectedQuery(1, CustomSqlEntryText(d.customSql), d, "\"", q));
    EXPECT_TRUE(q.custom);
    EXPECT_EQ(q.statement, "SELECT a FROM t");
    ASSERT_TRUE(GetSelectedQuery(2, "we\"ird]name", d, "\"", q));
    EXPECT_FALSE(q.custom);
    // The quote character inside the name is doubled and the bracket is left as it is, because the
    // quoting follows the character passed in: we"ird]name becomes "we""ird]name".
    EXPECT_EQ(q.statement, "SELECT DISTINCT * FROM \"we\"\"ird]name\"");
    // The driver's error number inside the message is what selects the friendlier text.
    EXPECT_EQ(OpenFailureText("[S1000] error -1905 opening"), xdb_texts::kPasswordProtected);
}

TEST(XDBConnectRules, DsnAttributesAreNulSeparatedPairs) {
    std::string block;
    ASSERT_TRUE(BuildDsnAttributes({{"DSN", "people"}, {"Database", "/tmp/p.sqlite"}}, block));
    // Each pair ends with a NUL and the block with one more: 10 + 1 for the DSN, 22 + 1 for the
    // database and 1 at the end make 35. The length is passed because the literal holds NULs.
    EXPECT_EQ(block, std::string("DSN=people\0Database=/tmp/p.sqlite\0\0", 35));
    // A value with a semicolon could bring in a further attribute, here a DRIVER, so the whole
    // block is refused; an empty key is refused as well.
    EXPECT_FALSE(BuildDsnAttributes({{"DSN", "a;DRIVER=x"}}, block));
    EXPECT_FALSE(BuildDsnAttributes({{"", "x"}}, block));
}

TEST(XDBConnectRules, FileLinksByKind) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // The driver names are settings shared by the whole process, and the plans below copy them
    // into their connect strings.
    SetAccessDriverName("MDBTools");
    const auto csv = dir.Write("people.csv", "a,b\n1,2\n");
    // A text file is not linked itself: the plan names a SQLite copy in the data directory, called
    // after the connection and not after the file. Planning only describes the link;
    // BuildFileSnapshot makes the copy in the later tests.
    FileLinkPlan plan = PlanFileLink(csv.string(), "My People", data.string());
    ASSERT_EQ(plan.kind, FileLinkKind::Snapshot);
    EXPECT_EQ(plan.snapshotPath, (data / "My People.sqlite").string());
    EXPECT_EQ(GetConnectValue(plan.connect, "Database"), plan.snapshotPath);
    // The connect string carries the original's path next to the copy's, which is how a later
    // refresh and LinkedFileOf find the file that was chosen.
    EXPECT_EQ(GetConnectValue(plan.connect, "SOURCEFILE"), csv.string());
    EXPECT_EQ(GetConnectValue(plan.connect, "DRIVERID"), "27");
    EXPECT_TRUE(IsSnapshotConnect(plan.connect));
    // The file the link reads is the one chosen, not its copy.
    EXPECT_EQ(LinkedFileOf(plan.connect), csv.string());

    // Neither b.xls nor b.xlsx exists, so these extensions are judged without opening the file.
    // DRIVERID follows the kind of the chosen file, although what is opened is a SQLite copy.
    EXPECT_EQ(GetConnectValue(PlanFileLink((dir / "b.xls").string(), "x", data.string()).connect, "DRIVERID"),
              "790");
    EXPECT_EQ(
        GetConnectValue(PlanFileLink((dir / "b.xlsx").string(), "x", data.string()).connect, "DRIVERID"),
        "1046");
    // Access files go to the odbc-mdbtools driver.
    plan = PlanFileLink("/srv/db/people.mdb", "x", data.string());
    EXPECT_EQ(plan.kind, FileLinkKind::Access);
    EXPECT_EQ(plan.connect, "DRIVER={MDBTools};DBQ=/srv/db/people.mdb;READONLY=1;DRIVERID=25");
    // Extensions are compared without regard to case.
    EXPECT_EQ(PlanFileLink("/srv/db/people.ACCDB", "x", data.string()).kind, FileLinkKind::Access);
    EXPECT_FALSE(IsSnapshotConnect(plan.connect));
    EXPECT_EQ(LinkedFileOf(plan.connect), "/srv/db/people.mdb");

    // SQLite databases are linked in place through the SQLite driver, by extension
    // or by their header.
    SetSnapshotDriverName("SQLite3");
    for (const char* name : {"people.db", "people.sqlite", "people.SQLITE3"}) {
        plan = PlanFileLink((dir / name).string(), "x", data.string());
        EXPECT_EQ(plan.kind, FileLinkKind::SQLite) << name;
        // NoCreat=1 keeps the SQLite driver from making a new empty database when the file is
        // missing, so that a wrong path fails to open.
        EXPECT_EQ(plan.connect, "DRIVER={SQLite3};Database=" + (dir / name).string() + ";NoCreat=1");
        EXPECT_FALSE(IsSnapshotConnect(plan.connect));
        EXPECT_EQ(LinkedFileOf(plan.connect), (dir / name).string());
    }
    // A data source chosen through ODBC names no file of its own.
    for (const char* odbc : {"DSN=people;UID=x", "DRIVER={SQLite3};Database=/srv/db/people.db"})
        EXPECT_EQ(LinkedFileOf(odbc), "") << odbc;
    // A .dat name says nothing, so the header decides: 15 characters and a NUL make its 16 bytes,
    // and two more follow. The length 18 keeps the NULs in the string.
    EXPECT_EQ(PlanFileLink(dir.Write("people.dat", std::string("SQLite format 3\0\x10\0", 18)).string(), "x",
                           data.string())
                  .kind,
              FileLinkKind::SQLite);

    // Any other extension is judged by the contents.
    EXPECT_EQ(PlanFileLink(dir.Write("list.dat", "name,number\n").string(), "x", data.string()).kind,
              FileLinkKind::Snapshot);
    // The explicit length keeps the NUL among the four bytes. Nothing in them can be read as text
    // or as a known format, so no link is planned.
    EXPECT_EQ(
        PlanFileLink(dir.Write("blob.bin", std::string("\x01\x02\x00\x03", 4)).string(), "x", data.string())
            .kind,
        FileLinkKind::Unsupported);
    // Paths that would add attributes are refused.
    for (const char* bad : {"/a;DRIVER=x/people.csv", "/a=b/people.csv", "/{x}/people.csv"})
        EXPECT_EQ(PlanFileLink(bad, "x", data.string()).kind, FileLinkKind::UnsafePath) << bad;
}

TEST(XDBConnectRules, SubgroupColumnPlan) {
    // Eight mapped columns give five shown ones. The three number properties at the start are
    // shown as Mobile No and Use As, the second FIRST_NAME adds no second column, and NONE adds
    // nothing. Custom 2 takes its heading from the second name in the list passed, "Branch".
    const CContactPropertyMap map = {{0, CONTACT_PROPERTY_FORMATTED_NO}, {1, CONTACT_PROPERTY_MOBILE_NO},
                                     {2, CONTACT_PROPERTY_COUNTRY_CODE}, {3, CONTACT_PROPERTY_FIRST_NAME},
                                     {4, CONTACT_PROPERTY_NONE},         {5, CONTACT_PROPERTY_TITLE},
                                     {6, CONTACT_PROPERTY_CUSTOM_2},     {7, CONTACT_PROPERTY_FIRST_NAME}};
    const std::vector<SubgroupColumn> expected = {{SubgroupValue::Mobile, "Mobile No", 100},
                                                  {SubgroupValue::UseAs, "Use As", 100},
                                                  {SubgroupValue::FirstName, "First Name", 100},
                                                  {SubgroupValue::Title, "Title", 40},
                                                  {SubgroupValue::Custom2, "Branch", 100}};
    EXPECT_EQ(PlanSubgroupColumns(map, {"Ref", "Branch"}), expected);
    EXPECT_TRUE(PlanSubgroupColumns({}, {}).empty());

    CContactEntry c;
    c.SetMobileNumber("0821234567");
    c.SetTitle("Dr");
    // Custom fields are counted from 0 here, so index 1 is the one shown as Custom2.
    c.SetCustomField(1, "North");
    EXPECT_EQ(SubgroupCellText(c, SubgroupValue::Mobile), "0821234567");
    EXPECT_EQ(SubgroupCellText(c, SubgroupValue::Title), "Dr");
    EXPECT_EQ(SubgroupCellText(c, SubgroupValue::Custom2), "North");
    EXPECT_EQ(SubgroupCaption("S: Group 1 (1 to 5)"), "External Contact Group - S: Group 1 (1 to 5)");
}

// Runs the linking against real SQLite files through ODBC, with the key store and message boxes
// replaced. Each test has its own directory, so links and copies do not meet those of another
// test.
class XDBSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test's body, but TearDown still runs; what it does must
        // be harmless when nothing was set up.
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        // Plans write this name into DRIVER=, so it has to be set before the first PlanFileLink of
        // a test.
        SetSnapshotDriverName("MissivantSQLite3");
        SetMessageBoxes(&boxes);
        data = dir / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        // Both settings outlive the fixture: the boxes are a member about to be destroyed, and the
        // driver name would leak into the tests that follow.
        SetMessageBoxes(nullptr);
        SetSnapshotDriverName("SQLite3");
    }
    // Links the workbook `file` as `name` (a SQLite copy, as .xlsx files are linked),
    // and expects its tables and the rows of its first table after the headings (all of them).
    void ExpectWorkbookLinked(const fs::path& file, const std::string& name,
                              const std::vector<std::string>& tables,
                              const std::vector<std::vector<std::string>>& rows) {
        // Goes the way of a real link: plan, make the copy, open it with the planned connect
        // string, list its tables and read the first. Its ASSERTs return from this helper alone,
        // so the calling test goes on after a failure.
        const FileLinkPlan plan = PlanFileLink(file.string(), name, data.string());
        ASSERT_EQ(plan.kind, FileLinkKind::Snapshot);
        EXPECT_EQ(GetConnectValue(plan.connect, "DRIVERID"), "1046");
        std::string error;
        ASSERT_TRUE(BuildFileSnapshot(file.string(), plan.snapshotPath, error)) << error;
        COdbcConnection c;
        ASSERT_TRUE(c.Open(plan.connect, error)) << error;
        std::vector<std::string> listed;
        ASSERT_TRUE(ListCatalogueTables(c, listed, error));
        EXPECT_EQ(listed, tables);
        XDBPreview preview;
        // The limit of 50 lies above the few rows of these workbooks, so the comparison below
        // covers the whole table.
        ASSERT_TRUE(FillXDBPreview(c, TablePreviewStatement(tables.at(0), "\""), 50, preview, error)) << error;
        EXPECT_EQ(preview.rows, rows);
    }
    // The order matters: `scope` holds a pointer to `keys`, and members are destroyed in reverse,
    // so the key store is still there when the scope ends.
    FixedKeyStore keys;
    ScopedKeyStore scope{&keys};
    ScriptedBoxes boxes;
    TempDir dir;
    fs::path data;
};

TEST_F(XDBSqliteTest, CatalogueSkipsSystemTablesAndPreviewStopsAtItsLimit) {
    const fs::path db = dir / "p.db";
    // The recursive query counts x from 1 to 200 and adds a person for each, P1 with 08211 up to
    // P200 with 0821200. Three further tables have names that the catalogue has to leave out, and
    // the view must be listed.
    RunSql(db, {"CREATE TABLE people(first TEXT, mobile TEXT)", "CREATE TABLE sysextra(a)",
                "CREATE TABLE MSysObjects(a)", "CREATE TABLE \"~tmp\"(a)",
                "CREATE VIEW adults AS SELECT * FROM people",
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<200) "
                "INSERT INTO people SELECT 'P' || x, '0821' || x FROM c"});
    COdbcConnection c;
    std::string error;
    ASSERT_TRUE(c.Open(SqliteConnect(db), error)) << error;
    std::vector<std::string> tables;
    ASSERT_TRUE(ListCatalogueTables(c, tables, error)) << error;
    // The view comes after the table although its name sorts first.
    EXPECT_EQ(tables, (std::vector<std::string>{"people", "adults"}));

    XDBPreview preview;
    ASSERT_TRUE(FillXDBPreview(c, TablePreviewStatement("people", c.IdentifierQuote()), kPreviewRowLimit,
                               preview, error))
        << error;
    // The count covers all 200 rows of the statement, while the rows kept stop at the preview's
    // limit of 50.
    EXPECT_EQ(preview.rowCount, 200);
    EXPECT_EQ(preview.rows.size(), 50u);
    EXPECT_EQ(preview.columns, (std::vector<std::string>{"first", "mobile"}));
    EXPECT_EQ(preview.rows[0], (std::vector<std::string>{"P1", "08211"}));

    // A statement that cannot run leaves the preview as it was.
    EXPECT_FALSE(FillXDBPreview(c, "SELECT nothing FROM nowhere", 50, preview, error));
    EXPECT_EQ(preview.rows.size(), 50u);
    EXPECT_FALSE(error.empty());
    EXPECT_LE(error.size(), 259u);
}

TEST_F(XDBSqliteTest, CsvSnapshotIsLinkedIndexedAndRefreshedWhenTheFileIsNewer) {
    // The file gathers the awkward cases: a byte order mark before the first heading, an empty
    // heading, a repeated one, a separator and doubled quotes inside quoted values, and a last row
    // with two values for four columns.
    const fs::path csv = dir.Write("people.csv",
                                   "\xEF\xBB\xBF"
                                   "First,Mobile,,First\r\n"
                                   "Ann,0821110001,x,dup\r\n"
                                   "\"Smith, Bob\",0821110002,y,z\r\n"
                                   "\"Say \"\"hi\"\"\",0821110003\r\n");
    const FileLinkPlan plan = PlanFileLink(csv.string(), "Csv People", data.string());
    ASSERT_EQ(plan.kind, FileLinkKind::Snapshot);
    std::string error;
    ASSERT_TRUE(BuildFileSnapshot(csv.string(), plan.snapshotPath, error)) << error;

    COdbcConnection c;
    ASSERT_TRUE(c.Open(plan.connect, error)) << error;
    std::vector<std::string> tables;
    ASSERT_TRUE(ListCatalogueTables(c, tables, error));
    // The table is named after the file without its extension, while the copy's own file is named
    // after the connection.
    EXPECT_EQ(tables, (std::vector<std::string>{"people"}));
    XDBPreview preview;
    ASSERT_TRUE(FillXDBPreview(c, TablePreviewStatement("people", c.IdentifierQuote()), 50, preview, error))
        << error;
    // Column names in a table must be present and distinct, so the empty third heading becomes F3
    // and the second "First" becomes F4, after their positions from 1. The byte order mark must
    // not remain in front of "First".
    EXPECT_EQ(preview.columns, (std::vector<std::string>{"First", "Mobile", "F3", "F4"}));
    ASSERT_EQ(preview.rows.size(), 3u);
    EXPECT_EQ(preview.rows[1][0], "Smith, Bob");
    EXPECT_EQ(preview.rows[2][0], "Say \"hi\"");
    // The last row ends after its second value; the missing cells read as empty and the row is
    // kept.
    EXPECT_EQ(preview.rows[2][3], "");
    // The copy is made again further down, and no connection of the test should still be reading
    // it then.
    c.Close();

    // The source indexes through its link file.
    CXDBDataSource s;
    s.uniqueName = "Csv People";
    s.dataSourceName = "csv people";
    s.connect = plan.connect;
    s.table = "people";
    s.sql = BuildTableStatement("people", "\"", 4);
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    // BuildIndex is given the directory alone and finds the link through fileName, so the source
    // is saved under that name first.
    s.fileName = MakeLinkFileName(s.uniqueName);
    ASSERT_TRUE(s.SaveToFile((data / s.fileName).string()));
    ASSERT_TRUE(s.BuildIndex(data.string())) << s.errorText;
    CContactEntry found;
    // Contacts are filed under an id worked out from the mobile number, so the lookup computes the
    // same id from the number in the file.
    ASSERT_TRUE(s.index.contacts.Lookup(CContactEntry::CalcContactID("0821110002"), found));
    EXPECT_EQ(found.GetFirstName(), "Smith, Bob");

    // Unchanged: the copy stays; a newer file: the copy is made again.
    const auto before = fs::last_write_time(plan.snapshotPath);
    // A refresh with nothing to do still succeeds. The unchanged write time proves that the copy
    // was left alone and not rewritten with the same contents.
    ASSERT_TRUE(RefreshFileSnapshot(plan.connect, error));
    EXPECT_EQ(fs::last_write_time(plan.snapshotPath), before);
    std::ofstream(csv, std::ios::app) << "Dan,0821110004\r\n";
    // The time is set by hand because the line above may be written within the file system's clock
    // step of the copy, and the two times could then be equal. Five seconds make the file clearly
    // newer.
    fs::last_write_time(csv, before + std::chrono::seconds(5));
    // No refresh is called here: BuildIndex has to notice the newer file itself, or Dan would be
    // missing from the index.
    ASSERT_TRUE(s.BuildIndex(data.string())) << s.errorText;
    EXPECT_TRUE(s.index.contacts.Lookup(CContactEntry::CalcContactID("0821110004"), found));

    // The original gone: the copy is kept and still opens.
    fs::remove(csv);
    EXPECT_TRUE(RefreshFileSnapshot(plan.connect, error));
    fs::remove(plan.snapshotPath);
    // With both the original and the copy gone there is nothing left to open, so the refresh has
    // to fail.
    EXPECT_FALSE(RefreshFileSnapshot(plan.connect, error));
}

TEST_F(XDBSqliteTest, WorkbookSnapshotHasATablePerWorksheetWithNumbersAsDigits) {
    // The mobile numbers are written as numbers, not text, so the digits expected below depend on
    // how the copy turns a numeric cell into text. The second sheet has one heading and one row,
    // enough to become a table.
    dir.Write("make.py", R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "People"
for r in [["first", "mobile"], ["Ann", 447700900123], ["Bob", 447700900124]]: ws.append(r)
other = wb.create_sheet("Other"); other["A1"] = "x"; other["A2"] = "y"
wb.save(sys.argv[1])
)PY");
    const fs::path book = dir / "book.xlsx";
    if (std::system(("/usr/bin/python3 " + (dir / "make.py").string() + " " + book.string()).c_str()) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    ExpectWorkbookLinked(book, "Book", {"People", "Other"},
                         {{"Ann", "447700900123"}, {"Bob", "447700900124"}});
}

// An OpenDocument spreadsheet (as LibreOffice saves workbooks) is linked as a copy, as
// an .xlsx is: a table per sheet, numbers as their digits. A file without the .ods
// name is known by its contents.
TEST_F(XDBSqliteTest, OpenDocumentSpreadsheetIsLinkedAndItsRowsRead) {
    // The shown text of a number is rounded by %.5G to 4.477E+11, so a reader that took it would
    // lose the digits; the full number is in office:value. The same workbook is written to every
    // path given.
    dir.Write("make.py", R"PY(
import sys, zipfile
T = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
     'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
     'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
def cell(v):
    if isinstance(v, int):
        return ('<table:table-cell office:value-type="float" office:value="%d"><text:p>%.5G</text:p>'
                '</table:table-cell>' % (v, v))
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
rows = [["first", "mobile"], ["Ann", 447700900123], ["Bob", 447700900124]]
body = '<table:table table:name="People">' + ''.join(
    '<table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>' for r in rows) + '</table:table>'
for path in sys.argv[1:]:
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", '<?xml version="1.0" encoding="UTF-8"?><office:document-content %s>'
                   '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
                   '</office:document-content>' % (T, body), zipfile.ZIP_DEFLATED)
)PY");
    const fs::path book = dir / "club.ods";
    const fs::path unnamed = dir / "club-export.dat";
    // This script needs nothing beyond Python's standard library, so a failure counts as one and
    // does not skip the test.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "make.py").string() + " " + book.string() + " " +
                           unnamed.string())
                              .c_str()),
              0);
    EXPECT_EQ(DetectFileType(book, true), ImportFileType::OpenDocumentSpreadsheet);
    EXPECT_EQ(DetectFileType(unnamed, false), ImportFileType::OpenDocumentSpreadsheet);
    for (const fs::path& file : {book, unnamed}) {
        SCOPED_TRACE(file.filename().string());
        // Each file is linked under its own connection name and so gets its own copy. With one
        // name, the second file could pass on the copy made from the first.
        ExpectWorkbookLinked(file, file == book ? "Club" : "Club Export", {"People"},
                             {{"Ann", "447700900123"}, {"Bob", "447700900124"}});
    }
}

}  // namespace
}  // namespace missivant::test
