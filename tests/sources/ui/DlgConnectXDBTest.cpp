// The connect-database dialog and the sub-group viewer on screen, over real SQLite
// databases through the SQLite ODBC driver registered by the test: linking a table
// end to end, a CSV through "Select File...", the name, path and duplicate checks,
// renaming, the huge-list rule, and a sub-group shown in the viewer.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "sources/FieldMapping.h"
#include "sources/OdbcFixture.h"
#include "sources/XDBConnect.h"
#include "sources/XDBSnapshot.h"
#include "sources/ui/DlgConnectXDB.h"
#include "sources/ui/MapFieldsDlg.h"
#include "sources/ui/XDBSubgroupDlg.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

class DlgConnectXDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        SetSnapshotDriverName("MissivantSQLite3");
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetCountryCode("27");
        SetMessageBoxes(&boxes);
        data = dir / "data";
        fs::create_directories(data);
        db = dir / "people.db";
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        SetSnapshotDriverName("SQLite3");
        GetSettingsFile().Clear(true);
        wxTheApp->ProcessIdle();
    }

    void MakePeople(int rows) {
        RunSql(
            db,
            {"CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, mobile TEXT)",
             "CREATE TABLE sysinfo(a)",
             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" + std::to_string(rows) +
                 ") INSERT INTO people SELECT x, 'P' || x, '0821' || substr('000000' || x, -6, 6) FROM c"});
    }

    CXDBConnectHooks Hooks() {
        CXDBConnectHooks h;
        h.sources = &sources;
        h.dataFolder = data.string();
        h.folders = ListFolders{dir / "none", test::SourceDir() / "res" / "data"};
        h.chooseFile = [this](wxWindow*, std::string& path) {
            ++filesChosen;
            path = nextFile;
            return !path.empty();
        };
        h.selectOdbc = [this](wxWindow*, std::string& connect, std::string& dsn) {
            connect = nextConnect;
            dsn = "people";
            return true;
        };
        h.chooseField = [this](int column, const std::string&, std::string& text, int& property) {
            const auto it = mapping.find(column);
            if (it == mapping.end()) return false;
            property = it->second;
            text = "mapped";
            return true;
        };
        return h;
    }

    static int TableIndex(CDlgConnectXDB& d, const std::string& name) {
        return d.Tables()->FindString(wxString::FromUTF8(name.c_str()));
    }

    // Names, links and maps a source over table `people` (first name, mobile); gives
    // whether OK accepted it.
    bool LinkPeople(CDlgConnectXDB& d, const std::string& name) {
        d.NameEdit()->SetValue(wxString::FromUTF8(name.c_str()));
        nextConnect = SqliteConnect(db);
        if (!d.SelectOdbc()) return false;
        if (!d.SelectTable(TableIndex(d, "people"))) return false;
        mapping = {{1, CONTACT_PROPERTY_FIRST_NAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        d.ColumnClicked(1);
        d.ColumnClicked(2);
        return d.Accept();
    }

    ScriptedBoxes boxes;
    FixedKeyStore keys;
    ScopedKeyStore scope{&keys};
    TempDir dir;
    fs::path data, db;
    CXDBDataSources sources;
    std::string nextFile, nextConnect;
    std::map<int, int> mapping;
    int filesChosen = 0;
};

bool Shown(const ScriptedBoxes& boxes, const std::string& text) {
    for (const auto& [t, icon] : boxes.shown)
        if (t == text) return true;
    return false;
}

TEST_F(DlgConnectXDBTest, LinksAnSqliteTableEndToEnd) {
    MakePeople(120);
    CXDBDataSource definition;
    {
        CDlgConnectXDB d(nullptr, definition, Hooks());
        EXPECT_EQ(d.NameEdit()->GetValue(), xdb_texts::kPlaceholder);
        EXPECT_FALSE(d.FindWindow(CDlgConnectXDB::kSelectFileId)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(wxID_OK)->IsEnabled());
        d.NameEdit()->SetValue("Sales People");
        EXPECT_TRUE(d.FindWindow(CDlgConnectXDB::kSelectFileId)->IsEnabled());
        nextConnect = SqliteConnect(db);
        ASSERT_TRUE(d.SelectOdbc());
        EXPECT_EQ(d.SourceName()->GetLabel(), " people");
        // The catalogue without its system tables.
        EXPECT_EQ(d.Tables()->GetCount(), 2u);
        EXPECT_EQ(d.Tables()->GetString(0), xdb_texts::kClickToSelect);
        EXPECT_TRUE(d.FindWindow(wxID_OK)->IsEnabled());
        ASSERT_TRUE(d.SelectTable(TableIndex(d, "people")));
        EXPECT_EQ(d.Preview()->GetItemCount(), 51);  // the names' row and 50 rows
        EXPECT_EQ(d.Preview()->GetItemText(0, 1), "[first]");
        EXPECT_EQ(d.HeaderText(1), "Unmapped");
        EXPECT_EQ(d.RowCountText()->GetLabel(), "120 rows");

        // Mobile number alone is not enough; two columns to one property neither.
        mapping = {{2, CONTACT_PROPERTY_MOBILE_NO}};
        d.ColumnClicked(2);
        EXPECT_FALSE(d.Accept());
        EXPECT_TRUE(Shown(boxes, mapping_texts::kInsufficient));
        mapping = {{0, CONTACT_PROPERTY_SURNAME}, {1, CONTACT_PROPERTY_SURNAME}};
        d.ColumnClicked(0);
        d.ColumnClicked(1);
        EXPECT_FALSE(d.Accept());
        EXPECT_TRUE(Shown(boxes, mapping_texts::kDuplicate));
        mapping = {{0, CONTACT_PROPERTY_NONE}, {1, CONTACT_PROPERTY_FIRST_NAME}};
        d.ColumnClicked(0);
        d.ColumnClicked(1);
        ASSERT_TRUE(d.Accept());
    }
    EXPECT_EQ(definition.uniqueName, "Sales People");
    EXPECT_EQ(definition.fileName, "Sales People.qxdb");
    EXPECT_EQ(definition.table, "people");
    EXPECT_EQ(definition.hugeList, 0);
    EXPECT_EQ(definition.diallingCode, "27");

    // The link file loads back equal.
    CXDBDataSource loaded;
    ASSERT_TRUE(loaded.LoadFromFile((data / definition.fileName).string()));
    EXPECT_EQ(loaded.connect, definition.connect);
    EXPECT_EQ(loaded.uniqueName, definition.uniqueName);
    EXPECT_EQ(loaded.sql, definition.sql);
    EXPECT_EQ(loaded.table, definition.table);
    EXPECT_EQ(loaded.columnMap, definition.columnMap);
    EXPECT_EQ(loaded.maxGroupSize, definition.maxGroupSize);

    // Added as the main window adds it: indexed, its contacts found by id.
    sources.sources.push_back(definition);
    CXDBDataSource& added = sources.sources.back();
    ASSERT_TRUE(added.BuildIndex(data.string())) << added.errorText;
    CContactEntry found;
    ASSERT_TRUE(added.index.contacts.Lookup(CContactEntry::CalcContactID("0821000007"), found));
    EXPECT_EQ(found.GetFirstName(), "P7");

    // A second link of the same name is refused; so is renaming another source to it.
    CXDBDataSource second;
    {
        CDlgConnectXDB d(nullptr, second, Hooks());
        EXPECT_FALSE(LinkPeople(d, "Sales People"));
        EXPECT_TRUE(Shown(boxes, xdb_texts::kNameExists));
        boxes.shown.clear();
        ASSERT_TRUE(LinkPeople(d, "Other"));
    }
    sources.sources.push_back(second);
    CXDBDataSource edited = second;
    {
        CDlgConnectXDB d(nullptr, edited, Hooks());
        EXPECT_TRUE(d.IsEditMode());
        EXPECT_EQ(d.SourceName()->GetLabel(), " people");  // a data source shows by its name
        d.NameEdit()->SetValue("Sales People");
        EXPECT_FALSE(d.Accept());
        EXPECT_TRUE(Shown(boxes, xdb_texts::kNameExists));
        // Renaming moves the link file with the name.
        d.NameEdit()->SetValue("Renamed");
        mapping = {{1, CONTACT_PROPERTY_FIRST_NAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        ASSERT_TRUE(d.Accept());
    }
    EXPECT_EQ(edited.fileName, "Renamed.qxdb");
    EXPECT_TRUE(fs::exists(data / "Renamed.qxdb"));
    EXPECT_FALSE(fs::exists(data / "Other.qxdb"));
    EXPECT_GE(sources.FindIndexByName("Renamed"), 0);
    ASSERT_TRUE(sources.ReplaceSource(second, edited, data.string()));
    EXPECT_EQ(sources.sources.back().uniqueName, "Renamed");
}

TEST_F(DlgConnectXDBTest, RefusesBadNamesAndPaths) {
    MakePeople(5);
    CXDBDataSource definition;
    CDlgConnectXDB d(nullptr, definition, Hooks());
    for (const char* bad : {"a/b", "..", "x;y", "ctl\x01"}) {
        boxes.shown.clear();
        d.NameEdit()->SetValue(bad);
        EXPECT_FALSE(d.SelectFile()) << bad;
        EXPECT_TRUE(Shown(boxes, xdb_texts::kNameCharacters)) << bad;
    }
    EXPECT_EQ(filesChosen, 0);  // no file is chosen under a bad name
    // The ODBC path checks at OK.
    boxes.shown.clear();
    EXPECT_FALSE(LinkPeople(d, "a/b"));
    EXPECT_TRUE(Shown(boxes, xdb_texts::kNameCharacters));
    EXPECT_FALSE(fs::exists(data / "a"));
    // A path that would add ODBC attributes.
    d.NameEdit()->SetValue("Good");
    for (const std::string bad : {"x;DRIVER=y", "a=b"}) {
        const fs::path folder = dir / bad;
        fs::create_directories(folder);
        nextFile = (folder / "people.csv").string();
        std::ofstream(nextFile) << "first,mobile\nA,1\n";
        boxes.shown.clear();
        EXPECT_FALSE(d.SelectFile());
        EXPECT_TRUE(Shown(boxes, xdb_texts::kUnsafePath)) << bad;
    }
    EXPECT_FALSE(fs::exists(data / "Good.sqlite"));
}

TEST_F(DlgConnectXDBTest, CsvThroughSelectFileGetsItsSnapshot) {
    nextFile = dir.Write("club.csv",
                         "Name,Cell\n"
                         "Ann,0821110001\n"
                         "\"Smith, Bob\",0821110002\n")
                   .string();
    CXDBDataSource definition;
    {
        CDlgConnectXDB d(nullptr, definition, Hooks());
        d.NameEdit()->SetValue("Club");
        ASSERT_TRUE(d.SelectFile());
        // The source line shows the file chosen, not the link's name.
        EXPECT_EQ(d.FindWindow(CDlgConnectXDB::kSourceNameId)->GetLabel().utf8_string(), " " + nextFile);
        EXPECT_TRUE(fs::exists(data / "Club.sqlite"));
        ASSERT_GE(TableIndex(d, "club"), 1);
        ASSERT_TRUE(d.SelectTable(TableIndex(d, "club")));
        EXPECT_EQ(d.Preview()->GetItemCount(), 3);
        EXPECT_EQ(d.Preview()->GetItemText(2, 0), "Smith, Bob");
        mapping = {{0, CONTACT_PROPERTY_DISPLAY_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
        d.ColumnClicked(0);
        d.ColumnClicked(1);
        ASSERT_TRUE(d.Accept());
    }
    EXPECT_EQ(GetConnectValue(definition.connect, "DRIVERID"), "27");
    EXPECT_EQ(definition.dataSourceName, "club");
    sources.sources.push_back(definition);
    ASSERT_TRUE(sources.sources.back().BuildIndex(data.string())) << sources.sources.back().errorText;
    CContactEntry found;
    ASSERT_TRUE(
        sources.sources.back().index.contacts.Lookup(CContactEntry::CalcContactID("0821110002"), found));
    EXPECT_EQ(found.DisplayName(), "Smith, Bob");

    // Reopened for editing, the dialog shows the source again: the file chosen, not the
    // link's name.
    CXDBDataSource copy = definition;
    CDlgConnectXDB d(nullptr, copy, Hooks());
    EXPECT_EQ(d.SourceName()->GetLabel().utf8_string(), " " + nextFile);
    EXPECT_EQ(d.Tables()->GetStringSelection(), "club");
    EXPECT_EQ(d.Preview()->GetItemCount(), 3);
    EXPECT_EQ(d.HeaderText(1), "Mobile No");
}

// The preview's columns are as wide as their widest value: a 12-digit number and a
// long name show whole.
TEST_F(DlgConnectXDBTest, PreviewColumnsShowTheirValuesWhole) {
    nextFile = dir.Write("club.csv",
                         "Name,Cell\n"
                         "Ann,447700900123\n"
                         "Bartholomew Fitzgerald,27821110002\n")
                   .string();
    CXDBDataSource definition;
    CDlgConnectXDB d(nullptr, definition, Hooks());
    d.NameEdit()->SetValue("Club");
    ASSERT_TRUE(d.SelectFile());
    ASSERT_TRUE(d.SelectTable(TableIndex(d, "club")));
    wxListCtrl* list = d.Preview();
    ASSERT_EQ(list->GetItemCount(), 3);
    for (int column = 0; column < 2; ++column)
        for (long row = 0; row < list->GetItemCount(); ++row) {
            const wxString text = list->GetItemText(row, column);
            EXPECT_GE(d.ColumnWidth(column), list->GetTextExtent(text).x + 8) << text;
        }
}

// An SQLite database chosen with "Select File..." is linked in place: no copy, its
// tables listed, its columns mapped by hand.
TEST_F(DlgConnectXDBTest, AnSqliteFileThroughSelectFileIsLinkedInPlace) {
    MakePeople(3);
    nextFile = db.string();
    CXDBDataSource definition;
    {
        CDlgConnectXDB d(nullptr, definition, Hooks());
        d.NameEdit()->SetValue("People");
        ASSERT_TRUE(d.SelectFile());
        EXPECT_EQ(d.FindWindow(CDlgConnectXDB::kSourceNameId)->GetLabel().utf8_string(), " " + db.string());
        EXPECT_FALSE(fs::exists(data / "People.sqlite"));
        ASSERT_GE(TableIndex(d, "people"), 1);
        ASSERT_TRUE(d.SelectTable(TableIndex(d, "people")));
        EXPECT_EQ(d.Preview()->GetItemCount(), 4);  // the names' row and 3 rows
        mapping = {{1, CONTACT_PROPERTY_FIRST_NAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        d.ColumnClicked(1);
        d.ColumnClicked(2);
        ASSERT_TRUE(d.Accept());
    }
    EXPECT_EQ(GetConnectValue(definition.connect, "Database"), db.string());
    EXPECT_FALSE(IsSnapshotConnect(definition.connect));
    sources.sources.push_back(definition);
    ASSERT_TRUE(sources.sources.back().BuildIndex(data.string())) << sources.sources.back().errorText;
    CContactEntry found;
    ASSERT_TRUE(sources.sources.back().index.contacts.Lookup(CContactEntry::CalcContactID("0821000002"), found));
    EXPECT_EQ(found.GetFirstName(), "P2");

    // Reopened for editing, it shows the database file, not the link's name lower-cased.
    CXDBDataSource copy = definition;
    CDlgConnectXDB d(nullptr, copy, Hooks());
    EXPECT_EQ(d.SourceName()->GetLabel().utf8_string(), " " + db.string());
}

CDlgFieldSel* OpenChooser() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* chooser = dynamic_cast<CDlgFieldSel*>(w); chooser && chooser->IsModal() && chooser->IsShownOnScreen())
            return chooser;
    return nullptr;
}

// A column is mapped by hand in the real chooser, with the mouse and with the keyboard
// (the keys move from the current choice): the chooser opens under the clicked heading,
// the heading shows what was chosen, whole and as it reads when the link is opened
// again, and the link saves exactly that.
TEST_F(DlgConnectXDBTest, ColumnsMappedInTheChooserAreSavedAsTheirHeadingsRead) {
    MakePeople(3);
    CXDBDataSource definition;
    CXDBConnectHooks hooks = Hooks();
    hooks.chooseField = nullptr;  // the chooser the program shows
    CDlgConnectXDB d(nullptr, definition, hooks);
    d.NameEdit()->SetValue("Keys");
    nextConnect = SqliteConnect(db);
    ASSERT_TRUE(d.SelectOdbc());
    ASSERT_TRUE(d.SelectTable(TableIndex(d, "people")));
    d.Show();
    ASSERT_TRUE(PumpUntil([&] { return d.IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    // Clicks column `column`'s heading, then acts in the chooser once it is on screen.
    const auto choose = [&](int column, const std::function<void(CDlgFieldSel&, wxListBox&)>& act) {
        bool acted = false;
        int x = 0;
        for (int c = 0; c < column; ++c) x += d.ColumnWidth(c);
        const wxPoint clicked = d.Preview()->ClientToScreen(wxPoint(x + 12, 8));
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CDlgFieldSel* chooser = OpenChooser();
            if (chooser == nullptr || acted) return;
            acted = true;
            // Under the heading: at its left edge, below the point clicked and above
            // the preview's second row.
            const wxPoint at = chooser->GetScreenPosition();
            EXPECT_NEAR(at.x, clicked.x - 12, 2) << "column " << column;
            EXPECT_GT(at.y, clicked.y) << "column " << column;
            wxRect second;
            ASSERT_TRUE(d.Preview()->GetItemRect(1, second));
            EXPECT_LE(at.y, d.Preview()->ClientToScreen(second.GetTopLeft()).y) << "column " << column;
            act(*chooser, *dynamic_cast<wxListBox*>(chooser->FindWindow(CDlgFieldSel::kListId)));
        });
        watch.Start(50);
        wxMilliSleep(500);  // not a double click with the last one
        sim.MouseMove(clicked);
        sim.MouseClick();
        const bool done = PumpUntil([&] {
            if (!acted) return false;
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<CDlgFieldSel*>(w) != nullptr) return false;
            return true;
        });
        watch.Stop();
        return done;
    };
    const auto click = [&](const char* text) {
        return [&sim, text](CDlgFieldSel&, wxListBox& list) {
            const wxSize size = list.GetClientSize();
            for (int y = 1; y < size.y; ++y)
                if (list.HitTest(wxPoint(8, y)) == list.FindString(text)) {
                    sim.MouseMove(list.ClientToScreen(wxPoint(8, y + 4)));
                    sim.MouseClick();
                    return;
                }
            ADD_FAILURE() << text << " is not on screen";
        };
    };
    const auto keys = [&](std::vector<int> pressed) {
        return [&sim, pressed](CDlgFieldSel&, wxListBox& list) {
            // The keys go to the window with the focus: the chooser's list, once it has it.
            ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &list; }, 10'000));
            for (int key : pressed) sim.Char(key);
        };
    };
    ASSERT_TRUE(choose(1, click("Surname")));
    EXPECT_EQ(d.HeaderText(1), "Surname");
    EXPECT_EQ(d.Headers()[1], CONTACT_PROPERTY_SURNAME);
    // Chosen again with the keyboard: the row below, then Enter.
    ASSERT_TRUE(choose(1, keys({WXK_DOWN, WXK_RETURN})));
    EXPECT_EQ(d.HeaderText(1), "Title");
    EXPECT_EQ(d.Headers()[1], CONTACT_PROPERTY_TITLE);
    ASSERT_TRUE(choose(1, keys({WXK_UP, WXK_RETURN})));
    EXPECT_EQ(d.HeaderText(1), "Surname");
    EXPECT_EQ(d.Headers()[1], CONTACT_PROPERTY_SURNAME);
    ASSERT_TRUE(choose(2, click("Mobile Number")));
    EXPECT_EQ(d.HeaderText(2), "Mobile No");
    for (int column : {1, 2})
        EXPECT_GE(d.ColumnWidth(column), d.Preview()->GetTextExtent(d.HeaderText(column)).x + 8) << column;
    EXPECT_TRUE(d.IsShown());  // no key reached the link's own OK
    // A heading held down a while: the chooser comes when the button is let go, and the
    // release chooses nothing in it.
    bool opened = false, released = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgFieldSel* chooser = OpenChooser();
        if (chooser == nullptr || opened) return;
        opened = true;
        EXPECT_TRUE(released) << "the chooser opened while the button was down";
        PumpUntil([] { return false; }, 300);
        EXPECT_TRUE(chooser->chosenText.empty()) << chooser->chosenText;
        chooser->EndModal(wxID_CANCEL);
    });
    watch.Start(50);
    wxMilliSleep(500);
    sim.MouseMove(d.Preview()->ClientToScreen(wxPoint(12, 8)));
    sim.MouseDown();
    PumpUntil([] { return false; }, 400);
    released = true;
    sim.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return opened && OpenChooser() == nullptr; }));
    watch.Stop();
    EXPECT_EQ(d.HeaderText(0), "Unmapped");

    ASSERT_TRUE(d.Accept());
    EXPECT_EQ(definition.columnMap, (CContactPropertyMap{{0, CONTACT_PROPERTY_NONE},
                                                         {1, CONTACT_PROPERTY_SURNAME},
                                                         {2, CONTACT_PROPERTY_MOBILE_NO}}));
}

TEST_F(DlgConnectXDBTest, HugeSourceIsSavedAsHugeListAndShownBySubgroup) {
    MakePeople(20001);
    CXDBDataSource definition;
    {
        CDlgConnectXDB d(nullptr, definition, Hooks());
        d.NameEdit()->SetValue("Big");
        nextConnect = SqliteConnect(db);
        ASSERT_TRUE(d.SelectOdbc());
        // Typed group sizes out of range become 20000.
        d.HugeListBox()->SetValue(true);
        for (const char* typed : {"0", "-5", "25000"}) {
            d.GroupSizeEdit()->ChangeValue(typed);
            d.HugeListClicked();
            EXPECT_EQ(d.GroupSizeEdit()->GetValue(), "20000") << typed;
        }
        d.HugeListBox()->SetValue(false);
        d.HugeListClicked();
        ASSERT_TRUE(d.SelectTable(TableIndex(d, "people")));
        EXPECT_EQ(d.RowCountText()->GetLabel(), "20,001 rows");
        d.HugeListBox()->SetValue(false);  // the user clears it again
        d.HugeListClicked();
        mapping = {{1, CONTACT_PROPERTY_FIRST_NAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        d.ColumnClicked(1);
        d.ColumnClicked(2);
        ASSERT_TRUE(d.Accept());
        EXPECT_TRUE(Shown(boxes,
                          "The [people] external data source item will be treated as a huge list because the "
                          "number of Contacts (20,001) is greater than the maximum group size of 20,000"));
    }
    EXPECT_EQ(definition.hugeList, 1);
    EXPECT_EQ(definition.maxGroupSize, 20000);

    sources.sources.push_back(definition);
    CXDBDataSource& big = sources.sources.back();
    ASSERT_TRUE(big.BuildIndex(data.string())) << big.errorText;
    sources.AddSubGroupReferences(big, 0);
    ASSERT_EQ(big.index.subGroups.size(), 2u);
    CXDBSubGroupReference ref;
    ASSERT_TRUE(sources.FindSubGroupReference(big.index.subGroups[1].name, ref));
    CXDBSubGroup& group = big.index.subGroups[static_cast<std::size_t>(ref.subGroupIndex)];
    if (group.contacts.GetContactCount() == 0) {
        ASSERT_TRUE(big.LoadSubGroup(group));
    }

    auto* viewer = new CXDBSubgroupDlg(nullptr);
    viewer->FillList(big.columnMap, group);
    EXPECT_EQ(viewer->GetTitle().utf8_string(), "External Contact Group - " + group.name);
    ASSERT_EQ(viewer->List()->GetColumnCount(), 3);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    viewer->List()->GetColumn(0, column);
    EXPECT_EQ(column.GetText(), "First Name");
    viewer->List()->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), "Mobile No");
    viewer->List()->GetColumn(2, column);
    EXPECT_EQ(column.GetText(), "Use As");
    ASSERT_EQ(viewer->List()->GetItemCount(), 1);
    EXPECT_EQ(viewer->List()->GetItemText(0, 0), "P20001");
    EXPECT_EQ(viewer->List()->GetItemText(0, 2), "27821020001");

    // Closing destroys the window.
    bool destroyed = false;
    viewer->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == viewer) destroyed = true;
        e.Skip();
    });
    viewer->Close();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace missivant::test
