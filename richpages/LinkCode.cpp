/*
 * Packs a recipient, a page number and a send position into one short code and unpacks it again.
 * Encoding joins the digits, exchanges some of them, replaces groups by symbols, codes the
 * remaining digits and adds a symbol at each end; decoding runs these steps backwards and then
 * encodes its result as a check. With no prefix, number 12 in send 1 becomes 1d0: 1 for two
 * digits, d for the pair 12, 0 for the first send.
 */
#include "richpages/LinkCode.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace missivant {

namespace {

constexpr int kAlphabetSize = 65;
constexpr int kPairLimit = 26;  // 65 - 38 - 1: the largest two-digit value coded as one symbol

static_assert(kLinkCodeAlphabet.size() == kAlphabetSize);

const std::vector<std::string>& Groups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> out;
        std::string_view rest = kLinkCodeGroups;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            out.emplace_back(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        // A group's symbol follows from its index, so a list of another length would shift the
        // meaning of codes; it fails on first use instead.
        if (out.size() != 38) throw std::logic_error("link-code groups");
        return out;
    }();
    return groups;
}

// Symbol position of each character; -1 for characters outside the alphabet.
const std::array<int, 256>& Positions() {
    static const std::array<int, 256> positions = [] {
        std::array<int, 256> out{};
        out.fill(-1);
        for (int i = 0; i < kAlphabetSize; ++i) out[static_cast<unsigned char>(kLinkCodeAlphabet[i])] = i;
        return out;
    }();
    return positions;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The exchanges of the body; each is its own inverse, so undoing runs them backwards.
std::vector<std::pair<std::size_t, std::size_t>> Exchanges(std::size_t length) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (length < 7) return out;
    const std::size_t half = length / 2;
    // For 15 digits the pairs are 5 and 14, 7 and 12, 9 and 10, 11 and 8. With an even length a
    // position can occur in more than one pair.
    for (std::size_t k = 0; 2 * k < half; ++k) {
        const std::size_t a = 5 + 2 * k;
        const std::size_t b = length - 1 - 2 * k;
        if (a < length) out.emplace_back(a, b);  // an exchange past the end is skipped
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view what, char symbol) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The scan goes from left to right without overlap, so 11111 becomes the symbol for 1111
        // followed by a 1.
        if (text.compare(i, what.size(), what) == 0) {
            out += symbol;
            i += what.size();
        } else {
            out += text[i++];
        }
    }
    text.swap(out);
}

}  // namespace

std::string EncodeLinkCode(std::int32_t number, std::string_view prefix, int position) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    const std::string numberText(digits, end);
    if (numberText.size() > 15) throw std::length_error("Encoder: Max limits exceeded");
    if (number < 0) throw std::invalid_argument("link code: negative number");
    if (position < 1 || position > kLinkCodeMaxPosition) throw std::invalid_argument("link code: position");
    for (char c : prefix) {
        if (!IsDigit(c)) throw std::invalid_argument("link code: prefix");
    }

    std::string work;
    work.reserve(prefix.size() + numberText.size());
    work.append(prefix);
    work += numberText;
    for (const auto& [a, b] : Exchanges(work.size())) std::swap(work[a], work[b]);

    const std::vector<std::string>& groups = Groups();
    // The order of the list matters: the four-digit groups come first, or 27 would break up 2782
    // before it could match. Inserted symbols are not digits, so later groups can't match across
    // them.
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (work.find(groups[k]) != std::string::npos) ReplaceAll(work, groups[k], kLinkCodeAlphabet[64 - k]);
    }

    std::string code;
    code.reserve(work.size() + 2);
    // This counts the digits of the number alone; the decoder needs it to tell where the prefix
    // ends.
    code += kLinkCodeAlphabet[numberText.size() - 1];
    for (std::size_t i = 0; i < work.size();) {
        if (!IsDigit(work[i])) {
            code += work[i++];
            continue;
        }
        const int d = work[i] - '0';
        // A pair is taken when it is at most 26: 25 becomes one symbol, while 31 gives a 3 and
        // leaves the 1 to pair with the next digit.
        if (i + 1 < work.size() && IsDigit(work[i + 1])) {
            const int pair = d * 10 + (work[i + 1] - '0');
            if (pair <= kPairLimit) {
                code += kLinkCodeAlphabet[pair];
                i += 2;
                continue;
            }
        }
        code += kLinkCodeAlphabet[d];
        ++i;
    }
    code += kLinkCodeAlphabet[position - 1];
    return code;
}

std::optional<LinkCodeParts> DecodeLinkCode(std::string_view code) {
    if (code.size() < 3) return std::nullopt;
    const auto& positions = Positions();
    const int lead = positions[static_cast<unsigned char>(code.front())];
    const int tail = positions[static_cast<unsigned char>(code.back())];
    if (lead < 0 || lead > 14 || tail < 0) return std::nullopt;

    const std::vector<std::string>& groups = Groups();
    std::string work;
    for (char c : code.substr(1, code.size() - 2)) {
        const int p = positions[static_cast<unsigned char>(c)];
        if (p < 0) return std::nullopt;
        if (p <= kPairLimit) {
            // Positions 0 to 9 give back one digit and 10 to 26 give back two, which undoes both
            // kinds of digit symbol.
            work += std::to_string(p);
        } else {
            work += groups[static_cast<std::size_t>(64 - p)];
        }
    }
    // The pairs depend on the length, so the body must be fully expanded to digits before the
    // exchanges are undone.
    const auto exchanges = Exchanges(work.size());
    for (auto it = exchanges.rbegin(); it != exchanges.rend(); ++it)
        std::swap(work[it->first], work[it->second]);

    const std::size_t numberLength = static_cast<std::size_t>(lead) + 1;
    if (work.size() < numberLength) return std::nullopt;
    LinkCodeParts parts;
    parts.prefix = work.substr(0, work.size() - numberLength);
    const std::string numberText = work.substr(work.size() - numberLength);
    // A number is written without leading zeros, so such a text can't come from the encoder; a
    // single 0 is accepted.
    if (numberText.size() > 1 && numberText[0] == '0') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), value);
    if (ec != std::errc() || end != numberText.data() + numberText.size() || value > INT32_MAX)
        return std::nullopt;
    parts.number = static_cast<std::int32_t>(value);
    parts.position = tail + 1;
    // Only a canonical code decodes: encoding the parts must give the code back.
    if (EncodeLinkCode(parts.number, parts.prefix, parts.position) != code) return std::nullopt;
    return parts;
}

}  // namespace missivant
