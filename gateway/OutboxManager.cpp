/*
 * Keeps the Outbox file, the send queue, the drafts count and the send-pending flag in step as
 * messages are added, sent, deleted or compacted. Open scans the file once and sorts live rows
 * into drafts, rows to queue and accepted rows that still have to be checked against Sent Items.
 * Later changes go to the file and the queue under one re-entrant lock, and the views are then
 * told. Work that needs the Sent Items lock is done while this lock is free, which is why some
 * methods lock in separate stages.
 */
#include "gateway/OutboxManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "gateway/SendOptions.h"
#include "gateway/SentboxManager.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

COutboxManager::COutboxManager() {
    // A queued row is read back from the file at its position, with the queue's
    // bookkeeping laid over it.
    queue_.SetRowLoader([this](const COutboxQueueEntry& entry, COutboxRow& row) {
        // Lookups can come from a thread that does not hold this lock, while the file must not be
        // used without it; being re-entrant, it also admits a caller that already has it.
        std::lock_guard lock(mutex_);
        row.messageId = entry.messageId;
        row.recordPosition = entry.recordPosition;
        if (!file_.IsOpen() || !file_.ReloadRow(row)) return false;
        // This has to follow the reload, which would otherwise overwrite the queue's newer send
        // state with what the record holds.
        entry.ApplyTo(row);
        return true;
    });
}

COutboxManager::~COutboxManager() {
    // The send thread works on the queue, the file and the lock, so it must have ended before
    // these members are destroyed.
    JoinThread();
}

bool COutboxManager::NeedsSending(const COutboxRow& row) {
    // The cast folds two tests into one: a sent row with code 0 or 1 is done, code 2 needs
    // sending, and -1 becomes 4294967295 and needs sending too.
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
    bool result = false;
    {
        std::lock_guard lock(mutex_);
        // The old state is dropped before the open is tried, so after a failure the counts shown
        // are 0 and no entry points into the previous file.
        queue_.RemoveAll();
        unchecked_.clear();
        positions_.Clear();
        draftsCount_ = 0;
        if (file_.Open(GetFolder(), fileName, false, false)) {
            queue_.RemoveAll();
            positions_.Reserve(static_cast<std::size_t>(std::max(0, file_.GetRowCount())));
            const ConcatenationSettings concat = ReadConcatenationSettings();
            int queued = 0;
            COutboxRow row;
            for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row)) {
                // Recorded before the deleted test, so the index covers deleted records as well as
                // live ones.
                positions_.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
                if (row.deletedFlag != 0) continue;
                if (row.draftFlag != 0) {
                    ++draftsCount_;
                } else if (NeedsSending(row)) {
                    DeriveSendOptions(row, GetFolder(), concat);
                    queue_.Add(row);
                    ++queued;
                } else {
                    // Accepted rows are only noted here, since asking Sent Items about them has to
                    // wait until the lock is released.
                    unchecked_.emplace_back(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
                }
            }
            if (queued > 0) sendPending_ = 1;
            result = true;
        }
        UpdateCountersLocked();
    }
    // After a compaction Sent Items is open already; at profile opening it is not yet.
    if (result) QueueUnfiledMessages();
    return result;
}

int COutboxManager::QueueUnfiledMessages() {
    CSentboxManager* sent = GetSentboxManager();
    if (sent == nullptr || !sent->IsOpen()) return 0;
    {
        // The lock is held just for this test and released before Sent Items is asked; it is taken
        // again below to queue the rows.
        std::lock_guard lock(mutex_);
        if (unchecked_.empty()) return 0;
    }
    // Sent Items' lock is never taken while this manager's is held.
    std::unordered_set<std::uint32_t> filed;
    // Returning here leaves the noted rows in place, so a later call can try them again.
    if (!sent->GetMessageIds(filed)) return 0;
    int queued = 0;
    int drafts = 0;
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, position] : unchecked_) {
            if (filed.count(id) != 0 || queue_.Contains(id)) continue;
            COutboxRow row;
            row.messageId = static_cast<std::int32_t>(id);
            row.recordPosition = position;
            // The record is read afresh because it may have been deleted or rewritten since Open
            // noted it. A row that needs sending again is left out too, as this path is for
            // accepted messages only.
            if (!file_.ReloadRow(row) || row.deletedFlag != 0 || row.draftFlag != 0 || NeedsSending(row))
                continue;
            // Sent Items keeps the options with the row (its reports are read with them).
            DeriveSendOptions(row, GetFolder(), ReadConcatenationSettings());
            queue_.Add(row);
            ++queued;
        }
        unchecked_.clear();
        if (queued > 0) sendPending_ = 1;
        // Both counts are copied under the lock so that they belong together when shown after its
        // release.
        drafts = draftsCount_;
        count = queue_.GetCount();
    }
    // The send thread calls this too: the counts are shown with no lock held.
    if (queued > 0) ShowCounts(drafts, count);
    return queued;
}

bool COutboxManager::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    std::unordered_set<std::uint32_t> filed;
    CSentboxManager* sent = GetSentboxManager();
    // The ids are collected before this manager's lock is taken, to keep the two locks from being
    // nested.
    const bool known = sent != nullptr && sent->GetMessageIds(filed);
    std::lock_guard lock(mutex_);
    // The noted positions would point at the wrong records once the file is compacted, so the list
    // goes together with the index.
    unchecked_.clear();
    positions_.Clear();  // the records move; the next Open places them again
    return file_.Compact(totalCount, keptCount, closeProgress, [&](std::int32_t id) {
        // With an unreadable Sent Items this is false for every id, so no message is reported as
        // filed.
        return known && filed.count(static_cast<std::uint32_t>(id)) != 0;
    });
}

bool COutboxManager::Close() {
    std::lock_guard lock(mutex_);
    return file_.Close();
}

bool COutboxManager::AddRow(COutboxRow& row) {
    std::lock_guard lock(mutex_);
    bool result = false;
    // The file comes first because it gives the row its record position, which the index and the
    // queue entry then copy. If it fails, nothing is queued or counted.
    if (file_.AddRow(row)) {
        positions_.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
        if (row.draftFlag == 0) {
            queue_.Add(row);
            RunOnViews(views_, [&](IBoxViews& views) {
                if (views.ViewExists(kViewOutbox)) views.InsertOutboxListRow(kViewOutbox, row);
            });
            sendPending_ = 1;
        } else {
            // The count is the folder's, whether or not its view was made yet.
            ++draftsCount_;
            RunOnViews(views_, [&](IBoxViews& views) {
                if (views.ViewExists(kViewDrafts)) views.InsertOutboxListRow(kViewDrafts, row);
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
        // Queued before the rewrite, so the new attempt count and reply code are kept in memory
        // even when the file cannot be written.
        if (row.draftFlag == 0) queue_.Add(row);
        result = file_.UpdateRow(row);
    }
    // The send thread calls this after each attempt: its list row is rewritten on the
    // UI thread once the lock is released, since the UI thread may be waiting for it.
    const COutboxRow copy = row;
    RunOnViews(views_, [&](IBoxViews& views) {
        if (copy.draftFlag != 0) {
            // A purged draft is still rewritten in the file, but its list row is not refreshed.
            if (copy.purgedFlag == 0 && views.ViewExists(kViewDrafts) && views.IsViewLoaded(kViewDrafts))
                views.UpdateOutboxListRow(kViewDrafts, copy);
        } else if (views.ViewExists(kViewOutbox) && views.IsViewLoaded(kViewOutbox)) {
            views.UpdateOutboxListRow(kViewOutbox, copy);
        }
    });
    return result;
}

bool COutboxManager::StoreSendState(COutboxRow& row) {
    bool result = false;
    {
        std::lock_guard lock(mutex_);
        // Read into a separate row, because reloading into the caller's would wipe out the results
        // of the attempt just made.
        COutboxRow stored;
        stored.messageId = row.messageId;
        stored.recordPosition = row.recordPosition;
        if (!file_.ReloadRow(stored)) return false;
        row.deletedFlag = stored.deletedFlag;
        row.purgedFlag = stored.purgedFlag;
        // The attempt's result is still written for a deleted message, but leaving here skips both
        // the queue and the Outbox list.
        if (row.deletedFlag != 0) return file_.UpdateRow(row);
        if (row.draftFlag == 0) queue_.Add(row);
        result = file_.UpdateRow(row);
    }
    // The list row is rewritten on the UI thread once the lock is released.
    const COutboxRow copy = row;
    RunOnViews(views_, [&](IBoxViews& views) {
        if (copy.draftFlag == 0 && views.ViewExists(kViewOutbox) && views.IsViewLoaded(kViewOutbox))
            views.UpdateOutboxListRow(kViewOutbox, copy);
    });
    return result;
}

std::uint32_t COutboxManager::GetNextMessageId() {
    std::int32_t id = 0;
    {
        // The lock ends with this block, so the send thread is not held up while the message box
        // below waits for the user.
        std::lock_guard lock(mutex_);
        if (GetSettingsFile().GetNextMessageID(id) && id > 0) return static_cast<std::uint32_t>(id);
    }
    MessageBoxes().Show(
        "Internal failure. Unable to get next Message ID.\n\nIf errors persist, then please contact support.",
        BoxIcon::Warning, ProductTitle());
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
    ShowCounts(draftsCount_, queue_.GetCount());
}

void COutboxManager::ShowCounts(int drafts, int queued) {
    RunOnViews(views_, [&](IBoxViews& views) {
        views.SetFolderCount(kFolderNameDrafts, drafts);
        views.SetFolderCount(kFolderNameOutbox, queued);
        if (views.ViewExists(kViewOutbox)) views.UpdateStatusBarCount(kViewOutbox);
    });
}

bool COutboxManager::HasPendingDuplicate(const COutboxRow& row) {
    const std::uint64_t key = COutboxQueueEntry::DuplicateKey(row);
    // Cheap first pass over the entries in memory: key and recipient count must match, and the
    // row's own entry is left out so that a queued message is not its own duplicate.
    const auto candidates = queue_.FindKeys([&](const COutboxQueueEntry& entry) {
        return entry.duplicateKey == key && entry.recipientCount == row.recipientCount &&
               entry.messageId != row.messageId;
    });
    COutboxRow queued;
    for (const std::uint32_t id : candidates) {
        // The send thread may have removed the entry since the first pass; such a candidate is
        // skipped. The lookup may read the file, and the row loader takes the manager's lock for
        // that.
        if (!queue_.Lookup(id, queued)) continue;
        // The full texts decide, since different texts can share a fingerprint.
        if (queued.messageText == row.messageText && queued.recipientsText == row.recipientsText &&
            queued.groupsText == row.groupsText && queued.recipientCount == row.recipientCount &&
            queued.messageId != row.messageId)
            return true;
    }
    return false;
}

bool COutboxManager::Clear() {
    std::lock_guard lock(mutex_);
    // Closing comes first: if it fails, the lists, queue and counts still describe the file as it
    // is.
    if (!file_.Close()) return false;
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.ViewExists(kViewOutbox)) views.ClearView(kViewOutbox);
        if (views.ViewExists(kViewDrafts)) views.ClearView(kViewDrafts);
    });
    sendPending_ = 0;
    draftsCount_ = 0;
    queue_.RemoveAll();
    unchecked_.clear();
    positions_.Clear();
    UpdateCountersLocked();
    return true;
}

bool COutboxManager::DeleteMessages(const std::vector<std::uint32_t>& ids) {
    std::lock_guard lock(mutex_);
    const bool all = DeleteMessagesThroughIndex<COutboxRow>(*this, ids, file_, positions_, mutex_);
    // Shown once after the whole batch, because DeleteMessage changes the queue and drafts count
    // without displaying them.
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
    bool firstDelete = false;
    // The record is marked before any list or queue changes, so a failure leaves those as they
    // were. The call also fills the row, whose draft flag picks the branch below.
    if (!MarkRecordDeleted(file_, id, position, row, firstDelete)) return false;
    // A repeated delete succeeds without doing anything more, so the message is not counted down
    // or added to Deleted Items twice.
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
