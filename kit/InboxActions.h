// What the Inbox list does to the Inbox file and the folder model over its
// selection, without any window: moving the selected rows to Deleted Items and
// marking them read or unread. CViewInbox wires these to its commands; the tests
// and benchmarks drive them over fixture files. Each row is read back under the
// manager's file lock; no lock is held while the list or the views are changed.
// Every row costs the same however long the list is: the list rows go in one pass
// at the end, the views take their rows under one row batch, and the progress
// display shows for many rows. UI thread only.
#pragma once

#include <cstdint>

namespace missivant {

class CFolderListModel;
class CInboxManager;
class CInboxRow;
class IBoxViews;

// Reads the row at `position` back from the Inbox under the file lock; false when
// the file is closed or the record there no longer carries `id`.
bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::uint32_t id, CInboxRow& row);

// Moves the selected rows to Deleted Items (deleted flag saved, list row removed,
// the row handed to `views`), walking a snapshot of the selection; a row that fails
// stays in the list, selected. The number moved.
int DeleteSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, IBoxViews& views);

// Sets the read flag of every selected row (`read`) and puts the saved row in the
// list. Returns the change of the unread count (negative when rows became read).
int MarkSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, bool read);

}  // namespace missivant
