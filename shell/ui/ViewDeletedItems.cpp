/*
 * Runs one list whose rows come from three box files. A row's position, id and source are enough
 * to find its record, so selecting a row reads that record again from its own file and passes it
 * to the pane. Purge and undelete give the three stores and the model's selection to shared
 * helpers. Commands first pull the window's selection into the model, and changes to the model are
 * bracketed so that the window follows afterwards. The pane and the box views must be set before
 * rows are selected or undeleted.
 */
#include "shell/ui/ViewDeletedItems.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessagePane.h"
#include "kit/SentItemsActions.h"

namespace missivant {

using namespace listids;

CViewDeletedItems::CViewDeletedItems(wxWindow* parent, CInboxManager& inbox, COutboxManager& outbox,
                                     CSentboxManager& sent, wxWindowID id)
    : CMessageFolderView(parent, DeletedListTable(), kBitmapMessageImages, id),
      inbox_(inbox),
      outbox_(outbox),
      sent_(sent),
      stores_{&inbox, &outbox, &sent} {
    // Once the text source is set, HasTextSource() is true and the Add methods below insert lean
    // rows. The source works on the same three managers as the loading and purging helpers.
    Model().SetTextSource(MakeDeletedListTexts(stores_));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { UndeleteSelected(); }, kCmdUndeleteSelected);
    Bind(wxEVT_UPDATE_UI, &CViewDeletedItems::OnUpdateNeedsSelection, this, kCmdUndeleteSelected);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewDeletedItems::OnRightClick, this);
}

void CViewDeletedItems::LoadDeletedItems() {
    // Clearing and refilling form one bracketed change, so the window does not read the model
    // while it is half filled.
    BeginModelChange();
    Model().Clear();
    LoadDeletedRows(stores_, Model());
    EndModelChange();
    loaded_ = true;
}

void CViewDeletedItems::AddRow(FolderListRow row) {
    ChangeRows([&] { Model().InsertTop(std::move(row)); });
}

bool CViewDeletedItems::AddSentRow(const CSentboxRow& row) {
    // The full row, built with its texts, is needed only when the model has no text source to ask.
    AddRow(Model().HasTextSource() ? LeanDeletedListRow(row) : MakeDeletedSentListRow(row));
    return true;
}

bool CViewDeletedItems::AddOutboxRow(const COutboxRow& row) {
    AddRow(Model().HasTextSource() ? LeanDeletedListRow(row) : MakeDeletedOutboxListRow(row));
    return true;
}

bool CViewDeletedItems::AddInboxRow(const CInboxRow& row) {
    AddRow(Model().HasTextSource() ? LeanDeletedListRow(row) : MakeDeletedInboxListRow(row));
    return true;
}

int CViewDeletedItems::FindRowById(std::int32_t position, std::uint32_t id) const {
    return FindDeletedRowById(Model(), position, id);
}

bool CViewDeletedItems::DeleteRowById(std::int32_t position, std::uint32_t id) {
    wxBusyCursor wait;
    // A row is found by position and id together. A negative index means it is not listed, and the
    // method returns before it opens a model change.
    const int index = FindRowById(position, id);
    if (index < 0) return false;
    BeginModelChange();
    Model().RemoveAt(index);
    EndModelChange();
    return true;
}

void CViewDeletedItems::OnRowSelected(int index) {
    // The list row serves only as a key here; the pane gets the record as the file holds it now.
    const FolderListRow shown = Model().GetRow(index);
    switch (DeletedSourceOfRow(Model(), index)) {
        case DeletedSource::kOutbox:
        case DeletedSource::kDrafts: {
            COutboxRow row;
            row.messageId = static_cast<std::int32_t>(shown.messageId);
            row.recordPosition = shown.position;
            bool ok = false;
            {
                // The lock ends with this block, so the pane is called without it. IsOpen is
                // tested first because ReloadRow needs an open file. If either fails, the pane
                // keeps what it shows.
                auto lock = outbox_.Lock();
                ok = outbox_.GetFile().IsOpen() && outbox_.GetFile().ReloadRow(row);
            }
            if (ok) pane_->ShowOutboxRow(&row, false);
            break;
        }
        case DeletedSource::kInbox: {
            CInboxRow row;
            row.messageId = static_cast<std::int32_t>(shown.messageId);
            row.recordPosition = shown.position;
            bool ok = false;
            {
                auto lock = inbox_.LockFile();
                ok = inbox_.GetFile().IsOpen() && inbox_.GetFile().ReloadRow(row);
            }
            if (ok) pane_->ShowMessage(&row, nullptr, false);
            break;
        }
        case DeletedSource::kSentItems: {
            CSentboxRow row;
            if (ReloadSentRow(sent_, shown.position, shown.messageId, row))
                pane_->ShowMessage(nullptr, &row, false);
            break;
        }
        case DeletedSource::kNone:
            break;
    }
}

void CViewDeletedItems::PermanentlyDeleteSelected() {
    PullSelection();
    if (Model().GetSelectedCount() == 0) return;
    RemoveSelectedRows([this] { PurgeSelectedDeletedRows(stores_, Model()); });
}

void CViewDeletedItems::UndeleteSelected() {
    PullSelection();
    if (Model().GetSelectedCount() == 0) return;
    wxBusyCursor wait;
    // The rows leave this list while the helper passes them to the other folder lists through
    // views_. The pane is emptied afterwards because it may still show a message that has just
    // left.
    BeginModelChange();
    UndeleteSelectedDeletedRows(stores_, Model(), *views_);
    EndModelChange();
    pane_->ShowNoMessage();
    UpdateStatusBarCount();
}

void CViewDeletedItems::PurgeAll() {
    // Purging works on the selection, so everything is selected first. With an empty list the
    // count is 0 and the purge returns at once.
    SelectAll();
    PermanentlyDeleteSelected();
}

void CViewDeletedItems::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    AppendCommand(menu, kCmdUndeleteSelected, "&Undelete Selected");
    menu.AppendSeparator();
    AppendCommand(menu, kCmdDelete, "&Permanently Delete Selected");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
