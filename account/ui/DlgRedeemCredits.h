// "Claim Credits" (dialog 1082): the user types a claim code or a voucher code;
// OK checks it (ClassifyClaimCode), asks to go on line, claims it on a worker
// polled by a timer (the dialog stays responsive; Cancel gives up the wait) and
// tells the new balance, which is stored. OK after a successful claim, Cancel
// otherwise. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "account/AsyncCall.h"
#include "account/ClaimCredits.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CDlgRedeemCredits : public wxDialog {
public:
    enum { IDD = 1082, IDC_CODE = 1017, IDC_ICON = 1879, IDC_STATUS = 1018 };
    static constexpr std::chrono::milliseconds kWaitLimit{60'000};

    // `connection` gives the connection settings (none: MakeInternetSettings);
    // `online` asks to go on line (none: CheckOnline with prompting).
    explicit CDlgRedeemCredits(wxWindow* parent, std::function<CInternetSettings()> connection = {},
                               std::function<bool()> online = {});
    ~CDlgRedeemCredits() override;

    void SetCode(const std::string& code);
    // OK, as the button does.
    void OnOK();
    // One poll of a running claim (the timer calls it; tests call it directly).
    void PollClaim();
    bool IsClaiming() const { return call_.IsWaiting(); }
    // The result when the dialog ended while not modal (tests); 0 while it runs.
    int GetEndCode() const { return endCode_; }

private:
    void SetWaiting(bool waiting);
    void OnCancel();
    void End(int code);

    std::function<CInternetSettings()> connection_;
    std::function<bool()> online_;
    CAsyncCall<ClaimReply> call_;
    wxTimer pollTimer_;
    int endCode_ = 0;
    wxTextCtrl* code_ = nullptr;
    wxButton* ok_ = nullptr;
    wxStaticText* status_ = nullptr;
};

}  // namespace missivant
