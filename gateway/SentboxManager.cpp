/*
 * Keeps the sent-items file, two maps over it and the status index in step. Open fills the maps
 * and the index in one pass over the records, and AddRow extends them for each new message. The
 * file and both maps are used under the recursive file mutex, while the index has its own lock.
 * View updates run after the manager has released the file lock it took. Deleting marks the record
 * in place, so its position stays valid for the maps.
 */
#include "gateway/SentboxManager.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/Clock.h"

namespace missivant {

CSentboxManager::CSentboxManager() {
    // An indexed row is read back from the file at its position, with the index's
    // bookkeeping laid over it.
    index_.SetRowLoader([this](const CSentboxIndexEntry& entry, CSentboxRow& row) {
        std::lock_guard lock(fileMutex_);
        // ReloadRow needs the id and position to find and check the record. ApplyTo comes after
        // it, because the read would otherwise overwrite the entry's bookkeeping with the stored
        // values.
        row.messageId = entry.messageId;
        row.recordPosition = entry.recordPosition;
        if (!file_.IsOpen() || !file_.ReloadRow(row)) return false;
        entry.ApplyTo(row);
        return true;
    });
}

CSentboxManager::~CSentboxManager() {
    // Runs before the members are destroyed, as the delivery-status thread uses the file and the
    // index until it ends.
    JoinThread();
}

bool CSentboxManager::IsOpen() {
    std::lock_guard lock(fileMutex_);
    return file_.IsOpen();
}

bool CSentboxManager::Open(const std::string& fileName) {
    std::lock_guard lock(fileMutex_);
    // Both maps hold positions within the file, so they are emptied before the open; a failed open
    // leaves them empty.
    positions_.Clear();
    recent_.clear();
    if (!file_.Open(GetFolder(), fileName, false, false)) return false;
    // A negative count would turn into a huge size in the unsigned cast, hence the floor of 0.
    positions_.Reserve(static_cast<std::size_t>(std::max(0, file_.GetRowCount())));
    const std::int64_t cutOff = GetClock().Now() - kDuplicateWindowSeconds;
    CSentboxRow row;
    for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row)) {
        positions_.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
        if (row.deletedFlag == 0 && row.statusSummaryCode == 0) index_.SetAt(row);
        NoteRecent(row, cutOff);
    }
    return true;
}

bool CSentboxManager::Close() {
    std::lock_guard lock(fileMutex_);
    return file_.Close();
}

bool CSentboxManager::AddRow(CSentboxRow& row) {
    {
        // The append gives the row its position, so the maps and the index can only be filled
        // after it. A failed append changes none of them.
        std::lock_guard lock(fileMutex_);
        if (!file_.AddRow(row)) return false;
        positions_.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
        NoteRecent(row, GetClock().Now() - kDuplicateWindowSeconds);
    }
    index_.SetAt(row);
    // The send thread calls this: the list is updated on the UI thread, with no lock held.
    const CSentboxRow copy = row;
    RunOnViews(views_, [&](IBoxViews& views) { views.InsertSentListRow(copy); });
    return true;
}

bool CSentboxManager::UpdateRow(CSentboxRow row) {
    std::lock_guard lock(fileMutex_);
    return file_.UpdateRow(row);
}

bool CSentboxManager::FindPosition(std::uint32_t id, std::int32_t& position) {
    std::lock_guard lock(fileMutex_);
    return positions_.Find(id, position);
}

bool CSentboxManager::StoreDeliveryStatus(CSentboxRow row) {
    // One lock covers both the read and the rewrite, so a delete made under it cannot fall between
    // them and have its flags overwritten.
    std::lock_guard lock(fileMutex_);
    CSentboxRow stored;
    stored.messageId = row.messageId;
    stored.recordPosition = row.recordPosition;
    if (!file_.ReloadRow(stored)) return false;
    row.deletedFlag = stored.deletedFlag;
    row.purgedFlag = stored.purgedFlag;
    return file_.UpdateRow(row);
}

// The count seeds the key and each text is mixed in turn, so the order of the parts matters.
// Different contents can still share a key, so a match only names candidates. std::hash may differ
// between program runs, so the key is fit for memory only.
std::uint64_t CSentboxManager::ContentKey(const std::string& text, const std::string& recipients,
                                          const std::string& groups, std::int32_t recipientCount) {
    const std::hash<std::string_view> hash;
    std::uint64_t key = static_cast<std::uint32_t>(recipientCount);
    for (const std::string* part : {&text, &recipients, &groups})
        key = (key ^ hash(*part)) * 0x9E3779B97F4A7C15ULL;
    return key;
}

void CSentboxManager::NoteRecent(const CSentboxRow& row, std::int64_t cutOff) {
    // Deleted or refused rows are noted too: a restore or a rewrite may make them count.
    if (row.timeStamp <= cutOff) return;
    recent_.emplace(ContentKey(row.messageText, row.recipientsText, row.groupsText, row.recipientCount),
                    RecentSent{row.messageId, row.recordPosition, row.timeStamp});
}

bool CSentboxManager::IsRecentDuplicate(const COutboxRow& outRow) {
    const std::int64_t cutOff = GetClock().Now() - kDuplicateWindowSeconds;
    std::lock_guard lock(fileMutex_);
    if (!file_.IsOpen()) return false;
    auto [at, end] = recent_.equal_range(
        ContentKey(outRow.messageText, outRow.recipientsText, outRow.groupsText, outRow.recipientCount));
    CSentboxRow row;
    while (at != end) {
        const RecentSent entry = at->second;
        row.messageId = entry.messageId;
        row.recordPosition = entry.recordPosition;
        // An entry that has aged out, or whose record is no longer at its place, goes.
        if (entry.timeStamp <= cutOff || !file_.ReloadRow(row)) {
            // erase returns the following entry, so the walk goes on without an increment. The age
            // is tested first, which spares reading a record that is too old anyway.
            at = recent_.erase(at);
            continue;
        }
        ++at;
        // The fields are compared in full because the key may collide. A candidate that fails here
        // keeps its entry, since its flags or reply code may change later.
        if (row.deletedFlag == 0 && row.timeStamp > cutOff && row.messageText == outRow.messageText &&
            row.recipientsText == outRow.recipientsText && row.groupsText == outRow.groupsText &&
            row.recipientCount == outRow.recipientCount && row.serviceReplyCode == 0)
            return true;
    }
    return false;
}

bool CSentboxManager::Clear() {
    if (!Close()) return false;
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.ViewExists(kViewSentItems)) views.ClearView(kViewSentItems);
    });
    index_.RemoveAll();
    return true;
}

bool CSentboxManager::GetMessageIds(std::unordered_set<std::uint32_t>& ids) {
    ids.clear();
    std::lock_guard lock(fileMutex_);
    const bool wasOpen = file_.IsOpen();
    // This opening bypasses Open, so the maps and the index stay as they are. An unset folder
    // counts as a file that cannot be read.
    if (!wasOpen && (GetFolder().empty() || !file_.OpenExisting(GetFolder(), CSentboxFile::kFileName)))
        return false;
    CSentboxRow row;
    for (bool ok = file_.ReadFirstRow(row); ok; ok = file_.ReadNextRow(row))
        ids.insert(static_cast<std::uint32_t>(row.messageId));
    if (!wasOpen) file_.Close();
    return true;
}

bool CSentboxManager::DeleteMessages(const std::vector<std::uint32_t>& ids) {
    // The helper gets the mutex itself, so no lock is taken here. The status bar is refreshed once
    // for the batch, even when some ids failed.
    const bool all = DeleteMessagesThroughIndex<CSentboxRow>(*this, ids, file_, positions_, fileMutex_);
    RunOnViews(views_, [](IBoxViews& views) {
        if (views.GetCurrentViewId() == kViewSentItems) views.UpdateStatusBarCount(kViewSentItems);
    });
    return all;
}

bool CSentboxManager::DeleteMessage(std::uint32_t id, std::int32_t position) {
    CSentboxRow row;
    bool firstDelete = false;
    {
        std::lock_guard lock(fileMutex_);
        if (!MarkRecordDeleted(file_, id, position, row, firstDelete)) return false;
    }
    // Deleting a record again succeeds, but the views are left alone, or Deleted Items would be
    // given the same row twice.
    if (!firstDelete) return true;
    RunOnViews(views_, [&](IBoxViews& views) {
        if (views.ViewExists(kViewDeletedItems)) views.AddDeletedSentRow(row);
        // The Sent Items list finds its line by record position, whereas the index below goes by
        // message id.
        if (views.ViewExists(kViewSentItems)) views.DeleteItemByData(kViewSentItems, position);
    });
    index_.RemoveKey(id);
    return true;
}

}  // namespace missivant
