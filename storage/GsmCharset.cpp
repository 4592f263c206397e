#include "storage/GsmCharset.h"

#include <array>

namespace missivant {
namespace {

constexpr std::array<GsmCharClass, 256> MakeLatin1Table() {
    std::array<GsmCharClass, 256> t{};
    for (auto& c : t) c = kGsmNotEncodable;
    t[0] = kGsmEndOfText;
    t[0x0A] = kGsmBasic;  // line feed
    t[0x0D] = kGsmBasic;  // carriage return
    for (int c = 0x20; c <= 0x5A; ++c) t[c] = kGsmBasic;
    t[0x5F] = kGsmBasic;  // "_"
    for (int c = 0x61; c <= 0x7A; ++c) t[c] = kGsmBasic;
    // Latin-1 letters and signs of the default alphabet.
    for (int c : {0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xD8, 0xDC,
                  0xDF, 0xE0, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9, 0xEC, 0xF1, 0xF2, 0xF6, 0xF8, 0xF9, 0xFC})
        t[c] = kGsmBasic;
    // Extension table. The form feed, which the standard's extension table also
    // holds, is deliberately left out: not every handset renders it.
    for (int c : {'[', '\\', ']', '^', '{', '|', '}', '~'}) t[c] = kGsmExtension;
    return t;
}

}  // namespace

const std::array<GsmCharClass, 256> kGsmLatin1Classes = MakeLatin1Table();

GsmCharClass GetGsmCharClassAbove255(char16_t c) {
    switch (c) {
        case 0x20AC:  // euro sign
            return kGsmExtension;
        case 0x0393:  // Gamma
        case 0x0394:  // Delta
        case 0x0398:  // Theta
        case 0x039B:  // Lambda
        case 0x039E:  // Xi
        case 0x03A0:  // Pi
        case 0x03A3:  // Sigma
        case 0x03A6:  // Phi
        case 0x03A8:  // Psi
        case 0x03A9:  // Omega
            return kGsmGreekCapital;
        default:
            return kGsmNotEncodable;
    }
}

}  // namespace missivant
