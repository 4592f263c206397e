// The main frame's account, web and window commands without the window: the
// account pages (purchase, portal, sender ID) with a web session id, help and
// support links, opening the program's folders, emptying Deleted Items, the
// preview-pane flag, the menus of the status-bar panes and the placeholder
// commands that only stay enabled. Every page, mail link and folder is opened
// through ILauncher (never a shell command string); what the commands need of
// the account and the profile comes through IFrameCommandsHost. UI thread only.
// The page addresses carry a session id: they are never logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/HttpClient.h"
#include "shell/FolderTreeModel.h"

namespace missivant {

// String ids of the configured links (string table, resource library first).
namespace link_string {
inline constexpr int kAccountPageOverride = 25002;  // replaces the purchase and sender-ID pages; "null": none
inline constexpr int kPortalPageOverride = 25007;   // replaces the account portal; "null": none
inline constexpr int kWebSite = 25014;
inline constexpr int kSupportAddress = 25017;
inline constexpr int kFaqPage = 25022;
// Quick links: "description\nlink\ncaption".
inline constexpr int kQuickLinkEmail = 27056;
inline constexpr int kQuickLinkWebSite = 27057;
inline constexpr int kQuickLinkContact = 27058;
}  // namespace link_string

// Built-in addresses used when a configured string is empty.
namespace builtin_link {
inline constexpr char kWebSite[] = "https://www.example.com/";
inline constexpr char kFaqPage[] = "https://www.example.com/faq";
inline constexpr char kSupportAddress[] = "support@missivant.example";
inline constexpr char kContactPage[] = "https://www.example.com/contact";
}  // namespace builtin_link

namespace frame_command_texts {
inline constexpr char kRegisterToPurchase[] =
    "You need to register before you can make a purchase.\n\nWould you like to start the Registration Wizard "
    "now? ";
inline constexpr char kRegisterForPortal[] =
    "You need to register before you can go to your web account.\n\nWould you like to start the Registration "
    "Wizard now? ";
inline constexpr char kFolderWarning[] =
    "This location contains files required to run Missivant. Changing these files may cause Missivant to "
    "stop "
    "working.\n\nContinue?";
inline constexpr char kEmptyDeletedItems[] =
    "Are you sure you want to permanently delete all the items in the Deleted Items folder?";
}  // namespace frame_command_texts

// Opens pages, mail links and folders with the desktop's handler. True when the
// launch started.
class ILauncher {
public:
    virtual ~ILauncher() = default;
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool OpenFolder(const std::string& path) = 0;
};

// What the commands need of the account, the profile and the frame.
class IFrameCommandsHost {
public:
    virtual ~IFrameCommandsHost() = default;
    virtual bool IsProfileOpen() = 0;
    virtual bool IsRegistered() = 0;
    virtual std::string GetUserName() = 0;
    virtual std::string GetPassword() = 0;
    virtual CInternetSettings GetConnectionSettings() = 0;
    virtual std::string GetApiHost() = 0;
    virtual std::string GetDataFolder() = 0;
    virtual std::string GetAppFolder() = 0;
    // The frame's EnsureLoggedIn (runs the setup wizard when no profile exists).
    virtual void EnsureLoggedIn() = 0;
    // A string of the table (the resource library's first).
    virtual std::string LoadString(int id);
    // A web session id for the account pages (GetSessionId, which reports its own failures).
    virtual bool GetSessionId(std::string& sessionId);
};

// The host over the settings file, the service context and the resource library;
// the frame gives whether a profile is open and its EnsureLoggedIn.
class CSettingsFrameCommandsHost : public IFrameCommandsHost {
public:
    CSettingsFrameCommandsHost(std::function<bool()> isProfileOpen, std::function<void()> ensureLoggedIn)
        : isProfileOpen_(std::move(isProfileOpen)), ensureLoggedIn_(std::move(ensureLoggedIn)) {}
    bool IsProfileOpen() override { return isProfileOpen_ && isProfileOpen_(); }
    bool IsRegistered() override;
    std::string GetUserName() override;
    std::string GetPassword() override;
    CInternetSettings GetConnectionSettings() override;
    std::string GetApiHost() override;
    std::string GetDataFolder() override;
    std::string GetAppFolder() override;
    void EnsureLoggedIn() override {
        if (ensureLoggedIn_) ensureLoggedIn_();
    }

private:
    std::function<bool()> isProfileOpen_;
    std::function<void()> ensureLoggedIn_;
};

// Percent-encodes every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view value);
// ServiceLinkAddress(host, path) + "?sess_id=<id>" (the id percent-encoded).
std::string AccountPageUrl(const std::string& host, const std::string& path, const std::string& sessionId);
// "mailto:<address>?subject=" and the encoded "Missivant support request for user '<user>'".
std::string SupportMailto(const std::string& address, const std::string& userName);
// The link line of a quick-link string ("description\nlink\ncaption"); empty when it has none.
std::string QuickLinkTarget(const std::string& value);
// Whether an override string names a page: neither empty nor "null".
bool IsPageOverride(const std::string& value);
// Commands whose handlers only keep them enabled (popup parents and placeholders).
bool IsEnabledPlaceholderCommand(int commandId);

class CFrameCommands {
public:
    CFrameCommands(IFrameCommandsHost& host, ILauncher& launcher) : host_(host), launcher_(launcher) {}

    // Account pages: 32842, 32846 and the sender-ID page.
    void OnPurchaseCredits();
    void OnWebPortal();
    void OnChangeSenderId();
    // Help and support: 2000, 2001, 2004, and the home page's contact link.
    void OnFaq();
    void OnEmailSupport();
    void OnWebSite();
    void OpenContactPage();
    // 33130, 33131: after the question; a failed launch is reported.
    void OnOpenDataFolder();
    void OnOpenAppFolder();
    // 32961: only when the Deleted Items view exists; after the question,
    // `purgeAll` deletes every row for good. True when it ran.
    bool OnEmptyDeletedItems(bool viewExists, const std::function<void()>& purgeAll);

    // 32774: the preview-pane flag (its check mark); Toggle returns the new value.
    bool TogglePreviewPane() { return previewPane_ = !previewPane_; }
    bool IsPreviewPaneShown() const { return previewPane_; }

    // The menu of a status-bar pane command (8001, 8002, 8003); menuId 0 for another.
    static CMenuDefinition StatusPaneMenu(int paneCommand, bool profileOpen);

private:
    void OpenAccountPage(int overrideId, const char* path, const char* registerQuestion);
    void OpenFolder(const std::string& folder);

    IFrameCommandsHost& host_;
    ILauncher& launcher_;
    bool previewPane_ = true;
};

}  // namespace missivant
