/*
 * Puts one conversation on screen and turns the user's input into calls on its logic, its view and
 * the main window's hooks. A factory makes the object and CreateWindow then builds the controls,
 * which must exist before a filter, a colour or an item is set. Sending goes from the editor
 * through the logic, with the registry passed along, and the editor is emptied only when the logic
 * reports the text as sent. Closing takes a round trip: the close event goes to the registry,
 * which answers with DestroyWindow, and a flag keeps that second step from starting the first
 * again.
 */
#include "compose/ui/ConversationViewDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <optional>

#include "compose/ui/RichEditCtrlEx.h"
#include "kit/ui/ViewConversation.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// One toolbar command. The prompt serves twice, as the tool's short help and as the text for the
// status bar while the pointer is over the tool.
struct ToolInfo {
    int id;
    const char* art;
    const char* prompt;
    wxItemKind kind;
};

// BuildControls makes the tools in this order, and its hover handler searches the same table by
// id. A new entry also needs a case in the wxEVT_TOOL switch there, or its click is just skipped.
const ToolInfo kTools[] = {
    {CConversationViewDlg::ID_SHOW_OUTGOING, wxART_GO_FORWARD, "Show outgoing messages ", wxITEM_NORMAL},
    {CConversationViewDlg::ID_SHOW_INCOMING, wxART_GO_BACK, "Show incoming messages", wxITEM_NORMAL},
    {CConversationViewDlg::ID_SHOW_BOTH, wxART_LIST_VIEW, "Show both incoming and outgoing messages",
     wxITEM_NORMAL},
    {CConversationViewDlg::ID_TOGGLE_SOUND, wxART_TIP, "Toggle incoming message sound alerts on and off",
     wxITEM_CHECK},
};

}  // namespace

// Only stores its arguments. The window itself is made by CreateWindow, which can report failure
// where a constructor could not, and until then all the control pointers are null.
CConversationViewDlg::CConversationViewDlg(CConversationWindows& registry, ConversationServices services,
                                           ConversationWindowHooks hooks)
    : registry_(registry), logic_(std::move(services)), hooks_(std::move(hooks)) {}

bool CConversationViewDlg::CreateWindow() {
    // No parent: a top-level window with its own task-bar button.
    if (!Create(nullptr, wxID_ANY, "Conversation", wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX))
        return false;
    // The controls are children of the dialog, so this can run only after Create has succeeded.
    BuildControls();
    if (view_ == nullptr) return false;
    return true;
}

void CConversationViewDlg::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    toolbar_ =
        new wxToolBar(this, IDR_TOOLBAR, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    toolbar_->SetToolBitmapSize(wxSize(16, 15));
    for (const ToolInfo& tool : kTools)
        toolbar_->AddTool(tool.id, wxString(),
                          wxArtProvider::GetBitmapBundle(tool.art, wxART_TOOLBAR, wxSize(16, 16)),
                          wxString::FromUTF8(tool.prompt), tool.kind);
    toolbar_->Realize();
    // The setting is stored as a negative: 0 means the sound plays, so the button is shown pressed
    // for 0 and released for any other value.
    toolbar_->ToggleTool(ID_TOGGLE_SOUND,
                         GetSettingsFile().GetInt(settings_keys::kDontPlayInboxConversationSound) == 0);
    top->Add(toolbar_, 0, wxEXPAND);

    view_ = new CViewConversation(this, IDC_VIEW_FRAME);
    view_->SetMinSize(FromDIP(wxSize(330, 310)));
    // The view's status texts take the same road as the toolbar prompts. The hook is tested at
    // each call because the main window may leave it empty.
    view_->SetStatusSink([this](const std::string& text) {
        if (hooks_.statusMessage) hooks_.statusMessage(text);
    });
    top->Add(view_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(7));
    // This text is in place when SetSizerAndFit measures the window; UpdateCounter replaces it at
    // the end of this method.
    counter_ = new wxStaticText(this, IDC_COUNTER, "160 characters remaining");
    top->Add(counter_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(7));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    editor_ = new CRichEditCtrlEx(this, IDC_EDITOR);
    editor_->SetMinSize(FromDIP(wxSize(240, 52)));
    bottom->Add(editor_, 1, wxEXPAND | wxRIGHT, FromDIP(7));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    send_ = new wxButton(this, IDC_SEND, "&Send");
    send_->SetDefault();
    buttons->Add(send_, 0, wxEXPAND | wxBOTTOM, FromDIP(3));
    buttons->Add(new wxButton(this, IDC_CHECK_INBOX, "Check Inbox"), 0, wxEXPAND);
    bottom->Add(buttons, 0, wxALIGN_BOTTOM);
    top->Add(bottom, 0, wxEXPAND | wxALL, FromDIP(7));
    SetSizerAndFit(top);

    // The hook sees a key before the focused control does, so Escape and Return work wherever the
    // focus is in the window.
    Bind(wxEVT_CHAR_HOOK, &CConversationViewDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CConversationViewDlg::OnCloseWindow, this);
    editor_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateCounter(); });
    editor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnSend(); });
    send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSend(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (hooks_.checkInbox) hooks_.checkInbox();
        },
        IDC_CHECK_INBOX);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_OK);
    toolbar_->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
        switch (event.GetId()) {
            case ID_SHOW_OUTGOING:
                view_->OnShowOutgoing();
                break;
            case ID_SHOW_INCOMING:
                view_->OnShowIncoming();
                break;
            case ID_SHOW_BOTH:
                view_->OnShowBoth();
                break;
            case ID_TOGGLE_SOUND:
                OnToggleSound();
                break;
            default:
                event.Skip();
        }
    });
    // For this event GetSelection holds the id of the tool under the pointer, or -1 when the
    // pointer has left it. No entry has the id -1, so the prompt stays empty and the message pane
    // is cleared.
    toolbar_->Bind(wxEVT_TOOL_ENTER, [this](wxCommandEvent& event) {
        std::string prompt;
        for (const ToolInfo& tool : kTools)
            if (tool.id == event.GetSelection()) prompt = tool.prompt;
        if (hooks_.statusMessage) hooks_.statusMessage(prompt);
    });
    UpdateCounter();
}

// The logic takes the filter first, as it supplies the title. The messages are loaded only when
// both boxes are there; with either one missing the title changes and the view keeps what it had.
void CConversationViewDlg::SetFilter(const CConversationFilter& filter) {
    SetTitle(wxString::FromUTF8(logic_.SetFilter(filter)));
    const ConversationServices& services = logic_.GetServices();
    if (services.sentbox != nullptr && services.inbox != nullptr)
        view_->LoadConversation(*services.sentbox, *services.inbox, GetMessagesFolder(services.dataFolder),
                                static_cast<std::int32_t>(filter.contactId), {}, filter.inboxMessageId);
}

void CConversationViewDlg::SetBackgroundColor(const ConvColour& colour) {
    view_->SetBackground(wxColour(colour.r, colour.g, colour.b));
}

// Scroll counts in scroll units while the virtual height is in pixels, so the value lies at or
// beyond the last unit and the view stops at its end, on the newest part.
void CConversationViewDlg::ShowWindow() {
    Show();
    view_->Refresh();
    view_->Scroll(0, view_->GetVirtualSize().y);
}

// Adds the item and scrolls down to it. The pixel height is turned into scroll units: with a
// height of 1200 and 10 pixels a unit, the target is 120. The -1 leaves the horizontal position
// alone, and a rate of 0, which means no vertical scrolling, is tested first because it would be a
// division by zero.
void CConversationViewDlg::AppendItem(const CConversationItem& item) {
    view_->AddItem(item.ToEntry());
    int rateX = 0, rateY = 0;
    view_->GetScrollPixelsPerUnit(&rateX, &rateY);
    if (rateY > 0) view_->Scroll(-1, view_->GetVirtualSize().y / rateY);
}

// False means the layout changed no entry for this id; the view is then not repainted, and the
// caller can tell that the status did not land here.
bool CConversationViewDlg::SetItemStatus(std::int32_t messageId, int status) {
    if (!view_->GetLayout().UpdateFirstStatus(messageId, status)) return false;
    view_->Refresh();
    return true;
}

void CConversationViewDlg::DestroyWindow() {
    // Set before Destroy, which may delete the window only later; a close event arriving in
    // between is then ignored instead of going to the registry a second time.
    destroying_ = true;
    Destroy();
}

void CConversationViewDlg::UpdateCounter() {
    counter_->SetLabel(wxString::FromUTF8(CConversationLogic::CounterText(editor_->GetUnicodeText())));
}

// Any outcome but Sent leaves the text in the editor, so the user can correct it or try again. The
// focus returns to the editor either way, ready for the next message, and the counter is brought
// in line with what the editor now holds.
void CConversationViewDlg::OnSend() {
    wxBusyCursor wait;
    const CConversationLogic::Outcome outcome = logic_.Send(editor_->GetUnicodeText(), &registry_);
    if (outcome == CConversationLogic::Outcome::Sent) editor_->SetUnicodeText(std::u16string());
    editor_->SetFocus();
    UpdateCounter();
}

// The button is set from the stored value and not from its own state, so the two agree even when
// this is called without a click. With 1 stored (sound off) the button goes down and 0 is written;
// with 0 stored it comes up and 1 is written.
void CConversationViewDlg::OnToggleSound() {
    CSettingsFile& settings = GetSettingsFile();
    const int value = settings.GetInt(settings_keys::kDontPlayInboxConversationSound);
    toolbar_->ToggleTool(ID_TOGGLE_SOUND, value != 0);
    settings.SetInt(settings_keys::kDontPlayInboxConversationSound, value != 0 ? 0 : 1);
}

void CConversationViewDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        Close();
        return;
    }
    // Return on the Check Inbox button is left to that button, which would otherwise send the
    // message instead of being pressed. Return with a modifier key also goes on to the focused
    // control.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
        FindFocus() != FindWindow(IDC_CHECK_INBOX)) {
        OnSend();
        return;
    }
    event.Skip();
}

// The event is not skipped, so the dialog's own close handling does not run and the registry alone
// decides when the window goes. Nothing here may touch a member after the registry's call.
void CConversationViewDlg::OnCloseWindow(wxCloseEvent&) {
    if (destroying_) return;
    // The registry removes and destroys the window.
    registry_.Close(this);
}

// The services are asked for each time a window is made, not once here, so a window gets those of
// the profile open at that moment. The factory returns nullptr when there are none or when the
// window cannot be made, so its caller has to test for that.
CConversationWindows::WindowFactory MakeConversationWindowFactory(
    std::function<std::optional<ConversationServices>()> services, ConversationWindowHooks hooks) {
    return [services = std::move(services), hooks = std::move(hooks)](CConversationWindows& registry,
                                                                      wxWindow*) -> IConversationWindow* {
        std::optional<ConversationServices> open;
        if (services) open = services();
        if (!open) return nullptr;
        auto* window = new CConversationViewDlg(registry, *open, hooks);
        if (!window->CreateWindow()) {
            // The pointer has not been handed out yet, so the half-made window is deleted here;
            // once returned, it ends through DestroyWindow.
            delete window;
            return nullptr;
        }
        return window;
    };
}

}  // namespace missivant
