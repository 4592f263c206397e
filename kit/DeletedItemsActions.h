// What the Deleted Items list does without any window. The folder has no file of
// its own: each row names (Source column) the file its record lies in, with its
// deleted flag set. Here: the rows of the three files, the Source decision, and
// Permanently Delete (purged flag) and Undelete per Source, each re-read plus
// rewrite under the owning manager's lock, walking the selected rows (a row that
// fails stays selected, the others are still processed; a row whose Source names no
// folder is never acted on); the rows acted on leave the list in one pass at the
// end, and a restore puts its rows into the folder lists under one row batch of the
// views. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kit/FolderListModel.h"

namespace missivant {

class CInboxManager;
class CInboxRow;
class COutboxManager;
class COutboxRow;
class CSentboxManager;
class CSentboxRow;
class IBoxViews;
class IContactLookup;

enum class DeletedSource { kNone, kOutbox, kDrafts, kInbox, kSentItems };

// The folder a Source text names ("Outbox", "Drafts", "Inbox", "Sent Items"; a
// text that begins with one of them names it); kNone for any other text.
DeletedSource DeletedSourceOf(std::string_view source);

FolderListRow MakeDeletedSentListRow(const CSentboxRow& row);
// "Drafts" as Source when the row's draft flag is set, else "Outbox".
FolderListRow MakeDeletedOutboxListRow(const COutboxRow& row);

// The managers of the three files (any may be null: its rows are skipped).
struct DeletedItemsStores {
    CInboxManager* inbox = nullptr;
    COutboxManager* outbox = nullptr;
    CSentboxManager* sent = nullptr;
};

// The rows to put on top one after the other: deleted, not purged records of the
// Sent Items, Inbox and Outbox files in that order, each file scanned under its
// manager's lock. Lean rows (`lean`: no texts; the row's `source` is its
// DeletedSource, its key the seconds since 2000) are for a list whose text source
// is MakeDeletedListTexts.
std::vector<FolderListRow> ReadDeletedRows(const DeletedItemsStores& stores, bool lean = false);
// The same rows put on top of `list` as they are read (lean when the list has a text
// source), without a list of them in between. The number added.
int LoadDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list);
FolderListRow LeanDeletedListRow(const CInboxRow& row);
FolderListRow LeanDeletedListRow(const COutboxRow& row);
FolderListRow LeanDeletedListRow(const CSentboxRow& row);
// The texts of lean Deleted Items rows, read from the file their source names.
std::unique_ptr<IListRowTexts> MakeDeletedListTexts(const DeletedItemsStores& stores);
// The folder of the row at `index`: its source, else its Source text.
DeletedSource DeletedSourceOfRow(const CFolderListModel& list, int index);

// Sets the purged flag of each selected row whose record is still flagged deleted
// and removes the list row. The number purged.
int PurgeSelectedDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list);

// Clears the deleted flag of each selected row and puts it back into its folder
// (Outbox: its list and the send queue; Sent Items: its list, and the status index
// while its summary is 0; Drafts: its list and the drafts count; Inbox: its list,
// then one Recount at the end), removing the list row. The number restored.
int UndeleteSelectedDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list, IBoxViews& views);

// Index of the first row carrying (position, id) whatever its Source, or -1.
int FindDeletedRowById(const CFolderListModel& list, std::int32_t position, std::uint32_t id);

}  // namespace missivant
