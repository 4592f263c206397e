// Type-ahead in a list of texts (a drop-down list of many rows): the row the letters
// typed so far lead to, compared without regard to the case of ASCII letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// The row whose text starts with `typed`, or -1 when none does. `current` is the
// selected row (-1 for none). One letter looks from the row after `current` on, so
// the same letter typed again goes to the next row with it; more letters look from
// `current` itself, so typing on keeps a row that still matches. The search wraps at
// the end. A run of one letter that no row starts with ("uu") counts as that letter
// typed again.
int TypeAheadRow(const std::vector<std::string>& rows, int current, std::string_view typed);

}  // namespace missivant
