/*
 * Maps a recipient to its 36-byte image and back through one shared set of offsets.
 */
#include "storage/RecipientRecord.h"

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"

namespace missivant {

// The result points into image_, so it lasts only as long as this object and the next call
// overwrites it.
const std::uint8_t* CRecipientRecord::ToRecord() {
    image_.fill(0);
    PutI32(image_.data() + kKeyAt, key);
    WriteNarrowField(image_.data() + kNumberAt, kNumberCopy, number);
    PutI32(image_.data() + kStatusAt, status);
    PutRecordMarker(image_.data(), kMarkerOffset);
    return image_.data();
}

void CRecipientRecord::FromRecord(const std::uint8_t* image) {
    key = GetI32(image + kKeyAt);
    number = ReadNarrowField(image + kNumberAt, kNumberWidth);
    status = GetI32(image + kStatusAt);
}

}  // namespace missivant
