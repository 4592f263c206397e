// CComposeExtMsgDlg (dialog 1109): the main compose window. New messages,
// replies, forwards, Outbox messages and drafts opened again, messages from a
// template and standard templates open in it. A modeless top-level dialog with
// its own task-bar button that ends itself (send, draft, template saved, Cancel,
// close box). Its decisions are CComposeExtMsgLogic's and CComposeBase's
// (compose/ComposeExtMsgLogic.h); this class wires the controls to them.
// CComposeWindows is the openers' factory of these windows. UI thread only.
#pragma once

#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "compose/RichAttachment.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"
#include "compose/ui/ComposeWindowBase.h"

class wxCheckBox;
class wxHtmlLinkEvent;
class wxHtmlWindow;
class wxMenu;
class wxPanel;
class wxStaticText;

namespace missivant {

class CHtmlCtrl;

class CComposeExtMsgDlg : public CComposeWindowBase, private IRowPreviewOwner {
public:
    enum {
        IDD = 1109,
        IDC_ATTACH = 253,
        IDC_SIGNATURE_CHECK = 3030,
        IDC_SIGNATURE = 1612,
        IDC_LONG = 259,
        IDC_COUNTER = 257,
        IDC_NOTICE = 256,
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
    };

    CComposeExtMsgDlg(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services);
    ~CComposeExtMsgDlg() override;

    CComposeExtMsgLogic& GetLogic() { return logic_; }
    wxCheckBox* GetLongCheck() const { return long_; }
    wxHtmlWindow* GetNotice() const { return notice_; }
    // The row preview while it is open (a personalised message was previewed).
    CComposeExtMsgPreviewDlg* GetRowPreview() const { return preview_; }
    // The counter text shown now (static or long-message switch).
    wxString GetShownCounterText() const;

    // The commands (also what the buttons and the toolbar run).
    void UpdateCounter() override;
    void OnPreview();
    // The row preview's Send (also what its button runs).
    void SendPreviewedMessage();
    void OpenFromTemplate(const CTemplateEntry& templ) override;
    void Clear() override;
    void InsertTokenAt(int choice);
    // The notice's link action ("hlink_lm", "hlink_rm", "hlink_close").
    void RunNoticeLink(const wxString& target);

    // The Lumi-card strip.
    wxCheckBox* GetAttachCheck() const { return attach_; }
    wxButton* GetComposerButton() const { return composer_; }
    wxCheckBox* GetTaglineCheck() const { return tagline_; }
    CHtmlCtrl* GetPhonePreview() const { return phone_; }
    wxPanel* GetStrip() const { return strip_; }
    // Shown in the strip while no page is attached.
    wxStaticText* GetPickHint() const { return pickHint_; }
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
    // The attached page's link for the preview number (LumicardPreviewLink).
    std::string GetPreviewLink() const;
    std::string GetPreviewShown() const { return previewShown_; }

private:
    CComposeExtMsgLogic& EditLogic() override { return logic_; }
    bool StoreDraft() override { return logic_.SaveDraft(ReadForm()); }
    bool StoreTemplate(ITemplateNameAsker& asker) override {
        return logic_.SaveAsTemplate(ReadForm(), asker);
    }
    void ShowLineChecked(bool groups, bool done) override;
    void ShowLinePicked(bool groups) override;
    void OnEnding() override { ClosePreview(); }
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
    void ShowResolvedLines();
    void BuildRows();
    void EnableAllControls(bool enable);
    void ClosePreview();

    // The row preview's requests.
    void OnPreviewSend() override { SendPreviewedMessage(); }
    void OnPreviewRefresh() override;
    void OnPreviewClosed() override;
    bool EditContact(std::uint32_t contactId) override;

    void OnNoticeLink(wxHtmlLinkEvent& event);

    CComposeExtMsgLogic logic_;
    CComposeExtMsgPreviewDlg* preview_ = nullptr;
    std::vector<wxWindow*> disabledControls_;  // by the open row preview
    bool withPrsSignature_ = false;
    std::string noticeShown_;

    wxCheckBox* attach_ = nullptr;
    wxCheckBox* signatureCheck_ = nullptr;
    wxTextCtrl* signature_ = nullptr;
    wxCheckBox* long_ = nullptr;
    wxHtmlWindow* notice_ = nullptr;
    wxCheckBox* tagline_ = nullptr;
    wxButton* taglineTip_ = nullptr;
    wxButton* composer_ = nullptr;
    wxButton* composerMenu_ = nullptr;
    wxPanel* strip_ = nullptr;
    CHtmlCtrl* phone_ = nullptr;
    wxStaticText* pickHint_ = nullptr;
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
