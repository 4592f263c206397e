// IQVRXBoxManager: deleting a message by its id, whatever folder it lives in.
// The Inbox, Outbox and Sent Items managers implement it; the message search
// results delete their selected messages through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace missivant {

struct IQVRXBoxManager {
    // Deletes every message whose id is listed (an id listed twice is deleted once);
    // true only when every id was found and deleted.
    virtual bool DeleteMessages(const std::vector<std::uint32_t>& ids) = 0;
    // Deletes the message of `id` whose record lies at `position` of the manager's
    // file: a first delete moves it to Deleted Items, a second one purges it. True
    // when the record was rewritten.
    virtual bool DeleteMessage(std::uint32_t id, std::int32_t position) = 0;

protected:
    ~IQVRXBoxManager() = default;
};

// Steps 2 and 3 of every manager's DeleteMessages: calls `manager.DeleteMessage`
// for each distinct id of `ids` found in `positions` (id -> record position), in
// the order of `ids`; true when every distinct id was deleted. An id listed twice is
// handled once, so one delete never turns into a purge. `failed` (when given)
// receives the distinct ids that were not deleted.
bool DeleteMessagesAt(IQVRXBoxManager& manager, const std::vector<std::uint32_t>& ids,
                      const std::unordered_map<std::uint32_t, std::int32_t>& positions,
                      std::vector<std::uint32_t>* failed = nullptr);

// Message id -> record position of every record of a manager's file, kept by the
// manager from the scan of its open and its appends (8 bytes a record), so that
// deleting a message by its id reads one record rather than the whole file. A later
// record of an id replaces the earlier one, as in ScanRecordPositions. Positions may
// be stale after a compaction until the file is opened again: users check the id
// of the record they read (MarkRecordDeleted does) and scan the file when it differs.
// Guarded by the manager's file lock.
class CRecordPositionIndex {
public:
    void Clear() {
        entries_.clear();
        entries_.shrink_to_fit();
    }
    void Reserve(std::size_t count) { entries_.reserve(count); }
    void Set(std::uint32_t id, std::int32_t position) {
        // Ids mostly grow with the file: an append is the common case.
        if (entries_.empty() || entries_.back().first < id) {
            entries_.emplace_back(id, position);
            return;
        }
        const auto it = LowerBound(id);
        if (it != entries_.end() && it->first == id)
            it->second = position;
        else
            entries_.emplace(it, id, position);
    }
    bool Find(std::uint32_t id, std::int32_t& position) const {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                         [](const Entry& e, std::uint32_t key) { return e.first < key; });
        if (it == entries_.end() || it->first != id) return false;
        position = it->second;
        return true;
    }
    // The positions of those of `ids` that the index knows.
    std::unordered_map<std::uint32_t, std::int32_t> FindAll(const std::vector<std::uint32_t>& ids) const {
        std::unordered_map<std::uint32_t, std::int32_t> out;
        std::int32_t position = 0;
        for (std::uint32_t id : ids)
            if (Find(id, position)) out[id] = position;
        return out;
    }
    std::size_t Size() const { return entries_.size(); }

private:
    using Entry = std::pair<std::uint32_t, std::int32_t>;
    std::vector<Entry>::iterator LowerBound(std::uint32_t id) {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, std::uint32_t key) { return e.first < key; });
    }
    std::vector<Entry> entries_;
};

// Step 1 of every manager's DeleteMessages: message id -> record position of every
// record of `file` (deleted ones included); a later record of an id replaces the
// earlier one. The caller holds the file's lock.
template <class Row, class File>
std::unordered_map<std::uint32_t, std::int32_t> ScanRecordPositions(File& file) {
    std::unordered_map<std::uint32_t, std::int32_t> positions;
    Row row;
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
        positions[static_cast<std::uint32_t>(row.messageId)] = row.recordPosition;
    return positions;
}

// The same into a position index (rebuilt from scratch).
template <class Row, class File>
void ScanRecordPositions(File& file, CRecordPositionIndex& index) {
    index.Clear();
    index.Reserve(static_cast<std::size_t>(std::max(0, file.GetRowCount())));
    Row row;
    for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row))
        index.Set(static_cast<std::uint32_t>(row.messageId), row.recordPosition);
}

// Every manager's DeleteMessages up to its view updates: each id is found through
// the manager's position index, so one record is read per id; ids the index does
// not place right (a stale position) are looked for by one scan of the file, which
// rebuilds the index. `fileMutex` guards the manager's file and index; the manager's
// DeleteMessage takes it again, so it must be recursive.
template <class Row, class File>
bool DeleteMessagesThroughIndex(IQVRXBoxManager& manager, const std::vector<std::uint32_t>& ids, File& file,
                                CRecordPositionIndex& index, std::recursive_mutex& fileMutex) {
    std::unordered_map<std::uint32_t, std::int32_t> positions;
    {
        std::lock_guard lock(fileMutex);
        positions = index.FindAll(ids);
    }
    std::vector<std::uint32_t> failed;
    bool all = DeleteMessagesAt(manager, ids, positions, &failed);
    if (!failed.empty()) {
        {
            std::lock_guard lock(fileMutex);
            ScanRecordPositions<Row>(file, index);
            positions = index.FindAll(failed);
        }
        all = DeleteMessagesAt(manager, failed, positions);
    }
    return all;
}

// Steps 1 to 3 of every manager's DeleteMessage: reloads the record at `position`
// into `row` (it must still carry `id`), sets its deleted flag, or its purged flag
// when it was deleted already (`firstDelete` says which), and rewrites it in place.
// False, with the file unchanged, when the record is not there or cannot be
// rewritten. The caller holds the file's lock.
template <class File, class Row>
bool MarkRecordDeleted(File& file, std::uint32_t id, std::int32_t position, Row& row, bool& firstDelete) {
    row.messageId = static_cast<std::int32_t>(id);
    row.recordPosition = position;
    if (!file.ReloadRow(row)) return false;
    firstDelete = row.deletedFlag == 0;
    if (firstDelete)
        row.deletedFlag = 1;
    else
        row.purgedFlag = 1;
    return file.UpdateRow(row);
}

}  // namespace missivant
