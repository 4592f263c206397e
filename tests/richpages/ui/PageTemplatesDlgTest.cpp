// Templates in the editor on WebKit, the page list in both modes, the new-page
// options and the save-template box: a sample opens with rebuilt picture records, a
// user template saves, reopens and deletes (refused while the page uses its
// pictures), a failed save says so, and published pages preview, rename (the old
// name comes back on failure) and delete.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/ui/WxDispatcher.h"
#include "platform/ui/WxImageFiles.h"
#include "richpages/LumicardStore.h"
#include "richpages/PageEditor.h"
#include "richpages/PageTemplates.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/LoadRMDlg.h"
#include "richpages/ui/NewRmOptionsDlg.h"
#include "richpages/ui/SaveRMTemplateDlg.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/HtmlCtrl.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"

namespace missivant {
namespace {

using test::DialogDeleter;
using test::PumpUntil;

namespace fs = std::filesystem;

// The new-page options as a test chooses them.
class ChosenOptions final : public INewPageOptions {
public:
    // Answers the new-page question without a dialog. The numbers are those of the options dialog:
    // 1 is the blank message, 3 opens a template named by folder and file.
    int choice = 1;
    std::string folder, file;
    int Run(wxWindow*, std::string& f, std::string& n) override {
        f = folder;
        n = file;
        return choice;
    }
};

// Compares with RowName and not the item's text, which has a leading blank in the list ("
// Week~ly"). Gives the first match, or -1 when there is none, so callers check before using the
// row.
long RowNamed(CLoadRMDlg& dlg, const std::string& name) {
    for (long row = 0; row < dlg.GetList()->GetItemCount(); ++row)
        if (dlg.RowName(row) == name) return row;
    return -1;
}

void SelectRow(wxListCtrl* list, long row) {
    // The second flag is the mask: the selected bit alone changes, not the focus.
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Sets up the two folders the templates come from: rich_ for the user's own pages and templates,
// common_ for the samples and their pictures.
class PageTemplatesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These three hooks point at members of the fixture. TearDown clears them in reverse order
        // while the members still exist.
        SetUiDispatcher(&dispatcher_);
        SetMessageBoxes(&boxes_);
        SetImageFiles(&images_);
        rich_ = (dir_.path() / "Profile Data" / "RichMessages").string();
        common_ = (dir_.path() / "Common" / "RT").string();
        fs::create_directories(rich_);
        fs::create_directories(common_ + "/Pics");
        // The size 300 by 120 comes back in the tests as the picture's source size.
        wxImage picture(300, 120);
        picture.SetRGB(wxRect(0, 0, 150, 60), 30, 90, 200);
        // Saving needs the PNG handler of wx to be registered by now; otherwise setup stops here.
        ASSERT_TRUE(
            picture.SaveFile(wxString::FromUTF8(common_ + "/Pics/Top Banner.PNG"), wxBITMAP_TYPE_PNG));
        // Lies outside both folders, as a user's own picture does, so that a test can show it
        // outlives the template made with it.
        png_ = (dir_.path() / "Holiday.png").string();
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png_), wxBITMAP_TYPE_PNG));
        // The sample is plain HTML with its style block in front and no picture records. Its
        // picture address is relative to the common folder and escaped: "Pics/Top%20Banner.PNG"
        // names the file "Pics/Top Banner.PNG".
        dir_.Write("Common/RT/Shop Window.qvrx.rm5513",
                   "<style>body{color:#202020}</style><p>Sample text</p><img src=\"Pics/Top%20Banner.PNG\">");
        store_.Open(nullptr, rich_, common_);
    }
    void TearDown() override {
        SetImageFiles(nullptr);
        SetMessageBoxes(nullptr);
        SetUiDispatcher(nullptr);
    }

    using Editor = std::unique_ptr<CHtmlEditDlg, DialogDeleter>;
    Editor OpenEditor(INewPageOptions* options = nullptr) {
        RichEditorEnvironment env;
        env.richMessagesFolder = rich_;
        env.commonDataFolder = common_;
        env.account.userName = "alice";
        // The editor keeps working on the fixture's store, so it must be gone before the fixture
        // is; as a local of the test body it is.
        env.store = &store_;
        Editor dlg(new CHtmlEditDlg(nullptr, env));
        dlg->mode = 1;
        // Set before Open, so that the page opened there already follows the choice. With null no
        // choice is passed in.
        dlg->SetNewPageOptions(options);
        EXPECT_TRUE(dlg->Open());
        dlg->Show();
        // The page counts as ready when it has loaded and its script bridge answers, because the
        // tests read the body through the running document.
        EXPECT_TRUE(PumpUntil([&] {
            return dlg->GetEditView()->GetLoadCount() >= 1 &&
                   dlg->GetEditView()->Run("typeof window.mvEdit") == "object";
        })) << "the document and its bridge load";
        return dlg;
    }

    // Saves the editor's page as template `typed` through a scripted save box.
    void SaveAs(CHtmlEditDlg& dlg, const std::string& typed) {
        // Runs in place of the modal box. The typed name is captured by value because the editor
        // keeps this function after SaveAs has returned.
        dlg.runSaveDialog = [typed, this](CSaveRMTemplateDlg& box) {
            // The box is never shown, so it is filled by hand. The proposed name has to be read
            // before the typed one replaces it.
            box.Initialise();
            proposed_ = box.GetNameEdit()->GetValue().utf8_string();
            box.GetNameEdit()->SetValue(wxString::FromUTF8(typed));
            // A refused name ends as Cancel, so the editor saves nothing in that case.
            return box.OnSave() ? wxID_OK : wxID_CANCEL;
        };
        dlg.OnSaveTemplate();
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    WxDispatcher dispatcher_;
    WxImageFiles images_;
    CLumicardStore store_;
    std::string rich_, common_, png_, proposed_;
};

TEST_F(PageTemplatesDlgTest, SampleChosenInTheOptionsOpensWithRebuiltPictureRecords) {
    ChosenOptions options;
    options.choice = 3;
    options.folder = common_;
    options.file = "Shop Window.qvrx.rm5513";
    auto dlg = OpenEditor(&options);
    ASSERT_EQ(dlg->page.images.size(), 1u);
    const CHtmlImageProperties& image = dlg->page.images[0];
    // The record's path is the real file, with the sample's "%20" turned back into a blank and the
    // common folder put in front.
    EXPECT_EQ(image.imagePath, common_ + "/Pics/Top Banner.PNG");
    EXPECT_EQ(image.targetWidth, 470);
    EXPECT_EQ(image.targetHeight, 480);
    // The source size is read from the file, 300 by 120, and is kept apart from the target size
    // above.
    EXPECT_EQ(image.sourceWidth, 300);
    EXPECT_EQ(image.sourceHeight, 120);
    // The style block is taken out of the sample and kept in its own field of the page.
    EXPECT_EQ(dlg->page.styleBlock, "<style>body{color:#202020}</style>");
    const std::string body = dlg->GetBodyHtml();
    EXPECT_NE(body.find("Sample text"), std::string::npos);
    // The sample writes "Top%20Banner.PNG", so finding the plain blank here shows that the address
    // in the body was rewritten.
    EXPECT_NE(body.find("Top Banner.PNG"), std::string::npos);
    EXPECT_TRUE(boxes_.shown.empty());
    // The picture loads from its file in the common folder.
    EXPECT_TRUE(
        PumpUntil([&] { return dlg->GetEditView()->Run("document.images[0].naturalWidth") == "300"; }));
}

TEST_F(PageTemplatesDlgTest, UserTemplateSavesReopensAndDeletes) {
    auto dlg = OpenEditor();
    dlg->SetDocumentBody("<p>Weekly news</p>");
    ASSERT_TRUE(dlg->InsertImageFile(png_, DefaultPictureProperties()));
    ASSERT_EQ(dlg->page.images.size(), 1u);
    // Inserting copies the picture, and the record names the copy. The end of the test relies on
    // this: the copy goes with the template, the original stays.
    const std::string copy = dlg->page.images[0].imagePath;
    ASSERT_TRUE(fs::exists(copy));
    // Set by hand so that the save can be seen to clear it.
    dlg->modified = true;
    // With the field empty, the saved card takes the account's user name, which is why "alice" is
    // expected below.
    dlg->GetSentByEdit()->SetValue("");
    // The question mark is replaced on saving: "Week?ly" becomes the file "Week~ly.qvrx.rmipm" and
    // the title shows the new form too.
    SaveAs(*dlg, "Week?ly");
    // A page that was not yet saved as a template has no name to propose; the second save below
    // proposes "Week~ly".
    EXPECT_EQ(proposed_, "");
    const std::string path = rich_ + "/Week~ly.qvrx.rmipm";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(dlg->GetTemplatePath(), path);
    EXPECT_TRUE(dlg->pagePath.empty());  // the page file stays apart from the template
    EXPECT_EQ(dlg->GetTitle().utf8_string(), "Quorvex Lumi-card Editor : Week~ly");
    EXPECT_FALSE(dlg->modified);
    CLumicard saved;
    // Reads the file back from disk, so the check does not rest on what the editor holds in
    // memory.
    ASSERT_TRUE(saved.LoadFromFile(path));
    EXPECT_EQ(saved.sentByText, "alice");
    EXPECT_NE(saved.pageHtml.find("Weekly news"), std::string::npos);

    // Saving again under the same name asks nothing.
    SaveAs(*dlg, "Week~ly");
    EXPECT_EQ(proposed_, "Week~ly");
    EXPECT_TRUE(boxes_.asked.empty());

    // Reopened from the page list in template mode.
    dlg->SetDocumentBody("<p>other</p>");
    // Plays the user in the template list: fills it, picks the row and confirms. Renaming is off
    // in this mode.
    dlg->runLoadDialog = [](CLoadRMDlg& list) {
        list.Initialise();
        EXPECT_FALSE(list.GetRenameButton()->IsEnabled());
        const long row = RowNamed(list, "Week~ly");
        EXPECT_EQ(list.GetList()->GetItemText(row).utf8_string(), " Week~ly");
        SelectRow(list.GetList(), row);
        EXPECT_TRUE(list.Choose());
        // In template mode the id tells the kind of entry; in published mode it is the page's own
        // id, such as 101.
        EXPECT_EQ(list.selectedId, kUserTemplateItem);
        return list.GetReturnCode();
    };
    // Taken before the command, because the old document's bridge still answers and would end the
    // wait at once.
    const int loads = dlg->GetEditView()->GetLoadCount();
    dlg->RunCommand(edit_cmd::kOpenTemplate);
    EXPECT_TRUE(PumpUntil([&] {
        return dlg->GetEditView()->GetLoadCount() > loads &&
               dlg->GetEditView()->Run("typeof window.mvEdit") == "object";
    }));
    EXPECT_NE(dlg->GetBodyHtml().find("Weekly news"), std::string::npos);
    EXPECT_EQ(dlg->GetTitle().utf8_string(), "Quorvex Lumi-card Editor : Week~ly");
    ASSERT_EQ(dlg->page.images.size(), 1u);
    // Reopening points at the same copy of the picture and does not make another one.
    EXPECT_EQ(dlg->page.images[0].imagePath, copy);

    // Deleting is refused while the open page uses the template's pictures.
    CLoadRMDlg list(dlg.get(), store_);
    // The list learns from these records which pictures are in use; they must be handed over
    // before OnDelete.
    list.messageImages = dlg->page.images;
    list.previewWindow = dlg->GetPreviewWindow();
    list.Initialise();
    SelectRow(list.GetList(), RowNamed(list, "Week~ly"));
    // The answer is set up before the call, since the question comes first and the refusal follows
    // even after Yes.
    boxes_.answers = {BoxAnswer::Yes};
    list.OnDelete();
    EXPECT_EQ(boxes_.asked.back(), "Delete Week~ly");
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown.back().first, kTemplateInUseText);
    EXPECT_TRUE(fs::exists(path));

    // Without the page's pictures the template goes with its picture copy.
    list.messageImages.clear();
    boxes_.answers = {BoxAnswer::Yes};
    list.OnDelete();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(list.GetList()->GetItemCount(), 0);
    // Deleting the entry also hides its preview, which would otherwise show a template that is
    // gone.
    EXPECT_FALSE(dlg->GetPreviewWindow()->IsShown());
    EXPECT_TRUE(fs::exists(png_));  // the user's own picture stays
}

TEST_F(PageTemplatesDlgTest, SaveFailureAndEmptyPageAndOtherTemplateQuestion) {
    auto dlg = OpenEditor();
    // A body of nothing but blanks counts as empty, and the save ends with a message.
    dlg->SetDocumentBody("   ");
    SaveAs(*dlg, "Nothing");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, kNothingToSaveText);

    dlg->SetDocumentBody("<p>Text</p>");
    dlg->modified = true;
    // The folder takes up the template's path, so the name counts as existing and the overwrite
    // question comes first; after Yes the write fails.
    fs::create_directories(rich_ + "/Blocked.qvrx.rmipm");  // a name that cannot be written
    boxes_.answers = {BoxAnswer::Yes};
    SaveAs(*dlg, "Blocked");
    ASSERT_EQ(boxes_.asked.size(), 1u);
    EXPECT_EQ(boxes_.asked[0], kOverwriteTemplateText);
    EXPECT_EQ(boxes_.shown.back().first, kTemplateNotSavedText);
    // A failed save must leave the editor as it was: still modified, with the plain title and no
    // template path.
    EXPECT_TRUE(dlg->modified);
    EXPECT_EQ(dlg->GetTitle().utf8_string(), kEditorCaption);
    EXPECT_TRUE(dlg->GetTemplatePath().empty());

    // Another existing template: No keeps it as it was.
    CLumicard other;
    other.pageHtml = "<p>Keep me</p>";
    other.SaveToFile(rich_ + "/Other.qvrx.rmipm");
    boxes_.answers = {BoxAnswer::No};
    SaveAs(*dlg, "Other");
    EXPECT_EQ(boxes_.asked.back(), kOverwriteTemplateText);
    CLumicard kept;
    // Loaded from disk again, as only the file can show that nothing was written over it.
    ASSERT_TRUE(kept.LoadFromFile(rich_ + "/Other.qvrx.rmipm"));
    EXPECT_EQ(kept.pageHtml, "<p>Keep me</p>");
}

TEST_F(PageTemplatesDlgTest, SaveBoxCleansAndRefusesSampleNames) {
    CSaveRMTemplateDlg box(common_);
    // The box gets a full path and proposes the bare name: folder, both extensions and the outer
    // blanks are removed, leaving "Spring Sale".
    box.templateName = rich_ + "/ Spring Sale .qvrx.rmipm";
    box.Initialise();
    EXPECT_EQ(box.GetNameEdit()->GetValue().utf8_string(), "Spring Sale");
    // A sample in the common folder has this name, so it is refused with a message.
    box.GetNameEdit()->SetValue("Shop Window");
    EXPECT_FALSE(box.OnSave());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, kSampleNameTakenText);
    box.GetNameEdit()->SetValue("");
    EXPECT_FALSE(box.OnSave());
    // The count is unchanged, so an empty name is refused without a further message.
    EXPECT_EQ(boxes_.shown.size(), 1u);
    box.GetNameEdit()->SetValue("Shop: Window?");
    EXPECT_TRUE(box.OnSave());
    // The colon stays in the template name and the question mark becomes "~". The result differs
    // from the sample's name, so it is accepted.
    EXPECT_EQ(box.templateName, "Shop: Window~");
}

TEST_F(PageTemplatesDlgTest, PublishedPagesPreviewRenameAndDelete) {
    for (const auto& [id, name] : {std::pair{101, "Alpha"}, std::pair{102, "Gamma"}}) {
        CLumicard page;
        page.richMessageID = id;
        page.pageHtml = std::string("<p>") + name + "</p>";
        ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(rich_, name)));
    }
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    // Locals are destroyed in reverse order, so the list declared below goes before its owner. The
    // preview is a child of the frame and goes with it.
    std::unique_ptr<wxFrame, DialogDeleter> ownerGuard(owner);
    auto* preview = new CFrameTabletDlg(owner);
    CLoadRMDlg list(owner, store_);
    // The mode and the preview window are set before Initialise, which fills the list and sets the
    // buttons by the mode.
    list.publishedMode = true;
    list.previewWindow = preview;
    list.Initialise();
    ASSERT_EQ(list.GetList()->GetItemCount(), 2);
    EXPECT_EQ(list.GetTitle(), "Select Quorvex Lumi-card") << "a published card is no template";
    EXPECT_TRUE(list.GetRenameButton()->IsEnabled());
    EXPECT_TRUE(boxes_.shown.empty());

    const long alpha = RowNamed(list, "Alpha");
    ASSERT_GE(alpha, 0);
    // Each row carries the page's id as its item data. The cast brings the pointer-sized value
    // back to the 32 bits of an id.
    EXPECT_EQ(static_cast<std::uint32_t>(list.GetList()->GetItemData(alpha)), 101u);
    // The box starts unticked, and previewing a row ticks it, so the setting follows what is on
    // the screen.
    EXPECT_FALSE(list.GetShowPreviewCheck()->GetValue());
    list.PreviewRow(alpha);
    EXPECT_TRUE(list.GetShowPreviewCheck()->GetValue());
    EXPECT_TRUE(list.previewPlaced);
    EXPECT_TRUE(preview->IsShown());
    EXPECT_EQ(list.previewedName, "Alpha");

    // A failed rename (the name of another page, or no change) puts the old name back.
    struct Case {
        const char* typed;
        bool ok;
        const char* row;
    } cases[] = {
        {"Gamma", false, "Alpha"},
        {"Alpha", false, "Alpha"},
        {"Beta/2: x", true, "Beta_2_ x"},
    };
    // The order of the cases matters: the first two leave the row at "Alpha", and the third
    // renames it. There "/" and ":" each become "_", so "Beta/2: x" gives "Beta_2_ x".
    for (const Case& c : cases) {
        const std::size_t before = boxes_.shown.size();
        EXPECT_EQ(list.FinishRename(alpha, c.typed), c.ok) << c.typed;
        EXPECT_EQ(list.RowName(alpha), c.row) << c.typed;
        if (!c.ok) {
            // Exactly one message for each failure; the size is checked before back() is read.
            ASSERT_EQ(boxes_.shown.size(), before + 1);
            EXPECT_EQ(boxes_.shown.back().first, kChangesNotSavedText);
        }
    }
    // The end of an in-place edit reaches the rename; a cancelled edit does nothing.
    wxListItem typed;
    typed.SetText("Delta");
    // The cancelled edit goes first. Both events carry "Delta", so the flag alone decides whether
    // the page is renamed.
    for (const bool cancelled : {true, false}) {
        wxListEvent ended(wxEVT_LIST_END_LABEL_EDIT, CLoadRMDlg::IDC_LIST);
        ended.SetEventObject(list.GetList());
        ended.SetIndex(alpha);
        ended.SetItem(typed);
        ended.SetEditCanceled(cancelled);
        list.GetList()->GetEventHandler()->ProcessEvent(ended);
    }
    // The rename may finish after the event handler has returned, so the test keeps the event loop
    // running until the row shows the new name.
    EXPECT_TRUE(PumpUntil([&] { return list.RowName(alpha) == "Delta"; }, 120'000));
    // The page keeps its id under the new name, so whatever refers to it by id still finds it.
    EXPECT_EQ(store_.GetIDByName("Delta"), 101u);
    // Goes back to the earlier name, which the checks from here to the end expect.
    ASSERT_TRUE(list.FinishRename(alpha, "Beta/2: x"));
    EXPECT_TRUE(fs::exists(MakeLumicardPagePath(rich_, "Beta_2_ x")));
    // The rename moves the file, so nothing may be left under the first name, and the other page
    // must be untouched.
    EXPECT_FALSE(fs::exists(MakeLumicardPagePath(rich_, "Alpha")));
    EXPECT_TRUE(fs::exists(MakeLumicardPagePath(rich_, "Gamma")));
    EXPECT_EQ(store_.GetIDByName("Beta_2_ x"), 101u);

    // Delete asks first; No keeps the page.
    const long gamma = RowNamed(list, "Gamma");
    SelectRow(list.GetList(), gamma);
    boxes_.answers = {BoxAnswer::No};
    list.OnDelete();
    EXPECT_TRUE(fs::exists(MakeLumicardPagePath(rich_, "Gamma")));
    boxes_.answers = {BoxAnswer::Yes};
    // After No the row is still selected, so the second call asks about the same page again.
    list.OnDelete();
    EXPECT_EQ(boxes_.asked.back(), "Delete Gamma");
    EXPECT_FALSE(fs::exists(MakeLumicardPagePath(rich_, "Gamma")));
    EXPECT_EQ(list.GetList()->GetItemCount(), 1);
    EXPECT_FALSE(preview->IsShown());

    // One page is left, so it is row 0. Choosing it returns both its present name and its
    // unchanged id.
    SelectRow(list.GetList(), 0);
    EXPECT_TRUE(list.Choose());
    EXPECT_EQ(list.selectedName, "Beta_2_ x");
    EXPECT_EQ(list.selectedId, 101u);
}

TEST_F(PageTemplatesDlgTest, OptionsDialogFollowsTheRule) {
    CLumicard user;
    user.pageHtml = "<p>Mine</p>";
    ASSERT_TRUE(user.SaveToFile(rich_ + "/My Own.qvrx.rmipm"));
    std::unique_ptr<CNewRmOptionsDlg, DialogDeleter> dlg(
        new CNewRmOptionsDlg(nullptr, rich_, common_, nullptr));
    dlg->Initialise();
    // Samples come first, then the user's templates. The data of a row tells which kind it is, and
    // with it the folder the file is taken from.
    ASSERT_EQ(dlg->Rows().size(), 2u);
    EXPECT_EQ(dlg->Rows()[0].text, " Shop Window");
    EXPECT_EQ(dlg->Rows()[0].data, kSampleTemplateItem);
    EXPECT_EQ(dlg->Rows()[1].text, " My Own");
    EXPECT_EQ(dlg->Rows()[1].data, kUserTemplateItem);
    // Before anything is clicked the dialog stands on the blank message, with the description
    // shown in place of the template list.
    EXPECT_EQ(dlg->choice, 1);
    EXPECT_TRUE(dlg->GetShowPreviewCheck()->GetValue());
    EXPECT_FALSE(dlg->GetDontShowCheck()->IsShown());
    EXPECT_TRUE(dlg->GetDescription()->IsShown());
    EXPECT_EQ(dlg->GetDescriptionTitle()->GetLabelText(), "Blank Message");
    EXPECT_FALSE(dlg->GetTemplateList()->IsShown());

    // The template option swaps the description for the list and brings up the preview window.
    dlg->SelectOption(3);
    EXPECT_EQ(dlg->choice, 3);
    EXPECT_TRUE(dlg->GetTemplateList()->IsShown());
    EXPECT_TRUE(dlg->GetTemplateList()->IsEnabled());
    EXPECT_FALSE(dlg->GetDescription()->IsShown());
    EXPECT_TRUE(dlg->GetShowPreviewCheck()->IsShown());
    EXPECT_TRUE(dlg->GetPreviewWindow()->IsShown());
    EXPECT_FALSE(dlg->OnOk());  // nothing chosen yet
    dlg->GetTemplateList()->SetSelection(1);
    dlg->PreviewSelection();
    EXPECT_TRUE(dlg->OnOk());
    // The saved file ends in ".rmipm", yet the result names it with the ".rm5513" ending that
    // samples have. The folder checked next tells the two kinds apart.
    EXPECT_EQ(dlg->templateFile, "My Own.qvrx.rm5513");
    EXPECT_EQ(dlg->templateFolder, rich_);
    dlg->GetTemplateList()->SetSelection(0);
    EXPECT_TRUE(dlg->OnOk());
    EXPECT_EQ(dlg->templateFile, "Shop Window.qvrx.rm5513");
    EXPECT_EQ(dlg->templateFolder, common_);

    // A cancelled PDF file dialog keeps the dialog open with the PDF option.
    dlg->SelectOption(4);
    EXPECT_EQ(dlg->GetOkButton()->GetLabel(), "Browse...");
    EXPECT_FALSE(dlg->GetPreviewWindow()->IsShown());
    dlg->choosePdfFile = [] { return std::string(); };
    EXPECT_FALSE(dlg->OnOk());
    EXPECT_EQ(dlg->choice, 4);
    // The whole path is returned in templateFile, unlike a template, whose folder is given
    // separately.
    dlg->choosePdfFile = [] { return std::string("/tmp/leaflet.pdf"); };
    EXPECT_TRUE(dlg->OnOk());
    EXPECT_EQ(dlg->templateFile, "/tmp/leaflet.pdf");

    dlg->SelectOption(2);
    EXPECT_EQ(dlg->GetDescriptionTitle()->GetLabelText(), "Lumi-card Assistant");
    // The label must change back when the PDF option is left.
    EXPECT_EQ(dlg->GetOkButton()->GetLabel(), "OK");
    EXPECT_TRUE(dlg->OnOk());
    EXPECT_EQ(dlg->choice, 2);
}

// The options dialog keeps one size, large enough for every option, whichever option
// is checked, and opens centred on its owner.
TEST_F(PageTemplatesDlgTest, OptionsDialogKeepsOneSizeCentredOnItsOwner) {
    std::unique_ptr<wxFrame, DialogDeleter> owner(
        new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(120, 90), wxSize(900, 600)));
    owner->Show();
    // The owner's place on the screen is known only once it is shown, and the centring check at
    // the end depends on it.
    ASSERT_TRUE(PumpUntil([&] { return owner->IsShownOnScreen(); }));
    std::unique_ptr<CNewRmOptionsDlg, DialogDeleter> dlg(
        new CNewRmOptionsDlg(owner.get(), rich_, common_, nullptr));
    // A window manager shows the window at the size it was first made with.
    const wxSize made = dlg->GetSize();
    dlg->Initialise();
    const wxSize size = dlg->GetSize();
    EXPECT_EQ(made, size);
    // Equal smallest and largest sizes fix the dialog, so neither a user nor a layout can change
    // it.
    EXPECT_EQ(dlg->GetMinSize(), size);
    EXPECT_EQ(dlg->GetMaxSize(), size);
    // Begins with an option other than the one preset, so each step is a real change, and ends
    // back on the first.
    for (const int option : {3, 4, 2, 1}) {
        dlg->SelectOption(option);
        EXPECT_EQ(dlg->GetSize(), size) << "option " << option;
        // The size the controls now shown would need. It must fit in the fixed size for every
        // option, or something would be cut off.
        const wxSize needed = dlg->GetSizer()->ComputeFittingWindowSize(dlg.get());
        EXPECT_LE(needed.x, size.x) << "option " << option;
        EXPECT_LE(needed.y, size.y) << "option " << option;
        // The buttons sit at the bottom, with no empty band under them.
        const wxWindow* ok = dlg->FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        // Allows a margin of 12 pixels: in a client area 500 high, the button must reach down to
        // 488 at least.
        EXPECT_GE(ok->GetRect().GetBottom(), dlg->GetClientSize().y - 12) << "option " << option;
        // The template list takes the room down to the buttons.
        if (option == 3) {
            EXPECT_LE(ok->GetRect().GetTop() - dlg->GetTemplateList()->GetRect().GetBottom(), 48);
        }
    }
    const wxRect over = owner->GetScreenRect();
    const wxRect rect = dlg->GetScreenRect();
    // Halving whole pixels rounds down, so the two centres may differ by one even when the dialog
    // is centred.
    EXPECT_LE(std::abs((rect.x + rect.width / 2) - (over.x + over.width / 2)), 1) << rect.x;
    EXPECT_LE(std::abs((rect.y + rect.height / 2) - (over.y + over.height / 2)), 1) << rect.y;
}

// Beside a dialog near the right of the screen, where the first place would put it
// partly off the screen, the phone preview goes beside the dialog inside the screen.
TEST_F(PageTemplatesDlgTest, APreviewBesideAListNearTheScreensEdgeStaysInsideIt) {
    CLumicard page;
    page.richMessageID = 101;
    page.pageHtml = "<p>Alpha</p>";
    ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(rich_, "Alpha")));
    // The part of the first display left free by panels and docks, in screen coordinates.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const auto expectInside = [&](wxWindow& dialog, wxWindow& preview, const char* what) {
        const wxRect me = dialog.GetScreenRect(), it = preview.GetScreenRect();
        EXPECT_TRUE(preview.IsShown()) << what;
        EXPECT_TRUE(area.Contains(it)) << what << ": preview " << it.x << "," << it.y << " " << it.width << "x"
                                       << it.height;
        // Lying inside the screen is not enough: a preview pushed back from the edge could cover
        // the dialog it belongs to.
        EXPECT_FALSE(me.Intersects(it)) << what << ": dialog " << me.x << "," << me.y << ", preview " << it.x;
    };
    {
        std::unique_ptr<CNewRmOptionsDlg, DialogDeleter> dlg(
            new CNewRmOptionsDlg(nullptr, rich_, common_, nullptr));
        dlg->Initialise();
        // Leaves about 130 pixels to the right of the dialog. With a right edge at 1919 and a
        // dialog 600 wide, x is 1189. The move comes before the option is chosen, since that
        // places the preview.
        dlg->Move(area.GetRight() - 130 - dlg->GetSize().x, area.y + 300);
        dlg->SelectOption(3);
        expectInside(*dlg, *dlg->GetPreviewWindow(), "the new-page options");
    }
    {
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
        std::unique_ptr<wxFrame, DialogDeleter> ownerGuard(owner);
        auto* preview = new CFrameTabletDlg(owner);
        CLoadRMDlg list(owner, store_);
        list.publishedMode = true;
        list.previewWindow = preview;
        list.Initialise();
        // Same place for the list; here PreviewRow places the window, so the move has to come
        // before it.
        list.Move(area.GetRight() - 130 - list.GetSize().x, area.y + 300);
        const long alpha = RowNamed(list, "Alpha");
        ASSERT_GE(alpha, 0);
        list.PreviewRow(alpha);
        expectInside(list, *preview, "the card list");
    }
}

// Run modal, the new-page options take clicks while their phone preview is shown: a
// template picked in the list with the mouse is previewed.
TEST_F(PageTemplatesDlgTest, TheModalOptionsTakeClicksWhileThePreviewIsShown) {
    std::unique_ptr<CNewRmOptionsDlg, DialogDeleter> dlg(
        new CNewRmOptionsDlg(nullptr, rich_, common_, nullptr));
    bool previewShown = false, picked = false;
    // Queued before ShowModal and run by its event loop, so the steps take place while the dialog
    // really is modal. ShowModal returns only after they end, so the captured locals stay valid.
    dlg->CallAfter([&] {
        dlg->SelectOption(3);
        CFrameTabletDlg* preview = dlg->GetPreviewWindow();
        // The simulated mouse acts on the real screen, so both windows have to be visible before
        // the click.
        previewShown = PumpUntil([&] { return preview->IsShownOnScreen() && dlg->IsShownOnScreen(); });
        wxListBox* list = dlg->GetTemplateList();
        const wxRect row = list->GetScreenRect();
        wxUIActionSimulator sim;
        // A point just inside the list's top left corner, which falls on the first row, the one
        // sample.
        sim.MouseMove(row.GetPosition() + wxPoint(20, 8));
        sim.MouseClick();
        picked = PumpUntil([&] { return list->GetSelection() == 0; }, 10'000);
        // Reached whether or not the click worked; without it ShowModal would not return and the
        // test would hang.
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(picked) << "a click on the list picks the template";
}

// A sample's phone preview is the sample as a page (not its file shown as text), its
// pictures addressed from the common data folder.
TEST_F(PageTemplatesDlgTest, SamplePreviewShowsThePageWithPicturesFromTheCommonFolder) {
    std::unique_ptr<CNewRmOptionsDlg, DialogDeleter> dlg(
        new CNewRmOptionsDlg(nullptr, rich_, common_, nullptr));
    dlg->Initialise();
    dlg->SelectOption(3);
    ASSERT_EQ(dlg->Rows()[0].data, kSampleTemplateItem);
    dlg->GetTemplateList()->SetSelection(0);
    dlg->PreviewSelection();
    CFrameTabletDlg* preview = dlg->GetPreviewWindow();
    // The page loads after the call returns, so its address is read only when the document is
    // complete.
    ASSERT_TRUE(PumpUntil([&] { return preview->IsDocumentComplete(); }));
    const std::string shown = preview->GetBrowser()->GetCurrentUrl();
    EXPECT_NE(shown.find("preview." + std::string(kLumicardPreviewExt)), std::string::npos) << shown;
    // The browser must be given the page made for the preview; the sample's own file would appear
    // as plain text.
    EXPECT_EQ(shown.find(kLumicardTemplateHtmlExt), std::string::npos) << shown;
    std::string page;
    ASSERT_TRUE(LoadTextFile(rich_ + "/preview." + std::string(kLumicardPreviewExt), page));
    // The address of a folder ends in a slash. Without it a relative address would be resolved one
    // folder too high, and joining the two strings below would give a wrong path.
    const std::string base =
        wxFileSystem::FileNameToURL(wxFileName::DirName(wxString::FromUTF8(common_))).utf8_string();
    // The preview file is written to the user's folder while the pictures lie in the common one,
    // so the page needs this base for its relative addresses.
    EXPECT_NE(page.find("<BASE href=\"" + base + "\">"), std::string::npos) << page;
    // The picture's address stays as the sample has it; the base alone leads it to the right
    // folder.
    EXPECT_NE(page.find("<p>Sample text</p><img src=\"Pics/Top%20Banner.PNG\">"), std::string::npos);
    // The picture lies where the base address and the sample's own address lead.
    EXPECT_TRUE(fs::is_regular_file(wxFileSystem::URLToFileName(base + "Pics/Top%20Banner.PNG").GetFullPath().utf8_string()));
}

// The shipped samples are found where the program looks (XDG_DATA_DIRS) and each
// opens with its pictures from the common folder.
TEST_F(PageTemplatesDlgTest, ShippedSamplesOpenWithTheirPictures) {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // Building a string from a null pointer is undefined, so the test stops here when the variable
    // is not set.
    ASSERT_NE(dirs, nullptr);
    std::string first(dirs);
    // The variable is a list separated by colons, and the first entry is used: "/a:/b" gives "/a".
    // Without a colon, find returns npos and the whole value is kept.
    first = first.substr(0, first.find(':'));
    const std::string shipped = first + "/Quorvex Missivant Common/RT";
    const auto rows = ListPageFiles(shipped, kLumicardTemplateHtmlExt, kSampleTemplateItem);
    // Also keeps the loop below from passing without having checked anything.
    ASSERT_GE(rows.size(), 3u);
    for (const PageListRow& row : rows) {
        CLumicard page;
        // Cuts off the leading blank that list rows carry, so " Shop Window" is looked up as "Shop
        // Window".
        const TemplateLoad load = LoadTemplateIntoPage(shipped, row.text.substr(1), page);
        EXPECT_TRUE(load.htmlRead) << row.text;
        EXPECT_FALSE(page.images.empty()) << row.text;
        for (const CHtmlImageProperties& image : page.images) {
            EXPECT_TRUE(fs::is_regular_file(image.imagePath)) << image.imagePath;
            // A width above zero shows that the picture could be read, not just that a file of
            // that name is there.
            EXPECT_GT(image.sourceWidth, 0) << image.imagePath;
        }
    }
}

}  // namespace
}  // namespace missivant
