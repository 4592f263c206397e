/*
 * Decides whether a log-in form can be used, runs the service check on a worker and stores the
 * outcome in the shared settings. Start creates an Attempt block held by both the logic and the
 * worker; the worker writes its answer there under the block's mutex, and Poll collects it on the
 * caller's thread. Giving up an attempt means setting its cancel flag and dropping the logic's
 * reference, after which its answer can no longer be seen. GetCheckedPassword has a value only
 * after Poll reported SignedOn, and that is the password to hand to StoreSignOn or
 * CreateSignedOnProfile.
 */
#include "account/SignOnLogic.h"

#include <cctype>

#include "account/DefaultAccount.h"
#include "account/ProfileManager.h"
#include "gateway/RestClient.h"
#include "gateway/ServiceContext.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

CSignOnLogic::CSignOnLogic(CheckFunction check) : check_(std::move(check)) {
    if (!check_) {
        check_ = [](CInternetSettings settings, std::string user, std::string password) {
            return CheckLogin(std::move(settings), user, password);
        };
    }
}

CSignOnLogic::~CSignOnLogic() {
    // The flag must be set before the join, or the join would wait for the request to run its full
    // course.
    if (attempt_) attempt_->cancel.store(true);
    worker_.JoinThread();
}

bool CSignOnLogic::NamesMatch(std::string_view listed, std::string_view stored) {
    // A listed placeholder matches whatever user name is stored. CheckForm therefore tests for the
    // placeholder again after calling this.
    if (Lower(listed) == kUnregisteredProfile) return true;
    return Lower(TrimBlanks(listed)) == Lower(TrimBlanks(stored));
}

std::string CSignOnLogic::FailureMessage(const std::string& resultText) {
    // The search is case-sensitive; a text without "MFA" comes back unchanged.
    if (resultText.find("MFA") == std::string::npos) return resultText;
    return resultText +
           "\r\n\r\nThis product doesn't currently support multi factor authentication (MFA). Please "
           "contact " +
           GetResourceLibrary().LoadString(res::IDS_SUPPORT_EMAIL) + " to discuss possible solutions";
}

bool CSignOnLogic::LoadProfileSettings(const CProfileManager& profiles, int index, std::string& password,
                                       bool& remember) {
    password.clear();
    remember = false;
    CProfileEntry entry;
    if (!profiles.GetProfile(index, entry)) return false;
    CSettingsFile& settings = GetSettingsFile();
    // From here on the shared settings describe the chosen profile, even when false is returned. A
    // bad index returns earlier and leaves them as they were.
    settings.Clear(true);
    settings.SetDataFolder(entry.path);
    if (settings.IsSettingsFileEmpty() || !settings.Load()) return false;
    if (settings.GetInt(settings_keys::kRememberPassword) != 0) {
        password = settings.GetPassword();
        remember = true;
    }
    return true;
}

SignOnFormCheck CSignOnLogic::CheckForm(const CSignOnForm& form, const CProfileManager& profiles) const {
    if (TrimBlanks(form.userName).empty()) return SignOnFormCheck::NeedUserName;
    if (form.newProfile) {
        // A new profile's name is tested before any password is asked for, and the shared settings
        // are not touched on this path.
        if (!IsSafeProfileName(TrimBlanks(form.userName)) ||
            TrimBlanks(form.userName) == kUnregisteredProfile)
            return SignOnFormCheck::BadUserName;
        if (TrimBlanks(form.password).empty()) return SignOnFormCheck::NeedPassword;
        return SignOnFormCheck::Ok;
    }
    CProfileEntry entry;
    if (form.selectedData < 0 || !profiles.GetProfile(form.selectedData, entry))
        return SignOnFormCheck::Damaged;
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    settings.SetDataFolder(entry.path);
    const bool empty = settings.IsSettingsFileEmpty();
    // Load is tried only on a file that is not empty; both an empty file and a failed load end as
    // Damaged.
    const bool loaded = !empty && settings.Load();
    if (empty || !loaded) return SignOnFormCheck::Damaged;
    // The placeholder profile is recognised by its exact folder name and entry flag.
    if (entry.unregistered != 0 && entry.name == kUnregisteredProfile &&
        form.userName == kUnregisteredProfile)
        return SignOnFormCheck::Placeholder;
    // The second test is needed because NamesMatch accepts the placeholder name for every user. A
    // placeholder that did not meet the exact conditions above ends here as Damaged.
    if (!NamesMatch(form.userName, settings.GetUsername()) || Lower(form.userName) == kUnregisteredProfile)
        return SignOnFormCheck::Damaged;
    if (TrimBlanks(form.password).empty()) return SignOnFormCheck::NeedPassword;
    return SignOnFormCheck::Ok;
}

bool CSignOnLogic::Start(const std::string& userName, const std::string& password, CInternetSettings settings,
                         std::chrono::steady_clock::time_point now) {
    // The earlier attempt must be let go before attempt_ is replaced below; afterwards its cancel
    // flag could no longer be reached from here.
    Cancel();
    GetServiceContext().SetSignedOn(false);
    resultCode_ = 0;
    resultText_.clear();
    checkedPassword_.clear();
    pendingPassword_ = TrimBlanks(password);
    auto attempt = std::make_shared<Attempt>();
    attempt_ = attempt;
    // The request polls this callback to learn that it should stop. It holds its own reference to
    // the attempt, so the flag outlives the logic's interest in it.
    settings.abortRequested = [attempt] { return attempt->cancel.load(); };
    deadline_ = now + kWaitLimit;
    state_ = SignOnState::Waiting;
    CheckFunction check = check_;
    const std::string user = TrimBlanks(userName);
    const std::string pass = pendingPassword_;
    // The worker captures copies and the attempt, never this object, so a late answer lands in its
    // own block and cannot alter the state of a newer attempt.
    const bool started = worker_.StartThread([attempt, check, settings, user, pass] {
        const CServerStatus status = check(settings, user, pass);
        std::lock_guard lock(attempt->mutex);
        attempt->code = status.GetCode();
        attempt->text = status.GetText();
        attempt->done = true;
    });
    if (!started) {
        attempt_.reset();
        state_ = SignOnState::Failed;
        // A worker that cannot start counts as a failure too, with result code 0 and an empty
        // text. Nothing in this class sets the count back.
        ++failures_;
        return false;
    }
    return true;
}

SignOnState CSignOnLogic::Poll(std::chrono::steady_clock::time_point now) {
    if (state_ != SignOnState::Waiting || !attempt_) return state_;
    bool done;
    {
        // The guard must end before attempt_.reset() below, which may drop the last reference and
        // destroy the mutex.
        std::lock_guard lock(attempt_->mutex);
        done = attempt_->done;
        if (done) {
            resultCode_ = attempt_->code;
            resultText_ = attempt_->text;
        }
    }
    // The answer is looked at before the deadline: if a 200 is there when a poll comes at 61
    // seconds, the state becomes SignedOn, not TimedOut.
    if (done) {
        if (resultCode_ == 200) {
            checkedPassword_ = pendingPassword_;
            GetServiceContext().SetSignedOn(true);
            state_ = SignOnState::SignedOn;
        } else {
            ++failures_;
            state_ = SignOnState::Failed;
        }
        attempt_.reset();
        return state_;
    }
    if (now >= deadline_) {
        attempt_->cancel.store(true);
        attempt_.reset();
        state_ = SignOnState::TimedOut;
    }
    return state_;
}

void CSignOnLogic::Cancel() {
    if (attempt_) {
        attempt_->cancel.store(true);
        attempt_.reset();
    }
    // A finished state is kept, so cancelling after SignedOn or Failed does not hide the outcome.
    if (state_ == SignOnState::Waiting) state_ = SignOnState::Cancelled;
}

void CSignOnLogic::Join() {
    worker_.JoinThread();
}

void CSignOnLogic::StoreSignOn(const std::string& checkedPassword, bool remember) {
    CSettingsFile& settings = GetSettingsFile();
    // Held over the comparison and both writes, so other code that takes this lock finds the
    // password and the flag changed together.
    auto lock = settings.Lock();
    if (checkedPassword != settings.GetPassword()) settings.SetPassword(checkedPassword);
    settings.SetInt(settings_keys::kRememberPassword, remember ? 1 : 0);
}

void CSignOnLogic::ApplyFirstRunDefaults() {
    namespace keys = settings_keys;
    CSettingsFile& settings = GetSettingsFile();
    settings.SetInt(keys::kFirstTime, 1);
    settings.SetInt(keys::kRememberPassword, 1);
    settings.SetUseSSL(1);
    settings.SetIdealPortNo(443);
    settings.SetInt(keys::kWarnWhenCreditsLow, 1);
    settings.SetLowCreditWarnLevel(5);
}

int CSignOnLogic::CreateSignedOnProfile(CProfileManager& profiles, const std::string& userName,
                                        const std::string& checkedPassword, bool remember,
                                        std::string& error) {
    CProfileEntry entry;
    entry.name = TrimBlanks(userName);
    const int index = profiles.CreateProfile(entry, error);
    if (index < 0) return -1;
    CSettingsFile& settings = GetSettingsFile();
    settings.Clear(true);
    // The folder is read from the entry after CreateProfile, which supplies it; the caller gave
    // only the name.
    settings.SetDataFolder(entry.path);
    // A profile found again (the same name in another case) keeps its settings.
    if (!settings.IsSettingsFileEmpty()) settings.Load();
    settings.SetUsername(entry.name);
    // This sets "RememberPassword" to 1, so it must run before StoreSignOn, which writes the
    // user's own choice over it.
    ApplyFirstRunDefaults();
    settings.SetRegistered(1);
    StoreSignOn(checkedPassword, remember);
    if (!settings.Save(true)) {
        error = "Unable to save the settings of the new profile.";
        return -1;
    }
    // Reached only after a successful save, so a profile whose settings could not be written does
    // not become the default.
    DefaultAccountStore().SetDefaultAccount(entry.name);
    return index;
}

}  // namespace missivant
