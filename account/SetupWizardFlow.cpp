/*
 * Tracks the wizard as an index into one of three fixed page lists and derives the page, the
 * buttons and the Finish/Cancel action from it. The mode is not stored: it is worked out from
 * isRegistered_ and the user's choice at each query, so one index can mean another page once
 * either changes. Next and Back move the index and end in ShowCurrentPage, which writes the
 * corrected position back, while GetCurrentPage clamps only its own result.
 */
#include "account/SetupWizardFlow.h"

#include <algorithm>

#include "storage/SettingsFile.h"

namespace missivant {

CSetupWizardFlow::CSetupWizardFlow(std::function<bool()> isRegistered)
    : isRegistered_(std::move(isRegistered)) {
    // Calling an empty std::function throws, so GetMode relies on this default.
    if (!isRegistered_) isRegistered_ = [] { return GetSettingsFile().IsRegistered() != 0; };
}

const std::vector<int>& CSetupWizardFlow::Sequence(WizardMode mode) {
    static const std::vector<int> registered = {kPageAccount, kPageDone};
    static const std::vector<int> existing = {kPageIntro, kPageAccount, kPageDone};
    // Time zone comes before the other details although its page number is higher: a position is
    // not a page number.
    static const std::vector<int> newUser = {kPageIntro,        kPageNewAccount,     kPageTimeZone,
                                             kPageOtherDetails, kPageRegisterOnline, kPageClaimCredits,
                                             kPageDone};
    switch (mode) {
        case WizardMode::Registered:
            return registered;
        case WizardMode::ExistingUser:
            return existing;
        case WizardMode::NewUser:
            break;
    }
    return newUser;
}

void CSetupWizardFlow::StartAtAccountPage() {
    existingUser_ = true;
    // Index 1 is the account page in the existing-user list; in the registered list it is the Done
    // page.
    position_ = 1;
}

bool CSetupWizardFlow::IsExistingUser() const {
    // Once StartAtAccountPage has set the flag, a later intro choice of NewUser does not undo it.
    return introChoice_ == IntroChoice::ExistingUser || existingUser_;
}

WizardMode CSetupWizardFlow::GetMode() const {
    if (isRegistered_()) return WizardMode::Registered;
    if (IsExistingUser()) return WizardMode::ExistingUser;
    return WizardMode::NewUser;
}

int CSetupWizardFlow::GetCurrentPage() const {
    const auto& sequence = Sequence(GetMode());
    const int last = static_cast<int>(sequence.size()) - 1;
    return sequence[static_cast<std::size_t>(std::clamp(position_, 0, last))];
}

int CSetupWizardFlow::ShowCurrentPage() {
    const WizardMode mode = GetMode();
    const auto& sequence = Sequence(mode);
    const int last = static_cast<int>(sequence.size()) - 1;
    // At position 6 of the new-user list, becoming registered leaves a list of two, so the
    // position drops to 1, its Done page.
    position_ = std::clamp(position_, 0, last);
    // Steps from index 5 to 6; Done follows the free-credits page, so this cannot leave the list.
    if (mode == WizardMode::NewUser && sequence[static_cast<std::size_t>(position_)] == kPageClaimCredits &&
        !claimAllowed_)
        ++position_;
    return sequence[static_cast<std::size_t>(position_)];
}

int CSetupWizardFlow::Next() {
    ++position_;
    return ShowCurrentPage();
}

int CSetupWizardFlow::Back() {
    // From Done at 6 without a claim, 5 is the free-credits page, so the position goes on to 4.
    // Stopping at 5 would let ShowCurrentPage push it forward to 6 again, and Back would never
    // leave Done.
    if (position_ > 0) {
        --position_;
        // Back from the Done page lands on the page before the skipped free-credits page.
        if (GetMode() == WizardMode::NewUser && GetCurrentPage() == kPageClaimCredits && !claimAllowed_ &&
            position_ > 0)
            --position_;
    }
    return ShowCurrentPage();
}

void CSetupWizardFlow::ClampToDonePage() {
    position_ = static_cast<int>(Sequence(GetMode()).size()) - 1;
}

WizardButtons CSetupWizardFlow::GetButtons() const {
    WizardButtons b;
    const int page = GetCurrentPage();
    // Tested first, so the opening page of any mode has no Back button, whichever page it is.
    if (position_ == 0) {
        b.backShown = false;
    } else if (page == kPageRegisterOnline) {
        b.nextEnabled = registrationDone_;
        b.networkShown = true;
    } else if (page == kPageClaimCredits) {
        b.backEnabled = false;
    } else if (page == kPageDone) {
        b.nextEnabled = false;
        b.finishLabel = true;
    }
    return b;
}

FinishAction CSetupWizardFlow::OnFinishOrCancel() const {
    // The quiet cancel comes first because it skips the question. On the Done page neither test
    // holds, and a registered user gets Finish from the account page too.
    if (IsNotOnDonePage() && quietCancel_) return FinishAction::CancelNow;
    if (IsNotOnDonePage() && !isRegistered_()) return FinishAction::AskCancel;
    return FinishAction::Finish;
}

}  // namespace missivant
