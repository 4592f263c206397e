#include "kit/DraftsActions.h"

#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "kit/FolderListModel.h"
#include "kit/ProgressMeter.h"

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
    const auto selection = list.SnapshotSelection();
    CRowsProgress progress("Deleting...", static_cast<int>(selection.size()));
    BoxViewsRowBatch batch(views);
    std::vector<std::int32_t> moved;
    for (const auto& [position, id] : selection) {
        progress.Step();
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
        if (list.FindByPosition(position) < 0) continue;
        moved.push_back(position);  // removed together below, in one pass
        views.AddDeletedOutboxRow(row);
    }
    const int removed = list.RemoveByPositions(moved);
    if (removed > 0) outbox.UpdateCounters(-removed);
    return removed;
}

}  // namespace missivant
