// The progress dialog (dialog 1013 "Progress"): a logo, a line of text and a bar
// from 0 to 100. It repaints, comes to the top and pumps pending events only when
// the whole percentage changes (CProgressMeter). Created and destroyed by
// CProgressDisplay; used on the UI thread only.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <string>

#include "kit/ProgressMeter.h"

class wxGauge;
class wxStaticBitmap;
class wxStaticText;

namespace missivant {

class CProgressDlg : public wxDialog {
public:
    enum { IDD = 1013, IDC_LOGO = 1072, IDC_PROGRESS = 1074, IDC_TEXT = 1076 };

    // A modeless dialog, centred; `parent` may be null.
    explicit CProgressDlg(wxWindow* parent);

    void SetTotalSteps(std::uint32_t total);
    void SetCurrentStep(std::int32_t step);
    void SetText(const std::string& text);

    // Puts the logo bitmap in place (none until the resource library gives one).
    void SetLogo(const wxBitmap& logo);

    const CProgressMeter& GetMeter() const { return meter_; }
    int GetBarValue() const;
    std::string GetText() const;
    // How often the dialog has repainted for a new step.
    int GetRepaintCount() const { return repaints_; }

private:
    void OnClose(wxCloseEvent& event);

    CProgressMeter meter_;
    wxStaticBitmap* logo_ = nullptr;
    wxGauge* bar_ = nullptr;
    wxStaticText* text_ = nullptr;
    int repaints_ = 0;
};

// Runs the pending events of the UI thread except user input: windows repaint and
// queued notices arrive, but no click starts a second operation in the middle of one.
void PumpPendingUiEvents();

}  // namespace missivant
