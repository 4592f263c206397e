// CComposeMsgPersDlg: the personalised bulk compose window (dialog 1034) and its two
// reply-link forms (VT, dialog 1118; VT2, dialog 1120), one class with a variant
// policy. A modeless, resizable three-step form: recipients (To, Group, From), the
// text with its token list and live estimate, then Preview into the row list and
// Send. Its decisions are CComposePersLogic's (compose/ComposePersLogic.h); this
// class wires the controls to them. The row list is a virtual list over the row
// engine's rows. UI thread only.
#pragma once

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "compose/ComposeIdleUpdate.h"
#include "compose/ComposeOpeners.h"
#include "compose/ComposePersLogic.h"
#include "compose/ui/ComposeEditCommands.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace missivant {

class CRichEditCtrlEx;
class CSenderIdChoice;
class IRecipientChooser;
class ISenderCombo;

class CComposeMsgPersDlg : public wxDialog {
public:
    enum {
        IDC_TO_BUTTON = 1061,
        IDC_TO = 800,
        IDC_GROUP_BUTTON = 1063,
        IDC_GROUP = 802,
        IDC_FROM_BUTTON = 1064,
        IDC_SENDER = 1881,
        IDC_BODY = 803,
        IDC_TOKENS = 1625,
        IDC_COUNTER = 1855,
        IDC_ROWS = 1212,
        IDC_TOTALS = 1014,
        IDC_REMOVE_INVALID = 1854,
        IDC_ONLY_INVALID = 1853,
        IDC_SCHEDULE_BUTTON = 809,
        IDC_SCHEDULE = 811,
        IDC_PREVIEW = 1019,
        IDC_SEND = 805,
        IDC_ENABLE_REPLY = 1032,
        IDC_OPTIONS = 2526,
        ID_CLEAR = 32884,
        ID_SAVE_DRAFT = 32876,
        ID_OPEN_TEMPLATE = 32878,
        ID_SAVE_TEMPLATE = 32877,
    };

    CComposeMsgPersDlg(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services,
                       PersVariant variant);
    ~CComposeMsgPersDlg() override;

    CComposeBase& GetBase() { return base_; }
    CComposePersLogic& GetLogic() { return logic_; }
    CRichEditCtrlEx* GetBody() const { return body_; }
    wxTextCtrl* GetToLine() const { return to_; }
    wxTextCtrl* GetGroupLine() const { return group_; }
    wxStaticText* GetCounter() const { return counter_; }
    wxStaticText* GetTotals() const { return totals_; }
    wxButton* GetSendButton() const { return send_; }
    wxButton* GetPreviewButton() const { return preview_; }
    wxChoice* GetTokenList() const { return tokens_; }
    wxDataViewCtrl* GetRowList() const { return rowList_; }
    wxCheckBox* GetOnlyInvalid() const { return onlyInvalid_; }
    wxCheckBox* GetRemoveInvalid() const { return removeInvalid_; }
    wxCheckBox* GetEnableReply() const { return enableReply_; }
    std::size_t GetRowCount() const;

    void SetRecipientChooser(IRecipientChooser* chooser) { chooser_ = chooser; }
    void SetTemplateNameAsker(ITemplateNameAsker* asker) { asker_ = asker; }
    void SetOnEnded(std::function<void(CComposeMsgPersDlg*)> onEnded) { onEnded_ = std::move(onEnded); }
    // Tests script the contact editing of the row list; the default opens the
    // contact's properties. True when the contact was saved.
    void SetContactEditor(std::function<bool(std::uint32_t)> editor) { contactEditor_ = std::move(editor); }

    // The commands (also what the buttons and the toolbar run).
    void UpdateCounter();
    void OnPreview();
    void OnSend();
    bool SaveDraft();
    bool SaveAsTemplate();
    void OpenFromTemplate(const CTemplateEntry& templ);
    void Clear();
    void InsertToken(int choice);
    void EditRowContact(std::size_t row);
    bool RequestClose();
    bool IsEnded() const { return ended_; }
    wxChoice* GetSenderList() const { return sender_; }
    // From...: the settings' sender-id page, then the sender list again.
    void ManageSenderIds();
    // The window was activated or deactivated (also what the activate event runs).
    void OnActivated(bool active);
    bool IsIdleTimerRunning() const { return idleTimer_.IsRunning(); }

    enum { ID_IDLE_TIMER = 1 };

private:
    void OnIdleTimer(wxTimerEvent& event);
    void ApplyIdleStep(CComposeIdleUpdate::Step step);
    void BuildControls();
    void FillFromRequest(const ComposeRequest& request);
    ComposePersForm ReadForm() const;
    IRecipientChooser& Chooser();
    void ShowResolvedLines();
    void ShowRows();
    void EnableControls(bool enable);
    void Edited();
    void SyncSend();
    void End();
    void OnToChanged(wxCommandEvent& event);
    void OnGroupChanged(wxCommandEvent& event);
    void OnToButton(wxCommandEvent& event);
    void OnGroupButton(wxCommandEvent& event);
    void OnScheduleButton(wxCommandEvent& event);
    ComposeEditLines EditLines() const;
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnFilter(wxCommandEvent& event);

    CComposeBase base_;
    ComposeServices services_;
    CComposePersLogic logic_;
    std::unique_ptr<IRecipientChooser> ownChooser_;
    IRecipientChooser* chooser_ = nullptr;
    ITemplateNameAsker* asker_ = nullptr;
    std::function<void(CComposeMsgPersDlg*)> onEnded_;
    std::function<bool(std::uint32_t)> contactEditor_;
    bool busy_ = false;
    bool ended_ = false;
    std::unique_ptr<ISenderCombo> senderCombo_;
    std::unique_ptr<CSenderIdChoice> senderChoice_;  // after the combo it fills
    CComposeIdleUpdate idleRule_;
    wxTimer idleTimer_;

    wxToolBar* toolbar_ = nullptr;
    wxButton* toButton_ = nullptr;
    wxTextCtrl* to_ = nullptr;
    wxButton* groupButton_ = nullptr;
    wxTextCtrl* group_ = nullptr;
    wxButton* fromButton_ = nullptr;
    wxChoice* sender_ = nullptr;
    CRichEditCtrlEx* body_ = nullptr;
    wxChoice* tokens_ = nullptr;
    wxStaticText* counter_ = nullptr;
    wxCheckBox* enableReply_ = nullptr;
    wxButton* options_ = nullptr;
    wxDataViewCtrl* rowList_ = nullptr;
    wxObjectDataPtr<CRowListDataModel> model_;
    wxStaticText* totals_ = nullptr;
    wxCheckBox* removeInvalid_ = nullptr;
    wxCheckBox* onlyInvalid_ = nullptr;
    wxButton* scheduleButton_ = nullptr;
    wxStaticText* schedule_ = nullptr;
    wxButton* preview_ = nullptr;
    wxButton* send_ = nullptr;
    wxButton* cancel_ = nullptr;
};

// Opens the personalised windows for the openers' requests (ComposeWindowKind::
// Personalised and the reply-link kinds) while a profile is open.
bool OpenPersonalisedWindow(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services);

}  // namespace missivant
