#include "shell/ui/MessageFolderView.h"

#include <wx/utils.h>

#include "gateway/BoxViews.h"
#include "gateway/OutboxRow.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"

namespace missivant {

using namespace listids;

CMessageFolderView::CMessageFolderView(wxWindow* parent, const ListTable& table, int bitmapId, wxWindowID id)
    : CXTListViewEx(parent, table, bitmapId, id),
      pane_(&CNullMessagePane::Instance()),
      views_(&CNullBoxViews::Instance()) {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelected(); }, kCmdDelete);
    Bind(wxEVT_UPDATE_UI, &CMessageFolderView::OnUpdateNeedsSelection, this, kCmdDelete);
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCmdSelectAll);
}

void CMessageFolderView::BindPrintCommands() {
    // The handlers read pane_ when the command arrives, so a pane set after this binding is the
    // one that prints.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PrintShown(); }, kCmdPrint);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PrintShown(); }, kCmdPrintDirect);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pane_->PreviewShown(); }, kCmdPrintPreview);
    for (int cmd : {kCmdPrint, kCmdPrintDirect, kCmdPrintPreview})
        Bind(wxEVT_UPDATE_UI, &CMessageFolderView::OnUpdateNeedsSelection, this, cmd);
}

void CMessageFolderView::SetMessagePane(IMessagePane* pane) {
    pane_ = pane ? pane : &CNullMessagePane::Instance();
}

void CMessageFolderView::SetBoxViews(IBoxViews* views) {
    views_ = views ? views : &CNullBoxViews::Instance();
}

void CMessageFolderView::ClearList() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
    loaded_ = false;
}

bool CMessageFolderView::RemoveRow(std::int32_t position) {
    // The index and selected state are read before the deletion, while the position still finds
    // its row. A position with no row gives a negative index, so IsSelected is not called with it.
    PullSelection();
    const int index = Model().FindByPosition(position);
    const bool selected = index >= 0 && Model().IsSelected(index);
    if (!DeleteItemByData(position)) return false;
    // A message that left the folder (a draft sent, a row deleted elsewhere) is not
    // left on show in the pane below the list.
    if (selected && IsShownOnScreen()) pane_->ShowNoMessage();
    return true;
}

void CMessageFolderView::RemoveSelectedRows(const std::function<void()>& remove) {
    wxBusyCursor wait;
    ChangeRows(remove);
    // Unlike RemoveRow, this clears the pane unconditionally, even when the list is not on screen.
    pane_->ShowNoMessage();
    UpdateStatusBarCount();
}

void CMessageFolderView::OnUpdateNeedsOneSelected(wxUpdateUIEvent& event) {
    event.Enable(Model().GetSelectedCount() == 1);
}

COutboxRecordsView::COutboxRecordsView(wxWindow* parent, const ListTable& table, COutboxManager& outbox,
                                       std::string dataFolder, wxWindowID id)
    : CMessageFolderView(parent, table, kBitmapMessageImages, id),
      outbox_(outbox),
      dataFolder_(std::move(dataFolder)) {
    // The text source is built from the member dataFolder_, because the parameter dataFolder was
    // already moved from in the initialiser list.
    Model().SetTextSource(MakeOutboxListTexts(outbox_, dataFolder_));
    BindPrintCommands();
}

void COutboxRecordsView::InsertRow(const COutboxRow& row) {
    ChangeRows([&] { InsertOutboxListRow(Model(), row, dataFolder_); });
}

bool COutboxRecordsView::UpdateRow(const COutboxRow& row) {
    // An unknown record returns false before FindByPosition, so RefreshItem is reached only after
    // a successful update.
    if (!UpdateOutboxListRow(Model(), row, dataFolder_)) return false;
    RefreshItem(Model().FindByPosition(row.recordPosition));
    return true;
}

}  // namespace missivant
