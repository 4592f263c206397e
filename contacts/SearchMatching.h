// The one comparison of the Find and Manage search: a field text against the search
// value under an operator, with letter case folded for text kinds unless the search
// is case-sensitive, and numbers read as the C run time's atol reads them, in 64
// bits on every platform. Every comparison stays inside the field text. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

// The leading decimal number of `text` as atol reads it: leading white space, an
// optional sign, digits up to the first other character; 0 when there are none.
// Values beyond 64 bits stop at the nearest limit.
std::int64_t ParseLeadingNumber(std::string_view text);

// Whether `field` matches `value` under `op` for a value of `valueKind`. Operators
// 1-3 compare texts (contains, begins with, ends with; an empty value matches every
// field, a value longer than the field never begins or ends it), 4-7 compare the
// leading numbers (equal, not equal, field less, field greater), 11 compares bytes;
// 8, 9, 12 and every other code never match. Texts of kinds 1, 5 and 6 are
// lower-cased first unless `caseSensitive`.
bool MatchValue(int valueKind, int op, std::string value, std::string field, bool caseSensitive);

// The same comparison with the value prepared once, for a pass over many fields.
class CSearchMatcher {
public:
    CSearchMatcher(int valueKind, int op, std::string_view value, bool caseSensitive);
    bool Match(std::string_view field) const;
    // Whether the operator can ever match (8, 9, 12 and unknown codes cannot).
    bool CanMatch() const { return kind_ != Kind::kNever; }

private:
    enum class Kind { kNever, kContains, kBegins, kEnds, kNumber, kExact };
    bool MatchText(std::string_view field) const;

    Kind kind_ = Kind::kNever;
    int op_ = 0;
    bool fold_ = false;
    std::string value_;
    std::int64_t number_ = 0;
    mutable std::string folded_;
};

}  // namespace missivant
