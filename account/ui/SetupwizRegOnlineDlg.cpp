/*
 * Builds the registration page and carries one registration from the button click to its reply.
 * OnRegisterNow checks the fields, has the wizard collect the details of the other pages and hands
 * the finished form body to it. The result comes back through OnRegistrationEnded, which alone
 * sets registered_. That flag then opens the wizard's Next button in OnShow and keeps the account
 * fields locked in SetBusy.
 */
#include "account/ui/SetupwizRegOnlineDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "account/ui/SetupWizardDlg.h"
#include "account/ui/SetupwizPages.h"
#include "gateway/ServiceContext.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

std::string Text(const wxTextCtrl* control) {
    return control->GetValue().utf8_string();
}

}  // namespace

CSetupwizRegOnlineDlg::CSetupwizRegOnlineDlg(wxWindow* parent, CSetupWizardDlg& wizard)
    : wxPanel(parent, IDD), wizard_(wizard) {
    CSettingsFile& settings = GetSettingsFile();
    const auto edit = [this](int id, const std::string& value, long style) {
        auto* control =
            new wxTextCtrl(this, id, wxString::FromUTF8(value), wxDefaultPosition, wxSize(220, -1), style);
        // Limits what the user can type to 30 characters in all three fields, since each is made
        // by this helper.
        control->SetMaxLength(30);
        return control;
    };
    userName_ = edit(IDC_USER_NAME, settings.GetUsername(), 0);
    password_ = edit(IDC_PASSWORD, settings.GetPassword(), wxTE_PASSWORD);
    // Filled from the same stored password as the field above, so the two agree until the user
    // edits one of them.
    confirm_ = edit(IDC_CONFIRM, settings.GetPassword(), wxTE_PASSWORD);
    remember_ = new wxCheckBox(this, IDC_REMEMBER, "Remember password");
    remember_->SetValue(wizard_.GetRememberPassword());
    register_ = new wxButton(this, IDC_REGISTER, "&Register Now");
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Username:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(userName_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(password_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Confirm Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(confirm_, 1, wxEXPAND);
    // Takes the label cell of the last row; without it the check box would land in the label
    // column.
    grid->AddSpacer(0);
    grid->Add(remember_);
    auto* text =
        new wxStaticText(this, wxID_ANY,
                         "Choose the Username and Password of your new account, then click 'Register "
                         "Now'. A new account will be issued to you. You must be connected to the "
                         "Internet.");
    text->Wrap(420);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 8);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    sizer->Add(register_, 0, wxALL, 8);
    SetSizer(sizer);
    // The choice goes to the wizard at each click, so it is kept even when no registration
    // follows.
    remember_->Bind(wxEVT_CHECKBOX,
                    [this](wxCommandEvent&) { wizard_.SetRememberPassword(remember_->GetValue()); });
    register_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRegisterNow(); });
}

void CSetupwizRegOnlineDlg::OnShow() {
    wizard_.EnableNext(registered_);
}

std::string CSetupwizRegOnlineDlg::GetUserName() const {
    // Gives the name without outer blanks, whereas CheckPage passes the raw field text to
    // CheckRegisterPage.
    return TrimBlanks(Text(userName_));
}

void CSetupwizRegOnlineDlg::Focus(WizardField field) {
    if (field == WizardField::UserName) userName_->SetFocus();
    if (field == WizardField::Password) password_->SetFocus();
    if (field == WizardField::Confirmation) confirm_->SetFocus();
}

// Runs the field check before the opt-in, so nobody is asked to accept terms for a form that would
// be refused anyway.
bool CSetupwizRegOnlineDlg::CheckPage() {
    CSetupwizAccnewDlg* account = wizard_.GetNewAccountPage();
    // Both earlier pages must exist; the country and mobile number are read from the first one
    // below. A missing page refuses without a message.
    if (account == nullptr || wizard_.GetOtherPage() == nullptr) return false;
    CRegisterPageForm form{Text(userName_), Text(password_), Text(confirm_)};
    const PageCheck check = CheckRegisterPage(form);
    if (!check.ok) {
        MessageBoxes().Show(check.message, BoxIcon::Information);
        Focus(check.focus);
        return false;
    }
    // The flag is set only after acceptance. A user who declines is therefore asked again at the
    // next click, while one who accepted is not, even if the registration itself fails later.
    if (NeedsUsOptIn(account->Country().GetCountryText(), optInAccepted_)) {
        const std::string mobile = TrimBlanks(account->Country().GetFormattedNumber());
        if (!wizard_.GetServices().optIn(&wizard_, mobile)) return false;
        optInAccepted_ = true;
    }
    return true;
}

void CSetupwizRegOnlineDlg::OnRegisterNow() {
    // A second click while a run is under way must not start another one.
    if (wizard_.IsWaiting()) return;
    if (!CheckPage()) return;
    CRegistrationDetails details;
    if (!wizard_.CollectRegistrationDetails(details)) return;
    const std::string body = BuildRegistrationForm(details);
    GetServiceContext().Reset();
    if (!wizard_.GetServices().online()) return;
    // Kept because the reply arrives later and is read against the name as it stood when the run
    // started, not against the field.
    registeringUser_ = GetUserName();
    wizard_.StartRegistration(body);
}

void CSetupwizRegOnlineDlg::OnRegistrationEnded(RegisterStep step, int status, const std::string& reply) {
    if (step == RegisterStep::TimedOut) {
        MessageBoxes().Show(kRegisterTimedOutText, BoxIcon::Warning);
        return;
    }
    if (step != RegisterStep::Done) return;  // cancelled: the page stays as it is
    const RegistrationOutcome outcome = ReadRegistrationReply(status, reply, registeringUser_);
    // The three unsuccessful kinds return with registered_ still false, so the user can correct
    // the fields and try again.
    switch (outcome.kind) {
        case RegistrationOutcome::Kind::Failed:
        case RegistrationOutcome::Kind::Refused:
            MessageBoxes().Show(outcome.message, BoxIcon::Warning);
            return;
        case RegistrationOutcome::Kind::NameTaken:
            MessageBoxes().Show(outcome.message, BoxIcon::Information);
            return;
        case RegistrationOutcome::Kind::Registered:
            break;
    }
    // Set before the two calls below, so that whatever they lead to already finds IsRegistered()
    // true.
    registered_ = true;
    StoreRegistration(outcome);
    wizard_.OnRegistered(outcome.claimAllowed);
}

void CSetupwizRegOnlineDlg::SetBusy(bool busy) {
    // After a registration the controls stay disabled even for SetBusy(false): busy false and
    // registered_ true still gives false.
    register_->Enable(!busy && !registered_);
    userName_->Enable(!busy && !registered_);
    password_->Enable(!busy && !registered_);
    confirm_->Enable(!busy && !registered_);
}

}  // namespace missivant
