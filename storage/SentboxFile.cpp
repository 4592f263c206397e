/*
 * Supplies the Sent Items layout and drop rule to CompactFolder, which does the compaction.
 */
#include "storage/SentboxFile.h"

#include "platform/Bytes.h"

namespace missivant {

bool CSentboxFile::Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
    CompactionSpec spec;
    spec.copyName = "sentboxcmp.dat";
    spec.progressText = "Compacting Sent Items...";
    spec.recordSize = SentboxRecord::kSize;
    spec.markerOffset = SentboxRecord::kMarkerOffset;
    spec.closeProgressOnCloseFailure = true;
    // Reads the two flags straight from the raw image, without unpacking texts; any nonzero value
    // counts as set. Side files follow the record: kept with it, deleted with it.
    const auto decide = [](const std::uint8_t* image) {
        DropDecision decision;
        decision.drop = GetI32(image + SentboxRecord::kDeletedFlagAt) != 0 ||
                        GetI32(image + SentboxRecord::kPurgedFlagAt) != 0;
        decision.deleteSideFiles = decision.drop;
        return decision;
    };
    return CompactFolder(spec, decide, totalCount, keptCount, closeProgress);
}

}  // namespace missivant
