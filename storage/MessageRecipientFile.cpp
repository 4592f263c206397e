/*
 * Builds and reads the fixed-size records that say what a message was addressed to. The three
 * public reference calls each fill one record and hand it to Add, which turns it into an image;
 * AddRecord then stamps the marker and appends. Reading runs the other way: the raw overloads
 * fetch an image and check its marker, and the unpacking overloads call them before decoding.
 * Start with a first-record call, then repeat the next-record call until it returns false.
 */
#include "storage/MessageRecipientFile.h"

#include <array>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"

namespace missivant {

// Clearing the image also wipes the marker bytes, so the marker has to be put in afterwards, as
// AddRecord does.
void CMessageRecipientRecord::ToRecord(std::uint8_t* image) const {
    std::memset(image, 0, kRecordSize);
    PutI32(image + kKindAt, kind);
    PutI32(image + kContactIdAt, contactId);
    PutI32(image + kGroupIdAt, groupId);
    WriteNarrowField(image + kTextAt, kTextCopy, text);
}

void CMessageRecipientRecord::FromRecord(const std::uint8_t* image) {
    kind = GetI32(image + kKindAt);
    contactId = GetI32(image + kContactIdAt);
    groupId = GetI32(image + kGroupIdAt);
    text = ReadNarrowField(image + kTextAt, kTextWidth);
}

// The caller's buffer is changed: the marker is written into its last four bytes even if the
// append then fails.
bool CMessageRecipientFile::AddRecord(std::uint8_t* image) {
    if (image == nullptr) return false;
    PutRecordMarker(image, CMessageRecipientRecord::kMarkerOffset);
    return AppendRecord(image, CMessageRecipientRecord::kRecordSize);
}

bool CMessageRecipientFile::Add(const CMessageRecipientRecord& record) {
    std::array<std::uint8_t, CMessageRecipientRecord::kRecordSize> image{};
    record.ToRecord(image.data());
    return AddRecord(image.data());
}

bool CMessageRecipientFile::AddContactRef(std::int32_t kind, std::int32_t contactId) {
    CMessageRecipientRecord record;
    record.kind = kind;
    record.contactId = contactId;
    return Add(record);
}

bool CMessageRecipientFile::AddGroupRef(std::int32_t kind, std::int32_t groupId) {
    CMessageRecipientRecord record;
    record.kind = kind;
    record.groupId = groupId;
    return Add(record);
}

bool CMessageRecipientFile::AddTextRef(std::int32_t kind, std::string_view text) {
    CMessageRecipientRecord record;
    record.kind = kind;
    record.text = std::string(text);
    return Add(record);
}

bool CMessageRecipientFile::ReadFirstRecord(std::uint8_t* image) {
    if (image == nullptr) return false;
    return ReadFirst(image, CMessageRecipientRecord::kRecordSize) &&
           HasRecordMarker(image, CMessageRecipientRecord::kMarkerOffset);
}

// False covers both a failed read and a record without the marker, so a loop on this call also
// stops at a damaged record.
bool CMessageRecipientFile::ReadNextRecord(std::uint8_t* image) {
    if (image == nullptr) return false;
    return ReadNext(image, CMessageRecipientRecord::kRecordSize) &&
           HasRecordMarker(image, CMessageRecipientRecord::kMarkerOffset);
}

// `record` is assigned only after the read and the marker check succeed, so a failure leaves its
// old values in place.
bool CMessageRecipientFile::ReadFirstRecord(CMessageRecipientRecord& record) {
    std::array<std::uint8_t, CMessageRecipientRecord::kRecordSize> image{};
    if (!ReadFirstRecord(image.data())) return false;
    record.FromRecord(image.data());
    return true;
}

bool CMessageRecipientFile::ReadNextRecord(CMessageRecipientRecord& record) {
    std::array<std::uint8_t, CMessageRecipientRecord::kRecordSize> image{};
    if (!ReadNextRecord(image.data())) return false;
    record.FromRecord(image.data());
    return true;
}

}  // namespace missivant
