// COutboxActiveList: the send queue, message id -> a copy of each Outbox row still
// to be sent. Owned by the outbox manager; the send thread walks it and removes
// each row it handed to Sent Items; compose windows, the Outbox view and Deleted
// Items add, look up and remove rows. Every operation takes the queue's own lock
// for its duration. Lock order: the outbox manager's lock may be held while the
// queue's is taken, never the other way round.
#pragma once

#include <cstdint>

#include "gateway/ActiveRowMap.h"
#include "gateway/OutboxRow.h"

namespace missivant {

class COutboxActiveList final : public CActiveRowMap<COutboxRow> {
public:
    // Stores a copy under the row's id, replacing an entry of that id.
    void Add(const COutboxRow& row) { SetAt(row); }
    // False when no entry has that id.
    bool Remove(std::uint32_t id) { return RemoveKey(id); }
};

}  // namespace missivant
