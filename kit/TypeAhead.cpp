/*
 * Finds the row that typed letters lead to by a wrapping, case-folding prefix search. TypeAheadRow
 * picks the start row and may search twice: for the whole text, then for its first letter.
 */
#include "kit/TypeAhead.h"

#include <algorithm>

namespace missivant {

namespace {

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    return true;
}

int Find(const std::vector<std::string>& rows, int from, std::string_view prefix) {
    const int count = static_cast<int>(rows.size());
    for (int step = 0; step < count; ++step) {
        // The modulo wraps the search: with 3 rows and from 3, step 0 gives row 0.
        const int row = ((from + step) % count + count) % count;
        if (StartsWith(rows[static_cast<std::size_t>(row)], prefix)) return row;
    }
    return -1;
}

}  // namespace

int TypeAheadRow(const std::vector<std::string>& rows, int current, std::string_view typed) {
    if (typed.empty() || rows.empty()) return -1;
    if (current < -1 || current >= static_cast<int>(rows.size())) current = -1;
    if (typed.size() > 1) {
        const int row = Find(rows, std::max(current, 0), typed);
        if (row >= 0) return row;
        // With row 1 selected and "uu" matching nothing, the search becomes "u" from row 2.
        const bool oneLetter = std::all_of(typed.begin(), typed.end(), [&](char c) { return Fold(c) == Fold(typed[0]); });
        if (!oneLetter) return -1;
        typed = typed.substr(0, 1);
    }
    // With no selection, current is -1 and the search starts at row 0.
    return Find(rows, current + 1, typed);
}

}  // namespace missivant
