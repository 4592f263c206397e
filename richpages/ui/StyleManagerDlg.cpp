/*
 * Edits a page's style block through controls and shows a sample page of the result. The
 * constructor parses the given block into a PageStyleForm and loads the controls from it; from
 * then on each change runs WriteBlock, which reads the form back, rebuilds style_, writes the
 * sample file and points the web view at it. The ready_ flag holds WriteBlock back until the
 * controls are filled. Since style_ follows the controls at once, GetStyle returns the edited
 * block even after Cancel, so the caller has to go by the result of ShowModal.
 */
#include "richpages/ui/StyleManagerDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdlib>

#include "platform/AtomicFile.h"
#include "richpages/Lumicard.h"
#include "richpages/ui/HtmlEditView.h"
#include "kit/ui/HtmlCtrl.h"

namespace missivant {

namespace {

// Each channel is cut to eight bits, which leaves values from 0 to 255 unchanged.
wxColour ToColour(const StyleColour& c) {
    return wxColour(static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
                    static_cast<unsigned char>(c.blue));
}

StyleColour FromColour(const wxColour& c) {
    return StyleColour{c.Red(), c.Green(), c.Blue()};
}

// Keeps the order of the list, because familyIndex and sizeIndex in the form are used directly as
// positions in the combo boxes.
wxArrayString Entries(const std::vector<std::string>& list) {
    wxArrayString entries;
    for (const std::string& e : list) entries.Add(wxString::FromUTF8(e));
    return entries;
}

}  // namespace

CRMStyleManagerDlg::CRMStyleManagerDlg(wxWindow* parent, const std::string& style,
                                       std::string richMessagesFolder)
    : wxDialog(parent, IDD, kStyleManagerCaption, wxDefaultPosition, wxSize(640, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      style_(style),
      folder_(std::move(richMessagesFolder)) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Background Color"), 0, wxALIGN_CENTER_VERTICAL);
    background_ = new wxColourPickerCtrl(this, IDC_BACKGROUND, *wxBLACK);
    grid->Add(background_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Text Color"), 0, wxALIGN_CENTER_VERTICAL);
    text_ = new wxColourPickerCtrl(this, IDC_TEXT, *wxBLACK);
    grid->Add(text_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Font"), 0, wxALIGN_CENTER_VERTICAL);
    font_ = new wxComboBox(this, IDC_FONT, wxEmptyString, wxDefaultPosition, wxSize(220, -1),
                           Entries(StyleFontFamilies()), wxCB_DROPDOWN);
    grid->Add(font_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Size"), 0, wxALIGN_CENTER_VERTICAL);
    size_ = new wxComboBox(this, IDC_SIZE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           Entries(StyleFontSizes()), wxCB_DROPDOWN);
    grid->Add(size_);
    paddingOn_ = new wxCheckBox(this, IDC_PADDING_ON, "Enable Padding");
    grid->Add(paddingOn_, 0, wxALIGN_CENTER_VERTICAL);
    padding_ =
        new wxTextCtrl(this, IDC_PADDING, wxEmptyString, wxDefaultPosition, wxSize(60, -1), wxTE_CENTRE);
    grid->Add(padding_);
    auto* styles = new wxBoxSizer(wxHORIZONTAL);
    bold_ = new wxCheckBox(this, IDC_BOLD, "Bold");
    italic_ = new wxCheckBox(this, IDC_ITALIC, "Italic");
    underline_ = new wxCheckBox(this, IDC_UNDERLINE, "Underline");
    styles->Add(bold_, 0, wxRIGHT, 6);
    styles->Add(italic_, 0, wxRIGHT, 6);
    styles->Add(underline_);
    auto* align = new wxBoxSizer(wxHORIZONTAL);
    left_ = new wxToggleButton(this, IDC_LEFT, "Left");
    centre_ = new wxToggleButton(this, IDC_CENTRE, "Centre");
    right_ = new wxToggleButton(this, IDC_RIGHT, "Right");
    align->Add(left_);
    align->Add(centre_);
    align->Add(right_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(styles, 0, wxALL, 8);
    column->Add(align, 0, wxALL, 8);
    column->AddStretchSpacer();
    column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    sizer->Add(column, 0, wxEXPAND);
    preview_ = new CHtmlCtrl(this, IDC_PREVIEW);
    sizer->Add(preview_, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);

    // The controls are filled before any handler is bound and while ready_ is still false, so
    // loading the form cannot write back a half-filled block.
    SetForm(ReadStyleBlock(style_));
    if (preview_->GetWebView() != nullptr) preview_->Navigate("about:blank");
    // Must come before the call below, which would otherwise return at once. That first write puts
    // style_ into the form WriteStyleBlock gives it and shows a sample before the user has changed
    // anything.
    ready_ = true;
    WriteBlock();

    // Skipping the event lets the control's own handling go on; wxWidgets needs this for focus
    // events in particular, or the native control can misbehave.
    auto write = [this](wxEvent& event) {
        event.Skip();
        WriteBlock();
    };
    Bind(wxEVT_COMBOBOX, write, IDC_FONT);
    Bind(wxEVT_COMBOBOX, write, IDC_SIZE);
    // Picking a list entry raises wxEVT_COMBOBOX but typing does not, so a typed font or size is
    // taken up when the box loses the focus. Focus events do not travel up to the parent window,
    // hence the binding on the control itself.
    font_->Bind(wxEVT_KILL_FOCUS, write);
    size_->Bind(wxEVT_KILL_FOCUS, write);
    Bind(wxEVT_TEXT, write, IDC_PADDING);
    Bind(wxEVT_CHECKBOX, write, IDC_BOLD);
    Bind(wxEVT_CHECKBOX, write, IDC_ITALIC);
    Bind(wxEVT_CHECKBOX, write, IDC_UNDERLINE);
    Bind(wxEVT_COLOURPICKER_CHANGED, write, IDC_BACKGROUND);
    Bind(wxEVT_COLOURPICKER_CHANGED, write, IDC_TEXT);
    // Padding has its own handler because the switch must also enable the text box and may have to
    // fill in a width before the block is written.
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPaddingToggle(); }, IDC_PADDING_ON);
    for (int id : {IDC_LEFT, IDC_CENTRE, IDC_RIGHT})
        Bind(
            wxEVT_TOGGLEBUTTON, [this, id](wxCommandEvent&) { Align(id); }, id);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Writes once more so that a font or size typed in a box that still has the focus, as
            // when Enter presses OK, is part of the result.
            WriteBlock();
            EndModal(wxID_OK);
        },
        wxID_OK);
}

// Loads the controls without writing the block. A negative index means no entry of the list is to
// be selected, and the box is then emptied.
void CRMStyleManagerDlg::SetForm(const PageStyleForm& form) {
    background_->SetColour(ToColour(form.background));
    text_->SetColour(ToColour(form.text));
    if (form.familyIndex >= 0)
        font_->SetSelection(form.familyIndex);
    else
        font_->SetValue(wxEmptyString);
    if (form.sizeIndex >= 0)
        size_->SetSelection(form.sizeIndex);
    else
        size_->SetValue(wxEmptyString);
    paddingOn_->SetValue(form.paddingEnabled);
    // ChangeValue raises no wxEVT_TEXT, whereas SetValue would.
    padding_->ChangeValue(wxString::FromUTF8(form.padding));
    padding_->Enable(form.paddingEnabled);
    bold_->SetValue(form.bold);
    italic_->SetValue(form.italic);
    underline_->SetValue(form.underline);
    left_->SetValue(form.alignLeft);
    centre_->SetValue(form.alignCentre);
    right_->SetValue(form.alignRight);
}

// Takes both the index and the text of the two combo boxes, so a typed value that is not in the
// list still reaches WriteStyleBlock as text.
PageStyleForm CRMStyleManagerDlg::GetForm() const {
    PageStyleForm f;
    f.background = FromColour(background_->GetColour());
    f.text = FromColour(text_->GetColour());
    f.familyIndex = font_->GetSelection();
    f.family = font_->GetValue().utf8_string();
    f.sizeIndex = size_->GetSelection();
    f.size = size_->GetValue().utf8_string();
    f.paddingEnabled = paddingOn_->GetValue();
    f.padding = padding_->GetValue().utf8_string();
    f.bold = bold_->GetValue();
    f.italic = italic_->GetValue();
    f.underline = underline_->GetValue();
    f.alignLeft = left_->GetValue();
    f.alignCentre = centre_->GetValue();
    f.alignRight = right_->GetValue();
    return f;
}

// The block is updated before anything touches the disk, so with an empty folder or a failed write
// style_ is still current and only the sample lags behind.
void CRMStyleManagerDlg::WriteBlock() {
    if (!ready_) return;
    style_ = WriteStyleBlock(GetForm());
    if (folder_.empty()) return;
    const std::string path = MakeLumicardPreviewPath(folder_, "preview");
    if (!WriteFileAtomic(path, BuildStyleSample(style_))) return;  // the previous sample stays
    samplePath_ = path;
    // Counts successful writes only, and goes together with samplePath_: neither changes when the
    // file could not be written.
    ++sampleWrites_;
    // Navigates only after the file is complete, so the view loads the new sample.
    if (preview_->GetWebView() != nullptr) preview_->Navigate(LocalFileUrl(path));
}

// Works like a group of radio buttons: pressing the button that is already down sets it again
// instead of leaving all three up. SetValue sends no toggle event, so this does not call itself.
void CRMStyleManagerDlg::Align(int buttonId) {
    left_->SetValue(buttonId == IDC_LEFT);
    centre_->SetValue(buttonId == IDC_CENTRE);
    right_->SetValue(buttonId == IDC_RIGHT);
    WriteBlock();
}

void CRMStyleManagerDlg::OnPaddingToggle() {
    padding_->Enable(paddingOn_->GetValue());
    // The function atoi gives 0 for empty or non-numeric text, so "", "abc", "0" and "-3" all
    // become "5", while "12px" reads as 12 and stays. This runs when padding is switched off too.
    // ChangeValue keeps the replacement from triggering a second WriteBlock through the text
    // event.
    if (std::atoi(padding_->GetValue().utf8_string().c_str()) < 1) padding_->ChangeValue("5");
    WriteBlock();
}

}  // namespace missivant
