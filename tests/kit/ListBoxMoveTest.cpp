/*
 * Checks three small helpers with tables of cases: moving entries between two list boxes, finding
 * a menu item by its command, and naming a markup image. The move works on CListBoxItems values,
 * so no window is needed; List() builds them and Contents() reduces them to text and data for
 * comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ListBoxMove.h"
#include "kit/Markup.h"

namespace missivant {
namespace {

using Entry = CListBoxItems::Entry;

CListBoxItems List(std::vector<Entry> entries) {
    CListBoxItems list;
    list.entries = std::move(entries);
    return list;
}

// Entries without their selection, to compare contents.
std::vector<std::pair<std::string, std::intptr_t>> Contents(const CListBoxItems& list) {
    // With the selection left out, the tests don't fix whether a moved entry arrives selected.
    std::vector<std::pair<std::string, std::intptr_t>> out;
    for (const auto& e : list.entries) out.emplace_back(e.text, e.data);
    return out;
}

// Two entries are duplicates only if both text and data are equal, and the text is case-sensitive.
// Moving {"Anna", 1} into a list with {"Anna", 7} adds it at the end; if {"Anna", 1} is already
// there, it only leaves the source.
TEST(MoveListBoxItems, MovesSelectedOrAllEntriesWithoutDuplicates) {
    using C = std::vector<std::pair<std::string, std::intptr_t>>;
    struct Case {
        const char* name;
        std::vector<Entry> source;
        std::vector<Entry> target;
        bool all;
        C sourceAfter;
        C targetAfter;
    };
    const Case cases[] = {
        {"nothing selected and the all flag off changes nothing",
         {{"Anna", 1, false}, {"Ben", 2, false}},
         {{"Cleo", 3, false}},
         false,
         {{"Anna", 1}, {"Ben", 2}},
         {{"Cleo", 3}}},
        {"the selected entries move in their order",
         {{"Anna", 1, true}, {"Ben", 2, false}, {"Cleo", 3, true}},
         {},
         false,
         {{"Ben", 2}},
         {{"Anna", 1}, {"Cleo", 3}}},
        {"the all flag moves every entry",
         {{"Anna", 1, false}, {"Ben", 2, true}},
         {{"Dan", 4, false}},
         true,
         {},
         {{"Dan", 4}, {"Anna", 1}, {"Ben", 2}}},
        {"an entry already in the target leaves the source without a second copy",
         {{"Anna", 1, true}},
         {{"Anna", 1, false}},
         false,
         {},
         {{"Anna", 1}}},
        {"same text, other data does not stop the add",
         {{"Anna", 1, true}},
         {{"Anna", 7, false}, {"Anna", 8, false}},
         false,
         {},
         {{"Anna", 7}, {"Anna", 8}, {"Anna", 1}}},
        {"same data, other text does not stop the add",
         {{"Anna", 1, true}},
         {{"anna", 1, false}},
         false,
         {},
         {{"anna", 1}, {"Anna", 1}}},
        {"a later exact match is found past an earlier one with other data",
         {{"Anna", 1, true}},
         {{"Anna", 9, false}, {"Ben", 2, false}, {"Anna", 1, false}},
         false,
         {},
         {{"Anna", 9}, {"Ben", 2}, {"Anna", 1}}},
        {"an empty source with the all flag", {}, {{"Ben", 2, false}}, true, {}, {{"Ben", 2}}},
    };
    for (const Case& c : cases) {
        // Both lists are built anew from the constant case, since the move changes them.
        CListBoxItems source = List(c.source), target = List(c.target);
        // The result is true even when nothing was selected or the source was empty.
        EXPECT_TRUE(MoveListBoxItems(source, target, c.all)) << c.name;
        EXPECT_EQ(Contents(source), c.sourceAfter) << c.name;
        EXPECT_EQ(Contents(target), c.targetAfter) << c.name;
    }
}

// The position is a zero-based index, and -1 means not found, as for an empty menu. The 0 entry in
// the first case still counts, which puts 32773 at position 3; of two items with the same command,
// the earlier wins.
TEST(MenuCommands, FindsTheFirstItemWithTheCommand) {
    struct Case {
        std::vector<int> items;
        int command;
        int position;
    };
    const Case cases[] = {
        {{32771, 32772, 0, 32773}, 32773, 3},
        {{32771, 32772, 32771}, 32771, 0},
        {{32771, 32772}, 32999, -1},
        {{}, 32771, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMenuItemByCommand(c.items, c.command), c.position) << c.command;
}

TEST(Markup, ImageSourceIsTheRegisteredMemoryFile) {
    EXPECT_EQ(MarkupImageSource(1000), "memory:markup-image-1000.png");
}

}  // namespace
}  // namespace missivant
