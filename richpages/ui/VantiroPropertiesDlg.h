// The reply-link properties dialog (dialog 1105): shows a sent message's number
// and recipients and re-submits its reply-link content on a worker, with a
// progress bar stepped by a timer. Closing while the worker runs asks first and
// then waits for the worker to finish. Logic: CVantiroProperties.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

#include "richpages/VantiroProperties.h"

class wxButton;
class wxGauge;
class wxStaticText;

namespace missivant {

class CVantiroPropertiesDlg : public wxDialog {
public:
    enum { IDD = 1105, IDC_STATUS = 1100, IDC_HEADER = 1101, IDC_PROGRESS = 2534 };

    // `block` describes the sent message (its folder, names, ids and account);
    // the caller fills it from the sent row before showing the dialog.
    CVantiroPropertiesDlg(wxWindow* parent, std::shared_ptr<ResubmitBlock> block,
                          std::int32_t recipientCount);
    ~CVantiroPropertiesDlg() override;

    CVantiroProperties& GetLogic() { return logic_; }
    wxGauge* GetGauge() const { return gauge_; }
    wxStaticText* GetStatus() const { return status_; }
    wxButton* GetResubmit() const { return resubmit_; }
    wxButton* GetCancel() const { return cancel_; }
    bool Succeeded() const { return succeeded_; }

private:
    void OnResubmit(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnTimer(wxTimerEvent&);
    void AskToClose();

    CVantiroProperties logic_;
    std::shared_ptr<ResubmitBlock> block_;
    wxTimer timer_;
    wxStaticText* status_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* resubmit_ = nullptr;
    wxButton* cancel_ = nullptr;
    bool succeeded_ = false;
};

}  // namespace missivant
