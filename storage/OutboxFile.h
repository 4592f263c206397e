// COutboxFile: the Outbox and Drafts of a profile, outbox_fs2.dat in the data
// folder: one 1976-byte OutboxRecord per message. Owned by the outbox manager,
// which opens it when a profile opens and uses it only under its own lock.
#pragma once

#include <cstdint>
#include <functional>

#include "storage/FolderRecordFile.h"
#include "storage/OutboxRecord.h"

namespace missivant {

class COutboxFile : public CFolderFile<OutboxRecord::kSize> {
public:
    static constexpr const char* kFileName = "outbox_fs2.dat";

    COutboxFile() : CFolderFile(OutboxRecord::kMarkerOffset, true) {}

    // Sets the deleted flag of the record at `position` and writes it back, only when
    // the record there carries the marker and `messageId`; otherwise FALSE and the
    // file is unchanged.
    bool MarkDeleted(std::int32_t messageId, std::int32_t position);

    // Drops a record that was sent and accepted (sent flag set, reply code 0 or 1) or
    // that is both deleted and purged. Only a deleted and purged message that the
    // service has not accepted takes its side files with it: a sent and accepted
    // message's files belong to its Sent Items row. The file is closed afterwards.
    // This form assumes that every accepted message is in Sent Items; the outbox
    // manager's compaction uses the one below.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);
    // The same, but an accepted message is dropped only when `isInSentItems(id)` says
    // that Sent Items holds it: one the service accepted but Sent Items could not
    // store stays in the Outbox, so that it can still be moved there.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress,
                 const std::function<bool(std::int32_t messageId)>& isInSentItems);
};

}  // namespace missivant
