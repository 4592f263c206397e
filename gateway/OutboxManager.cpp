#include "gateway/OutboxManager.h"

#include <unordered_map>

#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

COutboxManager::~COutboxManager() {
    JoinThread();
}

bool COutboxManager::NeedsSending(const COutboxRow& row) {
    return row.sentFlag == 0 || static_cast<std::uint32_t>(row.serviceReplyCode) > 1;
}

bool COutboxManager::IsOpen() {
    std::lock_guard lock(mutex_);
    return file_.IsOpen();
}

int COutboxManager::GetDraftsCount() {
    std::lock_guard lock(mutex_);
    return draftsCount_;
}

bool COutboxManager::Open(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    queue_.RemoveAll();
    draftsCount_ = 0;
    bool result = false;
    if (file_.Open(GetFolder(), fileName, false, false)) {
        queue_.RemoveAll();
        int queued = 0;
        COutboxRow row;
        for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row)) {
            if (row.deletedFlag != 0) continue;
            if (row.draftFlag != 0) {
                ++draftsCount_;
            } else if (NeedsSending(row)) {
                queue_.Add(row);
                ++queued;
            }
        }
        if (queued > 0) sendPending_ = 1;
        result = true;
    }
    UpdateCountersLocked();
    return result;
}

bool COutboxManager::Close() {
    std::lock_guard lock(mutex_);
    return file_.Close();
}

bool COutboxManager::AddRow(COutboxRow& row) {
    std::lock_guard lock(mutex_);
    bool result = false;
    if (file_.AddRow(row)) {
        if (row.draftFlag == 0) {
            queue_.Add(row);
            RunOnViews(views_, [&](IBoxViews& views) {
                if (views.ViewExists(kViewOutbox)) views.InsertOutboxListRow(kViewOutbox, row);
            });
            sendPending_ = 1;
        } else {
            RunOnViews(views_, [&](IBoxViews& views) {
                if (!views.ViewExists(kViewDrafts)) return;
                views.InsertOutboxListRow(kViewDrafts, row);
                ++draftsCount_;
            });
        }
        result = true;
    }
    UpdateCountersLocked();
    return result;
}

bool COutboxManager::UpdateRow(COutboxRow& row) {
    bool result = false;
    {
        std::lock_guard lock(mutex_);
        if (row.draftFlag == 0) queue_.Add(row);
        result = file_.UpdateRow(row);
    }
    // The send thread calls this after each attempt: its list row is rewritten on the
    // UI thread once the lock is released, since the UI thread may be waiting for it.
    const COutboxRow copy = row;
    RunOnViews(views_, [&](IBoxViews& views) {
        if (copy.draftFlag != 0) {
            if (copy.purgedFlag == 0 && views.ViewExists(kViewDrafts) && views.IsViewLoaded(kViewDrafts))
                views.UpdateOutboxListRow(kViewDrafts, copy);
        } else if (views.ViewExists(kViewOutbox) && views.IsViewLoaded(kViewOutbox)) {
            views.UpdateOutboxListRow(kViewOutbox, copy);
        }
    });
    return result;
}

std::uint32_t COutboxManager::GetNextMessageId() {
    std::int32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (GetSettingsFile().GetNextMessageID(id) && id > 0) return static_cast<std::uint32_t>(id);
    }
    MessageBoxes().Show(
        "Internal failure. Unable to get next Message ID.\n\nIf errors persist, then please contact support.",
        BoxIcon::Warning, GetResourceLibrary().LoadString(res::IDS_PRODUCT_TITLE));
    return 0;
}

void COutboxManager::SetSendPending(int value) {
    std::lock_guard lock(mutex_);
    sendPending_ = value;
}

int COutboxManager::IsSendPending() {
    std::lock_guard lock(mutex_);
    return sendPending_;
}

void COutboxManager::UpdateCounters(int delta) {
    std::lock_guard lock(mutex_);
    draftsCount_ += delta;
    UpdateCountersLocked();
}

void COutboxManager::UpdateCountersLocked() {
    const int drafts = draftsCount_;
    const int queued = queue_.GetCount();
    RunOnViews(views_, [&](IBoxViews& views) {
        views.SetFolderCount(kFolderDrafts, drafts);
        views.SetFolderCount(kFolderOutbox, queued);
        if (views.ViewExists(kViewOutbox)) views.UpdateStatusBarCount(kViewOutbox);
    });
}

bool COutboxManager::HasPendingDuplicate(const COutboxRow& row) {
    COutboxRow queued;
    for (bool ok = queue_.GetFirst(queued); ok; ok = queue_.GetNext(queued)) {
        if (queued.messageText == row.messageText && queued.recipientsText == row.recipientsText &&
            queued.groupsText == row.groupsText && queued.recipientCount == row.recipientCount &&
            queued.messageId != row.messageId)
            return true;
    }
    return false;
}

bool COutboxManager::Clear() {
    std::lock_guard lock(mutex_);
    if (!file_.Close()) return false;
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.ViewExists(kViewOutbox)) views.ClearView(kViewOutbox);
        if (views.ViewExists(kViewDrafts)) views.ClearView(kViewDrafts);
    });
    sendPending_ = 0;
    draftsCount_ = 0;
    queue_.RemoveAll();
    UpdateCountersLocked();
    return true;
}

bool COutboxManager::DeleteMessages(const std::vector<std::uint32_t>& ids) {
    std::lock_guard lock(mutex_);
    std::unordered_map<std::uint32_t, std::int32_t> positions;
    COutboxRow row;
    for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row))
        positions[static_cast<std::uint32_t>(row.messageId)] = row.recordPosition;
    const bool all = DeleteMessagesAt(*this, ids, positions);
    UpdateCountersLocked();
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.GetCurrentViewId() == kViewOutbox) views.UpdateStatusBarCount(kViewOutbox);
    });
    return all;
}

bool COutboxManager::DeleteMessage(std::uint32_t id, std::int32_t position) {
    // Deletes run on the UI thread, so the views are called inline under the lock.
    std::lock_guard lock(mutex_);
    COutboxRow row;
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    if (!file_.ReloadRow(row)) return false;
    const bool firstDelete = row.deletedFlag == 0;
    if (firstDelete)
        row.deletedFlag = 1;
    else
        row.purgedFlag = 1;
    if (!file_.UpdateRow(row)) return false;
    if (!firstDelete) return true;
    if (row.draftFlag != 0) {
        RunOnViews(views_, [&](IBoxViews& views) {
            if (views.ViewExists(kViewDrafts) && views.DeleteItemByData(kViewDrafts, position))
                --draftsCount_;
        });
    } else {
        RunOnViews(views_, [&](IBoxViews& views) {
            if (views.ViewExists(kViewDeletedItems)) views.AddDeletedOutboxRow(row);
            if (views.ViewExists(kViewOutbox)) views.DeleteItemByData(kViewOutbox, position);
        });
        queue_.Remove(id);
    }
    return true;
}

}  // namespace missivant
