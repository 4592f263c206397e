// COutboxManager: the box manager of the Outbox and Drafts, which share
// outbox_fs2.dat (COutboxFile). Besides the file it keeps the send queue
// (COutboxActiveList), the drafts count, the send-pending flag that tells the main
// frame's timer to start the send thread (started with this manager as its owner),
// and hands out new message ids. The application object owns the one instance.
//
// Lock: one re-entrant lock (Lock()) taken by every public operation except
// HasPendingDuplicate; it also guards the file, so views that read or rewrite outbox
// records take it around each such sequence. Lock order: this lock before the
// queue's lock, never while holding it. View updates requested by the send thread
// (UpdateRow) are made after the lock is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/OutboxActiveList.h"
#include "gateway/OutboxRow.h"
#include "gateway/QVRXBoxManager.h"
#include "gateway/ThreadManager.h"
#include "storage/OutboxFile.h"

namespace missivant {

class CSentboxManager;

class COutboxManager final : public CThreadManager, public IQVRXBoxManager {
public:
    COutboxManager();
    ~COutboxManager();

    // Opens `fileName` in the manager's folder and rebuilds the queue and the drafts
    // count; send pending becomes 1 when a row was queued. The record keeps no
    // Unicode flag, concatenation flag or part limit: each queued row has them derived
    // again (DeriveSendOptions) from its texts and the concatenation settings. The
    // counts are shown whether or not the open succeeded.
    bool Open(const std::string& fileName);
    // Closes the file (true also when it was closed); queue and counts stay.
    bool Close();
    // Appends a new row (outbox or draft; its position is stored in the row). A row to
    // send is queued and raises send pending; a draft raises the drafts count.
    bool AddRow(COutboxRow& row);
    // Queues a non-draft row again (added or replaced), refreshes its list row and
    // rewrites its record; the result is the rewrite's.
    bool UpdateRow(COutboxRow& row);
    // The send thread's rewrite after an attempt: like UpdateRow, but the deleted and
    // purged flags stay as the file has them (the user may have deleted the message
    // while it was being sent), and a deleted row is not queued again. The row
    // receives those flags.
    bool StoreSendState(COutboxRow& row);
    // A new local message id; 0 (after telling the user) when none can be had.
    std::uint32_t GetNextMessageId();
    void SetSendPending(int value);
    int IsSendPending();
    // Adds `delta` to the drafts count and shows the Drafts and Outbox counts (the
    // Outbox count is the number of queued rows).
    void UpdateCounters(int delta);
    // Whether another queued row (different id) has the same text, recipients, groups
    // and recipient count. The queue compares fingerprints; only a row whose
    // fingerprint matches is read back from the file to compare the texts.
    bool HasPendingDuplicate(const COutboxRow& row);
    // Closes the file; when that succeeds, empties the Outbox and Drafts lists, the
    // queue and the counts.
    bool Clear();

    // A message the service accepted stays in the file with its sent flag and reply
    // code 0 or 1; it is filed in Sent Items by the send thread. When Sent Items could
    // not store it, it must not be lost: this queues again every such live row found by
    // the last Open whose id Sent Items lacks (the send thread then moves it there
    // without sending it again) and raises send pending. Needs the Sent Items manager
    // with its file open; until then the rows stay noted for a later call. Open calls
    // it, every send run calls it first, and the profile opening should call it once
    // Sent Items is open. Returns how many rows were queued.
    int QueueUnfiledMessages();
    // Compacts the file (it must be open; closed afterwards) like COutboxFile::Compact,
    // but keeps every accepted message whose id Sent Items lacks (all of them when Sent
    // Items cannot be read).
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);

    bool DeleteMessages(const std::vector<std::uint32_t>& ids) override;
    bool DeleteMessage(std::uint32_t id, std::int32_t position) override;

    COutboxActiveList& GetQueue() { return queue_; }
    int GetDraftsCount();
    // Where the send thread hands each accepted message (set before the file opens).
    void SetSentboxManager(CSentboxManager* sent) { sentbox_.store(sent); }
    CSentboxManager* GetSentboxManager() const { return sentbox_.load(); }

    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }
    // The file, for views that use it directly under Lock().
    COutboxFile& GetFile() { return file_; }
    bool IsOpen();

    void SetViews(IBoxViews* views) { views_ = views ? views : &CNullBoxViews::Instance(); }
    IBoxViews* GetViews() const { return views_; }

    // Queue membership of a live row read from the file: not sent yet, or answered
    // with a reply code other than 0 and 1 (taken as unsigned, so negative codes count).
    static bool NeedsSending(const COutboxRow& row);

private:
    void UpdateCountersLocked();
    // Shows the Drafts and Outbox counts; the caller holds the lock only on the UI thread.
    void ShowCounts(int drafts, int queued);

    int draftsCount_ = 0;
    COutboxFile file_;
    COutboxActiveList queue_;
    std::atomic<CSentboxManager*> sentbox_{nullptr};
    std::recursive_mutex mutex_;
    int sendPending_ = 0;
    // Live rows the service accepted, as (id, position), found by the last Open and not
    // yet checked against Sent Items.
    std::vector<std::pair<std::uint32_t, std::int32_t>> unchecked_;
    // Message id -> record position of every record (DeleteMessages).
    CRecordPositionIndex positions_;
    IBoxViews* views_ = &CNullBoxViews::Instance();
};

}  // namespace missivant
