// CViewDeletedItems: the list of deleted messages. The folder has no file of its
// own: each row names (Source) the Inbox, Outbox or Sent Items file its record lies
// in, flagged deleted. Shows the selected record in the message pane by Source,
// purges (Permanently Delete, also the Delete key of this list, without a
// question) and undeletes back into each folder. The frame's Empty Deleted Items
// asks first and then calls PurgeAll.
//
// Made by the view manager with the three box managers; the message pane, box
// views (the other folder lists) and status sink are set afterwards. UI thread only.
#pragma once

#include <cstdint>

#include "kit/DeletedItemsActions.h"
#include "shell/ui/MessageFolderView.h"

namespace missivant {

class CInboxManager;
class CInboxRow;
class COutboxManager;
class COutboxRow;
class CSentboxManager;
class CSentboxRow;

class CViewDeletedItems : public CMessageFolderView {
public:
    CViewDeletedItems(wxWindow* parent, CInboxManager& inbox, COutboxManager& outbox, CSentboxManager& sent,
                      wxWindowID id = wxID_ANY);

    // Deleted, not purged records of Sent Items, Inbox and Outbox (each file read
    // under its manager's lock; the list filled after).
    void LoadDeletedItems();
    // Every row removed, not filled (profile close, compaction).
    void DeleteAllRows() { ClearList(); }

    // IBoxViews::AddDeleted*Row (each on top).
    bool AddSentRow(const CSentboxRow& row);
    bool AddOutboxRow(const COutboxRow& row);  // "Drafts" when its draft flag is set
    bool AddDraftRow(const COutboxRow& row) { return AddOutboxRow(row); }
    bool AddInboxRow(const CInboxRow& row);
    int FindRowById(std::int32_t position, std::uint32_t id) const;
    bool DeleteRowById(std::int32_t position, std::uint32_t id);

    // Commands. Delete here purges.
    void DeleteSelected() override { PermanentlyDeleteSelected(); }
    void PermanentlyDeleteSelected();
    void UndeleteSelected();
    // Empty Deleted Items, after the frame's question: every row purged.
    void PurgeAll();

protected:
    void OnRowSelected(int index) override;

private:
    void AddRow(FolderListRow row);
    void OnRightClick(wxListEvent& event);

    CInboxManager& inbox_;
    COutboxManager& outbox_;
    CSentboxManager& sent_;
    DeletedItemsStores stores_;
};

}  // namespace missivant
