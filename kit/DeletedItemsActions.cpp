/*
 * Fills the Deleted Items list from three record files and writes purges and restores back to
 * them. List rows come in two forms: full ones carry their cell texts, lean ones carry only
 * position, id, key and source, and DeletedListTexts builds their cells on demand from the record.
 * Both actions walk the selected indexes, pick the manager from the row's source, re-read the
 * record, check its flags again and rewrite it. Successful indexes are collected and removed after
 * the walk, since removing a row earlier would shift the indexes still to come.
 */
#include "kit/DeletedItemsActions.h"

#include <string>

#include "gateway/BoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "kit/MessageListRows.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The id is shown unsigned, like the row's messageId: a stored -1 reads 4294967295, not "-1".
std::string IdText(std::int32_t id) {
    return std::to_string(static_cast<std::uint32_t>(id));
}

// The numeric source is not set here. The folder is named by the text in the seventh cell, so
// `source` has to begin with one of the names DeletedSourceOf knows.
template <class Row>
FolderListRow MakeRow(const Row& row, const std::string& to, const char* source) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = 0;
    r.SetTexts({"", "", "", CutListText(to), CutListText(row.messageText), FormatDayDateTime(row.timeStamp),
                source, IdText(row.messageId), std::to_string(ListSecondsSince2000(row.timeStamp))},
               DeletedListTable().columns.size());
    r.hasKey = true;
    // The same number that the last cell holds as text.
    r.key = ListSecondsSince2000(row.timeStamp);
    return r;
}

// The row keeps just enough to find its record again: position and id locate it within a file, and
// `source` tells which file.
template <class Row>
FolderListRow LeanRow(const Row& row, DeletedSource source, int image) {
    FolderListRow r;
    r.position = row.recordPosition;
    r.messageId = static_cast<std::uint32_t>(row.messageId);
    r.image = static_cast<std::int16_t>(image);
    r.hasKey = true;
    r.key = ListSecondsSince2000(row.timeStamp);
    r.source = static_cast<std::uint8_t>(source);
    return r;
}

// Re-reads the record a lean row stands for under the manager's lock.
template <class Row, class Manager>
bool ReloadShown(Manager& manager, std::unique_lock<std::recursive_mutex> /*held*/,
                 const FolderListRow& shown, Row& row) {
    // Id and position are the only input to the reload; everything else starts from a blank row.
    // The lock is an argument taken by value, so it is acquired before this body runs and held
    // throughout it.
    row = Row();
    row.messageId = static_cast<std::int32_t>(shown.messageId);
    row.recordPosition = shown.position;
    return manager.GetFile().IsOpen() && manager.GetFile().ReloadRow(row);
}

// Nothing is cached: each request reads the record again, so the cells show its present content.
// The answer is false when the manager is null, the file is closed or the record can't be
// reloaded.
class DeletedListTexts final : public IListRowTexts {
public:
    explicit DeletedListTexts(const DeletedItemsStores& stores) : stores_(stores) {}
    bool MakeCells(const FolderListRow& shown, std::string& cells) override {
        switch (static_cast<DeletedSource>(shown.source)) {
            case DeletedSource::kOutbox:
            case DeletedSource::kDrafts: {
                COutboxRow row;
                if (!stores_.outbox || !ReloadShown(*stores_.outbox, stores_.outbox->Lock(), shown, row))
                    return false;
                // The cells are taken from a full row, so lean and full lists show the same texts.
                // Whether it says Drafts or Outbox is decided by the record's own flag, not by
                // `shown.source`.
                cells = MakeDeletedOutboxListRow(row).cells;
                return true;
            }
            case DeletedSource::kInbox: {
                CInboxRow row;
                if (!stores_.inbox || !ReloadShown(*stores_.inbox, stores_.inbox->LockFile(), shown, row))
                    return false;
                cells = MakeDeletedInboxListRow(row).cells;
                return true;
            }
            case DeletedSource::kSentItems: {
                CSentboxRow row;
                if (!stores_.sent || !ReloadShown(*stores_.sent, stores_.sent->LockFile(), shown, row))
                    return false;
                cells = MakeDeletedSentListRow(row).cells;
                return true;
            }
            case DeletedSource::kNone:
                break;
        }
        // Reached for kNone and also for a number outside the enumeration.
        return false;
    }

private:
    // A copy of the pointers, not of the managers, which must therefore outlive this object.
    DeletedItemsStores stores_;
};

// Re-reads the record of (position, id) from the file of its manager, under its lock,
// and runs `change` on it with the lock still held; false when any step fails.
template <class Row, class Manager, class Change>
bool WithRecord(Manager& manager, std::unique_lock<std::recursive_mutex> /*held*/, std::int32_t position,
                std::uint32_t id, Row& row, Change change) {
    // The change is applied to a fresh copy of the record, so a rewrite does not put back old
    // field values. `row` belongs to the caller, who can use the changed record afterwards.
    row = Row();
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    auto& file = manager.GetFile();
    if (!file.IsOpen() || !file.ReloadRow(row)) return false;
    return change(file, row);
}

}  // namespace

// The comparison is by prefix and case sensitive: "Inbox 2" gives kInbox, "inbox" gives kNone.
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

FolderListRow LeanDeletedListRow(const CInboxRow& row) {
    // Only a read flag of exactly 1 selects image 0; any other value selects image 1.
    return LeanRow(row, DeletedSource::kInbox, row.readFlag == 1 ? 0 : 1);
}

FolderListRow LeanDeletedListRow(const COutboxRow& row) {
    return LeanRow(row, row.draftFlag ? DeletedSource::kDrafts : DeletedSource::kOutbox, 0);
}

FolderListRow LeanDeletedListRow(const CSentboxRow& row) {
    return LeanRow(row, DeletedSource::kSentItems, 0);
}

std::unique_ptr<IListRowTexts> MakeDeletedListTexts(const DeletedItemsStores& stores) {
    return std::make_unique<DeletedListTexts>(stores);
}

DeletedSource DeletedSourceOfRow(const CFolderListModel& list, int index) {
    const std::uint8_t source = list.GetSource(index);
    // A number from kOutbox (1) to kSentItems (4) is taken as it is. Zero or anything above 4
    // falls through to the Source cell, which is how full rows can be recognised.
    if (source >= static_cast<std::uint8_t>(DeletedSource::kOutbox) &&
        source <= static_cast<std::uint8_t>(DeletedSource::kSentItems))
        return static_cast<DeletedSource>(source);
    return DeletedSourceOf(list.GetCell(index, deletedcol::kSource));
}

namespace {

// Calls `take(row)` for each deleted, not purged record of the three files (Sent
// Items, Inbox, Outbox), each file scanned under its manager's lock.
template <class Take>
void ForEachDeletedRecord(const DeletedItemsStores& stores, Take take) {
    // Each block releases its lock before the next file is locked, so no two are held together by
    // this scan. `take` runs under the lock and gets a row that the next read overwrites, so it
    // must copy what it keeps. A null manager or a closed file adds no rows.
    if (stores.sent) {
        auto lock = stores.sent->LockFile();
        CSentboxFile& file = stores.sent->GetFile();
        CSentboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) take(row);
    }
    if (stores.inbox) {
        auto lock = stores.inbox->LockFile();
        CInboxFile& file = stores.inbox->GetFile();
        CInboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) take(row);
    }
    if (stores.outbox) {
        auto lock = stores.outbox->Lock();
        COutboxFile& file = stores.outbox->GetFile();
        COutboxRow row;
        if (file.IsOpen())
            for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
                if (row.deletedFlag && !row.purgedFlag) take(row);
    }
}

// These overloads let the generic lambdas below pick the right builder from the row type alone.
FolderListRow FullDeletedRow(const CSentboxRow& row) {
    return MakeDeletedSentListRow(row);
}
FolderListRow FullDeletedRow(const CInboxRow& row) {
    return MakeDeletedInboxListRow(row);
}
FolderListRow FullDeletedRow(const COutboxRow& row) {
    return MakeDeletedOutboxListRow(row);
}

}  // namespace

std::vector<FolderListRow> ReadDeletedRows(const DeletedItemsStores& stores, bool lean) {
    std::vector<FolderListRow> rows;
    ForEachDeletedRecord(stores, [&](const auto& row) {
        rows.push_back(lean ? LeanDeletedListRow(row) : FullDeletedRow(row));
    });
    return rows;
}

int LoadDeletedRows(const DeletedItemsStores& stores, CFolderListModel& list) {
    int added = 0;
    // Asked once before the scan, so all rows of one load have the same form.
    const bool lean = list.HasTextSource();
    ForEachDeletedRecord(stores, [&](const auto& row) {
        // Each row goes above the one before, so the last record read ends up on top.
        list.InsertTop(lean ? LeanDeletedListRow(row) : FullDeletedRow(row));
        ++added;
    });
    return added;
}

namespace {

// The flag is tested on the record just read: one that is no longer deleted is refused and its
// list row stays. One already purged passes, so its leftover list row still goes away.
template <class Row, class Manager>
bool Purge(Manager* manager, std::unique_lock<std::recursive_mutex> lock, std::int32_t position,
           std::uint32_t id) {
    Row row;
    return WithRecord(*manager, std::move(lock), position, id, row, [](auto& file, Row& r) {
        if (!r.deletedFlag) return false;
        // The record stays in the file; the flag alone hides it from ForEachDeletedRecord.
        r.purgedFlag = 1;
        return file.UpdateRow(r);
    });
}

// Unlike Purge, this hands the record back through `row`, with the deleted flag already cleared,
// because the caller has to insert it into its folder's list. A purged record is refused.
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
    // The selected rows by index (the list does not change until the end): rows of
    // different files may share a position, so a position would need a search.
    for (const int index : list.GetSelectedIndexes()) {
        const std::int32_t position = list.GetPosition(index);
        const std::uint32_t id = list.GetMessageId(index);
        bool done = false;
        switch (DeletedSourceOfRow(list, index)) {
            case DeletedSource::kOutbox:
            case DeletedSource::kDrafts:
                // Outbox and Drafts share one file, so both purge the same way. With a null
                // manager `done` stays false and the row remains listed.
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
    // Lives until the function returns, so the batch also spans the row removal and the recount at
    // the end.
    BoxViewsRowBatch batch(views);
    for (const int index : list.GetSelectedIndexes()) {
        const std::int32_t position = list.GetPosition(index);
        const std::uint32_t id = list.GetMessageId(index);
        bool done = false;
        switch (DeletedSourceOfRow(list, index)) {
            case DeletedSource::kOutbox: {
                COutboxRow row;
                if (!stores.outbox || !Restore(*stores.outbox, stores.outbox->Lock(), position, id, row))
                    break;
                // The record is already rewritten and its lock released here, so the views are
                // told only about a restore that succeeded.
                views.InsertOutboxListRow(kViewOutbox, row);
                // Being live in the file is not enough for an Outbox message; it has to be put
                // back into the queue as well. Drafts below are not queued.
                stores.outbox->GetQueue().Add(row);
                stores.outbox->UpdateCounters(0);
                done = true;
                break;
            }
            case DeletedSource::kDrafts: {
                COutboxRow row;
                if (!stores.outbox || !Restore(*stores.outbox, stores.outbox->Lock(), position, id, row))
                    break;
                views.InsertOutboxListRow(kViewDrafts, row);
                // The argument is the change in the drafts count: 1 for a draft that returns, 0
                // above for an Outbox message.
                stores.outbox->UpdateCounters(1);
                done = true;
                break;
            }
            case DeletedSource::kInbox: {
                CInboxRow row;
                if (!stores.inbox || !Restore(*stores.inbox, stores.inbox->LockFile(), position, id, row))
                    break;
                views.InsertInboxListRow(row);
                // Only noted here, so restoring 200 Inbox messages costs one recount, not 200.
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
    // The collected indexes are still valid because nothing in the loop removed a row from this
    // list.
    list.RemoveRows(std::move(restoredRows));
    // The flag is set only after a restore through `stores.inbox`, so the pointer can't be null
    // here.
    if (inboxChanged) stores.inbox->Recount();
    return restored;
}

int FindDeletedRowById(const CFolderListModel& list, std::int32_t position, std::uint32_t id) {
    // The position map first; rows of different files may share a position.
    const int found = list.FindByPosition(position);
    if (found >= 0 && list.GetMessageId(found) == id) return found;
    // The lookup gives one row per position. If an Inbox row with id 10 and a Sent Items row with
    // id 20 both have position 4, it may return id 10 when 20 is wanted, and only this walk finds
    // the other.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetPosition(i) == position && list.GetMessageId(i) == id) return i;
    return -1;
}

}  // namespace missivant
