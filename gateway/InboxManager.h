// CInboxManager: the box manager of the Inbox. Owns inbox_fs2.dat (CInboxFile)
// under its file lock and the inbox rules (CInboxRules, inboxrules.dat), keeps the
// Inbox counts, appends what the receive thread (started with this manager as its
// owner) fetches, and runs the rules over the Inbox on request. The receive thread
// only appends and moves the new-message count and the two flags (atomics); every
// other operation runs on the UI thread. Every sequence of operations on the file,
// by whoever makes it (views included), runs under LockFile(). The application
// object owns the one instance.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/InboxRow.h"
#include "gateway/InboxRules.h"
#include "gateway/QVRXBoxManager.h"
#include "gateway/ThreadManager.h"
#include "storage/InboxFile.h"

namespace missivant {

class IEventSink;
class IContactGroupStore;

// The first line of an inbox reply, as the receive thread reads it.
struct CInboxReplyHeader {
    std::int32_t status = 0;
    std::string description;
    std::int32_t messageCount = 0;
};

class CInboxManager final : public CThreadManager, public IQVRXBoxManager {
public:
    static constexpr const char* kRulesFileName = "inboxrules.dat";

    CInboxManager() = default;
    ~CInboxManager();

    // Opens `fileName` in the manager's folder and recounts; a highest id above the
    // setting LastInboxMessageID raises it and saves the settings. The rules are
    // loaded in any case; rules that cannot be loaded raise a warning event.
    bool Open(const std::string& fileName);
    bool Close();
    // Appends one received message (receive thread). A row that arrives flagged
    // deleted goes to Deleted Items and sets the rules-deleted flag; any other row
    // goes into the Inbox list and is announced to the view manager. Raises
    // LastInboxMessageID (not saved here). The counts are not changed.
    bool AddIncomingRow(CInboxRow& row);
    // Appends the rows of one received page with one write and one flush, then tells
    // the views of them in one call to the UI thread and raises LastInboxMessageID
    // once (not saved here) to the highest id on disk. Returns how many rows, from the
    // first, reached the file (each gets its position); when the write fails, the
    // rows after the last whole record written are not stored and do not count.
    std::size_t AddIncomingRows(std::vector<CInboxRow>& rows);
    // Rewrites a row in place.
    bool UpdateRow(CInboxRow& row);
    // Unread count += pending new-message count + delta; the new-message count becomes
    // 0; the folder tree shows the unread count.
    void UpdateCaption(int delta);
    // Recounts live, unread and highest id from the file, then UpdateCaption(0).
    bool Recount();
    int GetMessageCount() const { return liveCount_; }
    int GetUnreadCount() const { return unreadCount_; }
    std::uint32_t GetHighestId() const { return highestId_; }
    // Closes the file; when that succeeds, empties the Inbox list and resets counts,
    // flags and rules.
    bool Clear();

    bool SaveRules();
    // True when loaded, and when there is no rules file.
    bool LoadRules();
    // Runs the rules over every live row; deletes the rows they ask to delete. The
    // message text receives the summary (left as it was when nothing matched). When
    // rules deleted messages, the counts are taken again from the file.
    bool ApplyRules(std::string& messageText);
    std::string GetRulesPath() const;
    CInboxRules& GetRules() { return rules_; }

    bool DeleteMessages(const std::vector<std::uint32_t>& ids) override;
    bool DeleteMessage(std::uint32_t id, std::int32_t position) override;

    // Receive-thread bookkeeping (atomic).
    void AddNewMessages(int count) { newMessageCount_.fetch_add(count); }
    int GetNewMessageCount() const { return newMessageCount_.load(); }
    void SetRetrievalDone(bool done) { retrievalDone_.store(done ? 1 : 0); }
    bool IsRetrievalDone() const { return retrievalDone_.load() != 0; }
    void SetRulesDeleted(bool deleted) { rulesDeleted_.store(deleted ? 1 : 0); }
    bool IsRulesDeleted() const { return rulesDeleted_.load() != 0; }

    CInboxFile& GetFile() { return file_; }
    std::unique_lock<std::recursive_mutex> LockFile() { return std::unique_lock(fileMutex_); }
    bool IsOpen();

    void SetViews(IBoxViews* views);
    void SetEventSink(IEventSink* events) { events_.store(events); }
    void SetContactGroupStore(IContactGroupStore* store) { rules_.SetContactGroupStore(store); }

private:
    bool RecountLocked();
    // Reads up to `count` whole records from `position` on (one read, under the file
    // lock) into `images`; the records before the first one without its marker, or
    // none at the end of the file.
    std::size_t ReadRecordsAt(std::int32_t position, std::size_t count, std::vector<std::uint8_t>& images);

    std::atomic<int> newMessageCount_{0};
    std::atomic<int> retrievalDone_{0};
    std::atomic<int> rulesDeleted_{0};
    std::uint32_t highestId_ = 0;
    CInboxFile file_;
    std::recursive_mutex fileMutex_;
    CInboxRules rules_;
    // Message id -> record position of every record (DeleteMessages); file lock.
    CRecordPositionIndex positions_;
    int liveCount_ = 0;
    int unreadCount_ = 0;
    IBoxViews* views_ = &CNullBoxViews::Instance();
    std::atomic<IEventSink*> events_{nullptr};
};

}  // namespace missivant
