// GSM 03.38 character classes of UTF-16 code units. Message composition counts
// a text's length in SMS units with them and decides whether the text has to go
// as Unicode. Free functions without state; any thread.
#pragma once

#include <array>
#include <string_view>

namespace missivant {

// The class of one UTF-16 code unit.
enum GsmCharClass : int {
    kGsmEndOfText = 0,     // the character 0
    kGsmBasic = 1,         // default alphabet: one unit
    kGsmExtension = 2,     // extension table: two units (escape plus character)
    kGsmGreekCapital = 3,  // Greek capital of the default alphabet: one unit, may not display everywhere
    kGsmNotEncodable = 4,  // the message must be sent as Unicode
};

// The classes of U+0000..U+00FF, and of the units above them (a few Greek capitals
// and the euro sign; the rest is not encodable).
extern const std::array<GsmCharClass, 256> kGsmLatin1Classes;
GsmCharClass GetGsmCharClassAbove255(char16_t c);

// Inline, so that a pass over a text's units is a table look-up per unit.
inline GsmCharClass GetGsmCharClass(char16_t c) {
    return c < 0x100 ? kGsmLatin1Classes[c] : GetGsmCharClassAbove255(c);
}

}  // namespace missivant
