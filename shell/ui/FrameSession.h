// CFrameSession: what ties the open profile to the main window. The application
// makes one once the frame exists and attaches it to the frame, so it goes
// first when the frame is destroyed. It is the profile session's windows
// (IProfileWindows), the frame tick's host (IFrameTickHost), the transfer
// threads' notices (ITransferNotices) and the view manager's host (IViewHost,
// over the frame's view slots and inner splitter). It owns the 500 ms timer and
// the tick, the view manager, the navigation pane and the frame commands over
// them, and installs the real handlers of the profile's commands: Log In, Log
// Out, Compact Folders, Exit, Send/Receive, Test Connectivity, the inbox rules
// and the account, web and status-pane commands. UI thread only.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gateway/TransferNotices.h"
#include "shell/FrameTick.h"
#include "shell/ProfileSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ViewHost.h"
#include "shell/ui/WxLauncher.h"

namespace missivant {

class CComposeWindows;
class CXDBDataSource;
class CTemplateEntry;
class CConversationWindows;
class CConversationWindowsLink;
class CContactViewFactory;
class IContactViewFrame;
class CFolderViewFactory;
class IComposeFrame;
class CFrameConfigHost;
class CFrameLinkedSources;
class CFrameLinkCommands;
class CLinkCommands;
class CSearchFilterParameters;
class ISearchActionHost;
class ISearchComposeOpeners;
class CRichViewFactory;
class CFrameViewCommands;
class CLumicardStore;
class CModalWatch;
class CNewRmOptions;
class CSettingsFrameCommandsHost;
class CShortcutPaneMail;
class CSourcesCommands;
class CViewManager;
struct RichEditorEnvironment;

class CFrameSession final : public wxEvtHandler,
                            public IFrameAttachment,
                            public IProfileWindows,
                            public IFrameTickHost,
                            public ITransferNotices,
                            public IViewHost {
public:
    static constexpr int kTickMs = 500;

    // Builds the view manager and the navigation pane in `frame`, installs the
    // command handlers and becomes `session`'s windows.
    CFrameSession(CMainFrame& frame, CProfileSession& session);
    // Takes the views back from the box managers and leaves the session without windows.
    ~CFrameSession() override;

    CViewManager& GetViewManager() { return *views_; }
    CShortcutPaneMail* GetNavigationPane() const { return pane_; }
    CFrameTick& GetTick() { return tick_; }
    CFrameViewCommands& GetViewCommands() { return *commands_; }
    CContactViewFactory& GetContactViews() { return *contactViews_; }
    CWxLauncher& GetLauncher() { return launcher_; }
    CFrameConfigHost& GetConfigHost() { return *configHost_; }
    CConversationWindows& GetConversationWindows() { return *conversations_; }
    // The folder tree's commands over the linked folders and external sources.
    CLinkCommands& GetLinkCommands();
    // The open profile's Lumi-card store (the published pages and the page files);
    // null while no profile is open. The editor, the Lumi-card list and the page
    // lists work over it.
    CLumicardStore* GetLumicardStore() const;
    // Show Conversation (32874) for the contact selected in the current view, and
    // Remind Me (the reminder dialog, modal).
    void ShowConversation();
    void RemindMe();
    bool IsTimerRunning() const { return timer_.IsRunning(); }
    bool AreTransfersEnabled() const { return transfersEnabled_; }

    // The log-in dialog (27053): after the sign-out question when a profile is open.
    void LogIn();
    // Register (32844): signs the current account out, then runs the setup wizard.
    void Register();
    // Exit: refused while a compose window is open or background work runs; the
    // profile is closed while the frame still exists, then the frame closes.
    void Exit();
    // Signs on and opens listed profile `index` (start-up and Log In); `minimised`
    // leaves the main window as it is (the start-up's "Minimise at start-up").
    bool OpenProfile(int index, bool minimised = false);
    // A new Find and Manage window over the open profile, with an optional preset.
    void OpenSearchDialog(const CSearchFilterParameters* preset);
    // The desktop session ends (the application's wxEVT_QUERY_END_SESSION and
    // wxEVT_END_SESSION): first the settings are saved (a failure is reported, the
    // end is never refused); then the timer stops, the profile closes in order and
    // the frame closes without a question.
    void OnQueryEndSession();
    void OnEndSession();
    // The main window where the open profile last kept it (StoreWindowPlacement), when
    // that still fits a screen; false (the window untouched) when there is none. Done
    // before the frame first shows (ShowMainWindow does it then, once).
    bool RestoreWindowPlacement();
    // The source the "New External Link" dialog defined, added to the open profile's
    // sources with its contacts indexed; the tree's "External Contacts" branch is built
    // again and opened on it. A name already linked only rebuilds the branch (closed).
    // False when nothing was added.
    bool AddExternalLink(const CXDBDataSource& definition);

    // IProfileWindows.
    void StopTimer() override;
    void StartTimer() override;
    void SetNavigationEnabled(bool enabled) override;
    void SetTransfersEnabled(bool enabled) override;
    void CreateViews() override;
    void ClearMessageView() override;
    void ShowHomePage() override;
    void RefreshAfterCompaction() override;
    void ShowUserName(const std::string& name) override;
    void ClearProfileDisplay() override;
    void ShowMainWindow() override;
    void StoreWindowPlacement() override;
    void ShowLoggedInLayout() override;
    void ShowLoggedOutLayout() override;
    void ExitApplication() override;
    IBoxViews* GetBoxViews() override;
    IEventSink* GetEventSink() override;
    IReceiveSchedule* GetReceiveSchedule() override;
    ITransferNotices* GetTransferNotices() override { return this; }

    // IFrameTickHost (StopTimer and StartTimer as above).
    bool IsOnline() override;
    bool GoOnline() override;
    void UpdateCreditsPane() override;
    int GetConversationWindowCount() override;
    bool IsMainWindowShown() override;
    int GetComposeWindowsStarted() override;
    void PlayNotifySound() override;
    bool ShowInboxAnnouncement(const std::string& text) override;
    void ShowPopup(const std::string& text) override;
    void ShowUnreadState() override;
    void SwitchToView(int viewId) override;
    bool IsUserBusy() override;
    bool EnsureLoggedIn() override;
    void ShowEventsDialog() override;

    // ITransferNotices.
    void OnSendProgress(int phase, std::int32_t messageId) override;
    void OnTransferActivity(int busy, int activity) override;
    void OnStatusCheckProgress(int checked, int total) override;
    void OnOutboxRowSent(const COutboxRow& row) override;
    void OnOutboxChanged() override;
    void OnSentStatus(int summaryCode, std::int32_t messageId) override;
    void OnSentStatusResult(int summaryCode, std::int32_t messageId) override;
    void OnSecureAccessChanged(bool secure) override;

    // IViewHost.
    wxWindow* GetViewParent() override;
    void SetListView(wxWindow* view) override;
    void SetContentView(wxWindow* view) override;
    wxWindow* GetListView() override;
    wxWindow* GetContentView() override;
    void ShowContentRow(bool show) override;
    bool IsContentRowShown() override;
    int GetContentRowHeight() override;
    void SetRowHeights(int listRow, int contentRow, int minimum) override;
    void SetCurrentListView(int viewId, wxWindow* view) override;
    void ShowStatusItemCount(int count) override;
    void ShowStatusLine(bool show) override;
    void ClearStatusMessage() override;
    void SelectFirstRibbonTab() override;

private:
    void InstallCommands();
    void InstallRichViews();
    // The Lumi-card store, the editor's new-page options and the list over them.
    void InstallLumicardStore();
    void UninstallLumicardStore();
    void OpenLumicardStore();
    void CloseLumicardStore();
    void InstallFindCommands();
    void InstallSearchOpeners();
    void InstallContactViews();
    // The Inbox view's senders: dragged onto the tree, and its contact commands.
    void WireInboxContacts(wxWindow* inbox);
    void InstallRichPageTools();
    void InstallConversations();
    void InstallSourcesCommands();
    void InstallContactViewFrame();
    // The messages to the tree's selected item and to the current view's selection,
    // and the new personalised template.
    void InstallMessageCommands();
    // Runs command `id` in the list view on display; false when it does not take it.
    bool RunInListView(int id);
    void NewMessageToTreeItem(bool personalised, bool replyLink);
    void NewMessageToSelection();
    // A template stored from a compose window: its row added to (or rewritten in) the
    // Templates list once that list was filled.
    void ShowStoredTemplate(const CTemplateEntry& entry, bool added);
    void InstallLinkCommands();
    void InstallXdbDialogs();
    void InstallXdbCommands();
    // The links' "load the external databases": every source loaded now unless it is,
    // then the tree and the pages follow.
    void LoadExternalSources();
    void OnTimer(wxTimerEvent& event);
    void OnAppQueryEndSession(wxCloseEvent& event);
    void OnAppEndSession(wxCloseEvent& event);
    void SendReceive();
    void CompactFolders();
    void TestConnectivity();
    // Settings (32891): the settings dialog; after OK a changed user or server resets
    // the credits shown, and the inbox is checked.
    void ShowSettings();
    // The view of the outbox or sent items as transfer notices (null when not built).
    ITransferNotices* ViewNotices(wxWindow* view) const;

    CMainFrame& frame_;
    CProfileSession& session_;
    wxTimer timer_;
    std::unique_ptr<CViewManager> views_;
    std::unique_ptr<CFolderViewFactory> folderViews_;
    std::unique_ptr<CRichViewFactory> richViews_;
    std::shared_ptr<IContactViewFrame> contactViewFrame_;  // the contact views' message commands
    std::unique_ptr<CContactViewFactory> contactViews_;
    std::unique_ptr<CFrameLinkedSources> linkedSources_;  // the linked sources' windows
    CShortcutPaneMail* pane_ = nullptr;
    CWxLauncher launcher_;
    std::unique_ptr<CSettingsFrameCommandsHost> commandsHost_;
    std::unique_ptr<CFrameViewCommands> commands_;
    // The compose windows the openers make, and the frame's compose counts for them.
    std::unique_ptr<CComposeWindows> composeWindows_;
    std::unique_ptr<IComposeFrame> composeCounts_;
    std::unique_ptr<CFrameConfigHost> configHost_;  // the settings dialog's application
    std::unique_ptr<ISearchActionHost> searchHost_;
    std::unique_ptr<ISearchComposeOpeners> searchOpeners_;  // the compose windows for Find and Manage
    // The open conversation windows and the view manager's way to them.
    std::unique_ptr<CConversationWindows> conversations_;
    std::unique_ptr<CConversationWindowsLink> conversationLink_;
    std::unique_ptr<CSourcesCommands> sourcesCommands_;     // import and export wizards
    std::shared_ptr<CFrameLinkCommands> linkCommands_;     // the tree's link commands
    std::unique_ptr<CLumicardStore> lumicards_;             // opened and closed with the profile
    std::unique_ptr<CNewRmOptions> newPageOptions_;         // the editor's first question
    std::unique_ptr<CModalWatch> modals_;  // the dialogs the announcement waits for
    CFrameTick tick_;
    bool transfersEnabled_ = true;
    bool inTick_ = false;
    bool placeRestored_ = false;  // the profile's place was put to the frame
    // The kept place while the frame has yet to show there (OnIdleSettlePlacement).
    std::optional<wxRect> settling_;
    void OnIdleSettlePlacement(wxIdleEvent& event);
    int lastProfile_ = -1;  // preselected in the log-in dialog
};

// Where `window` stands on the screen with the window manager's frame around it
// (its title bar and borders): the place and size SetSize puts it to. Its own
// rectangle while it is not shown.
wxRect OuterWindowRect(wxTopLevelWindow& window);

// `kept` on the screen whose work area (one of `areas`) holds most of it, made no
// larger than that area and moved into it; nothing when no area holds any of it.
std::optional<wxRect> FitToScreens(const wxRect& kept, const std::vector<wxRect>& areas);

// The open profile's account, connection and folders for the rich-page editor and
// tools; false while no profile is open.
bool OpenProfileRichEnvironment(RichEditorEnvironment& env);

// The program's main window as the application wires it: a hidden frame with a
// CFrameSession over `session` attached (reached through `frameSession`). The
// application and the window tests of the whole program both start here.
CMainFrame* CreateMainWindow(CProfileSession& session, CFrameSession** frameSession = nullptr);

}  // namespace missivant
