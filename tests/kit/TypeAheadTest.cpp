// Type-ahead in a long drop-down list: the row each typed prefix leads to.
#include <gtest/gtest.h>

#include "kit/TypeAhead.h"

namespace missivant::test {
namespace {

TEST(TypeAhead, TypedLettersLeadToTheirRow) {
    const std::vector<std::string> rows = {"Select a country", "Uganda", "Ukraine", "United Kingdom",
                                           "United States", "Uruguay", "Vanuatu"};
    const struct {
        int current;
        const char* typed;
        int row;
    } cases[] = {
        {0, "u", 1},                 // the first row with the letter
        {1, "u", 2},                 // the same letter again: the next one
        {5, "u", 1},                 // ... wrapping at the end
        {-1, "U", 1},                // no row selected; the case does not count
        {1, "un", 3},                // more letters: the first row they start
        {3, "uni", 3},               // the row still matches: it stays
        {3, "united s", 4},
        {2, "uu", 3},                // one letter twice, which no row starts: the next row with it
        {0, "ux", -1},               // nothing starts so
        {0, "z", -1},
        {6, "v", 6},                 // the only row with the letter is the selected one
    };
    for (const auto& c : cases) EXPECT_EQ(TypeAheadRow(rows, c.current, c.typed), c.row) << c.current << " " << c.typed;
    EXPECT_EQ(TypeAheadRow({}, -1, "u"), -1);
    EXPECT_EQ(TypeAheadRow(rows, 0, ""), -1);
}

}  // namespace
}  // namespace missivant::test
