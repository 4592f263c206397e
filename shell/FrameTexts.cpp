/*
 * Joins the product title and a tray text, and shortens a tip over 127 bytes without splitting a
 * UTF-8 character.
 */
#include "shell/FrameTexts.h"

namespace missivant {

std::string FrameTexts::TrayToolTip(const std::string& productTitle, const std::string& text) {
    std::string tip = productTitle + " " + text;
    if (tip.size() <= kTrayTipLimit) return tip;
    std::size_t cut = kTrayTipLimit;
    while (cut > 0 && (static_cast<unsigned char>(tip[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    tip.resize(cut);
    return tip;
}

}  // namespace missivant
