// CComposeExtMsgDlg (dialog 1109): the main compose window. New messages,
// replies, forwards, Outbox messages and drafts opened again, messages from a
// template and standard templates open in it. A modeless top-level dialog with
// its own task-bar button that ends itself (send, draft, template saved, Cancel,
// close box). Its decisions are CComposeExtMsgLogic's and CComposeBase's
// (compose/ComposeExtMsgLogic.h); this class wires the controls to them.
// CComposeWindows is the openers' factory of these windows. UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "compose/ComposeExtMsgLogic.h"
#include "compose/ComposeIdleUpdate.h"
#include "compose/ComposeOpeners.h"
#include "compose/RichAttachment.h"
#include "compose/ui/ComposeEditCommands.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxHtmlLinkEvent;
class wxHtmlWindow;
class wxMenu;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace missivant {

class CHtmlCtrl;
class CRichEditCtrlEx;
class CSenderIdChoice;
class IRecipientChooser;
class ISenderCombo;

class CComposeExtMsgDlg : public wxDialog, private IRowPreviewOwner {
public:
    enum {
        IDD = 1109,
        IDC_TO_BUTTON = 1061,
        IDC_TO = 800,
        IDC_GROUP_BUTTON = 1063,
        IDC_GROUP = 802,
        IDC_FROM_BUTTON = 1064,
        IDC_SENDER = 1881,
        IDC_ATTACH = 253,
        IDC_BODY = 803,
        IDC_SIGNATURE_CHECK = 3030,
        IDC_SIGNATURE = 1612,
        IDC_LONG = 259,
        IDC_COUNTER = 257,
        IDC_NOTICE = 256,
        IDC_SCHEDULE_BUTTON = 809,
        IDC_SCHEDULE = 811,
        IDC_SEND = 1019,
        IDC_TAGLINE = 3032,
        IDC_TAGLINE_TIP = 3033,
        IDC_COMPOSER = 261,
        IDC_COMPOSER_MENU = 2610,
        IDC_PHONE = 254,
        IDM_RM_DROPDOWN = 27015,
        IDM_RM_DROPDOWN_NEW = 27016,
        ID_RM_EDIT = 262,
        ID_RM_PREVIEW = 263,
        ID_RM_NEW = 264,
        ID_RM_SELECT = 265,
        IDC_TOKENS = 3000,
        ID_CLEAR = 32884,
        ID_SAVE_DRAFT = 32876,
        ID_OPEN_TEMPLATE = 32878,
        ID_SAVE_TEMPLATE = 32877,
        ID_IDLE_TIMER = 1,
    };

    CComposeExtMsgDlg(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services);
    ~CComposeExtMsgDlg() override;

    CComposeBase& GetBase() { return base_; }
    CComposeExtMsgLogic& GetLogic() { return logic_; }
    CRichEditCtrlEx* GetBody() const { return body_; }
    wxTextCtrl* GetToLine() const { return to_; }
    wxTextCtrl* GetGroupLine() const { return group_; }
    wxStaticText* GetCounter() const { return counter_; }
    wxCheckBox* GetLongCheck() const { return long_; }
    wxButton* GetSendButton() const { return send_; }
    wxChoice* GetTokenList() const { return tokens_; }
    wxToolBar* GetToolBar() const { return toolbar_; }
    wxHtmlWindow* GetNotice() const { return notice_; }
    wxChoice* GetSenderList() const { return sender_; }
    // The idle-update timer runs (the window is active over a hidden main window).
    bool IsIdleTimerRunning() const { return idleTimer_.IsRunning(); }
    // The row preview while it is open (a personalised message was previewed).
    CComposeExtMsgPreviewDlg* GetRowPreview() const { return preview_; }
    // The counter text shown now (static or long-message switch).
    wxString GetShownCounterText() const;

    // Tests script the resolving and the name dialog; the defaults open dialogs.
    void SetRecipientChooser(IRecipientChooser* chooser) { chooser_ = chooser; }
    void SetTemplateNameAsker(ITemplateNameAsker* asker) { asker_ = asker; }
    // Called once as the window ends.
    void SetOnEnded(std::function<void(CComposeExtMsgDlg*)> onEnded) { onEnded_ = std::move(onEnded); }
    // Tests script the contact editing of the row preview; the default opens the
    // contact's properties. True when the contact was saved.
    void SetContactEditor(std::function<bool(std::uint32_t contactId)> editor) {
        contactEditor_ = std::move(editor);
    }

    // The commands (also what the buttons and the toolbar run).
    void UpdateCounter();
    void OnPreview();
    // The row preview's Send (also what its button runs).
    void SendPreviewedMessage();
    bool SaveDraft();
    bool SaveAsTemplate();
    void OpenFromTemplate(const CTemplateEntry& templ);
    void Clear();
    void InsertTokenAt(int choice);
    // Cancel / close box: asks about unsaved changes; true when the window ended.
    bool RequestClose();
    // The notice's link action ("hlink_lm", "hlink_rm", "hlink_close").
    void RunNoticeLink(const wxString& target);
    // From...: the settings' sender-id page, then the sender list again.
    void ManageSenderIds();
    // The window was activated or deactivated (also what the activate event runs).
    void OnActivated(bool active);
    bool IsEnded() const { return ended_; }

    // The Lumi-card strip.
    wxCheckBox* GetAttachCheck() const { return attach_; }
    wxButton* GetComposerButton() const { return composer_; }
    wxCheckBox* GetTaglineCheck() const { return tagline_; }
    CHtmlCtrl* GetPhonePreview() const { return phone_; }
    wxPanel* GetStrip() const { return strip_; }
    CRichAttachmentLogic& GetRichLogic() { return rich_; }
    // 1 no page yet, 2 a published page attached and previewed, 5 expired.
    int GetComposerState() const { return composerState_; }
    // Opening found the attached page unusable: the opener ends the window.
    bool IsCloseRequested() const { return closeRequested_; }
    void EndAtOpening();
    // The attach box was clicked (its new state is the box's).
    void OnAttachLumicard();
    void OnComposerButton();
    // The menu of the composer button (27015 with a page, 27016 without) and its commands.
    int GetComposerMenuId() const;
    std::unique_ptr<wxMenu> MakeComposerMenu() const;
    void RunComposerCommand(int id);
    void OnTaglineCheck();
    // The only way the phone preview changes page.
    void NavigatePreview(const std::string& url);
    // "https://<host>/<code of the preview number>" of the attached page.
    std::string GetPreviewLink() const;
    std::string GetPreviewShown() const { return previewShown_; }

private:
    void ApplyBody(const std::u16string& body);
    void ShowStrip(bool show);
    void ShowAttached();
    void OpenComposer(bool convert);
    void ShowPublishedNotice();
    void TakeStoredAttachment(const ComposeRequest& request);
    void BuildControls();
    void FillFromRequest(const ComposeRequest& request);
    ComposeExtForm ReadForm() const;
    void ShowLengthNotice(bool show, const ComposeCounter& counter);
    void End();
    IRecipientChooser& Chooser();
    void ShowResolvedLines();
    void BuildRows();
    void EnableAllControls(bool enable);
    void ClosePreview();

    // The row preview's requests.
    void OnPreviewSend() override { SendPreviewedMessage(); }
    void OnPreviewRefresh() override;
    void OnPreviewClosed() override;
    bool EditContact(std::uint32_t contactId) override;

    void OnToChanged(wxCommandEvent& event);
    void OnGroupChanged(wxCommandEvent& event);
    void OnToButton(wxCommandEvent& event);
    void OnGroupButton(wxCommandEvent& event);
    void OnScheduleButton(wxCommandEvent& event);
    ComposeEditLines EditLines() const;
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    void OnNoticeLink(wxHtmlLinkEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnIdleTimer(wxTimerEvent& event);
    void ApplyIdleStep(CComposeIdleUpdate::Step step);

    CComposeBase base_;
    ComposeServices services_;
    CComposeExtMsgLogic logic_;
    std::unique_ptr<IRecipientChooser> ownChooser_;
    IRecipientChooser* chooser_ = nullptr;
    ITemplateNameAsker* asker_ = nullptr;
    std::function<void(CComposeExtMsgDlg*)> onEnded_;
    std::function<bool(std::uint32_t)> contactEditor_;
    CComposeExtMsgPreviewDlg* preview_ = nullptr;
    std::vector<wxWindow*> disabledControls_;  // by the open row preview
    bool busy_ = false;
    bool ended_ = false;
    bool withPrsSignature_ = false;
    std::string noticeShown_;
    std::unique_ptr<ISenderCombo> senderCombo_;
    std::unique_ptr<CSenderIdChoice> senderChoice_;  // after the combo it fills
    CComposeIdleUpdate idleRule_;
    wxTimer idleTimer_;

    wxToolBar* toolbar_ = nullptr;
    wxChoice* tokens_ = nullptr;
    wxButton* toButton_ = nullptr;
    wxTextCtrl* to_ = nullptr;
    wxButton* groupButton_ = nullptr;
    wxTextCtrl* group_ = nullptr;
    wxButton* fromButton_ = nullptr;
    wxChoice* sender_ = nullptr;
    wxCheckBox* attach_ = nullptr;
    CRichEditCtrlEx* body_ = nullptr;
    wxCheckBox* signatureCheck_ = nullptr;
    wxTextCtrl* signature_ = nullptr;
    wxCheckBox* long_ = nullptr;
    wxStaticText* counter_ = nullptr;
    wxHtmlWindow* notice_ = nullptr;
    wxButton* scheduleButton_ = nullptr;
    wxStaticText* schedule_ = nullptr;
    wxButton* send_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxCheckBox* tagline_ = nullptr;
    wxButton* taglineTip_ = nullptr;
    wxButton* composer_ = nullptr;
    wxButton* composerMenu_ = nullptr;
    wxPanel* strip_ = nullptr;
    CHtmlCtrl* phone_ = nullptr;
    CRichAttachmentLogic rich_;
    int composerState_ = 1;
    bool closeRequested_ = false;
    std::string previewShown_;
};

// The openers' factory: makes the window of a request's kind (the extended window,
// the personalised window or its reply-link forms) while a profile is open
// (`services` answers nothing otherwise).
class CComposeWindows final : public IComposeWindowFactory {
public:
    CComposeWindows(wxWindow* parent, std::function<std::optional<ComposeServices>()> services)
        : parent_(parent), services_(std::move(services)) {}
    bool Open(const ComposeRequest& request) override;
    // The window opened last, while it is open (tests and the frame's pointer).
    CComposeExtMsgDlg* GetLastWindow() const { return last_.get(); }
    void SetParent(wxWindow* parent) { parent_ = parent; }

private:
    wxWindow* parent_;
    std::function<std::optional<ComposeServices>()> services_;
    wxWeakRef<CComposeExtMsgDlg> last_;
};

}  // namespace missivant
