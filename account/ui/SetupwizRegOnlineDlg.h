// Page 5 of the setup wizard (dialog 1030): the user name and password of the
// new account and "Register Now". The page checks its fields, asks a user in
// the United States to accept the opt-in once per wizard, builds the form from
// the earlier pages and has the wizard run the registration (the port test when
// no port is chosen yet, then the service call) on a worker; the reply's rules
// are ReadRegistrationReply's. UI thread only.
#pragma once

#include <wx/panel.h>

#include <string>

#include "account/Registration.h"
#include "account/SetupWizardPages.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;

namespace missivant {

class CSetupWizardDlg;

class CSetupwizRegOnlineDlg : public wxPanel {
public:
    enum {
        IDD = 1030,
        IDC_USER_NAME = 1066,
        IDC_PASSWORD = 1068,
        IDC_CONFIRM = 1012,
        IDC_REGISTER = 1201,
        IDC_REMEMBER = 1049
    };

    CSetupwizRegOnlineDlg(wxWindow* parent, CSetupWizardDlg& wizard);

    // The wizard shows the page: its Next stays disabled until a registration.
    void OnShow();
    // The page's check ("Register Now" step 1): false when refused or declined.
    bool CheckPage();
    // "Register Now".
    void OnRegisterNow();
    // The wizard's registration run ended with `step`.
    void OnRegistrationEnded(RegisterStep step, int status, const std::string& reply);
    bool IsRegistered() const { return registered_; }
    bool IsOptInAccepted() const { return optInAccepted_; }
    std::string GetUserName() const;
    void SetBusy(bool busy);

private:
    void Focus(WizardField field);

    CSetupWizardDlg& wizard_;
    bool optInAccepted_ = false;
    bool registered_ = false;
    std::string registeringUser_;
    wxTextCtrl* userName_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxTextCtrl* confirm_ = nullptr;
    wxCheckBox* remember_ = nullptr;
    wxButton* register_ = nullptr;
};

}  // namespace missivant
