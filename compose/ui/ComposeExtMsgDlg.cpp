/*
 * Runs the compose window that can carry a Lumi-card: it builds and fills the controls, keeps the
 * counter and notices current while the user types, and saves, sends or previews the result.
 * ReadForm takes a snapshot of the controls, and the counter, the direct send and the row preview
 * all work from such snapshots. The page state lives in rich_, whose operations take the body text
 * by reference; ApplyBody then writes it back to the control. Long operations set busy_, and the
 * handlers return early while it or ended_ is set. The factory at the end creates the window and
 * shows it unless its stored page could not be used.
 */
#include "compose/ui/ComposeExtMsgDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>

#include "compose/RecipientResolving.h"
#include "compose/ScheduleAndTemplates.h"
#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeDialogs.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/ComposeText.h"
#include "compose/ui/ResolveRecipientDialog.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "compose/ui/WxSenderCombo.h"
#include "contacts/ContactStores.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "kit/BrowserRules.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/HtmlCtrl.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {

namespace {

// The phone screen of the strip: it shows the attached page as a phone's browser
// would (the phone's User-Agent, the zoom of the screen scale) and goes only where
// the window sends it: a link clicked inside the page, a script's navigation and a
// new window are all refused.
class CComposePhonePreview final : public CHtmlCtrl {
public:
    explicit CComposePhonePreview(wxWindow* parent)
        : CHtmlCtrl(parent, CComposeExtMsgDlg::IDC_PHONE, PhoneOptions()) {
        // A page's request for a new window arrives as its own event and does not pass
        // OnBeforeNavigate, so it is vetoed separately.
        if (wxWebView* web = GetWebView())
            web->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
    }
    // The flag has to be set before Navigate, because OnBeforeNavigate returns it as the answer
    // for this very navigation.
    void NavigateAllowed(const std::string& url) {
        allowed_ = true;
        Navigate(url);
    }

protected:
    // Allowed from the window's navigation until it has been made (committed or
    // failed): the redirects of the service's preview address go through, a link
    // clicked in the page later does not. The blank page the engine starts with ends nothing.
    bool OnBeforeNavigate(const std::string&) override { return allowed_; }
    void OnNavigationComplete(const std::string& url) override {
        if (url != "about:blank") allowed_ = false;
    }
    void OnDocumentLoaded(const std::string& url) override {
        if (url == "about:blank") return;
        allowed_ = false;
        // The stored zoom is a percentage while the web view takes a factor, so 75 becomes 0.75.
        // It is set again after every real page load.
        if (wxWebView* web = GetWebView())
            web->SetZoomFactor(ScreenDpiScale().GetComposePreviewZoom() / 100.0);
        CHtmlCtrl::OnDocumentLoaded(url);
    }

private:
    static HtmlCtrlOptions PhoneOptions() {
        HtmlCtrlOptions options;
        options.userAgent = kPhoneUserAgent;
        return options;
    }
    bool allowed_ = false;
};

// Takes the title and then the text. The literal percent sign in the width is doubled because the
// string goes through wxString::Format. Both texts are inserted as raw HTML, which is how the
// notices carry links; the link targets are the names RunNoticeLink compares.
const char* const kNoticeStyle =
    "<table width=\"100%\" cellpadding=\"4\" border=\"1\" bgcolor=\"#e4ecf7\"><tr><td>"
    "<b>%s</b><hr>%s <div align=\"right\"><b>[<a href=\"hlink_close\">X</a>]</b></div></td></tr></table>";

}  // namespace

// The order of the steps matters. BuildControls reads withPrsSignature_ for the token list, so the
// setting is loaded before it. FillFromRequest writes into the finished controls, and
// TakeStoredAttachment then reads the body back from its control and may rewrite it. BecomeReady
// comes last: until base_.ready is set, UpdateCounter does not mark the message as modified, so
// filling the form does not count as an edit.
CComposeExtMsgDlg::CComposeExtMsgDlg(wxWindow* parent, const ComposeRequest& request,
                                     const ComposeServices& services)
    : CComposeWindowBase(parent, IDD, request, services),
      logic_(base_, services),
      rich_(CurrentPersonalisationTokens()) {
    logic_.editedTemplate = request.templ;
    if (request.templ) logic_.lastTemplateName = request.templ->GetName();
    withPrsSignature_ = GetSettingsFile().GetInt(settings_keys::kUsePrsSignature) != 0;
    BuildControls();
    FillFromRequest(request);
    TakeStoredAttachment(request);
    BecomeReady();
}

CComposeExtMsgDlg::~CComposeExtMsgDlg() {
    // The preview lists the rows of this window's engine: it lets go of them first.
    if (preview_ != nullptr) {
        preview_->Detach();
        preview_->ClearRows();
        preview_ = nullptr;
    }
}

// Lays the window out as a compose column, a vertical line and the strip for the page, side by
// side. The handlers are bound at the end, when the controls they use exist.
void CComposeExtMsgDlg::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    MakeToolBar();
    toolbar_->AddSeparator();
    toolbar_->AddControl(new wxStaticText(toolbar_, wxID_ANY, " Personalize: "));
    tokens_ = new wxChoice(toolbar_, IDC_TOKENS, wxDefaultPosition, wxSize(100, -1));
    for (const std::u16string& token : PersonalisationTokens(withPrsSignature_))
        tokens_->Append(FromU16(token));
    tokens_->SetToolTip("Insert personalized (mail merge) token");
    toolbar_->AddControl(tokens_);
    toolbar_->Realize();
    top->Add(toolbar_, 0, wxEXPAND);

    top->Add(MakeRecipientGrid(this), 0, wxALL | wxEXPAND, 8);

    // The Lumi-card row: the attach box and the composer's split button, offered
    // only where rich pages can be made and sent.
    auto* richRow = new wxBoxSizer(wxHORIZONTAL);
    attach_ = new wxCheckBox(this, IDC_ATTACH, "Attach a Lumi-card ");
    composer_ = new wxButton(this, IDC_COMPOSER, "Lumi-card Composer...");
    composerMenu_ = new wxButton(this, IDC_COMPOSER_MENU, wxString::FromUTF8("\u25BE"), wxDefaultPosition,
                                 wxDefaultSize, wxBU_EXACTFIT);
    richRow->Add(attach_, 0, wxALIGN_CENTER_VERTICAL);
    richRow->AddStretchSpacer();
    richRow->Add(composer_, 0);
    richRow->Add(composerMenu_, 0);
    const bool offered = CRichAttachmentLogic::Offered();
    for (wxWindow* control : {static_cast<wxWindow*>(attach_), static_cast<wxWindow*>(composer_),
                              static_cast<wxWindow*>(composerMenu_)}) {
        // The controls are hidden rather than left out, so the rest of the class can use them
        // without null checks. ReadForm relies on attach_ being hidden to tell that a page cannot
        // be sent.
        control->Show(offered);
        control->Enable(offered);
    }
    top->Add(richRow, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
    body_ = new CRichEditCtrlEx(this, IDC_BODY);
    body_->SetMinSize(wxSize(440, 160));
    top->Add(body_, 1, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* signatureRow = new wxBoxSizer(wxHORIZONTAL);
    signatureCheck_ = new wxCheckBox(this, IDC_SIGNATURE_CHECK, "Append Signature :");
    signature_ = new wxTextCtrl(this, IDC_SIGNATURE);
    signatureRow->Add(signatureCheck_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    signatureRow->Add(signature_, 1, wxEXPAND);
    top->Add(signatureRow, 0, wxALL | wxEXPAND, 8);

    long_ = new wxCheckBox(this, IDC_LONG,
                           "Enable Long Messaging at additional cost. 2 Message parts, 312 characters.");
    // This box and counter_ share one job: UpdateCounter writes the counter text either into the
    // box's label or into counter_, and shows the one it used.
    long_->Hide();
    counter_ = new wxStaticText(this, IDC_COUNTER, "160 characters available");
    top->Add(long_, 0, wxLEFT | wxRIGHT, 8);
    top->Add(counter_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    notice_ = new wxHtmlWindow(this, IDC_NOTICE, wxDefaultPosition, wxSize(-1, 90), wxHW_SCROLLBAR_NEVER);
    notice_->Hide();
    top->Add(notice_, 0, wxALL | wxEXPAND, 8);

    top->Add(new wxStaticLine(this, 260), 0, wxALL | wxEXPAND, 4);
    wxBoxSizer* bottom = MakeBottomRow();
    send_ = new wxButton(this, IDC_SEND, "&Preview");
    send_->SetDefault();
    EndBottomRow(bottom);
    top->Add(bottom, 0, wxALL | wxEXPAND, 8);

    // The strip right of the compose part: the phone preview (made when first
    // shown) and the tagline switch; hidden until a page is attached.
    strip_ = new wxPanel(this, wxID_ANY);
    auto* stripSizer = new wxBoxSizer(wxVERTICAL);
    auto* taglineRow = new wxBoxSizer(wxHORIZONTAL);
    tagline_ = new wxCheckBox(strip_, IDC_TAGLINE, "Use Tagline Discount");
    tagline_->SetValue(true);
    taglineTip_ = new wxButton(strip_, IDC_TAGLINE_TIP, "?", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    const CPersonalisationTokens tokens = CurrentPersonalisationTokens();
    taglineTip_->SetToolTip(Wx(std::string("Tagline Discount\n\nIf selected, then 1 SMS = 1 credit\n"
                                           "Includes 'Powered by Quorvex' footer\n")
                                   .append(tokens.clickLinkHost)
                                   .append(" click link\n\nIf not selected, then 1 SMS = 1.25 credits\n"
                                           "No Quorvex branding\nUses unspecified tiny click link\n"
                                           "Allows for 5 extra SMS characters")));
    taglineRow->Add(tagline_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    taglineRow->Add(taglineTip_, 0);
    stripSizer->Add(taglineRow, 0, wxALL, 4);
    // Until a page is attached, the empty preview says how to pick one.
    pickHint_ = new wxStaticText(strip_, wxID_ANY,
                                 "No Lumi-card is attached yet: pick one with \"Lumi-card Composer...\" "
                                 "(create a new one, or select one you published).");
    pickHint_->Wrap(FromDIP(240));
    // The hint goes above the tagline row. ShowStrip later inserts the phone preview at index 1,
    // which places it between the two.
    stripSizer->Insert(0, pickHint_, 0, wxALL, 4);
    strip_->SetSizer(stripSizer);
    strip_->Hide();
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(top, 1, wxEXPAND);
    outer->Add(new wxStaticLine(this, 252, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
               wxEXPAND | wxTOP | wxBOTTOM, 8);
    outer->Add(strip_, 0, wxEXPAND | wxALL, 4);
    // The strip is already hidden here, so the first fit covers the compose column without it.
    // ShowStrip resizes the window when that changes.
    SetSizerAndFit(outer);
    // Without an escape id the Esc key does not act as a click on a cancel button, so it cannot
    // close the window by that way.
    SetEscapeId(wxID_NONE);

    BindCommonCommands(false, true);
    // These events come from typing and from SetValue. ChangeValue sends none, so code that fills
    // a line with it has to refresh the counter itself when the text counts towards the length.
    BindCommands(wxEVT_TEXT, {
                                 {IDC_BODY, [this] { UpdateCounter(); }},
                                 {IDC_SIGNATURE, [this] { UpdateCounter(); }},
                             });
    BindCommands(wxEVT_CHECKBOX, {
                                     {IDC_SIGNATURE_CHECK,
                                      [this] {
                                          signature_->Enable(signatureCheck_->GetValue());
                                          UpdateCounter();
                                      }},
                                     {IDC_LONG,
                                      [this] {
                                          // The length notice goes first, and UpdateCounter brings
                                          // one back if the text is still too long under the new
                                          // setting.
                                          ShowLengthNotice(false, {});
                                          UpdateCounter();
                                      }},
                                     {IDC_ATTACH, [this] { OnAttachLumicard(); }},
                                     {IDC_TAGLINE, [this] { OnTaglineCheck(); }},
                                 });
    BindCommands(wxEVT_BUTTON, {
                                   {IDC_SEND, [this] { OnPreview(); }},
                                   {IDC_COMPOSER, [this] { OnComposerButton(); }},
                                   {IDC_COMPOSER_MENU,
                                    [this] {
                                        if (busy_ || ended_) return;
                                        // A popup menu is not owned by the window it opens over.
                                        // PopupMenu returns after the menu has closed, so the
                                        // unique_ptr can free it at the end of this block.
                                        const std::unique_ptr<wxMenu> menu = MakeComposerMenu();
                                        // The position is in this window's client coordinates.
                                        // That fits because composer_ is a direct child, and
                                        // adding its height opens the menu at the button's lower
                                        // left corner.
                                        PopupMenu(menu.get(), composer_->GetPosition() +
                                                                  wxPoint(0, composer_->GetSize().y));
                                    }},
                               });
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent& e) { InsertTokenAt(e.GetSelection()); }, IDC_TOKENS);
    notice_->Bind(wxEVT_HTML_LINK_CLICKED, &CComposeExtMsgDlg::OnNoticeLink, this);
    // The id is captured by value because the handlers outlive the loop variable.
    for (const int id : {ID_RM_EDIT, ID_RM_PREVIEW, ID_RM_NEW, ID_RM_SELECT})
        Bind(
            wxEVT_MENU, [this, id](wxCommandEvent&) { RunComposerCommand(id); }, id);
}

void CComposeExtMsgDlg::FillFromRequest(const ComposeRequest& request) {
    const CSettingsFile& settings = GetSettingsFile();
    const COutboxRow& row = base_.row;
    const ComposeMode mode = base_.mode;
    // A new message, a reply and a forward carry no sender of their own: the list
    // keeps its choice or takes the default sender id.
    FillSenderList(mode != kComposeNew && mode != kComposeReply && mode != kComposeForward);
    // The sender controls are hidden but still exist, so ReadForm goes on reading the list's
    // selection.
    if (settings.GetInt(settings_keys::kCountryCode) == 27) {
        sender_->Hide();
        fromButton_->Hide();
    }
    // In the template modes the main button saves instead of sending (see OnPreview), so a
    // delivery time has no use there.
    if (IsTemplateMode(mode)) {
        scheduleButton_->Hide();
        schedule_->Hide();
    }
    FillOpeningForm(request);

    // Signature.
    const bool templateLike = mode == kComposeFromTemplate || IsTemplateMode(mode);
    // The signature row shows when the setting is on, or when a template being used or edited has
    // its own signature flag. With the setting at 0, a template whose flag is 1 still shows the
    // row, while a draft with the same flag does not and ends up unticked.
    const bool shown =
        settings.GetInt(settings_keys::kUseStdSignature) != 0 || (templateLike && row.signatureFlag != 0);
    const std::string standard = settings.GetValue(settings_keys::kStdSignature);
    bool ticked = false;
    std::string text;
    if (shown) {
        switch (mode) {
            case kComposeFromTemplate:
                ticked = row.signatureFlag != 0;
                // A template that wants a signature but stores no text for it gets the standard
                // one; a draft's text is taken as it is, even when empty.
                text = row.signatureText.empty() ? standard : row.signatureText;
                break;
            case kComposeEditDraft:
                ticked = row.signatureFlag != 0;
                text = row.signatureText;
                break;
            case kComposeEditOutbox:
                // The stored text already carries its signature.
                signatureCheck_->Disable();
                break;
            default:
                ticked = true;
                text = mode == kComposeEditTemplate ? row.signatureText : standard;
        }
        // This replaces the tick set by the default case, so every template mode follows the
        // stored flag. The text chosen above stays in the line even when the box ends up unticked.
        if (IsTemplateMode(mode)) ticked = row.signatureFlag != 0;
    } else {
        signatureCheck_->Hide();
        signature_->Hide();
    }
    signatureCheck_->SetValue(ticked);
    signature_->ChangeValue(Wx(text));
    // The box is disabled in the outbox case, which keeps the text line disabled along with it.
    signature_->Enable(ticked && signatureCheck_->IsEnabled());
    FinishOpening();
}

// Takes the snapshot the logic works on. A box counts as ticked here only while it is also shown,
// so hiding the signature, long message or attach box turns its feature off whatever its stored
// value.
ComposeExtForm CComposeExtMsgDlg::ReadForm() const {
    ComposeExtForm form;
    form.body = body_->GetUnicodeText();
    form.signature = ToU16(signature_->GetValue());
    form.signatureTicked = signatureCheck_->IsShown() && signatureCheck_->GetValue();
    form.longMessages = long_->IsShown() && long_->GetValue();
    // GetSelection gives -1 when nothing is selected; the form then carries index 0, so later code
    // never sees a negative index.
    form.senderIndex = sender_->GetSelection() < 0 ? 0 : sender_->GetSelection();
    form.senderText = sender_->GetStringSelection().utf8_string();
    // A page kept from a draft where rich pages cannot be offered is no attachment.
    if (attach_->IsShown() && attach_->GetValue()) form.attachment = rich_.Attachment();
    form.tagline = tagline_->GetValue();
    return form;
}

wxString CComposeExtMsgDlg::GetShownCounterText() const {
    return long_->IsShown() ? long_->GetLabel() : counter_->GetLabel();
}

// Recomputes everything that depends on the text and the options: the notice, the counter and the
// caption of the main button. It also copies the body into base_ and, once the window is ready,
// marks the message as modified. Code that changes a control without an event calls it afterwards.
void CComposeExtMsgDlg::UpdateCounter() {
    const ComposeExtForm form = ReadForm();
    base_.body = form.body;
    if (base_.ready) base_.modified = true;
    const ComposeCounter counter = ComputeCounter(form, base_.mode);
    ShowLengthNotice(counter.overLength, counter);
    if (counter.showLongCheck) {
        long_->SetLabel(Wx(counter.text));
        long_->Show();
        counter_->Hide();
    } else {
        counter_->SetLabel(Wx(counter.text));
        counter_->Show();
        // A ticked box stays visible even when the counter no longer asks for it. Hiding it would
        // make ReadForm report long messages as off, and the user would have no way to untick it.
        if (!long_->GetValue()) long_->Hide();
    }
    send_->SetLabel(Wx(counter.sendCaption));
    // New labels and changed visibility alter the space the rows need, so the sizers run again.
    Layout();
}

// Shows one of four length notices or hides the current one. With show false the counter is not
// read, so callers may pass an empty one.
void CComposeExtMsgDlg::ShowLengthNotice(bool show, const ComposeCounter& counter) {
    if (!show) {
        // The published notice stays until its own "X" closes it.
        if (notice_->IsShown() && noticeShown_ != "published") {
            notice_->Hide();
            noticeShown_.clear();
            Layout();
        }
        return;
    }
    std::string variant, title, text;
    // The first matching reason wins, in the order Unicode, attached page, personalised, plain. A
    // Unicode message with a page attached therefore gets the Unicode text, although the second
    // case would fit too.
    if (counter.calc.unicode != 0) {
        variant = "unicode";
        title = "This message is now longer than 70 characters";
        text =
            "You can remove the non standard (Unicode) characters to allow a longer message or you can <a "
            "href=\"hlink_rm\">convert this message to a Lumi-card</a>.";
    } else if (counter.calc.richPageAttached != 0) {
        variant = "rich";
        title = "This message is now longer than 160 characters";
        text =
            "You must reduce the length of the message, or remove the Lumi-card attachment and/or any "
            "Personalization fields.";
    } else if (counter.calc.personalised != 0) {
        variant = "personalised";
        title = "This message is now longer than 160 characters";
        text =
            "You can remove the Personalized fields to enable the Long Message feature,  or you can <a "
            "href=\"hlink_rm\">convert this message to a Lumi-card</a>.";
    } else {
        variant = "plain";
        title = "This message is now longer than 160 characters";
        text =
            "You can <a href=\"hlink_lm\">enable the Long Messages feature</a> or you can <a "
            "href=\"hlink_rm\">convert this message to a Lumi-card</a>.";
    }
    // This runs on each text change. When the right notice is already up, returning here spares
    // reloading the HTML and laying out the window again.
    if (noticeShown_ == variant && notice_->IsShown()) return;
    noticeShown_ = variant;
    notice_->SetPage(wxString::Format(kNoticeStyle, Wx(title), Wx(text)));
    notice_->Show();
    Layout();
}

void CComposeExtMsgDlg::RunNoticeLink(const wxString& target) {
    if (target == "hlink_close") {
        // The name is cleared first because ShowLengthNotice refuses to hide a notice called
        // "published". A text that is still too long brings a length notice back at the next
        // counter update.
        noticeShown_.clear();
        ShowLengthNotice(false, {});
    } else if (target == "hlink_lm") {
        // ReadForm needs the box both shown and ticked. SetValue sends no checkbox event, so the
        // two calls below do what the box's own handler would.
        long_->Show();
        long_->SetValue(true);
        ShowLengthNotice(false, {});
        UpdateCounter();
    } else if (target == "hlink_rm") {
        if (!CRichAttachmentLogic::Offered()) return;
        if (!attach_->GetValue()) {
            attach_->SetValue(true);
            OnAttachLumicard();  // opens the editor itself when long messages were on
            // The attach step may have been refused or cancelled, or may already have run the
            // composer, after which ShowAttached leaves state 2. Stopping in these cases keeps the
            // composer from opening a second time.
            if (!attach_->GetValue() || composerState_ != 1) return;
        }
        OpenComposer(true);
    }
}

void CComposeExtMsgDlg::OnNoticeLink(wxHtmlLinkEvent& event) {
    RunNoticeLink(event.GetLinkInfo().GetHref());
}

// Puts a checked line's text back into its box. The flag done only spares the To button's caption;
// the group button is reset either way.
void CComposeExtMsgDlg::ShowLineChecked(bool groups, bool done) {
    if (groups) {
        group_->ChangeValue(Wx(base_.groupText));
        groupButton_->SetLabel(CComposeBase::kGroupCaption);
        return;
    }
    to_->ChangeValue(Wx(base_.toText));
    if (!done)
        toButton_->SetLabel(base_.toCheckPending ? CComposeBase::kCheckCaption : CComposeBase::kToCaption);
}

// ChangeValue raises no text event, so a pick made from a list marks the message as modified by
// hand.
void CComposeExtMsgDlg::ShowLinePicked(bool groups) {
    if (groups) {
        group_->ChangeValue(Wx(base_.groupText));
    } else {
        to_->ChangeValue(Wx(base_.toText));
        toButton_->SetLabel(CComposeBase::kToCaption);
    }
    base_.modified = true;
}

// Handles the main button in all modes. Template modes save and end the window; otherwise the
// message is either sent directly or built into rows for the preview. A form that needs rows but
// may not have them is turned away before any names are checked.
void CComposeExtMsgDlg::OnPreview() {
    if (busy_ || ended_) return;
    if (IsTemplateMode(base_.mode)) {
        if (SaveAsTemplate()) End();
        return;
    }
    if (services_.stores == nullptr || services_.outbox == nullptr) return;
    const ComposeExtForm form = ReadForm();
    if (CComposeExtMsgLogic::TakesRowRoad(form) && !CComposeExtMsgLogic::RowRoadAllowed(form)) return;
    // With the caret in a line, the click only checks the names there.
    if (wxTextCtrl* line = CheckFocusedLine()) {
        line->ChangeValue(Wx(line == to_ ? base_.toText : base_.groupText));
        line->SetInsertionPointEnd();
        toButton_->SetLabel(base_.toCheckPending ? CComposeBase::kCheckCaption : CComposeBase::kToCaption);
        groupButton_->SetLabel(CComposeBase::kGroupCaption);
        return;
    }
    if (CComposeExtMsgLogic::TakesRowRoad(form)) {
        BuildRows();
        return;
    }
    wxBusyCursor wait;
    // wxWindowDisabler leaves the window passed to it enabled, so this one can still receive
    // clicks while the send runs. The busy flag is what turns its handlers away.
    busy_ = true;
    bool sent = false;
    {
        wxWindowDisabler disabler(this);
        sent = logic_.Send(ReadForm(), Chooser());
    }
    busy_ = false;
    // The lines are refreshed after a failed send too, so they show the names as base_ now holds
    // them.
    ShowResolvedLines();
    if (sent) End();
}

void CComposeExtMsgDlg::ShowResolvedLines() {
    to_->ChangeValue(Wx(base_.toText));
    group_->ChangeValue(Wx(base_.groupText));
    toButton_->SetLabel(base_.toCheckPending ? CComposeBase::kCheckCaption : CComposeBase::kToCaption);
    groupButton_->SetLabel(CComposeBase::kGroupCaption);
}

// The row road: the rows are built into the row preview, which stays open between
// builds and sends the message from there.
void CComposeExtMsgDlg::BuildRows() {
    if (busy_ || ended_) return;
    wxBusyCursor wait;
    busy_ = true;
    // An existing preview is reused, so its two filter boxes keep their state when the rows are
    // built again.
    if (preview_ == nullptr) preview_ = new CComposeExtMsgPreviewDlg(this, this);
    preview_->EnableControls(false);
    // The preview lists rows owned by the engine. They are dropped before the build so that it
    // does not hold on to rows the build replaces.
    preview_->ClearRows();
    std::optional<RowBuildOutcome> outcome;
    {
        wxWindowDisabler disabler(this);
        outcome =
            logic_.BuildRows(ReadForm(), Chooser(), preview_->IsOnlyInvalid(), preview_->IsSkipInvalid());
    }
    busy_ = false;
    ShowResolvedLines();
    // OnPreviewClosed sets the pointer to null, which can happen while the build is running, so it
    // is tested again before use.
    if (preview_ == nullptr) return;
    if (outcome == RowBuildOutcome::Built && logic_.Rows() != nullptr) {
        preview_->ShowBuild(*logic_.Rows());
        const ComposeExtForm form = ReadForm();
        // The bar appears only for a message with a page and without the tagline, the case that
        // costs 1.25 credits instead of 1.
        if (form.attachment.attached && !form.tagline)
            preview_->ShowMessageBar("TAGLINE DISCOUNT DISABLED", "This message will cost an additional 25%");
        // While the preview is open the message is not edited.
        EnableAllControls(false);
        if (!preview_->IsShown()) preview_->ShowNearOwner();
        preview_->EnableControls(true);
        preview_->Raise();
        return;
    }
    // A preview never shown has nothing to offer; one that is open stays, disabled,
    // until it is closed.
    if (!preview_->IsShown()) ClosePreview();
}

// Sends what the open preview shows, passing on its two filter settings. On success the preview is
// closed and this window ends; on any other outcome the preview is enabled again so the user can
// go on from there.
void CComposeExtMsgDlg::SendPreviewedMessage() {
    if (busy_ || ended_) return;
    if (preview_ == nullptr) {
        MessageBoxes().Show(
            "Internal error. Unable to send message. Contact support or restart Missivant, then try again.",
            BoxIcon::Warning);
        return;
    }
    busy_ = true;
    preview_->EnableControls(false);
    RowSendOutcome outcome = RowSendOutcome::NotBuilt;
    {
        wxBusyCursor wait;
        outcome = logic_.SendPreviewed(ReadForm(), preview_->IsOnlyInvalid(), preview_->IsSkipInvalid());
    }
    busy_ = false;
    if (outcome == RowSendOutcome::Queued) {
        ClosePreview();
        End();
        return;
    }
    // The preview may have been closed during the send, in which case nothing is left to enable.
    if (preview_ == nullptr) return;
    preview_->EnableControls(true);
    // The focus goes to the filter box that the user has to change before sending.
    if (outcome == RowSendOutcome::ViewingInvalid)
        if (wxWindow* box = preview_->FindWindow(CComposeExtMsgPreviewDlg::IDC_ONLY_INVALID)) box->SetFocus();
}

void CComposeExtMsgDlg::OnPreviewRefresh() {
    BuildRows();
}

// Runs when the preview reports its own closing, so the pointer is only dropped and not destroyed
// here. The message can be edited again from this point.
void CComposeExtMsgDlg::OnPreviewClosed() {
    preview_ = nullptr;
    EnableAllControls(true);
}

// The contact editor opens over the preview while there is one, and otherwise over this window.
bool CComposeExtMsgDlg::EditContact(std::uint32_t contactId) {
    return RunContactEditor(contactId, preview_ != nullptr ? static_cast<wxWindow*>(preview_) : this);
}

// Disables the window's controls and later gives back exactly those it disabled, so
// what the mode disabled stays disabled.
void CComposeExtMsgDlg::EnableAllControls(bool enable) {
    if (!enable) {
        for (wxWindow* child : GetChildren()) {
            // Top-level children are skipped because the preview must stay usable while this
            // window is locked. IsThisEnabled looks at the control's own flag, so a second call,
            // as on a preview refresh, finds the controls already disabled and adds no duplicates
            // to the list.
            if (child->IsTopLevel() || !child->IsThisEnabled()) continue;
            child->Disable();
            disabledControls_.push_back(child);
        }
        return;
    }
    for (wxWindow* child : disabledControls_) child->Enable();
    disabledControls_.clear();
}

// Closes the preview from this side. It does not enable the controls: one caller ends the window
// next, and the other closes a preview that was never shown, before any control was disabled.
void CComposeExtMsgDlg::ClosePreview() {
    if (preview_ == nullptr) return;
    CComposeExtMsgPreviewDlg* preview = preview_;
    // The member is cleared first, so code that runs during the steps below finds no preview.
    // Destroy can delete a top-level window later, which is why the rows are let go before it.
    preview_ = nullptr;
    preview->Detach();
    preview->ClearRows();
    preview->Destroy();
}

void CComposeExtMsgDlg::OpenFromTemplate(const CTemplateEntry& templ) {
    ShowTemplateForm(logic_.OpenFromTemplate(templ));
    // The sender is taken from base_.row, so this has to come after the logic has opened the
    // template.
    if (senderChoice_) senderChoice_->Select(&base_.row.senderId);
    UpdateCounter();
}

void CComposeExtMsgDlg::Clear() {
    // When the logic refuses, the window keeps its contents.
    if (!logic_.Clear()) return;
    ClearFields();
    toButton_->SetLabel(CComposeBase::kToCaption);
    groupButton_->SetLabel(CComposeBase::kGroupCaption);
    UpdateCounter();
    // UpdateCounter has just marked the message as modified, so the flag is reset after it and not
    // before.
    base_.modified = false;
}

void CComposeExtMsgDlg::InsertTokenAt(int choice) {
    if (long_->IsShown() && long_->GetValue()) {
        // Tokens and long messages do not go together: the switch goes off when the text fits without it.
        ComposeExtForm form = ReadForm();
        form.longMessages = false;
        // The copy of the form is counted with long messages off, as a single message. Against a
        // limit of 160, a text of 170 leaves -10 and brings up the box, while one of 150 leaves 10
        // and switches long messages off. Either way this call inserts nothing.
        if (ComputeCounter(form, base_.mode).calc.GetRemaining() < 0) {
            MessageBoxes().Show(
                "This version of Missivant doesn't permit the simultaneous use of Long Messages and "
                "Personalized Messages.\n\nYou should reduce the length of the Message, then try again.",
                BoxIcon::Information, "Restriction");
        } else {
            long_->SetValue(false);
            UpdateCounter();
        }
        return;
    }
    // The choice control reports -1 for no selection, and an index past the end has no token
    // either.
    if (choice < 0 || choice >= static_cast<int>(tokens_->GetCount())) return;
    // The insertion is worked out on a copy of the text at the current caret. The result brings
    // both the new body and the place where the caret belongs afterwards.
    const TokenInsertion inserted =
        InsertToken(body_->GetUnicodeText(), body_->GetInsertionPoint(), ToU16(tokens_->GetString(choice)));
    ShowTokenBody(inserted.body, inserted.caret);
}

// --- the Lumi-card strip ---------------------------------------------------------

void CComposeExtMsgDlg::TakeStoredAttachment(const ComposeRequest& request) {
    RichAttachment stored;
    const bool offered = CRichAttachmentLogic::Offered();
    // The page comes from one of three places by mode: the template, the forwarded card, or the
    // row of a draft. A page id of 0 means there is none, and the window then opens without an
    // attachment.
    if (IsTemplateMode(base_.mode) || base_.mode == kComposeFromTemplate) {
        if (request.templ && request.templ->GetRichPageID() != 0)
            stored = RichAttachment{true, request.templ->GetRichPageID(), request.templ->GetRichPageName()};
    } else if (base_.mode == kComposeForward) {
        if (request.forwardedCard.richMessageId != 0) stored = request.forwardedCard;
    } else if (base_.row.draftFlag != 0 && base_.row.attachedRichPageId != 0) {
        stored = RichAttachment{true, base_.row.attachedRichPageId, std::string()};
        if (offered) {
            // The row keeps only the id, so the name is looked up. Where pages are not offered the
            // lookup is skipped and the attachment is kept without a name.
            stored.name = RichPageTools().PageName(stored.richMessageId);
            if (stored.name.empty()) return;  // a page no longer known is not attached
        }
    }
    if (!stored.attached) return;
    // The page is stored before the test below, so it survives where pages are not offered.
    // ReadForm leaves it out there because the attach box is hidden.
    rich_.SetAttachment(stored);
    if (!offered) return;  // kept untouched for the draft or template
    attach_->SetValue(true);
    std::u16string body = body_->GetUnicodeText();
    if (!rich_.CheckAtOpening(body)) {
        // The constructor only records the wish to close; the factory asks for it afterwards and
        // ends the window before it is ever shown.
        closeRequested_ = true;
        return;
    }
    // A new message started with a page (the Lumi-cards list's Attach and Send) gets
    // its link placeholder as a ticked attach box gives it; a template's body has it.
    if (base_.mode == kComposeFromTemplate)
        body = UpdateLinkPlaceholder(body, CurrentPersonalisationTokens(), true, tagline_->GetValue());
    // The body goes in first, because ShowAttached ends by counting it.
    ApplyBody(body);
    ShowAttached();
}

// Ends a window that was never shown, giving up its hold on the edited row first.
void CComposeExtMsgDlg::EndAtOpening() {
    logic_.ReleaseEditedRow();
    End();
}

// Writes the body back after a page operation and marks its click link. An unchanged text is not
// written again, but the link is styled in either case.
void CComposeExtMsgDlg::ApplyBody(const std::u16string& body) {
    if (body != body_->GetUnicodeText()) body_->SetUnicodeText(body);
    const RichAttachment& page = rich_.Attachment();
    if (!page.attached || page.richMessageId == 0) return;
    // The click link shows as a link.
    const std::u16string placeholder =
        Utf16FromUtf8(GetLinkHost(CurrentPersonalisationTokens(), true, tagline_->GetValue()));
    // The search runs from the end, so the last occurrence is the one styled. With four characters
    // before a placeholder of ten, at is 4 and the style covers positions 4 to 14, the end
    // excluded. The host depends on the tagline box, so the body must have been made with the same
    // setting.
    const std::size_t at = body.rfind(placeholder);
    if (at == std::u16string::npos) return;
    wxTextAttr link;
    link.SetTextColour(*wxBLUE);
    link.SetFontUnderlined(true);
    body_->SetStyle(static_cast<long>(at), static_cast<long>(at + placeholder.size()), link);
}

// Shows or hides the strip and resizes the window to suit. Nothing happens when it is already in
// the wanted state, so a repeated call does not undo a size the user has set.
void CComposeExtMsgDlg::ShowStrip(bool show) {
    if (show == strip_->IsShown()) return;
    if (show && phone_ == nullptr) {
        // The web view is created the first time the strip is shown, so a message without a page
        // never starts one.
        auto* phone = new CComposePhonePreview(strip_);
        phone->SetMinSize(FromDIP(wxSize(240, 400)));
        strip_->GetSizer()->Insert(1, phone, 1, wxEXPAND | wxALL, 4);
        phone_ = phone;
    }
    // The hint shows as long as no page has been previewed or the attachment has no id;
    // NavigatePreview takes it away.
    if (show) pickHint_->Show(previewShown_.empty() || rich_.Attachment().richMessageId == 0);
    strip_->Show(show);
    const int height = GetSize().y;
    Layout();
    const wxSize best = GetSizer()->ComputeFittingWindowSize(this);
    // The width follows the contents in both directions, while the height never shrinks. With a
    // height of 600 and a best size of 700 by 520, the window becomes 700 by 600.
    SetSize(wxSize(best.x, std::max(height, best.y)));
    Layout();
}

// Brings the window in line with a page that rich_ already holds. The strip must be shown first,
// because it creates the phone preview and NavigatePreview does nothing without one.
void CComposeExtMsgDlg::ShowAttached() {
    attach_->SetValue(true);
    ShowStrip(true);
    composerState_ = 2;
    NavigatePreview(GetPreviewLink());
    UpdateCounter();
}

void CComposeExtMsgDlg::NavigatePreview(const std::string& url) {
    if (phone_ == nullptr || url.empty()) return;
    // The address is remembered so that hiding and showing the strip again does not bring back the
    // hint while a page is attached.
    previewShown_ = url;
    if (pickHint_->IsShown()) {
        pickHint_->Hide();
        strip_->Layout();
    }
    // ShowStrip fills phone_ with a CComposePhonePreview, so the cast holds.
    static_cast<CComposePhonePreview*>(phone_)->NavigateAllowed(url);
}

std::string CComposeExtMsgDlg::GetPreviewLink() const {
    return LumicardPreviewLink(rich_.Attachment().richMessageId, tagline_->GetValue());
}

// Handles a change of the attach box, and is also called directly after code has set the box. The
// logic decides whether the tick stands, whether long messages must go off and whether the
// composer opens, and may change the body it is given.
void CComposeExtMsgDlg::OnAttachLumicard() {
    if (busy_ || ended_) return;
    std::u16string body = body_->GetUnicodeText();
    const bool longOn = long_->IsShown() && long_->GetValue();
    const CRichAttachmentLogic::AttachResult result = rich_.OnAttach(attach_->GetValue(), longOn, body);
    // The logic can refuse the user's tick, so its answer is written back. SetValue sends no event
    // and does not start this handler again.
    attach_->SetValue(result.ticked);
    if (!result.ticked) composerState_ = 1;
    if (result.longMessagesOff) long_->SetValue(false);
    ApplyBody(body);
    ShowStrip(result.ticked);
    UpdateCounter();
    // This comes last, with the strip and the counter already settled, because OpenComposer can
    // itself call back into this function when the user cancels.
    if (result.opensEditor) OpenComposer(true);
}

// Runs the composer and attaches its result. The last argument to rich_ is true in state 1, which
// is set when no page is attached or a new one is asked for; state 2 stands for the attached page.
void CComposeExtMsgDlg::OpenComposer(bool convert) {
    std::u16string body = body_->GetUnicodeText();
    if (!rich_.OpenComposer(convert, body, composerState_ == 1)) {
        if (convert && attach_->GetValue()) {
            // The conversion was cancelled: the window narrows again.
            attach_->SetValue(false);
            // The box was set by code and raised no event, so the handler is called by hand to
            // remove the attachment and hide the strip.
            OnAttachLumicard();
        }
        return;
    }
    ApplyBody(body);
    ShowAttached();
    // The notice tells the user to click Send, which the template modes do not offer.
    if (!IsTemplateMode(base_.mode)) ShowPublishedNotice();
}

void CComposeExtMsgDlg::ShowPublishedNotice() {
    // The name differs from the four length variants. A text within the limit therefore leaves
    // this notice standing, while one that is too long replaces it with a length notice.
    noticeShown_ = "published";
    notice_->SetPage(wxString::Format(kNoticeStyle, "Lumi-card published and ready to send",
                                      "Click 'Send' to send the message to your selected contacts."));
    notice_->Show();
    Layout();
}

void CComposeExtMsgDlg::OnComposerButton() {
    if (busy_ || ended_) return;
    const RichAttachment& page = rich_.Attachment();
    // The state is worked out afresh on each click: an attached page with an id opens for editing,
    // and anything else starts a new one.
    composerState_ = page.attached && page.richMessageId != 0 ? 2 : 1;
    OpenComposer(false);
}

int CComposeExtMsgDlg::GetComposerMenuId() const {
    const RichAttachment& page = rich_.Attachment();
    return page.attached && page.richMessageId != 0 ? IDM_RM_DROPDOWN : IDM_RM_DROPDOWN_NEW;
}

std::unique_ptr<wxMenu> CComposeExtMsgDlg::MakeComposerMenu() const {
    auto menu = std::make_unique<wxMenu>();
    // Editing and previewing need a page, so without one the menu holds only the two ways to get
    // one.
    if (GetComposerMenuId() == IDM_RM_DROPDOWN) {
        menu->Append(ID_RM_EDIT, "Open for editing...");
        menu->Append(ID_RM_PREVIEW, "Preview in the default browser");
        menu->AppendSeparator();
    }
    menu->Append(ID_RM_NEW, "Create a new Lumi-card...");
    menu->Append(ID_RM_SELECT, "Select an existing Lumi-card...");
    return menu;
}

void CComposeExtMsgDlg::RunComposerCommand(int id) {
    if (busy_ || ended_) return;
    switch (id) {
        case ID_RM_EDIT:
            OnComposerButton();
            break;
        case ID_RM_PREVIEW:
            // An empty address, as when no link can be made, leaves the browser alone.
            if (const std::string link = GetPreviewLink(); !link.empty()) wxLaunchDefaultBrowser(Wx(link));
            break;
        case ID_RM_NEW:
            // State 1 is forced even when a page is attached, so the composer starts a new page
            // instead of opening that one.
            composerState_ = 1;
            OpenComposer(false);
            break;
        case ID_RM_SELECT: {
            std::u16string body = body_->GetUnicodeText();
            // When no page was selected, the body, the strip and the counter are left alone.
            if (!rich_.SelectExisting(body)) break;
            ApplyBody(body);
            ShowAttached();
            break;
        }
        default:
            break;
    }
}

// The tagline decides which link host the body uses. The logic adapts the text first, and
// ApplyBody then finds the placeholder with the same setting and styles it again.
void CComposeExtMsgDlg::OnTaglineCheck() {
    std::u16string body = body_->GetUnicodeText();
    rich_.OnTagline(tagline_->GetValue(), body);
    ApplyBody(body);
    UpdateCounter();
}

// --- the factory --------------------------------------------------------------------

bool CComposeWindows::Open(const ComposeRequest& request) {
    // The provider can be unset or can return nothing. Both cases give false, and no window is
    // created.
    const std::optional<ComposeServices> services = services_ ? services_() : std::nullopt;
    if (!services) return false;
    if (request.kind != ComposeWindowKind::Extended)
        return OpenPersonalisedWindow(nullptr, request, *services);
    // No parent: the window has its own task-bar button and outlives no frame's child list.
    auto* window = new CComposeExtMsgDlg(nullptr, request, *services);
    if (window->IsCloseRequested()) {
        // The attached page could not be used, and the user was told.
        window->EndAtOpening();
        // The request counts as handled, so the result is true, but last_ keeps its earlier value
        // because this window is ending.
        return true;
    }
    last_ = window;
    window->ShowInFront();
    return true;
}

}  // namespace missivant
