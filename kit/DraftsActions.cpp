#include "kit/DraftsActions.h"

#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "kit/FolderListModel.h"

namespace missivant {

std::vector<COutboxRow> ReadDraftRows(COutboxManager& outbox) {
    std::vector<COutboxRow> rows;
    auto lock = outbox.Lock();
    COutboxFile& file = outbox.GetFile();
    if (!file.IsOpen()) return rows;
    COutboxRow row;
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
        if (row.draftFlag && !row.deletedFlag && !row.purgedFlag) rows.push_back(row);
    return rows;
}

int DeleteSelectedDrafts(COutboxManager& outbox, CFolderListModel& list, IBoxViews& views) {
    int moved = 0;
    for (const auto& [position, id] : list.SnapshotSelection()) {
        COutboxRow row;
        row.messageId = static_cast<std::int32_t>(id);
        row.recordPosition = position;
        {
            auto lock = outbox.Lock();
            COutboxFile& file = outbox.GetFile();
            if (id == 0 || !file.IsOpen() || !file.ReloadRow(row) || !row.draftFlag) continue;
            row.deletedFlag = 1;
            if (!file.UpdateRow(row)) continue;
        }
        if (!list.RemoveByPosition(position)) continue;
        views.AddDeletedOutboxRow(row);
        outbox.UpdateCounters(-1);
        ++moved;
    }
    return moved;
}

}  // namespace missivant
