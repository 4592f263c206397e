/*
 * Draws an operation's progress and keeps the windows alive while that operation holds the UI
 * thread. SetCurrentStep hands the step to meter_, and only when the meter reports a change does
 * it move the bar, repaint and pump events. Text and logo changes do not pump by themselves.
 */
#include "kit/ui/ProgressDlg.h"
#include "kit/ui/ControlHelpers.h"

#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace missivant {

void PumpPendingUiEvents() {
    // Gives the thread a temporary event loop when none is active yet, such as during startup, so
    // that there is a loop to yield to.
    wxEventLoopGuarantor ensureLoop;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
}

CProgressDlg::CProgressDlg(wxWindow* parent)
    : wxDialog(parent, IDD, "Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    logo_ = new wxStaticBitmap(this, IDC_LOGO, wxNullBitmap);
    logo_->Hide();
    text_ = new wxStaticText(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(360, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    bar_ = new wxGauge(this, IDC_PROGRESS, 100, wxDefaultPosition, wxSize(360, -1),
                       wxGA_HORIZONTAL | wxGA_SMOOTH);
    sizer->Add(logo_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    sizer->Add(text_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    sizer->Add(bar_, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    // The dialog goes when its operation closes it, never by the user's hand.
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlg::OnClose, this);
}

void CProgressDlg::SetTotalSteps(std::uint32_t total) {
    meter_.SetTotal(total);
}

void CProgressDlg::SetCurrentStep(std::int32_t step) {
    if (!meter_.SetStep(step)) return;
    ++repaints_;
    bar_->SetValue(meter_.BarPosition());
    Raise();
    Update();
    // Last on purpose: a handler run here may close the display and so destroy this dialog.
    PumpPendingUiEvents();
}

void CProgressDlg::SetText(const std::string& text) {
    text_->SetLabel(wxString::FromUTF8(text));
}

void CProgressDlg::SetLogo(const wxBitmap& logo) {
    logo_->SetBitmap(logo);
    logo_->Show(logo.IsOk());
    // Showing or hiding the logo changes the height needed, so the dialog is fitted again.
    GetSizer()->Fit(this);
}

int CProgressDlg::GetBarValue() const {
    return bar_->GetValue();
}

std::string CProgressDlg::GetText() const {
    return text_->GetLabel().utf8_string();
}

void CProgressDlg::OnClose(wxCloseEvent& event) {
    // A forced close cannot be refused, so the dialog gives way to it.
    if (event.CanVeto())
        event.Veto();
    else
        Destroy();
}

}  // namespace missivant
