/*
 * Reads, appends and rewrites the recipient records of a message. Both read calls go through
 * ReadRecipient, which notes where the record lies, and UpdateRecipient later uses that position
 * to rewrite it. A record should therefore come from a read before it is updated.
 */
#include "storage/RecipientFile.h"

#include <array>

namespace missivant {

// The record is filled only after the read and the marker check succeed, so a failure leaves its
// fields and position as they were.
bool CRecipientFile::ReadRecipient(CRecipientRecord& record, bool first) {
    std::array<std::uint8_t, CRecipientRecord::kRecordSize> image{};
    std::int32_t position = 0;
    const bool ok = first ? ReadFirst(image.data(), image.size(), &position)
                          : ReadNext(image.data(), image.size(), &position);
    if (!ok || !HasRecordMarker(image.data(), CRecipientRecord::kMarkerOffset)) return false;
    record.FromRecord(image.data());
    record.position = position;
    return true;
}

bool CRecipientFile::ReadFirstRecipient(CRecipientRecord& record) {
    return ReadRecipient(record, true);
}

bool CRecipientFile::ReadNextRecipient(CRecipientRecord& record) {
    return ReadRecipient(record, false);
}

bool CRecipientFile::AddRecipient(CRecipientRecord& record) {
    return AppendRecord(record.ToRecord(), CRecipientRecord::kRecordSize);
}

bool CRecipientFile::UpdateRecipient(CRecipientRecord& record) {
    // The key is the record's first four bytes: the shared rewrite check applies.
    return RewriteRecordInPlace(*this, record.ToRecord(), CRecipientRecord::kRecordSize, record.position,
                                CRecipientRecord::kMarkerOffset);
}

}  // namespace missivant
