/*
 * Converts a group between its fields and a fixed record image, leaving file access and the marker
 * test to the caller.
 */
#include "storage/GroupEntry.h"

#include "platform/Bytes.h"
#include "storage/ISAMFile.h"
#include "storage/RecordFields.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

constexpr std::size_t kNameOffset = 4, kNameWidth = 50;
constexpr std::size_t kReservedNumberOffset = 56;
constexpr std::size_t kMemberCountOffset = 60;

}  // namespace

const CGroupEntry::Record& CGroupEntry::ToRecord() {
    name_ = TrimBlanks(name_);
    // Clears bytes 54 and 55 too, the padding that no later line writes.
    record_.fill(0);
    std::uint8_t* r = record_.data();
    PutU32(r + kIdOffset, groupId_);
    record::PutText(r, kNameOffset, kNameWidth, name_);
    PutI32(r + kReservedNumberOffset, reservedNumber_);
    PutI32(r + kMemberCountOffset, memberCount_);
    PutI32(r + kDeletedOffset, deleted_);
    PutRecordMarker(r, kMarkerOffset);
    return record_;
}

// Sets the fields only: GetRecord still gives the image of the last ToRecord, or zeros if there
// was none.
void CGroupEntry::FromRecord(const Record& rec) {
    const std::uint8_t* r = rec.data();
    groupId_ = GetU32(r + kIdOffset);
    name_ = record::GetText(r, kNameOffset, kNameWidth);
    reservedNumber_ = GetI32(r + kReservedNumberOffset);
    memberCount_ = GetI32(r + kMemberCountOffset);
    deleted_ = GetI32(r + kDeletedOffset);
}

}  // namespace missivant
