/*
 * Takes a claim code from the user, claims it on a worker and reports the outcome. OnOK refuses a
 * malformed code, asks to go on line, starts the call and a 50 ms timer; PollClaim then watches
 * the call on the UI thread, so the controls are touched from one thread only. SetWaiting locks
 * the form while a claim runs. A successful claim ends the dialog through End, while a failure or
 * a timeout leaves it open for another try.
 */
#include "account/ui/DlgRedeemCredits.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "account/ProfileFolders.h"
#include "gateway/ui/ResourceBitmap.h"
#include "kit/ui/ControlHelpers.h"
#include "platform/UiServices.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"

namespace missivant {

CDlgRedeemCredits::CDlgRedeemCredits(wxWindow* parent, std::function<CInternetSettings()> connection,
                                     std::function<bool()> online)
    : wxDialog(parent, IDD, "Claim Credits"),
      connection_(connection ? std::move(connection)
                             : std::function<CInternetSettings()>(MakeInternetSettings)),
      online_(online ? std::move(online) : std::function<bool()>([] { return CheckOnline(true); })),
      pollTimer_(this) {
    auto* icon = new wxStaticBitmap(this, IDC_ICON, ResourceBitmap(GetResourceLibrary().GetLargeAppIcon()));
    auto* text =
        new wxStaticText(this, wxID_ANY,
                         "Please enter the claim code or the voucher code exactly as it was sent to you, "
                         "then click OK.");
    text->Wrap(320);
    code_ = new wxTextCtrl(this, IDC_CODE, "", wxDefaultPosition, wxSize(260, -1));
    code_->SetMaxLength(kMaxClaimCodeChars);
    status_ = new wxStaticText(this, IDC_STATUS, "");
    ok_ = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok_->SetDefault();
    // With neither an affirmative nor an escape id, wxWidgets doesn't end the dialog by itself;
    // OK, Cancel, Escape and the close box all go through the handlers bound below.
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(wxID_NONE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxALL, 8);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxALL, 4);
    column->Add(new wxStaticText(this, wxID_ANY, "Claim code:"), 0, wxALL, 4);
    column->Add(code_, 0, wxEXPAND | wxALL, 4);
    column->Add(status_, 0, wxEXPAND | wxALL, 4);
    row->Add(column, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    // Unlike Cancel, the close box ends the dialog even while a claim is running.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        call_.Cancel();
        End(wxID_CANCEL);
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            event.Skip();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollClaim(); });
    FitAndCentre(this);
    code_->SetFocus();
}

// Stops the polling, then cancels and joins the call, so no worker is left running when the
// members are destroyed.
CDlgRedeemCredits::~CDlgRedeemCredits() {
    pollTimer_.Stop();
    call_.Cancel();
    call_.Join();
}

void CDlgRedeemCredits::SetCode(const std::string& code) {
    code_->SetValue(wxString::FromUTF8(code));
}

void CDlgRedeemCredits::OnOK() {
    if (IsClaiming()) return;
    const std::string code = code_->GetValue().utf8_string();
    const ClaimCodeKind kind = ClassifyClaimCode(code);
    const std::string refusal = ClaimCodeRefusal(kind);
    if (!refusal.empty()) {
        MessageBoxes().Show(refusal, BoxIcon::Information);
        code_->SetFocus();
        return;
    }
    if (!online_()) return;
    CSettingsFile& settings = GetSettingsFile();
    // All that the worker needs is read here on the UI thread and captured by value, so later
    // edits to the settings or the field don't reach a running claim.
    const std::string user = settings.GetUsername();
    const std::string password = settings.GetPassword();
    const CInternetSettings connection = connection_();
    const bool started = call_.Start(
        [connection, user, password, code, kind](const CAsyncCall<ClaimReply>::CancelTest& cancelled) {
            // Captured values are const inside the lambda, so the abort test has to go into a
            // copy.
            CInternetSettings copy = connection;
            copy.abortRequested = cancelled;
            return RunClaim(copy, user, password, code, kind);
        },
        kWaitLimit);
    if (!started) return;
    SetWaiting(true);
    pollTimer_.Start(50);
}

void CDlgRedeemCredits::PollClaim() {
    const AsyncCallState state = call_.Poll();
    if (state == AsyncCallState::Waiting) return;
    // The timer stops and the form is unlocked before a message box opens: the box runs its own
    // event loop, in which a live timer would poll again.
    pollTimer_.Stop();
    SetWaiting(false);
    if (state == AsyncCallState::TimedOut) {
        MessageBoxes().Show(kClaimTimedOutText, BoxIcon::Warning);
        return;
    }
    if (state != AsyncCallState::Done) return;
    const ClaimOutcome outcome = ReadClaimReply(call_.GetResult());
    // A claim that is turned down keeps the dialog and the typed code, so the user can correct it
    // and press OK again.
    if (!outcome.claimed) {
        MessageBoxes().Show(outcome.message, BoxIcon::Warning);
        return;
    }
    MessageBoxes().Show(outcome.message, BoxIcon::Information);
    End(wxID_OK);
}

void CDlgRedeemCredits::SetWaiting(bool waiting) {
    status_->SetLabel(waiting ? kClaimingText : "");
    ok_->Enable(!waiting);
    code_->Enable(!waiting);
    SetCursor(waiting ? wxCursor(wxCURSOR_ARROWWAIT) : wxNullCursor);
}

void CDlgRedeemCredits::OnCancel() {
    if (IsClaiming()) {  // gives up the wait; the dialog stays
        pollTimer_.Stop();
        call_.Cancel();
        SetWaiting(false);
        return;
    }
    End(wxID_CANCEL);
}

// Joins the worker before the dialog ends, so this can block until the call has stopped. EndModal
// is valid only for a modal dialog; otherwise the dialog is hidden and endCode_ alone carries the
// result.
void CDlgRedeemCredits::End(int code) {
    pollTimer_.Stop();
    call_.Cancel();
    call_.Join();
    endCode_ = code;
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

}  // namespace missivant
