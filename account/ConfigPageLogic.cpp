/*
 * Moves the values of each settings page between the settings and a plain Form, apart from the
 * page's controls. Load builds the form, Validate (where a page has one) returns the first refusal
 * as a text and a control id, and Commit writes the form without validating it again. The account
 * and network pages also make the host read its connection settings again after storing. The
 * Sender ID page differs: it keeps state across a background retrieval and waits for the manager's
 * notice to end it. The startup page also works on the default account store and the startup
 * shortcut.
 */
#include "account/ConfigPageLogic.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "account/DefaultAccount.h"
#include "account/ProfileFolders.h"
#include "account/ProfileManager.h"
#include "account/StartupShortcut.h"
#include "gateway/ConnectivityTest.h"
#include "gateway/ServiceContext.h"
#include "platform/UiServices.h"
#include "storage/CountryList.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace keys = settings_keys;
namespace fs = std::filesystem;

namespace {

std::string Flag(bool on) {
    return on ? "1" : "0";
}

bool FileExistsNow(const std::string& path) {
    // The error_code overload does not throw: a missing path, a folder or a path that cannot be
    // examined simply gives false.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

// Counts characters, not bytes, by skipping UTF-8 continuation bytes, so the length limits below
// take "ü" (two bytes) as 1. The text is not checked for being valid UTF-8.
std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// --- Account Details ----------------------------------------------------------

CConfigGeneralLogic::Form CConfigGeneralLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    form.username = settings.GetUsername();
    form.password = settings.GetPassword();
    // Filled with the same password so that an untouched page passes the confirmation test in
    // Validate.
    form.confirm = form.password;
    form.diallingCode = settings.GetCountryCode();
    form.mobile = settings.GetCellPhoneNo();
    // With a fixed host there is no server choice: the name reads as empty here and Commit stores
    // it as empty.
    form.server = HasFixedHost() ? std::string() : settings.GetSelectedServer();
    return form;
}

// The tests run in a fixed order and the first failure is returned, so a form with neither
// password nor country reports the password. Lengths are taken of the text as typed, spaces and
// signs included.
ConfigRefusal CConfigGeneralLogic::Validate(const Form& form) {
    using namespace account_page;
    // The user name is shown, not edited: a profile keeps the name of its folder.
    if (TrimBlanks(form.username).empty()) return {kNoUsernameText, IDC_USERNAME};
    if (form.password.empty()) return {kNoPasswordText, IDC_PASSWORD};
    if (Utf8Length(form.password) > kMaxPasswordChars) return {kPasswordTooLongText, IDC_PASSWORD};
    if (form.confirm.empty() || form.confirm != form.password) return {kConfirmText, IDC_CONFIRM};
    if (form.countryIndex < 1) return {kNoCountryText, IDC_COUNTRY};
    if (Utf8Length(form.mobile) < kMinMobileChars) return {kNoMobileText, IDC_MOBILE};
    if (Utf8Length(form.mobile) > kMaxMobileChars) return {kMobileTooLongText, IDC_MOBILE};
    return {};
}

void CConfigGeneralLogic::Commit(const Form& form, IConfigHost& host) {
    CSettingsFile& settings = GetSettingsFile();
    // Has to be worked out before SetPassword, after which the old password is no longer there to
    // compare with.
    const bool passwordChanged = settings.GetPassword() != TrimBlanks(form.password);
    settings.SetPassword(form.password);
    settings.SetCountryShortCode(GetTextInBrackets(form.countryText));
    settings.SetCountryCode(TrimBlanks(form.diallingCode));
    settings.SetCellPhoneNo(form.mobile);
    settings.SetSelectedServer(HasFixedHost() ? std::string() : form.server);
    GetServiceContext().Reset();
    host.ReloadConnectionSettings();
    if (passwordChanged) MessageBoxes().Show(PasswordChangedText(), BoxIcon::Information);
}

std::string CConfigGeneralLogic::PasswordChangedText() {
    const std::string brand = GetResourceLibrary().LoadString(25008);
    return std::string(
               "You have changed your Missivant password.\n\nThere are 2 places where your password should "
               "be "
               "changed (and in this order),\n\n- (1)  on your ")
        .append(brand)
        .append(
            " account (using your browser)...and\n- (2)  in Missivant\n\nIf you have already changed your ")
        .append(brand)
        .append(" account password then you can ignore this message, else you should log into your ")
        .append(brand)
        .append(" account (using your previous password) and update your profile with your new password.");
}

std::string CConfigGeneralLogic::FormattedNumber(const std::string& diallingCode, const std::string& mobile) {
    return NormalizeMobileNumber(TrimBlanks(diallingCode), mobile);
}

std::string CConfigGeneralLogic::DiallingCodeFor(long data) {
    if (data <= 0) return {};
    return std::to_string(static_cast<unsigned long>(data));
}

bool CConfigGeneralLogic::HasFixedHost() {
    CResourceLibrary& library = GetResourceLibrary();
    return library.IsLibraryLoaded() && !library.LoadString(25029).empty();
}

std::vector<std::string> CConfigGeneralLogic::ServerItems() {
    std::vector<std::string> items = {account_page::kAutomaticServer};
    CServiceContext& context = GetServiceContext();
    // South Africa, United Kingdom, United States, international, Spain, Germany.
    for (const int code : {27, 44, 1, 0, 34, 49}) items.push_back(context.GetRegionalHost(code));
    return items;
}

// An override address wins over everything. Otherwise just the automatic choice shows a host,
// looked up by dialling code: " 44 " is trimmed and gives the host for 44, while a code that is
// not a number reads as 0, the international entry of ServerItems. A named server or an empty code
// gives an empty text.
std::string CConfigGeneralLogic::HostDisplay(const std::string& server, const std::string& diallingCode) {
    if (std::string address = ServiceUrlOverrideText(); !address.empty()) return address;
    if (server != account_page::kAutomaticServer) return {};
    const std::string code = TrimBlanks(diallingCode);
    if (code.empty()) return {};
    return GetServiceContext().GetRegionalHost(std::atoi(code.c_str()));
}

// --- Network ------------------------------------------------------------------

const std::vector<CConfigNetworkLogic::Item>& CConfigNetworkLogic::AccessItems() {
    static const std::vector<Item> items = {
        {"Use the system's proxy settings", kAccessSystem},
        {"Use the system's proxy settings, but no automatic configuration", kAccessSystemNoAutoProxy},
        {"Connect directly to the Internet", kAccessDirect},
        {"Connect to the Internet via a Proxy Server", kAccessNamedProxy},
    };
    return items;
}

const std::vector<CConfigNetworkLogic::Item>& CConfigNetworkLogic::PortItems() {
    static const std::vector<Item> items = {
        {"Default (7512 & 5567)", network_page::kDefaultPortsData},
        {"HTTP (80)", 80},
        {"Secure HTTP (443)", 443},
    };
    return items;
}

// The fallback decides what an unknown value means: Load indexes the list with the result, so
// there it has to be a valid position, while Validate passes -1 to recognise the value as unknown.
int CConfigNetworkLogic::IndexOf(const std::vector<Item>& items, int data, int fallback) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<int>(i);
    return fallback;
}

CConfigNetworkLogic::Form CConfigNetworkLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    int port = settings.GetIdealPortNo();
    bool ssl = settings.GetUseSSL() != 0;
    // 443 is TLS and TLS is 443.
    if (port == 443)
        ssl = true;
    else if (ssl)
        port = 443;
    const int access = settings.GetInt(keys::kInternetAccessType);
    form.accessType = AccessItems()[IndexOf(AccessItems(), access)].data;
    form.proxyAddress = settings.GetValue(keys::kProxyAddress);
    form.proxyPort = settings.GetValue(keys::kProxyPort);
    form.proxyUser = settings.GetValue(keys::kProxyUsername);
    form.proxyPassword = settings.GetValue(keys::kProxyPassword);
    form.prompt = settings.GetInt(keys::kPromptProxyCR) != 0;
    form.keepAlive = settings.GetInt(keys::kKeepAlive) != 0;
    // SSL gives 443, -1 gives the default ports, and what remains shows as 80. Port 80 with SSL on
    // was already turned into 443 above; 8080 without SSL shows as HTTP (80) and is stored as 80
    // by the next commit.
    form.port = ssl ? 443 : port != -1 ? 80 : network_page::kDefaultPortsData;
    return form;
}

CConfigNetworkLogic::Enabling CConfigNetworkLogic::Enable(int accessType, bool prompt) {
    const bool proxy = accessType == kAccessNamedProxy;
    // The first three flags need just the named proxy; the last two also need prompting to be off,
    // the same condition under which TestSettings passes on the user name and password.
    return Enabling{proxy, proxy, proxy, proxy && !prompt, proxy && !prompt};
}

ConfigRefusal CConfigNetworkLogic::Validate(const Form& form) {
    if (IndexOf(AccessItems(), form.accessType, -1) < 0) return {" ", network_page::IDC_ACCESS};
    return {};
}

void CConfigNetworkLogic::Commit(const Form& form, IConfigHost& host) {
    CSettingsFile& settings = GetSettingsFile();
    // Held to the end, so that another thread taking the lock cannot see a new port with the old
    // SSL flag.
    auto lock = settings.Lock();
    settings.SetInt(keys::kInternetAccessType, form.accessType);
    // The proxy values are stored whatever the access type, so they are still there when the user
    // returns to the named proxy.
    settings.SetValue(keys::kProxyUsername, form.proxyUser);
    settings.SetValue(keys::kProxyPassword, form.proxyPassword);
    settings.SetValue(keys::kProxyAddress, form.proxyAddress);
    settings.SetValue(keys::kProxyPort, form.proxyPort);
    settings.SetInt(keys::kPromptProxyCR, form.prompt ? 1 : 0);
    settings.SetInt(keys::kKeepAlive, form.keepAlive ? 1 : 0);
    // SSL flag and port are written as one of three pairs, 1/443, 0/80 or 0/-1, each of which Load
    // turns back into the same choice.
    if (form.port == 443) {
        settings.SetUseSSL(1);
        settings.SetIdealPortNo(443);
    } else {
        settings.SetUseSSL(0);
        settings.SetIdealPortNo(form.port == 80 ? 80 : -1);
    }
    host.ReloadConnectionSettings();
}

std::string CConfigNetworkLogic::PortWarning(int portData) {
    return portData == 443 ? std::string() : std::string(network_page::kPlainPortWarning);
}

CInternetSettings CConfigNetworkLogic::TestSettings(const Form& form) {
    // The host afresh from the service context; the rest as the form says, unsaved.
    CInternetSettings s = MakeInternetSettings();
    s.accessType = form.accessType;
    // Emptied first, so that nothing of the base settings' proxy remains unless the named proxy is
    // chosen below.
    s.proxyAddress.clear();
    s.proxyPort = 0;
    s.proxyUserName.clear();
    s.proxyPassword.clear();
    s.promptForProxyCredentials = form.prompt;
    if (form.accessType == kAccessNamedProxy) {
        s.proxyAddress = form.proxyAddress;
        s.proxyPort = std::atoi(form.proxyPort.c_str());
        if (!form.prompt) {
            s.proxyUserName = form.proxyUser;
            s.proxyPassword = form.proxyPassword;
        }
    }
    s.keepAlive = form.keepAlive;
    if (form.port == 443) {
        s.secure = true;
        s.port = 443;
    } else {
        s.secure = false;
        s.port = form.port == 80 ? 80 : -1;
    }
    ServiceUrl url;
    // Applied last, so whatever the override sets replaces the choice made in the form.
    if (GetServiceContext().GetServiceUrlOverride(url)) ApplyServiceUrl(url, s);
    return s;
}

// --- Long Messages --------------------------------------------------------------

CConfigConcatLogic::Form CConfigConcatLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    // Both acknowledgements start ticked when the feature is already on, so an unchanged page
    // passes Validate.
    form.enabled = form.ackCost = form.ackTest = settings.IsConcatenationEnabled() != 0;
    const int parts = settings.GetConcatenationMaxParts();
    // Index 0 stands for 2 parts and index 4 for 6; a stored number outside 2 to 6 shows as index
    // 2, which is 4 parts.
    form.partsIndex = parts >= 2 && parts <= 6 ? parts - 2 : 2;
    return form;
}

ConfigRefusal CConfigConcatLogic::Validate(const Form& form) {
    if (form.enabled && !(form.ackCost && form.ackTest))
        return {concat_page::kAckText, form.ackCost ? concat_page::IDC_ACK_TEST : concat_page::IDC_ACK_COST};
    return {};
}

void CConfigConcatLogic::Commit(const Form& form) {
    CSettingsFile& settings = GetSettingsFile();
    // Switching off leaves the stored number of parts alone, so Load can still show it later.
    if (!form.enabled) {
        settings.SetConcatenationEnabled(0);
        return;
    }
    settings.SetConcatenationEnabled(1);
    settings.SetConcatenationMaxParts(form.partsIndex + 2);
}

// --- Preferences ----------------------------------------------------------------

CConfigOptionsLogic::Form CConfigOptionsLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    form.remember = settings.GetInt(keys::kRememberPassword) != 0;
    form.disableNotify = settings.GetInt(keys::kDisableInboxNotifications) != 0;
    form.warn = settings.GetInt(keys::kWarnWhenCreditsLow) != 0;
    const int level = settings.GetLowCreditWarnLevel();
    form.level = std::to_string(level);
    if (level != 0) form.warn = true;
    return form;
}

ConfigRefusal CConfigOptionsLogic::Validate(const Form& form) {
    // atol reads an empty or non-numeric text as 0, which is refused while the warning is on; with
    // the warning off the text is not judged.
    const long level = std::atol(form.level.c_str());
    if (form.warn && (level < 1 || level > options_page::kMaxLevel))
        return {options_page::kLevelText, options_page::IDC_LEVEL};
    return {};
}

void CConfigOptionsLogic::Commit(const Form& form) {
    CSettingsFile& settings = GetSettingsFile();
    const std::int32_t level = static_cast<std::int32_t>(std::atol(form.level.c_str()));
    settings.SetInt(keys::kWarnWhenCreditsLow, form.warn ? 1 : 0);
    settings.SetLowCreditWarnLevel(level);
    // ApplyNewBalance sets this level back to the stored warning level when the balance rises, so
    // a new warning level has to reach both values here.
    settings.SetLowerCreditLevel(form.warn ? level : 0);
    settings.SetValue(keys::kDisableInboxNotifications, Flag(form.disableNotify));
    settings.SetValue(keys::kRememberPassword, Flag(form.remember));
}

// --- Incoming Messages ----------------------------------------------------------

CConfigInboxLogic::Form CConfigInboxLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    form.disablePopup = settings.GetInt(keys::kDisableInboxNotifications) != 0;
    form.play = settings.GetInt(keys::kDontPlayInboxSound) == 0;
    form.playConversation = settings.GetInt(keys::kDontPlayInboxConversationSound) == 0;
    form.sound = settings.GetValue(keys::kSoundFileNotify);
    if (form.sound.empty()) form.sound = inbox_page::kDefaultSoundText;
    return form;
}

ConfigRefusal CConfigInboxLogic::Validate(const Form& form) {
    // With the sound off the path is neither checked here nor stored by Commit, so an over-long
    // text does not hold up the dialog.
    if (!form.play) return {};
    const std::size_t length = Utf8Length(form.sound);
    // The limit counts characters, not bytes. The message spells out 50 by itself, so a change of
    // kMaxSoundPathChars needs the text changed too.
    if (length > inbox_page::kMaxSoundPathChars) {
        char text[512];
        std::snprintf(
            text, sizeof text,
            "Missivant is currently unable to store long file and path names. The current limit is 50 "
            "characters, whereas the path you just selected is %d characters long.\n\nPlease copy the "
            "file to another location with a shorter path, then browse to that location and "
            "re-select the file.",
            static_cast<int>(length));
        return {text, inbox_page::IDC_SOUND};
    }
    return {};
}

void CConfigInboxLogic::Commit(const Form& form) {
    CSettingsFile& settings = GetSettingsFile();
    // CConfigOptionsLogic::Commit writes this key as well; ConfigSaveOrder puts the incoming
    // messages page after the preferences, so when both are stored this value stays.
    settings.SetValue(keys::kDisableInboxNotifications, Flag(form.disablePopup));
    settings.SetInt(keys::kDontPlayInboxSound, form.play ? 0 : 1);
    settings.SetInt(keys::kDontPlayInboxConversationSound, form.playConversation ? 0 : 1);
    if (!form.play) return;
    // A text that names no existing file is stored as empty, and Load shows an empty value as the
    // default sound text.
    settings.SetValue(keys::kSoundFileNotify, FileExistsNow(form.sound) ? form.sound : std::string());
}

std::string CConfigInboxLogic::BrowseFolder(const std::string& stored) {
    if (FileExistsNow(stored)) {
        // "/home/sounds/a.wav" gives "/home/sounds"; a bare "a.wav" has an empty parent path and
        // ends at the fixed sound folder, as does a file that is gone.
        const fs::path folder = fs::path(stored).parent_path();
        std::error_code ec;
        if (!folder.empty() && fs::is_directory(folder, ec)) return folder.string();
    }
    return inbox_page::kSoundFolder;
}

std::string CConfigInboxLogic::SoundToPlay(const std::string& text) {
    return FileExistsNow(text) ? text : std::string();
}

bool CConfigInboxLogic::AsksBeforeDefault(const std::string& text) {
    return !text.empty() && text != inbox_page::kDefaultSoundText;
}

// --- Signatures -----------------------------------------------------------------

CConfigSignatureLogic::Form CConfigSignatureLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    form.useStd = settings.GetInt(keys::kUseStdSignature) != 0;
    form.usePrs = settings.GetInt(keys::kUsePrsSignature) != 0;
    form.std = settings.GetValue(keys::kStdSignature);
    form.prs = settings.GetValue(keys::kPrsSignature);
    return form;
}

ConfigRefusal CConfigSignatureLogic::Validate(const Form& form) {
    using namespace signature_page;
    // An empty signature matters only when it is to be used, but the length is tested for both,
    // since Commit stores both texts even when unused.
    if (form.useStd && TrimBlanks(form.std).empty()) return {kEmptyText, IDC_STD};
    if (form.usePrs && TrimBlanks(form.prs).empty()) return {kEmptyText, IDC_PRS};
    if (Utf8Length(form.std) > kMaxChars) return {kTooLongText, IDC_STD};
    if (Utf8Length(form.prs) > kMaxChars) return {kTooLongText, IDC_PRS};
    return {};
}

void CConfigSignatureLogic::Commit(const Form& form) {
    CSettingsFile& settings = GetSettingsFile();
    settings.SetValue(keys::kUseStdSignature, Flag(form.useStd));
    settings.SetValue(keys::kUsePrsSignature, Flag(form.usePrs));
    settings.SetValue(keys::kStdSignature, form.std);
    settings.SetValue(keys::kPrsSignature, form.prs);
}

// --- Custom Fields --------------------------------------------------------------

CConfigUserdefLogic::Form CConfigUserdefLogic::Load() {
    Form form;
    // The form counts from 0, the settings from 1: form entry 0 is custom field 1.
    for (int i = 0; i < 5; ++i)
        form[static_cast<std::size_t>(i)] = GetSettingsFile().GetCustomFieldName(i + 1);
    return form;
}

void CConfigUserdefLogic::Commit(const Form& form) {
    for (int i = 0; i < 5; ++i) {
        std::string name = form[static_cast<std::size_t>(i)];
        // A cleared name does not stay empty: form entry 2 becomes "Custom 3".
        if (name.empty()) name = "Custom " + std::to_string(i + 1);
        GetSettingsFile().SetCustomFieldName(i + 1, name);
    }
}

// --- Sender ID's ----------------------------------------------------------------

CConfigSenderIdLogic::CConfigSenderIdLogic(ISenderIdPageView& view, CSenderIDManager* manager,
                                           std::function<bool()> online)
    : view_(view), manager_(manager), online_(std::move(online)) {
    if (!online_) online_ = [] { return CheckOnline(true); };
}

CConfigSenderIdLogic::~CConfigSenderIdLogic() {
    // The manager was given this object's address by RegisterWindow and must not send a notice to
    // it once it is gone.
    if (manager_ != nullptr) manager_->UnregisterWindow(this);
}

void CConfigSenderIdLogic::Open() {
    if (manager_ != nullptr) {
        // Registered before looking, so that the end of a running fetch is never missed.
        manager_->RegisterWindow(this, senderid_page::kNoticeId);
        // A fetch begun elsewhere: the page waits for it too, but with userStarted_ false its
        // success is not announced. The combo is then filled by the notice, not here.
        if (manager_->IsRunning()) {
            busy_ = true;
            userStarted_ = false;
            view_.SetBusy(true);
            return;
        }
    }
    view_.FillSenderCombo();
}

void CConfigSenderIdLogic::Retrieve() {
    if (manager_ == nullptr || !online_()) return;
    manager_->RegisterWindow(this, senderid_page::kNoticeId);
    if (manager_->IsRunning()) {
        busy_ = true;
        MessageBoxes().Show(senderid_page::kBusyText, BoxIcon::Information);
        return;
    }
    // Has to be set before the start, because OnSenderIdNotice ignores a notice that arrives while
    // busy_ is false.
    busy_ = true;
    userStarted_ = true;
    view_.SetBusy(true);
    if (!manager_->StartRetrieval(false)) {
        // It could not start (one had just begun): its notice ends the wait.
        if (!manager_->IsRunning()) {
            busy_ = false;
            view_.SetBusy(false);
        }
    }
}

void CConfigSenderIdLogic::OnSenderIdNotice(int messageId) {
    // Drops notices with another id and those the page is not waiting for, so a second notice for
    // the same fetch changes nothing.
    if (messageId != senderid_page::kNoticeId || !busy_ || manager_ == nullptr) return;
    std::string text;
    if (manager_->GetResultCode() != 0) {
        text = FailureText(manager_->GetResultCode(), manager_->GetResultText());
        // After a failure the list is read from the file, and this must come before
        // FillSenderCombo for the combo to show those ids.
        manager_->LoadFromFile(CSenderIDManager::kFileName);
    } else if (userStarted_) {
        text = senderid_page::kRetrievedText;
    }
    view_.FillSenderCombo();
    busy_ = false;
    userStarted_ = false;
    view_.SetBusy(false);
    // Shown last, when busy_ is already cleared, so closing the dialog after the box no longer
    // brings up the question in MayClose.
    if (!text.empty()) MessageBoxes().Show(text, BoxIcon::Information);
}

bool CConfigSenderIdLogic::MayClose() const {
    if (!busy_) return true;
    return MessageBoxes().AskYesNo(senderid_page::kCloseAnywayQuestion, true) == BoxAnswer::Yes;
}

void CConfigSenderIdLogic::Commit(const std::string& senderId) {
    GetSettingsFile().SetValue(keys::kDefaultSenderId, senderId);
}

std::string CConfigSenderIdLogic::FailureText(int code, const std::string& text) {
    return std::string("Unable to retrieve Sender ID's from the server.\n\nError=")
        .append(std::to_string(code))
        .append(",")
        .append(text);
}

// --- Startup Options ------------------------------------------------------------

CConfigStartupLogic::Form CConfigStartupLogic::Load() {
    CSettingsFile& settings = GetSettingsFile();
    Form form;
    form.minimize = settings.GetInt(keys::kMinimizeAtStartup) != 0;
    form.autoCompact = settings.GetInt(keys::kAutoCompact) != 0;
    form.autoSignon = settings.GetInt(keys::kAutoSignon) != 0;
    // Read from the shortcut itself, not from a setting, so one removed by other means shows as
    // off here.
    form.startWithComputer = StartupShortcutExists();
    form.defaultAccount = DefaultAccountStore().GetDefaultAccount();
    return form;
}

// Without a profile manager the combo still gets one entry, whose data of -1 makes ChosenAccount
// return no account.
void CConfigStartupLogic::FillProfiles(const CProfileManager* profiles, IProfileCombo& combo) {
    if (profiles == nullptr) {
        combo.Clear();
        combo.Append("<select profile>", -1);
        combo.Select(0);
        return;
    }
    profiles->FillProfileCombo(combo, true, std::string());
}

std::string CConfigStartupLogic::ChosenAccount(const IProfileCombo& combo, int position) {
    // The range is tested before GetData is called, so a position of -1 or one past the end gives
    // an empty name, as does an entry with negative data.
    if (position < 0 || position >= combo.GetCount() || combo.GetData(position) < 0) return {};
    return combo.GetText(position);
}

void CConfigStartupLogic::Commit(const Form& form) {
    using namespace startup_page;
    CSettingsFile& settings = GetSettingsFile();
    settings.SetInt(keys::kMinimizeAtStartup, form.minimize ? 1 : 0);
    settings.SetInt(keys::kAutoSignon, form.autoSignon ? 1 : 0);
    settings.SetInt(keys::kAutoCompact, form.autoCompact ? 1 : 0);
    // A failure is reported and the remaining steps still run; the settings stored above are not
    // undone.
    if (!DefaultAccountStore().SetDefaultAccount(form.defaultAccount))
        MessageBoxes().Show(kDefaultAccountFailedText, BoxIcon::Warning);
    if (form.startWithComputer) {
        // A shortcut that exists is left as it is. The target is built from the program folder, so
        // when that is empty the failure is reported without trying to create one.
        if (!StartupShortcutExists()) {
            const std::string program = GetProgramFolder();
            const std::string target = program.empty() ? std::string() : program + "/missivant";
            if (target.empty() || !CreateStartupShortcut(target, program, std::string(), 0, ProductTitle()))
                MessageBoxes().Show(kCreateFailedText, BoxIcon::Information);
        }
    } else if (!RemoveStartupShortcut()) {
        MessageBoxes().Show(kRemoveFailedText, BoxIcon::Information);
    }
}

}  // namespace missivant
