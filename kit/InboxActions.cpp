#include "kit/InboxActions.h"

#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "kit/ProgressMeter.h"

namespace missivant {

bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::uint32_t id, CInboxRow& row) {
    row = CInboxRow();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    auto lock = inbox.LockFile();
    return inbox.GetFile().IsOpen() && inbox.GetFile().ReloadRow(row);
}

int DeleteSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, IBoxViews& views) {
    const auto selection = list.SnapshotSelection();
    CRowsProgress progress("Deleting...", static_cast<int>(selection.size()));
    BoxViewsRowBatch batch(views);
    std::vector<std::int32_t> moved;
    for (const auto& [position, id] : selection) {
        progress.Step();
        CInboxRow row;
        if (!ReloadInboxRow(inbox, position, id, row)) continue;
        row.deletedFlag = 1;
        if (!inbox.UpdateRow(row)) continue;
        if (list.FindByPosition(position) < 0) continue;
        moved.push_back(position);  // removed together below, in one pass
        views.AddDeletedInboxRow(row);
    }
    return list.RemoveByPositions(moved);
}

int MarkSelectedInboxRows(CInboxManager& inbox, CFolderListModel& list, bool read) {
    const auto selection = list.SnapshotSelection();
    int delta = 0;
    const std::int32_t wanted = read ? 1 : 0;
    for (const auto& [position, id] : selection) {
        CInboxRow row;
        if (!ReloadInboxRow(inbox, position, id, row)) continue;
        if ((row.readFlag == 1 ? 1 : 0) != wanted) {
            row.readFlag = wanted;
            delta += read ? -1 : 1;
        }
        if (inbox.UpdateRow(row)) UpdateInboxListRow(list, row);
    }
    return delta;
}

}  // namespace missivant
