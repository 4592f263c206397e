/*
 * Lists the records flagged deleted in the sent, inbox and outbox files and purges or restores the
 * selected ones. A list row is traced back to its record by source text, position and id; the text
 * picks the file, and the record is read again under that file's lock before its flags change, so
 * the change is made on the stored record and not on the list's copy. List rows go away after the
 * loop, for just those records whose update succeeded.
 */
#include "shell/kit/DeletedItemsActions.h"

#include <string>

#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "shell/kit/MessageListRows.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Ids are shown unsigned, in line with the row's messageId: a stored -1 reads 4294967295.
std::string IdText(std::int32_t id) {
    return std::to_string(static_cast<std::uint32_t>(id));
}

// The row's position and messageId are the pair that FindDeletedRowById later searches for, and
// the source cell is what DeletedSourceOf reads back, so the source text must start with one of
// its prefixes.
template <class Row>
FolderListRow MakeRow(const Row& row, const std::string& to, const char* source) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = 0;
    r.SetTexts({"", "", "", CutListText(to), CutListText(row.messageText), FormatDayDateTime(row.timeStamp),
                source, IdText(row.messageId), FormatSecondsSince2000(row.timeStamp)},
               DeletedListTable().columns.size());
    return r;
}

// Re-reads the record of (position, id) from the file of its manager, under its lock,
// and runs `change` on it with the lock still held; false when any step fails.
template <class Row, class Manager, class Change>
bool WithRecord(Manager& manager, std::unique_lock<std::recursive_mutex> /*held*/, std::int32_t position,
                std::uint32_t id, Row& row, Change change) {
    // The row is emptied so that nothing of an earlier record remains, then given the id and
    // position that name the record to ReloadRow. The lock came in by value and is let go once the
    // call is over, so it covers both the read and the write in `change`.
    row = Row();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    auto& file = manager.GetFile();
    if (!file.IsOpen() || !file.ReloadRow(row)) return false;
    return change(file, row);
}

}  // namespace

// Compares prefixes with case, so "Drafts" gives kDrafts but "drafts" gives kNone, and rows of
// kNone are left alone by purge and restore.
DeletedSource DeletedSourceOf(std::string_view source) {
    if (source.starts_with("Outbox")) return DeletedSource::kOutbox;
    if (source.starts_with("Drafts")) return DeletedSource::kDrafts;
    if (source.starts_with("Inbox")) return DeletedSource::kInbox;
    if (source.starts_with("Sent Items")) return DeletedSource::kSentItems;
    return DeletedSource::kNone;
}

FolderListRow MakeDeletedSentListRow(const CSentboxRow& row) {
    return MakeRow(row, ToColumnText(row.recipientsText, row.groupsText), "Sent Items");
}

FolderListRow MakeDeletedOutboxListRow(const COutboxRow& row) {
    return MakeRow(row, ToColumnText(row.recipientsText, row.groupsText),
                   row.draftFlag ? "Drafts" : "Outbox");
}

// A store is skipped when it is null or its file is not open. Each lock lives in its own block, so
// the function does not hold two of them at once. Rows come out as sent, then inbox, then outbox
// with drafts among them, with no sorting by time.
std::vector<FolderListRow> ReadDeletedRows(const DeletedItemsStores& stores) {
    std::vector<FolderListRow> rows;
    if (stores.sent) {
        auto lock = stores.sent->LockFile();
        CSentboxFile& file = stores.sent->GetFile();
        CSentboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) rows.push_back(MakeDeletedSentListRow(row));
    }
    if (stores.inbox) {
        auto lock = stores.inbox->LockFile();
        CInboxFile& file = stores.inbox->GetFile();
        CInboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) rows.push_back(MakeDeletedInboxListRow(row));
    }
    if (stores.outbox) {
        auto lock = stores.outbox->Lock();
        COutboxFile& file = stores.outbox->GetFile();
        COutboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) rows.push_back(MakeDeletedOutboxListRow(row));
    }
    return rows;
}

namespace {

// Purging here sets a flag, after which ReadDeletedRows passes the record over. A record whose
// deletedFlag is 0 by now, for instance because it was restored since the list was read, is
// refused.
template <class Row, class Manager>
bool Purge(Manager* manager, std::unique_lock<std::recursive_mutex> lock, std::int32_t position,
           std::uint32_t id) {
    Row row;
    return WithRecord(*manager, std::move(lock), position, id, row, [](auto& file, Row& r) {
        if (!r.deletedFlag) return false;
        r.purgedFlag = 1;
        return file.UpdateRow(r);
    });
}

// On success `row` holds the record as reread, with deletedFlag 0, and the caller builds the
// target folder's list row from it. A purged record is refused.
template <class Row, class Manager>
bool Restore(Manager& manager, std::unique_lock<std::recursive_mutex> lock, std::int32_t position,
             std::uint32_t id, Row& row) {
    return WithRecord(manager, std::move(lock), position, id, row, [](auto& file, Row& r) {
        if (!r.deletedFlag || r.purgedFlag) return false;
        r.deletedFlag = 0;
        return file.UpdateRow(r);
    });
}

}  // namespace

int PurgeSelectedDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list) {
    int purged = 0;
    std::vector<int> purgedRows;
    for (const auto& [position, id] : list.SnapshotSelection()) {
        const int index = FindDeletedRowById(list, position, id);
        if (index < 0) continue;
        bool done = false;
        switch (DeletedSourceOf(list.GetCell(index, deletedcol::kSource))) {
            case DeletedSource::kOutbox:
            case DeletedSource::kDrafts:
                done = stores.outbox && Purge<COutboxRow>(stores.outbox, stores.outbox->Lock(), position, id);
                break;
            case DeletedSource::kInbox:
                done = stores.inbox && Purge<CInboxRow>(stores.inbox, stores.inbox->LockFile(), position, id);
                break;
            case DeletedSource::kSentItems:
                done = stores.sent && Purge<CSentboxRow>(stores.sent, stores.sent->LockFile(), position, id);
                break;
            case DeletedSource::kNone:
                break;
        }
        if (done) {
            purgedRows.push_back(index);  // removed together below: the position map stays built
            ++purged;
        }
    }
    list.RemoveRows(std::move(purgedRows));
    return purged;
}

int UndeleteSelectedDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list, IBoxViews& views) {
    int restored = 0;
    std::vector<int> restoredRows;
    bool inboxChanged = false;
    for (const auto& [position, id] : list.SnapshotSelection()) {
        const int index = FindDeletedRowById(list, position, id);
        if (index < 0) continue;
        bool done = false;
        switch (DeletedSourceOf(list.GetCell(index, deletedcol::kSource))) {
            case DeletedSource::kOutbox: {
                COutboxRow row;
                // The file lock taken for Restore is released by the time the condition is
                // decided, so the view and queue calls below run without it.
                if (!stores.outbox || !Restore(*stores.outbox, stores.outbox->Lock(), position, id, row))
                    break;
                views.InsertOutboxListRow(kViewOutbox, row);
                stores.outbox->GetQueue().Add(row);
                stores.outbox->UpdateCounters(0);
                done = true;
                break;
            }
            case DeletedSource::kDrafts: {
                COutboxRow row;
                if (!stores.outbox || !Restore(*stores.outbox, stores.outbox->Lock(), position, id, row))
                    break;
                // A draft goes back to its own list and is not added to the queue, unlike an
                // outbox message.
                views.InsertOutboxListRow(kViewDrafts, row);
                stores.outbox->UpdateCounters(1);
                done = true;
                break;
            }
            case DeletedSource::kInbox: {
                CInboxRow row;
                if (!stores.inbox || !Restore(*stores.inbox, stores.inbox->LockFile(), position, id, row))
                    break;
                views.InsertInboxListRow(row);
                inboxChanged = true;
                done = true;
                break;
            }
            case DeletedSource::kSentItems: {
                CSentboxRow row;
                if (!stores.sent || !Restore(*stores.sent, stores.sent->LockFile(), position, id, row)) break;
                views.InsertSentListRow(row);
                if (row.statusSummaryCode == 0) stores.sent->GetIndex().SetAt(row);
                done = true;
                break;
            }
            case DeletedSource::kNone:
                break;
        }
        if (done) {
            restoredRows.push_back(index);  // removed together below: the position map stays built
            ++restored;
        }
    }
    list.RemoveRows(std::move(restoredRows));
    // One recount serves all restored inbox rows. The flag is set only after the inbox pointer
    // passed its null test, so it can be used here without another.
    if (inboxChanged) stores.inbox->Recount();
    return restored;
}

// Both values must match. Say sent record 70 and inbox record 91 are both at position 4: when the
// map yields 70 and 91 is wanted, the scan finds it. On -1 the callers skip the selected entry.
int FindDeletedRowById(const CFolderListModel& list, std::int32_t position, std::uint32_t id) {
    // The position map first; rows of different files may share a position.
    const int found = list.FindByPosition(position);
    if (found >= 0 && list.GetRow(found).messageId == id) return found;
    for (int i = 0; i < list.GetCount(); ++i) {
        const FolderListRow& row = list.GetRow(i);
        if (row.position == position && row.messageId == id) return i;
    }
    return -1;
}

}  // namespace missivant
