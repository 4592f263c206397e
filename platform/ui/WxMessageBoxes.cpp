/*
 * Shows the engine's messages and questions as modal wx dialogs and turns the wx results into
 * BoxAnswer values. Each call picks its title and hands a lambda that builds and runs the dialog
 * to OnUiThread, which runs it directly or sends it to the UI thread and waits for the result. The
 * owner window is looked up inside that lambda, because wx windows may only be touched on the UI
 * thread.
 */
#include "platform/ui/WxMessageBoxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/toplevel.h>

#include "platform/Dispatcher.h"
#include "platform/ui/WxText.h"

namespace missivant {
namespace {

// Shown and taking input: a disabled window lies behind the one that disabled it.
bool CanOwnBox(const wxWindow* window) {
    return window != nullptr && window->IsShown() && !window->IsBeingDeleted() && window->IsEnabled();
}

// The last shown top-level window that takes input and, with `activeOnly`, is active.
wxWindow* LastOwnerWindow(bool activeOnly) {
    // Walks the list from its end, so among several suitable windows the one added last wins.
    // CanOwnBox also accepts the null that a failed cast gives.
    for (auto node = wxTopLevelWindows.GetLast(); node != nullptr; node = node->GetPrevious()) {
        auto* window = dynamic_cast<wxTopLevelWindow*>(node->GetData());
        if (CanOwnBox(window) && (!activeOnly || window->IsActive())) return window;
    }
    return nullptr;
}

}  // namespace

// Tries owners from the most to the least specific: the window that holds the focus, the active
// window, the application's main window, then any open window that takes input.
wxWindow* BoxOwnerFor(wxWindow* focus) {
    if (wxWindow* top = focus != nullptr ? wxGetTopLevelParent(focus) : nullptr; CanOwnBox(top)) return top;
    if (wxWindow* active = LastOwnerWindow(true)) return active;
    // A window that took the activation (a progress display) may have gone meanwhile.
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // Null is returned as it is, which gives the box no owner. A main window that is hidden or
    // disabled goes on to the search below.
    if (main == nullptr || CanOwnBox(main)) return main;
    wxWindow* open = LastOwnerWindow(false);
    // With no better window the main one is used although it cannot take input now.
    return open != nullptr ? open : main;
}

wxWindow* BoxOwner() {
    return BoxOwnerFor(wxWindow::FindFocus());
}

long WxMessageBoxes::IconStyle(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return wxICON_INFORMATION;
        case BoxIcon::Warning:
            return wxICON_WARNING;
        case BoxIcon::Error:
            return wxICON_ERROR;
        case BoxIcon::Question:
            return wxICON_QUESTION;
        case BoxIcon::None:
            break;
    }
    return wxICON_NONE;
}

// Whatever is not Yes, No or OK counts as Cancel, including a dialog closed without a button.
BoxAnswer WxMessageBoxes::AnswerOf(int wxResult) {
    switch (wxResult) {
        case wxID_YES:
            return BoxAnswer::Yes;
        case wxID_NO:
            return BoxAnswer::No;
        case wxID_OK:
            return BoxAnswer::Ok;
        default:
            return BoxAnswer::Cancel;
    }
}

std::string WxMessageBoxes::CaptionOr(const std::string& caption) const {
    return caption.empty() ? productTitle_ : caption;
}

// `cancelled` is the answer when the box could not be run on the UI thread; each caller passes the
// one that suits its question.
BoxAnswer WxMessageBoxes::OnUiThread(const std::function<int()>& box, BoxAnswer cancelled) {
    IUiDispatcher* dispatcher = GetUiDispatcher();
    // Without a dispatcher the caller is taken to be on the UI thread already. On that thread the
    // box must run directly, as there is no other thread to wait for.
    if (dispatcher == nullptr || dispatcher->IsUiThread()) return AnswerOf(box());
    int result = wxID_CANCEL;
    // The lambda writes to this stack frame by reference, so this relies on SendToUi returning
    // true only after the box has run.
    if (!SendToUi([&] { result = box(); })) return cancelled;
    return AnswerOf(result);
}

void WxMessageBoxes::Show(const std::string& text, BoxIcon icon, const std::string& caption) {
    const std::string title = CaptionOr(caption);
    // The answer is ignored, since a plain message has only an OK button.
    OnUiThread(
        [&] {
            wxMessageDialog dlg(BoxOwner(), Wx(text), Wx(title), wxOK | IconStyle(icon));
            return dlg.ShowModal();
        },
        BoxAnswer::Ok);
}

BoxAnswer WxMessageBoxes::AskYesNo(const std::string& text, bool yesDefault, const std::string& caption) {
    const std::string title = CaptionOr(caption);
    // If the question cannot be shown the answer is No, whatever `yesDefault` says; that flag only
    // picks the button preselected in the dialog.
    return OnUiThread(
        [&] {
            wxMessageDialog dlg(BoxOwner(), Wx(text), Wx(title),
                                wxYES_NO | wxICON_QUESTION | (yesDefault ? wxYES_DEFAULT : wxNO_DEFAULT));
            return dlg.ShowModal();
        },
        BoxAnswer::No);
}

BoxAnswer WxMessageBoxes::AskYesNoCancel(const std::string& text, const std::string& caption) {
    const std::string title = CaptionOr(caption);
    return OnUiThread(
        [&] {
            wxMessageDialog dlg(BoxOwner(), Wx(text), Wx(title), wxYES_NO | wxCANCEL | wxICON_QUESTION);
            return dlg.ShowModal();
        },
        BoxAnswer::Cancel);
}

BoxAnswer WxMessageBoxes::AskOkCancel(const std::string& text, BoxIcon icon, const std::string& caption) {
    const std::string title = CaptionOr(caption);
    return OnUiThread(
        [&] {
            wxMessageDialog dlg(BoxOwner(), Wx(text), Wx(title), wxOK | wxCANCEL | IconStyle(icon));
            return dlg.ShowModal();
        },
        BoxAnswer::Cancel);
}

PromptResult WxMessageBoxes::Prompt(const PromptRequest& request) {
    const std::string title = CaptionOr(request.caption);
    // Follows the same icon rule as the base class Prompt, so a prompt looks alike in both.
    const BoxIcon icon = request.systemIcon != BoxIcon::None ? request.systemIcon
                         : request.informMode                ? BoxIcon::Information
                                                             : BoxIcon::Question;
    // Set inside the lambda; it stays false when the dialog is never shown, so an unseen prompt is
    // not silenced for the future.
    bool checked = false;
    PromptResult result;
    result.answer = OnUiThread(
        [&] {
            // Without a heading the text moves up into the main message and the lower part stays
            // empty: heading "" and text "Delete it?" show "Delete it?" once, as the message.
            const std::string heading = request.heading.empty() ? request.text : request.heading;
            const std::string text = request.heading.empty() ? std::string() : request.text;
            wxRichMessageDialog dlg(BoxOwner(), Wx(heading), Wx(title),
                                    (request.informMode ? wxOK : wxOK | wxCANCEL) | IconStyle(icon));
            if (!text.empty()) dlg.SetExtendedMessage(Wx(text));
            if (request.informMode) {
                dlg.SetOKLabel("&OK");
                dlg.ShowCheckBox("Don't tell me again");
            } else {
                // A caption the caller leaves empty keeps the stock label.
                using Label = wxMessageDialogBase::ButtonLabel;
                dlg.SetOKCancelLabels(
                    request.okCaption.empty() ? Label(wxID_OK) : Label(Wx(request.okCaption)),
                    request.cancelCaption.empty() ? Label(wxID_CANCEL) : Label(Wx(request.cancelCaption)));
                dlg.ShowCheckBox("Don't ask me again");
            }
            const int answer = dlg.ShowModal();
            // Must be read before the lambda returns, because the dialog is destroyed there. The
            // state is taken whichever button closed it, so a cancelled question can still carry a
            // tick.
            checked = dlg.IsCheckBoxChecked();
            // A notice has one button: however it is closed, it answers OK.
            return request.informMode ? static_cast<int>(wxID_OK) : answer;
        },
        request.informMode ? BoxAnswer::Ok : BoxAnswer::Cancel);
    result.checked = checked;
    // Keeps the promise that a prompt ends in Ok or Cancel, whatever other result the dialog may
    // give.
    if (result.answer != BoxAnswer::Ok) result.answer = BoxAnswer::Cancel;
    return result;
}

}  // namespace missivant
