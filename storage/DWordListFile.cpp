/*
 * Appends and walks bare 32-bit values, each converted to and from a 4-byte record by PutU32 and
 * GetU32.
 */
#include "storage/DWordListFile.h"

#include "platform/Bytes.h"

namespace missivant {

bool CDWordListFile::AddValue(std::uint32_t value) {
    std::uint8_t bytes[4];
    PutU32(bytes, value);
    return AppendRecord(bytes, sizeof bytes);
}

bool CDWordListFile::ReadFirstValue(std::uint32_t& value) {
    std::uint8_t bytes[4];
    // On failure the caller's value stays unchanged, so the result must be tested.
    if (!ReadFirst(bytes, sizeof bytes)) return false;
    value = GetU32(bytes);
    return true;
}

bool CDWordListFile::ReadNextValue(std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (!ReadNext(bytes, sizeof bytes)) return false;
    value = GetU32(bytes);
    return true;
}

}  // namespace missivant
