// The marquee dialog (dialog 1021 "Please wait..."): a message, a marquee bar
// that pulses every 50 ms once started, and a Cancel button that only sets the
// cancel-requested flag. Modeless: the owner creates it over its window, runs
// its worker, pumps events while it polls IsCancelRequested(), and destroys the
// dialog when the worker ends. The rules are CUIProgressState
// (kit/GenericDialogRules.h). UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

#include "kit/GenericDialogRules.h"

class wxButton;
class wxGauge;
class wxStaticText;

namespace missivant {

class CUIProgressDlg : public wxDialog {
public:
    enum { IDD = 1021, IDOK_COMMAND = 1, IDCANCEL_BUTTON = 2, IDC_PROGRESS = 686, IDC_MESSAGE = 690 };

    // Created hidden and centred on `parent`, cancel-requested cleared.
    explicit CUIProgressDlg(wxWindow* parent);
    ~CUIProgressDlg() override;

    // Stores and shows the message; hides Cancel when `hideCancel` is set.
    void SetMessage(const std::string& text, bool hideCancel);
    // Starts the marquee (what command 1, sent by the owner, does).
    void StartMarquee();

    bool IsCancelRequested() const { return state_.IsCancelRequested(); }
    std::string GetMessage() const { return state_.GetMessage(); }
    bool IsMarqueeRunning() const { return marquee_.IsRunning(); }
    // How often the marquee has moved (tests).
    int GetPulseCount() const { return pulses_; }

private:
    void OnCancel();

    CUIProgressState state_;
    wxTimer marquee_;
    wxGauge* gauge_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxButton* cancel_ = nullptr;
    int pulses_ = 0;
};

}  // namespace missivant
