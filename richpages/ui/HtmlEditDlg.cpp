/*
 * Builds the rich-page editor around an embedded HTML view and carries a page from opening to
 * publication. Open chooses the starting content, and StartUp, queued to run later, puts it into
 * the view. From then on the view holds the live body, which is read back into `page` before
 * publishing or reloading. Publishing hands a block of copied values to a worker while a timer
 * watches for Cancel and the deadline; an attempt ends in PublishEnded, and success saves the page
 * file and closes the dialog through Finish.
 */
#include "richpages/ui/HtmlEditDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/richmsgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "gateway/ServiceContext.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/UIProgressDlg.h"
#include "kit/ui/WindowFrame.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "richpages/HtmlComposer.h"
#include "richpages/LumicardStore.h"
#include "richpages/PageTemplates.h"
#include "richpages/PdfPages.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/LoadRMDlg.h"
#include "richpages/ui/SaveRMTemplateDlg.h"
#include "richpages/ui/StyleManagerDlg.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

constexpr char kInternalError[] = "Internal Error";
constexpr char kNoGuidText[] =
    "Internal error. Unable to generate a new unique file name. Restart your computer, then try again. "
    "Contact "
    "support if errors persist";
constexpr char kCopyFailedText[] =
    "Internal error. Copy file failed, possible duplicate file name. Unable to continue. Contact support if "
    "errors "
    "persist";
constexpr char kImageNotLoadedText[] =
    "Unable to load the selected Image. Make sure the file still exists and is not being used by another "
    "application.";

// The toolbar picture of a command: the icon theme's, else a drawn letter.
wxBitmap ToolBitmap(int id) {
    struct Icon {
        int id;
        const char* name;
        const char* letter;
    };
    // Each row pairs a command with an icon-theme name and the letter drawn when the theme has no
    // such icon. A command without a row gets "?".
    static const Icon icons[] = {
        {edit_cmd::kClear, "document-new", "N"},
        {edit_cmd::kOpenTemplate, "document-open", "O"},
        {edit_cmd::kSaveTemplate, "document-save", "S"},
        {edit_cmd::kBold, "format-text-bold", "B"},
        {edit_cmd::kUnderline, "format-text-underline", "U"},
        {edit_cmd::kItalic, "format-text-italic", "I"},
        {edit_cmd::kAlignLeft, "format-justify-left", "L"},
        {edit_cmd::kCentre, "format-justify-center", "C"},
        {edit_cmd::kAlignRight, "format-justify-right", "R"},
        {edit_cmd::kNumberedList, "view-list", "1"},
        {edit_cmd::kBulletList, "view-list-bullet", "*"},
        {edit_cmd::kOutdent, "format-indent-less", "<"},
        {edit_cmd::kIndent, "format-indent-more", ">"},
        {edit_cmd::kHyperlink, "insert-link", "@"},
        {edit_cmd::kPageStyle, "preferences-desktop-theme", "P"},
        {edit_cmd::kFont, "preferences-desktop-font", "F"},
        {edit_cmd::kInsertImage, "insert-image", "G"},
        {edit_cmd::kCut, "edit-cut", "X"},
        {edit_cmd::kCopy, "edit-copy", "C"},
        {edit_cmd::kPaste, "edit-paste", "V"},
        {edit_cmd::kAttachPdf, "document-open", "D"},
    };
    const Icon* icon = nullptr;
    for (const Icon& i : icons)
        if (i.id == id) icon = &i;
    if (icon != nullptr) {
        // A missing theme icon is an expected case here, so wxWidgets' log messages are silenced
        // for the lookup.
        wxLogNull quiet;
        wxBitmap themed = wxArtProvider::GetBitmap(icon->name, wxART_TOOLBAR, wxSize(16, 16));
        if (themed.IsOk()) return themed;
    }
    wxBitmap drawn(16, 16);
    wxMemoryDC dc(drawn);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(icon != nullptr ? icon->letter : "?", 4, 0);
    // The bitmap has to be released from the device context before it is returned and used
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return drawn;
}

// Decodes the whole file rather than trusting its extension, so it doubles as the test for "is
// this a picture". Width and height are left as they were when decoding fails.
bool DecodePictureSize(const std::string& path, int& width, int& height) {
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
    width = image.GetWidth();
    height = image.GetHeight();
    return width > 0 && height > 0;
}

std::string LowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // "photo.JPG" gives ".JPG", then "JPG", then "jpg"; a name without an extension gives an empty
    // string. The cast in the loop is needed because tolower is undefined for negative char
    // values.
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// State of the one publishing attempt in progress. A non-null publishing_ is also the editor's
// busy flag, tested by Publish, Cancel and window close. The block is shared with the worker, so
// it outlives an attempt that the dialog has already dropped.
struct CHtmlEditDlg::Publishing {
    std::shared_ptr<PublishBlock> block;
    CUIProgressDlg* progress = nullptr;
    std::chrono::steady_clock::time_point deadline;
};

CHtmlEditDlg::CHtmlEditDlg(wxWindow* parent, RichEditorEnvironment environment)
    : wxDialog(parent, IDD, kEditorCaption, wxDefaultPosition, wxSize(760, 600),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      env_(std::move(environment)),
      publishTimer_(this) {
    BuildControls();
    // The failure dialog is called through this replaceable function, so whoever creates the
    // editor can substitute another way of showing it.
    showTaskDialog = [this](const PublishFailure& f) { ShowDefaultTaskDialog(f); };
    Bind(wxEVT_TIMER, &CHtmlEditDlg::OnPublishTick, this, publishTimer_.GetId());
    Bind(wxEVT_MOVE, &CHtmlEditDlg::OnMoved, this);
    Bind(wxEVT_CLOSE_WINDOW, &CHtmlEditDlg::OnCloseWindow, this);
}

CHtmlEditDlg::~CHtmlEditDlg() {
    // A worker still running is cancelled and its result dropped (joined by worker_).
    worker_.Cancel();
    publishTimer_.Stop();
    if (publishing_ && publishing_->progress != nullptr) publishing_->progress->Destroy();
}

void CHtmlEditDlg::BuildControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // A tool with ID 0 stands for a separator. Command IDs are converted to item IDs here, and
    // OnToolCommand converts them back, so the two conversions must stay inverse to each other.
    auto makeToolbar = [this](int id, const std::vector<EditTool>& tools) {
        auto* bar = new wxToolBar(this, id, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
        for (const EditTool& tool : tools) {
            if (tool.id == 0)
                bar->AddSeparator();
            else
                bar->AddTool(ItemIdOfCommand(tool.id), wxString::FromUTF8(tool.help), ToolBitmap(tool.id),
                             wxString::FromUTF8(tool.help));
        }
        bar->Realize();
        bar->Bind(wxEVT_TOOL, &CHtmlEditDlg::OnToolCommand, this);
        return bar;
    };
    toolbar_ = makeToolbar(IDC_TOOLBAR, PageToolbar());
    pdfToolbar_ = makeToolbar(IDC_PDF_TOOLBAR, PdfToolbar());
    top->Add(toolbar_, 1, wxEXPAND);
    top->Add(pdfToolbar_, 1, wxEXPAND);
    auto* preview = new wxButton(this, IDC_PREVIEW, "Preview");
    top->Add(preview, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    sizer->Add(top, 0, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticText(
                   this, wxID_ANY,
                   "This content will be displayed when the link in the SMS message is clicked/touched. "
                   "Internet enabled phones only."),
               0, wxLEFT | wxRIGHT, 8);
    editView_ = new CUICHtmlEditView(this);
    sizer->Add(editView_, 1, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticLine(this, 278), 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* sentRow = new wxBoxSizer(wxHORIZONTAL);
    sentRow->Add(new wxStaticText(this, 3026, "This message was sent by:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    sentByEdit_ = new wxTextCtrl(this, IDC_SENTBY);
    sentRow->Add(sentByEdit_, 1, wxEXPAND);
    sizer->Add(sentRow, 0, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    actionButton_ = new wxButton(this, IDC_ACTION, "Lumi-card Action");
    buttons->Add(actionButton_, 0);
    // The button's drop-down part: the menu of ready-made answers.
    auto* actionMenu = new wxButton(this, IDC_ACTION_MENU, wxString::FromUTF8("\xE2\x96\xBE"),
                                    wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // The drop-down part copies the enabled state of the main action button, so code that disables
    // actionButton_ for PDF pages need not touch this one.
    actionMenu->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(actionButton_->IsEnabled()); });
    buttons->Add(actionMenu, 0, wxRIGHT, 8);
    readyToSendCheck_ = new wxCheckBox(this, IDC_READY, "Ready to Send");
    buttons->Add(readyToSendCheck_, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_PUBLISH, "Publish"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_CANCEL, "Cancel"), 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    // Both toolbars occupy the same row and one is shown at a time; the editor begins with the
    // page toolbar.
    pdfToolbar_->Hide();
    // Escape acts as the Cancel button and so goes through the same question about losing changes.
    SetEscapeId(IDC_CANCEL);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnPublish(); }, IDC_PUBLISH);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelEdit(); }, IDC_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreview(); }, IDC_PREVIEW);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnLumicardAction(); }, IDC_ACTION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnQuickAction(); }, IDC_ACTION_MENU);
    editView_->SetDoubleClickHandler([this](bool onPicture) { OnDoubleClickNotice(onPicture); });
    editView_->SetInputHandler([this] { modified = true; });
    // Commands raised inside the view take the same route as toolbar clicks, so both get the same
    // handling of the modified flag.
    editView_->SetCommandHandler([this](int id) { RunCommand(id); });
}

// Layout is needed because a hidden toolbar gives up its space in the row, and the other one has
// to be stretched into it.
void CHtmlEditDlg::ShowToolbar(bool pdf) {
    toolbar_->Show(!pdf);
    pdfToolbar_->Show(pdf);
    Layout();
}

// Prepares the editor once; a repeated call only reports whether it is still open. False means
// that Finish has already run and set the return code, so the caller must not start a modal loop.
bool CHtmlEditDlg::Open() {
    if (opened_) return !finished_;
    opened_ = true;
    if (!editView_->IsReady()) {
        Finish(wxID_CANCEL);
        return false;
    }
    if (previewWindow_ == nullptr) previewWindow_ = new CFrameTabletDlg(this);
    readyToSendCheck_->Show(!hideReadyToSend);
    // When the box is offered it starts ticked; when it is hidden it is also unticked.
    readyToSendCheck_->SetValue(!hideReadyToSend);
    openingSequenceId = env_.nextSequenceId ? env_.nextSequenceId() : 0;
    // Keeps the ID the page arrived with. richMessageId_ can change after a failed attempt, while
    // this one stays the same until the page is saved or cleared.
    handedInId_ = richMessageId_;
    // GetFromWindow gives -1 for a window that is on no display; the max turns that into display
    // 0.
    const wxRect screen =
        wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(this)))).GetClientArea();
    // The width is capped at 760 and the height is 65% of the usable screen: a 1280 by 1000 area
    // gives 760 by 650.
    SetSize(wxSize(std::min(760, screen.width), static_cast<int>(screen.height * 0.65)));
    editView_->SetFocus();

    const bool editing = mode == 2 || mode == 3 || mode == 5;
    if (!editing && !fromText) {
        std::string sentBy;
        if (LoadDefaultSentBy(env_.richMessagesFolder, sentBy))
            sentByEdit_->SetValue(wxString::FromUTF8(sentBy));
        std::string folder, file;
        // Without an options window the choice is 1, which none of the branches below handles, so
        // the editor simply starts with a blank page.
        const int choice = newPageOptions_ != nullptr ? newPageOptions_->Run(GetParent(), folder, file) : 1;
        if (choice == 0) {
            Finish(0);
            return false;
        }
        if (choice == 3) {
            LoadTemplate(folder, file);
            // Tells StartUp not to load `page` into the view, which would replace the template
            // just loaded.
            templateMode_ = true;
        }
        if (choice == 2) assistantMode_ = true;
        if (choice == 4 && !file.empty()) {
            pdfMode = true;
            // Only the path is remembered here. StartUp does the copying and attaching, once the
            // editor has been laid out.
            pdfPath_ = file;
            ShowToolbar(true);
            actionButton_->Disable();
        }
    }
    // Initial text is used only for an empty body, so content already set in `page` wins.
    if (fromText && page.pageHtml.empty() && useInitialHtml) page.pageHtml = initialHtml;
    if (editing) {
        CLumicard loaded;
        // Loaded into a separate object so that a failed load leaves `page` untouched and the
        // new-page fallback starts from what it held before.
        if (loaded.LoadFromFile(pagePath)) {
            page = loaded;
            initialHtml = page.pageHtml;
            if (IsPdfPageHtml(page.pageHtml)) {
                ShowToolbar(true);
                actionButton_->Disable();
            }
            sentByEdit_->SetValue(wxString::FromUTF8(page.sentByText));
        } else {
            // Never publish an empty page over the published one: go on as a new page.
            MessageBoxes().Show("Unable to load Lumi-card : " + pagePath, BoxIcon::Warning);
            mode = 1;
            richMessageId_ = 0;
            handedInId_ = 0;
            pagePath.clear();
        }
    }
    CentreOnOwner(this);
    // Queued rather than called, so that it runs from the event loop. With ShowModal this is the
    // dialog's own loop, which lets StartUp run the assistant or show messages over a working
    // editor.
    CallAfter([this] { StartUp(); });
    return true;
}

int CHtmlEditDlg::ShowModal() {
    // When opening failed or was cancelled, no modal loop is entered and the code set by Finish is
    // returned.
    if (!Open()) return GetReturnCode();
    return wxDialog::ShowModal();
}

void CHtmlEditDlg::StartUp() {
    // The editor may have been closed between the queuing of this call and its arrival.
    if (finished_) return;
    previewReady = true;
    if (pdfMode && !pdfPath_.empty()) {
        // AttachPdf takes its argument by reference, so passing pdfPath_ itself after clearing it
        // would hand over an empty path; the local copy keeps it.
        const std::string source = pdfPath_;
        pdfPath_.clear();
        AttachPdf(source);
    } else if (!templateMode_) {
        LoadPageIntoEditor();
    }
    if (assistantMode_) RunAssistant();
    // Must come last: AttachPdf sets the flag, and content supplied while opening is not to count
    // as the user's change.
    modified = false;
}

// The single way out of the editor. The first call decides the return code and later ones do
// nothing, so Cancel followed by a window close cannot end the dialog twice. EndModal is valid
// only in a modal loop; otherwise the code is stored and the window hidden.
void CHtmlEditDlg::Finish(int code) {
    if (finished_) return;
    finished_ = true;
    if (previewWindow_ != nullptr) previewWindow_->Hide();
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

// Replaces the entire document in the view with what `page` holds. Edits made in the view since
// the last read are lost unless the caller first stores GetBodyHtml in page.pageHtml, as OnStyle
// does.
bool CHtmlEditDlg::LoadPageIntoEditor() {
    const std::string document =
        BuildEditorDocument(page.styleBlock, PageBodyForDisplay(page.pageHtml, env_.richMessagesFolder));
    editView_->SetDocument(document, env_.richMessagesFolder);
    editView_->SetFocus();
    return editView_->IsReady();
}

std::string CHtmlEditDlg::GetBodyHtml() {
    // For a PDF page the stored HTML is the truth and the view is not asked, so what the view
    // makes of that document cannot alter what is published.
    if (IsPdfPageHtml(page.pageHtml)) return page.pageHtml;
    bool ok = false;
    std::string html = editView_->GetBodyHtml(&ok);
    if (!ok) {
        MessageBoxes().Show("Error retrieving body", BoxIcon::Error);
        return {};
    }
    return html;
}

void CHtmlEditDlg::SetDocumentBody(const std::string& html) {
    editView_->SetBodyHtml(html);
}

void CHtmlEditDlg::OnToolCommand(wxCommandEvent& event) {
    RunCommand(CommandOfItemId(event.GetId()));
}

// Commands that need a dialog or change editor state are handled by name; the rest are passed to
// the view if the command table knows them.
void CHtmlEditDlg::RunCommand(int commandId) {
    switch (commandId) {
        case edit_cmd::kClear:
            OnClear();
            return;
        case edit_cmd::kInsertImage:
            OnInsertImage();
            return;
        case edit_cmd::kAttachPdf:
            OnAttachPdf();
            return;
        case edit_cmd::kPageStyle:
            OnStyle();
            return;
        case edit_cmd::kOpenTemplate:
            OnOpenTemplate();
            return;
        case edit_cmd::kSaveTemplate:
            OnSaveTemplate();
            return;
        case edit_cmd::kHyperlink:
            OnHyperlink();
            return;
        case edit_cmd::kFont: {
            modified = true;
            const wxFont font = wxGetFontFromUser(this);
            // A cancelled font dialog returns an invalid font, and nothing is then applied.
            if (font.IsOk()) editView_->ExecCommand(commandId, font.GetFaceName().utf8_string());
            return;
        }
        default:
            break;
    }
    if (FindEditCommand(commandId) == nullptr) return;
    if (EditCommandModifies(commandId)) modified = true;
    editView_->ExecCommand(commandId);
}

// --- Publishing ------------------------------------------------------------------------

void CHtmlEditDlg::OnPublish() {
    // One attempt at a time: a second press while one is running is ignored.
    if (publishing_) return;
    const std::string sentBy = sentByEdit_->GetValue().utf8_string();
    // A text of blanks only counts as missing. The trimmed form serves this test alone; the text
    // is published and saved as typed.
    if (TrimBlanks(sentBy).empty()) {
        PublishFailure f;
        f.title = kEditorCaption;
        f.instruction = "'Sent By' information required";
        f.content =
            "Every message will contain a footer section showing who the message was sent from. Please enter "
            "your "
            "organisation name or another description.";
        f.information = true;
        showTaskDialog(f);
        sentByEdit_->SetFocus();
        return;
    }
    page.pageHtml = GetBodyHtml();
    page.sentByText = sentBy;
    // Style and body are joined once, so the picture check below examines the same text that is
    // published.
    const std::string source = page.styleBlock + page.pageHtml;
    // The question about unusable pictures is asked here, before the worker starts.
    if (CountUnusableImages(source, env_.richMessagesFolder) > 0 &&
        MessageBoxes().AskYesNo(kUnusableImagesText, true, kUnusableImagesCaption) != BoxAnswer::Yes)
        return;

    // The worker gets copies of everything it needs, so it never reads the dialog's fields, and
    // edits or a closing editor cannot change an attempt under way.
    auto block = std::make_shared<PublishBlock>();
    block->account = env_.account;
    block->connection = env_.connection;
    block->publishSource = source;
    block->sentByText = sentBy;
    block->images = page.images;
    block->openingSequenceId = openingSequenceId;
    block->mode = mode;
    block->handedInID = handedInId_;
    // Unlike handedInID, this may be an ID obtained by an earlier failed attempt.
    block->richMessageID = richMessageId_;
    block->richMessagesFolder = env_.richMessagesFolder;
    block->sampleFolder = env_.commonDataFolder;

    // Set up before the worker starts, because the completion callback compares its block with
    // this one and would drop the result if it found none.
    publishing_ = std::make_unique<Publishing>();
    publishing_->block = block;
    publishing_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(publishWaitMs);
    publishing_->progress = new CUIProgressDlg(this);
    publishing_->progress->StartMarquee();
    publishing_->progress->Show();
    if (previewWindow_ != nullptr) previewWindow_->Hide();
    // Locks the controls so that the page cannot change during the attempt. Top-level children are
    // skipped, which leaves the progress window usable for Cancel.
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel()) child->Disable();

    worker_.Start<PublishBlock>(block, PublishLumicard, [this](PublishBlock& b) {
        // Comparing block addresses, not just testing publishing_, matters after a cancel and a
        // new Publish: the late result of the first attempt then finds the second one's block and
        // is ignored.
        if (!publishing_ || publishing_->block.get() != &b) return;  // a dropped attempt
        PublishEnded(b.result, b.richMessageID, b.publishSize, false);
    });
    // The timer checks for Cancel and the deadline every 50 ms; the result itself arrives through
    // the callback above.
    publishTimer_.Start(50);
}

void CHtmlEditDlg::OnPublishTick(wxTimerEvent& /*event*/) {
    if (!publishing_) {
        publishTimer_.Stop();
        return;
    }
    const bool cancelled = publishing_->progress != nullptr && publishing_->progress->IsCancelRequested();
    const bool late = std::chrono::steady_clock::now() > publishing_->deadline;
    if (!cancelled && !late) return;
    // The worker goes on to its end in the background; its result is dropped.
    worker_.Cancel();
    // Cancel takes precedence over the deadline: if both hold on the same tick, timedOut is false
    // and the attempt is described as cancelled by the user.
    PublishEnded(kRichWorkCancelled, 0, 0, !cancelled);
}

// Common end of an attempt, for a result, a cancel or a timeout. The timer is stopped and
// publishing_ cleared before a message is shown, because a modal message runs its own event loop
// and a further tick could otherwise end the same attempt again.
void CHtmlEditDlg::PublishEnded(int result, std::int32_t richMessageID, std::int64_t size, bool timedOut) {
    publishTimer_.Stop();
    if (publishing_ && publishing_->progress != nullptr) publishing_->progress->Destroy();
    publishing_.reset();
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel()) child->Enable();
    if (result == kPublished) {
        richMessageId_ = richMessageID;
        PublishedBranch();
        return;
    }
    // A failed attempt may have obtained an ID: the next attempt reuses it.
    if (result != kRichWorkCancelled && richMessageID != 0) richMessageId_ = richMessageID;
    showTaskDialog(DescribePublishFailure(result, IsPdfPageHtml(page.pageHtml), size,
                                          GetServiceContext().GetMaxRichMessageSizeKB(),
                                          static_cast<int>(page.images.size()), timedOut));
}

// Saves the published page and closes the editor. The mode, handed-in ID and page path change only
// after the file is written, so a failed save leaves them as they were for the next attempt, while
// richMessageId_ already carries the published ID.
void CHtmlEditDlg::PublishedBranch() {
    const std::string sentBy = sentByEdit_->GetValue().utf8_string();
    if (mode == 1) SaveDefaultSentBy(env_.richMessagesFolder, sentBy);
    const std::string path =
        PublishedPagePath(mode, pagePath, env_.richMessagesFolder, page.pageHtml, GetClock().Now());
    page.richMessageID = richMessageId_;
    // A copy is a new page with its own ID, so it does not continue the count of the page it was
    // made from.
    if (mode == 5) page.sendSequenceNo = 1;
    if (!page.SaveToFile(path)) {
        // The editor stays open: Publish again saves under the same ID.
        MessageBoxes().Show("Warning. The message was published, but could not be saved.", BoxIcon::Warning,
                            " ");
        return;
    }
    mode = ModeAfterPublish(mode);
    handedInId_ = richMessageId_;
    pagePath = path;
    // A hidden box reports false whatever its value, since the user was never offered the choice.
    readyToSend = readyToSendCheck_->IsShown() && readyToSendCheck_->GetValue();
    Finish(wxID_OK);
}

void CHtmlEditDlg::ShowDefaultTaskDialog(const PublishFailure& f) {
    wxRichMessageDialog dialog(this, wxString::FromUTF8(f.content), wxString::FromUTF8(f.title),
                               wxOK | (f.information ? wxICON_INFORMATION : wxICON_WARNING));
    dialog.SetOKLabel("Close");
    // Replaces the message given to the constructor, so the instruction becomes the headline and
    // the content the smaller text beneath it.
    dialog.SetMessage(wxString::FromUTF8(f.instruction));
    dialog.SetExtendedMessage(wxString::FromUTF8(f.content));
    if (!f.details.empty()) dialog.ShowDetailedText(wxString::FromUTF8(f.details));
    dialog.ShowModal();
}

// --- Pictures and PDFs -------------------------------------------------------------------

bool CHtmlEditDlg::CopyIntoRichMessages(const std::string& source, const std::string& name,
                                        std::string& copy) {
    // The output path is filled in even when the copy fails, so callers must go by the return
    // value. An existing file is not overwritten, since another page may be using it.
    copy = env_.richMessagesFolder + "/" + name;
    if (!CopyFileNoReplace(source, copy)) {
        MessageBoxes().Show(kCopyFailedText, BoxIcon::Error, kInternalError);
        return false;
    }
    return true;
}

void CHtmlEditDlg::OnInsertImage() {
    std::string source;
    // A chooser installed from outside takes the place of the file dialog; an empty result means
    // that nothing was chosen.
    if (chooseImageFile) {
        source = chooseImageFile();
    } else {
        wxFileDialog dialog(this, "Open", wxEmptyString, wxEmptyString,
                            "Image Files|*.jpg;*.jpeg;*.png;*.gif;*.bmp|All Files (*.*)|*.*",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) source = dialog.GetPath().utf8_string();
    }
    if (source.empty()) return;
    CHtmlImageProperties properties = DefaultPictureProperties();
    properties.outputType = LowerExtension(source);
    int width = 0, height = 0;
    // Decoded before anything is copied, so a file that is not a picture leaves no copy in the
    // rich-messages folder.
    if (!DecodePictureSize(source, width, height)) return;  // not a picture: ignored
    properties.sourceWidth = width;
    properties.sourceHeight = height;
    properties.insertedWidth = width;
    properties.insertedHeight = height;
    InsertImageFile(source, properties);
    // An open preview is refreshed to include the new picture; a hidden one is left hidden.
    if (previewWindow_ != nullptr && previewWindow_->IsShown()) OnPreview();
    modified = true;
}

// Copies the picture under a unique name, records it, and inserts the copy into the view, so the
// page does not depend on the user's original file. The size fields are expected to be filled in
// by the caller.
bool CHtmlEditDlg::InsertImageFile(const std::string& source, CHtmlImageProperties properties) {
    std::string name, copy;
    if (!MakeUniqueAttachmentName(name)) {
        MessageBoxes().Show(kNoGuidText, BoxIcon::Error, kInternalError);
        return false;
    }
    if (!CopyIntoRichMessages(source, name, copy)) return false;
    properties.imagePath = copy;
    // The record has to be in the list before FitImagesToProperties runs, because that finds it by
    // the path of the inserted picture.
    page.images.push_back(properties);
    int width = 0, height = 0;
    if (!DecodePictureSize(copy, width, height)) {
        MessageBoxes().Show(kImageNotLoadedText, BoxIcon::Information, "Unable to load image");
        return false;
    }
    if (!editView_->InsertImage(LocalFileUrl(copy))) {
        MessageBoxes().Show(
            "Internal error. Unable to insert this image into the editor. Please contact support if errors "
            "persist.",
            BoxIcon::Warning, kInternalError);
        return false;
    }
    FitImagesToProperties();
    return true;
}

// Records a picture for the page without inserting it into the view. Unlike InsertImageFile, it
// takes the sizes from the copy itself and adds the record last, so a copy that cannot be decoded
// leaves no record.
bool CHtmlEditDlg::AddImageFile(const std::string& source, CHtmlImageProperties properties) {
    std::string name, copy;
    if (!MakeUniqueAttachmentName(name)) {
        MessageBoxes().Show(kNoGuidText, BoxIcon::Error, kInternalError);
        return false;
    }
    if (!CopyIntoRichMessages(source, name, copy)) return false;
    properties.imagePath = copy;
    properties.outputType = LowerExtension(source);
    int width = 0, height = 0;
    if (!DecodePictureSize(copy, width, height)) {
        MessageBoxes().Show(kImageNotLoadedText, BoxIcon::Information, "Unable to load image");
        return false;
    }
    properties.sourceWidth = properties.insertedWidth = width;
    properties.sourceHeight = properties.insertedHeight = height;
    page.images.push_back(properties);
    return true;
}

bool CHtmlEditDlg::FindImageIndex(const std::string& address, std::size_t& index) const {
    std::string path = FileUrlToPath(address);
    // Page HTML may name pictures relative to the folder: with the folder "/data/rich", "a.png" is
    // looked up as "/data/rich/a.png". The index is written only when a record matches.
    if (!path.empty() && path[0] != '/') path = env_.richMessagesFolder + "/" + path;
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        if (page.images[i].imagePath == path || SameFilePath(page.images[i].imagePath, path)) {
            index = i;
            return true;
        }
    }
    return false;
}

// Gives each recorded picture in the view its fitted size once. Two indexes are in play: i is the
// picture's position in the document, index its position in page.images, and they need not agree.
void CHtmlEditDlg::FitImagesToProperties() {
    const auto images = editView_->Images();
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::size_t index = 0;
        if (!FindImageIndex(images[i].src, index)) continue;
        CHtmlImageProperties& record = page.images[index];
        // A picture already fitted is skipped, so inserting another one later does not undo a size
        // it has been given since.
        if (record.fitted != 0) continue;
        int width = 0, height = 0;
        if (!FitPictureSize(record.targetWidth, record.targetHeight, record.sourceWidth, record.sourceHeight,
                            width, height))
            continue;
        // The record is marked as fitted only after the view has accepted the size; otherwise the
        // next call tries again.
        if (!editView_->SetImageSize(static_cast<int>(i), width, height)) continue;
        record.fitted = 1;
        record.insertedWidth = width;
        record.insertedHeight = height;
    }
}

void CHtmlEditDlg::OnDoubleClickNotice(bool onPicture) {
    // The click position alone is not enough: the view must also report a selected picture before
    // the chooser opens.
    if (onPicture && editView_->IsImageSelected()) OnInsertImage();
}

void CHtmlEditDlg::OnAttachPdf() {
    std::string source;
    if (choosePdfFile) {
        source = choosePdfFile();
    } else {
        wxFileDialog dialog(this, "Open", wxEmptyString, wxEmptyString,
                            "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) source = dialog.GetPath().utf8_string();
    }
    if (!source.empty()) AttachPdf(source);
}

// Turns the page into a PDF page: the file is copied and recorded, and the generated HTML replaces
// the existing body. If naming or copying fails, the page stays as it was.
void CHtmlEditDlg::AttachPdf(const std::string& source) {
    std::string name, copy;
    if (!MakeUniqueFileName(name, "pdf")) {
        MessageBoxes().Show(kNoGuidText, BoxIcon::Error, kInternalError);
        return;
    }
    if (!CopyIntoRichMessages(source, name, copy)) return;
    CHtmlImageProperties record;
    record.creationMark = kPictureCreationMark;
    record.imagePath = copy;
    record.outputType = "pdf";
    page.images.push_back(record);
    // From here on GetBodyHtml returns this text instead of reading the view, so it has to be set
    // before the view is reloaded.
    page.pageHtml = BuildPdfPageHtml(copy);
    pdfMode = true;
    ShowToolbar(true);
    // Lumi-card actions are not offered on a PDF page; OnClear enables the button again.
    actionButton_->Disable();
    LoadPageIntoEditor();
    modified = true;
}

// --- Preview, clear, cancel, style ---------------------------------------------------------

void CHtmlEditDlg::PlacePreviewBesideOwner(wxTopLevelWindow* owner, int dy, bool moveOwner) {
    if (previewWindow_ == nullptr || owner == nullptr) return;
    // As in Open, a window on no display is treated as being on display 0.
    const int display = wxDisplay::GetFromWindow(owner);
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, display))).GetClientArea();
    // Measured and moved as frames: a hidden preview gets the frame its owner has.
    const wxRect me = ScreenFrameRect(owner);
    const bool shown = previewWindow_->IsShown();
    const wxSize decoration = FrameDecorationSize(shown ? static_cast<wxTopLevelWindow*>(previewWindow_) : owner);
    const wxSize size = ExpectedFrameSize(previewWindow_, owner);
    const PreviewPlace place =
        PlacePreviewBeside(PreviewRect{me.x, me.y, me.width, me.height}, size.x, size.y, 10, dy,
                           PreviewRect{area.x, area.y, area.width, area.height}, moveOwner, previewSide);
    // The owner moves sideways only; its top edge is kept.
    if (place.moveOwner) MoveScreenFrame(owner, wxPoint(place.ownerLeft, me.y));
    // The client size is set only when the placement changed the frame size. Placement works with
    // whole frames, so the decoration is taken off: a frame 400 wide with 8 of decoration gets a
    // client width of 392.
    if (place.preview.width != size.x || place.preview.height != size.y)
        previewWindow_->SetClientSize(place.preview.width - decoration.x, place.preview.height - decoration.y);
    previewWindow_->PlaceFrame(wxPoint(place.preview.x, place.preview.y));
    if (shown) previewWindow_->Raise();
}

void CHtmlEditDlg::FollowWithPreview(bool moveEditor) {
    // previewReady is set by StartUp, so moves made while the editor is still being sized and
    // centred do not place the preview.
    if (!previewReady || previewWindow_ == nullptr) return;
    // A hidden preview is placed when it is shown again: it neither follows the editor
    // nor changes the side it goes to.
    if (!moveEditor && !previewWindow_->IsShown()) return;
    PlacePreviewBesideOwner(this, 10, moveEditor);
}

void CHtmlEditDlg::OnMoved(wxMoveEvent& event) {
    // Lets wxWidgets carry on with its own handling of the move.
    event.Skip();
    // False, because moving the editor from within its own move event would work against the
    // user's drag and raise further move events.
    FollowWithPreview(false);
}

void CHtmlEditDlg::OnPreview() {
    // Placed before it is shown, so the preview appears in its final position. True lets the
    // editor make room, and places the preview even while it is hidden.
    FollowWithPreview(true);
    if (previewWindow_ == nullptr) return;
    const std::string html = GetBodyHtml();
    if (html.empty()) {
        // Nothing to show yet: the preview still opens, blank, rather than not at all
        // or with a page shown earlier.
        previewWindow_->NavigateBlank(true);
        return;
    }
    std::string sentBy = sentByEdit_->GetValue().utf8_string();
    // The preview falls back to the account's user name for the footer, although Publish insists
    // on a text being entered.
    if (sentBy.empty()) sentBy = env_.account.userName;
    previewWindow_->ShowPreviewPage(page.styleBlock, PageBodyForDisplay(html, env_.richMessagesFolder),
                                    BuildLumicardFooterHtml(sentBy, env_.account.userName),
                                    env_.richMessagesFolder, env_.commonDataFolder);
    previewWindow_->Show();
}

// Starts over as a new page. Besides the content, the IDs, path and mode are reset, so the next
// Publish is not tied to the page that was open. The style block and the "sent by" text are kept.
void CHtmlEditDlg::OnClear() {
    if (MessageBoxes().AskYesNo("This will clear the existing content.\n\nContinue?", true, " ") !=
        BoxAnswer::Yes)
        return;
    page.images.clear();
    // Also ends PDF handling in GetBodyHtml, which would otherwise go on returning the stored PDF
    // page.
    page.pageHtml.clear();
    editView_->SetDocument(BuildEditorDocument(page.styleBlock, ""), env_.richMessagesFolder);
    modified = false;
    readyToSend = false;
    richMessageId_ = 0;
    handedInId_ = 0;
    pagePath.clear();
    initialHtml.clear();
    pdfPath_.clear();
    pdfMode = false;
    ShowToolbar(false);
    actionButton_->Enable();
    mode = 1;
    SetTitle(kEditorCaption);
}

void CHtmlEditDlg::OnCancelEdit() {
    if (publishing_) return;
    // Closes without a question only when nothing was changed and the body is empty; a page opened
    // with content asks even if it was not touched.
    if (!modified && GetBodyHtml().empty()) {
        Finish(wxID_CANCEL);
        return;
    }
    if (MessageBoxes().AskYesNo("Cancel and lose changes?", true, "Cancel") == BoxAnswer::Yes)
        Finish(wxID_CANCEL);
}

void CHtmlEditDlg::OnCloseWindow(wxCloseEvent& event) {
    // While publishing, the close is refused, and the user can cancel from the progress window
    // instead. A close that cannot be vetoed goes on below, where OnCancelEdit does nothing during
    // an attempt.
    if (publishing_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    OnCancelEdit();
    // If the editor is still open, the user chose to keep editing, so the close is refused.
    if (!finished_ && event.CanVeto()) event.Veto();
}

void CHtmlEditDlg::OnStyle() {
    CRMStyleManagerDlg dialog(this, page.styleBlock, env_.richMessagesFolder);
    if (dialog.ShowModal() != wxID_OK) return;
    // The body is read back after the style is accepted and before the reload; without this the
    // reload would bring back the last stored body and lose the edits made since.
    page.pageHtml = GetBodyHtml();
    page.styleBlock = dialog.GetStyle();
    LoadPageIntoEditor();
}

}  // namespace missivant
