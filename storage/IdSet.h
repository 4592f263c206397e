// A set of 32-bit ids (contact ids, message ids) in an open-addressing table: a power
// of two of slots, at most half full, 0 marking a free slot (the id 0 is kept apart).
// An insert costs a few nanoseconds and no allocation once the room is reserved.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace missivant {

class CIdSet {
public:
    // Room for `count` ids in all, so that no insert grows the table.
    void Reserve(std::size_t count) {
        std::size_t slots = 16;
        while (slots < count * 2) slots *= 2;
        if (slots > slots_.size()) Rehash(slots);
    }
    // False when the id was there already.
    bool Insert(std::uint32_t id) {
        if (id == 0) {
            if (zero_) return false;
            zero_ = true;
            ++size_;
            return true;
        }
        if ((size_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = SlotOf(id, mask);
        while (slots_[at] != 0) {
            if (slots_[at] == id) return false;
            at = (at + 1) & mask;
        }
        slots_[at] = id;
        ++size_;
        return true;
    }
    std::size_t Size() const { return size_; }
    // Empties the set and keeps its room.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), 0u);
        zero_ = false;
        size_ = 0;
    }

private:
    static std::size_t SlotOf(std::uint32_t id, std::size_t mask) {
        return static_cast<std::size_t>(id * 0x9E3779B1u) & mask;  // Fibonacci hashing of the id
    }
    void Rehash(std::size_t slots) {
        std::vector<std::uint32_t> table(slots, 0);
        const std::size_t mask = slots - 1;
        for (const std::uint32_t id : slots_) {
            if (id == 0) continue;
            std::size_t at = SlotOf(id, mask);
            while (table[at] != 0) at = (at + 1) & mask;
            table[at] = id;
        }
        slots_.swap(table);
    }

    std::vector<std::uint32_t> slots_;
    std::size_t size_ = 0;
    bool zero_ = false;
};

}  // namespace missivant
