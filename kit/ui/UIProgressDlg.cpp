/*
 * Shows a message, a gauge and a Cancel button for a running operation. Cancel, Escape and the
 * close box all end in OnCancel, which only records the request in state_ and leaves the window
 * open. A timer drives the gauge once StartMarquee has been called, either directly or by a
 * command event.
 */
#include "kit/ui/UIProgressDlg.h"
#include "kit/ui/ControlHelpers.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace missivant {

CUIProgressDlg::CUIProgressDlg(wxWindow* parent)
    : wxDialog(parent, IDD, CUIProgressState::kCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, IDC_MESSAGE, wxString::FromUTF8(state_.GetMessage()), wxDefaultPosition,
                                wxSize(320, -1), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    gauge_ = new wxGauge(this, IDC_PROGRESS, CUIProgressState::kRange, wxDefaultPosition, wxSize(320, -1),
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    gauge_->SetValue(0);
    cancel_ = new wxButton(this, IDCANCEL_BUTTON, "Cancel");
    sizer->Add(message_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    sizer->Add(gauge_, 0, wxEXPAND | wxALL, 12);
    sizer->Add(cancel_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    state_.Open();

    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    // No control made here has this id; the marquee starts when such a command is sent to the
    // dialog, as a button or a menu event.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { StartMarquee(); }, IDOK_COMMAND);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { StartMarquee(); }, IDOK_COMMAND);
    // Escape and the close box act as Cancel (nothing once Cancel is hidden); the
    // dialog stays until its owner destroys it.
    SetEscapeId(wxID_NONE);
    // The hook sees the key before the focused control does. Escape without modifiers ends here,
    // and other keys are skipped so that they still reach the controls.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            OnCancel();
            return;
        }
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be refused destroys the dialog without recording a cancel.
        if (!event.CanVeto()) {
            Destroy();
            return;
        }
        event.Veto();
        OnCancel();
    });
    marquee_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        ++pulses_;
        gauge_->Pulse();
    });
}

CUIProgressDlg::~CUIProgressDlg() {
    // Stopped first, so that no tick reaches the gauge while the dialog is being taken down.
    marquee_.Stop();
}

void CUIProgressDlg::SetMessage(const std::string& text, bool hideCancel) {
    state_.SetMessage(text, hideCancel);
    message_->SetLabel(wxString::FromUTF8(text));
    // Hiding is one way: nothing here shows the button again.
    if (state_.IsCancelHidden()) cancel_->Hide();
    Layout();
}

void CUIProgressDlg::StartMarquee() {
    // A repeated call leaves the running timer's rhythm alone. The pulse below shows movement at
    // once instead of after the first interval, and pulses_ does not count it.
    if (!marquee_.IsRunning()) marquee_.Start(CUIProgressState::kMarqueeIntervalMs);
    gauge_->Pulse();
}

void CUIProgressDlg::OnCancel() {
    state_.RequestCancel();
}

}  // namespace missivant
