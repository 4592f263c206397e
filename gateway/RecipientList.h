// CRecipientList: the recipients resolved from what the user typed into a compose
// window's To and Group fields, in the order they were resolved. Filled by the
// message composition's name matching and used by the contact search for its
// parameters. A value type owned by whoever resolves the recipients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

// One resolved recipient: a contact or a group.
struct CRecipientListEntry {
    static constexpr std::int32_t kInternalSource = -1;  // local contacts and groups

    std::int32_t itemId = 0;  // contact id of a contact, or group id of a group
    std::int32_t reserved1 = 0;
    std::string typedName;    // one name as typed (split at "," and ";", trimmed)
    std::string displayText;  // the contact's display text, or the group's name
    std::int32_t reserved2 = 0;
    std::int32_t reserved3 = 0;
    std::int32_t source = 0;  // -1 local ("Internal"), else the external source's index
};

class CRecipientList {
public:
    std::size_t GetSize() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    // Appends at the end and gives the entry's index.
    std::size_t Add(const CRecipientListEntry& entry) {
        entries_.push_back(entry);
        return entries_.size() - 1;
    }
    CRecipientListEntry& operator[](std::size_t index) { return entries_.at(index); }
    const CRecipientListEntry& operator[](std::size_t index) const { return entries_.at(index); }
    void RemoveAll() { entries_.clear(); }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<CRecipientListEntry> entries_;
};

}  // namespace missivant
