// CSignOnLogic: the rules of the log-in dialog (CDlgSignOn) without a window:
// what the form must hold, the name test between a listed profile and its
// settings, the service check on a worker of the logic's own thread manager,
// and what a successful log-in stores. The dialog drives it on the UI thread:
// Start, then Poll from a timer until the state is no longer Waiting.
//
// Each check is one attempt with its own result block, shared with its worker;
// only the current attempt's answer counts, so a late answer of an earlier
// attempt never signs anyone on. The signed-on flag of the service context is
// set here, on the UI thread, from the current attempt's 200 only. A check
// waits at most kWaitLimit; a time-out or a Cancel is not a failed log-in (it
// does not count toward the three failures). The worker is asked to end (its
// request is aborted) and is joined before the logic goes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "gateway/HttpClient.h"
#include "gateway/ServerStatus.h"
#include "gateway/ThreadManager.h"

namespace missivant {

class CProfileManager;

enum class SignOnState { Idle, Waiting, SignedOn, Failed, TimedOut, Cancelled };

// What the form holds when "Log In" is pressed.
struct CSignOnForm {
    std::string userName;   // the chooser's text, or the typed name of a new profile
    std::string password;   // as typed
    bool remember = false;  // "Remember password"
    int selectedData = -1;  // item data of the chosen profile (-1: "<select profile>")
    bool newProfile = false;
};

// What the form check asks the dialog to do.
enum class SignOnFormCheck {
    Ok,            // start the service check
    NeedUserName,  // tell kNeedUserNameText, focus the user name
    BadUserName,   // tell kBadUserNameText, focus the user name
    NeedPassword,  // tell kNeedPasswordText, focus the password
    Damaged,       // the chosen profile's settings are missing, damaged or another user's
    Placeholder,   // the placeholder profile: opens without a service call
};

inline constexpr const char* kNeedUserNameText =
    "Please select your username from the drop down list, or click Add to create or configure an account.";
inline constexpr const char* kNeedPasswordText = "Please enter your password";
inline constexpr const char* kBadUserNameText =
    "This username cannot be used for a profile. Please check the username and try again.";
inline constexpr const char* kDamagedSettingsText =
    "The Missivant settings file is missing or damaged.\n\nYou will need to re-create your basic profile in "
    "order to sign-in.\n\n Please enter your existing username, password and other details on the next "
    "screen.";
inline constexpr const char* kLoginFailedCaption = "Login Failed";
inline constexpr const char* kAuthenticatingText = "Authenticating, please wait...";
inline constexpr const char* kSignOnTimedOutText =
    "The service did not answer in time. Your username and password were not checked.\n\nPlease check your "
    "connection and try again.";

class CSignOnLogic {
public:
    using CheckFunction =
        std::function<CServerStatus(CInternetSettings settings, std::string userName, std::string password)>;
    static constexpr std::chrono::milliseconds kWaitLimit{60'000};
    static constexpr int kMaxFailures = 3;

    // `check` answers the log-in check; none: the service's CheckLogin.
    explicit CSignOnLogic(CheckFunction check = {});
    // Cancels a running check and joins its worker.
    ~CSignOnLogic();
    CSignOnLogic(const CSignOnLogic&) = delete;
    CSignOnLogic& operator=(const CSignOnLogic&) = delete;

    // --- Rules ---------------------------------------------------------------------
    // The placeholder profile passes; otherwise both names, trimmed and lower-cased, are equal.
    static bool NamesMatch(std::string_view listed, std::string_view stored);
    // The "Login Failed" text of a failure text (the MFA sentence added when it names MFA).
    static std::string FailureMessage(const std::string& resultText);

    // Checks the form. For a listed profile this points the settings file at the
    // profile's folder and loads it (a chosen profile's settings are loaded even
    // when the check then asks for something else).
    SignOnFormCheck CheckForm(const CSignOnForm& form, const CProfileManager& profiles) const;

    // The settings of a chosen profile for the form: true (password and remember
    // filled from them) when they were loaded; false when they are empty or
    // unreadable (the form's password is then emptied, remember cleared).
    static bool LoadProfileSettings(const CProfileManager& profiles, int index, std::string& password,
                                    bool& remember);

    // --- The check -----------------------------------------------------------------
    // Starts a check of the name and the password trimmed at both ends. False (state
    // Failed) when the worker cannot start; a check already waiting is cancelled first.
    bool Start(const std::string& userName, const std::string& password, CInternetSettings settings,
               std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // The current attempt's state at `now`: Waiting until its answer came or the
    // wait limit passed. SignedOn sets the service context's signed-on flag; Failed
    // counts a failure.
    SignOnState Poll(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Gives up the current attempt (its worker is asked to end).
    void Cancel();
    SignOnState GetState() const { return state_; }
    int GetFailures() const { return failures_; }
    bool HasTooManyFailures() const { return failures_ >= kMaxFailures; }
    // The current attempt's answer (code and text of a failure).
    int GetResultCode() const { return resultCode_; }
    const std::string& GetResultText() const { return resultText_; }
    // The password the service confirmed (trimmed), once signed on.
    const std::string& GetCheckedPassword() const { return checkedPassword_; }
    // Joins the worker (the dialog calls it before it goes).
    void Join();

    // --- What a log-in stores -------------------------------------------------------
    // After a successful log-in to a listed profile: the checked password and
    // "RememberPassword" (the file keeps the password only when remembered).
    static void StoreSignOn(const std::string& checkedPassword, bool remember);
    // After a successful log-in with the new-profile form: creates the profile,
    // stores the user name, the password, the first-run defaults and Registered,
    // saves (forced) and makes it the default profile. The profile's index, or -1
    // with `error` set.
    static int CreateSignedOnProfile(CProfileManager& profiles, const std::string& userName,
                                     const std::string& checkedPassword, bool remember, std::string& error);
    // "FirstTime" 1, "RememberPassword" 1, "UseSSL" 1, "IdealPortNo" 443,
    // "WarnWhenCreditsLow" 1, "LowCreditWarnLevel" 5.
    static void ApplyFirstRunDefaults();

private:
    struct Attempt {
        std::mutex mutex;
        bool done = false;
        int code = 0;
        std::string text;
        std::atomic<bool> cancel{false};
    };

    CheckFunction check_;
    CThreadManager worker_;
    std::shared_ptr<Attempt> attempt_;
    std::chrono::steady_clock::time_point deadline_{};
    SignOnState state_ = SignOnState::Idle;
    int failures_ = 0;
    int resultCode_ = 0;
    std::string resultText_;
    std::string pendingPassword_;
    std::string checkedPassword_;
};

}  // namespace missivant
