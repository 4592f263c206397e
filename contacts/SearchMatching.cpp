/*
 * Decides whether a field text satisfies a search value under an operator. The CSearchMatcher
 * constructor does the work that depends on the value alone: it sorts the operator into a kind,
 * folds the value's case or reads its number. Match then treats just the field, which suits a pass
 * over many fields, while MatchValue builds a matcher for a single comparison. Match is const but
 * writes the scratch buffer folded_, so concurrent threads each need their own matcher.
 */
#include "contacts/SearchMatching.h"

#include <limits>

#include "contacts/SearchFilter.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool FoldsCase(int valueKind) {
    return valueKind == search::kKindText || valueKind == search::kKindTextOrNumber ||
           valueKind == search::kKindListText;
}

// Lower-cases `text` into `out` (ASCII fast path; other text through LowerCaseUtf8).
void FoldInto(std::string_view text, std::string& out) {
    // The cast matters where char is signed: a byte of a multi-byte UTF-8 character would be
    // negative there and fail the test against 0x80.
    bool ascii = true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        out = LowerCaseUtf8(text);
        return;
    }
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

}  // namespace

std::int64_t ParseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number, which reaches the minimum without overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (saturated) continue;
        // Tests before multiplying, since signed overflow is undefined. With value
        // -922337203685477580, digit 8 passes and gives exactly kMin. For digit 9 the division
        // truncates to -922337203685477579, value lies below it, and the number saturates.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative) return saturated ? kMin : value;
    // kMin has no positive counterpart in 64 bits, so negating it would overflow; the largest
    // value stands in.
    if (saturated || value == kMin) return std::numeric_limits<std::int64_t>::max();
    return -value;
}

bool MatchValue(int valueKind, int op, std::string value, std::string field, bool caseSensitive) {
    return CSearchMatcher(valueKind, op, value, caseSensitive).Match(field);
}

CSearchMatcher::CSearchMatcher(int valueKind, int op, std::string_view value, bool caseSensitive) : op_(op) {
    switch (op) {
        case search::kOpContains:
            kind_ = Kind::kContains;
            break;
        case search::kOpBeginsWith:
            kind_ = Kind::kBegins;
            break;
        case search::kOpEndsWith:
            kind_ = Kind::kEnds;
            break;
        case search::kOpEqual:
        case search::kOpNotEqual:
        case search::kOpLess:
        case search::kOpGreater:
            kind_ = Kind::kNumber;
            break;
        case search::kOpExactly:
            kind_ = Kind::kExact;
            break;
        default:
            kind_ = Kind::kNever;
            break;
    }
    // Kinds outside FoldsCase, such as kKindMobile, compare bytes as they are, whatever
    // caseSensitive says.
    fold_ = !caseSensitive && FoldsCase(valueKind);
    if (fold_ &&
        (kind_ == Kind::kContains || kind_ == Kind::kBegins || kind_ == Kind::kEnds || kind_ == Kind::kExact))
        FoldInto(value, value_);
    else
        value_.assign(value);
    if (kind_ == Kind::kNumber) number_ = ParseLeadingNumber(value);
}

bool CSearchMatcher::MatchText(std::string_view field) const {
    const std::string_view value(value_);
    switch (kind_) {
        case Kind::kContains:
            return field.find(value) != std::string_view::npos;
        case Kind::kBegins:
            return value.size() <= field.size() && field.compare(0, value.size(), value) == 0;
        case Kind::kEnds:
            // The length test must come first: the subtraction is unsigned and would wrap for a
            // value longer than the field, and compare would then throw.
            return value.size() <= field.size() &&
                   field.compare(field.size() - value.size(), value.size(), value) == 0;
        case Kind::kExact:
            return field == value;
        default:
            return false;
    }
}

bool CSearchMatcher::Match(std::string_view field) const {
    switch (kind_) {
        case Kind::kNever:
            return false;
        case Kind::kNumber: {
            // A field without leading digits reads as 0, so "abc" equals a value of "0" and is
            // less than "5".
            const std::int64_t n = ParseLeadingNumber(field);
            switch (op_) {
                case search::kOpEqual:
                    return n == number_;
                case search::kOpNotEqual:
                    return n != number_;
                case search::kOpLess:
                    return n < number_;
                default:
                    return n > number_;
            }
        }
        default:
            break;
    }
    // An empty value matches any field for contains, begins and ends, so folding is skipped. Under
    // kExact it must match just an empty field.
    if (value_.empty() && kind_ != Kind::kExact) return true;
    if (!fold_) return MatchText(field);
    FoldInto(field, folded_);
    return MatchText(folded_);
}

}  // namespace missivant
