// The "Log In" dialog (dialog 1017): the user picks a profile, types its
// password and the service checks both before the application opens the
// profile. With no profile at all (or after "New..." or a damaged profile) it
// shows the new-profile form, where the user name is typed; a successful check
// then creates the profile. The rules and the check are CSignOnLogic's: the
// check runs on the logic's own worker, polled by a timer while the dialog
// stays responsive; Cancel during a check gives up that check, otherwise it
// ends the dialog (clearing the settings). The worker is joined before the
// dialog goes. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "account/ProfileManager.h"
#include "account/SignOnLogic.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CDlgSignOn : public wxDialog, private IProfileCombo {
public:
    enum {
        IDD = 1017,
        IDC_PROFILE = 1881,
        IDC_PASSWORD = 810,
        IDC_REMEMBER = 1049,
        IDC_LOG_IN = wxID_OK,
        IDC_NEW = 2948,  // the command 32948 ("New..."): window ids stay below 32767
        IDC_GROUP = 1880,
        IDC_LOGO = 1072,
        IDC_BANNER = 1305,
        IDC_USER_NAME = 1882,  // the new-profile form's user name
        IDC_STATUS = 1883,     // "Authenticating, please wait..." while a check runs
        IDC_CANCEL = wxID_CANCEL,
        IDC_OPTIONS = 2949,  // the command 32949 ("Options...")
    };

    // `check` answers the log-in check (none: the service); `connection` gives the
    // connection settings of each check (none: MakeInternetSettings).
    CDlgSignOn(wxWindow* parent, CProfileManager& profiles, CSignOnLogic::CheckFunction check = {},
               std::function<CInternetSettings()> connection = {});
    ~CDlgSignOn() override;

    // The chosen profile's index; the caller may preset it before showing the dialog.
    int GetSelectedProfile() const { return selectedProfile_; }
    void SetSelectedProfile(int index);
    // Shows the new-profile form (the user name typed, `name` preset).
    void ShowNewProfileForm(const std::string& name = {});
    // Runs the setup wizard for "New..." and for a damaged profile (opened at its
    // account page): the made profile's index, or -1 when it was cancelled. None:
    // the dialog's own new-profile form is shown instead.
    using WizardRunner = std::function<int(wxWindow* parent, bool atAccountPage)>;
    void SetWizardRunner(WizardRunner runner) { wizard_ = std::move(runner); }
    bool IsNewProfileForm() const { return newForm_; }
    // "Options...": the settings dialog on its start-up options only, modal.
    void ShowStartupOptions();

    // One poll of a running check (the timer calls it; tests call it directly).
    void PollCheck();
    bool IsChecking() const { return logic_->GetState() == SignOnState::Waiting; }
    CSignOnLogic& GetLogic() { return *logic_; }
    // The result when the dialog ended while not modal (tests); 0 while it runs.
    int GetEndCode() const { return endCode_; }

private:
    // IProfileCombo over the choice control.
    void Clear() override;
    int Append(const std::string& text, int data) override;
    int GetCount() const override;
    std::string GetText(int position) const override;
    int GetData(int position) const override;
    void Select(int position) override;

    void FillProfiles();
    void OnProfileChanged();
    void OnLogIn(wxCommandEvent&);
    void OnNew(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void Cancel();
    void SetWaiting(bool waiting);
    void Finish(int code);
    void Tell(const std::string& text, const std::string& caption = {});
    // "New..." or a damaged profile: the wizard when one is given, else the form.
    void NewProfile(bool atAccountPage, const std::string& name);

    CProfileManager& profiles_;
    std::function<CInternetSettings()> connection_;
    WizardRunner wizard_;
    std::unique_ptr<CSignOnLogic> logic_;
    int selectedProfile_ = -1;
    bool newForm_ = false;
    int endCode_ = 0;
    wxTimer pollTimer_;
    wxChoice* profile_ = nullptr;
    wxTextCtrl* userName_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxCheckBox* remember_ = nullptr;
    wxButton* logIn_ = nullptr;
    wxButton* new_ = nullptr;
    wxStaticBox* group_ = nullptr;
    wxStaticText* status_ = nullptr;
};

}  // namespace missivant
