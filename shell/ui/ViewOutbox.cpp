/*
 * Carries the user's commands on the outbox list to the send queue, and the sending side's notices
 * back to the rows. The list keeps an id and a record position per message, so a method that needs
 * the message looks it up in the queue by id first and gives up quietly when it is gone. Sending
 * goes on while the list is shown, which makes a failed lookup an ordinary case. Deleting touches
 * the queue, the outbox file, the deleted-items views and the list, in that order.
 */
#include "shell/ui/ViewOutbox.h"

#include <wx/menu.h>

#include <algorithm>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"
#include "kit/ProgressMeter.h"

namespace missivant {

using namespace listids;

CViewOutbox::CViewOutbox(wxWindow* parent, COutboxManager& outbox, std::string dataFolder, wxWindowID id)
    : COutboxRecordsView(parent, OutboxListTable(), outbox, std::move(dataFolder), id) {
    // Editing and forwarding open the compose window on the one selected message.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(false); }, kCmdEditMessage);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(true); }, kCmdForward);
    for (int cmd : {kCmdEditMessage, kCmdForward})
        Bind(wxEVT_UPDATE_UI, &CViewOutbox::OnUpdateNeedsOneSelected, this, cmd);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelected(false); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewOutbox::OnRightClick, this);
}

void CViewOutbox::LoadOutbox() {
    FillList([this] { LoadOutboxList(Model(), outbox_, dataFolder_); });
}

// The notice names a message id but the list is searched by record position, so the queue row
// translates one into the other. A message that has left the queue or has no row is ignored.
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
    ChangeRows([&] { DeleteOutboxListRow(Model(), row); });
}

void CViewOutbox::OnRowSelected(int index) {
    const FolderListRow shown = Model().GetRow(index);
    COutboxRow row;
    if (outbox_.GetQueue().Lookup(shown.messageId, row)) pane_->ShowOutboxRow(&row, false);
}

void CViewOutbox::EditSelected(bool forward) {
    PullSelection();
    const auto selection = Model().SnapshotSelection();
    // Double-clicking a row comes here without passing the menu's enabling rule, so the count is
    // checked again: none or several selected opens nothing.
    if (selection.size() != 1) return;
    COutboxRow row;
    if (!outbox_.GetQueue().Lookup(selection[0].second, row)) return;
    if (!forward) {
        OpenOutboxMessage(outbox_, row, ComposeWindowKind::Extended);
        return;
    }
    // The Unicode text is preferred; a null pointer means there is none, and the UTF-8 text of the
    // row is converted instead.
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
    RemoveSelectedRows([this] {
        const auto selection = Model().SnapshotSelection();
        CRowsProgress progress("Deleting...", static_cast<int>(selection.size()));
        BoxViewsRowBatch batch(*views_);
        std::vector<std::int32_t> removed;
        for (const auto& [position, id] : selection) {
            progress.Step();
            COutboxRow row;
            if (!outbox_.GetQueue().Lookup(id, row)) continue;
            // Both halves of the snapshot must still match. A row listed at position 5 whose
            // message now sits at position 7 is skipped rather than deleting by a stale position.
            if (row.recordPosition != position || static_cast<std::uint32_t>(row.messageId) != id) continue;
            // The queue goes first: when it refuses, the file record and the list row stay
            // untouched.
            if (!outbox_.GetQueue().Remove(id)) continue;
            {
                // The lock covers only the marking in the file and is released before the views
                // are called.
                auto lock = outbox_.Lock();
                outbox_.GetFile().MarkDeleted(row.messageId, row.recordPosition);
            }
            // This copy was read before the file record was marked, so it needs the flag itself
            // before it is handed on.
            row.deletedFlag = 1;
            removed.push_back(position);  // removed together below, in one pass
            views_->AddDeletedOutboxRow(row);
        }
        Model().RemoveByPositions(removed);
        // If every message was skipped, nothing changed and the counters are left alone.
        if (!removed.empty()) outbox_.UpdateCounters(0);
    });
}

void CViewOutbox::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    AppendCommand(menu, kCmdEditMessage, "Edit Message");
    AppendCommand(menu, kCmdForward, "&Forward");
    AppendCommand(menu, kCmdDelete, "&Delete");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
