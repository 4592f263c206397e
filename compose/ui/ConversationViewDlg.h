// CConversationViewDlg: the window of one conversation, a modeless resizable
// top-level dialog "Conversation with ..." with its own task-bar button: the
// conversation view above, a toolbar that filters it by direction and switches
// the sound of incoming messages, and below an editor whose text Return (or
// "&Send") sends to the contact; "Check Inbox" runs the main window's
// Send/Receive and Escape closes. Its decisions are CConversationLogic's; the
// registry (CConversationWindows) opens, feeds and closes it. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>

#include "compose/ConversationLogic.h"

class wxButton;
class wxStaticText;
class wxToolBar;

namespace missivant {

class CRichEditCtrlEx;
class CViewConversation;

// What a conversation window asks of the main window.
struct ConversationWindowHooks {
    std::function<void()> checkInbox;                       // the main window's Send/Receive
    std::function<void(const std::string&)> statusMessage;  // its status-bar message pane
};

class CConversationViewDlg : public wxDialog, public IConversationWindow {
public:
    enum {
        IDC_VIEW_FRAME = 405,
        IDC_COUNTER = 1851,
        IDC_EDITOR = 406,
        IDC_SEND = 1862,
        IDC_CHECK_INBOX = 407,
        IDR_TOOLBAR = 27036,
        ID_TOGGLE_SOUND = 33100,
        ID_SHOW_OUTGOING = 33101,
        ID_SHOW_INCOMING = 33102,
        ID_SHOW_BOTH = 33104,
    };

    CConversationViewDlg(CConversationWindows& registry, ConversationServices services,
                         ConversationWindowHooks hooks);

    // Creates the window (hidden); false when it or its view cannot be made.
    bool CreateWindow();

    // IConversationWindow.
    void SetFilter(const CConversationFilter& filter) override;
    void SetBackgroundColor(const ConvColour& colour) override;
    void ShowWindow() override;
    std::uint32_t GetContactId() const override { return logic_.GetContactId(); }
    void AppendItem(const CConversationItem& item) override;
    bool SetItemStatus(std::int32_t messageId, int status) override;
    void DestroyWindow() override;

    void UpdateCounter();
    void OnSend();
    void OnToggleSound();

    CConversationLogic& GetLogic() { return logic_; }
    CViewConversation* GetView() const { return view_; }
    CRichEditCtrlEx* GetEditor() const { return editor_; }
    wxStaticText* GetCounter() const { return counter_; }
    wxToolBar* GetToolBar() const { return toolbar_; }

private:
    void BuildControls();
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CConversationWindows& registry_;
    CConversationLogic logic_;
    ConversationWindowHooks hooks_;
    wxToolBar* toolbar_ = nullptr;
    CViewConversation* view_ = nullptr;
    wxStaticText* counter_ = nullptr;
    CRichEditCtrlEx* editor_ = nullptr;
    wxButton* send_ = nullptr;
    bool destroying_ = false;
};

// The registry's factory of conversation windows while a profile is open
// (`services` answers nothing otherwise).
CConversationWindows::WindowFactory MakeConversationWindowFactory(
    std::function<std::optional<ConversationServices>()> services, ConversationWindowHooks hooks);

}  // namespace missivant
