// Text encodings used by the program. Narrow text is UTF-8 in memory and in
// record fields; narrow fields written by older Windows profiles are read as
// Windows-1252 when they are not valid UTF-8. Wide text is UTF-16 (char16_t),
// stored little-endian in side files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

bool IsValidUtf8(std::string_view text);

// Longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// Writes `text` into a fixed field of `width` bytes: at most width-1 bytes of text,
// cut on a character boundary, then a NUL. Bytes after the NUL are left as they are.
void WriteNarrowField(std::uint8_t* field, std::size_t width, std::string_view text);

// Reads a fixed field up to its first NUL (never past `width`); text that is not
// valid UTF-8 is decoded as Windows-1252.
std::string ReadNarrowField(const std::uint8_t* field, std::size_t width);
// The same into `out`, reusing its buffer (a row read again and again allocates
// nothing for texts that fit what it held before).
void AssignNarrowField(std::string& out, const std::uint8_t* field, std::size_t width);

// Windows-1252 <-> UTF-8. Code points that Windows-1252 cannot hold become `replacement`.
std::string Utf8FromWindows1252(std::string_view bytes);
std::string Windows1252FromUtf8(std::string_view text, char replacement = '?');
// The Windows-1252 byte of a code point, or -1 when it has none.
int Windows1252ByteOf(char32_t cp);

// UTF-8 <-> UTF-16. Invalid input is decoded as Windows-1252 (UTF-8 side) or
// replaced by U+FFFD (unpaired surrogates).
std::u16string Utf16FromUtf8(std::string_view text);
// Utf16FromUtf8 into `out`, reusing its buffer.
void AssignUtf16FromUtf8(std::u16string& out, std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-16LE byte images (side files); an odd trailing byte is ignored.
std::string Utf16LeBytes(std::u16string_view text);
std::u16string Utf16FromLeBytes(const void* data, std::size_t bytes);

// Decodes one code point from UTF-8 at `pos` (advancing it); false when invalid.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace missivant
