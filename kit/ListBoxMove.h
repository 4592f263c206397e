// Moving entries between two list boxes, and finding a command in a menu, as
// logic over small interfaces, so the rules are tested without windows. The wx
// list boxes and menus reach them through kit/ui/ControlHelpers.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

// The entries of a list box: texts with item data, some of them selected.
class IListBoxItems {
public:
    virtual ~IListBoxItems() = default;
    virtual int GetCount() const = 0;
    virtual std::string GetText(int index) const = 0;
    virtual std::intptr_t GetItemData(int index) const = 0;
    virtual std::vector<int> GetSelectedIndexes() const = 0;
    // Adds an entry (where the list box puts it: at the end, or in order when sorted).
    virtual void Add(const std::string& text, std::intptr_t data) = 0;
    virtual void Delete(int index) = 0;
};

// Moves the selected entries of `source` (every entry with `all`) to `target`:
// each is added with its text and item data unless the target already holds an
// entry with the exact same text and the same item data; then every taken entry
// is deleted from the source, from the last to the first, whether it was added
// or already stood in the target. Always true.
bool MoveListBoxItems(IListBoxItems& source, IListBoxItems& target, bool all);

// An in-memory list box (tests, and lists that are filled before a window shows them).
class CListBoxItems final : public IListBoxItems {
public:
    struct Entry {
        std::string text;
        std::intptr_t data = 0;
        bool selected = false;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;

    int GetCount() const override { return static_cast<int>(entries.size()); }
    std::string GetText(int index) const override { return entries.at(index).text; }
    std::intptr_t GetItemData(int index) const override { return entries.at(index).data; }
    std::vector<int> GetSelectedIndexes() const override;
    void Add(const std::string& text, std::intptr_t data) override { entries.push_back({text, data, false}); }
    void Delete(int index) override { entries.erase(entries.begin() + index); }
};

// The position of the first menu item whose command id is `command`, given the
// command ids of the items in order; -1 when none.
int FindMenuItemByCommand(const std::vector<int>& itemCommands, int command);

}  // namespace missivant
