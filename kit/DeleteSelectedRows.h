// The one loop behind Delete in the message folders' lists (Inbox, Sent Items,
// Drafts): each selected row is read back and flagged deleted in its file, handed to
// Deleted Items, and the list loses every moved row in one pass at the end, so that
// deleting many rows costs the same per row in a list of any size. No wx header.
#pragma once

#include <cstdint>
#include <vector>

#include "gateway/BoxViews.h"
#include "kit/FolderListModel.h"
#include "kit/ProgressMeter.h"

namespace missivant {

// `flag(position, id, row)` reads the row at `position` into `row` and marks it deleted
// in its file (false: the row is left where it is); `moved(row)` is called for each
// flagged row still listed, inside one row batch of `views`. Shows progress for a long
// selection. Returns the rows removed from the list.
template <typename Row, typename Flag, typename Moved>
int DeleteSelectedRows(CFolderListModel& list, IBoxViews& views, Flag&& flag, Moved&& moved) {
    const auto selection = list.SnapshotSelection();
    CRowsProgress progress("Deleting...", static_cast<int>(selection.size()));
    BoxViewsRowBatch batch(views);
    std::vector<std::int32_t> positions;
    for (const auto& [position, id] : selection) {
        progress.Step();
        Row row;
        if (!flag(position, id, row)) continue;
        if (list.FindByPosition(position) < 0) continue;
        positions.push_back(position);
        moved(row);
    }
    return list.RemoveByPositions(positions);
}

}  // namespace missivant
