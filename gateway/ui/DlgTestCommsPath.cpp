#include "gateway/ui/DlgTestCommsPath.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {
constexpr int kResultLines = 9;  // the most a test and its verdict write
}  // namespace

CDlgTestCommsPath::CDlgTestCommsPath(wxWindow* parent)
    : wxDialog(parent, IDD, "Connection Diagnostics"),
      logic_(new CConnectionDiagnostics(static_cast<IDiagnosticsView&>(*this))) {
    auto* intro = new wxStaticText(this, IDC_INTRO,
                                   "Use this diagnostics tool to test connectivity and determine the ideal "
                                   "settings for Missivant on your computer.");
    intro->Wrap(370);
    results_ = new wxListBox(this, IDC_RESULTS, wxDefaultPosition, wxSize(-1, 110));
    // Room for the longest test's lines, in whatever font the desktop uses.
    results_->SetMinSize(wxSize(-1, kResultLines * (results_->GetCharHeight() + 8)));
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
    CentreOnOwner(this);
}

CDlgTestCommsPath::~CDlgTestCommsPath() {
    logic_.reset();  // stops and joins a running test while the list box still exists
}

void CDlgTestCommsPath::AddLine(const std::string& text) {
    const wxString line = wxString::FromUTF8(text);
    // A line wider than the list widens the window: no line is cut off.
    const int missing = results_->GetTextExtent(line).x + 24 - results_->GetClientSize().x;
    if (results_->IsShown() && missing > 0) {
        SetSize(GetSize().x + missing, GetSize().y);
        Layout();
    }
    results_->Append(line);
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
    // The sizes are the least the window takes; its content may need more. The
    // position is kept.
    const wxSize content = GetSizer()->ComputeFittingWindowSize(this);
    SetSize(wxSize(std::max(width, content.x), std::max(height, content.y)));
    Layout();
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
