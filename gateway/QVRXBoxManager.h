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

}  // namespace missivant
