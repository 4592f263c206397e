// Small helpers shared by the record codecs of storage/: narrow text fields at a
// fixed offset and width, and the trimming that the packers apply to names.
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

// `text` without white space (space, tab, CR, LF, VT, FF) at either end.
inline std::string Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace missivant::record
