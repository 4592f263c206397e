// CComposeWindowBase: what the compose windows (CComposeExtMsgDlg and
// CComposeMsgPersDlg) share as windows: the recipient lines with their buttons, the
// sender list, the schedule, the body and the toolbar's commands, the close
// question and the way a window ends, the idle-update timer and the edit commands
// routed to the focused line. Each window builds its own controls into the members
// here and answers the few hooks where it differs. UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "compose/ComposeBase.h"
#include "compose/ComposeExtMsgLogic.h"
#include "compose/ComposeIdleUpdate.h"
#include "compose/ComposeOpeners.h"
#include "compose/ui/ComposeEditCommands.h"

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace missivant {

class CRichEditCtrlEx;
class CSenderIdChoice;
class IRecipientChooser;
class ISenderCombo;

class CComposeWindowBase : public wxDialog {
public:
    enum {
        IDC_TO_BUTTON = 1061,
        IDC_TO = 800,
        IDC_GROUP_BUTTON = 1063,
        IDC_GROUP = 802,
        IDC_FROM_BUTTON = 1064,
        IDC_SENDER = 1881,
        IDC_BODY = 803,
        IDC_SCHEDULE_BUTTON = 809,
        IDC_SCHEDULE = 811,
        ID_CLEAR = 32884,
        ID_SAVE_DRAFT = 32876,
        ID_OPEN_TEMPLATE = 32878,
        ID_SAVE_TEMPLATE = 32877,
        ID_IDLE_TIMER = 1,
    };

    ~CComposeWindowBase() override;

    // Shows the new window centred on the screen, in front of the program's windows.
    void ShowInFront();

    CComposeBase& GetBase() { return base_; }
    CRichEditCtrlEx* GetBody() const { return body_; }
    wxTextCtrl* GetToLine() const { return to_; }
    wxTextCtrl* GetGroupLine() const { return group_; }
    wxStaticText* GetCounter() const { return counter_; }
    wxButton* GetSendButton() const { return send_; }
    wxChoice* GetTokenList() const { return tokens_; }
    wxToolBar* GetToolBar() const { return toolbar_; }
    wxChoice* GetSenderList() const { return sender_; }
    // The idle-update timer runs (the window is active over a hidden main window).
    bool IsIdleTimerRunning() const { return idleTimer_.IsRunning(); }
    bool IsEnded() const { return ended_; }

    // Tests script the resolving and the name dialog; the defaults open dialogs.
    void SetRecipientChooser(IRecipientChooser* chooser) { chooser_ = chooser; }
    void SetTemplateNameAsker(ITemplateNameAsker* asker) { asker_ = asker; }
    // Called once as the window ends.
    void SetOnEnded(std::function<void(CComposeWindowBase*)> onEnded) { onEnded_ = std::move(onEnded); }
    // Tests script the contact editing; the default opens the contact's
    // properties. True when the contact was saved.
    void SetContactEditor(std::function<bool(std::uint32_t contactId)> editor) {
        contactEditor_ = std::move(editor);
    }

    // The counter and the Clear command (also what the body and the toolbar run).
    virtual void UpdateCounter() = 0;
    virtual void Clear() = 0;
    // Save Draft: the window ends once the draft is stored.
    bool SaveDraft();
    bool SaveAsTemplate();
    // Cancel / close box: asks about unsaved changes; true when the window ended.
    bool RequestClose();
    // From...: the settings' sender-id page, then the sender list again.
    void ManageSenderIds();
    // The window was activated or deactivated (also what the activate event runs).
    void OnActivated(bool active);

protected:
    CComposeWindowBase(wxWindow* parent, int dialogId, const ComposeRequest& request,
                       const ComposeServices& services);

    // The logic that keeps the edited row and asks the close question.
    virtual CComposeExtMsgLogic& EditLogic() = 0;
    // Store the form as a draft / as a template named by `asker`.
    virtual bool StoreDraft() = 0;
    virtual bool StoreTemplate(ITemplateNameAsker& asker) = 0;
    // Opens a template chosen in the template list.
    virtual void OpenFromTemplate(const CTemplateEntry& templ) = 0;
    // The To... (`groups`: Group...) button: the line was checked; `done`: it was
    // resolved already and the selection dialog comes next. The default shows both lines.
    virtual void ShowLineChecked(bool groups, bool done);
    // The selection dialog's choice went into the line. The default shows both
    // lines and counts the edit.
    virtual void ShowLinePicked(bool groups);
    // The window ends: what it lets go of before the open-compose count drops.
    virtual void OnEnding() {}
    // The user edited the form (a line, the recipients, a token).
    virtual void Edited() {}

    // The window is filled: a template window counts itself among the open ones
    // (the openers count the others), the edited row is taken, the counter shown,
    // nothing counts as changed yet, and the close box, activation and idle timer
    // events are bound.
    void BecomeReady();
    // Runs each command on the `type` events of its control's id.
    using CommandList = std::initializer_list<std::pair<int, std::function<void()>>>;
    void BindCommands(const wxEventTypeTag<wxCommandEvent>& type, CommandList commands);
    // The line edits and buttons, From..., Schedule..., Cancel, the toolbar's
    // commands and the edit commands. The template list shows the personalised
    // and/or the standard templates.
    void BindCommonCommands(bool personalisedTemplates, bool standardTemplates);
    // The toolbar with the commands every compose window offers (not yet realized).
    void MakeToolBar();
    // The To, Group and From rows, made in `parent`.
    wxFlexGridSizer* MakeRecipientGrid(wxWindow* parent);
    // The bottom row begun with the schedule button and label, and ended with
    // `send_` (made by the window) and Cancel.
    wxBoxSizer* MakeBottomRow();
    void EndBottomRow(wxBoxSizer* bottom);
    // Fills the sender list; `ownSender`: the row's sender is chosen, else the
    // list's choice or the default sender id.
    void FillSenderList(bool ownSender);
    // The schedule, the body and the To and Group lines as the request or the row
    // gives them.
    void FillOpeningForm(const ComposeRequest& request);
    // The lines, the body and the schedule of a template just opened.
    void ShowTemplateForm(const std::u16string& body);
    // The focus goes to the body when a line holds something, else to the To
    // line, and the window is laid out.
    void FinishOpening();
    // Both lines and their buttons as resolved now ("Check..." on a line still to check).
    void ShowRecipientLines();
    // Empties the lines, the body and the schedule label.
    void ClearFields();
    // With the caret in the To or Group line, checks the names there and returns
    // that line; nullptr when the focus is elsewhere.
    wxTextCtrl* CheckFocusedLine();
    // The contact (`groups`: group) selection dialog over the line's resolved ids;
    // true when the choice was taken into the lines.
    bool PickRecipients(bool groups);
    // Edits a contact of this profile's own store (the dialog over `parent`); true
    // when it was saved.
    bool RunContactEditor(std::uint32_t contactId, wxWindow* parent);
    // The body after a token went in, the caret at `caret` (-1: the end).
    void ShowTokenBody(const std::u16string& body, long caret);
    IRecipientChooser& Chooser();
    void End();

    CComposeBase base_;
    ComposeServices services_;
    std::unique_ptr<IRecipientChooser> ownChooser_;
    IRecipientChooser* chooser_ = nullptr;
    ITemplateNameAsker* asker_ = nullptr;
    std::function<bool(std::uint32_t)> contactEditor_;
    bool busy_ = false;
    bool ended_ = false;
    std::unique_ptr<ISenderCombo> senderCombo_;
    std::unique_ptr<CSenderIdChoice> senderChoice_;  // after the combo it fills

    wxToolBar* toolbar_ = nullptr;
    wxChoice* tokens_ = nullptr;
    wxButton* toButton_ = nullptr;
    wxTextCtrl* to_ = nullptr;
    wxButton* groupButton_ = nullptr;
    wxTextCtrl* group_ = nullptr;
    wxButton* fromButton_ = nullptr;
    wxChoice* sender_ = nullptr;
    CRichEditCtrlEx* body_ = nullptr;
    wxStaticText* counter_ = nullptr;
    wxButton* scheduleButton_ = nullptr;
    wxStaticText* schedule_ = nullptr;
    wxButton* send_ = nullptr;
    wxButton* cancel_ = nullptr;

private:
    void RunLineButton(bool groups);
    void ChooseTemplate(bool personalised, bool standard);
    void OnToChanged(wxCommandEvent& event);
    void OnGroupChanged(wxCommandEvent& event);
    void OnScheduleButton(wxCommandEvent& event);
    ComposeEditLines EditLines() const;
    void OnCloseWindow(wxCloseEvent& event);
    void OnIdleTimer(wxTimerEvent& event);
    void ApplyIdleStep(CComposeIdleUpdate::Step step);

    std::function<void(CComposeWindowBase*)> onEnded_;
    CComposeIdleUpdate idleRule_;
    wxTimer idleTimer_;
};

}  // namespace missivant
