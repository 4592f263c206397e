// The import wizard on screen: its wiring (texts, Back and Next along the sequence,
// Cancel), a dropped CSV through Best Guess, a tag group and the final options to
// the Done page, saving and reopening a rule, and workbooks made by foreign tools.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "support/TestSupport.h"
#include "contacts/ContactsFixture.h"
#include "sources/ContactFolders.h"
#include "sources/FieldMapping.h"
#include "sources/ui/ImportWizardDlg.h"
#include "sources/ui/ImportWizardPages.h"
#include "sources/ui/MapFieldsDlg.h"
#include "support/WxPump.h"

namespace missivant::test {
namespace {

std::string Label(wxWindow* parent, int id) {
    wxWindow* w = parent->FindWindow(id);
    return w ? w->GetLabel().utf8_string() : std::string("<none>");
}

// Runs the button's handlers at once, without mouse or event loop. The event also reaches a
// disabled or hidden button, so a click that works proves nothing about its state; the tests check
// that through Enabled and Shown.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// A set makes two listings comparable, since directory_iterator gives no fixed order. Subfolders
// are listed by name but not entered.
std::set<std::string> Files(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& f : fs::directory_iterator(dir)) names.insert(f.path().filename().string());
    return names;
}

// The fixture plays the user for the parts of the wizard that would wait for one: nextFile answers
// the file chooser, mapping acts in the mapping dialog, and boxes.answers holds replies to
// questions. What the wizard did is recorded in opened, saved and reloads.
class ImportWizardDlgTest : public ContactsFixture {
protected:
    // The queued deletion is carried out by the idle pass, before the base class takes down the
    // contacts and groups that the wizard was built on.
    void TearDown() override {
        if (wizard) wizard->Destroy();
        wxTheApp->ProcessIdle();
        ContactsFixture::TearDown();
    }
    // The lambdas read nextFile and mapping when they are called, not when the wizard is made, so
    // a test can change either between two steps of the same wizard. They capture the fixture,
    // which therefore has to outlive the wizard.
    CImportWizardServices Services() {
        CImportWizardServices s;
        s.contactsReloaded = [this] { ++reloads; };
        s.chooseFile = [this](wxWindow*, const std::string&, bool save) {
            (save ? saved : opened).push_back(nextFile);
            return nextFile;
        };
        // With no mapping set, the dialog counts as cancelled and never waits for input.
        s.runMapping = [this](CDlgMapFieldsByRow& d) { return mapping ? mapping(d) : wxID_CANCEL; };
        s.folders = ListFolders{dir / "none", SourceDir() / "res" / "data"};
        return s;
    }
    // Overwrites the pointer without destroying the wizard it held, so a test that makes a second
    // one calls Destroy first; TearDown knows only the latest.
    void Make() { wizard = new CDlgIWizMainDlg(nullptr, contacts(), groups(), Services()); }
    int Page() { return wizard->GetCurrentPage(); }
    bool Shown(int id) { return wizard->FindWindow(id)->IsShown(); }
    bool Enabled(int id) { return wizard->FindWindow(id)->IsEnabled(); }
    void Next() { Click(wizard, CDlgIWizMainDlg::kNextId); }
    void Back() { Click(wizard, CDlgIWizMainDlg::kBackId); }
    // Copies the contacts out of the store itself, keyed by contact id, rather than trusting the
    // counts on the Done page. Entries marked as deleted are left out, so size() is the number of
    // live contacts.
    std::map<std::uint32_t, CContactEntry> Stored() {
        std::map<std::uint32_t, CContactEntry> out;
        CContactEntry e;
        for (bool ok = contacts().GetFile().GetFirstContact(e); ok;
             ok = contacts().GetFile().GetNextContact(e))
            if (!e.IsDeleted()) out[e.GetContactID()] = e;
        return out;
    }
    // From the mapping page to Done: Best Guess, a tag group, the final options.
    void MapTagAndImport(std::uint32_t group) {
        // Starts on the mapping page. This lambda does the user's work when MapFields opens the
        // dialog: it marks the first row as headings, lets BestGuess assign the columns, then
        // accepts. SetValue sends no event, hence the direct call of the click handler.
        mapping = [](CDlgMapFieldsByRow& d) {
            dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgMapFieldsByRow::kIgnoreFirstRowId))->SetValue(true);
            d.IgnoreFirstRowClicked();
            d.BestGuess();
            return d.Accept() ? wxID_OK : wxID_CANCEL;
        };
        // Next is closed until a mapping has been accepted, and MapFields opens it. A refused
        // mapping would show up at the second check, before the later pages are reached.
        EXPECT_FALSE(Enabled(CDlgIWizMainDlg::kNextId));
        static_cast<CDlgIWizMapFields*>(wizard->GetPage(IMPORT_PAGE_MAP_FIELDS))->MapFields();
        EXPECT_TRUE(Enabled(CDlgIWizMainDlg::kNextId));
        Next();
        ASSERT_EQ(Page(), IMPORT_PAGE_TAG_GROUPS);
        auto* groupsPage = static_cast<CDlgIWizTagGroups*>(wizard->GetPage(IMPORT_PAGE_TAG_GROUPS));
        // Looks for the group by its id, not by its place or name, so the helper does not rely on
        // the order in which the page lists groups.
        for (unsigned i = 0; i < groupsPage->list_->GetCount(); ++i)
            if (GetGroupItemIdOf(groupsPage, i) == group) groupsPage->list_->Check(i);
        Next();
        ASSERT_EQ(Page(), IMPORT_PAGE_FINAL_OPTIONS);
        // The last step asks for confirmation before it imports, so the Yes has to be there before
        // Next is clicked.
        boxes.answers = {BoxAnswer::Yes};
        Next();
        ASSERT_EQ(Page(), IMPORT_PAGE_DONE);
    }
    // The client data pointer carries the group id itself as a number and is not an address to
    // follow. Going through uintptr_t makes the narrowing to 32 bits an explicit step.
    static std::uint32_t GetGroupItemIdOf(CDlgIWizTagGroups* page, unsigned i) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(page->list_->GetClientData(i)));
    }
    // Takes a pointer to member, so that one helper reads whichever label of the Done page a test
    // names, for example &CDlgIWizDone::total_.
    std::string DoneText(wxStaticText* CDlgIWizDone::*field) {
        return (static_cast<CDlgIWizDone*>(wizard->GetPage(IMPORT_PAGE_DONE))->*field)
            ->GetLabel()
            .utf8_string();
    }

    CDlgIWizMainDlg* wizard = nullptr;
    std::function<int(CDlgMapFieldsByRow&)> mapping;
    std::string nextFile;
    std::vector<std::string> opened, saved;
    int reloads = 0;
};

// Walks the text import as far as the mapping page and back, then cancels. Along the way it checks
// which buttons each page shows or enables, and at the end that neither the folder nor the
// contacts were touched.
TEST_F(ImportWizardDlgTest, OpensOnTheIntroAndFollowsTheTextSequence) {
    const std::string csv = dir.Write("people.csv", "name,mobile_no\nAnn,07700900123\n").string();
    // Taken after people.csv is written and before the wizard exists, so a difference at the end
    // could come only from the wizard.
    const auto before = Files(dir.path());
    Make();
    wizard->Begin();
    wizard->Show();
    EXPECT_EQ(wizard->GetStep(), 1);
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    EXPECT_EQ(Label(wizard, 1401), "Text Files (*.csv, *.txt)");
    EXPECT_EQ(Label(wizard, CDlgIWizMainDlg::kRuleId), "Open Saved Rule...");
    EXPECT_FALSE(Shown(CDlgIWizMainDlg::kBackId));
    Next();  // no type ticked
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, import_texts::kSelectType);

    // 1401 is the id of the text file choice whose label was read above; its handler is called
    // directly in place of a click.
    static_cast<CDlgIWizIntro*>(wizard->GetPage(IMPORT_PAGE_INTRO))->TypeClicked(1401);
    Next();
    ASSERT_EQ(Page(), IMPORT_PAGE_SELECT_FILE);
    EXPECT_TRUE(Shown(CDlgIWizMainDlg::kBackId));
    EXPECT_FALSE(Shown(CDlgIWizMainDlg::kRuleId));
    EXPECT_FALSE(Enabled(CDlgIWizMainDlg::kNextId));
    nextFile = csv;
    // The page asks for a file through chooseFile, which returns nextFile. That is why nextFile is
    // set just before this click.
    Click(wizard->GetPage(IMPORT_PAGE_SELECT_FILE), CDlgIWizSelectFile::kSelectId);
    EXPECT_TRUE(Enabled(CDlgIWizMainDlg::kNextId));
    auto* select = static_cast<CDlgIWizSelectFile*>(wizard->GetPage(IMPORT_PAGE_SELECT_FILE));
    EXPECT_EQ(select->name_->GetLabel().utf8_string(), csv);
    EXPECT_EQ(select->type_->GetLabel().utf8_string(), "File Type: Text (General)");
    EXPECT_EQ(select->ready_->GetLabel().utf8_string(), import_texts::kReadyToImport);
    Next();
    ASSERT_EQ(Page(), IMPORT_PAGE_MAP_FIELDS);
    // Each page decides about Next anew: closed here because nothing is mapped yet, open again on
    // the file page after Back because the file is still chosen.
    EXPECT_FALSE(Enabled(CDlgIWizMainDlg::kNextId));
    Back();
    EXPECT_EQ(Page(), IMPORT_PAGE_SELECT_FILE);
    EXPECT_TRUE(Enabled(CDlgIWizMainDlg::kNextId));
    Back();
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    Click(wizard, CDlgIWizMainDlg::kCancelId);
    // Cancelling returns wxID_OK as well, so the return code does not tell whether anything was
    // imported.
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_EQ(Files(dir.path()), before);
    EXPECT_EQ(reloads, 0);
}

// A file named like a workbook that is none is refused on the file page, and the
// refusal reads whole inside the wizard: wrapped beside its icon, not cut at the edge.
TEST_F(ImportWizardDlgTest, AFileThatIsNoWorkbookIsRefusedInWordsThatFitThePage) {
    std::string noise(4000, '\0');
    // Repeatable noise: the first bytes are 7, 138 and 18, since (2 * 131 + 7) % 251 is 18. The
    // file therefore lacks the letters PK that begin a ZIP container, which an .xlsx file is.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 251);
    nextFile = dir.Write("random.xlsx", noise).string();
    Make();
    wizard->Begin();
    wizard->Show();
    // The check of the layout compares screen rectangles, which mean something only once the
    // window is really shown.
    ASSERT_TRUE(PumpUntil([&] { return wizard->IsShownOnScreen(); }));
    static_cast<CDlgIWizIntro*>(wizard->GetPage(IMPORT_PAGE_INTRO))->TypeClicked(1403);
    Next();
    ASSERT_EQ(Page(), IMPORT_PAGE_SELECT_FILE);
    auto* select = static_cast<CDlgIWizSelectFile*>(wizard->GetPage(IMPORT_PAGE_SELECT_FILE));
    Click(select, CDlgIWizSelectFile::kSelectId);
    EXPECT_FALSE(Enabled(CDlgIWizMainDlg::kNextId));
    EXPECT_FALSE(select->ready_->IsShown());
    ASSERT_TRUE(select->warning_->IsShown());
    wxString shown = select->warning_->GetLabel();
    // Wrapping puts line breaks where the label's width demands them. Turning them back into
    // spaces compares the wording without depending on the font.
    shown.Replace("\n", " ");
    EXPECT_EQ(shown.utf8_string(), import_texts::kNotAWorkbook);
    wxTheApp->ProcessIdle();
    const wxRect text = select->warning_->GetScreenRect();
    const wxRect inside(wizard->ClientToScreen(wxPoint(0, 0)), wizard->GetClientSize());
    EXPECT_TRUE(inside.Contains(text)) << "the refusal spans x " << text.x << ".." << text.GetRight()
                                       << ", the wizard " << inside.x << ".." << inside.GetRight();
    // Each of its lines within the label's own width, where the toolkit would cut it.
    for (const wxString& line : wxSplit(select->warning_->GetLabel(), '\n'))
        EXPECT_LE(select->warning_->GetTextExtent(line).x, text.width) << line;
}

// Imports a file the long way, saves the steps as a rule, then runs that rule in a second wizard
// over the same file and the same store. The second run must recognise both contacts.
TEST_F(ImportWizardDlgTest, DroppedCsvImportsAndItsRuleImportsAgainInTwoSteps) {
    const std::uint32_t club = AddGroup("Club");
    const std::string csv =
        dir.Write("people.csv",
                  "title,first_name,surname,mobile_no\nMr,Ann,Lee,07700900123\n,Bob,Ray,07700900124\n")
            .string();
    Make();
    // PrepareFile comes before Begin: it detects the type and stores the path, so that Begin can
    // open on the mapping page and pass over the intro and file pages.
    ASSERT_TRUE(wizard->PrepareFile(csv));
    wizard->Begin();
    wizard->Show();
    EXPECT_EQ(wizard->Settings().importType, IMPORT_TYPE_TEXT);
    ASSERT_EQ(Page(), IMPORT_PAGE_MAP_FIELDS);
    MapTagAndImport(club);
    EXPECT_EQ(boxes.shown.front().first, mapping_texts::kGuessDone);
    auto* map = static_cast<CDlgIWizMapFields*>(wizard->GetPage(IMPORT_PAGE_MAP_FIELDS));
    // The file's own heading names the column that gives the Mobile Number.
    EXPECT_EQ(map->summary_->GetItemText(4, 0).utf8_string(), "mobile_no");
    EXPECT_EQ(DoneText(&CDlgIWizDone::total_), "2 contacts in import file");
    EXPECT_EQ(DoneText(&CDlgIWizDone::inserted_), "Inserted: 2");
    EXPECT_EQ(DoneText(&CDlgIWizDone::updated_), "Updated: 0 ");
    EXPECT_EQ(Label(wizard, CDlgIWizMainDlg::kCancelId), "&Finish");
    EXPECT_FALSE(Shown(CDlgIWizMainDlg::kNextId));
    EXPECT_TRUE(Shown(CDlgIWizMainDlg::kRuleId));
    EXPECT_EQ(Label(wizard, CDlgIWizMainDlg::kRuleId), "Save as a Rule");
    EXPECT_EQ(reloads, 1);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // The id comes from the number: 07700900123 is found under 1700900123, its last nine digits
    // with a 1 in front. That fits 32 bits, which 7700900123 would not.
    EXPECT_EQ(stored.at(1700900123).GetTitle(), "Mr");
    EXPECT_EQ(stored.at(1700900124).DisplayName(), "Bob Ray");
    EXPECT_EQ(Members(club), (std::vector<std::uint32_t>{1700900123, 1700900124}));

    // The chosen name has no extension, and the rule is saved as club.irf.
    nextFile = (dir / "club").string();
    Click(wizard, CDlgIWizMainDlg::kRuleId);
    ASSERT_TRUE(fs::exists(dir / "club.irf"));
    wizard->Destroy();

    // The rule from the intro page: its preview, then Next imports.
    Make();
    wizard->Begin();
    wizard->Show();
    // The same button now opens a rule instead of saving one, and it takes the full name from
    // nextFile.
    nextFile = (dir / "club.irf").string();
    Click(wizard, CDlgIWizMainDlg::kRuleId);
    ASSERT_EQ(Page(), IMPORT_PAGE_RULE_PREVIEW);
    auto* preview = static_cast<CDlgIWizPreviewRuleDlg*>(wizard->GetPage(IMPORT_PAGE_RULE_PREVIEW));
    EXPECT_EQ(preview->source_->GetLabel().utf8_string(), "Source: " + csv);
    EXPECT_EQ(preview->groups_->GetLabel().utf8_string(), "Groups: Club; ");
    boxes.answers = {BoxAnswer::Yes};
    Next();
    ASSERT_EQ(Page(), IMPORT_PAGE_DONE);
    // The same rows again: the stored contacts stay as they are, none is updated.
    EXPECT_EQ(DoneText(&CDlgIWizDone::updated_), "Updated: 0 ");
    // Both rows match stored contacts and count as skipped, not as updated.
    EXPECT_EQ(DoneText(&CDlgIWizDone::skipped_), "Skipped: 2 ");
    EXPECT_FALSE(Shown(CDlgIWizMainDlg::kRuleId));
    // The label has a text although it stays hidden, so text and visibility are checked
    // separately.
    EXPECT_FALSE(DoneText(&CDlgIWizDone::ruleNote_).empty());
    EXPECT_FALSE(static_cast<CDlgIWizDone*>(wizard->GetPage(IMPORT_PAGE_DONE))->ruleNote_->IsShown());
    Back();  // after a rule, Back is the intro page
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
}

// Opening a rule replaces the import settings, so a load that fails halfway must not leave a
// mixture behind. The test sets up a type and a path, lets the load fail and expects both
// unchanged.
TEST_F(ImportWizardDlgTest, ARuleThatFailsToLoadLeavesTheSettings) {
    // The file holds one byte, a name of 16 characters and one more byte. The length 18 is given
    // outright, as 1 + 16 + 1.
    const std::string bad = dir.Write("bad.irf", std::string("\x10quorvex_irf_file\x05", 18)).string();
    Make();
    wizard->Begin();
    wizard->Show();
    static_cast<CDlgIWizIntro*>(wizard->GetPage(IMPORT_PAGE_INTRO))->TypeClicked(1401);
    Next();
    // A path that no step of this test would choose, so finding it again later proves that the
    // settings survived.
    wizard->Settings().filePath = "/keep/me.csv";
    Back();
    nextFile = bad;
    Click(wizard, CDlgIWizMainDlg::kRuleId);
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    EXPECT_FALSE(wizard->IsRuleOpened());
    EXPECT_EQ(wizard->Settings().filePath, "/keep/me.csv");
    EXPECT_EQ(wizard->Settings().importType, IMPORT_TYPE_TEXT);
    ASSERT_FALSE(boxes.shown.empty());
    // Only the opening sentence is compared, so further detail after it would not fail the test.
    EXPECT_EQ(boxes.shown.back().first.rfind("The import rule could not be opened.", 0), 0u);
}

// A drop has to bring exactly one file: an empty list and a list of two are each refused with a
// message of their own. One file of an unsuitable type leads to a question instead, and both
// answers are tried.
TEST_F(ImportWizardDlgTest, DroppedFilesRefusedOrAsked) {
    const auto services = Services();
    EXPECT_FALSE(ImportDroppedFile(nullptr, {}, contacts(), groups(), services));
    EXPECT_FALSE(ImportDroppedFile(nullptr, {"/a.csv", "/b.csv"}, contacts(), groups(), services));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].first, import_texts::kNoDroppedFile);
    EXPECT_EQ(boxes.shown[1].first, import_texts::kMultipleFiles);
    const std::string pdf = dir.Write("doc.pdf", std::string("%PDF-1.3\n%\x01\x02", 12)).string();
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(ImportDroppedFile(nullptr, {pdf}, contacts(), groups(), services));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], ManualImportQuestion(pdf));
    // Yes: the intro page with no file chosen.
    Make();
    boxes.answers = {BoxAnswer::Yes};
    // After Yes, PrepareFile returns true but leaves the path empty, so the wizard starts at the
    // intro page and the user chooses type and file by hand.
    ASSERT_TRUE(wizard->PrepareFile(pdf));
    wizard->Begin();
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    EXPECT_TRUE(wizard->Settings().filePath.empty());
}

// Writes a workbook with openpyxl for xlsx or xlwt for xls, so the importer is tried on files it
// did not make. The sheet People has a heading and three rows, the last without a number; Other
// has a single cell, B2. Phone numbers are written as numeric cells, not as text.
const char* kBookScript = R"PY(
import sys
rows = [["first","surname","mobile"],["Ann","Lee",447700900123],["Bob","Ray",447700900124],["NoNumber",None,None]]
kind, path = sys.argv[1], sys.argv[2]
if kind == "xlsx":
    import openpyxl
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = "People"
    for r in rows: ws.append(r)
    wb.create_sheet("Other")["B2"] = "x"
    wb.save(path)
else:
    import xlwt
    wb = xlwt.Workbook(); ws = wb.add_sheet("People")
    for i, r in enumerate(rows):
        for j, v in enumerate(r):
            if v is not None: ws.write(i, j, v)
    wb.add_sheet("Other").write(1, 1, "x")
    wb.save(path)
)PY";

// Runs the same import for both workbook formats against one store. The second round finds the
// contacts of the first, so the count of stored contacts has to stay at two.
TEST_F(ImportWizardDlgTest, WorkbooksWalkTheWorksheetChoiceMappingAndImport) {
    dir.Write("make.py", kBookScript);
    for (const std::string kind : {"xlsx", "xls"}) {
        SCOPED_TRACE(kind);
        const std::string path = (dir / ("book." + kind)).string();
        const std::string cmd = "/usr/bin/python3 " + (dir / "make.py").string() + " " + kind + " " + path;
        // A missing Python module ends the script with a non-zero status. GTEST_SKIP then leaves
        // the whole test, including the other format.
        if (std::system(cmd.c_str()) != 0)
            GTEST_SKIP() << "python3-openpyxl or python3-xlwt is not installed";
        if (wizard) wizard->Destroy();
        Make();
        ASSERT_TRUE(wizard->PrepareFile(path));
        wizard->Begin();
        wizard->Show();
        EXPECT_EQ(wizard->Settings().importType, IMPORT_TYPE_WORKBOOK);
        ASSERT_EQ(Page(), IMPORT_PAGE_MAP_FIELDS);
        // Starting at -1 tells a mapping dialog that never ran from one that found no rows, since
        // 0 is a result expected below.
        int rowsOther = -1, rowsPeople = -1;
        mapping = [&](CDlgMapFieldsByRow& d) {
            auto* sheets = dynamic_cast<wxChoice*>(d.FindWindow(CDlgMapFieldsByRow::kWorksheetId));
            EXPECT_EQ(sheets->GetCount(), 2u);
            EXPECT_EQ(sheets->GetString(0), "People");
            // Changes to the sheet Other and back before anything is mapped, so the preview is
            // loaded afresh for each sheet. SetSelection sends no event, so WorksheetChanged is
            // called after it.
            sheets->SetSelection(1);
            d.WorksheetChanged();
            rowsOther = d.RowCount();
            sheets->SetSelection(0);
            d.WorksheetChanged();
            // The numbers are property numbers: 5 for First Name and 2 for Mobile Number. Column 1
            // stays unmapped, which Headers reports as 0, giving 5, 0, 2.
            d.SetColumnHeader(0, "First Name", 5);
            d.SetColumnHeader(2, "Mobile Number", 2);
            // The mapping survives the reload of the first-row option.
            auto* first = dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgMapFieldsByRow::kIgnoreFirstRowId));
            first->SetValue(true);
            d.IgnoreFirstRowClicked();
            rowsPeople = d.RowCount();
            EXPECT_EQ(d.Headers(), (std::vector<int>{5, 0, 2}));
            // The heading was set as Mobile Number but reads Mobile No after the reload, because
            // it is then written anew from the property number.
            EXPECT_EQ(d.HeaderText(2), "Mobile No");
            return d.Accept() ? wxID_OK : wxID_CANCEL;
        };
        static_cast<CDlgIWizMapFields*>(wizard->GetPage(IMPORT_PAGE_MAP_FIELDS))->MapFields();
        EXPECT_EQ(rowsOther, 0);   // a used range of one row shows nothing
        EXPECT_EQ(rowsPeople, 3);  // the first row is the column names
        Next();
        Next();
        boxes.answers = {BoxAnswer::Yes};
        Next();
        ASSERT_EQ(Page(), IMPORT_PAGE_DONE);
        // Three rows were shown, yet two contacts are counted: the row NoNumber has no mobile
        // number.
        EXPECT_EQ(DoneText(&CDlgIWizDone::total_), "2 contacts in import file");
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), 2u);
        // The number came from a numeric cell, so this also shows that it was read as plain digits
        // and not in exponent form.
        EXPECT_EQ(stored.begin()->second.GetMobileNumber().substr(0, 4), "4477");
    }
}

// Takes one mapping dialog through its refusals in turn: two columns with the same property, then
// too few properties, then acceptance once names are to be generated. Each step builds on the
// headers left by the one before.
TEST_F(ImportWizardDlgTest, MappingDialogRefusalsAndHiddenColumns) {
    const std::string csv = dir.Write("p.csv", "a;b;c\n1;2;3\n").string();
    Make();
    ASSERT_TRUE(wizard->PrepareFile(csv));
    CDlgMapFieldsByRow d(wizard, wizard->Engine());
    auto* sep = d.FindWindow(CDlgMapFieldsByRow::kSeparatorId);
    ASSERT_NE(sep, nullptr);
    EXPECT_TRUE(sep->IsShown());
    EXPECT_EQ(d.Headers().size(), 1u);  // no separator found: one field
    dynamic_cast<wxComboBox*>(sep)->SetValue(";");
    d.SeparatorChanged();
    ASSERT_EQ(d.Headers().size(), 3u);
    EXPECT_EQ(d.HeaderText(1), " (2) Click to map");
    // The replies for three clicks, used up from the front: the same property twice, to cause the
    // duplicate, and then Hide.
    std::vector<std::pair<std::string, int>> choices = {
        {"Mobile Number", 2}, {"Mobile Number", 2}, {mapping_texts::kHide, 0}};
    // Takes the place of the chooser window, so ColumnClicked gets its answer at once. Returning
    // true means that something was chosen.
    d.chooseField = [&](int, const std::string&, std::string& text, int& property) {
        text = choices.front().first;
        property = choices.front().second;
        choices.erase(choices.begin());
        return true;
    };
    d.ColumnClicked(0);
    d.ColumnClicked(1);
    d.ColumnClicked(2);
    // A hidden column keeps its index and just shrinks to width 0, so the numbers of the other
    // columns do not shift.
    EXPECT_EQ(d.ColumnWidth(2), 0);
    EXPECT_FALSE(d.Accept());
    EXPECT_EQ(boxes.shown.back().first, mapping_texts::kDuplicate);
    // Ignoring column 1 removes the duplicate, but a mobile number alone is not enough without a
    // name. Ticking the name generation below makes the same mapping acceptable.
    d.SetColumnHeader(1, mapping_texts::kIgnore, 0);
    EXPECT_FALSE(d.Accept());
    EXPECT_EQ(boxes.shown.back().first, mapping_texts::kInsufficient);
    dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgMapFieldsByRow::kGenerateNamesId))->SetValue(true);
    EXPECT_TRUE(d.Accept());
    // The separator typed into the dialog has reached the wizard's settings after Accept.
    EXPECT_EQ(wizard->Settings().separator, ';');
    // Changing the separator unmaps every header.
    dynamic_cast<wxComboBox*>(sep)->SetValue("{COMMA}");
    d.SeparatorChanged();
    for (int h : d.Headers()) EXPECT_EQ(h, 0);
}

// A chooser is in wxTopLevelWindows from its construction on, so the one returned may not be
// visible yet; callers that act on it check IsModal and IsShownOnScreen. Null means that none is
// open.
CDlgFieldSel* FindChooser() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* chooser = dynamic_cast<CDlgFieldSel*>(w)) return chooser;
    return nullptr;
}

// The screen point of a list box item, found through the list's own hit test.
bool ItemPoint(wxListBox* list, int item, wxPoint& point) {
    // Tries each pixel row at x 8 from the top. The first hit is the item's upper edge, and 4
    // pixels more puts the point inside it. An item scrolled out of view gives false and leaves
    // point unchanged.
    const wxSize size = list->GetClientSize();
    for (int y = 1; y < size.y; ++y)
        if (list->HitTest(wxPoint(8, y)) == item) {
            point = list->ClientToScreen(wxPoint(8, y + 4));
            return true;
        }
    return false;
}

// A heading click opens the chooser on screen, and only the user's own click on a
// property (not the selection the list makes while it fills) maps the column.
TEST_F(ImportWizardDlgTest, AHeadingClickOpensTheChooserAndTheClickedPropertyMapsTheColumn) {
    const std::string csv = dir.Write("h.csv", "Name,Phone\nAnn,07700900123\n").string();
    Make();
    ASSERT_TRUE(wizard->PrepareFile(csv));
    // The dialog is shown without ShowModal, so the test keeps control and pumps events itself.
    CDlgMapFieldsByRow d(wizard, wizard->Engine());
    d.Show();
    ASSERT_TRUE(PumpUntil([&] { return d.IsShownOnScreen(); }));
    ASSERT_EQ(d.Headers().size(), 2u);

    wxUIActionSimulator sim;
    bool chooserShown = false, clicked = false;
    // The heading click opens the chooser in a modal loop of its own, and the code after the click
    // cannot act inside it. The timer goes on firing there and does the choosing.
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgFieldSel* chooser = FindChooser();
        if (!chooser || clicked) return;
        // Set before the wait below, because PumpUntil handles further timer events and would
        // otherwise enter this handler again.
        clicked = true;
        // The chooser must be on screen before anything is chosen in it.
        chooserShown = PumpUntil([&] { return chooser->IsModal() && chooser->IsShownOnScreen(); }, 5'000) &&
                       chooser->chosenText.empty();
        if (!chooserShown) {  // ended while its loop runs on, hidden: leave that loop so that the test ends
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit();
            return;
        }
        auto* list = dynamic_cast<wxListBox*>(chooser->FindWindow(CDlgFieldSel::kListId));
        wxPoint at;
        ASSERT_TRUE(ItemPoint(list, list->FindString("Mobile Number"), at));
        sim.MouseMove(at);
        sim.MouseClick();
    });
    watch.Start(50);
    // The point lies near the left edge of the preview and in its heading row, which puts the
    // click on column 0.
    sim.MouseMove(d.Preview()->ClientToScreen(wxPoint(20, 8)));
    sim.MouseClick();
    // Waits for both, since the absence of a chooser is also true before the click has opened one.
    EXPECT_TRUE(PumpUntil([&] { return clicked && !FindChooser(); }));
    watch.Stop();
    EXPECT_TRUE(chooserShown);
    // The heading reads as it does when the mapping is shown again.
    EXPECT_EQ(d.HeaderText(0), "Mobile No");
    EXPECT_EQ(d.Headers()[0], 2);  // the mobile number property
    EXPECT_EQ(d.HeaderText(1), " (2) Click to map");
}

// In a preview scrolled sideways, a heading's chooser opens under that heading, where
// the list shows it, and maps the column clicked.
TEST_F(ImportWizardDlgTest, AHeadingOfAPreviewScrolledSidewaysOpensTheChooserUnderIt) {
    std::string text;
    // Builds a heading row and two data rows of 12 columns, enough to need sideways scrolling. The
    // numbers run from 07700900100 in column 0 to 07700900111 in column 11.
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 12; ++c)
            text.append(c ? "," : "")
                .append(row == 0 ? "Heading " + std::to_string(c) : "07700900" + std::to_string(100 + c));
        text.push_back('\n');
    }
    const std::string csv = dir.Write("wide.csv", text).string();
    Make();
    ASSERT_TRUE(wizard->PrepareFile(csv));
    CDlgMapFieldsByRow d(wizard, wizard->Engine());
    d.Show();
    ASSERT_TRUE(PumpUntil([&] { return d.IsShownOnScreen(); }));
    ASSERT_EQ(d.Headers().size(), 12u);
    wxListCtrl* preview = d.Preview();
    constexpr int kColumn = 8;
    int unscrolled = 0;
    // The widths of the columns to the left add up to the x position of column 8 before any
    // scrolling.
    for (int c = 0; c < kColumn; ++c) unscrolled += d.ColumnWidth(c);
    // Scrolled as the scroll bar scrolls it, by whole units.
    int unit = 0;
    preview->GetScrollPixelsPerUnit(&unit, nullptr);
    ASSERT_GT(unit, 0);
    // Aims to leave column 8 about 60 pixels from the left edge. The division rounds down, so it
    // can land a little further right: with a position of 800 and a unit of 15, 740 / 15 gives 49
    // units or 735 pixels, and the column stands at 65. The -1 leaves the vertical position alone.
    preview->Scroll((unscrolled - 60) / unit, -1);
    wxRect cell;
    // Scrolling may take effect later, so the test waits until the cell's rectangle has moved left
    // of its unscrolled position. The two checks after it make sure that the click point is
    // visible.
    ASSERT_TRUE(PumpUntil([&] { return preview->GetSubItemRect(0, kColumn, cell) && cell.x < unscrolled; }));
    ASSERT_GE(cell.x, 0);
    ASSERT_LT(cell.x + 40, preview->GetClientSize().x);

    wxUIActionSimulator sim;
    bool acted = false;
    wxPoint at;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgFieldSel* chooser = FindChooser();
        // A chooser that is not ready yet is left for the next tick, 50 milliseconds later. Once
        // acted is set, later ticks do nothing.
        if (!chooser || acted || !chooser->IsModal() || !chooser->IsShownOnScreen()) return;
        acted = true;
        // The position is noted before the choice, because the click on the item closes the
        // chooser.
        at = chooser->GetScreenPosition();
        auto* list = dynamic_cast<wxListBox*>(chooser->FindWindow(CDlgFieldSel::kListId));
        wxPoint item;
        ASSERT_TRUE(ItemPoint(list, list->FindString("Mobile Number"), item));
        sim.MouseMove(item);
        sim.MouseClick();
    });
    watch.Start(50);
    sim.MouseMove(preview->ClientToScreen(wxPoint(cell.x + 12, 8)));
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return acted && !FindChooser(); }));
    watch.Stop();
    // Compares the chooser's left edge with the scrolled cell, both in screen pixels, and allows 2
    // for the window's border. An offset left out of the calculation would miss by hundreds.
    EXPECT_NEAR(at.x, preview->ClientToScreen(cell.GetTopLeft()).x, 2);
    EXPECT_EQ(d.Headers()[kColumn], 2);  // the column under the click is the one mapped
}

// The chooser opens on the field the heading shows, however the heading names it, so
// that the arrow keys move from there; an unmapped heading selects nothing.
TEST_F(ImportWizardDlgTest, TheChooserOpensOnTheFieldTheHeadingShows) {
    const std::vector<std::string> custom = {"Account", "Branch", "Region", "Zone", "Agent"};
    // Pairs of heading text and expected selection. Mobile No is the short form of a heading whose
    // list entry is Mobile Number, and Account is one of the custom names. The last two stand for
    // unmapped headings.
    const std::pair<const char*, const char*> cases[] = {
        {"First Name", "First Name"}, {"Mobile No", "Mobile Number"}, {"Mobile Number", "Mobile Number"},
        {"Account", "Account"},       {" (2) Click to map", ""},        {"Unmapped", ""},
    };
    for (const auto& [heading, selected] : cases) {
        CDlgFieldSel chooser(nullptr, heading, custom);
        auto* list = dynamic_cast<wxListBox*>(chooser.FindWindow(CDlgFieldSel::kListId));
        ASSERT_NE(list, nullptr);
        const int at = list->GetSelection();
        // No selection is turned into an empty string, so the unmapped cases fit the same
        // comparison.
        EXPECT_EQ(at == wxNOT_FOUND ? std::string() : list->GetString(at).utf8_string(), selected) << heading;
    }
}

// In a list scrolled to its end, a click chooses the row that the click selected on
// screen, the one the user sees highlighted.
TEST_F(ImportWizardDlgTest, AClickInTheScrolledChooserChoosesTheRowItSelected) {
    const std::vector<std::string> custom = {"Account", "Branch", "Region", "Zone", "Agent"};
    CDlgFieldSel chooser(nullptr, "First Name", custom);
    auto* list = dynamic_cast<wxListBox*>(chooser.FindWindow(CDlgFieldSel::kListId));
    ASSERT_NE(list, nullptr);
    std::string selectedByClick;
    // Notes what the list itself selected, as the user would see it. Skip passes the event on;
    // without it the chooser's own handling could miss the selection.
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) {
        e.Skip();
        selectedByClick = list->GetString(list->GetSelection()).utf8_string();
    });
    wxUIActionSimulator sim;
    bool clicked = false;
    wxTimer watch;
    // ShowModal below does not return before a choice is made, so the scrolling and the click have
    // to come from this timer inside its loop.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (clicked || !chooser.IsModal() || !chooser.IsShownOnScreen()) return;
        clicked = true;
        const int last = static_cast<int>(list->GetCount()) - 1;
        list->EnsureVisible(last);
        // Gives the list a chance to scroll before its rows are looked up by position.
        wxTheApp->Yield(true);
        // The row just above the last one, where the scrolled list shows it.
        const int target = last - 1;
        wxPoint at;
        // If the hit test finds no such row, a point 40 pixels above the lower edge is used. That
        // is enough, because the test compares the choice with the row actually selected and not
        // with target.
        if (!ItemPoint(list, target, at)) at = list->ClientToScreen(wxPoint(8, list->GetClientSize().y - 40));
        sim.MouseMove(at);
        sim.MouseClick();
    });
    watch.Start(50);
    EXPECT_EQ(chooser.ShowModal(), wxID_OK);
    watch.Stop();
    ASSERT_TRUE(clicked);
    ASSERT_FALSE(selectedByClick.empty());
    EXPECT_EQ(chooser.chosenText, selectedByClick);
    // Text and property are one choice.
    for (const auto& [text, property] : FieldChoices(custom)) {
        // Looks the chosen text up in the list of choices and expects the property that belongs to
        // it there.
        if (text == chooser.chosenText) {
            EXPECT_EQ(chooser.chosenProperty, property);
        }
    }
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

// Null both when the id is missing and when the control is not a radio button.
wxRadioButton* Radio(wxWindow* page, int id) {
    return dynamic_cast<wxRadioButton*>(page->FindWindow(id));
}

// SetValue changes the button without an event, so the event of a real click is sent after it,
// with 1 for a button that is on. Without it the page's handler would not hear of the choice.
void Tick(wxWindow* page, int id) {
    wxRadioButton* radio = Radio(page, id);
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->ProcessWindowEvent(event);
}

// Goes through both branches of the address book page. The default book is refused on the page
// itself because there is none here, while choosing a file puts the file page next in the
// sequence, and Back returns through the same pages.
TEST_F(ImportWizardDlgTest, TheAddressBookPageChoosesBetweenTheDefaultBookAndAFile) {
    Make();
    wizard->Begin();
    wizard->Show();
    static_cast<CDlgIWizIntro*>(wizard->GetPage(IMPORT_PAGE_INTRO))->TypeClicked(1400);
    Next();
    ASSERT_EQ(Page(), IMPORT_PAGE_ADDRESS_BOOK);
    wxWindow* page = wizard->GetPage(IMPORT_PAGE_ADDRESS_BOOK);
    ASSERT_NE(Radio(page, CDlgIWizGetWab::kDefaultId), nullptr);
    EXPECT_TRUE(Radio(page, CDlgIWizGetWab::kDefaultId)->GetValue());
    EXPECT_FALSE(Radio(page, CDlgIWizGetWab::kFileId)->GetValue());
    EXPECT_TRUE(Shown(CDlgIWizMainDlg::kBackId));
    // No default address book here: the page says so at once, not the import's end.
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_ADDRESS_BOOK);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, import_texts::kNoDefaultAddressBook);
    // A file of its own: the file page comes first, then back the same way.
    Tick(page, CDlgIWizGetWab::kFileId);
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_SELECT_FILE);
    // The choice has reached the settings by the time the file page is open.
    EXPECT_FALSE(wizard->Settings().defaultAddressBook);
    EXPECT_FALSE(Enabled(CDlgIWizMainDlg::kNextId));  // no file chosen yet
    Back();
    EXPECT_EQ(Page(), IMPORT_PAGE_ADDRESS_BOOK);
    Back();
    EXPECT_EQ(Page(), IMPORT_PAGE_INTRO);
    EXPECT_EQ(boxes.shown.size(), 1u);  // only the missing default book
}

// The Contact Folders page chooses the folder of vCard contact folders: the one in the
// settings, or another that then becomes the profile's; profile names and passwords of
// older versions are removed.
TEST_F(ImportWizardDlgTest, TheContactFoldersPageChoosesTheFolderOfTheFolders) {
    // An empty root makes the page start as if no folder had been chosen. The two profile keys are
    // filled so that their removal can be seen later.
    GetSettingsFile().SetValue(kContactFolderRootKey, "");
    GetSettingsFile().SetValue("OutlookProfile", "Work");
    GetSettingsFile().SetValue("OutlookProfilePassword", "stored-by-an-older-version");
    // Used twice, for the first wizard and for the later one. The page is looked up after Next,
    // because the pointer belongs to the wizard just made.
    const auto open = [&] {
        Make();
        wizard->Begin();
        wizard->Show();
        static_cast<CDlgIWizIntro*>(wizard->GetPage(IMPORT_PAGE_INTRO))->TypeClicked(1402);
        Next();
        return wizard->GetPage(IMPORT_PAGE_CONTACT_FOLDERS);
    };
    wxWindow* page = open();
    ASSERT_EQ(Page(), IMPORT_PAGE_CONTACT_FOLDERS);
    auto* folder = dynamic_cast<wxDirPickerCtrl*>(page->FindWindow(CDlgIWizGetOutlook::kFolderId));
    ASSERT_NE(folder, nullptr);
    // None chosen yet: only a folder of one's own can be given.
    EXPECT_FALSE(Radio(page, CDlgIWizGetOutlook::kDefaultId)->IsEnabled());
    EXPECT_TRUE(Radio(page, CDlgIWizGetOutlook::kSpecifyId)->GetValue());
    EXPECT_EQ(dynamic_cast<wxStaticText*>(page->FindWindow(CDlgIWizGetOutlook::kCurrentId))->GetLabel(),
              "(none chosen yet)");
    EXPECT_TRUE(folder->IsEnabled());
    // Three attempts follow: no folder, a path that does not exist, and a real folder. The first
    // two keep the page and say why; the last moves on.
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_CONTACT_FOLDERS);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, import_texts::kFolderNeeded);
    folder->SetPath((dir / "missing").string());
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_CONTACT_FOLDERS);
    EXPECT_NE(boxes.shown.back().first.find("does not exist"), std::string::npos);
    const std::filesystem::path tree = dir / "tree";
    std::filesystem::create_directories(tree);
    folder->SetPath(tree.string());
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_TAG_GROUPS);
    // Next stores the accepted folder in the settings and empties both old profile keys.
    EXPECT_EQ(GetSettingsFile().GetValue(kContactFolderRootKey), tree.string());
    EXPECT_EQ(GetSettingsFile().GetValue("OutlookProfile"), "");
    EXPECT_EQ(GetSettingsFile().GetValue("OutlookProfilePassword"), "");

    // A wizard made later offers the chosen folder first.
    wizard->Destroy();
    // page has to be fetched again: the old pointer, like folder, belongs to the wizard that was
    // just destroyed.
    page = open();
    EXPECT_TRUE(Radio(page, CDlgIWizGetOutlook::kDefaultId)->IsEnabled());
    EXPECT_TRUE(Radio(page, CDlgIWizGetOutlook::kDefaultId)->GetValue());
    EXPECT_EQ(dynamic_cast<wxStaticText*>(page->FindWindow(CDlgIWizGetOutlook::kCurrentId))->GetLabel(),
              tree.string());
    // The picker is closed while the default is selected, so Next takes the stored folder and
    // leaves the setting as it was.
    EXPECT_FALSE(page->FindWindow(CDlgIWizGetOutlook::kFolderId)->IsEnabled());
    Next();
    EXPECT_EQ(Page(), IMPORT_PAGE_TAG_GROUPS);
    EXPECT_EQ(GetSettingsFile().GetValue(kContactFolderRootKey), tree.string());
}

}  // namespace
}  // namespace missivant::test
