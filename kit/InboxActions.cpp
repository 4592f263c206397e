/*
 * Applies deletion and read-state changes to the selected Inbox rows. Both actions reload each
 * record through ReloadInboxRow, change one flag and save with UpdateRow, so the edit starts from
 * the stored fields, not from what the list shows.
 */
#include "kit/InboxActions.h"

#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "kit/DeleteSelectedRows.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "kit/ProgressMeter.h"

namespace missivant {

bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::uint32_t id, CInboxRow& row) {
    row = CInboxRow();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    // Held until return, so the open check and the reload share one lock, which is released before
    // the caller saves.
    auto lock = inbox.LockFile();
    return inbox.GetFile().IsOpen() && inbox.GetFile().ReloadRow(row);
}

int DeleteSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, IBoxViews& views) {
    return DeleteSelectedRows<CInboxRow>(
        list, views,
        [&](std::int32_t position, std::uint32_t id, CInboxRow& row) {
            if (!ReloadInboxRow(inbox, position, id, row)) return false;
            row.deletedFlag = 1;
            return inbox.UpdateRow(row);
        },
        [&](const CInboxRow& row) { views.AddDeletedInboxRow(row); });
}

int MarkSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, bool read) {
    // A snapshot keeps the loop independent of the list updates made inside it.
    const auto selection = list.SnapshotSelection();
    int delta = 0;
    const std::int32_t wanted = read ? 1 : 0;
    for (const auto& [position, id] : selection) {
        CInboxRow row;
        if (!ReloadInboxRow(inbox, position, id, row)) continue;
        // Any flag other than 1 counts as unread. Marking three reloaded rows read when one
        // already was gives -2.
        if ((row.readFlag == 1 ? 1 : 0) != wanted) {
            row.readFlag = wanted;
            delta += read ? -1 : 1;
        }
        if (inbox.UpdateRow(row)) UpdateInboxListRow(list, row);
    }
    return delta;
}

}  // namespace missivant
