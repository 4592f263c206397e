/*
 * Keeps the inbox: a file of fixed-size message records, an index from message id to record
 * position, the live and unread counts, and the rules run over the messages. Arriving rows are
 * appended to the file first, then entered in the index, then shown in the views, and last the
 * highest id is noted in the settings. A deletion sets a flag in the record, so a record keeps its
 * position and that position can identify it in the views. File and index are used under one
 * mutex, which is released before the views are called, because those calls wait for the
 * user-interface thread. Open comes first, since it fills the index and counts through Recount.
 */
#include "gateway/InboxManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "gateway/ContactGroupStore.h"
#include "gateway/EventSink.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

// Joining in the body ends the thread while the members still exist; they are destroyed only after
// the body has run.
CInboxManager::~CInboxManager() {
    JoinThread();
}

// A null argument selects the do-nothing instance, so the rest of the class can call the views
// without a null check. The rules get the same pointer and must be switched together with it.
void CInboxManager::SetViews(IBoxViews* views) {
    views_ = views ? views : &CNullBoxViews::Instance();
    rules_.SetViews(views_);
}

bool CInboxManager::IsOpen() {
    std::lock_guard lock(fileMutex_);
    return file_.IsOpen();
}

std::string CInboxManager::GetRulesPath() const {
    return GetFolder() + "/" + kRulesFileName;
}

// The result tells only whether the file was opened and counted. Rules that fail to load are
// reported as an event and leave the result as it is.
bool CInboxManager::Open(const std::string& fileName) {
    bool result = false;
    bool opened = false;
    {
        std::lock_guard lock(fileMutex_);
        opened = file_.Open(GetFolder(), fileName, false, false);
    }
    if (opened && Recount()) {
        CSettingsFile& settings = GetSettingsFile();
        auto lock = settings.Lock();
        // The stored id is only ever raised. With 120 as the highest id in the file and 100 in the
        // settings, 120 is saved; with 150 in the settings nothing changes. This also catches up
        // an id that AddIncomingRow noted in the settings without saving them.
        if (highestId_ > static_cast<std::uint32_t>(settings.GetLastInboxMessageID())) {
            settings.SetLastInboxMessageID(static_cast<std::int32_t>(highestId_));
            settings.Save(false);
        }
        result = true;
    }
    if (!LoadRules()) {
        // The pointer is loaded once, so the null check and the use see the same sink.
        if (IEventSink* events = events_.load()) {
            CEventItem item;
            item.kind = kEventServiceError;
            item.code = 3000;
            item.type = "Warning";
            item.description = "Inbox Rules could not be loaded";
            item.advice = "Create a new Inbox rule, then try again. Contact support if necessary.";
            events->Add(item);
        }
    }
    return result;
}

bool CInboxManager::Close() {
    std::lock_guard lock(fileMutex_);
    return file_.Close();
}

// The counting is a separate step so that its lock is gone when UpdateCaption waits for the views.
bool CInboxManager::Recount() {
    if (!RecountLocked()) return false;
    UpdateCaption(0);
    return true;
}

// Takes the file lock itself, despite its name. Deleted records still enter the index and the
// highest id but not the counts: of 10 records with 2 deleted and 5 of the others read, 8 are live
// and 3 unread.
bool CInboxManager::RecountLocked() {
    std::lock_guard lock(fileMutex_);
    liveCount_ = 0;
    highestId_ = 0;
    positions_.Clear();
    if (!file_.IsOpen()) return false;
    positions_.Reserve(static_cast<std::size_t>(std::max(0, file_.GetRowCount())));
    int read = 0;
    CInboxRow row;
    for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row)) {
        const auto id = static_cast<std::uint32_t>(row.messageId);
        positions_.Set(id, row.recordPosition);
        if (id > highestId_) highestId_ = id;
        if (row.deletedFlag != 0) continue;
        ++liveCount_;
        if (row.readFlag == 1) ++read;
    }
    unreadCount_ = liveCount_ - read;
    return true;
}

void CInboxManager::UpdateCaption(int delta) {
    // The exchange takes the pending arrivals and zeroes them in one step, so each is added once.
    // With 5 unread, 2 pending and a delta of -1 the count becomes 6, and a following call with 0
    // leaves it at 6.
    unreadCount_ += newMessageCount_.exchange(0) + delta;
    const int unread = unreadCount_;
    RunOnViews(views_, [&](IBoxViews& views) { views.SetFolderCount(kFolderNameInbox, unread); });
}

// False means the append failed, and then neither index, views nor settings have been touched. The
// row is taken by reference because its record position is read back after the append.
bool CInboxManager::AddIncomingRow(CInboxRow& row) {
    {
        std::lock_guard lock(fileMutex_);
        if (!file_.AddRow(row)) return false;
        positions_.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
    }
    // The lock is released before the views are told (on the UI thread, waiting).
    const CInboxRow copy = row;
    if (row.deletedFlag != 0) {
        RunOnViews(views_, [&](IBoxViews& views) {
            if (views.ViewExists(kViewDeletedItems) && views.IsViewLoaded(kViewDeletedItems))
                views.AddDeletedInboxRow(copy);
        });
        rulesDeleted_.store(1);
    } else {
        RunOnViews(views_, [&](IBoxViews& views) {
            const int index = views.InsertInboxListRow(copy);
            views.OnIncomingMessage(index, copy.GetRecordPosition(), copy.messageId);
        });
    }
    CSettingsFile& settings = GetSettingsFile();
    auto lock = settings.Lock();
    if (row.messageId > settings.GetLastInboxMessageID()) settings.SetLastInboxMessageID(row.messageId);
    return true;
}

// Returns how many rows were stored, which are always the first ones of the vector. Only those
// receive a position, an index entry and a place in the views.
std::size_t CInboxManager::AddIncomingRows(std::vector<CInboxRow>& rows) {
    if (rows.empty()) return 0;
    constexpr std::size_t kSize = CInboxRow::kRecordSize;
    std::size_t stored = 0;
    {
        std::vector<std::uint8_t> images(rows.size() * kSize);
        // The records are packed before the lock is taken, which keeps the hold down to the file
        // work.
        for (std::size_t i = 0; i < rows.size(); ++i)
            std::memcpy(images.data() + i * kSize, rows[i].PackRecord(), kSize);
        std::lock_guard lock(fileMutex_);
        if (!file_.IsOpen()) return 0;
        // If records had 100 bytes, a file of 1050 bytes would give a start of 1000, and the 50
        // stray bytes would be overwritten.
        const std::int32_t size = file_.GetFileSize();
        if (size < 0) return 0;
        // The page goes at the last whole-record boundary: a torn tail left by an
        // interrupted append is written over, never shifts the new records.
        std::int32_t start = size - size % static_cast<std::int32_t>(kSize);
        if (file_.AddRecords(images.data(), rows.size(), &start)) {
            stored = rows.size();
        } else {
            // The records written whole before the failure are on disk; the rest is not.
            // (The size is asked of the file system: the stream may hold unwritten bytes.)
            std::error_code ec;
            const auto size = std::filesystem::file_size(file_.GetName(true), ec);
            // The comparison keeps the unsigned subtraction from wrapping. With 100-byte records,
            // a start of 1000 and a file of 1250 bytes, two rows count as stored and the
            // half-written third does not.
            if (!ec && size > static_cast<std::uintmax_t>(start))
                stored = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(size - start) / kSize);
        }
        for (std::size_t i = 0; i < stored; ++i) {
            rows[i].SetRecordPosition(start + static_cast<std::int32_t>(i * kSize));
            positions_.Set(static_cast<std::uint32_t>(rows[i].messageId), rows[i].recordPosition);
        }
    }
    if (stored == 0) return 0;

    // The lock is released before the views are told (on the UI thread, waiting): one
    // call for the page.
    bool anyDeleted = false;
    std::int32_t highest = 0;
    for (std::size_t i = 0; i < stored; ++i) {
        anyDeleted = anyDeleted || rows[i].deletedFlag != 0;
        highest = std::max(highest, rows[i].messageId);
    }
    RunOnViews(views_, [&](IBoxViews& views) {
        // Asked once for the whole page, as the answer serves every row of this one call.
        const bool deletedShown =
            views.ViewExists(kViewDeletedItems) && views.IsViewLoaded(kViewDeletedItems);
        for (std::size_t i = 0; i < stored; ++i) {
            const CInboxRow& row = rows[i];
            if (row.deletedFlag != 0) {
                if (deletedShown) views.AddDeletedInboxRow(row);
            } else {
                const int index = views.InsertInboxListRow(row);
                views.OnIncomingMessage(index, row.GetRecordPosition(), row.messageId);
            }
        }
    });
    if (anyDeleted) rulesDeleted_.store(1);
    CSettingsFile& settings = GetSettingsFile();
    auto lock = settings.Lock();
    if (highest > settings.GetLastInboxMessageID()) settings.SetLastInboxMessageID(highest);
    return stored;
}

bool CInboxManager::UpdateRow(CInboxRow& row) {
    std::lock_guard lock(fileMutex_);
    return file_.UpdateRow(row);
}

// A failed close leaves counts, rules and views as they were. The pending arrivals are zeroed
// before UpdateCaption, which would otherwise add them to the fresh zero.
bool CInboxManager::Clear() {
    if (!Close()) return false;
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.ViewExists(kViewInbox)) views.ClearView(kViewInbox);
    });
    newMessageCount_.store(0);
    retrievalDone_.store(0);
    rulesDeleted_.store(0);
    liveCount_ = 0;
    unreadCount_ = 0;
    highestId_ = 0;
    rules_.RemoveAll();
    UpdateCaption(0);
    return true;
}

bool CInboxManager::SaveRules() {
    return rules_.Save(GetRulesPath());
}

bool CInboxManager::LoadRules() {
    const std::string path = GetRulesPath();
    std::error_code ec;
    // A missing file means that there are no rules and counts as success, so Open warns only about
    // a file that is there but cannot be loaded.
    if (!std::filesystem::exists(path, ec)) {
        rules_.RemoveAll();
        return true;
    }
    return rules_.Load(path);
}

// Returns the number of usable records from the position on, 0 at the end or on failure. The
// buffer may hold more records than that, so callers must go by the returned number.
std::size_t CInboxManager::ReadRecordsAt(std::int32_t position, std::size_t count,
                                         std::vector<std::uint8_t>& images) {
    constexpr std::size_t kSize = CInboxRow::kRecordSize;
    std::lock_guard lock(fileMutex_);
    if (!file_.IsOpen() || position < 0) return 0;
    const std::int32_t size = file_.GetFileSize();
    if (size < position) return 0;
    // Only whole records are read: with 100-byte records, a size of 1050 and a position of 800, at
    // most 2.
    count = std::min(count, static_cast<std::size_t>(size - position) / kSize);
    if (count == 0) return 0;
    images.resize(count * kSize);
    if (!file_.ReadAt(images.data(), images.size(), position)) return 0;
    // A record without its marker ends the usable run. The next call then starts at that very
    // record and returns 0, which ends the walk in ApplyRules.
    for (std::size_t i = 0; i < count; ++i)
        if (!HasRecordMarker(images.data() + i * kSize, file_.GetMarkerOffset())) return i;
    return count;
}

// The text is replaced only when a rule matched, and the note on deletions is appended to whatever
// it then holds.
bool CInboxManager::ApplyRules(std::string& messageText) {
    rulesDeleted_.store(0);
    // Each record is read at its own offset under a short hold of the file lock, so
    // that the progress display may run pending UI work (which may use the file)
    // between two records without disturbing this walk.
    int matchedRows = 0;
    {
        ProgressGuard progress("Processing Inbox Rules....", liveCount_);
        // The contacts, groups and members are looked up in structures made once for the run.
        const CContactGroupRun run(rules_.GetContactGroupStore());
        constexpr std::size_t kSize = CInboxRow::kRecordSize;
        constexpr std::size_t kBlockRecords = 256;
        std::vector<std::uint8_t> images;
        int step = 0;
        CInboxRow row;
        std::int32_t position = 0;
        std::size_t inBlock = 0;
        std::size_t next = 0;
        for (;;) {
            // The file is read in blocks of records, front to back; the lock is held only
            // for each read, so the progress display may run UI work between records.
            if (next == inBlock) {
                // The file size is taken anew for each block, so records appended during the walk
                // are reached too.
                inBlock = ReadRecordsAt(position, kBlockRecords, images);
                next = 0;
                if (inBlock == 0) break;
            }
            row.ResetForRead();
            row.UnpackRecord(images.data() + next * kSize);
            // The image carries no place of its own in the file, so the position comes from the
            // walk; the reload and the views below depend on it.
            row.SetRecordPosition(position);
            ++next;
            position += static_cast<std::int32_t>(kSize);
            Progress().Update(++step);
            if (row.deletedFlag != 0) continue;
            bool deleteRow = false;
            bool matched = false;
            rules_.Evaluate(row, deleteRow, matched);
            if (matched) ++matchedRows;
            if (!deleteRow) continue;
            bool rewritten = false;
            {
                // The record as it is now (the walk's copy may be older), flagged deleted.
                std::lock_guard lock(fileMutex_);
                // Work run between two records may have deleted this message already. It is then
                // skipped, so it is not added to the deleted items a second time.
                rewritten = file_.ReloadRow(row) && row.deletedFlag == 0;
                if (rewritten) {
                    row.deletedFlag = 1;
                    rewritten = file_.UpdateRow(row);
                }
            }
            if (!rewritten) continue;
            RunOnViews(views_, [&](IBoxViews& views) {
                if (views.ViewExists(kViewInbox) && views.IsViewLoaded(kViewInbox))
                    views.DeleteItemByData(kViewInbox, row.recordPosition);
                if (views.ViewExists(kViewDeletedItems) && views.IsViewLoaded(kViewDeletedItems))
                    views.AddDeletedInboxRow(row);
            });
            rulesDeleted_.store(1);
        }
    }

    if (matchedRows == 1) {
        messageText =
            "Rules successfully applied to current Inbox.\n\n1 Inbox message was matched to one or more "
            "rules.\nCorresponding rule actions have been completed.";
    } else if (matchedRows > 1) {
        char buffer[256];
        std::snprintf(
            buffer, sizeof buffer,
            "Rules successfully applied to current Inbox.\n\n%d Inbox messages were matched to one or "
            "more rules.\nCorresponding rule actions have been completed.",
            matchedRows);
        messageText = buffer;
    }
    if (rulesDeleted_.load() != 0) {
        messageText +=
            "\n\nInbox rules have deleted one or more incoming messages. See the 'Deleted Items' box for "
            "details.";
        // The deleted rows leave the live and unread counts.
        Recount();
    }
    return true;
}

// The caption and status bar are refreshed once, after the whole batch.
bool CInboxManager::DeleteMessages(const std::vector<std::uint32_t>& ids) {
    const bool all = DeleteMessagesThroughIndex<CInboxRow>(*this, ids, file_, positions_, fileMutex_);
    UpdateCaption(0);
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.GetCurrentViewId() == kViewInbox) views.UpdateStatusBarCount(kViewInbox);
    });
    return all;
}

// Deleting a message that is already deleted succeeds without changing counts or views. The
// caption is left to the caller, since only the counts change here.
bool CInboxManager::DeleteMessage(std::uint32_t id, std::int32_t position) {
    CInboxRow row;
    bool firstDelete = false;
    {
        std::lock_guard lock(fileMutex_);
        if (!MarkRecordDeleted(file_, id, position, row, firstDelete)) return false;
    }
    // Without this exit a repeated call would lower the counts again. From 8 live and 3 unread,
    // deleting an unread message gives 7 and 2, and a second call keeps them.
    if (!firstDelete) return true;
    if (row.readFlag == 0) --unreadCount_;
    --liveCount_;
    RunOnViews(views_, [&](IBoxViews& views) {
        if (views.ViewExists(kViewDeletedItems) && views.IsViewLoaded(kViewDeletedItems))
            views.AddDeletedInboxRow(row);
        if (views.ViewExists(kViewInbox)) views.DeleteItemByData(kViewInbox, position);
    });
    return true;
}

}  // namespace missivant
