/*
 * Keeps three views of a sent message in step: its record in the file, its entry in the status
 * index and its row in the list. A record position alone is not trusted to name a message, so the
 * paths that start from a list row re-read the record and compare its id before they change
 * anything. A finished status is saved first, then shown, and only then leaves the index.
 */
#include "kit/SentItemsActions.h"

#include <algorithm>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/SentboxManager.h"
#include "gateway/StatusTexts.h"
#include "kit/DeleteSelectedRows.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"
#include "kit/ProgressMeter.h"

namespace missivant {

std::string SentCountdownText(std::int64_t nextCheck, std::int64_t now) {
    const std::int64_t seconds = std::max<std::int64_t>(0, nextCheck - now);
    return "Checking status in " + std::to_string(seconds) + " seconds";
}

// `row` is reset before any check, so a failed call leaves no old fields in it. The lock ends on
// return, and callers go on with a copy.
bool ReloadSentRow(CSentboxManager& sent, std::int32_t position, std::uint32_t id, CSentboxRow& row) {
    row = CSentboxRow();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    if (id == 0) return false;
    auto lock = sent.LockFile();
    return sent.GetFile().IsOpen() && sent.GetFile().ReloadRow(row);
}

namespace {

// The row of a message that has left the status index (its check ended before the
// notice came): shown as its record stands.
int ShowStoredSentStatus(CSentboxManager& sent, CFolderListModel& list, std::uint32_t id, std::int64_t now) {
    std::int32_t position = 0;
    if (!sent.FindPosition(id, position)) return -1;
    const int index = list.FindByPosition(position);
    // The position may by now belong to another message in the list, so the id must match as well.
    if (index < 0 || list.GetMessageId(index) != id) return -1;
    CSentboxRow row;
    if (!ReloadSentRow(sent, position, id, row) || row.deletedFlag != 0) return -1;
    const std::string text = row.statusSummaryCode == 1 ? SentCountdownText(row.nextStatusCheckTime, now)
                                                        : GetSentStatusSummaryText(row);
    const int image = GetSentRowImage(row);
    // Comparing first spares the list a change when picture and text are already right.
    if (list.GetImage(index) == image && list.GetCell(index, sentcol::kStatus) == text) return -1;  // as shown
    if (list.HasTextSource()) {
        list.ReplaceRow(index, LeanSentListRow(row));
        return index;
    }
    list.SetImage(index, image);
    list.SetCell(index, sentcol::kStatus, text);
    return index;
}

}  // namespace

int ApplySentStatus(CSentboxManager& sent, CFolderListModel& list, std::uint32_t id, std::int64_t now) {
    CSentboxRow row;
    if (!sent.GetIndex().Lookup(id, row)) return ShowStoredSentStatus(sent, list, id, now);
    std::string text;
    bool done = false;
    if (row.statusSummaryCode == 1) {
        text = SentCountdownText(row.nextStatusCheckTime, now);
    } else {
        text = GetSentStatusSummaryText(row);
        sent.UpdateRow(row);
        done = true;
    }
    const int index = list.FindByPosition(row.recordPosition);
    // A countdown is never saved to the record, so with code 1 the cell text is set directly even
    // when the list has a text source. ReplaceRow has to come after UpdateRow above, or it would
    // show the old status.
    if (index >= 0 && done && list.HasTextSource()) {
        list.ReplaceRow(index, LeanSentListRow(row));  // the status text is the saved record's
    } else if (index >= 0) {
        list.SetImage(index, GetSentRowImage(row));
        list.SetCell(index, sentcol::kStatus, text);
    }
    if (done) sent.GetIndex().RemoveKey(id);
    return index;
}

int DeleteSelectedSentRows(CSentboxManager& sent, CFolderListModel& list, IBoxViews& views) {
    return DeleteSelectedRows<CSentboxRow>(
        list, views,
        [&](std::int32_t position, std::uint32_t id, CSentboxRow& row) {
            // The whole row is written back, so it is read afresh to keep fields that changed
            // since the list was filled.
            if (!ReloadSentRow(sent, position, id, row)) return false;
            row.deletedFlag = 1;
            return sent.UpdateRow(row);
        },
        [&](const CSentboxRow& row) {
            // With the key gone, a late status notice falls through to ShowStoredSentStatus, which
            // ignores rows whose deleted flag is set.
            sent.GetIndex().RemoveKey(static_cast<std::uint32_t>(row.messageId));
            views.AddDeletedSentRow(row);
        });
}

DeliveryReportOutcome RequestDeliveryReport(CSentboxManager& sent, const CFolderListModel& list, int index,
                                            int currentViewId, const std::function<bool()>& online,
                                            std::int64_t now) {
    if (currentViewId != kViewSentItems) return DeliveryReportOutcome::kNotCurrentView;
    if (index < 0 || index >= list.GetCount()) return DeliveryReportOutcome::kNoSelection;
    const FolderListRow shown = list.GetRow(index);
    CSentboxIndexEntry entry;
    if (sent.GetIndex().LookupEntry(shown.messageId, entry)) return DeliveryReportOutcome::kAlreadyIndexed;
    CSentboxRow row;
    if (!ReloadSentRow(sent, shown.position, shown.messageId, row)) return DeliveryReportOutcome::kStale;
    // This test comes last because it may involve the user, who is not bothered for a request that
    // would fail anyway. An empty callback counts as offline.
    if (!online || !online()) return DeliveryReportOutcome::kOffline;
    // Only the index receives these values; the record in the file stays as it was. A next check
    // time of `now` makes the check due at once.
    row.statusSummaryCode = 0;
    row.nextStatusCheckTime = now;
    sent.GetIndex().SetAt(row);
    return DeliveryReportOutcome::kAsked;
}

}  // namespace missivant
