/*
 * Runs one re-submission of a sent message and shows its progress. OnResubmit hands the shared
 * block to the logic object and starts a timer; OnTimer polls the worker, moves the gauge, and
 * collects the result once the worker has ended, so the controls are touched on the UI thread
 * only. Cancel and the window's close box meet in AskToClose, which during a run can only note the
 * wish to close; OnTimer then carries it out.
 */
#include "richpages/ui/VantiroPropertiesDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/UiServices.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

// The block may be null: the header is then empty and Re-submit does nothing.
CVantiroPropertiesDlg::CVantiroPropertiesDlg(wxWindow* parent, std::shared_ptr<ResubmitBlock> block,
                                             std::int32_t recipientCount)
    : wxDialog(parent, IDD, wxString::FromUTF8(kVantiroPropertiesCaption)),
      block_(std::move(block)),
      timer_(this) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxStaticText(
        this, IDC_HEADER,
        block_ ? wxString::FromUTF8(CVantiroProperties::HeaderText(block_->messageID, recipientCount))
               : wxString());
    // The fixed size reserves room for the later status texts, since the dialog is fitted only
    // once, below.
    status_ = new wxStaticText(this, IDC_STATUS, wxEmptyString, wxDefaultPosition, wxSize(360, 48));
    gauge_ = new wxGauge(this, IDC_PROGRESS, 100);
    gauge_->Hide();
    resubmit_ = new wxButton(this, wxID_OK, "&Re-submit");
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(resubmit_, 0, wxRIGHT, 6);
    buttons->Add(cancel_);
    top->Add(header, 0, wxALL | wxEXPAND, 10);
    top->Add(status_, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    top->Add(gauge_, 0, wxALL | wxEXPAND, 10);
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    CentreOnOwner(this);

    resubmit_->Bind(wxEVT_BUTTON, &CVantiroPropertiesDlg::OnResubmit, this);
    cancel_->Bind(wxEVT_BUTTON, &CVantiroPropertiesDlg::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &CVantiroPropertiesDlg::OnClose, this);
    Bind(wxEVT_TIMER, &CVantiroPropertiesDlg::OnTimer, this);
}

CVantiroPropertiesDlg::~CVantiroPropertiesDlg() {
    // Stopped first so that no tick arrives while the members are being destroyed.
    timer_.Stop();
    // CVantiroProperties joins the worker; it holds the block, never this window.
}

// The event is not skipped, so although the button has the id wxID_OK it does not close the
// dialog.
void CVantiroPropertiesDlg::OnResubmit(wxCommandEvent&) {
    if (!block_ || logic_.IsRunning()) return;
    logic_.Start(block_);
    status_->SetLabel(wxString::FromUTF8(kResubmittingText));
    // Never shown again, so each dialog allows one run.
    resubmit_->Hide();
    gauge_->SetValue(0);
    gauge_->Show();
    Layout();
    timer_.Start(100);
}

void CVantiroPropertiesDlg::OnTimer(wxTimerEvent&) {
    if (logic_.IsRunning()) {
        gauge_->SetValue(logic_.Tick());
        return;
    }
    // Stopped before Finish, so the result is collected once.
    timer_.Stop();
    std::string text;
    succeeded_ = logic_.Finish(text);
    gauge_->Hide();
    cancel_->SetLabel("&Close");
    status_->SetLabel(wxString::FromUTF8(text));
    Layout();
    if (logic_.ClosePending()) {
        if (IsModal()) {
            // A pending close ends with wxID_CANCEL even after a successful run; Succeeded() tells
            // the outcome.
            EndModal(wxID_CANCEL);
        } else {
            Hide();
        }
    }
}

void CVantiroPropertiesDlg::AskToClose() {
    if (logic_.CloseNeedsQuestion()) {
        if (MessageBoxes().AskYesNo(kCloseWhileRunningText) != BoxAnswer::Yes) return;
        logic_.SetClosePending();  // ends when the worker has finished (OnTimer)
        return;
    }
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        Hide();
    }
}

void CVantiroPropertiesDlg::OnCancel(wxCommandEvent&) {
    AskToClose();
}

void CVantiroPropertiesDlg::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed passes through without a question, even during a run.
    if (event.CanVeto() && logic_.IsRunning()) {
        event.Veto();
        AskToClose();
        return;
    }
    event.Skip();
}

}  // namespace missivant
