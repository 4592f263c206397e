/*
 * Drives the registration wizard: a flow object decides which page comes next and how the buttons
 * look, while the dialog makes the pages, checks their input and runs two slow jobs, the account
 * check and the registration. Next moves on at once or, from the account page, only when the
 * service has answered. Both jobs share one wait flag and one timer; each tick polls the job that
 * runs, and its end handler moves the flow, informs the page or shows a box. Finish, Cancel, Esc
 * and the close box lead to End, which joins both workers before the dialog closes.
 */
#include "account/ui/SetupWizardDlg.h"

#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include "account/ProfileFolders.h"
#include "account/ProfileManager.h"
#include "account/ui/ConfigMainDlg.h"
#include "account/ui/DlgRedeemCredits.h"
#include "account/ui/SetupwizPages.h"
#include "account/ui/SetupwizRegOnlineDlg.h"
#include "account/ui/USAOptinDlg.h"
#include "gateway/ServiceContext.h"
#include "gateway/ui/ResourceBitmap.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"

namespace missivant {

// A null host is replaced by the do-nothing one, so the rest of the code calls host_ without a
// test. Both the host and the profile manager are held by reference and must outlive the wizard.
CSetupWizardDlg::CSetupWizardDlg(wxWindow* parent, CProfileManager& profiles, ISetupWizardHost* host,
                                 CSetupWizardServices services)
    : wxDialog(parent, IDD, wxString::FromUTF8(ProductTitle() + " Registration")),
      profiles_(profiles),
      host_(host ? *host : NullSetupWizardHost()),
      services_(std::move(services)),
      pollTimer_(this) {
    // Filled in first, because the default claim function below copies it; in the other order that
    // copy could be empty.
    if (!services_.connection) services_.connection = MakeInternetSettings;
    if (!services_.optIn) {
        services_.optIn = [](wxWindow* parent, const std::string& mobile) {
            CUSAOptinDlg dialog(parent);
            dialog.SetMobileNumber(mobile);
            return dialog.ShowModal() == wxID_OK;
        };
    }
    if (!services_.online) services_.online = [] { return CheckOnline(true); };
    if (!services_.claim) {
        services_.claim = [connection = services_.connection](wxWindow* parent) {
            CDlgRedeemCredits dialog(parent, connection);
            dialog.ShowModal();
        };
    }
    // An empty check, portTest or registerCall gets no default here but is passed on as it is.
    verification_ = std::make_unique<CSignOnLogic>(services_.check);
    registration_ = std::make_unique<CRegistrationRun>(services_.portTest, services_.registerCall);
    // -1 marks a page that is not in the book yet; MakePage sets the real index.
    bookIndex_.fill(-1);

    CResourceLibrary& resources = GetResourceLibrary();
    auto* logo = new wxStaticBitmap(this, IDC_LOGO, ResourceBitmap(resources.GetLogoBitmap()));
    auto* banner = new wxStaticBitmap(this, IDC_BANNER, ResourceBitmap(resources.GetWideBannerBitmap()));
    book_ = new wxSimplebook(this, IDC_FRAME, wxDefaultPosition, wxSize(480, 360));
    back_ = new wxButton(this, IDC_BACK, "&Back");
    next_ = new wxButton(this, IDC_NEXT, "&Next");
    finish_ = new wxButton(this, IDC_FINISH, "&Cancel");
    network_ = new wxButton(this, IDC_NETWORK, "&Network Settings...");
    next_->SetDefault();
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(wxID_NONE);  // Esc and the close box go through OnClose

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(logo, 0, wxALL, 8);
    top->Add(banner, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(network_, 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(back_, 0, wxRIGHT, 4);
    buttons->Add(next_, 0, wxRIGHT, 4);
    buttons->Add(finish_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(book_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);

    // Bound on the dialog by id, so a command posted to the wizard works as a click.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); }, IDC_BACK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); }, IDC_NEXT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnFinishOrCancel(); }, IDC_FINISH);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The application may show its own; otherwise the network page alone, here.
            if (host_.ShowNetworkSettings()) return;
            ConfigSinglePageFlags flags;
            flags.networkOnly = true;
            RunConfigDialog(this, nullptr, flags);
        },
        IDC_NETWORK);
    Bind(wxEVT_CLOSE_WINDOW, &CSetupWizardDlg::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Esc ends the wizard in one step and without a question, even during a wait, whereas the
        // Cancel button then only gives up the wait.
        if (event.GetKeyCode() == WXK_ESCAPE) {
            CancelWait();
            End(wxID_CANCEL);
            return;
        }
        // Without this the other keys would never reach the controls.
        event.Skip();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollWork(); });

    ShowCurrentPage();
    FitAndCentre(this);
}

CSetupWizardDlg::~CSetupWizardDlg() {
    // Stopped first, so that no tick can poll a job that is being destroyed.
    pollTimer_.Stop();
    registration_.reset();  // gives up a running registration and joins its worker
    verification_.reset();
}

// The constructor has already shown the flow's first page, so the page is shown again after the
// flow has moved.
void CSetupWizardDlg::StartAtAccountPage() {
    flow_.StartAtAccountPage();
    ShowCurrentPage();
}

CInternetSettings CSetupWizardDlg::GetConnection() const {
    return services_.connection();
}

// A page that was never shown is a null pointer and stays null through the cast, so callers that
// may run before the page exists must test the result.
template <class T>
static T* PageAs(wxWindow* page) {
    return dynamic_cast<T*>(page);
}

CSetupwizIntroDlg* CSetupWizardDlg::GetIntroPage() const {
    return PageAs<CSetupwizIntroDlg>(pages_[kPageIntro]);
}
CSetupwizAccDlg* CSetupWizardDlg::GetAccountPage() const {
    return PageAs<CSetupwizAccDlg>(pages_[kPageAccount]);
}
CSetupwizAccnewDlg* CSetupWizardDlg::GetNewAccountPage() const {
    return PageAs<CSetupwizAccnewDlg>(pages_[kPageNewAccount]);
}
CSetupwizOtherDlg* CSetupWizardDlg::GetOtherPage() const {
    return PageAs<CSetupwizOtherDlg>(pages_[kPageOtherDetails]);
}
CSetupwizZoneDlg* CSetupWizardDlg::GetZonePage() const {
    return PageAs<CSetupwizZoneDlg>(pages_[kPageTimeZone]);
}
CSetupwizRegOnlineDlg* CSetupWizardDlg::GetRegisterPage() const {
    return PageAs<CSetupwizRegOnlineDlg>(pages_[kPageRegisterOnline]);
}
CSetupwizClaimDlg* CSetupWizardDlg::GetClaimPage() const {
    return PageAs<CSetupwizClaimDlg>(pages_[kPageClaimCredits]);
}

// Pages are made when first shown and then kept, so what the user typed is still there after Back
// and Next.
wxWindow* CSetupWizardDlg::MakePage(int page) {
    auto& slot = pages_[static_cast<std::size_t>(page)];
    if (slot) return slot;
    switch (page) {
        case kPageIntro:
            slot = new CSetupwizIntroDlg(book_, *this);
            break;
        case kPageAccount:
            slot = new CSetupwizAccDlg(book_, *this);
            break;
        case kPageNewAccount:
            slot = new CSetupwizAccnewDlg(book_);
            break;
        case kPageOtherDetails:
            slot = new CSetupwizOtherDlg(book_);
            break;
        case kPageTimeZone:
            slot = new CSetupwizZoneDlg(book_);
            break;
        case kPageRegisterOnline:
            slot = new CSetupwizRegOnlineDlg(book_, *this);
            break;
        case kPageClaimCredits:
            slot = new CSetupwizClaimDlg(book_, *this);
            break;
        default:
            slot = new CSetupwizDoneDlg(book_);
            break;
    }
    book_->AddPage(slot, "");
    // The book's index follows the order of making, not the page number: if the intro page is made
    // first and the claim page second, the claim page gets index 1.
    bookIndex_[static_cast<std::size_t>(page)] = static_cast<int>(book_->GetPageCount()) - 1;
    return slot;
}

// Brings the book, the buttons and the focus in line with the flow; call it after each change of
// the flow's position.
void CSetupWizardDlg::ShowCurrentPage() {
    wxBusyCursor wait;
    network_->Hide();
    currentPage_ = flow_.ShowCurrentPage();
    // Must come before the selection, since a page not yet made has the index -1.
    MakePage(currentPage_);
    // ChangeSelection, unlike SetSelection, sends no page-change events.
    book_->ChangeSelection(static_cast<std::size_t>(bookIndex_[static_cast<std::size_t>(currentPage_)]));
    if (currentPage_ == kPageOtherDetails) GetOtherPage()->SelectDefaultPostalCountry();
    ApplyButtons();
    // Comes after ApplyButtons, so what the page does to the buttons in OnShow is not overwritten
    // here.
    if (currentPage_ == kPageRegisterOnline) GetRegisterPage()->OnShow();
    Layout();
    // Typing goes to the new page's first field, not to the button that turned the page.
    FocusFirstControl(pages_[static_cast<std::size_t>(currentPage_)]);
}

// The flow says what each button may do; a running job then holds Back and Next disabled whatever
// the flow says.
void CSetupWizardDlg::ApplyButtons() {
    const WizardButtons b = flow_.GetButtons();
    back_->Show(b.backShown);
    back_->Enable(b.backEnabled && !waiting_);
    next_->Show(b.nextShown);
    next_->Enable(b.nextEnabled && !waiting_);
    finish_->SetLabel(b.finishLabel ? "&Finish" : "&Cancel");
    network_->Show(b.networkShown);
    if (b.finishLabel) finish_->SetDefault();
    Layout();
}

// The state goes into the flow as well as the button, because SetWaiting works out Next on the
// register page from it. Enabling during a wait shows only once the wait is over.
void CSetupWizardDlg::EnableNext(bool enable) {
    flow_.SetRegistrationDone(enable);
    next_->Enable(enable && !waiting_);
}

bool CSetupWizardDlg::IsWaiting() const {
    return waiting_;
}

// True lets OnNext turn the page now. False means either that the user must correct something or,
// on the account page, that a check has been started and VerificationEnded will turn the page.
bool CSetupWizardDlg::ValidateCurrentPage() {
    switch (currentPage_) {
        case kPageIntro:
            if (flow_.GetIntroChoice() == IntroChoice::None) {
                MessageBoxes().Show(kMakeSelectionText, BoxIcon::Information);
                return false;
            }
            return true;
        case kPageAccount: {
            CAccountPageForm form = GetAccountPage()->Read();
            const PageCheck check = CheckAccountCredentials(form);
            if (!check.ok) {
                MessageBoxes().Show(check.message, BoxIcon::Information);
                GetAccountPage()->Focus(check.focus);
                return false;
            }
            StartVerification();  // the page passes once the service answered
            return false;
        }
        case kPageNewAccount: {
            const PageCheck check = CheckNewAccountPage(GetNewAccountPage()->Read());
            if (!check.ok) {
                MessageBoxes().Show(check.message, BoxIcon::Information);
                GetNewAccountPage()->Focus(check.focus);
            }
            return check.ok;
        }
        case kPageTimeZone: {
            const PageCheck check = GetZonePage()->CheckPage();
            if (!check.ok) {
                MessageBoxes().Show(check.message, BoxIcon::Information);
                GetZonePage()->GetCombo()->SetFocus();
            }
            return check.ok;
        }
        // Next cannot skip the registration: the page passes only once it reports itself
        // registered.
        case kPageRegisterOnline:
            return GetRegisterPage()->IsRegistered();
        case kPageDone:
            return false;
        // The other-details and claim pages have nothing that must be filled in.
        default:
            return true;
    }
}

void CSetupWizardDlg::OnNext() {
    // The wait is tested here too, since a command posted to the dialog arrives even while the
    // button is disabled.
    if (waiting_ || !ValidateCurrentPage()) return;
    flow_.Next();
    ShowCurrentPage();
}

void CSetupWizardDlg::OnBack() {
    if (waiting_) return;
    flow_.Back();
    ShowCurrentPage();
}

// Called once the credentials have passed their local check, so the result is not tested again. If
// the check cannot start, a box tells why, no wait begins and the page stays.
void CSetupWizardDlg::StartVerification() {
    CAccountPageForm form = GetAccountPage()->Read();
    CheckAccountCredentials(form);
    CInternetSettings settings = GetConnection();
    if (!verification_->Start(form.userName, form.password, settings)) {
        MessageBoxes().Show(VerifyFailureText(verification_->GetResultCode(), verification_->GetResultText()),
                            BoxIcon::Information);
        return;
    }
    // The flag must be set before the first tick, because PollWork stops the timer when nothing is
    // being waited for.
    SetWaiting(true);
    pollTimer_.Start(50);
}

void CSetupWizardDlg::StartRegistration(std::string body) {
    registration_->Start(std::move(body), services_.connection);
    SetWaiting(true);
    if (GetRegisterPage()) GetRegisterPage()->SetBusy(true);
    pollTimer_.Start(50);
    // Polled at once, so a question or a result that is already there need not wait for the first
    // tick 50 ms later.
    PollWork();
}

// Handles one job per tick, the account check before the registration. It runs on the UI thread,
// so the end handlers may touch the controls directly.
void CSetupWizardDlg::PollWork() {
    if (!waiting_) {
        pollTimer_.Stop();
        return;
    }
    if (verification_->GetState() == SignOnState::Waiting) {
        const SignOnState state = verification_->Poll();
        // Only the poll that leaves Waiting gets here, so the end is reported once; later ticks
        // fail the test above.
        if (state != SignOnState::Waiting) VerificationEnded(state);
        return;
    }
    if (registration_->IsBusy()) {
        RegisterStep step = registration_->Poll();
        if (step == RegisterStep::AskPlain) {
            // The question runs its own event loop, in which a live timer would call PollWork
            // again and could ask a second time.
            pollTimer_.Stop();
            const bool plain =
                MessageBoxes().AskYesNo(kPlainPortQuestion, true, ProductTitle()) == BoxAnswer::Yes;
            registration_->AnswerPlain(plain);
            pollTimer_.Start(50);
            // The answer may have moved the run on or ended it, so the step is read again before
            // the test below.
            step = registration_->GetStep();
        }
        if (!registration_->IsBusy()) RegistrationEnded(step);
        return;
    }
    // Neither job runs although the wait is still on: clearing it gives the buttons back to the
    // user.
    SetWaiting(false);
}

// The wait ends first, so that the timer is stopped and the buttons work again before a box opens.
// A timeout has its own text; a cancelled check stays silent, as does one whose account page is no
// longer shown.
void CSetupWizardDlg::VerificationEnded(SignOnState state) {
    SetWaiting(false);
    CSetupwizAccDlg* page = GetAccountPage();
    if (state == SignOnState::TimedOut) {
        MessageBoxes().Show(kVerifyTimedOutText, BoxIcon::Information);
        return;
    }
    if (state == SignOnState::Cancelled || page == nullptr || currentPage_ != kPageAccount) return;
    if (state != SignOnState::SignedOn) {
        MessageBoxes().Show(VerifyFailureText(verification_->GetResultCode(), verification_->GetResultText()),
                            BoxIcon::Information);
        page->Focus(WizardField::Confirmation);
        return;
    }
    CAccountPageForm form = page->Read();
    CheckAccountCredentials(form);
    // The password the service checked is the one kept.
    form.confirmation = verification_->GetCheckedPassword();
    // The rest of the account page is checked only now, after the service has accepted the log-in.
    const PageCheck check = CheckAccountDetails(form);
    if (!check.ok) {
        MessageBoxes().Show(check.message, BoxIcon::Information);
        page->Focus(check.focus);
        return;
    }
    // Done here because ValidateCurrentPage returned false when it started the check, so OnNext
    // did not move.
    flow_.Next();
    ShowCurrentPage();
}

// The wait is cleared before the page hears the outcome, since OnNext refuses to move while it is
// on.
void CSetupWizardDlg::RegistrationEnded(RegisterStep step) {
    SetWaiting(false);
    if (CSetupwizRegOnlineDlg* page = GetRegisterPage()) {
        page->SetBusy(false);
        page->OnRegistrationEnded(step, registration_->GetStatus(), registration_->GetReply());
    }
}

// The claim permission is set before the move, so the flow knows it when it picks the next page.
// OnNext validates again, so the page must already report itself registered when it calls this.
void CSetupWizardDlg::OnRegistered(bool claimAllowed) {
    flow_.SetClaimAllowed(claimAllowed);
    EnableNext(true);
    OnNext();
}

// Gathers what the pages hold into d. False, with d untouched, if the new-account, other-details
// or register page has not been made yet.
bool CSetupWizardDlg::CollectRegistrationDetails(CRegistrationDetails& d) const {
    const CSetupwizAccnewDlg* account = GetNewAccountPage();
    const CSetupwizOtherDlg* other = GetOtherPage();
    const CSetupwizRegOnlineDlg* reg = GetRegisterPage();
    if (!account || !other || !reg) return false;
    CSettingsFile& settings = GetSettingsFile();
    const CNewAccountPageForm form = account->Read();
    d.sourceIdParameter = GetServiceContext().GetSourceIdParameter();
    // The log-in comes from the settings file and not from a page, so it must be stored there
    // before this call.
    d.userName = settings.GetUsername();
    d.password = settings.GetPassword();
    d.formattedMobile = account->Country().GetFormattedNumber();
    d.email = form.email;
    d.countryText = account->Country().GetCountryText();
    d.diallingCode = account->Country().GetDiallingCode();
    d.firstName = form.firstName;
    d.surname = form.surname;
    const COtherDetailsForm details = other->Read();
    d.postalCountryText = details.postalCountryText;
    d.provideDetails = details.provideDetails;
    d.telephone = details.telephone;
    d.fax = details.fax;
    d.company = details.company;
    d.street1 = details.street1;
    d.street2 = details.street2;
    d.city = details.city;
    d.postal1 = details.postal1;
    d.postal2 = details.postal2;
    d.postal3 = details.postal3;
    d.postalCity = details.postalCity;
    d.postalCode = details.postalCode;
    // The time zone page may be missing, unlike the three above; the zone is then sent on as an
    // empty text.
    d.timeZone = GetZonePage() ? GetZonePage()->GetSelectedZone() : std::string();
    return true;
}

// The one place that changes the flag. Ending a wait stops the timer, but starting one does not
// start it: the caller does that.
void CSetupWizardDlg::SetWaiting(bool waiting) {
    // Set before ApplyButtons, which reads it.
    waiting_ = waiting;
    if (!waiting) pollTimer_.Stop();
    SetCursor(waiting ? wxCursor(wxCURSOR_ARROWWAIT) : wxNullCursor);
    ApplyButtons();
    // While waiting, the Cancel button gives up the wait.
    finish_->SetLabel(waiting ? "&Cancel" : (flow_.GetButtons().finishLabel ? "&Finish" : "&Cancel"));
    // On the register page this has the last word: Next stays off until the registration is done,
    // whatever ApplyButtons chose.
    if (currentPage_ == kPageRegisterOnline) next_->Enable(!waiting && flow_.IsRegistrationDone());
}

// Cancels both jobs without asking which one runs, and does not join their workers; End does that.
// With no wait on it does nothing.
void CSetupWizardDlg::CancelWait() {
    if (!waiting_) return;
    verification_->Cancel();
    registration_->Cancel();
    if (CSetupwizRegOnlineDlg* page = GetRegisterPage()) page->SetBusy(false);
    SetWaiting(false);
}

// The last button has three meanings: during a wait it gives up the job and keeps the wizard open,
// on earlier pages it cancels, with or without a question, and at the end it finishes.
void CSetupWizardDlg::OnFinishOrCancel() {
    if (waiting_) {
        CancelWait();
        return;
    }
    switch (flow_.OnFinishOrCancel()) {
        case FinishAction::CancelNow:
            End(wxID_CANCEL);
            return;
        case FinishAction::AskCancel:
            if (MessageBoxes().AskYesNo(kCancelRegistrationQuestion, true, ProductTitle()) == BoxAnswer::Yes)
                End(wxID_CANCEL);
            return;
        case FinishAction::Finish:
            break;
    }
    wxBusyCursor wait;
    const WizardFinishResult result = FinishSetupWizard(profiles_, host_, flow_.IsExistingUser(), remember_);
    if (result.kind != WizardFinishResult::Kind::Done) {
        MessageBoxes().Show(result.message, BoxIcon::Warning);
        // A failed save shows the page again, as the flow may have been moved; after another
        // failure the page stays as it is. Either way the wizard remains open for another try.
        if (result.kind == WizardFinishResult::Kind::SaveFailed) {
            // The position stays inside the sequence now in force.
            flow_.ClampToDonePage();
            ShowCurrentPage();
        }
        return;
    }
    // Set only on success and before End, because RunSetupWizard reads it as soon as ShowModal
    // returns.
    profileIndex_ = result.profileIndex;
    End(wxID_OK);
}

void CSetupWizardDlg::End(int code) {
    pollTimer_.Stop();
    // Both jobs are cancelled before either is joined, so they wind down together. The joins hold
    // up the UI thread until the workers have ended.
    verification_->Cancel();
    registration_->Cancel();
    verification_->Join();
    registration_->Join();
    endCode_ = code;
    // EndModal is valid only while ShowModal runs; a wizard shown otherwise is just hidden, and
    // endCode_ holds its result.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

// The event is not skipped, so the window is closed by End alone.
void CSetupWizardDlg::OnClose(wxCloseEvent&) {
    CancelWait();
    End(wxID_CANCEL);
}

// Runs the wizard with its default services until it ends, and gives the new profile's index, or
// -1 unless it was finished.
int RunSetupWizard(wxWindow* parent, CProfileManager& profiles, ISetupWizardHost* host, bool quietCancel,
                   bool atAccountPage) {
    CSetupWizardDlg wizard(parent, profiles, host);
    wizard.SetQuietCancel(quietCancel);
    // Done before ShowModal, so the user never sees the page the constructor showed.
    if (atAccountPage) wizard.StartAtAccountPage();
    return wizard.ShowModal() == wxID_OK ? wizard.GetProfileIndex() : -1;
}

}  // namespace missivant
