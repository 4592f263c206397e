/*
 * Asks how a new page is to start and hands back the choice with the template or PDF it needs.
 * ApplyOptionRule is the centre: it turns the checked radio button into `choice`, decides which
 * controls are visible and shows or hides the preview. Initialise fills the template list and
 * makes the preview window before the dialog is shown, and PreviewSelection loads the selected
 * template into it. OnOk checks that the choice is complete, stores the file and folder and closes
 * through End, after which CNewRmOptions::Run copies the results to its caller.
 */
#include "richpages/ui/NewRmOptionsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>

#include "richpages/Lumicard.h"
#include "richpages/PageEditor.h"
#include "kit/ui/DlgPleaseWait.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/WindowFrame.h"
#include "richpages/ui/PreviewPlacement.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

// A panel one pixel high serves as a coloured rule; its width is left to the sizer, so it must be
// added with wxEXPAND.
wxPanel* Line(wxWindow* parent, const wxColour& colour) {
    auto* line = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1));
    line->SetBackgroundColour(colour);
    line->SetMinSize(wxSize(-1, 1));
    return line;
}

}  // namespace

// The controls must all exist before HoldOneSize, which runs ApplyOptionRule over them. The
// preview window is made later, in Initialise, so that method has to cope without one.
CNewRmOptionsDlg::CNewRmOptionsDlg(wxWindow* parent, std::string richMessagesFolder,
                                   std::string commonDataFolder, CSettingsFile* settings)
    : wxDialog(parent, IDD, kNewRmOptionsCaption),
      richMessagesFolder_(std::move(richMessagesFolder)),
      commonDataFolder_(std::move(commonDataFolder)),
      settings_(settings) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int ids[4] = {IDC_BLANK, IDC_ASSISTANT, IDC_TEMPLATE, IDC_PDF};
    const char* labels[4] = {"Blank message", "Open the Lumi-card Assistant",
                             "Create a message using a Rich Media template", "Attach a PDF document"};
    for (int i = 0; i < 4; ++i) {
        // wxRB_GROUP on the first button alone puts the four in one group, so checking one clears
        // the others. Option numbers are the index plus 1.
        radios_[i] = new wxRadioButton(this, ids[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        sizer->Add(radios_[i], 0, wxLEFT | wxRIGHT | wxTOP, 8);
        Bind(
            wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplyOptionRule(); }, ids[i]);
    }
    templateList_ = new wxListBox(this, IDC_LIST, wxDefaultPosition, wxSize(360, 160));
    sizer->Add(templateList_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    description_ = new wxPanel(this, IDC_DESCRIPTION, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    description_->SetBackgroundColour(wxColour(0xe4, 0xec, 0xf7));
    description_->SetForegroundColour(wxColour(0x76, 0x76, 0x76));
    auto* box = new wxBoxSizer(wxVERTICAL);
    descriptionTitle_ = new wxStaticText(description_, wxID_ANY, "");
    descriptionTitle_->SetForegroundColour(*wxBLACK);
    box->Add(descriptionTitle_, 0, wxALL, 3);
    box->Add(Line(description_, wxColour(0x9e, 0xbb, 0xdd)), 0, wxEXPAND);
    box->Add(Line(description_, *wxWHITE), 0, wxEXPAND);
    descriptionText_ = new wxStaticText(description_, wxID_ANY, "");
    descriptionText_->SetForegroundColour(*wxBLACK);
    box->Add(descriptionText_, 1, wxEXPAND | wxALL, 3);
    auto* padding = new wxBoxSizer(wxVERTICAL);
    padding->Add(box, 1, wxEXPAND | wxALL, 4);
    description_->SetSizer(padding);
    sizer->Add(description_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    // The buttons keep to the bottom of the held size whichever option shows less.
    filler_ = sizer->AddStretchSpacer();

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    previewCheck_ = new wxCheckBox(this, IDC_SHOW_PREVIEW, "Show Preview");
    row->Add(previewCheck_, 0, wxALIGN_CENTER_VERTICAL);
    dontShowCheck_ = new wxCheckBox(this, IDC_DONT_SHOW, "Don't show this screen again");
    // Though hidden, the box still carries the setting: Initialise loads it and OnOk writes it
    // back, so the stored value survives.
    dontShowCheck_->Hide();
    row->Add(dontShowCheck_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    row->AddStretchSpacer();
    okButton_ = new wxButton(this, wxID_OK, "OK");
    row->Add(okButton_, 0, wxRIGHT, 6);
    row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
    // The size the window is first made with is the one it shows at under a window
    // manager: it is the held one from the start.
    HoldOneSize();
    CentreOnOwner(this);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { PreviewSelection(); }, IDC_LIST);
    Bind(
        wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOk(); }, IDC_LIST);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyOptionRule(); }, IDC_SHOW_PREVIEW);
}

CNewRmOptionsDlg::~CNewRmOptionsDlg() = default;

void CNewRmOptionsDlg::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    // Samples come first, then the user's templates, and rows_ keeps the same order as the list
    // box, whose selection index is used directly on rows_. With 3 samples, index 3 is the first
    // user template. Sorting the list box would break this.
    rows_ = ListPageFiles(commonDataFolder_, kLumicardTemplateHtmlExt, kSampleTemplateItem);
    for (PageListRow& userRow : ListPageFiles(richMessagesFolder_, kLumicardTemplateExt, kUserTemplateItem))
        rows_.push_back(std::move(userRow));
    for (const PageListRow& r : rows_) templateList_->Append(wxString::FromUTF8(r.text));
    if (previewWindow_ == nullptr) previewWindow_ = new CFrameTabletDlg(this);
    // Fitted again with the templates listed, then centred on its owner (on the screen
    // while the owner is not shown).
    HoldOneSize();
    CentreOnOwner(this);
    if (settings_ != nullptr) dontShowCheck_->SetValue(settings_->GetInt(kDontShowComposeOptionsKey) != 0);
    previewCheck_->SetValue(true);
}

// Lays the dialog out for each option and keeps the largest width and the largest height
// separately: 400 by 300 and 380 by 350 give 400 by 350.
void CNewRmOptionsDlg::HoldOneSize() {
    // One size for every option, fitted to the largest and held, so that the dialog
    // opens, and stays, at the same size whichever option is checked.
    // Client sizes: the toolkit counts the window manager's frame into a window's size
    // only once it knows that frame.
    wxSize fitted;
    // Option 1 comes last so that the dialog is left with it checked. Any earlier selection is
    // lost, so SelectOption has an effect only after Initialise.
    for (const int option : {2, 3, 4, 1}) {
        // Setting a radio button in code sends no event, so the rule has to be applied by hand.
        radios_[option - 1]->SetValue(true);
        ApplyOptionRule();
        fitted.IncTo(GetSizer()->ComputeFittingClientSize(this));
    }
    // The limits of an earlier call are lifted first; otherwise the constructor's size would
    // restrict the new one when Initialise fits the dialog again.
    SetMinClientSize(wxDefaultSize);
    SetMaxClientSize(wxDefaultSize);
    SetClientSize(fitted);
    SetMinClientSize(fitted);
    SetMaxClientSize(fitted);
    Layout();
}

int CNewRmOptionsDlg::ShowModal() {
    Initialise();
    return wxDialog::ShowModal();
}

// Returns 1 to 4, and 1 if no button is checked.
int CNewRmOptionsDlg::CheckedOption() const {
    for (int i = 0; i < 4; ++i)
        if (radios_[i]->GetValue()) return i + 1;
    return 1;
}

void CNewRmOptionsDlg::SelectOption(int option) {
    // The number becomes an array index below, so one out of range is ignored.
    if (option < 1 || option > 4) return;
    radios_[option - 1]->SetValue(true);
    ApplyOptionRule();
}

// Hides the list and the preview first, then shows what the rule for the checked option asks for.
// It runs on each change of option or of the preview box, and again on OK.
void CNewRmOptionsDlg::ApplyOptionRule() {
    okButton_->SetLabel("OK");
    templateList_->Hide();
    if (previewWindow_ != nullptr) previewWindow_->Hide();
    const NewPageOptionView view = NewPageOptionRule(CheckedOption());
    choice = view.choice;
    previewCheck_->Show(view.showPreviewCheck);
    description_->Show(view.showDescription);
    descriptionTitle_->SetLabelMarkup(wxString::FromUTF8(NewPageOptionTitleMarkup(view)));
    descriptionText_->SetLabelMarkup(wxString::FromUTF8(NewPageOptionTextMarkup(view)));
    // Wrapping works on the text just set, so it is repeated for each option. The resulting height
    // differs with the text, which is part of what HoldOneSize measures.
    descriptionText_->Wrap(FromDIP(340));
    templateList_->Show(view.showList);
    // Shown beside the list, the filler would double the room the sizer asks for it.
    filler_->Show(!view.showList);
    templateList_->Enable(view.listEnabled);
    okButton_->SetLabel(wxString::FromUTF8(view.okText));
    Layout();
    // The preview appears only for the template choice with its box ticked. It is placed again
    // each time, so a window the user has moved returns beside the dialog.
    if (choice == 3 && previewCheck_->GetValue() && previewWindow_ != nullptr) {
        const wxRect rect = ScreenFrameRect(this);
        const wxRect screen =
            wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(this)))).GetGeometry();
        const ScreenPoint at = PlaceOptionsPreview(rect.GetLeft(), rect.GetTop(), rect.GetRight(),
                                                   rect.GetBottom(), screen.width, screen.height);
        PlacePreviewInsideTheScreen(previewWindow_, this, wxPoint(at.x, at.y), 50, -130);
        previewWindow_->Show();
    }
}

// The row's item kind decides how it is read: a sample is a plain HTML file in the common data
// folder, a user template is loaded as a CLumicard from the RichMessages folder. If loading fails
// the window keeps its earlier content, but is still shown or hidden as the box says.
void CNewRmOptionsDlg::PreviewSelection() {
    const int index = templateList_->GetSelection();
    if (index == wxNOT_FOUND || previewWindow_ == nullptr) return;
    const PageListRow& row = rows_[static_cast<std::size_t>(index)];
    const std::string name = TrimBlanks(row.text);
    if (name.empty()) return;
    if (row.data == kSampleTemplateItem) {
        // A sample is a style block and a body, its pictures named from the common data folder.
        std::string html;
        if (LoadTextFile(MakeLumicardSampleHtmlPath(commonDataFolder_, name), html))
            previewWindow_->ShowPreviewPage(
                std::string(), html, std::string(), richMessagesFolder_, commonDataFolder_,
                wxFileSystem::FileNameToURL(wxFileName::DirName(wxString::FromUTF8(commonDataFolder_))).utf8_string());
    } else {
        CLumicard page;
        if (page.LoadFromFile(MakeLumicardTemplatePath(richMessagesFolder_, name)))
            previewWindow_->ShowPreviewPage(page.styleBlock, page.pageHtml, std::string(),
                                            richMessagesFolder_, commonDataFolder_);
    }
    previewWindow_->Show(previewCheck_->GetValue());
}

// Hides the preview before closing, so it doesn't stay up after the dialog. Outside a modal loop
// EndModal isn't valid, so only the return code is set.
void CNewRmOptionsDlg::End(int code) {
    if (previewWindow_ != nullptr) previewWindow_->Hide();
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// False means the choice is incomplete, with no template selected or no PDF picked, and the dialog
// stays open.
bool CNewRmOptionsDlg::OnOk() {
    // Brings `choice` into line with the radio buttons, which may have been set in code without an
    // event.
    ApplyOptionRule();
    if (settings_ != nullptr)
        settings_->SetBool(kDontShowComposeOptionsKey, dontShowCheck_->GetValue() ? 1 : 0);
    if (choice == 3) {
        const int index = templateList_->GetSelection();
        if (index == wxNOT_FOUND) return false;
        const PageListRow& row = rows_[static_cast<std::size_t>(index)];
        const std::string name = TrimBlanks(row.text);
        if (name.empty()) return false;
        // Both kinds of template get the same extension here, so templateFolder is what tells a
        // sample from a user template.
        templateFile = name + "." + std::string(kLumicardTemplateHtmlExt);
        templateFolder = row.data == kSampleTemplateItem ? commonDataFolder_ : richMessagesFolder_;
        End(wxID_OK);
        return true;
    }
    if (choice == 4) {
        std::string path;
        // A chooser set by the caller replaces the wait window and the file dialog altogether.
        if (choosePdfFile) {
            path = choosePdfFile();
        } else {
            auto* wait = new CDlgPleaseWait(this);
            wait->Show();
            // OK and Cancel are disabled while the file dialog is open, so this dialog can't be
            // ended underneath it; both are enabled again whether or not a file was picked.
            okButton_->Disable();
            FindWindow(wxID_CANCEL)->Disable();
            wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                                "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*",
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (dialog.ShowModal() == wxID_OK) path = dialog.GetPath().utf8_string();
            okButton_->Enable();
            FindWindow(wxID_CANCEL)->Enable();
            // A top-level window is removed with Destroy rather than delete, so that events still
            // pending for it are handled first.
            wait->Destroy();
        }
        if (path.empty()) return false;
        // For a PDF this is the full path, unlike the bare file name stored for a template, and
        // templateFolder is left alone.
        templateFile = path;
        End(wxID_OK);
        return true;
    }
    End(wxID_OK);
    return true;
}

// Returns 0 when cancelled, leaving folder and file as they were, otherwise the choice. The
// folders are asked for on each run, so a change between runs is picked up. After OK both strings
// are overwritten, even for a choice that sets neither.
int CNewRmOptions::Run(wxWindow* parent, std::string& folder, std::string& file) {
    const Folders folders = folders_ ? folders_() : Folders();
    CNewRmOptionsDlg dialog(parent, folders.richMessagesFolder, folders.commonDataFolder, folders.settings);
    if (dialog.ShowModal() != wxID_OK) return 0;
    folder = dialog.templateFolder;
    file = dialog.templateFile;
    return dialog.choice;
}

}  // namespace missivant
