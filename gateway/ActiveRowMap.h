// CActiveRowMap<Row>: message id -> a full copy of a row, with one mutex taken by
// every operation, and a shared cursor for GetFirst/GetNext. The base of the send
// queue (COutboxActiveList) and of the status index (CSentboxActiveIndex).
//
// Rows go in and come out as copies; nobody holds a reference into the map. The
// walk with GetFirst/GetNext runs over the ids present when GetFirst was called
// and skips ids removed since, so an entry another thread removed between two
// steps is never handed out (and a replaced entry comes out in its latest form).
// Iteration order is the hash map's, not the order of ids or of adding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace missivant {

template <class Row>
class CActiveRowMap {
public:
    CActiveRowMap() = default;
    CActiveRowMap(const CActiveRowMap&) = delete;
    CActiveRowMap& operator=(const CActiveRowMap&) = delete;

    // Stores a copy under the row's message id, replacing an entry of that id.
    void SetAt(const Row& row) {
        std::lock_guard lock(mutex_);
        rows_.insert_or_assign(Key(row), row);
    }
    bool Lookup(std::uint32_t id, Row& row) const {
        std::lock_guard lock(mutex_);
        const auto it = rows_.find(id);
        if (it == rows_.end()) return false;
        row = it->second;
        return true;
    }
    bool RemoveKey(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        return rows_.erase(id) > 0;
    }
    void RemoveAll() {
        std::lock_guard lock(mutex_);
        rows_.clear();
        walk_.clear();
        cursor_ = 0;
    }
    int GetCount() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(rows_.size());
    }
    bool Contains(std::uint32_t id) const {
        std::lock_guard lock(mutex_);
        return rows_.count(id) > 0;
    }

    // Restarts the walk and copies out its first entry; false when the map is empty.
    bool GetFirst(Row& row) {
        std::lock_guard lock(mutex_);
        walk_.clear();
        walk_.reserve(rows_.size());
        for (const auto& entry : rows_) walk_.push_back(entry.first);
        cursor_ = 0;
        return NextLocked(row);
    }
    // Copies out the entry at the cursor and advances; false at the end.
    bool GetNext(Row& row) {
        std::lock_guard lock(mutex_);
        return NextLocked(row);
    }

    // The ids now present, for a walker that keeps its own position (worker threads).
    std::vector<std::uint32_t> GetKeys() const {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> keys;
        keys.reserve(rows_.size());
        for (const auto& entry : rows_) keys.push_back(entry.first);
        return keys;
    }

private:
    static std::uint32_t Key(const Row& row) { return static_cast<std::uint32_t>(row.GetMessageID()); }

    bool NextLocked(Row& row) {
        while (cursor_ < walk_.size()) {
            const auto it = rows_.find(walk_[cursor_++]);
            if (it == rows_.end()) continue;  // removed since the walk began
            row = it->second;
            return true;
        }
        return false;
    }

    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, Row> rows_;
    std::vector<std::uint32_t> walk_;  // ids of the walk in progress
    std::size_t cursor_ = 0;
};

}  // namespace missivant
