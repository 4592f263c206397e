/*
 * Shared frame of the compose windows: it builds the common controls, fills them from a request,
 * runs the commands every variant has, and takes the window down once. State lives in base_, and
 * the controls are repainted from it after a check or a pick, while typing flows back through the
 * text handlers. A derived window creates its controls, binds the commands, fills the form and
 * then calls BecomeReady. It supplies the variant's behaviour through hooks such as EditLogic,
 * StoreDraft and OnEnding. Saving a draft, Cancel and the close box all finish in End, after which
 * ended_ turns further commands and events away.
 */
#include "compose/ui/ComposeWindowBase.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <utility>

#include "compose/RecipientResolving.h"
#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeDialogs.h"
#include "compose/ui/ComposeText.h"
#include "compose/ui/ResolveRecipientDialog.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "compose/ui/WxSenderCombo.h"
#include "contacts/ContactStores.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ContactEntry.h"
#include "storage/TemplateManager.h"

namespace missivant {

CComposeWindowBase::CComposeWindowBase(wxWindow* parent, int dialogId, const ComposeRequest& request,
                                       const ComposeServices& services)
    : services_(services), idleTimer_(this, ID_IDLE_TIMER) {
    // A window of its own beside the main window, not a dialog over it: created as a
    // top-level window without the dialog mark, the window manager stacks it like the
    // main window. Marked a dialog with no owner, it is kept above every window of the
    // program (openbox), so the main window the user clicks, and a box or notice that
    // opens on it, stay hidden behind it.
    wxTopLevelWindow::Create(parent, dialogId, Wx(request.title), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxDIALOG_NO_PARENT |
                                 wxTAB_TRAVERSAL);
    // The row is taken over first because the opening text, the schedule label and the sender
    // selection are all read from base_.row later.
    base_.mode = request.mode;
    base_.row = request.row;
}

CComposeWindowBase::~CComposeWindowBase() {
    // Reached with or without End having run, so the timer stop and the release below may be
    // second calls.
    idleTimer_.Stop();
    // No notice of the sender-id manager reaches a window that is going.
    if (senderChoice_) senderChoice_->Release();
}

void CComposeWindowBase::ShowInFront() {
    CentreOnOwner(this);  // a normal window is placed where the window manager likes
    Show();
    Raise();
}

// Last step of opening, called once the controls exist and are filled. It reaches the variant
// through virtual calls, so it cannot run from this base's constructor, where those calls would
// not yet reach the derived class.
void CComposeWindowBase::BecomeReady() {
    if (IsTemplateMode(base_.mode)) ComposeFrame().AddOpenCompose(1);
    EditLogic().TakeEditedRow();
    base_.ready = true;
    UpdateCounter();
    base_.modified = false;  // a window nobody has touched keeps nothing unsaved
    Bind(wxEVT_CLOSE_WINDOW, &CComposeWindowBase::OnCloseWindow, this);
    // Skip passes the activation on, so that wx's own handling of it still runs.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        OnActivated(event.GetActive());
        event.Skip();
    });
    Bind(wxEVT_TIMER, &CComposeWindowBase::OnIdleTimer, this, ID_IDLE_TIMER);
}

// Each command is copied into its handler, because the list is a temporary at the call sites while
// the handlers last as long as the window.
void CComposeWindowBase::BindCommands(const wxEventTypeTag<wxCommandEvent>& type, CommandList commands) {
    for (const auto& [id, run] : commands)
        Bind(
            type, [run = run](wxCommandEvent&) { run(); }, id);
}

// Binds by control id on the window itself. Button and text events travel up from child controls,
// so this works even when the recipient grid sits on a panel. The two template flags are captured
// by value and used each time the template list opens.
void CComposeWindowBase::BindCommonCommands(bool personalisedTemplates, bool standardTemplates) {
    Bind(wxEVT_TEXT, &CComposeWindowBase::OnToChanged, this, IDC_TO);
    Bind(wxEVT_TEXT, &CComposeWindowBase::OnGroupChanged, this, IDC_GROUP);
    Bind(wxEVT_BUTTON, &CComposeWindowBase::OnScheduleButton, this, IDC_SCHEDULE_BUTTON);
    BindCommands(wxEVT_BUTTON, {
                                   {IDC_TO_BUTTON, [this] { RunLineButton(false); }},
                                   {IDC_GROUP_BUTTON, [this] { RunLineButton(true); }},
                                   {IDC_FROM_BUTTON, [this] { ManageSenderIds(); }},
                                   {wxID_CANCEL, [this] { RequestClose(); }},
                               });
    BindCommands(wxEVT_TOOL, {
                                 {ID_CLEAR, [this] { Clear(); }},
                                 {ID_SAVE_DRAFT, [this] { SaveDraft(); }},
                                 {ID_SAVE_TEMPLATE, [this] { SaveAsTemplate(); }},
                                 {ID_OPEN_TEMPLATE,
                                  [this, personalisedTemplates, standardTemplates] {
                                      ChooseTemplate(personalisedTemplates, standardTemplates);
                                  }},
                             });
    for (const int id : {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UNDO, wxID_SELECTALL}) {
        // EditLines is asked again at each event, so the handlers hold no control pointers of
        // their own.
        Bind(
            wxEVT_TOOL, [this](wxCommandEvent& event) { EditLines().Run(event.GetId()); }, id);
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { EditLines().Update(event); }, id);
    }
}

// Does nothing without a template store. The chosen entry is handed on by reference and only while
// the dialog is alive, so an OpenFromTemplate must copy whatever it keeps.
void CComposeWindowBase::ChooseTemplate(bool personalised, bool standard) {
    if (services_.templates == nullptr) return;
    wxBusyCursor wait;
    CDlgSelectTemplate dlg(this, *services_.templates, personalised, standard);
    if (dlg.ShowModal() == wxID_OK) OpenFromTemplate(dlg.GetTemplate());
}

// Adds the shared tools but does not realise the bar: a caller adds its own tools after these and
// then calls Realize, which wx needs before the tools appear.
void CComposeWindowBase::MakeToolBar() {
    toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    const wxSize art(16, 16);
    toolbar_->AddTool(ID_CLEAR, "Clear", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, art),
                      "Clear the Message");
    toolbar_->AddTool(ID_SAVE_DRAFT, "Save Draft",
                      wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, art), "Save Draft");
    toolbar_->AddSeparator();
    toolbar_->AddTool(ID_OPEN_TEMPLATE, "Open from Template",
                      wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, art), "Open from Template");
    toolbar_->AddTool(ID_SAVE_TEMPLATE, "Save as Template",
                      wxArtProvider::GetBitmap(wxART_FILE_SAVE_AS, wxART_TOOLBAR, art), "Save as Template");
    toolbar_->AddSeparator();
    toolbar_->AddTool(wxID_CUT, "Cut", wxArtProvider::GetBitmap(wxART_CUT, wxART_TOOLBAR, art), "Cut");
    toolbar_->AddTool(wxID_COPY, "Copy", wxArtProvider::GetBitmap(wxART_COPY, wxART_TOOLBAR, art), "Copy");
    toolbar_->AddTool(wxID_PASTE, "Paste", wxArtProvider::GetBitmap(wxART_PASTE, wxART_TOOLBAR, art),
                      "Paste");
    toolbar_->AddTool(wxID_UNDO, "Undo", wxArtProvider::GetBitmap(wxART_UNDO, wxART_TOOLBAR, art), "Undo");
}

// Creation order is also the tab order: each button, then its field, from To down to the sender.
// Only the second column grows, so the buttons keep their width when the window is resized.
wxFlexGridSizer* CComposeWindowBase::MakeRecipientGrid(wxWindow* parent) {
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1, 1);
    toButton_ = new wxButton(parent, IDC_TO_BUTTON, CComposeBase::kToCaption);
    to_ = new wxTextCtrl(parent, IDC_TO);
    groupButton_ = new wxButton(parent, IDC_GROUP_BUTTON, CComposeBase::kGroupCaption);
    group_ = new wxTextCtrl(parent, IDC_GROUP);
    fromButton_ = new wxButton(parent, IDC_FROM_BUTTON, "From...");
    sender_ = new wxChoice(parent, IDC_SENDER);
    grid->Add(toButton_, 0, wxEXPAND);
    grid->Add(to_, 1, wxEXPAND);
    grid->Add(groupButton_, 0, wxEXPAND);
    grid->Add(group_, 1, wxEXPAND);
    grid->Add(fromButton_, 0, wxEXPAND);
    grid->Add(sender_, 1, wxEXPAND);
    return grid;
}

// First half of the bottom row. The schedule label takes all spare width, which pushes whatever is
// added later to the right edge.
wxBoxSizer* CComposeWindowBase::MakeBottomRow() {
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    scheduleButton_ = new wxButton(this, IDC_SCHEDULE_BUTTON, "&Schedule...");
    schedule_ = new wxStaticText(this, IDC_SCHEDULE, wxString());
    bottom->Add(scheduleButton_, 0, wxRIGHT, 6);
    bottom->Add(schedule_, 1, wxALIGN_CENTER_VERTICAL);
    return bottom;
}

// Needs send_ to have been created by the derived window, between MakeBottomRow and this call.
void CComposeWindowBase::EndBottomRow(wxBoxSizer* bottom) {
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    bottom->Add(send_, 0, wxRIGHT, 6);
    bottom->Add(cancel_, 0);
}

// The combo adapter is made before the choice that works on it, and the list is filled before an
// entry is selected. With ownSender the row's stored sender id is passed for selection, otherwise
// null.
void CComposeWindowBase::FillSenderList(bool ownSender) {
    // Sender list: "<reply-able number>" first, then the account's sender ids.
    senderCombo_ = std::make_unique<CWxSenderCombo>(sender_);
    senderChoice_ = std::make_unique<CSenderIdChoice>(services_.senderIds, *senderCombo_);
    // A refill can change the width the list wants, so the window is laid out again.
    senderChoice_->SetOnRefilled([this] { Layout(); });
    senderChoice_->Fill();
    senderChoice_->Select(ownSender ? &base_.row.senderId : nullptr);
}

namespace {

// The text a window opens with: a reply quotes the start of the message replied
// to, a forward takes it whole, a message opened again its own stored text.
std::u16string OpeningBody(const ComposeRequest& request, COutboxRow& row, const std::string& dataFolder) {
    switch (request.mode) {
        case kComposeNew:
            return {};
        case kComposeReply:
            if (request.body.empty()) return {};
            // Line breaks are reduced before the cut, so a "\r\n" counts once towards the 35
            // UTF-16 units. A 100-unit body gives 17 + 35 + 3 = 55 units; a 10-unit body is quoted
            // whole and still gets the dots, 30 in all.
            return u"\n\nReplying to >> " + WithoutCarriageReturns(request.body).substr(0, 35) + u"...";
        case kComposeForward:
            return WithoutCarriageReturns(request.body);
        default:
            break;
    }
    // The wide text is looked up only when one of the two flags is set. If that lookup yields null
    // or an empty text, the UTF-8 messageText is used instead.
    const std::u16string* wide =
        row.unicodeFlag != 0 || row.sideFileFlag != 0 ? row.GetUnicodeText(dataFolder) : nullptr;
    return WithoutCarriageReturns(wide != nullptr && !wide->empty() ? *wide : Utf16FromUtf8(row.messageText));
}

}  // namespace

void CComposeWindowBase::FillOpeningForm(const ComposeRequest& request) {
    body_->ClearAndSetPlainText();
    schedule_->SetLabel(Wx(base_.ScheduleText()));
    const std::u16string body = OpeningBody(request, base_.row, services_.dataFolder);
    // The engine and the control get the same text, already with "\n" breaks, so the two agree
    // from the start.
    base_.body = body;
    body_->SetUnicodeText(body);
    // OpenLines has to run before the lines are shown, since ShowRecipientLines reads only what
    // base_ holds.
    base_.OpenLines(request, services_.stores, services_.dataFolder);
    ShowRecipientLines();
}

// Expects the caller to have loaded the template's recipients and schedule into base_ already;
// only the body comes as an argument.
void CComposeWindowBase::ShowTemplateForm(const std::u16string& body) {
    ShowRecipientLines();
    body_->SetUnicodeText(WithoutCarriageReturns(body));
    schedule_->SetLabel(Wx(base_.ScheduleText()));
}

// With a recipient on either line the user can start typing the text at once; with both empty the
// To line comes first.
void CComposeWindowBase::FinishOpening() {
    if (!base_.toText.empty() || !base_.groupText.empty())
        body_->SetFocus();
    else
        to_->SetFocus();
    Layout();
}

// ChangeValue sends no text event, unlike SetValue. With an event, OnToChanged and OnGroupChanged
// would treat this repaint as typing and mark the form edited.
void CComposeWindowBase::ShowRecipientLines() {
    to_->ChangeValue(Wx(base_.toText));
    group_->ChangeValue(Wx(base_.groupText));
    toButton_->SetLabel(base_.toCheckPending ? CComposeBase::kCheckCaption : CComposeBase::kToCaption);
    groupButton_->SetLabel(base_.groupCheckPending ? CComposeBase::kCheckCaption
                                                   : CComposeBase::kGroupCaption);
}

// Empties the controls only. As no text event follows for these fields, the caller must reset
// base_ and refresh the counter itself.
void CComposeWindowBase::ClearFields() {
    to_->ChangeValue(wxString());
    group_->ChangeValue(wxString());
    body_->ChangeValue(wxString());
    schedule_->SetLabel(wxString());
}

// Checks only the line that has the focus and returns it whether or not every name was resolved;
// null means the focus was elsewhere. The controls are not repainted here, so that is left to the
// caller.
wxTextCtrl* CComposeWindowBase::CheckFocusedLine() {
    wxWindow* focus = FindFocus();
    if (focus == to_) {
        base_.ResolveTo(*services_.stores, Chooser());
        return to_;
    }
    if (focus == group_) {
        base_.ResolveGroups(*services_.stores, Chooser(), true);
        return group_;
    }
    return nullptr;
}

void CComposeWindowBase::RunLineButton(bool groups) {
    if (services_.stores == nullptr) return;
    wxBusyCursor wait;
    // Read before resolving, because the check itself can change the pending flag. If the line was
    // pending and now resolves, done is !true && true = false, so this press only checks it. A
    // later press on a line no longer pending gives true and opens the selection.
    const bool pending = groups ? base_.groupCheckPending : base_.toCheckPending;
    const bool resolved = groups ? base_.ResolveGroups(*services_.stores, Chooser(), false)
                                 : base_.ResolveTo(*services_.stores, Chooser());
    // A line that needed its check is only checked; a resolved one opens the selection.
    const bool done = !pending && resolved;
    ShowLineChecked(groups, done);
    if (done && PickRecipients(groups)) ShowLinePicked(groups);
    body_->SetFocus();
}

// Both flags are ignored because the repaint covers both lines and both captions at once.
void CComposeWindowBase::ShowLineChecked(bool, bool) {
    ShowRecipientLines();
}

// Edited is called by hand, since the repaint raises no text event that would report the change.
void CComposeWindowBase::ShowLinePicked(bool) {
    ShowRecipientLines();
    Edited();
}

// The dialog works on copies of the selection, so cancelling leaves base_ as it was. A To pick
// passes null for the subgroup and folder lists and limits the model to individuals; a group pick
// passes both lists back to SetGroups.
bool CComposeWindowBase::PickRecipients(bool groups) {
    std::vector<std::uint32_t> ids = groups ? base_.groupIds : base_.toContactIds;
    std::vector<CXDBSubGroupReference> subGroups = base_.subGroupRefs;
    std::vector<COutlookFolderReference> folders = base_.folderRefs;
    CContactSelectDlg dlg(this, *services_.stores, &ids, groups ? &subGroups : nullptr,
                          groups ? &folders : nullptr);
    if (groups)
        dlg.GetModel().m_bSelectGroups = true;
    else
        dlg.GetModel().m_bLimitIndividual = true;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return false;
    if (groups)
        base_.SetGroups(*services_.stores, ids, subGroups, folders);
    else
        base_.SetToContacts(*services_.stores, ids);
    return true;
}

// An injected editor takes precedence and is used even without stores. True means the editor was
// confirmed; a missing contact and a cancelled dialog both give false.
bool CComposeWindowBase::RunContactEditor(std::uint32_t contactId, wxWindow* parent) {
    if (contactEditor_) return contactEditor_(contactId);
    if (services_.stores == nullptr) return false;
    // Only contacts of this profile's own store are edited here, read again from it.
    CContactEntry entry;
    // The second test turns away an entry whose id differs from the one asked for, so the wrong
    // contact is never opened.
    if (!services_.stores->Contacts().FindContactByID(contactId, entry, false) ||
        entry.GetContactID() != contactId)
        return false;
    CContactPropertiesDlg dlg(parent, *services_.stores, entry, ListFolders{});
    dlg.Init();
    return dlg.ShowModal() == wxID_OK;
}

// A negative caret puts the insertion point at the end of the text. It is set after the text and
// the focus, as either may move it.
void CComposeWindowBase::ShowTokenBody(const std::u16string& body, long caret) {
    body_->SetUnicodeText(body);
    body_->SetFocus();
    if (caret < 0)
        body_->SetInsertionPointEnd();
    else
        body_->SetInsertionPoint(caret);
    UpdateCounter();
    Edited();
}

// An injected chooser wins. Otherwise one is made at first use and kept, with this window as its
// parent, and it needs the stores to be present.
IRecipientChooser& CComposeWindowBase::Chooser() {
    if (chooser_ != nullptr) return *chooser_;
    if (!ownChooser_) ownChooser_ = std::make_unique<CWxRecipientChooser>(this, *services_.stores);
    return *ownChooser_;
}

void CComposeWindowBase::ManageSenderIds() {
    if (busy_ || ended_ || !senderChoice_) return;
    senderChoice_->ManageSenderIds();
}

// Hiding the window in End can still bring a deactivation; without the guard it could start the
// timer again on a window about to be destroyed.
void CComposeWindowBase::OnActivated(bool active) {
    if (ended_) return;
    ApplyIdleStep(idleRule_.OnActivate(active, ComposeFrame().IsMainWindowHidden()));
}

void CComposeWindowBase::OnIdleTimer(wxTimerEvent&) {
    // The main window's idle handling does not reach this window while it is hidden.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ApplyIdleStep(idleRule_.OnTick(ComposeFrame().IsMainWindowHidden()));
}

// Any step other than Start or Stop leaves the timer as it is.
void CComposeWindowBase::ApplyIdleStep(CComposeIdleUpdate::Step step) {
    if (step == CComposeIdleUpdate::Step::Start)
        idleTimer_.Start(CComposeIdleUpdate::kIntervalMs);
    else if (step == CComposeIdleUpdate::Step::Stop)
        idleTimer_.Stop();
}

// The edited text goes to base_ as UTF-8, and the caption it returns tells whether the button now
// checks the line or opens the selection.
void CComposeWindowBase::OnToChanged(wxCommandEvent&) {
    toButton_->SetLabel(Wx(base_.OnToEdited(to_->GetValue().utf8_string())));
    Edited();
}

void CComposeWindowBase::OnGroupChanged(wxCommandEvent&) {
    groupButton_->SetLabel(Wx(base_.OnGroupEdited(group_->GetValue().utf8_string())));
    Edited();
}

// The dialog starts from the row's present schedule, and cancelling changes nothing. The label's
// width follows its text, hence the layout at the end.
void CComposeWindowBase::OnScheduleButton(wxCommandEvent&) {
    ScheduleChoice choice;
    choice.scheduled = base_.row.scheduledFlag != 0;
    choice.deliveryTime = base_.row.scheduledTime;
    CDlgSchedule dlg(this, choice);
    if (dlg.ShowModal() != wxID_OK) return;
    base_.SetSchedule(dlg.GetChoice().scheduled, dlg.GetChoice().deliveryTime);
    schedule_->SetLabel(Wx(base_.ScheduleText()));
    Layout();
}

ComposeEditLines CComposeWindowBase::EditLines() const {
    return {to_, group_, body_};
}

// True means the draft was stored and the window has ended. If storing fails the window stays open
// with its contents, so nothing typed is lost.
bool CComposeWindowBase::SaveDraft() {
    if (busy_ || ended_) return false;
    if (!StoreDraft()) return false;
    End();
    return true;
}

// Unlike a draft, a saved template leaves the window open. An injected asker replaces the
// dialog-based one.
bool CComposeWindowBase::SaveAsTemplate() {
    if (services_.templates == nullptr) return false;
    CWxTemplateNameAsker own(this, *services_.templates);
    return StoreTemplate(asker_ != nullptr ? *asker_ : own);
}

// True means the window has ended, now or earlier; false means it stays, because of running work,
// the user's choice or a draft that could not be stored.
bool CComposeWindowBase::RequestClose() {
    if (busy_) return false;
    if (ended_) return true;
    switch (EditLogic().AskOnClose()) {
        case CloseChoice::StayOpen:
            return false;
        case CloseChoice::SaveDraft:
            return SaveDraft();
        case CloseChoice::Discard:
            break;
    }
    // Discarding gives back the row taken in BecomeReady, and does so before End takes the window
    // down.
    EditLogic().ReleaseEditedRow();
    End();
    return true;
}

void CComposeWindowBase::OnCloseWindow(wxCloseEvent& event) {
    // End has already asked for destruction, so a late close event is simply left to wx.
    if (ended_) {
        event.Skip();
        return;
    }
    // No close while a build or a send runs; otherwise the same as Cancel.
    if (busy_ || !RequestClose()) {
        // A forced close cannot be vetoed, and wx does not allow Veto on such an event.
        if (event.CanVeto()) event.Veto();
    }
}

// Runs once. ended_ is set first, so a hook or callback that comes back here returns at once.
// OnEnding and onEnded_ run while the window and its controls still exist. Destroy defers deletion
// of a top-level window to idle time, which lets SaveDraft and RequestClose still return their
// result.
void CComposeWindowBase::End() {
    if (ended_) return;
    ended_ = true;
    ApplyIdleStep(idleRule_.OnEnd());
    if (senderChoice_) senderChoice_->Release();
    OnEnding();
    ComposeFrame().AddOpenCompose(-1);
    if (onEnded_) onEnded_(this);
    Hide();
    Destroy();
}

}  // namespace missivant
