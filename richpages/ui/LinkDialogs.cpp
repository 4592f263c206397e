/*
 * Collects the details of action links and page links through modal dialogs that share one flow.
 * The caller fills a dialog's public fields, RunLinkDialog calls Load to put them into the
 * controls, and OK calls Accept, which writes them back or refuses. The selector opens the link
 * properties, which can open the advanced properties; each hands down a copy of its link and takes
 * up the result only after OK. Helper functions decide what the fields mean and which input is
 * refused, while the classes here move values between them and the controls.
 */
#include "richpages/ui/LinkDialogs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/html/htmlwin.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <utility>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

// The one runner shared by all dialogs here, created empty on first use. It is returned by
// reference so that SetLinkDialogRunner can assign to it.
LinkDialogRunner& Runner() {
    static LinkDialogRunner runner;
    return runner;
}

std::string Utf8(const wxTextCtrl* edit) {
    return edit->GetValue().utf8_string();
}

}  // namespace

// --- Base ---------------------------------------------------------------------------

CLinkDialog::CLinkDialog(wxWindow* parent, int id, const wxString& caption)
    : wxDialog(parent, id, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    // These handlers do not skip the event, so the default OK and Cancel handling of wxDialog does
    // not run and Accept alone decides whether OK closes the dialog.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ClickOk(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, wxID_CANCEL);
}

// EndModal may be called only while the dialog is modal. Under a runner it may never be shown, and
// then only the return code records how it ended.
void CLinkDialog::Finish(int code) {
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// When Accept returns false the dialog stays open, unless Accept has already called Finish itself,
// as the selector does for page links.
void CLinkDialog::ClickOk() {
    if (Accept()) Finish(wxID_OK);
}

// Call this after the other controls have been added, so that the row ends up at the bottom. The
// handlers from the constructor find the buttons by their ids, so a different caption such as
// "Next >>" changes nothing in the flow.
void CLinkDialog::AddButtonRow(wxSizer* sizer, const wxString& okCaption) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, okCaption);
    ok->SetDefault();
    row->Add(ok, 0, wxRIGHT, 6);
    row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
}

// An empty runner brings back the normal modal display.
void SetLinkDialogRunner(LinkDialogRunner runner) {
    Runner() = std::move(runner);
}

// Load reads the dialog's public fields, so they must be set before this call. With a runner the
// return code starts as Cancel, so a runner that presses no button does not leave a code that
// looks like OK. Otherwise Fit comes after Load, because Load can change labels and show or hide
// controls.
int RunLinkDialog(CLinkDialog& dialog) {
    dialog.Load();
    if (Runner()) {
        dialog.SetReturnCode(wxID_CANCEL);
        return Runner()(dialog);
    }
    dialog.Fit();
    CentreOnOwner(&dialog);
    return dialog.ShowModal();
}

// --- Reporting code -------------------------------------------------------------------

CRMReportingCodeDlg::CRMReportingCodeDlg(wxWindow* parent)
    : CLinkDialog(parent, IDD, "Lumi-card Action: Reporting Code") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, 28037, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL, 8);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* first =
        new wxStaticText(this, wxID_ANY,
                         "You are inserting a Lumi-card action link. You will receive an Inbox message "
                         "when the recipient clicks or touches this link. ");
    // Wrapping has to come before SetSizerAndFit; otherwise the dialog would be sized for the text
    // on one long line.
    first->Wrap(380);
    auto* second = new wxStaticText(this, wxID_ANY,
                                    "To be able to distinguish this event from other similar events, please "
                                    "specify a reporting code. Eg. 'Golf Day Invite' or 'Survey 1' etc.");
    second->Wrap(380);
    texts->Add(first, 0, wxBOTTOM, 8);
    texts->Add(second, 0, wxBOTTOM, 8);
    codeEdit_ = new wxTextCtrl(this, IDC_CODE);
    codeEdit_->SetMaxLength(kReportingCodeMaxChars);
    texts->Add(codeEdit_, 0, wxEXPAND);
    top->Add(texts, 1, wxEXPAND | wxALL, 8);
    sizer->Add(top, 1, wxEXPAND);
    AddButtonRow(sizer);
    SetSizerAndFit(sizer);
}

void CRMReportingCodeDlg::Load() {
    codeEdit_->ChangeValue(Wx(reportingCode));
    codeEdit_->SetFocus();
}

// The limit counts characters, not bytes: "é" takes two bytes in UTF-8 but counts as one. Cutting
// the wxString rather than the UTF-8 text keeps the cut from landing inside a character. An empty
// code is accepted.
bool CRMReportingCodeDlg::Accept() {
    std::string code = Utf8(codeEdit_);
    // A pasted text is not limited by the edit.
    if (wxString::FromUTF8(code).length() > kReportingCodeMaxChars)
        code = wxString::FromUTF8(code).Left(kReportingCodeMaxChars).utf8_string();
    reportingCode = code;
    return true;
}

// --- Advanced properties ----------------------------------------------------------------

CRMActionDlg::CRMActionDlg(wxWindow* parent)
    : CLinkDialog(parent, IDD, "Lumi-card Action - Advanced Properties") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1, 1);
    // Adds one grid row and returns both label and edit, so that a caller can hide the whole row
    // as is done for the response action.
    auto addEdit = [&](int id, const char* label, bool multiline = false) {
        auto* text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label));
        auto* edit =
            new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition,
                           multiline ? wxSize(320, 60) : wxSize(320, -1), multiline ? wxTE_MULTILINE : 0);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edit, 1, wxEXPAND);
        return std::make_pair(text, edit);
    };
    actionTextEdit_ =
        addEdit(IDC_ACTION_TEXT, "Action Link Text : The link text that will be clicked. Eg. 'Yes please' ")
            .second;
    reportingCodeEdit_ = addEdit(IDC_REPORTING_CODE, "Reporting code : Eg. 'Invite001-YES'").second;
    responseMessageEdit_ =
        addEdit(IDC_RESPONSE_MESSAGE, "Response User Message': Eg. 'Thanks for your feedback'", true).second;
    responseLinkTextEdit_ = addEdit(IDC_RESPONSE_LINK_TEXT,
                                    "Response Link Text : The link text for the next action. Eg. 'Continue' ")
                                .second;
    auto action = addEdit(IDC_RESPONSE_ACTION, "Response action");
    responseActionEdit_ = action.second;
    // Kept for the link's value, not shown.
    action.first->Hide();
    // A sizer leaves out hidden windows, so the row takes no space, yet Load and Accept still
    // carry its value through the control.
    responseActionEdit_->Hide();
    responseLinkTextEdit_->SetMaxLength(kResponseFieldMaxChars);
    responseActionEdit_->SetMaxLength(kResponseFieldMaxChars);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    confirmCheck_ = new wxCheckBox(this, IDC_CONFIRM, "Requires confirmation. E.g. 'Are you sure?'");
    sizer->Add(confirmCheck_, 0, wxLEFT | wxRIGHT, 8);
    confirmTextEdit_ = new wxTextCtrl(this, IDC_CONFIRM_TEXT);
    sizer->Add(confirmTextEdit_, 0, wxEXPAND | wxALL, 8);
    multipleCheck_ = new wxCheckBox(this, IDC_MULTIPLE, "Allow multiple entries");
    sizer->Add(multipleCheck_, 0, wxLEFT | wxRIGHT, 8);
    AddButtonRow(sizer);
    SetSizerAndFit(sizer);
}

// Returns null for an id that is not one of the edits, so callers must check unless they pass a
// known id.
wxTextCtrl* CRMActionDlg::GetEdit(int id) const {
    switch (id) {
        case IDC_ACTION_TEXT:
            return actionTextEdit_;
        case IDC_REPORTING_CODE:
            return reportingCodeEdit_;
        case IDC_RESPONSE_LINK_TEXT:
            return responseLinkTextEdit_;
        case IDC_RESPONSE_ACTION:
            return responseActionEdit_;
        case IDC_RESPONSE_MESSAGE:
            return responseMessageEdit_;
        case IDC_CONFIRM_TEXT:
            return confirmTextEdit_;
        default:
            return nullptr;
    }
}

// Keeps the opened fields in fields_ because Accept overwrites only the texts and the two check
// marks and hands the rest back as it was. ChangeValue fills an edit without raising a text event.
void CRMActionDlg::Load() {
    fields_ = OpenActionFields(link);
    actionTextEdit_->ChangeValue(Wx(fields_.actionText));
    reportingCodeEdit_->ChangeValue(Wx(fields_.reportingCode));
    responseLinkTextEdit_->ChangeValue(Wx(fields_.responseLinkText));
    responseActionEdit_->ChangeValue(Wx(fields_.responseAction));
    responseMessageEdit_->ChangeValue(Wx(fields_.responseMessage));
    confirmTextEdit_->ChangeValue(Wx(fields_.confirmText));
    actionTextEdit_->Enable(fields_.actionTextEnabled);
    reportingCodeEdit_->Enable(fields_.reportingCodeEnabled);
    confirmCheck_->SetValue(fields_.confirm);
    multipleCheck_->SetValue(fields_.multiple);
    confirmCheck_->Enable(fields_.checksEnabled);
    multipleCheck_->Enable(fields_.checksEnabled);
}

// Disabled and hidden controls are read as well and give back what Load put there. The
// confirmation text is taken over even when its box is not checked.
bool CRMActionDlg::Accept() {
    fields_.actionText = Utf8(actionTextEdit_);
    fields_.reportingCode = Utf8(reportingCodeEdit_);
    fields_.responseLinkText = Utf8(responseLinkTextEdit_);
    fields_.responseAction = Utf8(responseActionEdit_);
    fields_.responseMessage = Utf8(responseMessageEdit_);
    fields_.confirmText = Utf8(confirmTextEdit_);
    fields_.confirm = confirmCheck_->GetValue();
    fields_.multiple = multipleCheck_->GetValue();
    AcceptActionFields(fields_, link);
    return true;
}

// --- Link properties --------------------------------------------------------------------

CRMLinkInfoDlg::CRMLinkInfoDlg(wxWindow* parent, LinkDialogServices services)
    : CLinkDialog(parent, IDD, "Generic Link Info"), services_(std::move(services)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 6, 8);
    grid->AddGrowableCol(1, 1);
    label1_ = new wxStaticText(this, IDC_LABEL1, "Link Text:");
    linkTextEdit_ = new wxTextCtrl(this, IDC_LINK_TEXT, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    grid->Add(label1_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(linkTextEdit_, 1, wxEXPAND);
    // The grid has three columns and fills them in order, so a row without a button needs an empty
    // third cell or the next label would move up into it.
    grid->AddSpacer(0);

    label2_ = new wxStaticText(this, IDC_LABEL2, wxEmptyString);
    // The edit and the choice share one cell of the grid. ShowView shows or hides each of them,
    // and the hidden one takes no space.
    auto* secondCell = new wxBoxSizer(wxVERTICAL);
    secondEdit_ = new wxTextCtrl(this, IDC_SECOND);
    afterChoice_ = new wxChoice(this, IDC_AFTER);
    // The index of the selected entry is used directly as the row number, so the entries must be
    // added in row order with none left out.
    for (int row = kAfterSelf; row <= kAfterUrl; ++row) afterChoice_->Append(Wx(AfterRowText(row)));
    secondCell->Add(secondEdit_, 0, wxEXPAND);
    secondCell->Add(afterChoice_, 0, wxEXPAND);
    grid->Add(label2_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(secondCell, 1, wxEXPAND);
    grid->AddSpacer(0);

    label3_ = new wxStaticText(this, IDC_LABEL3, wxEmptyString);
    thirdEdit_ = new wxTextCtrl(this, IDC_THIRD);
    browseButton_ = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(label3_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(thirdEdit_, 1, wxEXPAND);
    grid->Add(browseButton_, 0);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);

    // Built here rather than with AddButtonRow because Advanced sits at the left of the same row.
    // The base class still handles OK and Cancel by their ids.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    advancedButton_ = new wxButton(this, IDC_ADVANCED, "Advanced...");
    row->Add(advancedButton_, 0);
    row->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    row->Add(ok, 0, wxRIGHT, 6);
    row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdvanced(); }, IDC_ADVANCED);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent& e) { OnAfterChanged(e.GetSelection()); }, IDC_AFTER);
}

// Overwrites the controls from view_, so anything typed is lost unless ReadView ran first. Hidden
// edits are filled too, which lets ReadView read the same values back. ChangeValue and
// SetSelection raise no events, so this does not lead back into OnAfterChanged. An empty caption
// keeps the present title.
void CRMLinkInfoDlg::ShowView() {
    if (!view_.caption.empty()) SetTitle(Wx(view_.caption));
    label1_->SetLabel(Wx(view_.label1));
    label2_->SetLabel(Wx(view_.label2));
    label3_->SetLabel(Wx(view_.label3));
    label2_->Show(view_.label2Shown);
    label3_->Show(view_.label3Shown);
    linkTextEdit_->ChangeValue(Wx(view_.linkText));
    linkTextEdit_->Enable(view_.linkTextEnabled);
    secondEdit_->ChangeValue(Wx(view_.second));
    secondEdit_->Show(view_.secondShown);
    thirdEdit_->ChangeValue(Wx(view_.third));
    thirdEdit_->Show(view_.thirdShown);
    afterChoice_->Show(view_.comboShown);
    if (view_.comboShown) afterChoice_->SetSelection(view_.row);
    advancedButton_->Show(view_.advancedShown);
    browseButton_->Show(view_.browseShown);
    browseButton_->Enable(view_.browseEnabled);
    Layout();
    GetSizer()->Fit(this);
}

// Brings the user's input back into view_ and leaves the labels, the flags and the selected page
// id alone. The row is kept when the choice is hidden or has no selection, since wxNOT_FOUND is -1
// and not a row.
void CRMLinkInfoDlg::ReadView() {
    view_.linkText = Utf8(linkTextEdit_);
    view_.second = Utf8(secondEdit_);
    view_.third = Utf8(thirdEdit_);
    if (view_.comboShown && afterChoice_->GetSelection() != wxNOT_FOUND)
        view_.row = afterChoice_->GetSelection();
}

// Starts from a fresh view each time. The link, the label texts and thirdValue must be set before
// this runs.
void CRMLinkInfoDlg::Load() {
    view_ = OpenLinkInfo(link, label1Text, label2Text, label3Text, thirdValue, services_.pageName);
    ShowView();
    linkTextEdit_->SetFocus();
}

// Reading first keeps what the user has typed, which ShowView would otherwise replace with older
// values.
void CRMLinkInfoDlg::OnAfterChanged(int row) {
    ReadView();
    ApplyAfterRow(view_, row);
    ShowView();
}

// Without a page chooser the button does nothing. The name and the id of the chosen page are
// stored together, and a cancelled choice leaves both as they were.
void CRMLinkInfoDlg::OnBrowse() {
    if (!services_.choosePage) return;
    ReadView();
    std::string name;
    std::int64_t id = 0;
    if (!services_.choosePage(this, previewWindow, name, id)) return;
    view_.third = name;
    view_.selectedPageId = id;
    ShowView();
}

// The text typed so far is put into the link first, so that the advanced dialog opens with it;
// this stays even after Cancel. The dialog works on its own copy, and AfterAdvanced receives that
// copy only after OK. RunLinkDialog is used here too, so a runner also drives the nested dialog.
void CRMLinkInfoDlg::OnAdvanced() {
    ReadView();
    link.linkText = view_.linkText;
    CRMActionDlg advanced(this);
    advanced.link = link;
    if (RunLinkDialog(advanced) != wxID_OK) return;
    AfterAdvanced(view_, link, advanced.link);
    ShowView();
}

// An empty message means the input was accepted. Otherwise the message is shown and the dialog
// stays open with the input in place.
bool CRMLinkInfoDlg::Accept() {
    ReadView();
    const std::string message = AcceptLinkInfo(view_, link);
    if (!message.empty()) {
        MessageBoxes().Show(message, BoxIcon::Information);
        return false;
    }
    return true;
}

// --- Selector ----------------------------------------------------------------------------

CRMSelectorDlg::CRMSelectorDlg(wxWindow* parent, LinkDialogServices services)
    : CLinkDialog(parent, IDD, "Select your Lumi-card Action"), services_(std::move(services)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Select an Option, then click Next.");
    for (int type = 0; type < kSelectorLinkTypes; ++type) {
        // Only the first button carries wxRB_GROUP, which starts the group; on a later button it
        // would split the choices into two independent groups.
        radios_[type] = new wxRadioButton(box->GetStaticBox(), kRadioIds[type], SelectorTypeLabel(type),
                                          wxDefaultPosition, wxDefaultSize, type == 0 ? wxRB_GROUP : 0);
        box->Add(radios_[type], 0, wxALL, 4);
        // The type is captured by value, since the loop variable changes and is gone when the
        // button is clicked.
        radios_[type]->Bind(wxEVT_RADIOBUTTON, [this, type](wxCommandEvent&) { SelectType(type); });
    }
    body->Add(box, 0, wxEXPAND | wxALL, 8);
    help_ = new wxHtmlWindow(this, IDC_HELP, wxDefaultPosition, wxSize(340, 240));
    body->Add(help_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(body, 1, wxEXPAND);
    AddButtonRow(sizer, "Next >>");
    SetSizerAndFit(sizer);
}

wxRadioButton* CRMSelectorDlg::GetRadio(int linkType) const {
    return linkType >= 0 && linkType < kSelectorLinkTypes ? radios_[linkType] : nullptr;
}

// Sets the radio button as well, so a call from code such as Load leaves the button, linkType_ and
// the help page in agreement. SetValue raises no event, so the handler does not call back in here.
void CRMSelectorDlg::SelectType(int linkType) {
    if (linkType < 0 || linkType >= kSelectorLinkTypes) return;
    linkType_ = linkType;
    radios_[linkType]->SetValue(true);
    const std::string page = SelectorHelpPage(linkType);
    std::error_code ec;
    const std::filesystem::path installed = std::filesystem::path(services_.commonDataFolder) / page;
    // An installed help page takes precedence over the embedded one, which is used when the file
    // is missing or does not load. With an empty folder the path would be the bare page name,
    // looked up in the current directory, hence the check. Passing `ec` keeps is_regular_file from
    // throwing.
    if (!services_.commonDataFolder.empty() && std::filesystem::is_regular_file(installed, ec) &&
        help_->LoadFile(wxFileName(wxString::FromUTF8(installed.string())))) {
        shownHelp_ = "file:" + installed.string();
        return;
    }
    const std::string_view embedded = EmbeddedLinkHelpPage(page);
    help_->SetPage(wxString::FromUTF8(embedded.data(), embedded.size()));
    shownHelp_ = "embedded:" + page;
}

void CRMSelectorDlg::Load() {
    SelectType(0);
}

bool CRMSelectorDlg::Accept() {
    // A page link is made by the callback, not by this dialog. It ends as Cancel so that the
    // caller does not use `link`, and returns false so that ClickOk does not finish it a second
    // time with OK.
    if (linkType_ == static_cast<int>(SelectorLinkType::PageToPage)) {
        if (insertPageLink) insertPageLink();
        Finish(wxID_CANCEL);
        return false;
    }
    // The presets go into a copy. If the user cancels the next dialog, the selector stays open
    // with `link` unchanged, and another type can be chosen without leftovers from the first.
    CRMActionLink copy = link;
    SelectorPresets presets;
    if (!PrepareSelectorLink(linkType_, copy, presets)) return false;
    CRMLinkInfoDlg info(this, services_);
    info.link = copy;
    info.previewWindow = previewWindow;
    info.label1Text = presets.label1Text;
    info.label2Text = presets.label2Text;
    if (RunLinkDialog(info) != wxID_OK) return false;
    link = info.link;
    return true;
}

// --- Page linker ---------------------------------------------------------------------------

CRMPageLinkerDlg::CRMPageLinkerDlg(wxWindow* parent, LinkDialogServices services)
    : CLinkDialog(parent, IDD, "Lumi-card Page Linker"), services_(std::move(services)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 6, 8);
    grid->AddGrowableCol(1, 1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Selected Lumi-card:"), 0, wxALIGN_CENTER_VERTICAL);
    pageEdit_ =
        new wxTextCtrl(this, IDC_PAGE, wxEmptyString, wxDefaultPosition, wxSize(320, -1), wxTE_READONLY);
    grid->Add(pageEdit_, 1, wxEXPAND);
    auto* browse = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(browse, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Link Text:"), 0, wxALIGN_CENTER_VERTICAL);
    linkTextEdit_ = new wxTextCtrl(this, IDC_LINK_TEXT);
    grid->Add(linkTextEdit_, 1, wxEXPAND);
    grid->AddSpacer(0);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    AddButtonRow(sizer);
    SetSizerAndFit(sizer);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
}

void CRMPageLinkerDlg::Load() {
    if (!linkText.empty()) linkTextEdit_->ChangeValue(Wx(linkText));
    if (!pageName.empty()) pageEdit_->ChangeValue(Wx(pageName));
}

// A cancelled choice changes nothing and returns to the link text. When PageLinkerPageChosen
// reports that all is done, the dialog closes with OK without passing through Accept, so linkText
// has to be stored here; pageName is passed as the member itself.
void CRMPageLinkerDlg::OnBrowse() {
    if (!services_.choosePage) return;
    std::string name;
    std::int64_t id = 0;
    if (!services_.choosePage(this, previewWindow, name, id)) {
        linkTextEdit_->SetFocus();
        return;
    }
    std::string text = Utf8(linkTextEdit_);
    const bool done = PageLinkerPageChosen(text, pageName, name);
    pageEdit_->ChangeValue(Wx(pageName));
    linkTextEdit_->ChangeValue(Wx(text));
    if (done) {
        linkText = text;
        Finish(wxID_OK);
    } else {
        linkTextEdit_->SetFocus();
    }
}

// The texts are checked as local copies and stored only when no message comes back, so a refused
// OK leaves pageName and linkText as they were.
bool CRMPageLinkerDlg::Accept() {
    const std::string page = Utf8(pageEdit_);
    const std::string text = Utf8(linkTextEdit_);
    const std::string message = AcceptPageLinker(page, text);
    if (!message.empty()) {
        MessageBoxes().Show(message, BoxIcon::Information);
        return false;
    }
    pageName = page;
    linkText = text;
    return true;
}

}  // namespace missivant
