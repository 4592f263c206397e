// GSM 03.38 character classes of UTF-16 code units. Message composition counts
// a text's length in SMS units with them and decides whether the text has to go
// as Unicode. Free functions without state; any thread.
#pragma once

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

GsmCharClass GetGsmCharClass(char16_t c);

}  // namespace missivant
