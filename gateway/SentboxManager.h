// CSentboxManager: the box manager of Sent Items. Owns sentbox_fs2.dat
// (CSentboxFile) under its file lock and the status index (CSentboxActiveIndex,
// with a lock of its own) of the rows whose delivery report is awaited. The send
// thread appends through it, the delivery-status thread (started with this manager
// as its owner) rewrites rows and walks the index, the UI thread does the rest.
// Every sequence of operations on the file, by whoever makes it (views included),
// runs under LockFile(). The application object owns the one instance.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/OutboxRow.h"
#include "gateway/QVRXBoxManager.h"
#include "gateway/SentboxActiveIndex.h"
#include "gateway/SentboxRow.h"
#include "gateway/ThreadManager.h"
#include "storage/SentboxFile.h"

namespace missivant {

class CSentboxManager final : public CThreadManager, public IQVRXBoxManager {
public:
    // A sent row younger than this (seconds) counts for the duplicate test.
    static constexpr std::int64_t kDuplicateWindowSeconds = 259200;

    CSentboxManager();
    ~CSentboxManager();

    // Opens `fileName` in the manager's folder and puts every live row awaiting its
    // delivery report into the index (the index is not emptied first: after a
    // compaction each entry is replaced by the fresh copy with its new position).
    bool Open(const std::string& fileName);
    // Closes the file; the index stays as it is.
    bool Close();
    // Appends a newly sent message (position stored in the row), puts it into the
    // index whatever its status, and into the Sent Items list.
    bool AddRow(CSentboxRow& row);
    // Rewrites a row in place; false when the record at its position no longer
    // carries its id.
    bool UpdateRow(CSentboxRow row);
    // The delivery-status thread's rewrite after a report request: like UpdateRow, but
    // the deleted and purged flags stay as the file has them, since the user may have
    // deleted the message while the request was under way.
    bool StoreDeliveryStatus(CSentboxRow row);
    // Whether a live row with the same text, recipients, groups and recipient count,
    // accepted by the service (reply code 0), was sent within the last three days.
    // Asked on every send: it reads only the records the recent-message index names
    // under the row's content, never the whole file.
    bool IsRecentDuplicate(const COutboxRow& row);
    // Closes the file; when that succeeds, empties the Sent Items list and the index.
    bool Clear();
    // The id of every record of the file, deleted ones included (so that the outbox
    // knows which accepted messages Sent Items holds). A closed file is opened for the
    // scan and closed again; false (ids empty) when the file cannot be read.
    bool GetMessageIds(std::unordered_set<std::uint32_t>& ids);

    bool DeleteMessages(const std::vector<std::uint32_t>& ids) override;
    bool DeleteMessage(std::uint32_t id, std::int32_t position) override;

    // The record position of the message `id` (deleted records included); false
    // when the file has no such record.
    bool FindPosition(std::uint32_t id, std::int32_t& position);

    CSentboxActiveIndex& GetIndex() { return index_; }
    // The file, for views that read or rewrite records directly under LockFile().
    CSentboxFile& GetFile() { return file_; }
    std::unique_lock<std::recursive_mutex> LockFile() { return std::unique_lock(fileMutex_); }
    bool IsOpen();

    // The views to keep in step (null views until the shell installs its own).
    void SetViews(IBoxViews* views) { views_ = views ? views : &CNullBoxViews::Instance(); }

private:
    // A record sent within the duplicate window, filed under the hash of the fields the
    // duplicate test compares. Its flags and reply code are read from the file when it
    // is a candidate, so views that rewrite records directly (a delete, a restore from
    // Deleted Items) need not tell the index.
    struct RecentSent {
        std::int32_t messageId = 0;
        std::int32_t recordPosition = 0;
        std::int64_t timeStamp = 0;
    };
    static std::uint64_t ContentKey(const std::string& text, const std::string& recipients,
                                    const std::string& groups, std::int32_t recipientCount);
    // File lock held.
    void NoteRecent(const CSentboxRow& row, std::int64_t cutOff);

    CSentboxFile file_;
    std::recursive_mutex fileMutex_;
    CSentboxActiveIndex index_;
    // Message id -> record position of every record (DeleteMessages); file lock.
    CRecordPositionIndex positions_;
    // Content key -> every record younger than the duplicate window when it was noted
    // (at Open and AddRow; rebuilt by Open, so a compaction's new positions count);
    // entries that have aged out are dropped when a look-up meets them. File lock.
    std::unordered_multimap<std::uint64_t, RecentSent> recent_;
    IBoxViews* views_ = &CNullBoxViews::Instance();
};

}  // namespace missivant
