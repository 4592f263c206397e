/*
 * Keeps the Sent Items list and runs the commands on it. A row in the model carries only a record
 * position and a message id; most commands take the first selected row, read its record again
 * through those two values and stop if that read fails. The report window is created on first use,
 * kept in results_ and reused until its close callback sets the pointer back to null. Optional
 * features arrive as std::function members, which are tested before use where they may be empty.
 */
#include "shell/ui/ViewSentbox.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/SentboxManager.h"
#include "gateway/ui/SentItemResultsDlg.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"
#include "kit/SentItemsActions.h"
#include "storage/FileUtils.h"
#include "storage/ResourceLibrary.h"
#include "storage/SystemUtils.h"

namespace missivant {

using namespace listids;

namespace {
// Numbers the message pane passes to OnPaneCommand. They must match what the pane sends, since a
// number without a case there is ignored.
constexpr int kCmdPaneDeliveryReport = 34011;
constexpr int kCmdPaneLumicardReport = 34012;
constexpr int kCmdPaneLumicardSample = 34014;
}

// The manager and the contact lookup are kept by reference and pointer, not copied, so both must
// outlive the view.
CViewSentbox::CViewSentbox(wxWindow* parent, CSentboxManager& sent, std::string dataFolder,
                           IContactLookup& contacts, wxWindowID id)
    : CMessageFolderView(parent, SentListTable(), kBitmapMessageImages, id),
      sent_(sent),
      dataFolder_(std::move(dataFolder)),
      contacts_(&contacts),
      online_([] { return CheckOnline(true); }),
      lumicard_([](const CSentboxRow&) { return false; }) {
    // Reads the member and not the parameter, because the parameter dataFolder has already been
    // moved from here.
    Model().SetTextSource(MakeSentListTexts(sent_, dataFolder_));
    BindPrintCommands();
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ViewMessageStatus(); }, kCmdViewMessageStatus);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { GetDeliveryReport(); }, kCmdGetDeliveryReport);
    for (int cmd : {kCmdViewMessageStatus, kCmdGetDeliveryReport})
        Bind(wxEVT_UPDATE_UI, &CViewSentbox::OnUpdateNeedsSelection, this, cmd);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ForwardSelected(); }, kCmdForward);
    Bind(wxEVT_UPDATE_UI, &CViewSentbox::OnUpdateNeedsSelection, this, kCmdForward);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // The busy cursor lasts until the handler returns, so it also covers the opener's own
            // work.
            wxBusyCursor wait;
            OpenFirstSelected(resubmitOpener_);
        },
        kCmdResubmitReplyLink);
    // Re-submit has its own update handler because a selection alone is not enough: the message's
    // side file must exist too.
    Bind(wxEVT_UPDATE_UI, &CViewSentbox::OnUpdateResubmit, this, kCmdResubmitReplyLink);
    // Activation is a double click or Enter on a row.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ViewMessageStatus(); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewSentbox::OnRightClick, this);
}

// wxWidgets destroys child windows in the base destructor, after this class's members are gone.
// The callback writes results_, so it is removed while that member still exists.
CViewSentbox::~CViewSentbox() {
    // The report window goes with its parent; it must not call back into this view.
    if (results_) results_->SetOnClosed({});
}

// A report window already open gets the new printer at once; one opened later takes it from
// printer_. A null printer is passed on too.
void CViewSentbox::SetMessagePane(IMessagePane* pane, IMessagePanePrinter* printer) {
    CMessageFolderView::SetMessagePane(pane);
    printer_ = printer;
    if (results_) results_->SetMessagePane(printer_);
}

void CViewSentbox::LoadSentItems() {
    // Each row goes on top: the file's last record comes first.
    FillList([this] { LoadSentList(Model(), sent_, dataFolder_); });
}

void CViewSentbox::InsertRow(const CSentboxRow& row) {
    ChangeRows([&] { InsertSentListRow(Model(), row, dataFolder_); });
}

// The summary code is not used: ApplySentStatus finds the row by message id and returns its index.
// A negative index means there is no row to redraw.
void CViewSentbox::OnSentStatus(int /*summaryCode*/, std::int32_t messageId) {
    if (!loaded_) return;
    const int index =
        ApplySentStatus(sent_, Model(), static_cast<std::uint32_t>(messageId), GetClock().Now());
    if (index >= 0) RefreshItem(index);
}

void CViewSentbox::OnPaneCommand(int command) {
    if (command == kCmdPaneLumicardReport) {
        ShowLumicardReport();
        return;
    }
    if (command == kCmdPaneLumicardSample) {
        wxBusyCursor wait;
        ShowLumicardSample();
        return;
    }
    if (command != kCmdPaneDeliveryReport) return;
    wxBusyCursor wait;
    ViewMessageStatus();
}

// PullSelection must run first, as the model's selection is what is read here. Gives -1 when
// nothing is selected, which callers must test before asking for a row.
int CViewSentbox::GetFirstSelectedIndex() {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    return selected.empty() ? -1 : selected.front();
}

void CViewSentbox::OnSelectionChanged() {
    UpdateStatusBarCount();
    // OnRowSelected sets this flag again for a readable row. It must therefore run after this
    // method, or its answer would be lost.
    lumicardAttached_ = false;
}

void CViewSentbox::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    CSentboxRow row;
    if (ReloadSentRow(sent_, shown.position, shown.messageId, row)) {
        // Calling an empty std::function throws, so a check that was set to null counts as no
        // card.
        lumicardAttached_ = lumicard_ && lumicard_(row);
        pane_->ShowMessage(nullptr, &row, true);
    } else {
        pane_->ShowNoMessage();
    }
    // An open report window follows the selection; a closed one is not opened by merely selecting
    // a row.
    if (results_) ViewMessageStatus();
}

void CViewSentbox::DeleteSelected() {
    PullSelection();
    if (Model().GetSelectedCount() == 0) return;
    RemoveSelectedRows([this] { DeleteSelectedSentRows(sent_, Model(), *views_); });
}

void CViewSentbox::ViewMessageStatus() {
    const int index = GetFirstSelectedIndex();
    if (index < 0) return;
    wxBusyCursor wait;
    const FolderListRow shown = Model().GetRow(index);
    const auto id = static_cast<std::int32_t>(shown.messageId);
    // The window gets its lookup, printer and folder before ShowMessage loads anything. It is
    // stored in results_ only after a successful load, so a failure leaves the pointer null and
    // the next call starts afresh.
    if (!results_) {
        auto* dlg = new CSentItemResultsDlg(this);
        dlg->SetContactLookup(contacts_);
        dlg->SetMessagePane(printer_);
        dlg->SetDataFolder(dataFolder_);
        if (!dlg->ShowMessage(sent_, id, shown.position)) {
            dlg->Destroy();
            return;
        }
        dlg->SetOnClosed([this] { results_ = nullptr; });
        results_ = dlg;
        dlg->Show();
        return;
    }
    if (results_->ShowMessage(sent_, id, shown.position)) results_->Show();
}

// With no selection the index passed on is -1. The online check is handed over as a function and
// is not called here.
void CViewSentbox::GetDeliveryReport() {
    RequestDeliveryReport(sent_, Model(), GetFirstSelectedIndex(), views_->GetCurrentViewId(), online_,
                          GetClock().Now());
}

void CViewSentbox::ForwardSelected() {
    const int index = GetFirstSelectedIndex();
    if (index < 0) return;
    const FolderListRow shown = Model().GetRow(index);
    CSentboxRow row;
    if (!ReloadSentRow(sent_, shown.position, shown.messageId, row)) return;
    // Without a lookup the default attachment stands for no card.
    const RichAttachment card = lumicardOf_ ? lumicardOf_(row) : RichAttachment{};
    // A card that was attached but has no name left stops the forward altogether, rather than
    // sending the text without it.
    if (card.attached && card.name.empty()) {
        MessageBoxes().Show(kForwardedLumicardGoneText, BoxIcon::Information, ProductTitle());
        return;
    }
    // The Unicode text is preferred; a null pointer means there is none, and the record's UTF-8
    // text is converted instead.
    const std::u16string* wide = row.GetUnicodeText(dataFolder_);
    ForwardMessageText(wide != nullptr ? *wide : Utf16FromUtf8(row.messageText), card);
}

bool CViewSentbox::HasReplyLinkContent(const CSentboxRow& row) const {
    return FileExists(GetMessagesFolder(dataFolder_) + "/" + row.SideFileBaseName() + ".vto5149");
}

void CViewSentbox::OnUpdateResubmit(wxUpdateUIEvent& event) {
    const int index = GetFirstSelectedIndex();
    CSentboxRow row;
    const FolderListRow shown = index >= 0 ? Model().GetRow(index) : FolderListRow();
    // The tests run from left to right, so the record and the side file are looked at only with an
    // opener and a selection. The empty row made for index -1 is never used.
    event.Enable(resubmitOpener_ && index >= 0 && ReloadSentRow(sent_, shown.position, shown.messageId, row) &&
                 HasReplyLinkContent(row));
}

void CViewSentbox::ShowLumicardReport() {
    OpenFirstSelected(reportOpener_);
}

void CViewSentbox::ShowLumicardSample() {
    OpenFirstSelected(sampleOpener_);
}

// Rows with message id 0 are refused. The record passed to the opener is a local variable, so an
// opener that needs it after returning must copy it.
void CViewSentbox::OpenFirstSelected(const RowOpener& open) {
    const int index = GetFirstSelectedIndex();
    if (index < 0 || !open) return;
    const FolderListRow shown = Model().GetRow(index);
    if (shown.messageId == 0) return;
    CSentboxRow row;
    if (!ReloadSentRow(sent_, shown.position, shown.messageId, row)) return;
    open(this, row);
}

void CViewSentbox::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    AppendCommand(menu, kCmdViewMessageStatus, "&View Message Status");
    AppendCommand(menu, kCmdGetDeliveryReport, "Get Delivery Report (Online)");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdForward, "&Forward");
    AppendCommand(menu, kCmdDelete, "&Delete");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdResubmitReplyLink, "Re-submit Internet-reply content...");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
