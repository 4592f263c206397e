#include "shell/ui/MissivantApp.h"

#include <wx/display.h>
#include <wx/ipc.h>
#include <wx/snglinst.h>
#include <wx/taskbar.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "account/DefaultAccount.h"
#include "account/ProfileFolders.h"
#include "account/SecretServiceStore.h"
#include "account/ui/DlgSignOn.h"
#include "account/ui/ProxyCredentialsDlg.h"
#include "account/ui/SetupWizardDlg.h"
#include "account/ui/WxUpdateSettings.h"
#include "gateway/RestClient.h"
#include "gateway/ServiceContext.h"
#include "res/Commands.h"
#include "res/StringTable.h"
#include "shell/FrameTexts.h"
#include "shell/Startup.h"
#include "kit/ui/HtmlCtrl.h"
#include "kit/ui/WxPromptBoxes.h"
#include "shell/ui/AppUpdates.h"
#include "shell/ui/DlgSplash.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/LinkedSourcePages.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SetupWizardHost.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

// Start-up check for automated tests: the program comes up, then closes (the
// log-in dialog, when it shows, is cancelled).
bool QuitAfterStart() {
    const char* quit = std::getenv("MISSIVANT_QUIT_AFTER_START");
    return quit && std::strcmp(quit, "1") == 0;
}

constexpr const char* kInstanceSocket = "missivant.sock";
constexpr const char* kInstanceTopic = "missivant";
constexpr const char* kRaiseCommand = "raise";

// A later start asks the running instance to come to the front (command 32806).
class CInstanceConnection final : public wxConnection {
public:
    explicit CInstanceConnection(wxApp& app) : app_(app) {}
    bool OnExec(const wxString& topic, const wxString& data) override {
        if (topic != kInstanceTopic || data != kRaiseCommand) return false;
        app_.CallAfter([] {
            // The main frame when it still exists (it may be closing).
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* frame = dynamic_cast<CMainFrame*>(window); frame && !frame->IsBeingDeleted())
                    frame->RunCommand(res::ID_OPEN_FROM_TRAY);
            }
        });
        return true;
    }

private:
    wxApp& app_;
};

class CInstanceServer final : public wxServer {
public:
    explicit CInstanceServer(CMissivantApp& app) : app_(app) {}
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return topic == kInstanceTopic ? new CInstanceConnection(app_) : nullptr;
    }

private:
    CMissivantApp& app_;
};

}  // namespace

wxDEFINE_EVENT(EVT_MISSIVANT_DOUBLE_CLICK, CDoubleClickEvent);

CDoubleClickEvent::CDoubleClickEvent(wxEventType type, wxWindow* clicked)
    : wxEvent(0, type), clicked_(clicked) {}

CCountryListUpdater::CCountryListUpdater(Routine routine) : routine_(std::move(routine)) {
    if (!routine_) routine_ = [](CInternetSettings settings) { CountryListThreadProc(std::move(settings)); };
}

bool CCountryListUpdater::Start(CInternetSettings settings) {
    if (thread_.IsRunning()) return false;
    abort_.store(false);
    settings.abortRequested = [this] { return abort_.load(); };
    const bool started = thread_.StartThreadIfIdle(
        [this, settings = std::move(settings)]() mutable { routine_(std::move(settings)); });
    started_ = started_ || started;
    return started;
}

void CCountryListUpdater::Stop() {
    abort_.store(true);
    thread_.JoinThread();
}

int CMissivantApp::ForwardDoubleClick(wxWindow* target, wxEvent& event) {
    if (target && event.GetEventType() == wxEVT_LEFT_DCLICK) {
        auto* clicked = wxDynamicCast(event.GetEventObject(), wxWindow);
        wxQueueEvent(target->GetEventHandler(), new CDoubleClickEvent(EVT_MISSIVANT_DOUBLE_CLICK, clicked));
    }
    return -1;
}

int CMissivantApp::FilterEvent(wxEvent& event) {
    return ForwardDoubleClick(doubleClickTarget_.get(), event);
}

CMissivantApp::CMissivantApp() = default;

CMissivantApp::~CMissivantApp() = default;

wxRect CMissivantApp::MainWindowRect(const wxRect& area, int scalePercent) {
    int w = static_cast<int>(area.width * 0.85);
    int h = static_cast<int>(area.height * 0.85);
    if (scalePercent <= kCapScalePercent) {
        w = std::min(w, kMaxWidth);
        h = std::min(h, kMaxHeight);
    }
    const int x = area.x + static_cast<int>(area.width * 0.5 - w * 0.5);
    const int y = area.y + static_cast<int>(area.height * 0.5 - h * 0.5);
    return {x, y, w, h};
}

void CMissivantApp::PlaceMainWindow() {
    int index = wxDisplay::GetFromWindow(mainFrame_);
    if (index == wxNOT_FOUND) index = 0;
    const wxDisplay display(static_cast<unsigned>(index));
    const int scale = static_cast<int>(display.GetScaleFactor() * 100.0 + 0.5);
    GetServiceContext().SetScreenScale(scale);  // the pages ask the service for images of this scale
    mainFrame_->SetSize(MainWindowRect(display.GetClientArea(), scale));
}

bool CMissivantApp::IsAnotherInstanceRunning() {
    const std::string base = GetAppDataFolder();
    const std::string product = GetResourceLibrary().LoadString(res::IDS_PRODUCT_FOLDER);
    if (base.empty() || product.empty()) return false;
    const std::filesystem::path folder = std::filesystem::path(base) / product;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    instanceFolder_ = folder.string();
    instance_ = std::make_unique<wxSingleInstanceChecker>();
    if (!instance_->Create("missivant.lock", wxString::FromUTF8(instanceFolder_))) return false;
    if (!instance_->IsAnotherRunning()) return false;
    // The running instance comes to the front (when it listens).
    wxClient client;
    const wxString socket = wxString::FromUTF8((folder / kInstanceSocket).string());
    if (std::unique_ptr<wxConnectionBase> connection{
            client.MakeConnection("localhost", socket, kInstanceTopic)}) {
        connection->Execute(kRaiseCommand);
        connection->Disconnect();
    }
    return true;
}

void CMissivantApp::StartInstanceServer() {
    if (instanceFolder_.empty()) return;
    const std::filesystem::path socket = std::filesystem::path(instanceFolder_) / kInstanceSocket;
    std::error_code error;
    std::filesystem::remove(socket, error);  // left behind by an instance that did not end cleanly
    instanceServer_ = std::make_unique<CInstanceServer>(*this);
    if (!instanceServer_->Create(wxString::FromUTF8(socket.string()))) {
        instanceServer_.reset();
        return;
    }
    std::filesystem::permissions(
        socket, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
}

bool CMissivantApp::EndStart(int code) {
    endCode_ = code;
    if (mainFrame_) {
        mainFrame_->Destroy();  // the main loop ends once it is gone
        mainFrame_ = nullptr;
    } else {
        CallAfter([this] { ExitMainLoop(); });
    }
    return true;
}

bool CMissivantApp::OnInit() {
    // Before any thread or browser starts: the engine reads its drawing settings once.
    PrepareBrowserEngine();
    dispatcher_ = std::make_unique<WxDispatcher>();
    SetUiDispatcher(dispatcher_.get());
    SetProgressDisplay(&progress_);
    // Questions and notices with a check box show the kit's prompt dialog.
    boxes_ = std::make_unique<WxPromptBoxes>(ProductTitle());
    SetMessageBoxes(boxes_.get());
    GetServiceContext().SetSource(&serviceSource_);
    pump_ = std::make_unique<WxMessagePump>();
    SetMessagePump(pump_.get());
    onlineCheck_ = std::make_unique<GioOnlineCheck>();  // on this thread, whose main loop keeps it current
    SetOnlineCheck(onlineCheck_.get());
    SetDefaultAccountStore(&defaultAccount_);
    SetRichPageSeam(&richPageSeam_);
    SetProxyCredentialsPrompt(MakeWxProxyCredentialsPrompt());
    RegisterLinkedSourcePages();
    installed_ = true;

    // One instance per user: a second start leaves the first one alone.
    if (IsAnotherInstanceRunning()) return EndStart(0);
    StartInstanceServer();
    // Remembered passwords are kept by the desktop's Secret Service where one answers
    // (a profile's older ones move into it when it opens), else in its settings file.
    secretStore_ = ConnectSecretService();
    GetSettingsFile().SetSecretStore(secretStore_.get());

    const bool quit = QuitAfterStart();
    std::string error;
    {
        auto* splash = new CDlgSplash();
        splash->Show();
        splash->Update();
        const bool prepared = CStartup::PrepareProfiles(profiles_, error, [splash](const std::string& text) {
            splash->SetStatusText(wxString::FromUTF8(text));
            splash->Update();
        });
        splash->Destroy();
        if (!prepared) {
            MessageBoxes().Show(error, BoxIcon::Error);
            return EndStart(1);
        }
    }
    // The saved country list is brought up to date beside the rest of the start-up.
    // The automated start-up check talks to no service unless it names one (a local
    // simulator through MISSIVANT_SERVICE_URL).
    if (!quit || std::getenv("MISSIVANT_SERVICE_URL")) countryList_.Start(MakeInternetSettings());

    CFrameSession* frameSession = nullptr;
    mainFrame_ = CreateMainWindow(session_, &frameSession);  // hidden until the profile is chosen
    // The default place; opening a profile puts the frame where that profile kept it
    // before it shows.
    PlaceMainWindow();
    InstallUpdates();
    mainFrame_->GetStatusPanes().SetMessageText("");
    mainFrame_->GetStatusPanes().SetUserText("");
    mainFrame_->GetStatusPanes().SetCreditsText(nullptr);

    const CSignOnPlan plan = CStartup::PlanSignOn(profiles_, DefaultAccountStore().GetDefaultAccount());
    int index = plan.profileIndex;
    if (plan.kind == CSignOnPlan::Kind::End) {
        if (!plan.message.empty()) MessageBoxes().Show(plan.message, BoxIcon::Information);
        return EndStart(1);
    }
    CFrameWizardHost wizardHost(*frameSession);
    if (plan.kind == CSignOnPlan::Kind::NewProfileForm) {
        // No profile at all: the setup wizard makes one (or the start ends).
        CSetupWizardDlg wizard(mainFrame_, profiles_, &wizardHost);
        if (quit) {
            // Cancelled at once, without the question.
            wizard.SetQuietCancel(true);
            wxCommandEvent cancel(wxEVT_BUTTON, CSetupWizardDlg::IDC_FINISH);
            cancel.SetEventObject(&wizard);
            wxPostEvent(&wizard, cancel);
        }
        if (wizard.ShowModal() != wxID_OK) return EndStart(0);
        index = wizard.GetProfileIndex();
    } else if (plan.kind != CSignOnPlan::Kind::Silent) {
        CDlgSignOn dialog(mainFrame_, profiles_);
        dialog.SetWizardRunner([this, &wizardHost](wxWindow* parent, bool atAccountPage) {
            return RunSetupWizard(parent, profiles_, &wizardHost, true, atAccountPage);
        });
        if (plan.profileIndex >= 0) dialog.SetSelectedProfile(plan.profileIndex);
        if (quit) {
            // Cancelled as the user would (the dialog's own Cancel).
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            cancel.SetEventObject(&dialog);
            wxPostEvent(&dialog, cancel);
        }
        if (dialog.ShowModal() != wxID_OK) return EndStart(0);  // the user chose not to sign on
        index = dialog.GetSelectedProfile();
    }

    CStartup::ApplyFirstRunDefaults();
    CStartup::ChooseSelectedServer();
    const bool minimised = GetSettingsFile().GetInt(settings_keys::kMinimizeAtStartup) != 0;
    if (!profiles_.IsProfileOpen()) frameSession->OpenProfile(index, minimised);

    // Opened minimised, the frame is not shown yet: it is placed before it shows.
    if (!mainFrame_->IsShown()) frameSession->RestoreWindowPlacement();
    // The tray icon, before the window may hide into it; a desktop without a tray is
    // no failure (the window then iconises instead of hiding), only a tray that
    // refuses the icon is reported.
    if (!mainFrame_->CreateTrayIcon() && wxTaskBarIcon::IsAvailable())
        MessageBoxes().Show(FrameTexts::kTrayFailed, BoxIcon::Information);
    mainFrame_->ShowAtStartUp(minimised);
    // The Exit command after its question: the profile closes while the frame exists.
    if (quit) CallAfter([frameSession] { frameSession->Exit(); });
    return true;
}

int CMissivantApp::OnRun() {
    const int code = wxApp::OnRun();
    return endCode_ >= 0 ? endCode_ : code;
}

void CMissivantApp::InstallUpdates() {
    // Beside the profiles: <XDG data>/<product folder>/Updates.
    const std::string base = instanceFolder_.empty()
                                 ? std::filesystem::path(profiles_.GetProfilesRoot()).parent_path().string()
                                 : instanceFolder_;
    // No base: the update dialog refuses to download (it has nowhere private to put it).
    const std::string folder =
        base.empty() ? std::string() : (std::filesystem::path(base) / "Updates").string();
    updates_ = std::make_unique<CAppUpdates>(session_, folder, LoadUpdateSettings());
    updates_->SetOwner(mainFrame_);
    // The checker's boxes never reach a frame that is gone.
    mainFrame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == mainFrame_ && updates_) updates_->SetOwner(nullptr);
        event.Skip();
    });
    mainFrame_->GetAppCommands().SetHandler(res::ID_CHECK_FOR_UPDATES,
                                            [this] { updates_->OnCheckForUpdates(); });
}

int CMissivantApp::OnExit() {
    // The frame is gone: what is still open closes without windows.
    if (session_.IsOpen()) session_.CloseProfile();
    updates_.reset();  // its checks and reports end and are joined
    mainFrame_ = nullptr;
    doubleClickTarget_ = nullptr;
    countryList_.Stop();  // its transfer ends early; the UI dispatcher is still installed
    if (installed_) {
        GetServiceContext().SetSource(nullptr);
        progress_.Close();
        SetProgressDisplay(nullptr);
        SetMessageBoxes(nullptr);
        dispatcher_->SetClosing(true);
        SetUiDispatcher(nullptr);
        SetOnlineCheck(nullptr);
        SetMessagePump(nullptr);
        SetDefaultAccountStore(nullptr);
        SetRichPageSeam(nullptr);
        SetProxyCredentialsPrompt({});
    }
    if (instanceServer_) {
        instanceServer_.reset();
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(instanceFolder_) / kInstanceSocket, error);
    }
    instance_.reset();
    GetSettingsFile().SetSecretStore(nullptr);
    secretStore_.reset();
    CResourceLibrary::Free();
    return wxApp::OnExit();
}

}  // namespace missivant
