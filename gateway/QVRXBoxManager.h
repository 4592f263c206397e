// IQVRXBoxManager: deleting a message by its id, whatever folder it lives in.
// The Inbox, Outbox and Sent Items managers implement it; the message search
// results delete their selected messages through it.
#pragma once

#include <cstdint>
#include <unordered_map>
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
// handled once, so one delete never turns into a purge.
bool DeleteMessagesAt(IQVRXBoxManager& manager, const std::vector<std::uint32_t>& ids,
                      const std::unordered_map<std::uint32_t, std::int32_t>& positions);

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
