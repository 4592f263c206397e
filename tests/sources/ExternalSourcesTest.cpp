// External sources: the .qxdb link file (round trip, protected passwords, old plain
// files, damaged files), names, counting statements, and the contact index over the
// real SQLite ODBC driver (whole sources, huge lists, sub-groups, background load).
#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/ContactRows.h"
#include "contacts/LinkedRows.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "sources/ConnectProtection.h"
#include "sources/ExternalSourceManager.h"
#include "sources/ExternalSources.h"
#include "sources/LinkedContactSources.h"
#include "sources/OdbcConnection.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/sources/OdbcFixture.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// A source with its settings filled in and a password in its connect string, so that one save can
// be checked both for lost fields and for the password leaking into the file.
CXDBDataSource FullSource() {
    CXDBDataSource s;
    s.connect = "DRIVER={X};Server=db;UID=ann;PWD=s3cret-Pass";
    s.dataSourceName = "people";
    s.uniqueName = "Shop";
    s.sql = "SELECT DISTINCT * FROM \"people\" ORDER BY 1, 2";
    s.customSql = "";
    s.table = "people";
    s.countryCode = "ZA";
    s.diallingCode = "27";
    s.autoFormat = 1;
    s.hugeList = 1;
    s.maxGroupSize = 500;
    // The keys are column numbers and leave a gap from 1 to 7, so a loader that renumbered the
    // columns would be noticed.
    s.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}, {7, CONTACT_PROPERTY_CUSTOM_5}};
    return s;
}

class LinkFileTest : public ::testing::Test {
protected:
    FixedKeyStore keys;
    // The scope takes the address of keys, so keys must stay declared above it: members are built
    // in order and destroyed in reverse.
    ScopedKeyStore scope{&keys};
    TempDir dir;
};

TEST_F(LinkFileTest, RoundTripsEveryStoredFieldAndNeverStoresThePasswordInClear) {
    const CXDBDataSource s = FullSource();
    const std::string path = (dir / "Shop.qxdb").string();
    // A copy is saved so that s stays as it was. If saving changed its own object, comparing the
    // loaded fields with that object could hide it.
    CXDBDataSource writer = s;
    ASSERT_TRUE(writer.SaveToFile(path));
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(bytes.find("PWD"), std::string::npos);
    // The byte at position 0 is the length in front of the first text, so the marker starts at
    // position 1.
    EXPECT_EQ(bytes.substr(1, 7), "QXAES1:");
    EXPECT_EQ((fs::status(path).permissions() & fs::perms::others_read), fs::perms::none);

    // Loading into a fresh object means that a match below can only have come from the file.
    CXDBDataSource r;
    ASSERT_TRUE(r.LoadFromFile(path));
    EXPECT_EQ(r.connect, s.connect);
    EXPECT_EQ(r.dataSourceName, s.dataSourceName);
    EXPECT_EQ(r.uniqueName, s.uniqueName);
    EXPECT_EQ(r.sql, s.sql);
    EXPECT_EQ(r.customSql, s.customSql);
    EXPECT_EQ(r.table, s.table);
    EXPECT_EQ(r.countryCode, s.countryCode);
    EXPECT_EQ(r.diallingCode, s.diallingCode);
    EXPECT_EQ(r.autoFormat, 1);
    EXPECT_EQ(r.hugeList, 1);
    EXPECT_EQ(r.maxGroupSize, 500);
    EXPECT_EQ(r.columnMap, s.columnMap);
    EXPECT_TRUE(r.ProtectionError().empty());
}

TEST_F(LinkFileTest, EveryPasswordKeyIsProtected) {
    // Key names are recognised in mixed case and with blanks around them, and the loaded string
    // must equal the original, down to those blanks.
    for (const char* connect : {"DSN=a;pwd=xyzzy1", "DSN=a;Password=xyzzy1", "DSN=a; PASSWORD =xyzzy1;UID=b",
                                "DRIVER={x};PwD=xyzzy1"}) {
        CXDBDataSource s;
        s.connect = connect;
        s.uniqueName = "A";
        const std::string path = (dir / "A.qxdb").string();
        ASSERT_TRUE(s.SaveToFile(path));
        EXPECT_EQ(ReadFile(path).find("xyzzy1"), std::string::npos) << connect;
        CXDBDataSource r;
        ASSERT_TRUE(r.LoadFromFile(path));
        EXPECT_EQ(r.connect, connect);
    }
    // The key decides, not the value: pwd as a user name and passwords.db inside a path do not
    // count as passwords.
    EXPECT_FALSE(HasPasswordKey("DSN=a;UID=pwd"));
    EXPECT_FALSE(HasPasswordKey("DRIVER={x};Database=/tmp/passwords.db"));
}

// The fields as the Windows program wrote them: plain texts, one of them wide,
// the column map in another order.
std::string OldFileBytes(const std::string& connect) {
    // The order of these writes is the file format. The fields carry no names, so moving one would
    // make the loader read the ones after it from the wrong bytes.
    CArchive ar;
    ar.WriteString(connect);
    ar.WriteString("people");
    ar.WriteWideString(u"Caf\u00e9 List");
    ar.WriteString("SELECT DISTINCT * FROM [people]");
    ar.WriteString("");
    ar.WriteString("people");
    ar.WriteString("GB");
    ar.WriteString("44");
    ar.WriteI32(0);
    ar.WriteI32(0);
    ar.WriteI32(0);
    // The count is followed by pairs of column and property. Here column 3 comes before column 0,
    // and the loaded map must hold both whatever their order.
    ar.WriteCount(2);
    ar.WriteI32(3);
    ar.WriteI32(2);
    ar.WriteI32(0);
    ar.WriteI32(5);
    return ar.Data();
}

TEST_F(LinkFileTest, AnOldPlainFileStillLoads) {
    const auto path =
        dir.Write("old.qxdb", OldFileBytes("ODBC;DSN=people;DBQ=C:\\data\\people.mdb;DRIVERID=25"));
    CXDBDataSource r;
    ASSERT_TRUE(r.LoadFromFile(path.string()));
    EXPECT_EQ(r.connect, "ODBC;DSN=people;DBQ=C:\\data\\people.mdb;DRIVERID=25");
    // The stored string keeps its ODBC; prefix, and the prefix is dropped only from the form
    // handed to the driver.
    EXPECT_EQ(r.ConnectForDriver(), "DSN=people;DBQ=C:\\data\\people.mdb;DRIVERID=25");
    // The name was written as 16-bit text and comes back as UTF-8, like the narrow ones.
    EXPECT_EQ(r.uniqueName, "Caf\u00e9 List");
    EXPECT_EQ(r.maxGroupSize, 0);
    const CContactPropertyMap expected{{0, CONTACT_PROPERTY_FIRST_NAME}, {3, CONTACT_PROPERTY_MOBILE_NO}};
    EXPECT_EQ(r.columnMap, expected);
}

TEST_F(LinkFileTest, AFieldProtectedByTheWindowsProgramFailsThatSourceAlone) {
    fs::create_directories(dir / "data");
    dir.Write("data/win.qxdb", OldFileBytes("01000000D08C9DDF0115D1118C7A00C04FC297EB0100000011223344"));
    CXDBDataSource good;
    good.uniqueName = "Good";
    good.connect = "DSN=nothing";
    ASSERT_TRUE(good.SaveToFile((dir / "data" / "Good.qxdb").string()));

    CXDBDataSources all;
    // An unreadable field does not fail the folder: both sources are listed, and the error stays
    // with the one it belongs to.
    ASSERT_TRUE(all.LoadFolder((dir / "data").string()));
    ASSERT_EQ(all.Count(), 2);
    CXDBDataSource& win = all.GetByName("Caf\u00e9 List");
    // GetByName returns a reference and so has no null to signal a miss. This check makes sure
    // that the checks below look at the intended source.
    ASSERT_TRUE(win.IsNamed("Caf\u00e9 List"));
    EXPECT_EQ(win.ProtectionError(), kProtectedFieldUnreadable);
    // Building stops with the protection error as its text, rather than trying to connect with a
    // field that could not be read.
    EXPECT_FALSE(win.BuildIndex((dir / "data").string()));
    EXPECT_EQ(win.failed, 1);
    EXPECT_EQ(win.errorText, kProtectedFieldUnreadable);
    // Written back (a rename repair), the unreadable field stays as it was.
    ASSERT_TRUE(win.SaveToFile((dir / "copy.qxdb").string()));
    // Finding the start of the original text shows that saving did not blank the field. That
    // matters because a rename repair overwrites the source's own file, and the text could not be
    // recovered afterwards.
    EXPECT_NE(ReadFile(dir / "copy.qxdb").find("01000000D08C9DDF"), std::string::npos);
    EXPECT_TRUE(all.GetByName("Good").ProtectionError().empty());
}

TEST_F(LinkFileTest, AnotherKeyCannotOpenAProtectedField) {
    CXDBDataSource s = FullSource();
    ASSERT_TRUE(s.SaveToFile((dir / "Shop.qxdb").string()));
    FixedKeyStore other(0x11);
    SetProtectionKeyStore(&other);
    CXDBDataSource r;
    // Loading still returns true because the file itself is well formed. The failure shows only in
    // the empty connect string and in ProtectionError, so a caller has to look at that as well as
    // at the result.
    ASSERT_TRUE(r.LoadFromFile((dir / "Shop.qxdb").string()));
    EXPECT_TRUE(r.connect.empty());
    EXPECT_EQ(r.ProtectionError(), kProtectedFieldUnreadable);
    // The replacement store is a local of this test, so the fixture's store is put back before it
    // goes out of scope.
    SetProtectionKeyStore(&keys);
}

TEST_F(LinkFileTest, DamagedFilesFailAloneAndDuplicateNamesAreMadeUnique) {
    // Three files with different names all store the name Shop, which is the clash that loading
    // the folder has to settle.
    for (int i = 0; i < 3; ++i) {
        CXDBDataSource s;
        s.uniqueName = "Shop";
        s.connect = "DSN=x";
        ASSERT_TRUE(s.SaveToFile((dir / ("s" + std::to_string(i) + ".qxdb")).string()));
    }
    // A length that claims more than the file holds, and a file that ends early.
    dir.Write("t-bad.qxdb", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "abc");
    // The texts alone take more than 40 bytes, so this file ends before its integers and column
    // map.
    dir.Write("u-short.qxdb", OldFileBytes("DSN=x").substr(0, 40));
    CXDBDataSources all;
    ASSERT_TRUE(all.LoadFolder(dir.path().string()));
    // Damaged files keep an entry in the list, marked as failed, instead of vanishing. The entries
    // follow the file names, so s0 to s2 come first.
    ASSERT_EQ(all.Count(), 5);
    EXPECT_EQ(all.sources[0].uniqueName, "Shop");
    // The first holder keeps the name, and later ones get _1 and _2, a form that IsValidSourceName
    // accepts.
    EXPECT_EQ(all.sources[1].uniqueName, "Shop_1");
    EXPECT_EQ(all.sources[2].uniqueName, "Shop_2");
    EXPECT_TRUE(IsValidSourceName("Shop_2"));
    // No name could be read from this file, so the file name is what identifies the entry.
    EXPECT_EQ(all.sources[3].fileName, "t-bad.qxdb");
    EXPECT_EQ(all.sources[3].failed, 1);
    EXPECT_EQ(all.sources[4].failed, 1);
    // The repaired names were written back to their own files.
    CXDBDataSource again;
    ASSERT_TRUE(again.LoadFromFile((dir / "s2.qxdb").string()));
    EXPECT_EQ(again.uniqueName, "Shop_2");
}

TEST(SourceNames, OnlyCheckedNamesBecomeFileNames) {
    struct Case {
        const char* name;
        // An underscore is accepted only before a closing number with a name in front of it:
        // Shop_12 passes, while Shop_, _1 and x_1a do not. Path separators and a leading blank are
        // refused.
        bool valid;
    } cases[] = {{"Shop", true}, {"My Shop 2", true}, {"Shop_12", true},     {"Shop_", false},
                 {"_1", false},  {"../etc", false},   {"a/b", false},        {"a\\b", false},
                 {"", false},    {" lead", false},    {"semi;colon", false}, {"x_1a", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidSourceName(c.name), c.valid) << c.name;
        // A refused name gives an empty file name, so a name such as ../etc never turns into a
        // path.
        EXPECT_EQ(MakeLinkFileName(c.name).empty(), !c.valid) << c.name;
    }
    EXPECT_EQ(MakeLinkFileName("Shop"), "Shop.qxdb");
}

TEST(SqlTexts, CountQueriesIdentifiersAndConnectValues) {
    // The whole statement is wrapped as a subquery, so its own conditions and line breaks are left
    // as they stand.
    EXPECT_EQ(BuildCountQuery("SELECT * FROM t WHERE a=1"),
              "SELECT COUNT(*) FROM (SELECT * FROM t WHERE a=1)");
    EXPECT_EQ(BuildCountQuery("select a\r\nfrom\r\nt"), "SELECT COUNT(*) FROM (select a\r\nfrom\r\nt)");
    EXPECT_EQ(BuildCountQuery("select a from\tt"), "SELECT COUNT(*) FROM (select a from\tt)");
    // Without both a SELECT and a FROM there is nothing to wrap, and the empty result means that
    // no count query can be made.
    EXPECT_EQ(BuildCountQuery("FROM t"), "");
    EXPECT_EQ(BuildCountQuery("select 1"), "");
    // A quote inside the name is doubled, so it cannot end the identifier early.
    EXPECT_EQ(QuoteSqlIdentifier("my \"odd\" Table", "\""), "\"my \"\"odd\"\" Table\"");
    EXPECT_EQ(QuoteSqlIdentifier("a`b", "`"), "`a``b`");
    // ODBC drivers report a blank when they have no identifier quote, so a plain name then goes in
    // bare. A name with a space needs quoting all the same and falls back to double quotes.
    EXPECT_EQ(QuoteSqlIdentifier("plain_1", " "), "plain_1");
    EXPECT_EQ(QuoteSqlIdentifier("two words", ""), "\"two words\"");
    // The last argument is the number of columns, and all of them are listed in ORDER BY by
    // position. Sub-groups are cut by row number, so the rows need a repeatable order.
    EXPECT_EQ(BuildTableStatement("Mixed Case", "\"", 3),
              "SELECT DISTINCT * FROM \"Mixed Case\" ORDER BY 1, 2, 3");
    EXPECT_EQ(GetConnectValue("DRIVER={x};dsn=People", "DSN"), "People");
    // A semicolon would end the value, so the value is put in braces; a closing brace inside it is
    // doubled.
    EXPECT_EQ(OdbcConnectValue("/tmp/a;b.db"), "{/tmp/a;b.db}");
    EXPECT_EQ(OdbcConnectValue("/tmp/a}b"), "{/tmp/a}}b}");
}

// --- over the SQLite ODBC driver ----------------------------------------------------------

class SqliteSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body is not run, so a machine without the
        // driver reports skipped tests, not failures.
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        SetMessageBoxes(&boxes);
        db = dir / "people.db";
        data = dir / "data";
        fs::create_directories(data);
    }
    // The boxes are a member of the fixture, so they are unregistered before it is destroyed.
    void TearDown() override { SetMessageBoxes(nullptr); }

    // A source over table `people` (first name, mobile), saved to its link file.
    CXDBDataSource Source(const std::string& name, int maxGroup, int huge = 0, const std::string& sql = {}) {
        CXDBDataSource s;
        s.uniqueName = name;
        s.dataSourceName = "people";
        s.connect = SqliteConnect(db);
        s.table = "people";
        // The default statement orders by id, which makes it predictable which rows land in which
        // sub-group.
        s.sql = sql.empty() ? "SELECT first, mobile FROM people ORDER BY id" : sql;
        s.maxGroupSize = maxGroup;
        s.hugeList = huge;
        // The keys are positions in the result of the statement, not in the table: first is column
        // 0 and mobile is column 1, although the table starts with id.
        s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
        s.fileName = MakeLinkFileName(name);
        // The save is needed because BuildIndex works from the link file in the data folder. A
        // test that changes a source afterwards has to save it again before building. EXPECT is
        // used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(s.SaveToFile((data / s.fileName).string()));
        return s;
    }

    void MakeRows(int n) {
        // The recursive query numbers the rows from 1 to n, and each number is padded to six
        // digits after 0821: row 7 is P7 with 0821000007. The mobiles stay distinct for all the
        // sizes used here.
        RunSql(db,
               {"CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, mobile TEXT)",
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" + std::to_string(n) +
                    ") INSERT INTO people(id, first, mobile) SELECT x, 'P' || x, '0821' || "
                    "substr('000000' || x, -6, 6) FROM c"});
    }

    FixedKeyStore keys;
    ScopedKeyStore scope{&keys};
    ScriptedBoxes boxes;
    TempDir dir;
    fs::path db, data;
};

TEST_F(SqliteSourceTest, AWholeSourceKeepsTheFirstRowOfAnIdAndDropsRowsWithoutDigits) {
    RunSql(db, {"CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, mobile TEXT)",
                "INSERT INTO people VALUES (1,'Ann','0821234567'),(2,'Bob','+27 82 123 4567'),"
                "(3,'Cat','none'),(4,'Dan',NULL),(5,'Eve','0831112222')"});
    CXDBDataSource s = Source("People", 100);
    // Five rows become two contacts. Ann and Bob have the same number in local and international
    // form and so share an id, Cat and Dan have no digits, and Eve is the second.
    ASSERT_TRUE(s.BuildIndex(data.string())) << s.errorText;
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(s.index.contacts.GetContactCount(), 2);
    CContactEntry c;
    ASSERT_TRUE(s.index.contacts.Lookup(CContactEntry::CalcContactID("0821234567"), c));
    EXPECT_EQ(c.GetFirstName(), "Ann");
    EXPECT_EQ(c.DisplayName(), "Ann ");  // the contact model: first name, a space, surname
    EXPECT_EQ(c.GetFilePosition(), -1);
    EXPECT_TRUE(c.IsInternational());
    // Five rows are within the limit of 100, so the source stays whole.
    EXPECT_TRUE(s.index.subGroups.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SqliteSourceTest, AHugeListIsSplitIntoSubGroupsThatLoadOnDemandAndResolveByName) {
    RunSql(db, {"CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, mobile TEXT)",
                "INSERT INTO people VALUES (1,'A','0820000001'),(2,'B','0820000002'),(3,'C','0820000003'),"
                "(4,'D','0820000004'),(5,'E','27820000004')"});
    CXDBDataSources all;
    all.sources.push_back(Source("Big", 3));
    // The reference points into the vector and stays valid because no source is added to it after
    // this.
    CXDBDataSource& s = all.sources[0];
    ASSERT_TRUE(s.BuildIndex(data.string())) << s.errorText;
    // The source was saved with the flag at 0; five rows against a limit of 3 made the build turn
    // it on.
    EXPECT_EQ(s.hugeList, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first,
              "The [people] external data source item will be treated as a huge list because the number of "
              "Contacts (5) have increased beyond the maximum group size of 3");
    ASSERT_EQ(s.index.subGroups.size(), 2u);
    // A source linked without a DSN is named by its own name in that notice.
    CXDBDataSource dsnLess = Source("Wide", 3);
    dsnLess.dataSourceName.clear();
    // The cleared name has to reach the link file, or the build would not see the change.
    ASSERT_TRUE(dsnLess.SaveToFile((data / dsnLess.fileName).string()));
    ASSERT_TRUE(dsnLess.BuildIndex(data.string())) << dsnLess.errorText;
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].first.rfind("The [Wide] external data source item", 0), 0u) << boxes.shown[1].first;
    EXPECT_EQ(s.index.subGroups[0].name, "Big: Group 1 (1 to 3)");
    EXPECT_EQ(s.index.subGroups[1].name, "Big: Group 2 (4 to 5)");
    // Building a huge list sets up names and ranges only. The contacts stay unread until a
    // sub-group is asked for.
    EXPECT_EQ(s.index.contacts.GetContactCount(), 0);
    EXPECT_EQ(s.index.subGroups[1].contacts.GetContactCount(), 0);

    all.AddSubGroupReferences(s, 0);
    ASSERT_EQ(all.references.size(), 2u);
    CXDBSubGroupReference ref;
    ASSERT_TRUE(all.FindSubGroupReference("Big: Group 2 (4 to 5)", ref));
    EXPECT_EQ(ref.sourceIndex, 0);
    EXPECT_EQ(ref.subGroupIndex, 1);
    // The reference counts rows, not contacts: rows 4 and 5 make 2, although they share an id and
    // load as a single contact below.
    EXPECT_EQ(ref.contactCount, 2);
    EXPECT_FALSE(all.FindSubGroupReference("Big: Group 3 (6 to 8)", ref));

    // The later sub-group is read on demand; there the last row of an id wins.
    CXDBSubGroup& later = s.index.subGroups[1];
    ASSERT_TRUE(s.LoadSubGroup(later)) << s.errorText;
    ASSERT_EQ(later.contacts.GetContactCount(), 1);
    CContactEntry c;
    ASSERT_TRUE(later.contacts.Lookup(CContactEntry::CalcContactID("0820000004"), c));
    // D and E have the same number in two forms, and E replaces D. In a whole source the earlier
    // row would have been kept.
    EXPECT_EQ(c.GetFirstName(), "E");
    // Loading one sub-group leaves the others unread.
    EXPECT_EQ(s.index.subGroups[0].contacts.GetContactCount(), 0);
}

TEST_F(SqliteSourceTest, TwentyThousandRowsStayWholeAndOneMoreSplitsWithTheNotice) {
    MakeRows(20001);
    // A maximum of 0 stands for the default, and the build replaces it with 20000. Exactly that
    // many rows still count as within the limit.
    CXDBDataSource whole = Source("Whole", 0, 0, "SELECT first, mobile FROM people WHERE id <= 20000");
    ASSERT_TRUE(whole.BuildIndex(data.string())) << whole.errorText;
    EXPECT_EQ(whole.maxGroupSize, 20000);
    EXPECT_EQ(whole.hugeList, 0);
    EXPECT_EQ(whole.index.contacts.GetContactCount(), 20000);

    CXDBDataSource big = Source("Name", 20000);
    ASSERT_TRUE(big.BuildIndex(data.string())) << big.errorText;
    ASSERT_EQ(big.index.subGroups.size(), 2u);
    EXPECT_EQ(big.index.subGroups[0].name, "Name: Group 1 (1 to 20000)");
    // The one row too many gets a sub-group of its own, so the range starts and ends at 20001.
    EXPECT_EQ(big.index.subGroups[1].name, "Name: Group 2 (20001 to 20001)");
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Counts in the notice have thousands separators, while the group names above show plain
    // digits.
    EXPECT_NE(boxes.shown[0].first.find("(20,001)"), std::string::npos);
    EXPECT_NE(boxes.shown[0].first.find("size of 20,000"), std::string::npos);
}

TEST_F(SqliteSourceTest, AFlaggedEmptySourceHasNoSubGroupAndASmallOneHasOne) {
    MakeRows(5);
    // The huge flag is set but no row matches, so there is no range to make a sub-group from.
    CXDBDataSource none = Source("None", 20000, 1, "SELECT first, mobile FROM people WHERE id > 99");
    ASSERT_TRUE(none.BuildIndex(data.string()));
    EXPECT_TRUE(none.index.subGroups.empty());
    // The flag alone is enough to split: five rows are far below 20000 and still become one
    // sub-group.
    CXDBDataSource small = Source("Name", 20000, 1);
    ASSERT_TRUE(small.BuildIndex(data.string()));
    ASSERT_EQ(small.index.subGroups.size(), 1u);
    EXPECT_EQ(small.index.subGroups[0].name, "Name: Group 1 (1 to 5)");
}

TEST_F(SqliteSourceTest, BuildFailuresReturnFalseWithTheirText) {
    MakeRows(3);
    CXDBDataSource missing = Source("Missing", 10);
    // With the link file gone the object in memory is not enough to build from, and the error
    // names the missing file.
    fs::remove(data / missing.fileName);
    EXPECT_FALSE(missing.BuildIndex(data.string()));
    EXPECT_EQ(missing.failed, 1);
    EXPECT_NE(missing.errorText.find("Missing.qxdb"), std::string::npos);

    CXDBDataSource noDriver = Source("NoDriver", 10);
    noDriver.connect = "DRIVER={NoSuchDriver};Database=x";
    ASSERT_TRUE(noDriver.SaveToFile((data / noDriver.fileName).string()));
    EXPECT_FALSE(noDriver.BuildIndex(data.string()));
    EXPECT_EQ(noDriver.failed, 1);
    // The wording comes from outside this program, so the test asks only that there is some text.
    EXPECT_FALSE(noDriver.errorText.empty());

    // A statement without FROM has no count query, as the SqlTexts test shows, and its build
    // fails.
    CXDBDataSource noFrom = Source("NoFrom", 10, 0, "SELECT 1");
    EXPECT_FALSE(noFrom.BuildIndex(data.string()));
}

TEST_F(SqliteSourceTest, ACountQueryThatFailsFallsBackToCountingByReading) {
    MakeRows(7);
    COdbcConnection c;
    std::string error;
    ASSERT_TRUE(c.Open(SqliteConnect(db), error)) << error;
    // The trailing ';' breaks the wrapped count but not the statement itself.
    EXPECT_EQ(GetRecordCount(c, "SELECT * FROM people;", error), 7);
    // The text is set even though the count of 7 is right, so callers have to tell failure by the
    // -1 result and not by a text being present.
    EXPECT_EQ(error.rfind("Unable to open recordset. Doing a manual record count: ", 0), 0u);
    error.clear();
    EXPECT_EQ(GetRecordCount(c, "SELECT * FROM nowhere", error), -1);
    EXPECT_NE(error.find("Unable to do manual record count."), std::string::npos);
    error.clear();
    // The text was cleared first, so finding it empty shows that a count query that works leaves
    // no message behind.
    EXPECT_EQ(GetRecordCount(c, "SELECT * FROM people", error), 7);
    EXPECT_TRUE(error.empty());
}

TEST_F(SqliteSourceTest, AwkwardTableNamesAreQuotedWithTheDriversQuote) {
    RunSql(db, {"CREATE TABLE \"My \"\"Odd\"\" Table\"(Name TEXT, Mobile TEXT)",
                "INSERT INTO \"My \"\"Odd\"\" Table\" VALUES ('Zed','0821110000'),('Zed','0821110000')"});
    COdbcConnection c;
    std::string error;
    ASSERT_TRUE(c.Open(SqliteConnect(db), error)) << error;
    // The quote character is asked from the open connection, so the statement follows the driver's
    // own rule. The table has two columns, hence the 2.
    const std::string sql = BuildTableStatement("My \"Odd\" Table", c.IdentifierQuote(), 2);
    CXDBDataSource s = Source("Odd", 100, 0, sql);
    ASSERT_TRUE(s.BuildIndex(data.string())) << s.errorText;
    // The two rows are identical and share one number, so a single contact remains.
    EXPECT_EQ(s.index.contacts.GetContactCount(), 1);
}

TEST_F(SqliteSourceTest, ReplacingASourceRebuildsItAndRenewsItsReferences) {
    MakeRows(5);
    CXDBDataSources all;
    all.sources.push_back(Source("Shop", 100));
    ASSERT_TRUE(all.sources[0].BuildIndex(data.string()));
    all.AddSubGroupReferences(all.sources[0], 0);
    // A source that is not split still gets one reference, which stands for all of its 5 contacts.
    ASSERT_EQ(all.references.size(), 1u);
    EXPECT_EQ(all.references[0].contactCount, 5);

    const CXDBDataSource old = all.sources[0];
    // The same name means the same link file, so this already overwrites the stored definition.
    // Five rows in groups of 2 make the ranges 1 to 2, 3 to 4 and 5 to 5.
    CXDBDataSource edited = Source("Shop", 2, 1);
    EXPECT_EQ(edited.index.subGroups.size(), 0u);  // copies never carry an index
    ASSERT_TRUE(all.ReplaceSource(old, edited, data.string()));
    EXPECT_EQ(all.sources[0].index.subGroups.size(), 3u);
    // Three references and not four: the one for the old, whole source is gone.
    ASSERT_EQ(all.references.size(), 3u);
    EXPECT_EQ(all.references[2].groupName, "Shop: Group 3 (5 to 5)");
    CXDBDataSource unknown = edited;
    unknown.uniqueName = "Nobody";
    // A replacement whose name belongs to no listed source is refused.
    EXPECT_FALSE(all.ReplaceSource(old, unknown, data.string()));
}

// --- the manager ------------------------------------------------------------------

class RecordingHost : public IXDBManagerHost {
public:
    int rebuilt = 0, done = 0;
    bool result = false;
    std::vector<std::string> messages;
    void ShowStaticMessage(const std::string& text) override { messages.push_back(text); }
    void RebuildExternalContacts(bool) override { ++rebuilt; }
    void LoadDone(bool r) override {
        ++done;
        result = r;
    }
};

TEST_F(SqliteSourceTest, TheBackgroundLoadBuildsAPrivateCopyAndSwapsItInOnTheUiThread) {
    MakeRows(50);
    Source("Small", 100);
    Source("Split", 20);
    // Work posted for the UI thread waits in this queue until the test runs it, so the test
    // decides when results are swapped in.
    QueueDispatcher ui;
    ScopedUiDispatcher uiScope(&ui);
    RecordingHost host;
    CLinkedContactSources linked;
    linked.Open(data.string());
    // The host is set before the load starts, so that it gets the opening message as well as
    // LoadDone.
    linked.Manager().SetHost(&host);
    ASSERT_TRUE(linked.Manager().LoadAll(true));
    EXPECT_EQ(linked.GetSourceCount(), 2);  // the definitions, not built yet
    // The test thread plays the UI thread here: it runs the posted work until LoadDone arrives or
    // the time limit passes.
    ASSERT_TRUE(ui.RunUntil([&] { return host.done > 0; }, 120'000));
    EXPECT_TRUE(host.result);
    EXPECT_FALSE(linked.Manager().IsLoading());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Please wait a few moments while Contacts are loaded...");

    const int small = linked.FindIndexByName("Small"), split = linked.FindIndexByName("Split");
    ASSERT_GE(small, 0);
    EXPECT_FALSE(linked.IsSplit(small));
    EXPECT_TRUE(linked.IsSplit(split));
    // Fifty rows in groups of 20 give the ranges 1 to 20, 21 to 40 and 41 to 50.
    EXPECT_EQ(linked.GetSubGroupCount(split), 3);
    CContactEntry c;
    // Row 7 is in both sources, since they read the same table. In Split it falls in the first
    // sub-group, which has to be loaded before the contact can be found.
    const auto id = CContactEntry::CalcContactID("0821000007");
    EXPECT_TRUE(linked.FindInSource(small, id, c));
    EXPECT_EQ(c.GetSourceIndex(), small);
    EXPECT_FALSE(linked.IsSubGroupLoaded(split, 0));
    ASSERT_TRUE(linked.LoadSubGroup(split, 0));
    EXPECT_TRUE(linked.FindInSubGroup(split, 0, id, c));
    CXDBSubGroupReference ref;
    EXPECT_TRUE(linked.FindSubGroupReference("Split: Group 3 (41 to 50)", ref));
    // Small adds one reference for its whole list and Split adds three.
    EXPECT_EQ(linked.Manager().Sources().references.size(), 4u);
    // A huge notice was posted from the worker and shown on the UI thread.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].first.find("(50)"), std::string::npos);
}

TEST_F(SqliteSourceTest, TheLinkedSourcesListASourcesContactsWithItsFieldMapForItsView) {
    MakeRows(30);
    Source("Small", 100);
    Source("Split", 20);
    CLinkedContactSources linked;
    linked.Open(data.string());
    // This load runs in the foreground, so the sources are ready on return and no dispatcher is
    // needed.
    ASSERT_TRUE(linked.Manager().LoadAll(false));
    const int small = linked.FindIndexByName("Small"), split = linked.FindIndexByName("Split");
    ASSERT_GE(small, 0);
    ASSERT_GE(split, 0);
    const CContactPropertyMap map = linked.GetSourceFieldMap(small);
    EXPECT_EQ(map, (CContactPropertyMap{{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}}));
    // An index past the last source gives an empty map rather than an error.
    EXPECT_TRUE(linked.GetSourceFieldMap(7).empty());

    const auto columns = BuildExternalColumns(map, {});
    std::vector<std::string> captions;
    for (const auto& c : columns) captions.push_back(c.caption);
    // The mapped fields sit between an uncaptioned first column and Use As, which is why
    // columns[1] below is First Name.
    EXPECT_EQ(captions, (std::vector<std::string>{"", "First Name", "Mobile No", "Use As"}));
    CFolderListModel model(ExternalListTable());
    EXPECT_EQ(LoadExternalRows(model, linked.GetSourceContacts(small), columns[1].modelColumn), 30);
    EXPECT_EQ(model.GetCell(0, externalcol::kFirstName), "P1");
    EXPECT_EQ(model.GetCell(1, externalcol::kFirstName), "P10");  // sorted as text
    CContactEntry c;
    // The row's id leads back to the contact in its source, the way from a selected row to its
    // data.
    EXPECT_TRUE(FindSourceContact(linked, "Small", CContactRows::IdOf(model.GetRow(0)), c));
    EXPECT_EQ(c.GetFirstName(), "P1");

    // A split source has no whole-source list; its sub-groups list what they loaded.
    EXPECT_EQ(linked.GetSourceContacts(split), nullptr);
    ASSERT_NE(linked.GetSubGroupContacts(split, 1), nullptr);
    EXPECT_EQ(linked.GetSubGroupContacts(split, 1)->GetContactCount(), 0);
    ASSERT_TRUE(linked.LoadSubGroup(split, 1));
    // The second sub-group holds rows 21 to 30. The result is 10 although the model was filled
    // with 30 rows before.
    EXPECT_EQ(LoadExternalRows(model, linked.GetSubGroupContacts(split, 1), -1), 10);
    EXPECT_EQ(linked.GetSubGroupContacts(split, 5), nullptr);
}

TEST_F(SqliteSourceTest, ClosingDuringABackgroundLoadCancelsJoinsAndDropsTheResult) {
    MakeRows(60000);
    // The limit is above 60000, so both sources are read whole, which gives Close a long load to
    // interrupt.
    Source("Large", 100000);
    Source("Other", 100000);
    QueueDispatcher ui;
    ScopedUiDispatcher uiScope(&ui);
    RecordingHost host;
    for (int round = 0; round < 3; ++round) {
        CLinkedContactSources linked;
        linked.Open(data.string());
        linked.Manager().SetHost(&host);
        ASSERT_TRUE(linked.Manager().LoadAll(true));
        // The middle round runs the queued work before closing, while the others close with it
        // still waiting.
        if (round == 1) ui.RunPending();
        linked.Close();
        // Close returns only once the load has stopped, so the sources can be destroyed at the end
        // of the round without a worker still using them.
        EXPECT_FALSE(linked.Manager().IsLoading());
        EXPECT_EQ(linked.GetSourceCount(), 0);
        // Anything the worker had posted is run after the close. It must not bring the sources
        // back or reach the host.
        ui.RunPending();
        EXPECT_EQ(linked.GetSourceCount(), 0);
    }
    EXPECT_EQ(host.done, 0);
}

TEST_F(SqliteSourceTest, TheForegroundLoadFailsABadFileAloneAndBuildsTheOthers) {
    MakeRows(4);
    Source("Good", 100);
    (void)dir.Write("data/Bad.qxdb",
                    "\x05"
                    "ab");
    // Bad.qxdb claims a text of five bytes but holds two, so it fails while its definition is
    // being read.
    CXDBManager manager;
    manager.SetFolder(data.string());
    EXPECT_FALSE(manager.LoadAll(false));
    // False from LoadAll means that at least one source failed, not that nothing was loaded: the
    // manager counts as loaded, and the good source can be searched.
    EXPECT_TRUE(manager.IsLoaded());
    ASSERT_EQ(manager.Sources().Count(), 2);
    CContactEntry c;
    EXPECT_TRUE(manager.FindContact("Good", CContactEntry::CalcContactID("0821000002"), c));
    // An unknown source name is a plain miss, the same answer as for a contact that is not there.
    EXPECT_FALSE(manager.FindContact("Nope", 1, c));
    EXPECT_TRUE(manager.Unload());
    EXPECT_FALSE(manager.IsLoaded());
}

}  // namespace
}  // namespace missivant::test
