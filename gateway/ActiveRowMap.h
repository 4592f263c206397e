// CActiveRowMap<Row, Entry>: message id -> a small entry per row, with one mutex
// taken by every operation, and a shared cursor for GetFirst/GetNext. The base of
// the send queue (COutboxActiveList) and of the status index (CSentboxActiveIndex).
//
// An entry keeps only what its users decide on without the file (id, record
// position, send or report bookkeeping, the options the record does not store), not
// a copy of the whole row: a queue of 100,000 rows stays a few MiB. A full row is
// made on demand by the owner's row loader, which reads the record at the entry's
// position from the owner's file and lays the entry's fields over it. Without a
// loader (a map that no manager owns) a row holds only the entry's fields.
//
// Rows go in and come out as copies; nobody holds a reference into the map. The
// walk with GetFirst/GetNext runs over the ids present when GetFirst was called
// and skips ids removed since (and rows the loader cannot make), so an entry
// another thread removed between two steps is never handed out (and a replaced
// entry comes out in its latest form). The loader runs with the map's lock
// released. Iteration order is the hash map's, not the order of ids or of adding.
//
// Entry needs: a default constructor, `explicit Entry(const Row&)`, `Key()` and
// `ApplyTo(Row&) const` (sets the entry's fields in a row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace missivant {

template <class Row, class Entry>
class CActiveRowMap {
public:
    // Makes the full row of an entry; false when the row cannot be had (its record
    // moved or the file is closed).
    using RowLoader = std::function<bool(const Entry& entry, Row& row)>;

    CActiveRowMap() = default;
    CActiveRowMap(const CActiveRowMap&) = delete;
    CActiveRowMap& operator=(const CActiveRowMap&) = delete;

    // Set once by the owner before the map is used.
    void SetRowLoader(RowLoader loader) { loader_ = std::move(loader); }

    // Stores the row's entry under its message id, replacing an entry of that id.
    void SetAt(const Row& row) {
        Entry entry(row);
        std::lock_guard lock(mutex_);
        const std::uint32_t key = entry.Key();
        rows_.insert_or_assign(key, std::move(entry));
    }
    // The full row of `id` (through the loader); false when there is no entry or the
    // row cannot be made.
    bool Lookup(std::uint32_t id, Row& row) const {
        Entry entry;
        if (!LookupEntry(id, entry)) return false;
        return MakeRow(entry, row);
    }
    // The entry of `id` alone (no file read).
    bool LookupEntry(std::uint32_t id, Entry& entry) const {
        std::lock_guard lock(mutex_);
        const auto it = rows_.find(id);
        if (it == rows_.end()) return false;
        entry = it->second;
        return true;
    }
    bool RemoveKey(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        return rows_.erase(id) > 0;
    }
    void RemoveAll() {
        std::lock_guard lock(mutex_);
        rows_.clear();
        rows_.rehash(0);
        walk_.clear();
        walk_.shrink_to_fit();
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

    // Restarts the walk and copies out its first row; false when the map is empty.
    bool GetFirst(Row& row) {
        {
            std::lock_guard lock(mutex_);
            walk_.clear();
            walk_.reserve(rows_.size());
            for (const auto& entry : rows_) walk_.push_back(entry.first);
            cursor_ = 0;
        }
        return GetNext(row);
    }
    // Copies out the row at the cursor and advances; false at the end.
    bool GetNext(Row& row) {
        for (;;) {
            Entry entry;
            {
                std::lock_guard lock(mutex_);
                if (cursor_ >= walk_.size()) return false;
                const auto it = rows_.find(walk_[cursor_++]);
                if (it == rows_.end()) continue;  // removed since the walk began
                entry = it->second;
            }
            if (MakeRow(entry, row)) return true;
        }
    }

    // The ids now present, for a walker that keeps its own position (worker threads).
    std::vector<std::uint32_t> GetKeys() const {
        return FindKeys([](const Entry&) { return true; });
    }
    // The ids of the entries that `accept` takes; `accept` runs under the map's lock
    // and must take no other lock.
    template <class Accept>
    std::vector<std::uint32_t> FindKeys(Accept&& accept) const {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> keys;
        keys.reserve(rows_.size());
        for (const auto& entry : rows_)
            if (accept(entry.second)) keys.push_back(entry.first);
        return keys;
    }

private:
    bool MakeRow(const Entry& entry, Row& row) const {
        if (loader_) return loader_(entry, row);
        row = Row();
        entry.ApplyTo(row);
        return true;
    }

    mutable std::mutex mutex_;
    RowLoader loader_;
    std::unordered_map<std::uint32_t, Entry> rows_;
    std::vector<std::uint32_t> walk_;  // ids of the walk in progress
    std::size_t cursor_ = 0;
};

}  // namespace missivant
