/*
 * Moves entries between list boxes by index and looks up menu commands. MoveListBoxItems works in
 * two phases, adding to the target first and deleting from the source afterwards, so the collected
 * indexes stay valid while texts and data are read.
 */
#include "kit/ListBoxMove.h"

#include <algorithm>

namespace missivant {

std::vector<int> CListBoxItems::GetSelectedIndexes() const {
    std::vector<int> selected;
    for (int i = 0; i < GetCount(); ++i)
        if (entries[i].selected) selected.push_back(i);
    return selected;
}

namespace {

bool TargetHolds(const IListBoxItems& target, const std::string& text, std::intptr_t data) {
    for (int i = 0; i < target.GetCount(); ++i)
        if (target.GetText(i) == text && target.GetItemData(i) == data) return true;
    return false;
}

}  // namespace

bool MoveListBoxItems(IListBoxItems& source, IListBoxItems& target, bool all) {
    std::vector<int> taken;
    if (all) {
        for (int i = 0; i < source.GetCount(); ++i) taken.push_back(i);
    } else {
        taken = source.GetSelectedIndexes();
    }
    // std::unique drops only adjacent repeats, so the sort must come first; a repeated index would
    // delete a second entry.
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    for (const int index : taken) {
        const std::string text = source.GetText(index);
        const std::intptr_t data = source.GetItemData(index);
        // Entries added earlier in this loop count too: two identical source entries arrive as
        // one.
        if (!TargetHolds(target, text, data)) target.Add(text, data);
    }
    // With 1 and 3 taken, deleting 1 first would shift entry 3 to index 2.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) source.Delete(*it);
    return true;
}

int FindMenuItemByCommand(const std::vector<int>& itemCommands, int command) {
    const auto it = std::find(itemCommands.begin(), itemCommands.end(), command);
    return it == itemCommands.end() ? -1 : static_cast<int>(it - itemCommands.begin());
}

}  // namespace missivant
