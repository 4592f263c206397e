// CMainFrame: the program's one main window. From top to bottom: a slim strip
// with the File drop-down, the quick-access buttons and About; the ribbon "The
// Ribbon" (five pages read from CCommandTable, the fifth shown only when signed
// out); the outer splitter (navigation | inner splitter: list row above content
// row); the status bar with CMainStatusPanes. It owns the event list, the
// receive schedule, the compose-window counters, the static message window
// slot, the tip window, the popup notifier and the tray icon.
//
// The strip's quick-access buttons are the user's choice (Customize, or a right
// click on the strip). Every command id is dispatched here: the active view first, then the frame's
// handlers, then the application's (CAppCommands). A command whose window is
// not built yet shows "%s is not available yet." through MessageBoxes().
// SetCommandHandler replaces the handler of any id as those windows arrive.
// UI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/CommandTable.h"
#include "shell/EventManager.h"
#include "shell/RunPattern.h"
#include "shell/ui/AppCommands.h"
#include "shell/ui/MainStatusPanes.h"
#include "shell/ui/MainViewSlots.h"

class wxMenu;
class wxNotificationMessage;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxRibbonButtonBarEvent;
class wxTaskBarIcon;
class wxTipWindow;
class wxToolBar;
class wxHyperlinkCtrl;

namespace missivant {

class CXTSplitterWndEx2;
class CXTPPopupControlEx;

// The frame's one "please wait" window (CDlgStaticMessage) as the frame sees it.
class IStaticMessageWindow {
public:
    virtual ~IStaticMessageWindow() = default;
    virtual void SetMessageText(const wxString& text) = 0;
    // Stops the window's timer and destroys the window.
    virtual void CloseWindow() = 0;
};

// What the frame asks of parts built elsewhere. Each may stay empty.
struct CMainFrameHooks {
    std::function<void()> showHomePage;       // view 15, the home page
    std::function<void()> showLoggedOutPage;  // view 15 with the signed-out page
    std::function<void()> openInbox;          // the popup's link: Inbox caption, view 1, count 0
    // Opens a link or a folder; false when the desktop could not. Default: the desktop's browser.
    std::function<bool(const std::string& url)> openUrl;
    std::function<void(int menuId, wxMenu& menu)> popupMenu;  // default: at the mouse, over the frame
    std::function<std::unique_ptr<IStaticMessageWindow>(wxWindow* parent)> createStaticMessage;
};

// What the application ties to the frame's life (the open profile's windows and
// timer): destroyed first when the frame goes, while every child still exists.
class IFrameAttachment {
public:
    virtual ~IFrameAttachment() = default;
};

class CMainFrame : public wxFrame, public IMainViewSlots {
public:
    static constexpr int kNavigationWidth = 200;
    static constexpr int kNavigationMin = 100;
    static constexpr int kInnerColumnMin = 50;
    static constexpr int kListHeight = 200;
    static constexpr int kRowMin = 50;
    static constexpr const char* kRibbonName = "The Ribbon";
    static constexpr int kTipShowMs = 2000;

    CMainFrame();
    ~CMainFrame() override;

    // Where a command ended (for the window tests and diagnostics).
    enum class Dispatched { Nothing, View, Frame, App, Unavailable, Placeholder, Custom };
    struct LastCommand {
        int id = 0;
        Dispatched where = Dispatched::Nothing;
    };
    const LastCommand& GetLastCommand() const { return last_; }

    // Replaces the handler of a command (and enables it).
    void SetCommandHandler(int id, std::function<void()> handler);
    // Decides the enabled and checked state of a command with a replaced handler
    // (default: enabled).
    void SetCommandState(int id, std::function<void(wxUpdateUIEvent& event)> state);
    // The handler and state set for a command (empty when none), so that a handler set
    // later can pass on the cases it does not handle.
    std::function<void()> GetCommandHandler(int id) const;
    std::function<void(wxUpdateUIEvent& event)> GetCommandState(int id) const;
    // Ties `attachment` to the frame (a second one replaces the first).
    void Attach(std::unique_ptr<IFrameAttachment> attachment) { attachment_ = std::move(attachment); }
    IFrameAttachment* GetAttachment() const { return attachment_.get(); }
    // Runs a command as if it was chosen (through the whole route).
    void RunCommand(int id);

    CMainFrameHooks& Hooks() { return hooks_; }
    // Pops `menu` (the menu `menuId`) up at the mouse, or hands it to the popup hook.
    void PopupFrameMenu(int menuId, wxMenu& menu);
    IMainViewSlots& GetViewSlots() { return *this; }
    CAppCommands& GetAppCommands() { return app_; }

    // The quick-access bar's commands, left to right (after the File button).
    void SetQuickAccessCommands(const std::vector<int>& commands);
    const std::vector<int>& GetQuickAccessCommands() const { return quickAccess_; }
    // Customize (35001): the dialog; after OK the bar takes its commands at once and
    // the sink keeps them (the frame session's settings).
    void SetQuickAccessSink(std::function<void(const std::vector<int>&)> sink) {
        quickAccessSink_ = std::move(sink);
    }

    // The two ribbon layouts.
    void ShowLoggedInLayout();
    void ShowLoggedOutLayout();
    bool IsLoggedInLayout() const { return loggedIn_; }
    // The menu the File button drops: 1 signed in, 27037 signed out.
    int GetFileMenuId() const { return fileMenuId_; }
    int GetNavigationWidth() const;

    // The tray icon: false without a tray (no box is shown then) or when the icon
    // cannot be added.
    bool CreateTrayIcon();
    bool HasTrayIcon() const { return tray_ != nullptr; }
    // Tool tip and image of the tray icon (the Inbox view puts them back).
    void SetTrayToolTip(const std::string& text, bool newMessages);

    void ShowTip(const wxString& title, const wxString& text);
    void ShowStaticMessage(const wxString& text, wxWindow* parent = nullptr);
    void CloseStaticMessage();
    bool IsStaticMessageShown() const;

    // The popup notifier (made once, hidden until a notice).
    CXTPPopupControlEx& GetNotifier();
    void ShowNotifier(const wxString& text);

    CMainStatusPanes& GetStatusPanes() { return panes_; }
    CEventManager& GetEventManager() { return events_; }
    CRunPattern& GetRunPattern() { return schedule_; }
    wxRibbonBar* GetRibbon() const { return ribbon_; }
    CXTSplitterWndEx2* GetOuterSplitter() const { return outer_; }
    CXTSplitterWndEx2* GetInnerSplitter() const { return inner_; }
    wxToolBar* GetFileStrip() const { return strip_; }
    wxHyperlinkCtrl* GetQuickLink(int index) const { return links_[index]; }

    // Compose bookkeeping: a window that opens takes the next number ("Message
    // %d"); a window that closes gives its place back.
    int ComposeWindowOpened();
    void ComposeWindowClosed();
    int GetComposeWindowsOpened() const { return composeOpened_; }
    int GetOpenComposeWindows() const { return composeOpen_; }
    // The current compose window of each kind (null when none is open): set by whoever
    // opens one, cleared by the window as it closes.
    enum class ComposeKind { Extended, Personalized, ReplyLink, ReplyLink2 };
    void SetComposeWindow(ComposeKind kind, wxWindow* window) { compose_[static_cast<int>(kind)] = window; }
    wxWindow* GetComposeWindow(ComposeKind kind) const { return compose_[static_cast<int>(kind)]; }
    bool IsPreviewPaneShown() const { return previewPane_; }

    // The window's first showing: hidden to the tray (iconised where there is no
    // tray) when `minimised`, else shown in front.
    void ShowAtStartUp(bool minimised);
    // Closes the window for the Exit command (the close box only hides it).
    void CloseForExit();

    // IMainViewSlots.
    wxWindow* GetNavigationParent() override;
    wxWindow* GetRowParent() override;
    wxWindow* SetNavigationWindow(wxWindow* window) override;
    wxWindow* SetListWindow(wxWindow* window) override;
    wxWindow* SetContentWindow(wxWindow* window) override;
    wxWindow* GetListWindow() const override;
    wxWindow* GetContentWindow() const override;
    void ShowContentRow(bool show) override;
    bool IsContentRowShown() const override;
    void SetActiveView(wxWindow* view) override;
    void SetCurrentViewId(int viewId) override { currentViewId_ = viewId; }

protected:
    bool TryBefore(wxEvent& event) override;
    // The frame's status bar is a CMainStatusBar.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;

private:
    void BuildStrip();
    bool BuildRibbon();
    void BuildClientArea();
    void BuildAccelerators();
    void BindFrameHandlers();
    void ShowRibbonPages(bool loggedIn);

    void OnMenu(wxCommandEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);
    void OnRibbonClick(wxRibbonButtonBarEvent& event);
    void OnRibbonDropdown(wxRibbonButtonBarEvent& event);
    void OnClose(wxCloseEvent& event);
    bool RouteToView(wxEvent& event);
    bool RouteToFocusedText(wxEvent& event);
    // The state of command `id` as the frame decides it (views, handlers, states).
    bool IsCommandEnabled(int id);
    // A split ribbon button (button and drop-down) stays enabled while its own
    // command or an item of its menu is enabled: its menu is always reachable.
    bool UpdateSplitButton(wxUpdateUIEvent& event);
    wxWindow* ActiveView() const;

    void Unavailable(int id);
    void OnMinimizeToTray();
    void OnOpenFromTray();
    void OnTogglePreviewPane();
    void OnFileButton();
    void OnCustomize();
    void ShowPaneMenu(int command);
    void ShowMenu(int menuId);
    bool OpenUrl(const std::string& url);
    void ExploreFolder(const std::string& folder);
    void FocusNextPane(bool forward);

    std::map<int, std::function<void()>> frameHandlers_;
    std::map<int, std::function<void()>> customHandlers_;
    std::map<int, std::function<void(wxUpdateUIEvent&)>> customStates_;
    std::unique_ptr<IFrameAttachment> attachment_;
    CMainFrameHooks hooks_;
    CAppCommands app_;
    LastCommand last_;

    wxToolBar* strip_ = nullptr;
    std::vector<int> quickAccess_;
    std::function<void(const std::vector<int>&)> quickAccessSink_;
    wxRibbonBar* ribbon_ = nullptr;
    wxHyperlinkCtrl* links_[3] = {nullptr, nullptr, nullptr};
    std::set<std::pair<const wxWindow*, int>> splitButtons_;  // (button bar, command) of each split button
    CXTSplitterWndEx2* outer_ = nullptr;
    CXTSplitterWndEx2* inner_ = nullptr;
    wxWindow* activeView_ = nullptr;
    int currentViewId_ = 0;

    CMainStatusPanes panes_;
    CEventManager events_;
    CRunPattern schedule_;

    wxTaskBarIcon* tray_ = nullptr;
    std::unique_ptr<wxNotificationMessage> trayTip_;  // the first hides' tip
    wxTipWindow* tip_ = nullptr;
    wxTimer tipTimer_;
    CXTPPopupControlEx* notifier_ = nullptr;

    std::recursive_mutex frameLock_;  // guards the static message window
    std::unique_ptr<IStaticMessageWindow> staticMessage_;

    wxWindow* compose_[4] = {nullptr, nullptr, nullptr, nullptr};
    int composeOpened_ = 0;
    int composeOpen_ = 0;
    bool previewPane_ = true;
    bool loggedIn_ = true;
    int fileMenuId_ = 0;
    bool exiting_ = false;
    bool inViewRoute_ = false;
};

}  // namespace missivant
