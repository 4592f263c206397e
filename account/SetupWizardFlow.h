// CSetupWizardFlow: the page order of the setup wizard (CSetupWizardDlg) without
// a window. The wizard has three modes, worked out again at every page change:
// registered (the settings say so: account page, Done), existing user (intro,
// account page, Done) and new user (intro, new account, time zone, optional
// details, registration, free credits, Done). The flow holds the position in the
// sequence of the mode in force, the skip of the free-credits page (both ways),
// the buttons' states and what the Finish/Cancel button does.
//
// The position always stays inside the sequence in force: a mode change that
// shortens the sequence (the settings marked registered) clamps it to the Done
// page of that sequence. UI thread only.
#pragma once

#include <functional>
#include <vector>

namespace missivant {

// The wizard's pages.
enum WizardPage : int {
    kPageIntro = 0,
    kPageAccount = 1,
    kPageNewAccount = 2,
    kPageOtherDetails = 3,
    kPageTimeZone = 4,
    kPageRegisterOnline = 5,
    kPageClaimCredits = 6,
    kPageDone = 7,
    kPageCount = 8,
};

enum class WizardMode { Registered, ExistingUser, NewUser };

// What the intro page says.
enum class IntroChoice { None, NewUser, ExistingUser };

// The buttons of the wizard for the page shown.
struct WizardButtons {
    bool backShown = true;
    bool backEnabled = true;
    bool nextShown = true;
    bool nextEnabled = true;
    bool finishLabel = false;   // "&Finish" (else "&Cancel")
    bool networkShown = false;  // "&Network Settings..."
    bool operator==(const WizardButtons&) const = default;
};

// What the Finish/Cancel button does.
enum class FinishAction {
    CancelNow,  // end with Cancel at once
    AskCancel,  // ask kCancelRegistrationQuestion; Yes ends with Cancel
    Finish,     // create, save and open the profile
};

inline constexpr const char* kCancelRegistrationQuestion =
    "Registration is not complete.\n\nYou may continue the registration at another time. Are you sure you "
    "want to Cancel the Registration.\n\n Click 'Yes' to Cancel, click 'No' to Continue.";
inline constexpr const char* kMakeSelectionText = "Please make a selection, then click Next";

class CSetupWizardFlow {
public:
    // `isRegistered` answers whether the settings are marked registered; none:
    // CSettingsFile::IsRegistered of the one settings file.
    explicit CSetupWizardFlow(std::function<bool()> isRegistered = {});

    // The pages of a mode, in order.
    static const std::vector<int>& Sequence(WizardMode mode);

    // --- What the caller and the pages set ---------------------------------------------
    // Existing user, opening at the account page of that sequence.
    void StartAtAccountPage();
    void SetQuietCancel(bool quiet) { quietCancel_ = quiet; }
    bool IsQuietCancel() const { return quietCancel_; }
    // The intro page's choice (the page exists once a choice is set).
    void SetIntroChoice(IntroChoice choice) { introChoice_ = choice; }
    IntroChoice GetIntroChoice() const { return introChoice_; }
    // The registration's answer: the free-credits page is to be shown.
    void SetClaimAllowed(bool allowed) { claimAllowed_ = allowed; }
    bool IsClaimAllowed() const { return claimAllowed_; }
    // A registration on the registration page succeeded (its Next is enabled).
    void SetRegistrationDone(bool done) { registrationDone_ = done; }
    bool IsRegistrationDone() const { return registrationDone_; }

    // --- Where the wizard is ------------------------------------------------------------
    bool IsExistingUser() const;
    WizardMode GetMode() const;
    int GetPosition() const { return position_; }
    // Applies the page change rules to the position (clamp into the sequence in
    // force, skip of the free-credits page) and returns the page to show.
    int ShowCurrentPage();
    // The page at the position (after ShowCurrentPage).
    int GetCurrentPage() const;
    bool IsNotOnDonePage() const { return GetCurrentPage() != kPageDone; }
    // The next page after a page that passed its check; the page to show.
    int Next();
    // One page back (the free-credits page is stepped over); the page to show.
    int Back();
    WizardButtons GetButtons() const;
    // What the Finish/Cancel button does now.
    FinishAction OnFinishOrCancel() const;
    // After a finish that failed at its save: the position on the Done page of the
    // sequence in force.
    void ClampToDonePage();

private:
    std::function<bool()> isRegistered_;
    int position_ = 0;
    bool existingUser_ = false;
    bool quietCancel_ = false;
    bool claimAllowed_ = false;
    bool registrationDone_ = false;
    IntroChoice introChoice_ = IntroChoice::None;
};

}  // namespace missivant
