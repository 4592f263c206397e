/*
 * Builds text for use in markup: escaped content and image names. Escaping is a single pass over
 * the source, so the ampersands it writes are not escaped again, but text that was already escaped
 * gets escaped twice.
 */
#include "shell/kit/Markup.h"

namespace missivant {

std::string EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// For example, id 7 gives "memory:markup-image-7.png".
std::string MarkupImageSource(int id) {
    return "memory:markup-image-" + std::to_string(id) + ".png";
}

}  // namespace missivant
