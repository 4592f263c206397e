/*
 * Picks the drafts out of the outbox file, where a flag sets them apart from other records, and
 * gives DeleteSelectedRows the two callbacks it runs for each selected row.
 */
#include "kit/DraftsActions.h"

#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "kit/DeleteSelectedRows.h"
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
    const int removed = DeleteSelectedRows<COutboxRow>(
        list, views,
        [&](std::int32_t position, std::uint32_t id, COutboxRow& row) {
            row.messageId = static_cast<std::int32_t>(id);
            row.recordPosition = position;
            auto lock = outbox.Lock();
            COutboxFile& file = outbox.GetFile();
            // Id 0 is refused before the file is touched. The draft flag is tested on the record
            // just read, so a message that is no longer a draft stays as it is.
            if (id == 0 || !file.IsOpen() || !file.ReloadRow(row) || !row.draftFlag) return false;
            row.deletedFlag = 1;
            return file.UpdateRow(row);
        },
        [&](const COutboxRow& row) { views.AddDeletedOutboxRow(row); });
    // One update covers the whole selection, counting only rows that really left the list.
    if (removed > 0) outbox.UpdateCounters(-removed);
    return removed;
}

}  // namespace missivant
