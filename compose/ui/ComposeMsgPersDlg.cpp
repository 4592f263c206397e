/*
 * Runs the personalised compose window in its variants, with CComposePersLogic making the
 * decisions and this class moving data between it and the controls. ReadForm collects the controls
 * into a ComposePersForm, Preview or Send takes it, and ShowRows brings the built rows, totals and
 * counter back. An edit goes through Edited, which tells the logic and then sets the Send button
 * from its answer. The list model points into the logic's row engine, so the rows are detached
 * before a new build, on Clear and at the end. busy_ keeps Preview and Send from starting while
 * either is running.
 */
#include "compose/ui/ComposeMsgPersDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

#include "compose/RecipientResolving.h"
#include "compose/ScheduleAndTemplates.h"
#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeDialogs.h"
#include "compose/ui/ComposeText.h"
#include "compose/ui/ResolveRecipientDialog.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "compose/ui/WxSenderCombo.h"
#include "contacts/ContactStores.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"

namespace missivant {

// The order matters. BuildControls reads the variant's policy from logic_, FillFromRequest needs
// the controls, and BecomeReady comes after the filling because UpdateCounter and Edited do not
// mark the message as modified while base_.ready is false. SyncSend then gives the button its
// first state.
CComposeMsgPersDlg::CComposeMsgPersDlg(wxWindow* parent, const ComposeRequest& request,
                                       const ComposeServices& services, PersVariant variant)
    : CComposeWindowBase(parent, PersVariantPolicy::For(variant).dialogId, request, services),
      logic_(base_, services, variant) {
    base_.row.batchFlag = 1;  // a personalised message: the send thread sends its batch file
    logic_.Ext().editedTemplate = request.templ;
    if (request.templ) logic_.Ext().lastTemplateName = request.templ->GetName();
    BuildControls();
    FillFromRequest(request);
    BecomeReady();
    SyncSend();
}

CComposeMsgPersDlg::~CComposeMsgPersDlg() {
    // The model is reference counted and the list control is destroyed later by the base class,
    // while logic_ and its rows go as soon as this body ends.
    if (model_) model_->SetRows(nullptr);
}

// Every variant creates the controls of all three steps and hides what it does not use, so the
// other methods can use the list, filters and tokens without null checks. The exceptions are
// enableReply_ and options_, which exist only when the policy asks for them, and the toolbar,
// which template mode does without.
void CComposeMsgPersDlg::BuildControls() {
    const PersVariantPolicy& policy = logic_.Policy();
    const bool templateMode = logic_.TemplateMode();
    auto* top = new wxBoxSizer(wxVERTICAL);

    if (!templateMode) {
        MakeToolBar();
        toolbar_->Realize();
        top->Add(toolbar_, 0, wxEXPAND);
    }

    // Step 1.
    auto* step1 = new wxStaticBoxSizer(
        wxVERTICAL, this,
        policy.rowList
            ? "Step 1: Select who you want to send this message to. (tip - Groups are ideal for this)"
            : wxString());
    step1->Add(MakeRecipientGrid(step1->GetStaticBox()), 0, wxALL | wxEXPAND, 4);
    top->Add(step1, 0, wxALL | wxEXPAND, 6);

    // Step 2.
    const wxString step2Caption =
        !policy.rowList    ? wxString()
        : policy.replyLink ? wxString("Step 2: Compose the Message")
                           : wxString("Step 2: Compose the Message using token fields where necessary");
    auto* step2 = new wxStaticBoxSizer(wxVERTICAL, this, step2Caption);
    wxWindow* box2 = step2->GetStaticBox();
    auto* tokenRow = new wxBoxSizer(wxHORIZONTAL);
    auto* tokenLabel = new wxStaticText(box2, wxID_ANY, "Insert Token Field:");
    tokens_ = new wxChoice(box2, IDC_TOKENS, wxDefaultPosition, wxSize(180, -1));
    const CPersonalisationTokens tokenSet = CurrentPersonalisationTokens();
    // InsertToken treats item 0 as the prompt, so PersTokenList must put the prompt first.
    for (const std::u16string& token : PersTokenList(tokenSet, policy.variant))
        tokens_->Append(FromU16(token));
    tokens_->SetSelection(0);
    tokenRow->Add(tokenLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    tokenRow->Add(tokens_, 0);
    if (policy.replyLink) {
        enableReply_ = new wxCheckBox(box2, IDC_ENABLE_REPLY, "Enable Internet Reply:");
        enableReply_->SetValue(true);
        tokenRow->AddStretchSpacer();
        tokenRow->Add(enableReply_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        if (!policy.rowList) enableReply_->Hide();  // the compact window always links
    }
    if (!policy.rowList) {
        tokenLabel->Hide();
        tokens_->Hide();
    }
    step2->Add(tokenRow, 0, wxALL | wxEXPAND, 4);
    if (policy.variant == PersVariant::Standard)
        step2->Add(new wxStaticText(box2, 1851,
                                    "Each token is replaced by the Contact's own value, e.g. {Title} by "
                                    "\"Mr\" and {First Name} by \"John\"."),
                   0, wxLEFT | wxRIGHT, 4);
    body_ = new CRichEditCtrlEx(box2, IDC_BODY);
    body_->SetMinSize(wxSize(480, policy.rowList ? 90 : 110));
    step2->Add(body_, 1, wxALL | wxEXPAND, 4);
    counter_ = new wxStaticText(box2, IDC_COUNTER, "Approximately 160 characters available");
    step2->Add(counter_, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 4);
    // One step takes the spare height: the body when step 3 is hidden, otherwise the row list with
    // the body's step at its natural height.
    top->Add(step2, templateMode || !policy.rowList ? 1 : 0, wxLEFT | wxRIGHT | wxEXPAND, 6);

    // Step 3.
    auto* step3 = new wxStaticBoxSizer(
        wxVERTICAL, this,
        "Step 3: Select additional options and Preview the Message, then when satisfied, click 'Send'");
    wxWindow* box3 = step3->GetStaticBox();
    rowList_ = new wxDataViewCtrl(box3, IDC_ROWS, wxDefaultPosition, wxSize(-1, 160),
                                  wxDV_SINGLE | wxDV_ROW_LINES | wxDV_HORIZ_RULES);
    model_ = new CRowListDataModel();
    model_->ShowIn(rowList_);
    step3->Add(rowList_, 1, wxALL | wxEXPAND, 4);
    // The totals line has the whole width: after a Preview it is longer than its
    // first text, and beside the filters it was cut.
    totals_ = new wxStaticText(box3, IDC_TOTALS, "Total: 0  (valid: 0, invalid 0)");
    step3->Add(totals_, 0, wxLEFT | wxRIGHT | wxEXPAND, 4);
    auto* filters = new wxBoxSizer(wxHORIZONTAL);
    removeInvalid_ = new wxCheckBox(box3, IDC_REMOVE_INVALID, "Remove Invalid Rows");
    onlyInvalid_ = new wxCheckBox(box3, IDC_ONLY_INVALID, "Only show invalid rows");
    filters->AddStretchSpacer();
    filters->Add(removeInvalid_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    filters->Add(onlyInvalid_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    step3->Add(filters, 0, wxALL | wxEXPAND, 4);
    top->Add(step3, 1, wxALL | wxEXPAND, 6);
    // Hidden before SetSizerAndFit, so the window is measured without this step.
    if (templateMode || !policy.rowList) top->Hide(step3, true);

    wxBoxSizer* bottom = MakeBottomRow();
    if (!policy.optionsCaption.empty()) {
        options_ = new wxButton(this, IDC_OPTIONS, Wx(policy.optionsCaption));
        options_->Hide();  // it offers nothing yet
        bottom->Add(options_, 0, wxRIGHT, 6);
    }
    preview_ = new wxButton(this, IDC_PREVIEW, "&Preview");
    send_ = new wxButton(this, IDC_SEND, templateMode ? "&Save" : "&Send");
    bottom->Add(preview_, 0, wxRIGHT, 6);
    EndBottomRow(bottom);
    top->Add(bottom, 0, wxALL | wxEXPAND, 8);
    if (templateMode) {
        scheduleButton_->Hide();
        schedule_->Hide();
    }
    // Enter previews where there is a row list, and sends or saves at once where there is none.
    if (templateMode || !policy.rowList) {
        preview_->Hide();
        send_->SetDefault();
    } else {
        preview_->SetDefault();
    }
    SetSizerAndFit(top);
    // The fitted size becomes the smallest one, so the user cannot shrink the window until
    // controls are cut off.
    SetMinSize(GetSize());
    // Without this wxDialog would turn the Esc key into a click on Cancel.
    SetEscapeId(wxID_NONE);

    BindCommonCommands(true, false);
    // UpdateCounter comes first because it copies the text into base_.body, so the logic sees the
    // new body when Edited calls it.
    BindCommands(wxEVT_TEXT, {{IDC_BODY, [this] {
                                   UpdateCounter();
                                   Edited();
                               }}});
    Bind(wxEVT_CHECKBOX, &CComposeMsgPersDlg::OnFilter, this, IDC_ONLY_INVALID);
    Bind(wxEVT_CHECKBOX, &CComposeMsgPersDlg::OnFilter, this, IDC_REMOVE_INVALID);
    BindCommands(wxEVT_CHECKBOX, {{IDC_ENABLE_REPLY, [this] { Edited(); }}});
    BindCommands(wxEVT_BUTTON, {
                                   {IDC_PREVIEW, [this] { OnPreview(); }},
                                   {IDC_SEND, [this] { OnSend(); }},
                               });
    BindCommands(wxEVT_CHOICE, {{IDC_TOKENS, [this] { InsertToken(tokens_->GetSelection()); }}});
    rowList_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& e) {
        if (e.GetItem().IsOk()) EditRowContact(model_->GetRow(e.GetItem()));
    });
}

void CComposeMsgPersDlg::FillFromRequest(const ComposeRequest& request) {
    const CSettingsFile& settings = GetSettingsFile();
    // A new message takes the list's choice or the default sender id.
    FillSenderList(base_.mode != kComposeNew);
    // With button and list heights of 26 and 23, freed is 26 + 6 = 32 and a body minimum of 90
    // becomes 122. The sender list is only hidden, so ReadForm can still read it.
    if (settings.GetInt(settings_keys::kCountryCode) == 27) {
        // No sender ids here: the From row goes and the body takes its room.
        const int freed = std::max(fromButton_->GetBestSize().y, sender_->GetBestSize().y) + 6;
        sender_->Hide();
        fromButton_->Hide();
        wxSize size = body_->GetMinSize();
        size.y += freed;
        body_->SetMinSize(size);
    }
    FillOpeningForm(request);
    FinishOpening();
}

// No selected sender (-1) is passed on as index 0 with an empty text. A variant without the reply
// box counts as reply enabled, and so does the compact window, whose hidden box stays ticked.
ComposePersForm CComposeMsgPersDlg::ReadForm() const {
    ComposePersForm form;
    form.body = body_->GetUnicodeText();
    form.onlyInvalid = onlyInvalid_->GetValue();
    form.removeInvalid = removeInvalid_->GetValue();
    form.senderIndex = sender_->GetSelection() < 0 ? 0 : sender_->GetSelection();
    form.senderText = sender_->GetStringSelection().utf8_string();
    form.replyEnabled = enableReply_ == nullptr || enableReply_->GetValue();
    return form;
}

std::size_t CComposeMsgPersDlg::GetRowCount() const {
    return model_ ? model_->Rows().Count() : 0;
}

// Shows an estimate made from the text alone; after a build ShowRows may replace it with the
// counter taken from the rows. Before the window is ready the body is still copied but not marked
// as modified.
void CComposeMsgPersDlg::UpdateCounter() {
    base_.body = body_->GetUnicodeText();
    if (base_.ready) base_.modified = true;
    counter_->SetLabel(Wx(logic_.Estimate(base_.body).text));
}

// Shared by the changes that can make built rows out of date. The logic is told first, since
// SyncSend only asks it whether sending is still allowed.
void CComposeMsgPersDlg::Edited() {
    if (!base_.ready) return;
    base_.modified = true;
    logic_.OnEdited();
    SyncSend();
}

void CComposeMsgPersDlg::SyncSend() {
    send_->Enable(logic_.SendEnabled());
}

void CComposeMsgPersDlg::OnFilter(wxCommandEvent& event) {
    // The two boxes exclude each other.
    if (event.GetId() == IDC_ONLY_INVALID && onlyInvalid_->GetValue()) removeInvalid_->SetValue(false);
    if (event.GetId() == IDC_REMOVE_INVALID && removeInvalid_->GetValue()) onlyInvalid_->SetValue(false);
    if (!logic_.TemplateMode()) {
        const CRowEngine* rows = logic_.Rows();
        // Read before OnEdited, which may change the state of the rows. CallAfter lets the
        // checkbox event finish before the build starts and disables the box. The SetValue calls
        // above send no events, so the two boxes do not trigger each other.
        const bool listed = rows != nullptr && rows->Built();
        logic_.OnEdited();
        SyncSend();
        // Rows already listed are built again at once with the filter, which makes Send
        // ready again without another Preview.
        if (listed) CallAfter([this] { OnPreview(); });
    }
}

// Send is left out of the list because enabling it is the logic's decision: switching the controls
// back on does not make it ready by itself.
void CComposeMsgPersDlg::EnableControls(bool enable) {
    for (wxWindow* w :
         {static_cast<wxWindow*>(cancel_), static_cast<wxWindow*>(scheduleButton_),
          static_cast<wxWindow*>(onlyInvalid_), static_cast<wxWindow*>(removeInvalid_),
          static_cast<wxWindow*>(body_), static_cast<wxWindow*>(to_), static_cast<wxWindow*>(group_),
          static_cast<wxWindow*>(sender_), static_cast<wxWindow*>(toButton_),
          static_cast<wxWindow*>(groupButton_), static_cast<wxWindow*>(tokens_),
          static_cast<wxWindow*>(preview_), static_cast<wxWindow*>(rowList_)})
        w->Enable(enable);
    if (!enable)
        send_->Disable();
    else
        SyncSend();
}

void CComposeMsgPersDlg::ShowRows() {
    const CRowEngine* rows = logic_.Rows();
    // The model gets a pointer, not a copy, so the engine's vector must stay in place while it is
    // listed. Rows that are not built yet give an empty list.
    model_->SetRows(rows != nullptr && rows->Built() ? &rows->Rows() : nullptr);
    totals_->SetLabel(Wx(logic_.TotalsLine()));
    // An empty text means the build has nothing better to show, and the estimate stays.
    const std::string counter = logic_.CounterAfterBuild();
    if (!counter.empty()) counter_->SetLabel(Wx(counter));
    Layout();
}

// Does nothing in the compact window or in template mode, which have no row list, or while another
// run is busy.
void CComposeMsgPersDlg::OnPreview() {
    if (busy_ || ended_ || !logic_.Policy().rowList || logic_.TemplateMode()) return;
    if (services_.stores == nullptr || services_.outbox == nullptr) return;
    // With the caret in a line, the click only checks the names there.
    if (wxTextCtrl* line = CheckFocusedLine()) {
        ShowRecipientLines();
        line->SetInsertionPointEnd();
        return;
    }
    wxBusyCursor wait;
    busy_ = true;
    // The old rows are detached before the logic builds again, as the list may repaint during the
    // build and would read a vector that is being changed.
    model_->SetRows(nullptr);
    EnableControls(false);
    {
        // Blocks the application's other top-level windows during the build. The inner block ends
        // this before the controls are switched on again.
        wxWindowDisabler disabler(this);
        logic_.Preview(ReadForm(), Chooser());
    }
    busy_ = false;
    ShowRecipientLines();
    ShowRows();
    EnableControls(true);
}

// Also the Save button of template mode. The name asker set in asker_ takes precedence over the
// window's own dialog.
void CComposeMsgPersDlg::OnSend() {
    if (busy_ || ended_) return;
    CWxTemplateNameAsker own(this, *services_.templates);
    ITemplateNameAsker& asker = asker_ != nullptr ? *asker_ : own;
    busy_ = true;
    EnableControls(false);
    CComposePersLogic::SendResult result;
    {
        wxBusyCursor wait;
        result = logic_.Send(ReadForm(), Chooser(), asker);
    }
    busy_ = false;
    // After End the window is on its way out, so nothing below may touch the controls.
    if (result.closes) {
        End();
        return;
    }
    ShowRecipientLines();
    if (!logic_.Policy().rowList) model_->SetRows(nullptr);
    EnableControls(true);
    // Must follow EnableControls(true), since a disabled box cannot take the focus.
    if (result.outcome == RowSendOutcome::ViewingInvalid) onlyInvalid_->SetFocus();
}

void CComposeMsgPersDlg::OpenFromTemplate(const CTemplateEntry& templ) {
    ShowTemplateForm(logic_.OpenFromTemplate(templ));
    UpdateCounter();
    Edited();
}

void CComposeMsgPersDlg::Clear() {
    // The logic may refuse, and then the fields and rows stay as they were.
    if (!logic_.Clear()) return;
    ClearFields();
    ShowRecipientLines();
    model_->SetRows(nullptr);
    totals_->SetLabel("Total: 0  (valid: 0, invalid 0)");
    UpdateCounter();
    // Reset after UpdateCounter, which sets the flag on a ready window; in the other order a
    // cleared window would count as modified.
    base_.modified = false;
    SyncSend();
}

// With "Hello " in the body, choosing {Title} gives "Hello {Title}". No selection (-1) is turned
// away together with the prompt.
void CComposeMsgPersDlg::InsertToken(int choice) {
    // Item 0 is the prompt; the chosen token goes to the end of the text.
    if (choice <= 0 || choice >= static_cast<int>(tokens_->GetCount())) return;
    ShowTokenBody(body_->GetUnicodeText() + ToU16(tokens_->GetString(choice)), -1);
}

// Contact id 0 means the row has no contact to edit. A saved contact may change token values in
// the listed rows, so it counts as an edit; unlike a filter change, it does not start a new build.
void CComposeMsgPersDlg::EditRowContact(std::size_t row) {
    const std::uint32_t contactId = model_->Rows().ContactId(row);
    if (contactId == 0) return;
    const bool saved = RunContactEditor(contactId, this);
    if (saved && !logic_.TemplateMode()) {
        logic_.OnEdited();
        SyncSend();
    }
}

void CComposeMsgPersDlg::OnEnding() {
    model_->SetRows(nullptr);
}

// Kinds other than the two reply-link ones open the standard variant. The request is copied
// because an empty title is filled with the variant's caption. The window is modeless and ends
// itself, so the pointer is not kept.
bool OpenPersonalisedWindow(wxWindow* parent, const ComposeRequest& request,
                            const ComposeServices& services) {
    PersVariant variant = PersVariant::Standard;
    if (request.kind == ComposeWindowKind::ReplyLink) variant = PersVariant::ReplyLink;
    if (request.kind == ComposeWindowKind::ReplyLinkAuto) variant = PersVariant::ReplyLinkAuto;
    ComposeRequest titled = request;
    if (titled.title.empty()) titled.title = PersVariantPolicy::For(variant).caption;
    auto* window = new CComposeMsgPersDlg(parent, titled, services, variant);
    window->ShowInFront();
    return true;
}

}  // namespace missivant
