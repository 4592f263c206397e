/*
 * Finds the program's own texts by id with a binary search over a constant table, whose rows are
 * included from a separate list and whose order is checked at compile time.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <iterator>

namespace missivant::res {
namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
#include "res/strings.inc"
};

constexpr bool IsSorted() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id) return false;
    return true;
}
static_assert(IsSorted(), "res/strings.inc must be sorted by id, without duplicates");

}  // namespace

std::string_view BuiltinString(int id) {
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int key) { return e.id < key; });
    // The search stops at the first id not below the wanted one, so a gap in the ids needs this
    // equality test.
    return it != std::end(kStrings) && it->id == id ? it->text : std::string_view{};
}

}  // namespace missivant::res
