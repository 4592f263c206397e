// The setup and registration wizard (dialog 1011): a wxDialog whose pages sit
// in a wxSimplebook and are made on first display. The order of the pages, the
// skip of the free-credits page and the buttons come from CSetupWizardFlow; the
// pages' checks from SetupWizardPages.h; Finish from FinishSetupWizard. The
// account check of the existing-account page and the registration run on
// workers polled by the wizard's timer, with the wizard's buttons disabled
// (Cancel gives up the wait). Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "account/Registration.h"
#include "account/SetupWizardFinish.h"
#include "account/SetupWizardFlow.h"
#include "account/SignOnLogic.h"

class wxButton;
class wxSimplebook;
class wxWindow;

namespace missivant {

class CProfileManager;
class CSetupwizIntroDlg;
class CSetupwizAccDlg;
class CSetupwizAccnewDlg;
class CSetupwizOtherDlg;
class CSetupwizZoneDlg;
class CSetupwizRegOnlineDlg;
class CSetupwizClaimDlg;

// What the wizard talks to; each member left empty takes the service's own.
struct CSetupWizardServices {
    std::function<CInternetSettings()> connection;  // none: MakeInternetSettings
    CSignOnLogic::CheckFunction check;              // the account check; none: CheckLogin
    CRegistrationRun::PortTest portTest;            // none: TestServiceConnection
    CRegistrationRun::RegisterCall registerCall;    // none: ApiRegister
    // The United States opt-in for a number; none: CUSAOptinDlg, modal.
    std::function<bool(wxWindow* parent, const std::string& mobile)> optIn;
    // Whether the computer is on line (with prompting); none: CheckOnline(true).
    std::function<bool()> online;
    // The claim dialog of the free-credits page; none: CDlgRedeemCredits, modal.
    std::function<void(wxWindow* parent)> claim;
};

class CSetupWizardDlg : public wxDialog {
public:
    enum {
        IDD = 1011,
        IDC_NEXT = 1088,
        IDC_FINISH = 1205,
        IDC_BACK = 1530,
        IDC_NETWORK = 1532,
        IDC_FRAME = 1089,
        IDC_LOGO = 1878,
        IDC_BANNER = 1109,
    };

    CSetupWizardDlg(wxWindow* parent, CProfileManager& profiles, ISetupWizardHost* host = nullptr,
                    CSetupWizardServices services = {});
    ~CSetupWizardDlg() override;

    // Before showing.
    void StartAtAccountPage();
    void SetQuietCancel(bool quiet) { flow_.SetQuietCancel(quiet); }

    // --- What the pages and the tests use -----------------------------------------
    CSetupWizardFlow& GetFlow() { return flow_; }
    int GetCurrentPage() const { return currentPage_; }
    wxWindow* GetPage(int page) const { return pages_[static_cast<std::size_t>(page)]; }
    CSetupwizIntroDlg* GetIntroPage() const;
    CSetupwizAccDlg* GetAccountPage() const;
    CSetupwizAccnewDlg* GetNewAccountPage() const;
    CSetupwizOtherDlg* GetOtherPage() const;
    CSetupwizZoneDlg* GetZonePage() const;
    CSetupwizRegOnlineDlg* GetRegisterPage() const;
    CSetupwizClaimDlg* GetClaimPage() const;
    const CSetupWizardServices& GetServices() const { return services_; }
    CInternetSettings GetConnection() const;
    // The "Remember password" choice of the account pages.
    bool GetRememberPassword() const { return remember_; }
    void SetRememberPassword(bool remember) { remember_ = remember; }
    // Whether the account check or the registration is waiting.
    bool IsWaiting() const;
    // One poll of the waiting work (the timer calls it; tests call it directly).
    void PollWork();
    // The wizard's Next (as the button does).
    void OnNext();
    void OnBack();
    void OnFinishOrCancel();
    void EnableNext(bool enable);
    // A successful registration: the wizard goes on by itself.
    void OnRegistered(bool claimAllowed);
    // The registration form of the pages made so far; false without pages 2 and 3.
    bool CollectRegistrationDetails(CRegistrationDetails& details) const;
    // The registration page starts a run (its worker is polled by the wizard's timer).
    void StartRegistration(std::string body);
    CRegistrationRun& GetRegistrationRun() { return *registration_; }
    CSignOnLogic& GetVerification() { return *verification_; }
    // The profile made by Finish (-1 before).
    int GetProfileIndex() const { return profileIndex_; }
    // The result when the wizard ended while not modal (tests); 0 while it runs.
    int GetEndCode() const { return endCode_; }

private:
    void ShowCurrentPage();
    wxWindow* MakePage(int page);
    bool ValidateCurrentPage();
    void StartVerification();
    void VerificationEnded(SignOnState state);
    void RegistrationEnded(RegisterStep step);
    void SetWaiting(bool waiting);
    void ApplyButtons();
    void CancelWait();
    void End(int code);
    void OnClose(wxCloseEvent& event);

    CProfileManager& profiles_;
    ISetupWizardHost& host_;
    CSetupWizardServices services_;
    CSetupWizardFlow flow_;
    std::unique_ptr<CSignOnLogic> verification_;
    std::unique_ptr<CRegistrationRun> registration_;
    std::array<wxWindow*, kPageCount> pages_{};
    std::array<int, kPageCount> bookIndex_{};
    int currentPage_ = -1;
    bool remember_ = true;
    bool waiting_ = false;
    int profileIndex_ = -1;
    int endCode_ = 0;
    wxTimer pollTimer_;
    wxSimplebook* book_ = nullptr;
    wxButton* next_ = nullptr;
    wxButton* back_ = nullptr;
    wxButton* finish_ = nullptr;
    wxButton* network_ = nullptr;
};

// Runs the wizard modally; the made profile's index, or -1 when it was cancelled.
int RunSetupWizard(wxWindow* parent, CProfileManager& profiles, ISetupWizardHost* host, bool quietCancel,
                   bool atAccountPage);

}  // namespace missivant
