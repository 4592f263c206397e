#include "gateway/ui/DlgTestCommsPath.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace missivant {

CDlgTestCommsPath::CDlgTestCommsPath(wxWindow* parent)
    : wxDialog(parent, IDD, "Connection Diagnostics"),
      logic_(new CConnectionDiagnostics(static_cast<IDiagnosticsView&>(*this))) {
    auto* intro = new wxStaticText(this, IDC_INTRO,
                                   "Use this diagnostics tool to test connectivity and determine the ideal "
                                   "settings for Missivant on your computer.");
    intro->Wrap(370);
    results_ = new wxListBox(this, IDC_RESULTS, wxDefaultPosition, wxSize(-1, 110));
    testNow_ = new wxButton(this, IDC_TEST_NOW, "&Test Now");
    auto* details = new wxButton(this, IDC_SHOW_DETAILS, "&Show Details >>");
    close_ = new wxButton(this, IDC_CLOSE, "Close");
    SetAffirmativeId(IDC_CLOSE);
    SetEscapeId(wxID_NONE);  // Escape goes through the close guard

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(testNow_, 0, wxRIGHT, 4);
    buttons->Add(details, 0);
    buttons->AddStretchSpacer();
    buttons->Add(close_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(intro, 0, wxEXPAND | wxALL, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    sizer->Add(results_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);

    testNow_->Bind(wxEVT_BUTTON, &CDlgTestCommsPath::OnTestNow, this);
    details->Bind(wxEVT_BUTTON, &CDlgTestCommsPath::OnShowDetails, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgTestCommsPath::OnClose, this);
    // Escape has no button to press; it closes as the close box does, through the guard.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Close();
            return;
        }
        event.Skip();
    });
    // The list box's selection changes are ignored.

    logic_->ApplyDetailsFlag();
    Centre();
}

CDlgTestCommsPath::~CDlgTestCommsPath() {
    logic_.reset();  // stops and joins a running test while the list box still exists
}

void CDlgTestCommsPath::AddLine(const std::string& text) {
    results_->Append(wxString::FromUTF8(text));
    results_->EnsureVisible(static_cast<int>(results_->GetCount()) - 1);
}

void CDlgTestCommsPath::ClearLines() {
    results_->Clear();
}

void CDlgTestCommsPath::EnableTestButtons(bool enable) {
    testNow_->Enable(enable);
    close_->Enable(enable);
    SetCursor(enable ? wxNullCursor : wxCursor(wxCURSOR_WAIT));
}

void CDlgTestCommsPath::ShowDetails(bool shown, int width, int height) {
    results_->Show(shown);
    Layout();
    SetSize(wxSize(width, height));  // the position is kept
}

void CDlgTestCommsPath::EndDialog() {
    ended_ = true;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CDlgTestCommsPath::OnTestNow(wxCommandEvent&) {
    logic_->StartTest();
}

void CDlgTestCommsPath::OnShowDetails(wxCommandEvent&) {
    logic_->ToggleDetails();
}

void CDlgTestCommsPath::OnClose(wxCloseEvent& event) {
    switch (logic_->OnCloseRequest()) {
        case CConnectionDiagnostics::CloseAnswer::Close:
            event.Skip();
            return;  // the dialog's own close
        case CConnectionDiagnostics::CloseAnswer::Ignore:
        case CConnectionDiagnostics::CloseAnswer::AfterTest:
            if (event.CanVeto()) {
                event.Veto();
                return;
            }
            // A close that cannot be refused: the destructor stops and joins the test.
            event.Skip();
            return;
    }
}

}  // namespace missivant
