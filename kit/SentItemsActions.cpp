#include "kit/SentItemsActions.h"

#include <algorithm>

#include "gateway/BoxViews.h"
#include "gateway/SentboxManager.h"
#include "gateway/StatusTexts.h"
#include "kit/FolderListModel.h"
#include "kit/MessageListRows.h"

namespace missivant {

std::string SentCountdownText(std::int64_t nextCheck, std::int64_t now) {
    const std::int64_t seconds = std::max<std::int64_t>(0, nextCheck - now);
    return "Checking status in " + std::to_string(seconds) + " seconds";
}

bool ReloadSentRow(CSentboxManager& sent, std::int32_t position, std::uint32_t id, CSentboxRow& row) {
    row = CSentboxRow();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    if (id == 0) return false;
    auto lock = sent.LockFile();
    return sent.GetFile().IsOpen() && sent.GetFile().ReloadRow(row);
}

int ApplySentStatus(CSentboxManager& sent, CFolderListModel& list, std::uint32_t id, std::int64_t now) {
    CSentboxRow row;
    if (!sent.GetIndex().Lookup(id, row)) return -1;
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
    int moved = 0;
    for (const auto& [position, id] : list.SnapshotSelection()) {
        CSentboxRow row;
        if (!ReloadSentRow(sent, position, id, row)) continue;
        row.deletedFlag = 1;
        if (!sent.UpdateRow(row)) continue;
        if (!list.RemoveByPosition(position)) continue;
        sent.GetIndex().RemoveKey(id);
        views.AddDeletedSentRow(row);
        ++moved;
    }
    return moved;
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
    if (!online || !online()) return DeliveryReportOutcome::kOffline;
    row.statusSummaryCode = 0;
    row.nextStatusCheckTime = now;
    sent.GetIndex().SetAt(row);
    return DeliveryReportOutcome::kAsked;
}

}  // namespace missivant
