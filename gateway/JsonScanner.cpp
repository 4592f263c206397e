/*
 * Picks values and object texts out of small JSON replies by searching for delimiters, without
 * building a tree, and encodes bytes as Base64. GetValue searches from the start and moves the
 * shared position; GetObjectArray searches onward from that position, so the order of calls
 * decides which array is found.
 */
#include "gateway/JsonScanner.h"

namespace missivant {
namespace {

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string CJsonScanner::GetValue(std::string_view key) {
    pos_ = 0;
    const std::size_t at = text_.find(key);
    if (at == std::string::npos || key.empty()) return {};
    pos_ = at;
    std::size_t end = text_.find("\",", at);
    // A value followed by no quote and comma, such as the last one of an object, ends at the
    // closing brace instead.
    if (end == std::string::npos) end = text_.find('}', at);
    if (end == std::string::npos || end == at) return {};
    const std::string_view item = Trim(std::string_view(text_).substr(at, end - at));
    // The item starts with the key itself: name":"Anna has its first colon at index 5, and the
    // rest loses its quotes to give Anna. Later colons stay in the value.
    const std::size_t colon = item.find(':', 1);
    if (item.empty() || colon == std::string_view::npos) return {};
    std::string value;
    for (const char c : item.substr(colon + 1))
        if (c != '"') value += c;
    return std::string(Trim(value));
}

bool CJsonScanner::GetObjectArray(std::string_view key, std::vector<std::string>& list) {
    // Appended piece by piece: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '"';
    quoted += key;
    quoted += '"';
    const std::size_t at = text_.find(quoted, pos_);
    if (at == std::string::npos) return false;
    const std::size_t after = at + quoted.size();
    const std::size_t open = text_.find('[', after);
    // The first closing bracket ends the array, so its objects must not contain arrays or that
    // character.
    const std::size_t close = text_.find(']', after);
    if (open == std::string::npos || close == std::string::npos || open >= close) return false;
    pos_ = at;
    const std::string_view content = std::string_view(text_).substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t brace = content.find('}', start);
        if (brace == std::string_view::npos || brace == start) break;
        list.emplace_back(content.substr(start, brace - start + 1));
        // Skips the brace and the comma after it. In {"a":1},{"b":2} the first brace is at 6, so
        // the next object starts at 8. An empty array appends nothing and still returns true.
        start = brace + 2;
    }
    return true;
}

bool Base64EncodeText(std::string_view bytes, std::string& out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes left over still fill a group of four: "M" becomes TQ== and "Ma" becomes
    // TWE=.
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return true;
}

}  // namespace missivant
