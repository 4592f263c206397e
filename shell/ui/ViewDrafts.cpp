#include "shell/ui/ViewDrafts.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "shell/kit/DraftsActions.h"
#include "shell/kit/ListIds.h"
#include "shell/kit/MessageListRows.h"
#include "shell/kit/MessagePane.h"

namespace missivant {

using namespace listids;

CViewDrafts::CViewDrafts(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id)
    : CXTListViewEx(parent, DraftsListTable(), kBitmapMessageImages, id),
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
        Bind(wxEVT_UPDATE_UI, &CViewDrafts::OnUpdateNeedsSelection, this, cmd);
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCmdSelectAll);
    // Editing opens the compose window on the one selected draft.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(); }, kCmdEditDraft);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(Model().GetSelectedCount() == 1); },
        kCmdEditDraft);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelected(); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewDrafts::OnRightClick, this);
}

void CViewDrafts::SetMessagePane(IMessagePane* pane) {
    pane_ = pane ? pane : &CNullMessagePane::Instance();
}

void CViewDrafts::SetBoxViews(IBoxViews* views) {
    views_ = views ? views : &CNullBoxViews::Instance();
}

void CViewDrafts::LoadDrafts() {
    const std::vector<COutboxRow> rows = ReadDraftRows(outbox_);
    BeginModelChange();
    Model().Clear();
    for (const COutboxRow& row : rows) InsertOutboxListRow(Model(), row, dataFolder_);
    EndModelChange();
    loaded_ = true;
}

void CViewDrafts::ClearList() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
    loaded_ = false;
}

void CViewDrafts::InsertRow(const COutboxRow& row) {
    BeginModelChange();
    InsertOutboxListRow(Model(), row, dataFolder_);
    EndModelChange();
}

bool CViewDrafts::UpdateRow(const COutboxRow& row) {
    if (!UpdateOutboxListRow(Model(), row, dataFolder_)) return false;
    RefreshItem(Model().FindByPosition(row.recordPosition));
    return true;
}

void CViewDrafts::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    COutboxRow row;
    row.messageId = static_cast<std::int32_t>(shown.messageId);
    row.recordPosition = shown.position;
    if (shown.messageId != 0) {
        auto lock = outbox_.Lock();
        if (!outbox_.GetFile().IsOpen() || !outbox_.GetFile().ReloadRow(row)) return;
    }
    pane_->ShowOutboxRow(&row, false);
}

void CViewDrafts::EditSelected() {
    PullSelection();
    const auto selection = Model().SnapshotSelection();
    if (selection.size() != 1) return;
    COutboxRow row;
    row.recordPosition = selection[0].first;
    row.messageId = static_cast<std::int32_t>(selection[0].second);
    OpenOutboxMessage(outbox_, row, ComposeWindowKind::Extended);
}

void CViewDrafts::DeleteSelected() {
    PullSelection();
    if (Model().GetSelectedCount() == 0) return;
    wxBusyCursor wait;
    BeginModelChange();
    DeleteSelectedDrafts(outbox_, Model(), *views_);
    EndModelChange();
    pane_->ShowNoMessage();
    UpdateStatusBarCount();
}

void CViewDrafts::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    menu.Append(kCmdEditDraft, "&Edit Message");
    menu.Append(kCmdDelete, "&Delete Message");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
