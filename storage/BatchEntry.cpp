/*
 * Packs a batch recipient's number and text into a fixed-size image and unpacks them, in a narrow
 * and a wide form. ToRecord zeroes the image, writes both fields and stamps the marker; FromRecord
 * reads the fields alone and leaves the marker check to its caller. The pointer from ToRecord
 * leads into the entry itself, so it holds only while the entry lives, and the next ToRecord
 * overwrites what it shows.
 */
#include "storage/BatchEntry.h"

#include <algorithm>
#include <string_view>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"

namespace missivant {
namespace {

// Writes at most (width / 2 - 2) UTF-16 units of `text` and a zero unit, never
// splitting a surrogate pair; the field must be zero beforehand.
void WriteWideField(std::uint8_t* field, std::size_t width, std::u16string_view text) {
    // A 42-byte number field gives 42 / 2 - 2 = 19 units, a 2050-byte text field 1023.
    std::size_t units = std::min(text.size(), width / 2 - 2);
    // Only a real cut is checked: 1024 units with a high surrogate at index 1022 shrink from 1023
    // to 1022.
    if (units > 0 && units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
    for (std::size_t i = 0; i < units; ++i) PutU16(field + 2 * i, text[i]);
    PutU16(field + 2 * units, 0);
}

// Without a zero unit the text ends at the field's edge.
std::u16string ReadWideField(const std::uint8_t* field, std::size_t width) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < width; i += 2) {
        const char16_t unit = GetU16(field + i);
        if (unit == 0) break;
        text += unit;
    }
    return text;
}

}  // namespace

const std::uint8_t* CBatchEntry::ToRecord() {
    image_.fill(0);
    WriteNarrowField(image_.data() + kNumberAt, kNumberWidth - 1, number);
    WriteNarrowField(image_.data() + kTextAt, kTextWidth - 1, text);
    PutRecordMarker(image_.data(), kMarkerOffset);
    return image_.data();
}

void CBatchEntry::FromRecord(const std::uint8_t* image) {
    number = ReadNarrowField(image + kNumberAt, kNumberWidth);
    text = ReadNarrowField(image + kTextAt, kTextWidth);
}

const std::uint8_t* CBatchEntryW::ToRecord() {
    image_.fill(0);
    WriteWideField(image_.data() + kNumberAt, kNumberWidth, number);
    WriteWideField(image_.data() + kTextAt, kTextWidth, text);
    PutRecordMarker(image_.data(), kMarkerOffset);
    return image_.data();
}

void CBatchEntryW::FromRecord(const std::uint8_t* image) {
    number = ReadWideField(image + kNumberAt, kNumberWidth);
    text = ReadWideField(image + kTextAt, kTextWidth);
}

}  // namespace missivant
