/*
 * Compacts the inbox by handing CompactFolder the record layout, the copy's name and a rule that
 * picks the records to drop.
 */
#include "storage/InboxFile.h"

#include "platform/Bytes.h"

namespace missivant {

bool CInboxFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "inboxcmp.dat";
    spec.progressText = "Compacting Inbox...";
    spec.recordSize = InboxRecord::kSize;
    spec.markerOffset = InboxRecord::kMarkerOffset;
    spec.closeProgressOnCloseFailure = false;
    const auto decide = [](const std::uint8_t* image) {
        DropDecision decision;
        // Either flag alone drops the record, and any nonzero value counts: deleted 0 with purged
        // 1 goes, only 0 with 0 stays.
        decision.drop = GetI32(image + InboxRecord::kDeletedFlagAt) != 0 ||
                        GetI32(image + InboxRecord::kPurgedFlagAt) != 0;
        return decision;
    };
    return CompactFolder(spec, decide, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
