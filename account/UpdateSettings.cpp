/*
 * Cuts the configured fingerprint list into items, leaving colons inside an item alone, so "AB:CD,
 * 0123;" gives "AB:CD" and "0123".
 */
#include "account/UpdateSettings.h"

namespace missivant {

std::vector<std::string> SplitFingerprints(std::string_view list) {
    std::vector<std::string> out;
    std::string item;
    auto flush = [&] {
        if (!item.empty()) out.push_back(std::move(item));
        // A moved-from string has no promised content, so it is emptied before reuse.
        item.clear();
    };
    for (char c : list) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            flush();
        else
            item += c;
    }
    flush();
    return out;
}

}  // namespace missivant
