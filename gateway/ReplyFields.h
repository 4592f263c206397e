// The field tokenizer and number readers shared by the readers of the
// service's plain-text replies. Free functions without state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

// Takes the next field of `text` from `pos`.
// With a separator: when `pos` lies inside the text and the separator follows
// at or after it, the field is the text up to the separator and `pos` moves
// just past it (true; a separator right at `pos` gives an empty field). Else
// the field is the rest of the text (empty when `pos` is at or past the end),
// `pos` becomes the text's length, and the result is false.
// With separator 0: the field is the rest of the text, `pos` becomes -1, true.
bool ExtractNextField(std::string_view text, char separator, int& pos, std::string& field);

// A decimal number as the service writes it: optional blanks and sign, then
// digits; 0 when there is none. Values out of range are clamped.
int ReadDecimalInt(std::string_view text);
// An unsigned decimal number (32 bits); 0 when the text does not start with one.
std::uint32_t ReadDecimalUInt32(std::string_view text);

// `text` without the line feeds and carriage returns at its end.
std::string_view StripLineEnd(std::string_view text);

}  // namespace missivant
