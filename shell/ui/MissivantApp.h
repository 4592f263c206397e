// The application object: installs the UI dispatcher, the progress display, the
// message pump and the on-line check; finds the profiles, signs the user on
// (silently or through the log-in dialog), opens the profile and shows the main
// frame. It owns the profile manager and the profile session; the frame's
// CFrameSession ties them to the windows. One instance per user: a second
// start ends at once.
#pragma once

#include <wx/app.h>
#include <wx/event.h>
#include <wx/ipc.h>  // wxServer is a macro naming the platform's server class
#include <wx/weakref.h>
#include <wx/window.h>

#include <atomic>
#include <functional>
#include <memory>

#include "account/ProfileManager.h"
#include "account/ui/WxDefaultAccountStore.h"
#include "gateway/HttpClient.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/ThreadManager.h"
#include "platform/GioOnlineCheck.h"
#include "platform/ui/WxDispatcher.h"
#include "platform/ui/WxMessageBoxes.h"
#include "richpages/RichPageSeamImpl.h"
#include "shell/ProfileSession.h"
#include "kit/ui/ProgressDisplay.h"
#include "kit/ui/WxPumpMessages.h"
#include "storage/SecretStore.h"

class wxSingleInstanceChecker;

namespace missivant {

class CMainFrame;
class CFrameSession;
class CAppUpdates;

// The notice a double-click target gets (posted, after the click was handled) when
// the left button is double-clicked in any window of the program. It carries the
// window that was clicked, or null when that window is gone by then.
class CDoubleClickEvent final : public wxEvent {
public:
    CDoubleClickEvent(wxEventType type = wxEVT_NULL, wxWindow* clicked = nullptr);
    wxEvent* Clone() const override { return new CDoubleClickEvent(*this); }
    wxWindow* GetClickedWindow() const { return clicked_.get(); }

private:
    wxWeakRef<wxWindow> clicked_;
};
wxDECLARE_EVENT(EVT_MISSIVANT_DOUBLE_CLICK, CDoubleClickEvent);

// The country-list thread: started once at start-up with a copy of the connection
// settings, never waited for while the program starts; at exit its transfer is
// asked to end and the thread is joined (Stop), so it never outlives the program.
class CCountryListUpdater {
public:
    using Routine = std::function<void(CInternetSettings)>;
    // `routine` does the work (by default CountryListThreadProc).
    explicit CCountryListUpdater(Routine routine = {});
    ~CCountryListUpdater() { Stop(); }

    // Starts the thread; false when it could not be started (or already runs).
    bool Start(CInternetSettings settings);
    // Asks the running transfer to end and joins the thread. Harmless when none runs.
    void Stop();
    bool IsRunning() const { return thread_.IsRunning(); }
    bool WasStarted() const { return started_; }

private:
    Routine routine_;
    std::atomic<bool> abort_{false};
    bool started_ = false;
    CThreadManager thread_;  // last: joined before the members above go
};

class CMissivantApp : public wxApp {
public:
    // Main-window placement: 85 % of the display's work area, at most this size
    // while the display's scale is 125 % or less.
    static constexpr int kMaxWidth = 1150;
    static constexpr int kMaxHeight = 790;
    static constexpr int kCapScalePercent = 125;

    CMissivantApp();
    ~CMissivantApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return mainFrame_; }
    CProfileManager& GetProfiles() { return profiles_; }
    CProfileSession& GetSession() { return session_; }

    // The frame's size and position on a display whose work area is `area` at
    // `scalePercent` (centred in the area).
    static wxRect MainWindowRect(const wxRect& area, int scalePercent);

    // The window told of left-button double clicks (EVT_MISSIVANT_DOUBLE_CLICK);
    // null clears it. A target that is destroyed clears itself.
    void SetDoubleClickTarget(wxWindow* target) { doubleClickTarget_ = target; }
    wxWindow* GetDoubleClickTarget() const { return doubleClickTarget_.get(); }
    int FilterEvent(wxEvent& event) override;
    // The filter's work: when `target` is set and `event` is a left-button double
    // click on a window, posts the target the notice. Returns -1 (the event goes on).
    static int ForwardDoubleClick(wxWindow* target, wxEvent& event);

    CCountryListUpdater& GetCountryListUpdater() { return countryList_; }

private:
    // Sizes and centres the main window on its display (where it first shows unless
    // the profile kept a place of its own).
    void PlaceMainWindow();
    // The update checker, its command and its owner (the main frame).
    void InstallUpdates();
    // Ends the start-up: the frame goes and the program leaves with `code`.
    bool EndStart(int code);
    // True when another instance of this user runs (it is then asked to come to the front).
    bool IsAnotherInstanceRunning();
    // Listens for later starts, which bring this instance's window to the front.
    void StartInstanceServer();

    std::unique_ptr<WxDispatcher> dispatcher_;
    ProfileServiceContextSource serviceSource_;  // the service context reads settings and resources here
    CProgressDisplay progress_;                  // the one progress display, installed for the engine
    std::unique_ptr<WxMessageBoxes> boxes_;
    std::unique_ptr<WxMessagePump> pump_;
    std::unique_ptr<GioOnlineCheck> onlineCheck_;
    std::unique_ptr<wxSingleInstanceChecker> instance_;
    std::unique_ptr<wxServer> instanceServer_;
    std::unique_ptr<ISecretStore> secretStore_;  // the Secret Service, where one answers
    std::string instanceFolder_;  // <XDG data>/<product folder>
    CWxDefaultAccountStore defaultAccount_;
    CRichPageSeam richPageSeam_;  // what compose's row road needs of rich pages
    CProfileManager profiles_;
    CProfileSession session_{profiles_};
    CCountryListUpdater countryList_;
    std::unique_ptr<CAppUpdates> updates_;  // after the session: goes before it
    wxWeakRef<wxWindow> doubleClickTarget_;
    CMainFrame* mainFrame_ = nullptr;
    int endCode_ = -1;  // set when the start-up ended without the main window
    bool installed_ = false;
};

}  // namespace missivant
