// The windows around the external sources and the linked folders, on screen with the
// real SQLite ODBC driver: the SQL editor's OK follows its runs and edits, the data
// source chooser keeps a connect string that cannot connect only when told to and
// never shows a password, "ODBC..." builds a DSN-less string from a driver's keys
// (also against the PostgreSQL fixture server), the folder options restrict a linked
// vCard folder, and the two start-up pages store "1" or "0" through the settings dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "account/AccountTestSupport.h"
#include "account/ui/ConfigMainDlg.h"
#include "platform/UiServices.h"
#include "shell/ui/LinkedSourcePages.h"
#include "sources/ContactFolders.h"
#include "sources/LinkedSourceOptions.h"
#include "sources/OdbcConnection.h"
#include "sources/OdbcDataSources.h"
#include "sources/SqlEditor.h"
#include "sources/ui/DlgEditSQL.h"
#include "sources/ui/DlgOutlookFolderOptions.h"
#include "sources/ui/XDBNewConnectionDlg.h"
#include "sources/ui/XDBSelectODBCDlg.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/sources/OdbcFixture.h"
#include "tests/sources/PostgresFixture.h"
#include "tests/sources/VCardTreeFixture.h"

namespace missivant::test {
namespace {

// Destroys a top-level window at the end of a test.
template <class T>
struct Owned {
    T* window = nullptr;
    // Destroy on a top-level window only queues it for deletion, and the idle pass after it
    // carries the deletion out. Without that pass a window could outlive the connection, link or
    // boxes it was built on.
    ~Owned() {
        if (window) window->Destroy();
        wxTheApp->ProcessIdle();
    }
    T* operator->() const { return window; }
};

class XdbDialogsTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, but TearDown still runs,
    // so it has to work when no message boxes were installed.
    void SetUp() override {
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        SetMessageBoxes(&boxes);
        db = dir / "people.db";
        std::string insert = "INSERT INTO people VALUES ";
        // Builds one multi-row INSERT, with a comma before every row but the first. Row 0 is
        // ('n0','0821100000') and row 74 is ('n74','0821100074'). 75 rows are more than the 50 the
        // editor lists at first, so the listed rows and the counted rows can be told apart.
        for (int i = 0; i < 75; ++i)
            insert.append(i ? "," : "")
                .append("('n")
                .append(std::to_string(i))
                .append("','0821")
                .append(std::to_string(100000 + i))
                .append("')");
        RunSql(db, {"CREATE TABLE people(name TEXT, mobile TEXT)", insert});
        std::string error;
        ASSERT_TRUE(connection.Open(SqliteConnect(db), error)) << error;
    }
    void TearDown() override { SetMessageBoxes(nullptr); }

    // SetMessageBoxes gets the address of this member, so TearDown has to take it back before the
    // fixture is destroyed.
    ScriptedBoxes boxes;
    TempDir dir;
    fs::path db;
    // Declared after dir, so it is destroyed before the temporary folder that holds its database
    // file.
    COdbcConnection connection;
};

TEST_F(XdbDialogsTest, TheSqlEditorEnablesOkOnlyAfterASuccessfulRun) {
    Owned<CDlgEditSQL> dlg{new CDlgEditSQL(nullptr, connection, "SELECT name, mobile FROM people")};
    // The opening run of a working statement enables OK at once.
    EXPECT_TRUE(dlg->OkButton()->IsEnabled());
    EXPECT_EQ(dlg->CountText()->GetLabel().utf8_string(), "75 records");
    // The list stops at the first 50 rows while the label and GetRowCount give the full 75.
    EXPECT_EQ(dlg->Result()->GetItemCount(), 50);
    EXPECT_EQ(dlg->Result()->GetColumnCount(), 2);
    EXPECT_EQ(dlg->GetRowCount(), 75);

    // Any edit disables OK until the next successful run.
    dlg->SqlEdit()->AppendText(" ");
    EXPECT_FALSE(dlg->OkButton()->IsEnabled());
    // SetValue on a check box sends no event, so the test runs the query itself. With the limit
    // off, the list takes the whole 75 rows.
    dlg->FirstRowsOnly()->SetValue(false);
    ASSERT_TRUE(dlg->RunQuery());
    EXPECT_TRUE(dlg->OkButton()->IsEnabled());
    EXPECT_EQ(dlg->Result()->GetItemCount(), 75);

    dlg->SqlEdit()->SetValue("SELECT nothing FROM nowhere");
    EXPECT_FALSE(dlg->RunQuery());
    EXPECT_FALSE(dlg->OkButton()->IsEnabled());
    // Exactly one box so far also proves that the two successful runs showed none.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // rfind with position 0 is a "starts with" test: it returns 0 on a match at the front.
    // Whatever text follows the fixed sentence is left open.
    EXPECT_EQ(boxes.shown[0].first.rfind("An error occurred trying to execute the SQL statement.", 0), 0u);
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Warning);

    // A statement of blanks alone counts as empty, and Accept refuses it with its own message.
    dlg->SqlEdit()->SetValue("  ");
    EXPECT_FALSE(dlg->Accept());
    EXPECT_EQ(boxes.shown.back().first, sql_editor_texts::kEmptyStatement);
    // The new text has to run before Accept can succeed. The comparison is exact, so 'n7' matches
    // one row and not n70 to n74 as well, which gives the row count of 1.
    dlg->SqlEdit()->SetValue("SELECT name FROM people WHERE name = 'n7'");
    ASSERT_TRUE(dlg->RunQuery());
    ASSERT_TRUE(dlg->Accept());
    EXPECT_EQ(dlg->GetSQL(), "SELECT name FROM people WHERE name = 'n7'");
    EXPECT_EQ(dlg->GetRowCount(), 1);
}

TEST_F(XdbDialogsTest, ABadConnectStringIsKeptOnlyWhenTheUserSaysContinue) {
    // A driver that is not registered makes the connection fail without any server. The DSN stands
    // last and has no closing semicolon, so its value ends with the string.
    const std::string bad = "DRIVER={No Such Driver};UID=ann;PWD=hunter2;DSN=Old Sales";
    Owned<CXDBSelectODBCDlg> dlg{new CXDBSelectODBCDlg(nullptr, bad, "")};
    // The edit never shows the password.
    EXPECT_EQ(dlg->ConnectEdit()->GetValue().utf8_string().find("hunter2"), std::string::npos);
    // The answers are used in order: No makes the first Accept fail, and Yes lets the second one
    // keep the string although it still cannot connect.
    boxes.answers = {BoxAnswer::No, BoxAnswer::Yes};
    EXPECT_FALSE(dlg->Accept());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].rfind("Warning. Unable to connect the selected datasource.\n\n", 0), 0u);
    EXPECT_NE(boxes.asked[0].find("\n\nContinue anyway?"), std::string::npos);
    // The question quotes the failure, so it is checked for the password as well as the edit.
    EXPECT_EQ(boxes.asked[0].find("hunter2"), std::string::npos);
    ASSERT_TRUE(dlg->Accept());
    // The password comes back behind its mask; the DSN that ends the string is read whole.
    EXPECT_EQ(dlg->GetConnect(), bad);
    EXPECT_EQ(dlg->GetDataSourceName(), "Old Sales");

    // An empty string is refused with a plain notice, not a question, so it cannot be kept by
    // answering Yes.
    dlg->ConnectEdit()->SetValue("");
    EXPECT_FALSE(dlg->Accept());
    EXPECT_EQ(boxes.shown.back().first.rfind("Please select an existing ODBC datasource", 0), 0u);
}

TEST_F(XdbDialogsTest, AWorkingConnectStringIsAcceptedWithoutAQuestion) {
    Owned<CXDBSelectODBCDlg> dlg{new CXDBSelectODBCDlg(nullptr, "", "")};
    dlg->ConnectEdit()->SetValue(wxString::FromUTF8(SqliteConnect(db)));
    ASSERT_TRUE(dlg->Accept());
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(dlg->GetConnect(), SqliteConnect(db));
    EXPECT_EQ(dlg->GetDataSourceName(), "");
}

TEST_F(XdbDialogsTest, OdbcBuildsAConnectStringFromTheDriversKeys) {
    Owned<CXDBSelectODBCDlg> dlg{new CXDBSelectODBCDlg(nullptr, "", "")};
    // This hook takes the place of the modal dialog: Browse calls it, and it fills in connect and
    // returns true as if the user had pressed OK.
    dlg->newConnection = [this](wxWindow* parent, std::string& connect) {
        CXDBNewConnectionDlg made(parent);
        // The checks in this lambda are EXPECT and not ASSERT, because ASSERT contains a bare
        // return, which does not compile in a function that returns bool.
        EXPECT_TRUE(made.SelectDriver("MissivantSQLite3"));
        EXPECT_EQ(made.Keys(), std::vector<std::string>{"Database"});
        EXPECT_TRUE(made.SetValue("Database", db.string()));
        EXPECT_TRUE(made.Accept());
        connect = made.GetConnect();
        return true;
    };
    dlg->Browse();
    // The text after << is evaluated only if the check fails, and then shown has at least one
    // entry, so index 0 exists.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].first;
    const std::string shown = dlg->ConnectEdit()->GetValue().utf8_string();
    // The string is compared key by key, so the test does not depend on the order in which the
    // dialog writes the keys.
    EXPECT_EQ(FindConnectValue(shown, "driver"), "MissivantSQLite3");
    EXPECT_EQ(FindConnectValue(shown, "database"), db.string());
    ASSERT_TRUE(dlg->Accept());

    // A connection that cannot be opened leaves the edit as it was.
    dlg->newConnection = [](wxWindow*, std::string& connect) {
        // SQLite can create a missing database file but not a missing folder, so this open must
        // fail. The password is there to check that the error box leaves it out.
        connect = "DRIVER={MissivantSQLite3};Database=/no/such/folder/x.db;PWD=topsecret";
        return true;
    };
    dlg->Browse();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first.rfind("Unable to open the datasource.\n\n", 0), 0u);
    EXPECT_EQ(boxes.shown[0].first.find("topsecret"), std::string::npos);
    EXPECT_EQ(dlg->ConnectEdit()->GetValue().utf8_string(), shown);
}

// Through ctest -R sources_ui_postgres: the server of the test fixture.
TEST(PostgresNewConnectionTest, AConnectStringMadeInTheDialogTestsAndPreviews) {
    if (const std::string why = PostgresSkipReason("sources_ui_postgres"); !why.empty()) GTEST_SKIP() << why;
    const char* socket = std::getenv("MISSIVANT_PG_SOCKET");
    ASSERT_TRUE(RegisterSqliteOdbc());
    ScriptedBoxes boxes;
    SetMessageBoxes(&boxes);
    std::string connect;
    {
        // The inner scope destroys this dialog before the chooser opens, so the connect string is
        // copied out first.
        Owned<CXDBNewConnectionDlg> made{new CXDBNewConnectionDlg(nullptr)};
        ASSERT_TRUE(made->SelectDriver("MissivantPostgreSQL"));
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ(made->Keys(), (std::vector<std::string>{"Servername", "Port", "Database", "UID", "PWD"}));
        made->SetValue("Servername", socket);
        made->SetValue("Port", "5432");
        made->SetValue("Database", "postgres");
        made->SetValue("UID", "postgres");
        // PWD is left unset, and Accept must still succeed without it.
        ASSERT_TRUE(made->Accept());
        connect = made->GetConnect();
    }
    Owned<CXDBSelectODBCDlg> chooser{new CXDBSelectODBCDlg(nullptr, connect, "")};
    ASSERT_TRUE(chooser->Accept());
    EXPECT_TRUE(boxes.asked.empty()) << boxes.asked[0];

    COdbcConnection pg;
    std::string error;
    ASSERT_TRUE(pg.Open(chooser->GetConnect(), error)) << error;
    {
        // Dropping the table first lets the test run again on the same server. Each statement has
        // its own block, so it is destroyed before the next one starts.
        COdbcStatement s(pg);
        s.Execute("DROP TABLE IF EXISTS dialog_people");
    }
    {
        COdbcStatement s(pg);
        // Makes 60 rows, from ('n1','08211') to ('n60','082160'). That is again more than 50, so
        // the list shows 50 and the count says 60.
        s.Execute(
            "CREATE TABLE dialog_people AS SELECT 'n' || g AS name, '0821' || g AS mobile FROM "
            "generate_series(1, 60) AS g");
    }
    {
        Owned<CDlgEditSQL> editor{new CDlgEditSQL(nullptr, pg, "SELECT name, mobile FROM dialog_people")};
        // OK can be disabled without a box having been shown, so the message tests for an empty
        // list before it reads the first entry.
        EXPECT_TRUE(editor->OkButton()->IsEnabled()) << (boxes.shown.empty() ? "" : boxes.shown[0].first);
        EXPECT_EQ(editor->Result()->GetItemCount(), 50);
        EXPECT_EQ(editor->GetRowCount(), 60);
    }
    // boxes is a local here and there is no fixture to do this, so the pointer is taken back
    // before the function ends.
    SetMessageBoxes(nullptr);
}

class FolderOptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteVCardTree(dir / "tree");
        fs::create_directories(dir / "data");
        // Each line holds the short code, the dialling code and the country name, separated by
        // tabs. The dialog shows the first one as "South Africa (ZA)".
        dir.Write("countries.dat", "ZA\t27\tSouth Africa\r\nGB\t44\tUnited Kingdom\r\n");
        SetMessageBoxes(&boxes);
        // These settings are the starting values for a folder that has no country of its own yet,
        // which is why the dialog first opens on South Africa.
        GetSettingsFile().SetCountryCode("27");
        GetSettingsFile().SetValue(settings_keys::kCountryShortCode, "ZA");
        link.SetDataFolder((dir / "data").string());
        const std::string root = (dir / "tree").string();
        // The factory captures root by value, because it may be called after SetUp and its locals
        // are gone.
        link.GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
        ASSERT_TRUE(link.Load());
    }
    void TearDown() override { SetMessageBoxes(nullptr); }
    // The caller owns the window and wraps it in Owned. Index 0 is the same folder the tests read
    // back with GetFolder(0).
    CDlgOutlookFolderOptions* Open() {
        return new CDlgOutlookFolderOptions(nullptr, link, 0, (dir / "data").string(),
                                            ListFolders{dir.path(), dir.path()});
    }
    // Check sends no event, so a tick takes effect when Accept reads the list. The ASSERT leaves
    // this helper but not the calling test; it keeps wxNOT_FOUND, which is -1, from being cast to
    // a huge index.
    void Tick(wxCheckListBox* list, const char* name) {
        const int at = list->FindString(name);
        ASSERT_NE(at, wxNOT_FOUND) << name;
        list->Check(static_cast<unsigned>(at), true);
    }

    TempDir dir;
    ScriptedBoxes boxes;
    COutlookLink link;
};

TEST_F(FolderOptionsDlgTest, TickedCategoriesRestrictTheFolderAndShowAllClearsIt) {
    {
        Owned<CDlgOutlookFolderOptions> dlg{Open()};
        EXPECT_TRUE(dlg->ShowAll()->GetValue());
        EXPECT_FALSE(dlg->Categories()->IsEnabled());
        EXPECT_EQ(dlg->Categories()->GetCount(), 3u);
        EXPECT_TRUE(dlg->AutoFormat()->GetValue());
        EXPECT_TRUE(dlg->OnlyWithoutCode()->GetValue());
        dlg->OnlySelected()->SetValue(true);
        // Setting a radio button from code sends no event, so the handler that enables the
        // category list is called by hand.
        dlg->FilterChanged();
        EXPECT_TRUE(dlg->Categories()->IsEnabled());
        Tick(dlg->Categories(), "Friends");
        Tick(dlg->Categories(), "Golf");
        dlg->Accept();
    }
    // The reference is kept through the second dialog, so the later checks see what its Accept
    // changed in the same folder.
    COutlookFolder& folder = link.GetFolder(0);
    EXPECT_TRUE(folder.filterByCategory);
    // Two of the four contacts in the tree pass the filter. The lookups below name one that stays
    // and one that is left out.
    EXPECT_EQ(folder.contacts.GetContactCount(), 2);
    CContactEntry c;
    EXPECT_TRUE(folder.contacts.Lookup(CContactEntry::CalcContactID("0821000003"), c));
    EXPECT_FALSE(folder.contacts.Lookup(CContactEntry::CalcContactID("0821000002"), c));
    {
        Owned<CDlgOutlookFolderOptions> dlg{Open()};
        EXPECT_TRUE(dlg->OnlySelected()->GetValue());
        dlg->ShowAll()->SetValue(true);
        dlg->FilterChanged();
        dlg->Accept();
    }
    EXPECT_FALSE(folder.filterByCategory);
    // Clearing the filter may leave the categories in the map, but each must be back at 0, the
    // unticked value.
    EXPECT_TRUE(std::all_of(folder.categories.map.begin(), folder.categories.map.end(),
                            [](const auto& entry) { return entry.second == 0; }));
    EXPECT_EQ(folder.contacts.GetContactCount(), 4);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FolderOptionsDlgTest, ACountryGivesItsDiallingCodeAndUntickingAutoFormatEmptiesIt) {
    {
        Owned<CDlgOutlookFolderOptions> dlg{Open()};
        EXPECT_EQ(dlg->Country()->GetStringSelection(), "South Africa (ZA)");
        dlg->Country()->SetStringSelection("United Kingdom (GB)");
        // Choosing an entry from code sends no event either, so the handler that looks up the
        // dialling code is called directly.
        dlg->CountryChanged();
        EXPECT_EQ(dlg->DiallingCode()->GetValue(), "44");
        dlg->Accept();
        EXPECT_EQ(link.GetFolder(0).options.countryCode, "GB");
        EXPECT_EQ(link.GetFolder(0).options.diallingCode, "44");
    }
    Owned<CDlgOutlookFolderOptions> dlg{Open()};
    // The general settings still say ZA and 27, so GB and 44 can come only from the options the
    // first dialog stored in the folder.
    EXPECT_EQ(dlg->Country()->GetStringSelection(), "United Kingdom (GB)");
    EXPECT_EQ(dlg->DiallingCode()->GetValue(), "44");
    dlg->AutoFormat()->SetValue(false);
    dlg->AutoFormatChanged();
    EXPECT_EQ(dlg->DiallingCode()->GetValue(), "");
    EXPECT_FALSE(dlg->Country()->IsEnabled());
    EXPECT_FALSE(dlg->OnlyWithoutCode()->IsEnabled());
    dlg->Accept();
    EXPECT_FALSE(link.GetFolder(0).options.autoFormat);
    EXPECT_EQ(link.GetFolder(0).options.diallingCode, "");
}

class StartupPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        folder = home.path() / "anna";
        fs::create_directories(folder);
        CSettingsFile& settings = GetSettingsFile();
        settings.SetDataFolder(folder.string());
        settings.SetProfileOpenCheck([] { return true; });
        settings.SetUsername("anna");
        settings.SetPassword("secret");
        settings.SetCountryCode("44");
        settings.SetCountryShortCode("GB");
        settings.SetCellPhoneNo("07700900123");
        // The two flags start out opposite, and the test flips both. A page that ignored its
        // stored value or always wrote the same one would fail.
        settings.SetValue(settings_keys::kXdbAutoload, "1");
        settings.SetValue(settings_keys::kOutlookAutoload, "0");
        ASSERT_TRUE(settings.Save(true));
        RegisterLinkedSourcePages();
    }
    void TearDown() override {
        // The dialog goes first, with an idle pass to delete it, and only then are its pages
        // unregistered. The page registry and the settings are shared by the whole process, so
        // they are reset for the tests that follow.
        if (dialog) dialog->Destroy();
        wxTheApp->ProcessIdle();
        RegisterConfigPage(ConfigPageId::OutlookContacts, {});
        RegisterConfigPage(ConfigPageId::ExternalDatabases, {});
        GetSettingsFile().SetProfileOpenCheck({});
        SetMessageBoxes(nullptr);
    }

    ScopedXdgHome home;
    ScriptedBoxes boxes;
    fs::path folder;
    // Null until the test creates the dialog. TearDown destroys it, so it is cleaned up even when
    // an ASSERT ends the test early.
    CConfigMainDlg* dialog = nullptr;
};

TEST_F(StartupPagesTest, BothPagesStoreTheirFlagsAsOneOrZero) {
    dialog = new CConfigMainDlg(nullptr);
    dialog->Prepare();
    dialog->Show();
    ASSERT_TRUE(dialog->SelectPage(ConfigPageId::ExternalDatabases));
    auto* xdb = dynamic_cast<CConfigXdbDlg*>(dialog->GetPagePanel(ConfigPageId::ExternalDatabases));
    // dynamic_cast gives null for a missing panel as well as for one of another type, and the
    // ASSERT stops the test before it is used.
    ASSERT_NE(xdb, nullptr);
    EXPECT_TRUE(xdb->FlagBox()->GetValue());
    ASSERT_TRUE(dialog->SelectPage(ConfigPageId::OutlookContacts));
    auto* outlook = dynamic_cast<CConfigOutlookDlg*>(dialog->GetPagePanel(ConfigPageId::OutlookContacts));
    ASSERT_NE(outlook, nullptr);
    EXPECT_FALSE(outlook->FlagBox()->GetValue());
    EXPECT_EQ(outlook->FlagBox()->GetId(), linked_pages::kOutlookAutoloadId);
    xdb->FlagBox()->SetValue(false);
    outlook->FlagBox()->SetValue(true);
    // The folder of the contact folders: one that does not exist is refused.
    EXPECT_EQ(outlook->RootPicker()->GetPath(), "");
    outlook->RootPicker()->SetPath((folder / "missing").string());
    // A refused OK leaves the dialog open with its edits, and the same dialog is used again below
    // once the folder exists.
    EXPECT_FALSE(dialog->ClickOk());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown.back().first.find("does not exist"), std::string::npos);
    fs::create_directories(folder / "vcards");
    outlook->RootPicker()->SetPath((folder / "vcards").string());
    ASSERT_TRUE(dialog->ClickOk()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    // The values are read back from the profile folder and not from the dialog, and at() throws if
    // a key was never written.
    const auto stored = ReadSettings(folder);
    EXPECT_EQ(stored.at("xdb_autoload"), "0");
    EXPECT_EQ(stored.at("outlook_autoload"), "1");
    EXPECT_EQ(stored.at("contact_folder_root"), (folder / "vcards").string());
}

}  // namespace
}  // namespace missivant::test
