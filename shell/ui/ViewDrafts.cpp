/*
 * Lists the outbox records that are drafts and opens, shows or deletes them. Loading and the row
 * format are shared with the base class; this class adds the commands. Each command pulls the
 * window's selection into the model first and then works with (position, id) pairs. The pane and
 * the box views must be set before a draft is selected or deleted.
 */
#include "shell/ui/ViewDrafts.h"

#include <wx/menu.h>

#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "kit/DraftsActions.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"

namespace missivant {

using namespace listids;

CViewDrafts::CViewDrafts(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id)
    : COutboxRecordsView(parent, DraftsListTable(), outbox, std::move(dataFolder), id) {
    // Editing opens the compose window on the one selected draft.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(); }, kCmdEditDraft);
    Bind(wxEVT_UPDATE_UI, &CViewDrafts::OnUpdateNeedsOneSelected, this, kCmdEditDraft);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelected(); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewDrafts::OnRightClick, this);
}

void CViewDrafts::LoadDrafts() {
    // ReadDraftRows finishes before FillList starts, so the file has been read before the list
    // changes.
    FillList(ReadDraftRows(outbox_),
             [this](const COutboxRow& row) { InsertOutboxListRow(Model(), row, dataFolder_); });
}

void CViewDrafts::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    COutboxRow row;
    row.messageId = static_cast<std::int32_t>(shown.messageId);
    row.recordPosition = shown.position;
    // A row with id 0 is not looked up: the pane gets a record with just that id and the position.
    // For other ids a closed file or a failed reload leaves the pane unchanged. The lock is
    // released before the pane is called.
    if (shown.messageId != 0) {
        auto lock = outbox_.Lock();
        if (!outbox_.GetFile().IsOpen() || !outbox_.GetFile().ReloadRow(row)) return;
    }
    pane_->ShowOutboxRow(&row, false);
}

void CViewDrafts::EditSelected() {
    PullSelection();
    const auto selection = Model().SnapshotSelection();
    // With none or several drafts selected nothing opens. The pair holds the position first and
    // the id second.
    if (selection.size() != 1) return;
    COutboxRow row;
    row.recordPosition = selection[0].first;
    row.messageId = static_cast<std::int32_t>(selection[0].second);
    OpenOutboxMessage(outbox_, row, ComposeWindowKind::Extended);
}

void CViewDrafts::DeleteSelected() {
    PullSelection();
    if (Model().GetSelectedCount() == 0) return;
    RemoveSelectedRows([this] { DeleteSelectedDrafts(outbox_, Model(), *views_); });
}

void CViewDrafts::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    AppendCommand(menu, kCmdEditDraft, "&Edit Message");
    AppendCommand(menu, kCmdDelete, "&Delete Message");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
