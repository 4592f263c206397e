// The import readers of the linked sources: every contact folder (type 4) and one
// external source or sub-group named by the navigation pane (type 6).
#include <gtest/gtest.h>

#include <filesystem>

#include "../contacts/ContactsFixture.h"
#include "sources/ExternalSources.h"
#include "sources/ImportEngine.h"
#include "tests/sources/OdbcFixture.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the import host. A test sets the selection beforehand and afterwards reads the
// recorded messages and the refresh count.
class PaneHost : public IImportHost {
public:
    std::string selected;
    int refreshed = 0;
    std::vector<std::string> statics;
    // An empty selection returns false, the answer for nothing selected. The text is assigned
    // either way, so the caller's string is emptied in that case.
    bool GetSelectedPaneItem(std::string& text) override {
        text = selected;
        return !selected.empty();
    }
    void ShowStaticMessage(const std::string& text) override { statics.push_back(text); }
    void RefreshContactsCount() override { ++refreshed; }
};

class ImportLinkedTest : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        // The stores come from the base fixture, so its SetUp has to run before the engine is
        // built on them.
        engine = std::make_unique<CImportEngine>(contacts(), groups());
        engine->SetHost(&host);
    }
    void TearDown() override {
        // The engine was given the stores of the base fixture, so it is released before that
        // fixture takes them down.
        engine.reset();
        ContactsFixture::TearDown();
    }
    std::unique_ptr<CImportEngine> engine;
    PaneHost host;
};

TEST_F(ImportLinkedTest, EveryContactFolderIsReadWithTheFolderMarker) {
    const fs::path root = dir / "tree";
    fs::create_directories(root / "Store" / "Contacts" / "Sub");
    // Two cards in one file, and a third in the sub-folder below. The count of 3 is reached only
    // if every card of a file is read and the folders are walked downwards.
    dir.Write("tree/Store/Contacts/a.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nTEL;TYPE=CELL:0821234567\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ray;Bob\r\nTEL;TYPE=CELL:0821234568\r\nEND:VCARD\r\n");
    dir.Write("tree/Store/Contacts/Sub/b.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Wu;Fay\r\nTEL;TYPE=CELL:0831234567\r\nEND:VCARD\r\n");
    // The folder chosen in the settings, as the program's engine reads it.
    GetSettingsFile().SetValue(kContactFolderRootKey, root.string());
    int ready = 0, blank = 0;
    ASSERT_TRUE(engine->ReadOutlookContacts(ready, blank));
    EXPECT_EQ(ready, 3);
    EXPECT_EQ(blank, 0);
    ASSERT_EQ(engine->ParsedContacts().size(), 3u);
    for (const auto& c : engine->ParsedContacts()) {
        // The sub-group test below expects 0 here, so the marker tells contacts of a folder from
        // those of an external source.
        EXPECT_EQ(c.GetOutlookMarker(), 1);
        EXPECT_EQ(c.GetFilePosition(), -1);
    }
    EXPECT_EQ(host.statics,
              (std::vector<std::string>{"Opening Contact Folders...", "Reading Address Book.."}));

    // None chosen: nothing is read, and the message says where to choose it.
    engine->ClearParsedContacts();
    GetSettingsFile().SetValue(kContactFolderRootKey, "");
    // The first read left 3 in this counter. Without the reset, the check for 0 could not show
    // that the failed read added nothing.
    ready = 0;
    EXPECT_FALSE(engine->ReadOutlookContacts(ready, blank));
    EXPECT_EQ(ready, 0);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown.back().first.find("in Settings, Contact Folder Settings"), std::string::npos);
}

TEST_F(ImportLinkedTest, ASubGroupNeverOpenedIsLoadedFirstAndErrorsAreNamed) {
    // A machine without the driver reports the test as skipped instead of failed.
    if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    FixedKeyStore keys;
    ScopedKeyStore scope(&keys);
    const fs::path db = dir / "p.db";
    RunSql(db, {"CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, mobile TEXT)",
                "INSERT INTO people VALUES (1,'A','0820000001'),(2,'B','0820000002'),(3,'C','0820000003'),"
                "(4,'D','0820000004'),(5,'E','0820000005')"});
    fs::create_directories(dir / "xdb");
    CXDBDataSources all;
    CXDBDataSource s;
    s.uniqueName = "Big";
    s.connect = SqliteConnect(db);
    s.sql = "SELECT first, mobile FROM people ORDER BY id";
    // Five rows at two to a group put ids 3 and 4 in the second group, which is the one selected
    // below.
    s.maxGroupSize = 2;
    s.hugeList = 1;
    // Each pair joins a column position of the SELECT to a contact property: 0 is first, 1 is
    // mobile.
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    s.fileName = "Big.qxdb";
    ASSERT_TRUE(s.SaveToFile((dir / "xdb" / s.fileName).string()));
    // The list holds its own copy, so the index is built and checked on all.sources[0], not on s.
    all.sources.push_back(s);
    ASSERT_TRUE(all.sources[0].BuildIndex((dir / "xdb").string()));
    all.AddSubGroupReferences(all.sources[0], 0);
    engine->SetExternalSources(&all);
    engine->Settings().importType = IMPORT_TYPE_EXTERNAL_SOURCE;

    host.selected = "Big: Group 2 (3 to 4)";
    int ready = 0, blank = 0;
    ASSERT_TRUE(engine->ReadExternalSubGroup(ready, blank));
    EXPECT_EQ(ready, 2);
    // The rows land in the source's own index as well as in the parsed contacts. Position 1 is
    // Group 2, as the vector counts from 0.
    EXPECT_EQ(all.sources[0].index.subGroups[1].contacts.GetContactCount(), 2);
    EXPECT_EQ(host.refreshed, 1);
    for (const auto& c : engine->ParsedContacts()) EXPECT_EQ(c.GetOutlookMarker(), 0);

    // The first case has no selection at all. The second names a source that exists but a group it
    // does not have, so the two stop at different points with different messages.
    struct Case {
        std::string selected;
        const char* message;
    } cases[] = {{"", "Error. Cannot determine what needs to be imported."},
                 {"Big: Group 9 (1 to 2)", "Error. Unable to get a group reference."}};
    for (const auto& c : cases) {
        host.selected = c.selected;
        // Emptied each round, so a size of 1 proves that each failure shows exactly one message.
        boxes.shown.clear();
        EXPECT_FALSE(engine->ReadExternalSubGroup(ready, blank)) << c.selected;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, c.message);
    }
}

}  // namespace
}  // namespace missivant::test
