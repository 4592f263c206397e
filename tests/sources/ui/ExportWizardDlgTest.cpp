// The export wizard on screen: its wiring (pages by type, Back and Next, Cancel),
// all contacts to CSV, TXT and XML, per-group files, and the questions before a file
// is replaced or when its extension names another type.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include <vector>

#include "contacts/ContactsFixture.h"
#include "contacts/Collections.h"
#include "gateway/MessageSummary.h"
#include "sources/ui/ExportWizardDlg.h"

namespace missivant::test {
namespace {

// Sends the button event by hand and returns once its handlers have run, so a test can check the
// result on the next line. ProcessEvent does not look at the enabled state, so a click sent to a
// disabled button still reaches its handler. ASSERT_NE leaves just this helper; the calling test
// runs on with the failure recorded.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class ExportWizardDlgTest : public ContactsFixture {
protected:
    // The base set-up runs first because the lines below already add contacts and groups. Ann goes
    // into Club and Bob into Team/A, one member each, so that a per-group export has two different
    // groups to choose from.
    void SetUp() override {
        ContactsFixture::SetUp();
        ann = Add("07700900123", "Ann Lee");
        bob = Add("07700900124", "Bob Ray");
        club = AddGroup("Club");
        team = AddGroup("Team/A");
        ASSERT_TRUE(groups().UpdateGroupMembership(club, ann, true));
        ASSERT_TRUE(groups().UpdateGroupMembership(team, bob, true));
        // Blank paths keep a file or folder stored earlier from passing as the result of this
        // test; the CSV test reads kExportFileKey back.
        GetSettingsFile().SetValue(kExportFileKey, "");
        GetSettingsFile().SetValue(kExportFolderKey, "");
    }
    // Destroy on a top-level window just queues it for deletion, and the idle pass deletes it.
    // That comes before the base tear-down because the wizard was built on the fixture's contacts
    // and groups.
    void TearDown() override {
        if (wizard) wizard->Destroy();
        wxTheApp->ProcessIdle();
        ContactsFixture::TearDown();
    }
    void Make(int type) {
        if (wizard) wizard->Destroy();
        CExportWizardServices services;
        services.openFolder = [this](const std::string& folder) {
            openedFolders.push_back(folder);
            return true;
        };
        wizard = new CDlgExportWizard(nullptr, contacts(), groups(), services);
        wizard->SetContactSource(&contacts().GetContacts());
        wizard->SetExportType(type);
        wizard->Begin();
        wizard->Show();
    }
    int Page() const { return wizard->GetCurrentPage(); }
    void Next() { Click(wizard, CDlgExportWizard::kNextId); }
    void Back() { Click(wizard, CDlgExportWizard::kBackId); }
    // IsShown reads the button's own flag, so the answer does not depend on the wizard being
    // visible on screen.
    bool BackShown() const { return wizard->FindWindow(CDlgExportWizard::kBackId)->IsShown(); }
    std::string FinishLabel() const {
        return wizard->FindWindow(CDlgExportWizard::kFinishId)->GetLabel().utf8_string();
    }
    void SetFile(const fs::path& path) {
        wizard->OutputPage()->file_->SetPath(wxString::FromUTF8(path.string()));
    }
    // SetSelection sends no event, so the page's handler is called by hand. Items are 0 for CSV, 1
    // for text and 2 for XML. The handler also changes the extension in the file picker: all.csv
    // becomes all.txt for item 1.
    void ChooseType(int item) {
        wizard->OutputPage()->fileType_->SetSelection(item);
        wizard->OutputPage()->FileTypeChanged();
    }

    // Null until a test makes a wizard. It is released with Destroy, not delete, as wxWidgets
    // requires for top-level windows.
    CDlgExportWizard* wizard = nullptr;
    std::uint32_t ann = 0, bob = 0, club = 0, team = 0;
    std::vector<std::string> openedFolders;
};

// One wizard writes three files. The first walk runs from the type page, left at its default
// choice, to all.csv; the loop then steps back from the Done page to the output page, switches the
// type and exports again.
TEST_F(ExportWizardDlgTest, AllContactsToCsvTxtAndXml) {
    Make(EXPORT_TYPE_CHOOSE);
    EXPECT_EQ(Page(), EXPORT_PAGE_SELECT_TYPE);
    EXPECT_FALSE(BackShown());
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_FIELDS);
    EXPECT_TRUE(BackShown());
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
    EXPECT_TRUE(wizard->OutputPage()->file_->IsShown());
    EXPECT_FALSE(wizard->OutputPage()->folder_->IsShown());
    EXPECT_EQ(wizard->OutputPage()->fileType_->GetCount(), 3u);
    SetFile(dir / "all.csv");
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_DONE);
    EXPECT_EQ(FinishLabel(), "&Finish");
    EXPECT_FALSE(wizard->FindWindow(CDlgExportWizard::kNextId)->IsEnabled());
    const std::string csv = ReadFile(dir / "all.csv");
    // The heading is compared up to the first CRLF. With another line end, find would return npos,
    // substr would give the whole file and the check would fail, so the line end is tested as
    // well.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "formatted_no,mobile_no,country_code,title,first_name,surname,display_name,custom_1,custom_2,"
              "custom_3,custom_4,custom_5");
    EXPECT_NE(csv.find("Ann Lee"), std::string::npos);
    // A path is expected in the settings just when it is shorter than 47 characters: 46 are kept,
    // while 47 leave the value empty. The length of the test folder's path is not fixed here, so
    // the expected value is worked out at run time.
    EXPECT_EQ(GetSettingsFile().GetValue(kExportFileKey),
              (dir / "all.csv").string().size() < 47 ? (dir / "all.csv").string() : std::string());
    Click(wizard->GetPage(EXPORT_PAGE_DONE), CDlgExportDone::kBrowseId);
    ASSERT_EQ(openedFolders.size(), 1u);
    // The browse button passes on the folder with a trailing slash, not the path of the exported
    // file.
    EXPECT_EQ(openedFolders[0], dir.path().string() + "/");

    for (const auto& [item, name] :
         std::vector<std::pair<int, std::string>>{{1, "all.txt"}, {2, "all.xml"}}) {
        Back();
        ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
        ChooseType(item);
        // SetFile is not called in this loop: the new name comes from the type change alone, which
        // keeps the folder and the stem.
        EXPECT_EQ(wizard->OutputPage()->FileText(), (dir / name).string());
        Next();
        ASSERT_EQ(Page(), EXPORT_PAGE_DONE) << name;
        ASSERT_TRUE(fs::exists(dir / name)) << name;
    }
    EXPECT_NE(ReadFile(dir / "all.txt").find("first_name\tsurname"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the file begins with the XML declaration.
    EXPECT_EQ(ReadFile(dir / "all.xml").rfind("<?xml", 0), 0u);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(ExportWizardDlgTest, AsksBeforeReplacingAndWhenTheExtensionDisagrees) {
    dir.Write("old.csv", "keep");
    Make(EXPORT_TYPE_CONTACTS);
    EXPECT_EQ(Page(), EXPORT_PAGE_FIELDS);
    EXPECT_FALSE(BackShown());
    Next();
    SetFile(dir / "old.csv");
    // The answer has to be in place before the click, because the question is asked and answered
    // while Next is still running.
    boxes.answers = {BoxAnswer::No};
    Next();
    EXPECT_EQ(Page(), EXPORT_PAGE_OUTPUT);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], export_texts::kOverwrite);
    EXPECT_EQ(ReadFile(dir / "old.csv"), "keep");

    // contacts.xml with the CSV item: the question, and Yes writes XML.
    SetFile(dir / "contacts.xml");
    // The selection is set without FileTypeChanged on purpose here: ChooseType would rename the
    // file to match, and the extension and the type could no longer disagree.
    wizard->OutputPage()->fileType_->SetSelection(0);
    boxes.answers = {BoxAnswer::Yes};
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_DONE);
    EXPECT_EQ(boxes.asked.back(), export_texts::kExtensionMismatch);
    EXPECT_EQ(ReadFile(dir / "contacts.xml").rfind("<?xml", 0), 0u);
}

// Follows the longer sequence for groups: type, groups, fields, output, Done. Choosing grouped_
// turns EXPORT_TYPE_CHOOSE into EXPORT_TYPE_GROUPS, adds the group page and makes the output page
// show the folder picker.
TEST_F(ExportWizardDlgTest, SelectedGroupsToFilesOfTheirOwn) {
    Make(EXPORT_TYPE_CHOOSE);
    wizard->SelectTypePage()->grouped_->SetValue(true);
    Next();
    EXPECT_EQ(wizard->GetExportType(), EXPORT_TYPE_GROUPS);
    ASSERT_EQ(Page(), EXPORT_PAGE_SELECT_GROUPS);
    CDlgExportSelect* select = wizard->SelectPage();
    // in_ lists the groups to export and starts with both of them; out_ holds those taken away.
    ASSERT_EQ(select->in_->GetCount(), 2u);
    // Both away, then Next refuses; one back.
    Click(select, CDlgExportSelect::kRemoveAllId);
    EXPECT_EQ(select->out_->GetCount(), 2u);
    Next();
    EXPECT_EQ(Page(), EXPORT_PAGE_SELECT_GROUPS);
    EXPECT_EQ(boxes.shown.back().first, export_texts::kNoGroups);
    select->out_->SetSelection(0);  // Club
    Click(select, CDlgExportSelect::kAddId);
    ASSERT_EQ(select->in_->GetCount(), 1u);
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_FIELDS);
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
    EXPECT_TRUE(wizard->OutputPage()->folder_->IsShown());
    // The folder starts empty, so the number of entries counted below is the number of files the
    // export wrote.
    fs::create_directory(dir / "out");
    wizard->OutputPage()->folder_->SetPath(wxString::FromUTF8((dir / "out").string()));
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_DONE);
    EXPECT_TRUE(fs::exists(dir / "out" / "club_export.csv"));
    // Club gives club_export.csv, and the count of one shows that Team/A, still in out_, gave no
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);

    // Back to the first page: the single-file choice drops the group page again.
    Back();
    // Four steps in all lead from Done over output, fields and groups to the type page.
    Back();
    Back();
    Back();
    ASSERT_EQ(Page(), EXPORT_PAGE_SELECT_TYPE);
    wizard->SelectTypePage()->single_->SetValue(true);
    Next();
    EXPECT_EQ(Page(), EXPORT_PAGE_FIELDS);
}

// With the type given beforehand the fields page comes first. The test ends by leaving from the
// output page through the kFinishId button: the dialog returns wxID_OK, yet the chosen file is not
// written.
TEST_F(ExportWizardDlgTest, FieldChecksAndCancelLeavesNoFile) {
    Make(EXPORT_TYPE_CONTACTS);
    CDlgExportFields* fields = wizard->FieldsPage();
    ASSERT_NE(fields, nullptr);
    // Every check box gets at least its own size (the wizard grows to the page).
    wxTheApp->Yield(true);
    // web_ is kept apart from boxes_, so it is added by hand for the size check to cover it too.
    std::vector<wxCheckBox*> all(fields->boxes_.begin(), fields->boxes_.end());
    all.push_back(fields->web_);
    for (wxCheckBox* box : all) {
        EXPECT_GE(box->GetSize().x, box->GetBestSize().x) << box->GetLabel();
        EXPECT_GE(box->GetSize().y, box->GetBestSize().y) << box->GetLabel();
    }
    for (wxCheckBox* box : fields->boxes_) box->SetValue(false);
    Next();
    EXPECT_EQ(Page(), EXPORT_PAGE_FIELDS);
    EXPECT_EQ(boxes.shown.back().first, export_texts::kNoFields);
    fields->boxes_[2]->SetValue(true);  // surname only
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
    // The map is keyed by a field number, not by the position of the box: box 2 gives key 6.
    EXPECT_EQ(fields->fieldMap, (std::map<int, std::string>{{6, "surname"}}));
    // The web-phonebook layout offers the text type only.
    Back();
    fields->web_->SetValue(true);
    fields->WebPhonebookClicked();
    Next();
    EXPECT_EQ(wizard->OutputPage()->fileType_->GetCount(), 1u);
    SetFile(dir / "never.txt");
    Click(wizard, CDlgExportWizard::kFinishId);
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

// Serves a vector through the first/next interface. GetFirstMessage rewinds, so the same
// collection can be exported repeatedly, as the three file types below need. At the end, or at
// once when empty, GetNextMessage returns false and leaves the caller's summary unchanged.
class VectorMessages final : public IQVRXMessageCollection {
public:
    bool GetFirstMessage(CMessageSummary& out) override {
        at = 0;
        return GetNextMessage(out);
    }
    bool GetNextMessage(CMessageSummary& out) override {
        if (at >= items.size()) return false;
        out = items[at++];
        return true;
    }
    int GetMessageCount() override { return static_cast<int>(items.size()); }
    std::vector<CMessageSummary> items;
    // Index of the next item to hand out; it stops at items.size().
    std::size_t at = 0;
};

// Messages have no columns to choose, so the wizard is made without a fields page and FieldsPage
// returns null. It is built by hand because Make sets a contact source.
TEST_F(ExportWizardDlgTest, MessagesGoStraightToTheFileInEachType) {
    VectorMessages messages;
    CMessageSummary m;
    m.from = "Me";
    m.to = "Ann Lee (447700900123)";
    m.dateTime = "17/12/2026 06:00";
    m.message = "See you at 6";
    m.status = "Delivered";
    messages.items = {m, m};
    messages.items[1].to = "Bob Ray (447700900124)";
    CExportWizardServices services;
    services.openFolder = [](const std::string&) { return true; };
    wizard = new CDlgExportWizard(nullptr, contacts(), groups(), services);
    wizard->SetMessageSource(&messages);
    wizard->SetExportType(EXPORT_TYPE_MESSAGES);
    wizard->Begin();
    wizard->Show();
    // No type page and no field page: the file first, Back hidden.
    ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
    EXPECT_FALSE(BackShown());
    EXPECT_TRUE(wizard->OutputPage()->file_->IsShown());
    EXPECT_FALSE(wizard->OutputPage()->folder_->IsShown());
    EXPECT_EQ(wizard->OutputPage()->fileType_->GetCount(), 3u);
    EXPECT_EQ(wizard->FieldsPage(), nullptr);

    // The kind is read from the message itself, so the expected rows hold whatever name a summary
    // without a set kind reports.
    const std::string kind = m.GetKindName();
    SetFile(dir / "messages.csv");
    Next();
    ASSERT_EQ(Page(), EXPORT_PAGE_DONE);
    // The whole file is compared: CRLF ends each row, and the unset group leaves an empty field,
    // seen as two commas in a row after the recipient.
    EXPECT_EQ(ReadFile(dir / "messages.csv"),
              "Type,From,To,Group,Date/Time,Message,Status\r\n" + kind +
                  ",Me,Ann Lee (447700900123),,17/12/2026 06:00,See you at 6,Delivered\r\n" + kind +
                  ",Me,Bob Ray (447700900124),,17/12/2026 06:00,See you at 6,Delivered\r\n");
    for (const auto& [item, name] :
         std::vector<std::pair<int, std::string>>{{1, "messages.txt"}, {2, "messages.xml"}}) {
        Back();
        ASSERT_EQ(Page(), EXPORT_PAGE_OUTPUT);
        ChooseType(item);
        EXPECT_EQ(wizard->OutputPage()->FileText(), (dir / name).string());
        Next();
        ASSERT_EQ(Page(), EXPORT_PAGE_DONE) << name;
    }
    EXPECT_NE(ReadFile(dir / "messages.txt").find("Type\tFrom\tTo"), std::string::npos);
    const std::string xml = ReadFile(dir / "messages.xml");
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("<Message>See you at 6</Message>"), std::string::npos);
    EXPECT_TRUE(boxes.asked.empty());
}

// An empty collection still opens on the output page; leaving there through kFinishId, without
// Next, must not create the chosen file.
TEST_F(ExportWizardDlgTest, NoMessagesLeaveNoFile) {
    VectorMessages messages;
    wizard = new CDlgExportWizard(nullptr, contacts(), groups());
    wizard->SetMessageSource(&messages);
    wizard->SetExportType(EXPORT_TYPE_MESSAGES);
    wizard->Begin();
    wizard->Show();
    SetFile(dir / "none.csv");
    Click(wizard, CDlgExportWizard::kFinishId);
    EXPECT_FALSE(fs::exists(dir / "none.csv"));
}

}  // namespace
}  // namespace missivant::test
