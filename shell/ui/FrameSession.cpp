/*
 * Ties the main window to the profile session: it builds the view manager, the view factories, the
 * navigation pane and the compose services, and routes commands, timer ticks and session callbacks
 * between them. The constructor does the wiring and the destructor takes the registrations back,
 * so frame and session must both still exist then. A log-in runs from the sign-on dialog or the
 * wizard through OpenProfile into the session, which calls back here for the timer, the layout and
 * the display. The window's place is kept in the settings, restored before the first show and
 * checked in idle time afterwards.
 */
#include "shell/ui/FrameSession.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/ribbon/bar.h>
#include <wx/sound.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "account/ProfileManager.h"
#include "account/ui/DlgRedeemCredits.h"
#include "account/ui/DlgSignOn.h"
#include "account/ui/SetupWizardDlg.h"
#include "compose/ComposeOpeners.h"
#include "compose/ConversationWindows.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "contacts/ui/ContactViewFactory.h"
#include "gateway/ui/DlgTestCommsPath.h"
#include "platform/UiServices.h"
#include "res/Commands.h"
#include "richpages/LumicardStore.h"
#include "richpages/ui/NewRmOptionsDlg.h"
#include "shell/FrameCommands.h"
#include "shell/FrameCustomization.h"
#include "shell/FrameRules.h"
#include "shell/ViewIds.h"
#include "kit/ui/DlgStaticMessage.h"
#include "kit/ui/ModalWatch.h"
#include "kit/ui/SplitterWndEx2.h"
#include "kit/ui/WindowFrame.h"
#include "shell/ui/DlgSendReceiveStatus.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/FrameConfigHost.h"
#include "shell/ui/FrameLinkedSources.h"
#include "shell/ui/FrameViewCommands.h"
#include "shell/ui/RichViews.h"
#include "shell/ui/SetupWizardHost.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "sources/ui/SourcesCommands.h"
#include "storage/SettingsFile.h"
#include "contacts/SearchActions.h"
#include "contacts/SearchSeams.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

// The commands of CFrameViewCommands that the frame hands on (32874 stays the frame's).
constexpr int kViewCommands[] = {
    command_id::kPurchaseCredits,
    command_id::kWebPortal,
    command_id::kFaq,
    command_id::kEmailSupport,
    command_id::kWebSite,
    command_id::kOpenDataFolder,
    command_id::kOpenAppFolder,
    command_id::kTogglePreviewPane,
    command_id::kUserPaneMenu,
    command_id::kCreditsPaneMenu,
    command_id::kConnectionPaneMenu,
    command_id::kManageRules,
    command_id::kManageInboxRules,
    command_id::kNewInboxRule,
    command_id::kEmptyDeletedItems,
};

// The main window's place and size when the profile last closed (screen pixels).
namespace keys {
constexpr std::string_view kMainWindowLeft = "MainWindowLeft";
constexpr std::string_view kMainWindowTop = "MainWindowTop";
constexpr std::string_view kMainWindowWidth = "MainWindowWidth";
constexpr std::string_view kMainWindowHeight = "MainWindowHeight";
constexpr std::string_view kMainWindowMaximized = "MainWindowMaximized";
}  // namespace keys

// The frame's "please wait" window over the kit's static message dialog.
class CStaticMessageWindow final : public IStaticMessageWindow {
public:
    // A raw pointer, as the toolkit deletes the dialog itself after Destroy; this wrapper must not
    // delete it.
    explicit CStaticMessageWindow(wxWindow* parent) : dialog_(new CDlgStaticMessage(parent)) {
        dialog_->Show();
    }
    void SetMessageText(const wxString& text) override { dialog_->SetText(text.utf8_string()); }
    void CloseWindow() override {
        // The timer is stopped first, because Destroy puts off the deletion of a top-level window
        // and the timer could still fire until then.
        dialog_->StopTimer();
        dialog_->Destroy();
    }

private:
    CDlgStaticMessage* dialog_;
};

// The main frame's compose counts as the openers see them.
class CFrameComposeCounts final : public IComposeFrame {
public:
    explicit CFrameComposeCounts(CMainFrame& frame) : frame_(frame) {}
    void AddOpenCompose(int delta) override {
        // Turns a change of the count into single notices: 2 reports two windows opened, -1 one
        // closed, and 0 nothing. A positive delta is down to 0 after this loop, so the second one
        // does not run for it.
        for (; delta > 0; --delta) frame_.ComposeWindowOpened();
        for (; delta < 0; ++delta) frame_.ComposeWindowClosed();
    }
    // Built on the opened count, not on the open count that the next method returns: with 3
    // opened, the next number is 4.
    int NextMessageNumber() override { return frame_.GetComposeWindowsOpened() + 1; }
    int GetOpenComposeCount() const override { return frame_.GetOpenComposeWindows(); }
    bool IsMainWindowHidden() const override { return !frame_.IsShown(); }

private:
    CMainFrame& frame_;
};

}  // namespace

// The frame takes ownership of the session object through Attach. The pointer written to
// frameSession, which may be null when the caller does not need it, is a plain view of that object
// and must not be deleted or used after the frame has let it go.
CMainFrame* CreateMainWindow(CProfileSession& session, CFrameSession** frameSession) {
    auto* frame = new CMainFrame();
    auto attached = std::make_unique<CFrameSession>(*frame, session);
    if (frameSession != nullptr) *frameSession = attached.get();
    frame->Attach(std::move(attached));
    return frame;
}

CFrameSession::CFrameSession(CMainFrame& frame, CProfileSession& session)
    : frame_(frame),
      session_(session),
      timer_(this),
      views_(std::make_unique<CViewManager>(*this)),
      modals_(std::make_unique<CModalWatch>()),
      tick_(session.GetOutbox(), session.GetSentbox(), session.GetInbox(), frame.GetEventManager(),
            frame.GetRunPattern(), *this) {
    // The timer has this object as its owner, so its events arrive here. No tick comes before
    // StartTimer has been called.
    Bind(wxEVT_TIMER, &CFrameSession::OnTimer, this, timer_.GetId());
    frame_.Bind(wxEVT_IDLE, &CFrameSession::OnIdleSettlePlacement, this);

    folderViews_ = std::make_unique<CFolderViewFactory>(session_, *views_);
    folderViews_->SetStatusSink(
        [this](const std::string& text) { frame_.GetStatusPanes().SetMessageText(text.c_str()); });
    InstallRichViews();
    InstallRichPageTools();
    InstallLumicardStore();
    // The factories are asked in turn, folder views, contact views, then rich views, and a null
    // result passes the id on to the next. contactViews_ is read when a view is asked for, not at
    // this point, so it may be set later in the constructor.
    views_->SetListViewFactory([this](wxWindow* parent, int id, const std::string& name) {
        wxWindow* view = folderViews_->MakeListView(parent, id);
        // The Inbox list comes from the folder factory but needs the contacts as well, so it is
        // wired here, before anyone else gets to see it.
        if (view != nullptr && id == kInboxViewId) WireInboxContacts(view);
        if (view == nullptr) view = contactViews_->MakeListView(parent, id, name);
        return view != nullptr ? view : richViews_->MakeListView(parent, id);
    });
    // Content views follow the same rule with two factories: null from the folder views hands the
    // id to the rich views.
    views_->SetContentViewFactory([this](wxWindow* parent, int contentId) {
        wxWindow* view = folderViews_->MakeContentView(parent, contentId);
        return view != nullptr ? view : richViews_->MakeContentView(parent, contentId);
    });
    views_->SetGroupStore(&session_.GetContactStores().GroupStore());
    views_->SetProfileOpenQuery([this] { return session_.IsOpen(); });
    CRunPattern& schedule = frame_.GetRunPattern();
    // schedule names the frame's own run pattern, so the captured reference stays good after the
    // constructor has returned.
    views_->GetIncomingNotice().SetScheduleReset([&schedule] { schedule.Reset(); });
    views_->GetIncomingNotice().SetRowReader([this](std::int32_t position, std::int32_t id, CInboxRow& row) {
        return ReloadInboxRow(session_.GetInbox(), position, id, row);
    });
    // A child window of the frame's navigation parent, which deletes it; hence the raw pointer and
    // no clean-up in the destructor.
    pane_ = new CShortcutPaneMail(frame_.GetNavigationParent(), views_.get());
    frame_.SetNavigationWindow(pane_);
    views_->SetNavigationPane(pane_);
    InstallContactViews();
    InstallConversations();
    InstallSourcesCommands();
    InstallContactViewFrame();
    InstallLinkCommands();
    InstallXdbDialogs();
    InstallXdbCommands();

    commandsHost_ = std::make_unique<CSettingsFrameCommandsHost>([this] { return session_.IsOpen(); },
                                                                 [this] { EnsureLoggedIn(); });
    // Must come before configHost_, which keeps a reference to the commands object inside this
    // one.
    commands_ = std::make_unique<CFrameViewCommands>(&frame_, *views_, *commandsHost_, launcher_);
    configHost_ = std::make_unique<CFrameConfigHost>(frame_, session_, commands_->GetCommands());
    // Handed over as a function, because profiles open and close while the window lives. The
    // commands ask at the time of use and get null when no profile is open.
    commands_->SetInboxSource(
        [this]() -> CInboxManager* { return session_.IsOpen() ? &session_.GetInbox() : nullptr; });
    commands_->SetGroupStoreSource([this]() -> IContactGroupStore* {
        return session_.GetContactStores().IsOpen() ? &session_.GetContactStores().GroupStore() : nullptr;
    });

    // The hooks capture this object, and the frame can outlive it, so the destructor empties each
    // of the five again.
    CMainFrameHooks& hooks = frame_.Hooks();
    hooks.showHomePage = [this] { views_->ShowHomePage(); };
    hooks.showLoggedOutPage = [this] { views_->ShowLoggedOutPage(); };
    hooks.openInbox = [this] {
        if (session_.IsOpen()) SwitchToView(kInboxViewId);
    };
    hooks.openUrl = [this](const std::string& url) { return launcher_.OpenUrl(url); };
    hooks.createStaticMessage = [](wxWindow* parent) -> std::unique_ptr<IStaticMessageWindow> {
        return std::make_unique<CStaticMessageWindow>(parent);
    };
    // The choice is written as soon as it changes, to the settings file that is current at that
    // moment.
    frame_.SetQuickAccessSink(
        [](const std::vector<int>& commands) { CFrameCustomization::SaveQuickAccess(GetSettingsFile(), commands); });
    frame_.GetStatusPanes().SetPaneChoiceSink(
        [](const std::set<int>& fields) { CFrameCustomization::SaveHiddenPanes(GetSettingsFile(), fields); });
    composeCounts_ = std::make_unique<CFrameComposeCounts>(frame_);
    // The services are gathered anew on each request, so a compose window gets the boxes and
    // stores of the profile open at that time. An empty optional says that composing is not
    // possible: no profile is open, or its contact stores are not.
    composeWindows_ = std::make_unique<CComposeWindows>(&frame_, [this]() -> std::optional<ComposeServices> {
        if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return std::nullopt;
        ComposeServices services;
        services.outbox = &session_.GetOutbox();
        services.sentbox = &session_.GetSentbox();
        services.stores = &session_.GetContactStores().Stores();
        services.templates = &session_.GetTemplates();
        services.dataFolder = GetSettingsFile().GetDataFolder();
        // Set for a real profile only; a placeholder one leaves the field at its default.
        if (!session_.IsPlaceholder()) services.senderIds = &session_.GetSenderIds();
        services.templateStored = [this](const CTemplateEntry& entry, bool added) {
            ShowStoredTemplate(entry, added);
        };
        return services;
    });
    // Both registrations are global and hold plain pointers to members of this object. The
    // destructor sets them back to null before those members go.
    SetComposeFrame(composeCounts_.get());
    SetComposeWindowFactory(composeWindows_.get());
    InstallCommands();
    // Done once the views, the pane and the commands exist, since the session's calls to its
    // windows use them.
    session_.SetWindows(this);
    if (wxTheApp) {
        // The toolkit sends the end-of-session events to the application object, so they are bound
        // there and not on the frame. The application outlives this object, which is why the
        // destructor has to unbind them.
        wxTheApp->Bind(wxEVT_QUERY_END_SESSION, &CFrameSession::OnAppQueryEndSession, this);
        wxTheApp->Bind(wxEVT_END_SESSION, &CFrameSession::OnAppEndSession, this);
    }
}

CFrameSession::~CFrameSession() {
    // The frame goes on producing idle events after this object is gone, so its binding must be
    // removed by hand.
    frame_.Unbind(wxEVT_IDLE, &CFrameSession::OnIdleSettlePlacement, this);
    if (wxTheApp) {
        wxTheApp->Unbind(wxEVT_QUERY_END_SESSION, &CFrameSession::OnAppQueryEndSession, this);
        wxTheApp->Unbind(wxEVT_END_SESSION, &CFrameSession::OnAppEndSession, this);
    }
    timer_.Stop();
    // The conversation windows close while the notice and the session can still be reached; after
    // that the notice is told to forget them.
    conversations_->Close();
    views_->GetIncomingNotice().SetConversationWindows(nullptr);
    SetComposeWindowFactory(nullptr);
    SetComposeFrame(nullptr);
    SetSearchComposeOpeners(nullptr);
    SetSearchExporter(nullptr);
    sourcesCommands_.reset();
    UninstallLumicardStore();
    session_.SetWindows(nullptr);
    // The managers must not reach the views once the frame goes.
    session_.GetOutbox().SetViews(nullptr);
    session_.GetSentbox().SetViews(nullptr);
    session_.GetInbox().SetViews(nullptr);
    CMainFrameHooks& hooks = frame_.Hooks();
    hooks.showHomePage = {};
    hooks.showLoggedOutPage = {};
    hooks.openInbox = {};
    hooks.openUrl = {};
    hooks.createStaticMessage = {};
    frame_.SetQuickAccessSink({});
    frame_.GetStatusPanes().SetPaneChoiceSink({});
    // Exit is replaced, not emptied, so that the command still closes the window. The action
    // captures the frame alone, because this object no longer exists when it runs.
    frame_.GetAppCommands().SetExitAction([frame = &frame_] { frame->CloseForExit(); });
}

// Gives the frame a handler for each command and, where the command depends on the profile, a
// function that enables or greys it. The state functions read the session each time they are
// called, so opening or closing a profile needs no call to refresh the buttons.
void CFrameSession::InstallCommands() {
    frame_.SetCommandHandler(res::ID_LOG_IN, [this] { LogIn(); });
    frame_.SetCommandHandler(res::ID_LOG_OUT, [this] { session_.LogOut(); });
    frame_.SetCommandHandler(res::ID_REGISTER, [this] { Register(); });
    frame_.SetCommandState(res::ID_LOG_OUT,
                           [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    frame_.SetCommandHandler(res::ID_COMPACT_FOLDERS, [this] { CompactFolders(); });
    frame_.SetCommandState(res::ID_COMPACT_FOLDERS,
                           [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    frame_.SetCommandHandler(res::ID_SEND_RECEIVE, [this] { SendReceive(); });
    frame_.SetCommandState(res::ID_SEND_RECEIVE, [this](wxUpdateUIEvent& event) {
        event.Enable(CFrameRules::IsSendReceiveEnabled(transfersEnabled_, session_.IsOpen(),
                                                       session_.IsPlaceholder()));
    });
    frame_.SetCommandHandler(res::ID_TEST_CONNECTIVITY, [this] { TestConnectivity(); });
    frame_.SetCommandHandler(res::ID_CLAIM_CREDITS, [this] {
        CDlgRedeemCredits dialog(&frame_);
        // The dialog can be used without a profile, but the credits pane is redrawn only when one
        // is open and the dialog ended with OK.
        if (dialog.ShowModal() == wxID_OK && session_.IsOpen()) UpdateCreditsPane();
    });
    for (const int id : {res::ID_NEW_MESSAGE, res::ID_NEW_MESSAGE_ALT, res::ID_NEW_SMS_MESSAGE}) {
        frame_.SetCommandHandler(id, [this] {
            // The enabled state is brought up to date between events, so it can lag behind the
            // session; the handler tests for itself whether a profile is open.
            if (session_.IsOpen()) OpenNewMessage(ComposeWindowKind::Extended);
        });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
    // The personalised window and its reply-link forms.
    for (const auto& [id, kind] : {std::pair{res::ID_NEW_PERSONALIZED, ComposeWindowKind::Personalised},
                                   std::pair{res::ID_NEW_REPLY_LINK, ComposeWindowKind::ReplyLink},
                                   std::pair{res::ID_NEW_REPLY_LINK_ALT, ComposeWindowKind::ReplyLink}}) {
        // The init capture copies kind into the handler, which is needed because the list it comes
        // from is gone after the loop.
        frame_.SetCommandHandler(id, [this, kind = kind] {
            if (session_.IsOpen()) OpenNewMessage(kind);
        });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
    frame_.SetCommandHandler(res::ID_NEW_STD_TEMPLATE, [this] {
        // An empty entry goes with kComposeNewTemplate, as there is no stored template to load
        // yet.
        if (session_.IsOpen())
            OpenTemplate(kComposeNewTemplate, CTemplateEntry(), ComposeWindowKind::Extended);
    });
    frame_.SetCommandState(res::ID_NEW_STD_TEMPLATE,
                           [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    InstallMessageCommands();
    frame_.SetCommandHandler(res::ID_SETTINGS, [this] { ShowSettings(); });
    frame_.GetAppCommands().SetExitAction([this] { Exit(); });
    InstallFindCommands();
    InstallSearchOpeners();
    for (const int id : kViewCommands) {
        frame_.SetCommandHandler(id, [this, id] { commands_->Execute(id); });
        frame_.SetCommandState(id, [this, id](wxUpdateUIEvent& event) {
            bool enabled = true, checked = false;
            // False means that the commands object has no say about this id, and the event is then
            // left untouched instead of being enabled by default.
            if (!commands_->GetState(id, enabled, checked)) return;
            event.Enable(enabled);
            // The tick is set only on items that can show one; a plain button gets the enabled
            // state alone.
            if (event.IsCheckable()) event.Check(checked);
        });
    }
}

// ---------------------------------------------------------------------------------
// Commands.

void CFrameSession::LogIn() {
    if (!session_.PrepareLogIn()) return;
    // Declared before the dialog because the dialog's wizard runner refers to it. Locals go in
    // reverse order, so the host outlives the dialog.
    CFrameWizardHost wizardHost(*this);
    if (session_.GetProfiles().GetProfileCount() == 0) {  // no profile at all: the setup wizard
        const int index = RunSetupWizard(&frame_, session_.GetProfiles(), &wizardHost, false, false);
        // A negative index means that the wizard ended without a profile to open, and the user
        // stays signed out.
        if (index >= 0) OpenProfile(index);
        return;
    }
    CDlgSignOn dialog(&frame_, session_.GetProfiles());
    dialog.SetWizardRunner([this, &wizardHost](wxWindow* parent, bool atAccountPage) {
        return RunSetupWizard(parent, session_.GetProfiles(), &wizardHost, true, atAccountPage);
    });
    // The remembered index is checked against the present count, as profiles can have been removed
    // since: with 2 profiles left, an index of 2 is passed over and the dialog keeps its own
    // choice.
    if (lastProfile_ >= 0 && lastProfile_ < session_.GetProfiles().GetProfileCount())
        dialog.SetSelectedProfile(lastProfile_);
    if (dialog.ShowModal() != wxID_OK) return;
    OpenProfile(dialog.GetSelectedProfile());
}

void CFrameSession::Register() {
    if (!session_.PrepareRegister()) return;
    // The wizard opens the profile it made through the host; without an owner, as
    // the main window may be signed out behind it.
    CFrameWizardHost wizardHost(*this);
    RunSetupWizard(nullptr, session_.GetProfiles(), &wizardHost, false, false);
}

bool CFrameSession::OpenProfile(int index, bool minimised) {
    // This is the frame's own layout call; the method of the same name in this class also loads
    // the quick-access bar, the hidden panes and the groups. It runs even when a profile is open
    // already, in which case the index is ignored and the result is true.
    frame_.ShowLoggedInLayout();
    tick_.ResetUnsentQuestion();
    if (session_.IsOpen()) return true;
    // Remembered before the attempt, so a profile that fails to open is still the one preselected
    // at the next log-in.
    lastProfile_ = index;
    return session_.OpenProfile(index, minimised);
}

void CFrameSession::Exit() {
    // A send, receive or status run does not hold Exit up: it is stopped in the
    // middle of its request (the message stays queued) as the profile closes.
    const std::string refusal =
        CFrameRules::CloseRefusal(frame_.GetOpenComposeWindows(), session_.IsBusyBeyondTransfers());
    // An empty text means that closing is allowed. Otherwise the text is the reason shown to the
    // user, and nothing has been closed yet.
    if (!refusal.empty()) {
        MessageBoxes().Show(refusal, BoxIcon::Information);
        return;
    }
    // From the inside out: the conversations use the profile's boxes and go first, then the
    // profile, then the window.
    conversations_->Close();
    if (session_.IsOpen()) session_.CloseProfile(true);
    frame_.CloseForExit();
}

void CFrameSession::OnQueryEndSession() {
    const std::string warning = CFrameRules::OnEndSession();
    if (!warning.empty()) MessageBoxes().Show(warning, BoxIcon::Warning);
}

void CFrameSession::OnEndSession() {
    // Stopped first, so that no tick can begin while the profile is closing. Unlike Exit, this
    // path asks for no refusal, since the desktop session ends regardless.
    timer_.Stop();
    conversations_->Close();
    if (session_.IsOpen()) session_.CloseProfile(true);
    frame_.Close(true);  // forced: no compose-window refusal, the frame goes
}

void CFrameSession::OnAppQueryEndSession(wxCloseEvent& event) {
    OnQueryEndSession();
    event.Skip(false);  // never vetoed: the session may always end
}

void CFrameSession::OnAppEndSession(wxCloseEvent&) {
    OnEndSession();
}

void CFrameSession::SendReceive() {
    // The same rule that enables the button, tested again because its state can be out of date
    // when the command arrives.
    if (!CFrameRules::IsSendReceiveEnabled(transfersEnabled_, session_.IsOpen(), session_.IsPlaceholder()))
        return;
    tick_.SendReceive();  // signed out, it runs the log-in first
}

void CFrameSession::CompactFolders() {
    if (!session_.IsOpen()) return;
    std::string failure;
    // Any result other than Failed ends here without a message. The failure text is used only for
    // the warning below.
    if (session_.CompactFolders(true, &failure) != CProfileSession::CompactResult::Failed) return;
    MessageBoxes().Show(failure +
                            "\n\nCompaction has been stopped and Missivant should ideally exit to preserve "
                            "data integrity.\n\nPlease contact support if errors persist.",
                        BoxIcon::Warning);
    frame_.GetAppCommands().OnAppExit();  // asks whether to shut down now
}

void CFrameSession::ShowSettings() {
    CSettingsFile& settings = GetSettingsFile();
    // Copies taken before the dialog runs, to tell afterwards whether the user or the server was
    // changed.
    const std::string user = settings.GetUsername(), server = settings.GetSelectedServer();
    if (configHost_->ShowSettings() != wxID_OK || !session_.IsOpen()) return;
    // The credit count belongs to one user on one server, so a change of either makes it
    // worthless: it is marked as not valid and set to 0.
    if (settings.GetUsername() != user || settings.GetSelectedServer() != server) {
        ShowUserName(settings.GetUsername());
        settings.SetInt(settings_keys::kCreditCountValid, 0);
        settings.SetAvailableCredits(0);
        // ShowUserName has drawn the credits pane already, but before the count was cleared, so it
        // is drawn once more.
        UpdateCreditsPane();
    }
    // A receive follows each accepted dialog with a profile open, whether or not anything changed,
    // except for a placeholder profile.
    if (!session_.IsPlaceholder()) tick_.StartReceive();
}

void CFrameSession::TestConnectivity() {
    CDlgTestCommsPath dialog(&frame_);
    // Signed out, the test runs with settings made on the spot instead of those the session has
    // loaded.
    dialog.SetSettings(session_.IsOpen() ? session_.GetInternetSettings() : MakeInternetSettings());
    dialog.ShowModal();
}

void CFrameSession::OnTimer(wxTimerEvent&) {
    if (inTick_) return;  // a modal question of the last tick is still open
    // A dialog opened during the tick runs its own event loop, in which the timer keeps firing.
    // The flag stays set for the whole call and turns those nested ticks away.
    inTick_ = true;
    tick_.Tick();
    inTick_ = false;
}

// ---------------------------------------------------------------------------------
// IProfileWindows.

void CFrameSession::StopTimer() {
    timer_.Stop();
}

void CFrameSession::StartTimer() {
    CRunPattern& schedule = frame_.GetRunPattern();
    // The reset comes first, so that the two skipped steps count from a fresh schedule and are not
    // wiped out by it.
    schedule.Reset();
    schedule.SkipSteps(2);
    timer_.Start(kTickMs);
}

void CFrameSession::SetNavigationEnabled(bool enabled) {
    if (pane_) pane_->Enable(enabled);
}

void CFrameSession::SetTransfersEnabled(bool enabled) {
    // Just a flag: the Send/Receive button follows at its next state update, and SendReceive reads
    // it before it starts.
    transfersEnabled_ = enabled;
}

void CFrameSession::CreateViews() {
    // The list views are made on first use; the managers reach them through the view manager.
}

void CFrameSession::ClearMessageView() {
    // The cast gives null when there is no message view or when it is of another kind, and nothing
    // needs clearing then.
    if (auto* message = dynamic_cast<IMessagePane*>(views_->GetMessageView())) message->ShowNoMessage();
}

void CFrameSession::ShowHomePage() {
    views_->ShowHomePage();
}

void CFrameSession::RefreshAfterCompaction() {
    RefillViewsAfterCompaction(*views_);
    if (pane_ && session_.GetContactStores().IsOpen())
        pane_->RebuildGroups(&session_.GetContactStores().GroupStore());
    views_->ShowHomePage();
    if (contactViews_) contactViews_->RefreshAfterCompaction();
}

void CFrameSession::ShowUserName(const std::string& name) {
    // The credits belong to the user shown beside them, so both panes are brought up to date
    // together.
    frame_.GetStatusPanes().SetUserText(name.c_str());
    UpdateCreditsPane();
}

void CFrameSession::ClearProfileDisplay() {
    conversations_->Close();  // their boxes are closed
    CloseLumicardStore();
    CMainStatusPanes& panes = frame_.GetStatusPanes();
    panes.SetMessageText("");
    panes.SetUserText("");
    panes.SetCreditsText(nullptr);
    if (pane_) pane_->ClearGroups();
}

void CFrameSession::ShowMainWindow() {
    // Comes before the test below, because an iconised window can still count as shown and would
    // otherwise stay iconised.
    if (frame_.IsIconized()) frame_.Iconize(false);
    if (frame_.IsShown()) return;
    // Placed before it first shows, so that a window manager frames it where it was
    // kept. Moved once shown, it would be framed at the default place first and, while
    // the toolkit does not yet know the frame's borders, asked for a window as tall as
    // the kept frame plus its title bar, which the manager pushes up to keep on screen.
    if (!placeRestored_) RestoreWindowPlacement();
    frame_.Show();
}

// Gives the window's rectangle with its decorations. A window not yet on screen has no such frame
// to ask for, so the toolkit's own values are used.
wxRect OuterWindowRect(wxTopLevelWindow& window) {
    // The toolkit follows the window's place through configure notices, which while a
    // window manager reparents the window can give the place of the client area within
    // the manager's frame; the X server knows where the frame stands.
    return IsOnScreen(&window) ? ScreenFrameRect(&window) : window.GetRect();
}

// Runs at each idle moment but does work only while settling_ holds a place, which
// RestoreWindowPlacement puts there. The early returns below leave it set, so the check waits for
// a later idle event. It ends when the frame stands at the kept place, or after one correction.
void CFrameSession::OnIdleSettlePlacement(wxIdleEvent& event) {
    // Passed on, so that the toolkit's other idle work, such as command state updates, still takes
    // place.
    event.Skip();
    if (!settling_) return;
    if (!IsOnScreen(&frame_)) return;  // not mapped yet
    // Maximised or iconised, the kept place is what it comes back to (checked then).
    if (frame_.IsMaximized() || frame_.IsIconized()) return;
    const wxRect outer = ScreenFrameRect(&frame_);
    if (outer == *settling_) {
        settling_.reset();
        return;
    }
    if (FrameDecorationSize(&frame_) == wxSize(0, 0)) return;  // the window manager has not framed it yet
    // A window manager slow to tell the frame's borders has the toolkit show the window
    // without waiting for them: sized as if it had none, the frame comes out larger by
    // its title bar and borders (and is pushed up to stay on screen); a frame shown
    // maximised comes back from it so. Once the toolkit knows the borders (its size is
    // the frame's), the kept place is put again, once.
    if (frame_.GetSize() != outer.GetSize()) return;
    const wxRect kept = *settling_;
    // Emptied before the window is moved, so that a window manager that insists on another place
    // is not fought at each idle event. The copy above is needed because this clears the value.
    settling_.reset();
    frame_.SetSize(kept);
    // The toolkit may believe the frame stands there already and not move it.
    gtk_window_move(GTK_WINDOW(frame_.GetHandle()), kept.x, kept.y);
}

void CFrameSession::StoreWindowPlacement() {
    // A window hidden in the tray or iconised keeps the place it was last seen at.
    if (!frame_.IsShown() || frame_.IsIconized()) return;
    CSettingsFile& settings = GetSettingsFile();
    // Stored before the return below, so that a maximised window is remembered as such while its
    // earlier place and size are left alone.
    settings.SetInt(keys::kMainWindowMaximized, frame_.IsMaximized() ? 1 : 0);
    if (frame_.IsMaximized()) return;  // the size it comes back to stays
    // The frame with its decorations, as SetSize places it.
    const wxRect rect = OuterWindowRect(frame_);
    settings.SetInt(keys::kMainWindowLeft, rect.x);
    settings.SetInt(keys::kMainWindowTop, rect.y);
    settings.SetInt(keys::kMainWindowWidth, rect.width);
    settings.SetInt(keys::kMainWindowHeight, rect.height);
}

bool CFrameSession::RestoreWindowPlacement() {
    if (!session_.IsOpen()) return false;
    // Set before the checks, so ShowMainWindow does not try again when the kept place turns out to
    // be unusable. Without an open profile it stays unset, and a later show can still restore the
    // place.
    placeRestored_ = true;
    const CSettingsFile& settings = GetSettingsFile();
    const wxRect kept(settings.GetInt(keys::kMainWindowLeft), settings.GetInt(keys::kMainWindowTop),
                      settings.GetInt(keys::kMainWindowWidth), settings.GetInt(keys::kMainWindowHeight));
    // A width or height of 0 or less is taken to mean that no place was kept.
    if (kept.width <= 0 || kept.height <= 0) return false;
    std::vector<wxRect> areas;
    // Client areas leave out panels and docks, so the window is not fitted underneath them.
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) areas.push_back(wxDisplay(i).GetClientArea());
    const std::optional<wxRect> place = FitToScreens(kept, areas);
    if (!place) return false;
    // The normal size is set before the window is maximised, so that it has a place to come back
    // to.
    frame_.SetSize(*place);
    settling_ = place;  // checked once the frame shows (OnIdleSettlePlacement)
    if (settings.GetInt(keys::kMainWindowMaximized) != 0) frame_.Maximize(true);
    return true;
}

// Finds the screen that shows most of the kept window, shrinks the window to that screen and moves
// it fully inside. With one area of 1920 by 1080 at 0,0 and a window of 800 by 600 at 1800,100,
// the visible part is 120 by 600; the window keeps its size and moves to 1120,100. A window that
// no screen shows gives an empty optional.
std::optional<wxRect> FitToScreens(const wxRect& kept, const std::vector<wxRect>& areas) {
    const wxRect* best = nullptr;
    long bestShown = 0;
    for (const wxRect& area : areas) {
        const wxRect shown = area.Intersect(kept);
        const long size = shown.IsEmpty() ? 0 : static_cast<long>(shown.width) * shown.height;
        // Strictly greater, so that of two equal parts the earlier screen wins and a screen
        // showing nothing is not chosen.
        if (size > bestShown) {
            bestShown = size;
            best = &area;
        }
    }
    if (best == nullptr) return std::nullopt;
    wxRect place(kept.GetPosition(), wxSize(std::min(kept.width, best->width), std::min(kept.height, best->height)));
    // GetRight is the last column inside the area, hence the 1: 1919 + 1 - 800 gives 1120 as the
    // furthest left edge. The width was cut to the area's before, which keeps the upper bound from
    // falling below the lower one, as std::clamp requires.
    place.x = std::clamp(place.x, best->x, best->GetRight() + 1 - place.width);
    place.y = std::clamp(place.y, best->y, best->GetBottom() + 1 - place.height);
    return place;
}

void CFrameSession::ShowLoggedInLayout() {
    // The store, the quick-access bar and the hidden panes are set before the frame changes its
    // layout, so that the signed-in window comes up with the user's choices in place.
    OpenLumicardStore();
    // The user's quick-access bar and status-bar panes, as the profile keeps them.
    frame_.SetQuickAccessCommands(CFrameCustomization::LoadQuickAccess(GetSettingsFile()));
    frame_.GetStatusPanes().SetHiddenPanes(CFrameCustomization::LoadHiddenPanes(GetSettingsFile()));
    frame_.ShowLoggedInLayout();
    if (pane_ && session_.GetContactStores().IsOpen())
        pane_->RebuildGroups(&session_.GetContactStores().GroupStore());
}

void CFrameSession::ShowLoggedOutLayout() {
    frame_.ShowLoggedOutLayout();
    // The collected events are dropped at sign-out, so they do not carry over to the next profile.
    frame_.GetEventManager().RemoveAll();
    frame_.GetStatusPanes().SetIdle();
}

void CFrameSession::ExitApplication() {
    // Posted to the event loop, so that the session code that asked for the exit can return before
    // the window closes. The frame alone is captured, as this object may go with it.
    frame_.CallAfter([frame = &frame_] { frame->CloseForExit(); });
}

IBoxViews* CFrameSession::GetBoxViews() {
    return views_.get();
}

IEventSink* CFrameSession::GetEventSink() {
    return &frame_.GetEventManager();
}

IReceiveSchedule* CFrameSession::GetReceiveSchedule() {
    return &frame_.GetRunPattern();
}

// ---------------------------------------------------------------------------------
// IFrameTickHost.

bool CFrameSession::IsOnline() {
    return CheckOnline(false);
}

bool CFrameSession::GoOnline() {
    return CheckOnline(true);
}

void CFrameSession::UpdateCreditsPane() {
    const std::string text = CFrameRules::CreditsPaneText();
    frame_.GetStatusPanes().SetCreditsText(text.c_str());
}

bool CFrameSession::IsMainWindowShown() {
    // Both are tested because an iconised window can still report itself as shown.
    return frame_.IsShown() && !frame_.IsIconized();
}

int CFrameSession::GetComposeWindowsStarted() {
    return frame_.GetComposeWindowsOpened();
}

void CFrameSession::PlayNotifySound() {
    std::string file;
    // A sound plays only when a file was chosen and its path is not empty. It runs in the
    // background, so the caller is not held up for its length.
    if (CFrameRules::ChooseNotifySound(&file) == NotifySound::File && !file.empty()) {
        wxSound::Play(wxString::FromUTF8(file), wxSOUND_ASYNC);  // silent where no audio exists
    }
    // The built-in sound: none on this desktop (silent).
}

bool CFrameSession::ShowInboxAnnouncement(const std::string& text) {
    PromptRequest request;
    request.caption = "Inbox Message";
    request.heading = text;
    request.systemIcon = BoxIcon::Information;
    request.informMode = true;
    // The result is the state of the box's tick, not the button that closed it.
    return MessageBoxes().Prompt(request).checked;
}

void CFrameSession::ShowPopup(const std::string& text) {
    frame_.ShowNotifier(wxString::FromUTF8(text));
}

void CFrameSession::ShowUnreadState() {
    // The tray icon comes first. Without one, attention is asked for only when the window is
    // iconised; an open or hidden window gets no sign from here.
    if (frame_.HasTrayIcon())
        frame_.SetTrayToolTip({}, true);
    else if (frame_.IsShown() && frame_.IsIconized())
        frame_.RequestUserAttention();  // without a tray the task bar entry asks for attention
}

void CFrameSession::SwitchToView(int viewId) {
    // Through the folder's item, as a click on it: the list filled, its preview row
    // and its count, the tree and the caption on it.
    if (pane_ == nullptr || !pane_->ShowView(viewId)) views_->SwitchAppView(viewId);
}

bool CFrameSession::IsUserBusy() {
    // A switch of the view or a box under a held button would take the click the user
    // meant for what was there (in any window of the desktop).
    if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) return true;
    // An open modal dialog counts as busy even with no button held.
    return modals_->IsModalOpen();
}

bool CFrameSession::EnsureLoggedIn() {
    CProfileManager& profiles = session_.GetProfiles();
    // Asks for a log-in only when no profile is open yet. LogIn returns nothing and can be
    // cancelled, so the answer is read from the profiles afterwards.
    if (CFrameRules::DecideLogIn(profiles.GetProfileCount(), profiles.IsProfileOpen()) !=
        LogInAction::AlreadyOpen)
        LogIn();
    return profiles.IsProfileOpen();
}

void CFrameSession::ShowEventsDialog() {
    CDlgSendReceiveStatus::ShowModalFor(&frame_, frame_.GetEventManager(),
                                        session_.GetContactStores().Lookup());
}

// ---------------------------------------------------------------------------------
// ITransferNotices: the frame's own, the rest passed on to the views that exist.

ITransferNotices* CFrameSession::ViewNotices(wxWindow* view) const {
    // A cast of null gives null, so callers can pass the view manager's result straight in. A view
    // that was not made yet, or that takes no notices, is passed over.
    return dynamic_cast<ITransferNotices*>(view);
}

void CFrameSession::OnSendProgress(int phase, std::int32_t messageId) {
    if (ITransferNotices* view = ViewNotices(views_->GetOutboxView())) view->OnSendProgress(phase, messageId);
}

void CFrameSession::OnTransferActivity(int busy, int activity) {
    CMainStatusPanes& panes = frame_.GetStatusPanes();
    if (busy != 0) {
        panes.SetBusy();
        panes.SetMessageText(CFrameRules::ActivityText(activity).c_str());
    } else {
        panes.SetIdle();
        // Cleared first, so that the line is empty if no item count is put back.
        panes.SetMessageText("");
        if (views_) views_->RestoreItemCount();  // the activity text stood in the count's place
    }
}

void CFrameSession::OnStatusCheckProgress(int checked, int total) {
    CMainStatusPanes& panes = frame_.GetStatusPanes();
    // Sets the busy state without ever ending it; OnTransferActivity with a busy value of 0
    // returns the panes to idle.
    panes.SetBusy();
    panes.SetMessageText(CFrameRules::StatusCheckProgressText(checked, total).c_str());
}

void CFrameSession::OnOutboxRowSent(const COutboxRow& row) {
    if (ITransferNotices* view = ViewNotices(views_->GetOutboxView())) view->OnOutboxRowSent(row);
}

void CFrameSession::OnOutboxChanged() {
    session_.GetOutbox().UpdateCounters(0);
}

void CFrameSession::OnSentStatus(int summaryCode, std::int32_t messageId) {
    if (ITransferNotices* view = ViewNotices(views_->GetSentboxView()))
        view->OnSentStatus(summaryCode, messageId);
}

void CFrameSession::OnSentStatusResult(int summaryCode, std::int32_t messageId) {
    // Goes to the view manager instead of straight to the sentbox view as OnSentStatus does. The
    // two arguments change places in this call.
    views_->OnStatusUpdate(messageId, summaryCode);
}

void CFrameSession::OnSecureAccessChanged(bool secure) {
    CFrameRules::OnSecureAccessNotice(secure);
}

// ---------------------------------------------------------------------------------
// IViewHost over the frame's view slots.

wxWindow* CFrameSession::GetViewParent() {
    return frame_.GetRowParent();
}

void CFrameSession::SetListView(wxWindow* view) {
    frame_.SetListWindow(view);
}

void CFrameSession::SetContentView(wxWindow* view) {
    frame_.SetContentWindow(view);
}

wxWindow* CFrameSession::GetListView() {
    return frame_.GetListWindow();
}

wxWindow* CFrameSession::GetContentView() {
    return frame_.GetContentWindow();
}

void CFrameSession::ShowContentRow(bool show) {
    frame_.ShowContentRow(show);
}

bool CFrameSession::IsContentRowShown() {
    return frame_.IsContentRowShown();
}

int CFrameSession::GetContentRowHeight() {
    CXTSplitterWndEx2* inner = frame_.GetInnerSplitter();
    if (!inner || !frame_.IsContentRowShown()) return 0;
    // The content row is what the list and the sash leave: of 600 pixels with a list of 350 and a
    // sash of 5, it has 245. The result is held at 0 when the window is too low for both.
    return std::max(0, inner->GetClientSize().y - inner->GetFirstPaneSize() - inner->GetSashSize());
}

void CFrameSession::SetRowHeights(int listRow, int /*contentRow*/, int minimum) {
    CXTSplitterWndEx2* inner = frame_.GetInnerSplitter();
    if (!inner) return;
    // Only the list row is set and the content row takes the rest, which is why its height is
    // ignored. A list row of 40 with a minimum of 100 becomes 100.
    inner->SetFirstPaneSize(std::max(listRow, minimum));
    inner->Layout();
}

void CFrameSession::SetCurrentListView(int viewId, wxWindow* view) {
    frame_.SetCurrentViewId(viewId);
    frame_.SetActiveView(view);
}

void CFrameSession::ShowStatusItemCount(int count) {
    // Only 1 takes the singular; 0 gives "0 Items".
    const std::string text = std::to_string(count) + (count == 1 ? " Item" : " Items");
    frame_.GetStatusPanes().SetMessageText(text.c_str());
}

void CFrameSession::ShowStatusLine(bool show) {
    frame_.GetStatusPanes().ShowStatusLine(show);
}

void CFrameSession::ClearStatusMessage() {
    frame_.GetStatusPanes().SetMessageText("");
}

void CFrameSession::SelectFirstRibbonTab() {
    // Does nothing without a ribbon or in the signed-out layout. The typed zero selects the
    // overload that takes an index, as a plain 0 could also be read as a null page pointer.
    if (wxRibbonBar* ribbon = frame_.GetRibbon(); ribbon && frame_.IsLoggedInLayout())
        ribbon->SetActivePage(size_t{0});
}

}  // namespace missivant
