#include "shell/ui/ViewOutbox.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "shell/kit/ListIds.h"
#include "shell/kit/MessageListRows.h"
#include "shell/kit/MessagePane.h"

namespace missivant {

using namespace listids;

CViewOutbox::CViewOutbox(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id)
    : CXTListViewEx(parent, OutboxListTable(), kBitmapMessageImages, id),
      outbox_(outbox),
      dataFolder_(std::move(dataFolder)),
      pane_(&CNullMessagePane::Instance()),
      views_(&CNullBoxViews::Instance()) {
    Model().SetTextSource(MakeOutboxListTexts(outbox_, dataFolder_));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelected(); }, kCmdDelete);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PrintShown(); }, kCmdPrint);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PrintShown(); }, kCmdPrintDirect);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PreviewShown(); }, kCmdPrintPreview);
    for (int cmd : {kCmdDelete, kCmdPrint, kCmdPrintDirect, kCmdPrintPreview})
        Bind(wxEVT_UPDATE_UI, &CViewOutbox::OnUpdateNeedsSelection, this, cmd);
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCmdSelectAll);
    // Editing and forwarding open the compose window on the one selected message.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(false); }, kCmdEditMessage);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(true); }, kCmdForward);
    for (int cmd : {kCmdEditMessage, kCmdForward})
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(Model().GetSelectedCount() == 1); }, cmd);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelected(false); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewOutbox::OnRightClick, this);
}

void CViewOutbox::SetMessagePane(IMessagePane* pane) {
    pane_ = pane ? pane : &CNullMessagePane::Instance();
}

void CViewOutbox::SetBoxViews(IBoxViews* views) {
    views_ = views ? views : &CNullBoxViews::Instance();
}

void CViewOutbox::LoadOutbox() {
    std::vector<COutboxRow> rows;
    {
        auto lock = outbox_.Lock();
        COutboxActiveList& queue = outbox_.GetQueue();
        COutboxRow row;
        for (bool ok = queue.GetFirst(row); ok; ok = queue.GetNext(row)) rows.push_back(row);
    }
    // The queue's own order is its hash order: order by creation time.
    std::stable_sort(rows.begin(), rows.end(), [](const COutboxRow& a, const COutboxRow& b) {
        return a.timeStamp != b.timeStamp ? a.timeStamp < b.timeStamp : a.messageId < b.messageId;
    });
    BeginModelChange();
    Model().Clear();
    for (const COutboxRow& row : rows) InsertOutboxListRow(Model(), row, dataFolder_);
    EndModelChange();
    loaded_ = true;
}

void CViewOutbox::ClearList() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
    loaded_ = false;
}

void CViewOutbox::InsertRow(const COutboxRow& row) {
    BeginModelChange();
    InsertOutboxListRow(Model(), row, dataFolder_);
    EndModelChange();
}

bool CViewOutbox::UpdateRow(const COutboxRow& row) {
    if (!UpdateOutboxListRow(Model(), row, dataFolder_)) return false;
    RefreshItem(Model().FindByPosition(row.recordPosition));
    return true;
}

void CViewOutbox::OnSendProgress(int phase, std::int32_t messageId) {
    if (!loaded_) return;
    COutboxRow row;
    if (!outbox_.GetQueue().Lookup(static_cast<std::uint32_t>(messageId), row)) return;
    const int index = Model().FindByPosition(row.recordPosition);
    if (index < 0) return;
    const SendPhaseShown shown = SendPhaseDisplay(phase);
    Model().SetImage(index, shown.image);
    Model().SetCell(index, outboxcol::kStatus, shown.status);
    RefreshItem(index);
}

void CViewOutbox::OnOutboxRowSent(const COutboxRow& row) {
    if (!loaded_) return;
    BeginModelChange();
    DeleteOutboxListRow(Model(), row);
    EndModelChange();
}

void CViewOutbox::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    COutboxRow row;
    if (outbox_.GetQueue().Lookup(shown.messageId, row)) pane_->ShowOutboxRow(&row, false);
}

void CViewOutbox::EditSelected(bool forward) {
    PullSelection();
    const auto selection = Model().SnapshotSelection();
    if (selection.size() != 1) return;
    COutboxRow row;
    if (!outbox_.GetQueue().Lookup(selection[0].second, row)) return;
    if (!forward) {
        OpenOutboxMessage(outbox_, row, ComposeWindowKind::Extended);
        return;
    }
    const std::u16string* wide = row.GetUnicodeText(dataFolder_);
    const std::u16string text = wide != nullptr ? *wide : Utf16FromUtf8(row.messageText);
    ReplyOrForwardMessage(kComposeForward, std::nullopt, text, GetServiceContext().GetMaxMessageChars());
}

void CViewOutbox::DeleteSelected() {
    PullSelection();
    const int selected = Model().GetSelectedCount();
    if (selected == 0) return;
    const std::string question = selected == 1 ? "Are you sure you want to delete this message?"
                                               : "Are you sure you want to delete the selected messages?";
    if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return;
    wxBusyCursor wait;
    BeginModelChange();
    for (const auto& [position, id] : Model().SnapshotSelection()) {
        COutboxRow row;
        if (!outbox_.GetQueue().Lookup(id, row)) continue;
        if (row.recordPosition != position || static_cast<std::uint32_t>(row.messageId) != id) continue;
        if (!outbox_.GetQueue().Remove(id)) continue;
        {
            auto lock = outbox_.Lock();
            outbox_.GetFile().MarkDeleted(row.messageId, row.recordPosition);
        }
        row.deletedFlag = 1;
        DeleteOutboxListRow(Model(), row);
        outbox_.UpdateCounters(0);
        views_->AddDeletedOutboxRow(row);
    }
    EndModelChange();
    pane_->ShowNoMessage();
    UpdateStatusBarCount();
}

void CViewOutbox::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    menu.Append(kCmdEditMessage, "Edit Message");
    menu.Append(kCmdForward, "&Forward");
    menu.Append(kCmdDelete, "&Delete");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
