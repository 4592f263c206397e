/*
 * Runs the two-step assistant: the constructor builds the controls, Open() loads the template
 * text, and each change in step 2 builds a page from that text and the controls for the editor's
 * phone preview. OnNext and OnBack move pageIndex_, and ApplyPage makes the book, the preview and
 * the buttons follow it. Finishing replaces templateHtml_ with the built page and writes that to
 * the editor's document. The editor must be set before Open(), which reads the template folder
 * from it, and must outlive the dialog, because the destructor still hides its preview window.
 */
#include "richpages/ui/RMAssistantDlg.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/filepicker.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/UiServices.h"
#include "richpages/PageEditor.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/WindowFrame.h"

namespace missivant {

namespace {

// Indexed by part number, so the order must match AssistantPartOf() and the arrays checks_, edits_
// and pickers_.
const char* const kPartLabels[kAssistantPartCount] = {"Upper heading", "Upper sub-heading", "Upper image",
                                                      "Lower heading", "Lower sub-heading", "Lower image"};

}  // namespace

CRMAssistantDlg::CRMAssistantDlg(CHtmlEditDlg* parent)
    : wxDialog(parent, IDD, kAssistantCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    BuildControls();
    Bind(wxEVT_CLOSE_WINDOW, &CRMAssistantDlg::OnCloseWindow, this);
}

CRMAssistantDlg::~CRMAssistantDlg() {
    CloseSteps();
}

// With IDB_TEMPLATE all blocks get their full colour. With a part's picture id only the blocks
// with that focusId do, on a yellow band, and the rest turn grey: 12015 lights the block at y 44
// alone, 12014 the first two.
wxBitmap CRMAssistantDlg::StepPicture(int id) {
    // A phone-shaped sketch of the template; the focused part is highlighted.
    wxBitmap bitmap(140, 210, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 90, 90), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(4, 4, 132, 202, 10);
    const wxColour focus(255, 200, 60), text(70, 110, 170), picture(120, 170, 90), faint(200, 200, 200);
    struct Block {
        int y, h, w;
        bool image;
        int focusId;
    };
    // Pixels within the 140 x 210 bitmap. A heading and its sub-heading share one focusId, so they
    // light up together.
    const Block blocks[] = {{16, 12, 100, false, 12014}, {32, 6, 80, false, 12014},
                            {44, 50, 112, true, 12015},  {104, 12, 90, false, 12017},
                            {120, 6, 70, false, 12017},  {132, 60, 112, true, 12018}};
    for (const Block& b : blocks) {
        const bool focused = b.focusId == id;
        if (focused) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(focus));
            // The band reaches 3 pixels above and below its block and is drawn before it. Where
            // two bands follow each other the second must not cover the first block: the band of
            // the block at y 32 starts at 29, and the block above ends at 28.
            dc.DrawRectangle(10, b.y - 3, 120, b.h + 6);
        }
        const bool overview = id == IDB_TEMPLATE;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(b.image ? (overview || focused ? picture : faint)
                                    : (overview || focused ? text : faint)));
        dc.DrawRectangle(14, b.y, b.w, b.h);
    }
    // A bitmap has to be released from the memory DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CRMAssistantDlg::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    book_ = new wxSimplebook(this, IDC_PLACEHOLDER);

    // Step 1.
    page1_ = new wxPanel(book_, IDD_PAGE1);
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticBitmap(page1_, IDC_PICTURE, StepPicture(IDB_TEMPLATE)), 0, wxALL, 8);
        auto* col = new wxBoxSizer(wxVERTICAL);
        auto* intro = new wxStaticText(page1_, wxID_ANY, kAssistantIntroText);
        intro->Wrap(300);
        col->Add(intro, 0, wxBOTTOM, 12);
        // wxRB_GROUP starts a new group, and insert_ joins it as the next radio button, so
        // checking one clears the other.
        assist_ = new wxRadioButton(page1_, IDC_ASSIST, kAssistantAssistText, wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
        insert_ = new wxRadioButton(page1_, IDC_INSERT, kAssistantInsertText);
        assist_->SetValue(true);
        col->Add(assist_, 0, wxBOTTOM, 6);
        col->Add(insert_, 0);
        row->Add(col, 1, wxALL, 8);
        page1_->SetSizer(row);
    }
    book_->AddPage(page1_, "");

    // Step 2.
    page2_ = new wxPanel(book_, IDD_PAGE2);
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // No part has the focus yet, so the control starts without a picture but reserves the 140
        // x 210 that StepPicture() draws.
        focusPicture_ =
            new wxStaticBitmap(page2_, IDC_PICTURE, wxNullBitmap, wxDefaultPosition, wxSize(140, 210));
        row->Add(focusPicture_, 0, wxALL, 8);
        auto* grid = new wxFlexGridSizer(2, 4, 8);
        grid->AddGrowableCol(1, 1);
        for (int i = 0; i < kAssistantPartCount; ++i) {
            const AssistantPartInfo& part = AssistantPartOf(i);
            // A hint takes a grid row of its own above the field, with a spacer in the first
            // column to keep the check boxes and fields aligned.
            if (i == kUpperHeading || i == kLowerHeading || part.image) {
                grid->AddSpacer(0);
                grid->Add(new wxStaticText(page2_, wxID_ANY,
                                           part.image ? kAssistantImageHint : kAssistantHeadingHint));
            }
            auto* check = new wxCheckBox(page2_, part.checkId, kPartLabels[i]);
            check->SetValue(true);
            checks_[static_cast<std::size_t>(i)] = check;
            grid->Add(check, 0, wxALIGN_CENTER_VERTICAL);
            wxWindow* field = nullptr;
            if (part.image) {
                auto* picker = new wxFilePickerCtrl(page2_, part.editId, wxEmptyString, "Select an image",
                                                    kAssistantImageFilter, wxDefaultPosition, wxSize(260, -1),
                                                    wxFLP_OPEN | wxFLP_USE_TEXTCTRL);
                pickers_[static_cast<std::size_t>(i)] = picker;
                picker->Bind(wxEVT_FILEPICKER_CHANGED, [this](wxFileDirPickerEvent&) { OnPartChanged(); });
                // The picker's text control is bound as well, so a typed path refreshes the
                // preview and the focus picture changes as it does for the headings.
                if (wxTextCtrl* text = picker->GetTextCtrl()) {
                    text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPartChanged(); });
                    text->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& e) {
                        OnPartFocus(i);
                        e.Skip();
                    });
                }
                field = picker;
            } else {
                auto* edit =
                    new wxTextCtrl(page2_, part.editId, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
                edits_[static_cast<std::size_t>(i)] = edit;
                edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPartChanged(); });
                edit->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& e) {
                    OnPartFocus(i);
                    // Skip() passes the focus event on to the control; without it the native edit
                    // may not handle its focus and caret properly.
                    e.Skip();
                });
                field = edit;
            }
            grid->Add(field, 1, wxEXPAND);
            check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPartChanged(); });
        }
        row->Add(grid, 1, wxALL | wxEXPAND, 8);
        page2_->SetSizer(row);
    }
    book_->AddPage(page2_, "");
    top->Add(book_, 1, wxEXPAND | wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* sample = new wxButton(this, IDC_VIEW_SAMPLE, "View Sample");
    buttons->Add(sample, 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    back_ = new wxButton(this, IDC_BACK, "Back");
    next_ = new wxButton(this, IDC_NEXT, "Next");
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->Hide();
    buttons->Add(back_, 0, wxRIGHT, 4);
    buttons->Add(next_, 0, wxRIGHT, 4);
    buttons->Add(cancel_, 0);
    buttons->Add(ok, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    assist_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAssist(true); });
    insert_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAssist(false); });
    back_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); });
    next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    sample->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnViewSample(); });
    // EndModal() is valid only in a modal run, so a dialog shown without one gets its return code
    // set and is hidden.
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CloseSteps();
        if (IsModal()) {
            EndModal(wxID_CANCEL);
        } else {
            SetReturnCode(wxID_CANCEL);
            Hide();
        }
    });
}

// Runs once: ShowModal() calls it too, so an earlier direct call does not reset the step or load
// the template again. Setting opened_ also lets OnPartChanged() begin to refresh the preview.
void CRMAssistantDlg::Open() {
    if (opened_) return;
    opened_ = true;
    wxWindow* over = editor != nullptr && editor->GetParent() != nullptr ? editor->GetParent() : GetParent();
    KeepPlaceWhenShown(this);
    if (over != nullptr && over->IsShown())
        CentreOnParent();
    else
        Centre();
    pageIndex_ = 0;
    book_->ChangeSelection(0);
    ApplyButtons(AssistantButtonRule(false, true, false));
    const std::string common = editor != nullptr ? editor->GetEnvironment().commonDataFolder : std::string();
    if (!LoadTextFile(MakeLumicardSampleHtmlPath(common, kAssistantTemplateName), templateHtml_)) {
        // After a failed load the dialog stays open with an empty template, so no partly read text
        // reaches the builders.
        templateHtml_.clear();
        MessageBoxes().Show(kAssistantTemplateError, BoxIcon::Warning, kAssistantTemplateErrorCaption);
    }
}

int CRMAssistantDlg::ShowModal() {
    Open();
    const int code = wxDialog::ShowModal();
    // Hides the preview whichever way the modal loop ended, also when no handler of this class
    // closed the dialog.
    CloseSteps();
    return code;
}

// The label set here is more than display: OnNext() reads it to decide between moving on and
// finishing. Layout() is needed because the label's width and the presence of Back change the
// button row.
void CRMAssistantDlg::ApplyButtons(const AssistantButtons& buttons) {
    back_->Show(buttons.backShown);
    back_->Enable(buttons.backShown);
    next_->SetLabel(buttons.nextLabel);
    next_->Enable(buttons.nextEnabled);
    Layout();
}

void CRMAssistantDlg::ApplyPage() {
    book_->ChangeSelection(static_cast<std::size_t>(pageIndex_));
    // OnViewSample() chooses its content by pageIndex_, so the index must be set before this call.
    // Going back to step 1 leaves the preview showing what it had.
    if (pageIndex_ == 1) OnViewSample();
    ApplyButtons(AssistantPageButtons(pageIndex_));
}

// SetValue() on a radio button sends no event, so this can run from the radios' own handlers
// without calling itself again.
void CRMAssistantDlg::SetAssist(bool assist) {
    assist_->SetValue(assist);
    insert_->SetValue(!assist);
    ApplyButtons(assist ? AssistantButtonRule(false, true, false) : AssistantButtonRule(false, false, true));
}

void CRMAssistantDlg::OnNext() {
    // The button's label holds the state: a text with "Finish" ends the dialog from whichever step
    // is open. Changing that word in the button rules would change this flow.
    if (next_->GetLabel().Contains("Finish")) {
        // The page is written to the editor before the dialog ends, so a caller that sees wxID_OK
        // finds the document filled.
        if (!Finished()) return;
        CloseSteps();
        if (IsModal()) {
            EndModal(wxID_OK);
        } else {
            SetReturnCode(wxID_OK);
            Hide();
        }
        return;
    }
    // Clamped to the two steps: 0 becomes 1, and 1 stays 1.
    pageIndex_ = std::min(1, pageIndex_ + 1);
    ApplyPage();
}

void CRMAssistantDlg::OnBack() {
    pageIndex_ = std::max(0, pageIndex_ - 1);
    ApplyPage();
}

// Step 1 shows the shipped sample page, step 2 the page as filled in so far. The preview is placed
// beside the dialog on the first call alone, so a later call does not move a window the user has
// dragged elsewhere.
void CRMAssistantDlg::OnViewSample() {
    if (editor == nullptr || editor->GetPreviewWindow() == nullptr) return;
    if (!previewPlaced_) {
        previewPlaced_ = true;
        editor->PlacePreviewBesideOwner(this, -40, true);
    }
    if (pageIndex_ == 1)
        RefreshPreview(true);
    else
        editor->ShowSampleInPreview(editor->GetEnvironment().commonDataFolder, kAssistantSamplePage);
}

// A part has either an edit or a picker and the other pointer is null, so one of the two lines
// fills text[i]. The text of an unchecked part is read as well; checked[i] tells the builder to
// leave that part out.
AssistantInput CRMAssistantDlg::ReadInput() const {
    AssistantInput in;
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        in.checked[i] = checks_[i]->GetValue();
        if (edits_[i] != nullptr) in.text[i] = edits_[i]->GetValue().utf8_string();
        if (pickers_[i] != nullptr) in.text[i] = pickers_[i]->GetPath().utf8_string();
    }
    return in;
}

// The result is returned and not stored in templateHtml_, so the next preview starts from the
// loaded template again. upper_ and lower_ are members because the builder gets the same two image
// slots at each call.
std::string CRMAssistantDlg::BuildPreview() {
    AssistantFolders folders;
    if (editor != nullptr) {
        folders.commonDataFolder = editor->GetEnvironment().commonDataFolder;
        folders.richMessagesFolder = editor->GetEnvironment().richMessagesFolder;
        folders.openingSequenceId = editor->openingSequenceId;
    }
    return BuildAssistantPreview(templateHtml_, ReadInput(), folders, upper_, lower_);
}

// `show` is true from View Sample and on entering step 2, false for edits, which update the
// content without asking for the window to be shown.
void CRMAssistantDlg::RefreshPreview(bool show) {
    const std::string page = BuildPreview();
    if (editor != nullptr) editor->ShowBodyInPreview(page, show);
}

void CRMAssistantDlg::OnPartChanged() {
    // Controls can send change events before Open() has loaded the template; there is nothing to
    // build from yet.
    if (!opened_) return;
    RefreshPreview(false);
}

// Runs on gaining focus; nothing resets it on losing focus, so the picture of the last field
// entered stays.
void CRMAssistantDlg::OnPartFocus(int part) {
    focusPicture_->SetBitmap(StepPicture(AssistantPartOf(part).focusPicture));
}

// Builds from templateHtml_ and overwrites it with the result, so a second call would start from
// the finished page. pageIndex_ tells the builder whether the user finished from step 1 or step 2.
bool CRMAssistantDlg::Finished() {
    const std::string common = editor != nullptr ? editor->GetEnvironment().commonDataFolder : std::string();
    templateHtml_ = BuildAssistantFinished(
        templateHtml_, pageIndex_, ReadInput(), common,
        [this](const std::string& path, const CHtmlImageProperties& properties, std::string& copy) {
            if (editor == nullptr || !editor->AddImageFile(path, properties)) return false;
            // Relies on AddImageFile() having put the new image last in the list; its stored path,
            // not the one the user chose, goes back to the builder.
            copy = editor->page.images.back().imagePath;
            return true;
        });
    if (editor == nullptr) return true;
    // The order matters: the editor's document has to be ready before its body is replaced, and
    // the images can be fitted only once the new body holds them.
    editor->WaitForDocument();
    editor->SetDocumentBody(templateHtml_);
    editor->FitImagesToProperties();
    return true;
}

void CRMAssistantDlg::OnCloseWindow(wxCloseEvent& event) {
    CloseSteps();
    // Skip() lets wxDialog go on with its normal closing.
    event.Skip();
}

// Can run several times for one dialog (Cancel, the end of ShowModal, the destructor), so it must
// stay repeatable. It hides the window and does not destroy it, as the preview is the editor's.
void CRMAssistantDlg::CloseSteps() {
    if (editor != nullptr && editor->GetPreviewWindow() != nullptr) editor->GetPreviewWindow()->Hide();
}

}  // namespace missivant
