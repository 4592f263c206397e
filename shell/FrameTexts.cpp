#include "shell/FrameTexts.h"

#include <cstdio>

namespace missivant {
namespace {

// Percent-encodes what a mailto query must not carry as it is.
std::string EncodeQueryValue(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == ' ') {
            out += "%20";
        } else if (c < 0x20 || c == '%' || c == '&' || c == '#' || c == '?' || c == '=' || c == '+' ||
                   c == 0x7F) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string FrameTexts::TrayToolTip(const std::string& productTitle, const std::string& text) {
    std::string tip = productTitle + " " + text;
    if (tip.size() <= kTrayTipLimit) return tip;
    std::size_t cut = kTrayTipLimit;
    while (cut > 0 && (static_cast<unsigned char>(tip[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    tip.resize(cut);
    return tip;
}

std::string FrameTexts::SupportMailLink(const std::string& address, const std::string& userName) {
    const std::string to = address.empty() ? kSupportFallback : address;
    return "mailto:" + to +
           "?subject=" + EncodeQueryValue("Missivant support request for user '" + userName + "'");
}

std::string FrameTexts::FaqLink(const std::string& configured) {
    return configured.empty() ? kFaqFallback : configured;
}

}  // namespace missivant
