// Small helpers shared by the record codecs of storage/: narrow text fields at a
// fixed offset and width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/TextCodec.h"

namespace missivant::record {

// Writes `text` at `offset` into a field of `width` bytes (at most width-1 bytes,
// cut on a character boundary, NUL-terminated).
inline void PutText(std::uint8_t* image, std::size_t offset, std::size_t width, std::string_view text) {
    WriteNarrowField(image + offset, width, text);
}

// Reads the field up to its NUL, never beyond its width.
inline std::string GetText(const std::uint8_t* image, std::size_t offset, std::size_t width) {
    return ReadNarrowField(image + offset, width);
}

}  // namespace missivant::record
