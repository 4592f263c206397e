/*
 * Opens web pages, mail links and program folders for the frame's commands and holds the small
 * text rules behind them. CFrameCommands reads what it needs from the host, builds or picks an
 * address with the free functions here, and hands it to the launcher. The account commands share
 * OpenAccountPage, which may end early at a configured page, a registration question or a failed
 * session id. The settings-backed host keeps no copy of the account data, so each call asks the
 * settings file, service context or resource library again.
 */
#include "shell/FrameCommands.h"

#include "gateway/ServiceContext.h"
#include "gateway/ServiceForms.h"
#include "gateway/ServiceStrings.h"
#include "gateway/SessionId.h"
#include "gateway/TransferEnvironment.h"
#include "platform/UiServices.h"
#include "shell/ViewIds.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace texts = frame_command_texts;

std::string IFrameCommandsHost::LoadString(int id) {
    return ServiceString(id);
}

bool IFrameCommandsHost::GetSessionId(std::string& sessionId) {
    // The namespace qualifier is needed: inside this member the bare name finds the member itself,
    // which hides the free function and takes only one argument.
    return missivant::GetSessionId(GetConnectionSettings(), GetUserName(), GetPassword(), sessionId);
}

bool CSettingsFrameCommandsHost::IsRegistered() {
    return GetSettingsFile().IsRegistered() != 0;
}

std::string CSettingsFrameCommandsHost::GetUserName() {
    return GetSettingsFile().GetUsername();
}

std::string CSettingsFrameCommandsHost::GetPassword() {
    return GetSettingsFile().GetPassword();
}

CInternetSettings CSettingsFrameCommandsHost::GetConnectionSettings() {
    return GetTransferEnvironment().ConnectionSettings();
}

std::string CSettingsFrameCommandsHost::GetApiHost() {
    return GetServiceContext().GetApiHost();
}

std::string CSettingsFrameCommandsHost::GetDataFolder() {
    return GetSettingsFile().GetDataFolder();
}

std::string CSettingsFrameCommandsHost::GetAppFolder() {
    return GetResourceLibrary().GetProgramFolder().string();
}

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // The cast keeps bytes from 0x80 up positive where char is signed; otherwise the shift
        // below would give a negative index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High half first, then low: a space (0x20) becomes "%20", and a two-byte UTF-8 letter
            // such as C3 A9 becomes "%C3%A9".
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string AccountPageUrl(const std::string& host, const std::string& path, const std::string& sessionId) {
    // The id "a+b" goes out as "a%2Bb", so no character of it can end or alter the parameter. The
    // "?" is added unconditionally, so `path` must not bring a query of its own.
    return ServiceLinkAddress(host, path) + "?sess_id=" + PercentEncode(sessionId);
}

std::string SupportMailto(const std::string& address, const std::string& userName) {
    // Only the subject is encoded; the address goes in as given. A user name with "&" becomes
    // "%26" and so cannot start another mail field.
    return "mailto:" + address +
           "?subject=" + PercentEncode("Missivant support request for user '" + userName + "'");
}

std::string QuickLinkTarget(const std::string& value) {
    // For "Contact us\npage\nOpen" the breaks are at 10 and 15, so 4 characters from 11 give
    // "page". Without a second break the link runs to the end of the string; without a first there
    // is no link.
    const auto first = value.find('\n');
    if (first == std::string::npos) return {};
    const auto second = value.find('\n', first + 1);
    return TrimBlanks(
        value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

bool IsPageOverride(const std::string& value) {
    const std::string trimmed = TrimBlanks(value);
    // The comparison follows the trim, so " null " also means no override; it is case-sensitive,
    // so "NULL" counts as a page.
    return !trimmed.empty() && trimmed != "null";
}

bool IsEnabledPlaceholderCommand(int commandId) {
    switch (commandId) {
        case command_id::kMoveToFolder:
        case 306:
        case 27043:
        case 27048:
        case 27059:
        case 27061:
        case 27062:
        case 27063:
        case 27064:
        case 27065:
            return true;
        default:
            return false;
    }
}

void CFrameCommands::OpenAccountPage(int overrideId, const char* path, const char* registerQuestion) {
    // The override comes before the registration check: a configured page opens for unregistered
    // users too, and no session id is requested for it or added to it.
    const std::string override = host_.LoadString(overrideId);
    if (IsPageOverride(override)) {
        launcher_.OpenUrl(TrimBlanks(override));
        return;
    }
    if (!host_.IsRegistered()) {
        // A Yes only starts the login; the command ends here either way, and the user has to
        // choose it again to reach the page.
        if (MessageBoxes().AskYesNo(registerQuestion) == BoxAnswer::Yes) host_.EnsureLoggedIn();
        return;
    }
    std::string sessionId;
    if (!host_.GetSessionId(sessionId)) return;
    launcher_.OpenUrl(AccountPageUrl(host_.GetApiHost(), path, sessionId));
}

void CFrameCommands::OnPurchaseCredits() {
    OpenAccountPage(link_string::kAccountPageOverride, "/home/commerce", texts::kRegisterToPurchase);
}

void CFrameCommands::OnWebPortal() {
    OpenAccountPage(link_string::kPortalPageOverride, "/home", texts::kRegisterForPortal);
}

void CFrameCommands::OnChangeSenderId() {
    // Shares the override and the registration question with the purchase command; only the path
    // differs.
    OpenAccountPage(link_string::kAccountPageOverride, "/home/change_sender_id", texts::kRegisterToPurchase);
}

void CFrameCommands::OnFaq() {
    const std::string page = TrimBlanks(host_.LoadString(link_string::kFaqPage));
    launcher_.OpenUrl(page.empty() ? builtin_link::kFaqPage : page);
}

void CFrameCommands::OnEmailSupport() {
    // Trimming first makes a string of blanks count as empty, so the built-in address is used for
    // it as well.
    std::string address = TrimBlanks(host_.LoadString(link_string::kSupportAddress));
    if (address.empty()) address = builtin_link::kSupportAddress;
    launcher_.OpenUrl(SupportMailto(address, host_.GetUserName()));
}

void CFrameCommands::OnWebSite() {
    const std::string site = TrimBlanks(host_.LoadString(link_string::kWebSite));
    launcher_.OpenUrl(site.empty() ? builtin_link::kWebSite : site);
}

void CFrameCommands::OpenContactPage() {
    const std::string page = QuickLinkTarget(host_.LoadString(link_string::kQuickLinkContact));
    launcher_.OpenUrl(page.empty() ? builtin_link::kContactPage : page);
}

void CFrameCommands::OpenFolder(const std::string& folder) {
    if (MessageBoxes().AskYesNo(texts::kFolderWarning) != BoxAnswer::Yes) return;
    // The empty check short-circuits, so the launcher never gets an empty path; both cases end in
    // the same warning, which then shows "[]" for the empty one.
    if (folder.empty() || !launcher_.OpenFolder(folder))
        MessageBoxes().Show("Unable to explore the folder [" + folder + "]", BoxIcon::Warning,
                            ServiceString(res::IDS_PRODUCT_TITLE));
}

void CFrameCommands::OnOpenDataFolder() {
    OpenFolder(host_.GetDataFolder());
}

void CFrameCommands::OnOpenAppFolder() {
    OpenFolder(host_.GetAppFolder());
}

bool CFrameCommands::OnEmptyDeletedItems(bool viewExists, const std::function<void()>& purgeAll) {
    // Without the view no question is asked, so the user never confirms a deletion that could not
    // follow.
    if (!viewExists) return false;
    if (MessageBoxes().AskYesNo(texts::kEmptyDeletedItems) != BoxAnswer::Yes) return false;
    if (purgeAll) purgeAll();
    return true;
}

// Entries without a third value keep CMenuEntry's default and are enabled. With no profile open,
// Account Settings and Log Out are disabled while registering stays available.
CMenuDefinition CFrameCommands::StatusPaneMenu(int paneCommand, bool profileOpen) {
    using namespace command_id;
    switch (paneCommand) {
        case kUserPaneMenu:
            return {menu_id::kStatusUser,
                    {{kRegister, "Register a new/additional user account..."},
                     {kAccountSettings, "Account Settings...", profileOpen},
                     {0, ""},
                     {kLogOut, "Log Out...", profileOpen}}};
        case kCreditsPaneMenu:
            return {menu_id::kStatusCredits,
                    {{kPurchaseCredits, "Purchase credits..."}, {kClaimCredits, "Claim credit voucher..."}}};
        case kConnectionPaneMenu:
            return {menu_id::kStatusConnection, {{kTestConnectivity, "&Test connectivity... "}}};
        default:
            return {};
    }
}

}  // namespace missivant
