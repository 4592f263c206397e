/*
 * Cuts the service's text replies into fields and reads the numbers in them, with bounds checks
 * and clamping in place of exceptions.
 */
#include "gateway/ReplyFields.h"

#include <climits>

namespace missivant {

// With a separator, the last field comes with false, so a caller that loops on true still has to
// use the field it gets then. "a|b" gives "a" with `pos` 2 and true, then "b" with `pos` 3 and
// false.
bool ExtractNextField(std::string_view text, char separator, int& pos, std::string& field) {
    const auto size = static_cast<long long>(text.size());
    if (separator == 0) {
        field = (pos >= 0 && pos < size) ? std::string(text.substr(static_cast<std::size_t>(pos)))
                                         : std::string();
        pos = -1;
        return true;
    }
    if (pos >= 0 && pos < size) {
        const std::size_t sep = text.find(separator, static_cast<std::size_t>(pos));
        if (sep != std::string_view::npos) {
            field.assign(text.substr(static_cast<std::size_t>(pos), sep - static_cast<std::size_t>(pos)));
            pos = static_cast<int>(sep + 1);
            return true;
        }
        field.assign(text.substr(static_cast<std::size_t>(pos)));
    } else {
        field.clear();
    }
    pos = static_cast<int>(text.size());
    return false;
}

int ReadDecimalInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps a long run of digits from overflowing. The cap is one above
        // INT_MAX so that -2147483648 can still be read; a positive value is brought down to
        // INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// No minus sign is taken, so "-5" gives 0, and unlike in ReadDecimalInt a leading line break is
// not skipped.
std::uint32_t ReadDecimalUInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > UINT32_MAX) value = UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

std::string_view StripLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace missivant
