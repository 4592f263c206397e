// The rich-page editor on WebKit against the simulator: editing through the
// bridge, pictures, publishing and republishing, a damaged page, Cancel during a
// slow publish, a PDF page, the context menu, double clicks and the style manager.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/HtmlCtrl.h"
#include "kit/ui/UIProgressDlg.h"
#include "platform/ui/WxDispatcher.h"
#include "platform/ui/WxImageFiles.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/RichPageEditorOpener.h"
#include "richpages/ui/StyleManagerDlg.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::DialogDeleter;
using test::IsGuidName;
using test::PumpUntil;
using test::ServiceAddress;

namespace fs = std::filesystem;

// Used to slow down just this request and to see when it has reached the simulator.
constexpr char kHtmlPath[] = "/plovenda_api.asmx/SaveHtmlData";

// Runs the editor with a real web view against a simulator. File choosers, message boxes and the
// failure dialog are replaced by hooks that record or answer, so no test waits for a user.
class HtmlEditDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Pki().ok);
        sim_ = std::make_unique<sim::ServiceSimulator>(test::SimOptionsWith(test::Pki().good));
        ASSERT_TRUE(sim_->Start());
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        GetServiceContext().SetSource(&address_);
        // The service context is shared by all tests in the process, so the size limit is set anew
        // here.
        GetServiceContext().SetMaxRichMessageSizeKB(0);
        sim_->RichMessages().SetLimits(300, 4096);
        // These three setters keep global pointers to fixture members. TearDown sets them back to
        // null before the members are destroyed.
        SetUiDispatcher(&dispatcher_);
        SetMessageBoxes(&boxes_);
        SetImageFiles(&images_);
        rich_ = (dir_.path() / "Profile Data" / "RichMessages").string();
        common_ = (dir_.path() / "Common").string();
        fs::create_directories(rich_);
        fs::create_directories(common_);
        // The picture is larger than the editor shows, so inserting it must scale it down. Its
        // file name has a space and an upper-case ending, which also tests the handling of the
        // name.
        wxImage picture(1000, 800);
        picture.SetRGB(wxRect(0, 0, 500, 400), 200, 40, 40);
        png_ = (dir_.path() / "Holiday Photo.PNG").string();
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png_), wxBITMAP_TYPE_PNG));
    }
    void TearDown() override {
        SetImageFiles(nullptr);
        SetMessageBoxes(nullptr);
        SetUiDispatcher(nullptr);
        GetServiceContext().SetSource(nullptr);
    }

    RichEditorEnvironment Env() {
        RichEditorEnvironment env;
        env.richMessagesFolder = rich_;
        env.commonDataFolder = common_;
        env.account = {sim_->Options().user, sim_->Options().password, 3};
        env.connection = test::SettingsFor(*sim_, false);
        // A fixed number, so a test can tell that the editor fetched its opening sequence ID from
        // here.
        env.nextSequenceId = [] { return 4711; };
        return env;
    }

    using Editor = std::unique_ptr<CHtmlEditDlg, DialogDeleter>;
    // An editor opened (as ShowModal opens it) and shown, its document loaded with the bridge.
    Editor OpenEditor(int mode, std::int32_t id = 0, const std::string& path = {}) {
        Editor dlg(new CHtmlEditDlg(nullptr, Env()));
        dlg->mode = mode;
        dlg->SetRichMessageID(id);
        dlg->pagePath = path;
        dlg->hideReadyToSend = mode != 1;
        dlg->chooseImageFile = [this] {
            ++imageChoices_;
            return png_;
        };
        dlg->showTaskDialog = [this](const PublishFailure& f) { failures_.push_back(f); };
        EXPECT_TRUE(dlg->Open());
        // Shown without a modal loop, so the test itself keeps control and pumps the events.
        dlg->Show();
        // Loading goes on while events are pumped. A finished load is not enough: the script
        // object must exist too, as the editing commands go through it.
        EXPECT_TRUE(PumpUntil([&] {
            return dlg->GetEditView()->GetLoadCount() >= 1 &&
                   dlg->GetEditView()->Run("typeof window.mvEdit") == "object";
        })) << "the document and its bridge load";
        return dlg;
    }

    // OnPublish returns while the work is still going on, so events are pumped until the editor is
    // done, for at most 60 seconds. Success or failure is left for the caller to check.
    void Publish(CHtmlEditDlg& dlg) {
        dlg.OnPublish();
        ASSERT_TRUE(PumpUntil([&] { return !dlg.IsPublishing(); }, 60000));
    }

    // Lists the saved page files only; picture copies in the same folder are passed over. The
    // directory order is not fixed, so callers use just the count.
    std::vector<fs::path> PageFiles() const {
        std::vector<fs::path> pages;
        for (const auto& entry : fs::directory_iterator(rich_))
            if (entry.path().string().ends_with(".qvrx.rp5510")) pages.push_back(entry.path());
        return pages;
    }

    test::TempDir dir_;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    test::ScriptedBoxes boxes_;
    WxDispatcher dispatcher_;
    WxImageFiles images_;
    std::string rich_, common_, png_;
    // How often the editor asked for a picture file; the hook always answers with the PNG made in
    // SetUp.
    int imageChoices_ = 0;
    // The failures that would have been shown to the user, oldest first.
    std::vector<PublishFailure> failures_;
};

// Takes one page through its life: typing, formatting, a picture, publishing, then opening and
// publishing again. The second half relies on the file and the ID that the first publish produced.
TEST_F(HtmlEditDlgTest, NewPageWithPicturePublishesAndRepublishes) {
    auto dlg = OpenEditor(1);
    EXPECT_EQ(dlg->GetTitle(), "Quorvex Lumi-card Editor");
    EXPECT_TRUE(dlg->GetReadyToSendCheck()->IsShown());
    EXPECT_EQ(dlg->openingSequenceId, 4711);
    CUICHtmlEditView* view = dlg->GetEditView();
    ASSERT_TRUE(view->TypeText("Spring Offer"));
    // Bold applies to the selection, so the typed text has to be selected first.
    ASSERT_TRUE(view->SelectAll());
    dlg->RunCommand(edit_cmd::kBold);
    EXPECT_TRUE(dlg->modified);
    // The engine may write bold as either tag, and both are accepted.
    const std::string bold = dlg->GetBodyHtml();
    EXPECT_TRUE(bold.find("<b>Spring Offer</b>") != std::string::npos ||
                bold.find("<strong>Spring Offer</strong>") != std::string::npos)
        << bold;

    // Moves the caret behind the text. With the text still selected, inserting the picture would
    // replace it. The trailing "true" gives the script a plain result.
    view->Run("window.getSelection().collapseToEnd(), true");
    dlg->RunCommand(edit_cmd::kInsertImage);
    ASSERT_EQ(dlg->page.images.size(), 1u);
    const CHtmlImageProperties& picture = dlg->page.images[0];
    // The editor works on a copy in the rich-message folder, under a generated name ending in
    // ".file". The ending no longer tells the type, so the type is kept in outputType.
    EXPECT_TRUE(IsGuidName(fs::path(picture.imagePath).filename().string(), ".file")) << picture.imagePath;
    EXPECT_EQ(fs::path(picture.imagePath).parent_path(), fs::path(rich_));
    EXPECT_EQ(test::ReadFile(picture.imagePath), test::ReadFile(png_));
    EXPECT_EQ(picture.outputType, "png");
    EXPECT_EQ(picture.sourceWidth, 1000);
    EXPECT_EQ(picture.fitted, 1);
    const auto inDocument = view->Images();
    ASSERT_EQ(inDocument.size(), 1u);
    // The width goes from 1000 to 470, a factor of 0.47, and the height follows: 800 * 0.47 = 376.
    EXPECT_EQ(inDocument[0].width, 470);
    EXPECT_EQ(inDocument[0].height, 376);

    // The euro sign has three bytes in UTF-8 and the ampersand needs escaping in HTML, so this
    // text exposes a wrong conversion at any stage.
    dlg->GetSentByEdit()->SetValue(wxString::FromUTF8("Ann & Co \xE2\x82\xAC"));
    // The simulator holds the document a while; the window keeps handling events meanwhile.
    sim_->AddFault(sim::SimFault::SlowReply(1200, kHtmlPath));
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&ticks](wxTimerEvent&) { ++ticks; });
    // At 20 ms the timer could fire about 60 times during the 1200 ms delay. Ten ticks are enough
    // to show that the event loop was running, even on a slow machine.
    timer.Start(20);
    Publish(*dlg);
    timer.Stop();
    EXPECT_GE(ticks, 10) << "timer events arrive while the publish waits";
    EXPECT_TRUE(failures_.empty()) << (failures_.empty() ? "" : failures_[0].instruction);
    ASSERT_TRUE(dlg->IsFinished());
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    // A new page that has been published becomes an existing one: mode 1 turns into 2.
    EXPECT_EQ(dlg->mode, 2);
    EXPECT_TRUE(dlg->readyToSend);
    const std::int32_t id = dlg->GetRichMessageID();
    ASSERT_NE(id, 0);
    ASSERT_EQ(fs::path(dlg->pagePath).parent_path(), fs::path(rich_));
    // The file name is formed from the page's text.
    EXPECT_NE(dlg->pagePath.find(" - Spring Offer.qvrx.rp5510"), std::string::npos) << dlg->pagePath;
    // Reads the file back from disk, so the check does not rest on what the dialog holds in
    // memory.
    CLumicard saved;
    ASSERT_TRUE(saved.LoadFromFile(dlg->pagePath));
    EXPECT_EQ(saved.richMessageID, id);
    EXPECT_EQ(saved.sentByText, "Ann & Co \xE2\x82\xAC");
    // The sent-by text is also kept in the folder as the default.
    std::string sentBy;
    ASSERT_TRUE(LoadDefaultSentBy(rich_, sentBy));
    EXPECT_EQ(sentBy, "Ann & Co \xE2\x82\xAC");
    const auto html = sim_->RichMessages().Html(id);
    ASSERT_TRUE(html.has_value());
    // The local picture path means nothing to the service, so the page carries a numbered token
    // instead, and the picture is uploaded under the same number.
    EXPECT_NE(html->find("<image_token:1>"), std::string::npos) << *html;
    EXPECT_NE(html->find("Spring Offer"), std::string::npos);
    EXPECT_NE(html->find("Ann &amp; Co \xE2\x82\xAC"), std::string::npos) << "UTF-8 all the way";
    EXPECT_TRUE(sim_->RichMessages().Image(id, "1").has_value());

    // Republishing through the opener keeps the file name and the ID.
    sim_->ClearFaults();
    // Copied first, because the reset destroys the dialog that owns the string.
    const std::string path = dlg->pagePath;
    dlg.reset();
    auto again = OpenEditor(2, id, path);
    EXPECT_FALSE(again->GetReadyToSendCheck()->IsShown());
    EXPECT_EQ(again->GetSentByEdit()->GetValue().utf8_string(), "Ann & Co \xE2\x82\xAC");
    EXPECT_NE(again->GetBodyHtml().find("Spring Offer"), std::string::npos);
    ASSERT_EQ(again->page.images.size(), 1u);
    again->GetEditView()->TypeText("Now");
    Publish(*again);
    ASSERT_TRUE(again->IsFinished());
    // Republishing an existing page ends in mode 3. Path and ID stay the same, so the folder still
    // holds a single page file.
    EXPECT_EQ(again->mode, 3);
    EXPECT_EQ(again->pagePath, path);
    EXPECT_EQ(again->GetRichMessageID(), id);
    EXPECT_EQ(PageFiles().size(), 1u);
    CRichPageEditorOpener opener(nullptr);
    RichPageEditRequest request;
    request.mode = 2;
    request.richMessageId = id;
    // Turns the closed dialog and its return code into the caller's result; no second window is
    // opened for this.
    const RichPageEditResult result = opener.Collect(*again, wxID_OK, request);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.name, GetLumicardNameFromPath(path));
    EXPECT_NE(sim_->RichMessages().Html(id)->find("Now"), std::string::npos);
}

// A page that cannot be loaded must not block the user or be lost: the editor reports it and
// carries on as if a new page had been asked for.
TEST_F(HtmlEditDlgTest, DamagedPageGoesOnAsANewPage) {
    const std::string broken = rich_ + "/Broken.qvrx.rp5510";
    // The length is given because the text contains zero bytes: four leading bytes plus the seven
    // letters of "garbage" make 11.
    const std::string damaged("\x05\x00\x00\x00garbage", 11);
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
    }
    auto dlg = OpenEditor(2, 4242, broken);
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown[0].first, "Unable to load Lumi-card : " + broken);
    // Mode, ID and path are all reset. If the old path or ID stayed, the next publish would write
    // over the damaged file or claim ID 4242.
    EXPECT_EQ(dlg->mode, 1);
    EXPECT_EQ(dlg->GetRichMessageID(), 0);
    EXPECT_TRUE(dlg->pagePath.empty());

    // Empty sent-by text is refused before anything is sent.
    dlg->GetEditView()->TypeText("Replacement");
    dlg->GetSentByEdit()->SetValue("   ");
    // Called directly and not through Publish: the refusal comes at once, and no publishing has
    // started afterwards. Three spaces count as empty.
    dlg->OnPublish();
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].instruction, "'Sent By' information required");
    EXPECT_FALSE(dlg->IsPublishing());

    dlg->GetSentByEdit()->SetValue("Shop");
    Publish(*dlg);
    ASSERT_TRUE(dlg->IsFinished());
    EXPECT_EQ(dlg->mode, 2);
    EXPECT_NE(dlg->GetRichMessageID(), 4242);
    EXPECT_NE(dlg->pagePath, broken);
    // The file still has its original bytes, so its content is there for a later rescue.
    EXPECT_EQ(test::ReadFile(broken), damaged) << "the damaged page is not overwritten";
    EXPECT_FALSE(sim_->RichMessages().Html(4242).has_value());
}

// A publish can end early in two ways, by Cancel and by the wait limit. After either one no page
// file exists, and after Cancel the editor is still open as a new page.
TEST_F(HtmlEditDlgTest, CancelDuringASlowPublishPublishesNothing) {
    auto dlg = OpenEditor(1);
    dlg->GetEditView()->TypeText("Slow page");
    dlg->GetSentByEdit()->SetValue("Shop");
    // Twenty seconds is long enough for the click below to arrive while the request is still open.
    sim_->AddFault(sim::SimFault::SlowReply(20000, kHtmlPath));
    dlg->OnPublish();
    ASSERT_TRUE(dlg->IsPublishing());
    // Waits until the simulator has the request, so Cancel strikes in the middle of the transfer
    // and not before it.
    ASSERT_TRUE(PumpUntil([&] { return !sim_->RequestsTo(kHtmlPath).empty(); }));
    CUIProgressDlg* progress = nullptr;
    // The progress window is found as a child of the editor, by its type.
    for (wxWindow* child : dlg->GetChildren())
        if (auto* p = dynamic_cast<CUIProgressDlg*>(child)) progress = p;
    ASSERT_NE(progress, nullptr);
    wxWindow* cancel = progress->FindWindow(CUIProgressDlg::IDCANCEL_BUTTON);
    ASSERT_NE(cancel, nullptr);
    // The event is built by hand and given to the button, which takes the same path through the
    // handlers as a real click.
    wxCommandEvent click(wxEVT_BUTTON, CUIProgressDlg::IDCANCEL_BUTTON);
    click.SetEventObject(cancel);
    cancel->ProcessWindowEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsPublishing(); }, 120'000));
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].instruction, "The message was not published.");
    EXPECT_FALSE(dlg->IsFinished());
    EXPECT_EQ(dlg->mode, 1);
    EXPECT_EQ(dlg->GetRichMessageID(), 0) << "no ID of the dropped attempt is taken";
    EXPECT_TRUE(PageFiles().empty());

    // The wait limit ends a publish the same way.
    failures_.clear();
    // The slow reply is still in force, so a limit of 300 ms runs out long before the answer could
    // come.
    dlg->publishWaitMs = 300;
    Publish(*dlg);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].content, "The Rich Media service did not answer in time. Please try again.");
    EXPECT_TRUE(PageFiles().empty());
    dlg.reset();  // the worker may still run: closing drops it
}

// A PDF replaces the page's content: the editor shows its pages as pictures, while the service
// gets the document itself.
TEST_F(HtmlEditDlgTest, PdfPageUploadsTheDocument) {
    const std::string pdf = (dir_.path() / "Menu Card.pdf").string();
    {
        // Two pages drawn through cairo's PDF surface.
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 420, 595);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < 2; ++i) {
            cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
            cairo_rectangle(cr, 40, 40, 340, 200);
            cairo_fill(cr);
            cairo_show_page(cr);
        }
        // Destroying the surface completes the file on disk. This has to happen before the bytes
        // are read below.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    const std::string bytes = test::ReadFile(pdf);
    auto dlg = OpenEditor(1);
    // The lambda refers to the local path, which was declared before the dialog and so outlives
    // it.
    dlg->choosePdfFile = [&] { return pdf; };
    // Noted before the command, so the wait below recognises the load that the command causes.
    const int loads = dlg->GetEditView()->GetLoadCount();
    dlg->RunCommand(edit_cmd::kAttachPdf);
    ASSERT_EQ(dlg->page.images.size(), 1u);
    const std::string copy = dlg->page.images[0].imagePath;
    // The copy has a generated name but keeps the ending ".pdf", unlike pictures, which get
    // ".file".
    EXPECT_TRUE(copy.ends_with("}.pdf")) << copy;
    EXPECT_EQ(dlg->page.images[0].outputType, "pdf");
    EXPECT_EQ(dlg->page.pageHtml, BuildPdfPageHtml(copy));
    EXPECT_EQ(dlg->GetBodyHtml(), BuildPdfPageHtml(copy));
    // The ordinary editing toolbar gives way to the PDF toolbar.
    EXPECT_TRUE(dlg->GetPdfToolbar()->IsShown());
    EXPECT_FALSE(dlg->GetToolbar()->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetEditView()->GetLoadCount() > loads; }));
    // The editor shows the document's pages, drawn as pictures.
    ASSERT_TRUE(PumpUntil([&] {
        // A picture that failed to load also counts as complete but has a natural width of 0, so
        // both conditions are needed. The expected "2" is one picture for each page drawn above.
        return dlg->GetEditView()->Run(
                   "String(Array.from(document.images).filter(i => i.complete && i.naturalWidth > "
                   "0).length)") == "2";
    })) << dlg->GetEditView()->GetBodyHtml();
    dlg->GetSentByEdit()->SetValue("Cafe");
    Publish(*dlg);
    ASSERT_TRUE(dlg->IsFinished()) << (failures_.empty() ? "" : failures_[0].instruction);
    // The document is stored under number 1, as a first picture would be, and its bytes must
    // arrive unchanged.
    const auto object = sim_->RichMessages().Object(dlg->GetRichMessageID(), "1");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->bytes, bytes);
    EXPECT_EQ(object->type, "pdf");
}

TEST_F(HtmlEditDlgTest, ContextMenuAndDoubleClicks) {
    auto dlg = OpenEditor(1);
    CUICHtmlEditView* view = dlg->GetEditView();
    std::vector<std::pair<int, std::string>> shown;
    // Takes the place of the popup, which would wait for a user. It records command and label of
    // each item, with 0 and an empty label for a separator.
    view->SetMenuPresenter([&](wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            shown.emplace_back(item->IsSeparator() ? 0 : CommandOfItemId(item->GetId()),
                               item->GetItemLabel().utf8_string());
    });
    // The click is raised inside the page and reaches the editor through the bridge, so the menu
    // arrives only while events are pumped.
    view->Run(
        "document.body.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, clientX: 5, clientY: "
        "5})), true");
    ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }, 120'000));
    const std::vector<std::pair<int, std::string>> expected = {
        {57643, "&Undo\tCtrl+Z"},  {0, ""}, {57635, "Cu&t\tCtrl+X"}, {57634, "&Copy\tCtrl+C"},
        {57637, "&Paste\tCtrl+V"}, {0, ""}, {57642, "&Select All"}};
    EXPECT_EQ(shown, expected);

    view->TypeText("Some words");
    dlg->RunCommand(edit_cmd::kInsertImage);
    ASSERT_EQ(imageChoices_, 1);
    // A double click on text does nothing; on the picture it reopens the choice.
    view->Run("document.body.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})), true");
    // The picture chosen through the command made the count 1; this click brings it to 2.
    view->Run("document.images[0].dispatchEvent(new MouseEvent('dblclick', {bubbles: true})), true");
    ASSERT_TRUE(PumpUntil([&] { return imageChoices_ == 2; }, 120'000));
    // The record of the replaced picture stays in the list, so there are two records but one
    // picture in the document.
    EXPECT_EQ(dlg->page.images.size(), 2u) << "each choice is a new copy and record";
    EXPECT_EQ(view->Images().size(), 1u) << "the selected picture was replaced";
    EXPECT_NE(dlg->page.images[0].imagePath, dlg->page.images[1].imagePath);
}

TEST_F(HtmlEditDlgTest, PreviewOfAnEmptyPageOpensTheBlankPhone) {
    auto dlg = OpenEditor(1);
    CFrameTabletDlg* preview = dlg->GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    // Polls until the preview window is visible and its address fits: the blank phone page has
    // BLANK.HTM in it, a real page is a local file without that name. Waiting is needed because
    // the browser loads while events are pumped.
    const auto shows = [&](bool blank) {
        return PumpUntil([&] {
            const std::string url = preview->GetBrowser()->GetCurrentUrl();
            return preview->IsShown() && (url.find("BLANK.HTM") != std::string::npos) == blank &&
                   (blank || url.find("file://") == 0);
        });
    };
    // Nothing typed yet: Preview still opens the phone, blank.
    ASSERT_EQ(dlg->GetBodyHtml(), "");
    dlg->OnPreview();
    EXPECT_TRUE(shows(true));

    // A page shows as the phone would show it; emptied again, the phone is blank, not the old page.
    dlg->SetDocumentBody("<p>Autumn offer</p>");
    // The steps go from blank to page and back to blank. The last one matters most: an empty body
    // must replace the earlier preview and not leave it standing.
    dlg->OnPreview();
    EXPECT_TRUE(shows(false));
    dlg->SetDocumentBody("");
    ASSERT_EQ(dlg->GetBodyHtml(), "");
    dlg->OnPreview();
    EXPECT_TRUE(shows(true));
}

// The dialog keeps three things in step: the form, the style block and a sample page on disk.
TEST_F(HtmlEditDlgTest, StyleManagerWritesBlockAndSample) {
    std::unique_ptr<CRMStyleManagerDlg, DialogDeleter> dlg(
        new CRMStyleManagerDlg(nullptr, std::string(kLumicardDefaultStyle), rich_));
    EXPECT_EQ(dlg->GetTitle(), "Lumi-card Style Manager");
    // The default style is read and written once before comparing, because the dialog returns the
    // block in its own written form and not in the original layout.
    EXPECT_EQ(dlg->GetStyle(), WriteStyleBlock(ReadStyleBlock(std::string(kLumicardDefaultStyle))));
    ASSERT_FALSE(dlg->GetSamplePath().empty());
    EXPECT_NE(test::ReadFile(dlg->GetSamplePath()).find("Hello World!"), std::string::npos);
    // One click must reach all three: the style text, the sample file, and the form, where centre
    // goes on and left goes off.
    dlg->Align(CRMStyleManagerDlg::IDC_CENTRE);
    EXPECT_NE(dlg->GetStyle().find("text-align: center;"), std::string::npos);
    EXPECT_NE(test::ReadFile(dlg->GetSamplePath()).find("text-align: center;"), std::string::npos);
    EXPECT_TRUE(dlg->GetForm().alignCentre);
    EXPECT_FALSE(dlg->GetForm().alignLeft);
}

}  // namespace
}  // namespace missivant
