// COutboxActiveList: the send queue, message id -> the queue entry of each Outbox
// row still to be sent. Owned by the outbox manager, which installs the row loader
// that reads a queued row back from the Outbox file; the send thread walks it and
// removes each row it handed to Sent Items; compose windows, the Outbox view and
// Deleted Items add, look up and remove rows. Every operation takes the queue's own
// lock for its duration. Lock order: the outbox manager's lock may be held while the
// queue's is taken, never the other way round (the row loader runs after the
// queue's lock is released).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gateway/ActiveRowMap.h"
#include "gateway/OutboxRow.h"

namespace missivant {

// What the queue keeps of a row: its place in the file, the send bookkeeping that
// the send thread decides on (and that must survive a failed rewrite), the send
// options the record does not store, and a fingerprint of the texts that the
// duplicate test compares. A UTF-16 text held only in memory (no msg_<id>.wc) is
// kept too, since the file cannot give it back.
struct COutboxQueueEntry {
    COutboxQueueEntry() = default;
    explicit COutboxQueueEntry(const COutboxRow& row);

    std::uint32_t Key() const { return static_cast<std::uint32_t>(messageId); }
    // Sets the entry's fields in `row` (a row read from the file, or a new one).
    void ApplyTo(COutboxRow& row) const;
    // The fingerprint of the texts compared by the duplicate test.
    static std::uint64_t DuplicateKey(const COutboxRow& row);

    std::int64_t timeStamp = 0;
    std::uint64_t duplicateKey = 0;
    std::shared_ptr<const std::u16string> heldText;  // only without a side file
    std::int32_t messageId = 0;
    std::int32_t recordPosition = 0;
    std::int32_t attemptCount = 0;
    std::int32_t lastHttpStatus = 0;
    std::int32_t serviceReplyCode = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t recipientCount = 0;
    std::int32_t maximumPartCount = 0;
    std::uint8_t sentFlag = 0;
    std::uint8_t draftFlag = 0;
    std::uint8_t unicodeFlag = 0;
    std::uint8_t allowConcatenation = 0;
};

class COutboxActiveList final : public CActiveRowMap<COutboxRow, COutboxQueueEntry> {
public:
    // Stores the row's entry under its id, replacing an entry of that id.
    void Add(const COutboxRow& row) { SetAt(row); }
    // False when no entry has that id.
    bool Remove(std::uint32_t id) { return RemoveKey(id); }
};

}  // namespace missivant
