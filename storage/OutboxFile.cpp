/*
 * Flags outbox records as deleted in place and later removes the finished ones by copying the
 * file. MarkDeleted sets one flag only; a record that was not accepted also needs its purged flag
 * before Compact drops it. Both Compact forms share one decision, made from the stored image alone
 * plus the Sent Items lookup.
 */
#include "storage/OutboxFile.h"

#include <array>

#include "platform/Bytes.h"

namespace missivant {

// The whole record is read, checked and written back, so its other fields keep their stored
// values. The id check catches a position that now holds another message, for example after a
// compaction moved the records.
bool COutboxFile::MarkDeleted(std::int32_t messageId, std::int32_t position) {
    std::array<std::uint8_t, OutboxRecord::kSize> image{};
    if (!ReadAt(image.data(), image.size(), position)) return false;
    if (!HasRecordMarker(image.data(), OutboxRecord::kMarkerOffset)) return false;
    if (GetI32(image.data() + OutboxRecord::kMessageIdAt) != messageId) return false;
    PutI32(image.data() + OutboxRecord::kDeletedFlagAt, 1);
    return WriteAt(image.data(), image.size(), position);
}

bool COutboxFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    return Compact(totalCount, keptCount, closeProgress, [](std::int32_t) { return true; });
}

bool COutboxFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress,
                          const std::function<bool(std::int32_t messageId)>& isInSentItems) {
    CompactionSpec spec;
    spec.copyName = "outboxcmp.dat";
    spec.progressText = "Compacting Outbox...";
    spec.recordSize = OutboxRecord::kSize;
    spec.markerOffset = OutboxRecord::kMarkerOffset;
    spec.closeProgressOnCloseFailure = true;
    const auto decide = [&isInSentItems](const std::uint8_t* image) {
        const std::int32_t reply = GetI32(image + OutboxRecord::kServiceReplyCodeAt);
        const bool accepted = GetI32(image + OutboxRecord::kSentFlagAt) != 0 && (reply == 0 || reply == 1);
        // The lookup runs only for accepted records. With sent flag 1 and reply code 1 it is
        // asked; with reply code 5 it is not, and the record stays unless it is deleted and
        // purged.
        const bool filed = accepted && isInSentItems(GetI32(image + OutboxRecord::kMessageIdAt));
        const bool purged = GetI32(image + OutboxRecord::kDeletedFlagAt) != 0 &&
                            GetI32(image + OutboxRecord::kPurgedFlagAt) != 0;
        DropDecision decision;
        decision.drop = filed || purged;
        decision.deleteSideFiles = purged && !accepted;
        return decision;
    };
    return CompactFolder(spec, decide, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
