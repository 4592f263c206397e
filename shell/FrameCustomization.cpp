/*
 * Turns the command table into the choices of the Customize dialog and keeps the user's picks in
 * the settings as comma-separated ids. IsCustomizable is the shared gate: the categories, the
 * loaded quick-access list and Add all pass ids through it, so a command that fails it cannot
 * enter by any of these ways. Saving writes the ids unchecked, and loading does the filtering. The
 * editing functions work on the caller's vector and store nothing until SaveQuickAccess is called.
 */
#include "shell/FrameCustomization.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "res/Commands.h"
#include "shell/CommandTable.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// The ids of a "," separated list; `keep` decides which stay.
std::vector<int> ParseIds(const std::string& text, const std::function<bool(int)>& keep) {
    std::vector<int> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no further comma find gives npos, which min cuts to the text's length; `start` then
        // becomes length + 1 and ends the loop.
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, end - start);
        char* rest = nullptr;
        const long id = std::strtol(part.c_str(), &rest, 10);
        // `*rest` must be the terminator, so a part with trailing characters such as "12a" is
        // dropped whole. If `keep` accepts 5 and 7, "5,,x,7,5" gives 5, 7: the first occurrence
        // sets the place.
        if (!part.empty() && rest != nullptr && *rest == '\0' && keep(static_cast<int>(id)) &&
            std::find(ids.begin(), ids.end(), static_cast<int>(id)) == ids.end())
            ids.push_back(static_cast<int>(id));
        start = end + 1;
    }
    return ids;
}

// A template so that the ordered vector and the set share it; {3, 8} gives "3,8" and an empty
// container gives an empty text.
template <class Ids>
std::string JoinIds(const Ids& ids) {
    std::string text;
    for (const int id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

bool IsCustomizable(int id) {
    // The checks run left to right, so `info` is tested for null before its route is read.
    const CommandInfo* info = CCommandTable::Get().Find(id);
    return info != nullptr && info->route != CommandRoute::Placeholder && info->route != CommandRoute::None &&
           !CCommandTable::PlainCaption(id).empty();
}

void CollectMenu(const std::vector<MenuItem>& items, std::vector<int>& commands) {
    for (const MenuItem& item : items) {
        // An item with a submenu adds its children in its place and is not listed itself. The list
        // is shared through the recursion, so a command found in two submenus stays at its first
        // position.
        if (!item.submenu.empty())
            CollectMenu(item.items, commands);
        else if (!item.IsSeparator() && IsCustomizable(item.id) &&
                 std::find(commands.begin(), commands.end(), item.id) == commands.end())
            commands.push_back(item.id);
    }
}

// A menu title as a category name: no mnemonic.
std::string CategoryName(const std::string& title) {
    std::string name;
    for (const char c : title)
        if (c != '&') name += c;
    return name;
}

}  // namespace

std::vector<CommandCategory> CFrameCustomization::Categories() {
    std::vector<CommandCategory> categories;
    // If the table has no such menu, this category is left out and "All Commands" is the only one.
    if (const MenuDef* menu = CCommandTable::Get().FindMenu(res::IDR_MAINFRAME)) {
        CommandCategory file{CategoryName(menu->title), {}};
        CollectMenu(menu->items, file.commands);
        categories.push_back(std::move(file));
    }
    CommandCategory all{kAllCommands, {}};
    for (const CommandInfo& info : CCommandTable::Get().Commands())
        if (IsCustomizable(info.id)) all.commands.push_back(info.id);
    // Being stable, the sort leaves commands with equal captions in table order.
    std::stable_sort(all.commands.begin(), all.commands.end(), [](int a, int b) {
        return CCommandTable::PlainCaption(a) < CCommandTable::PlainCaption(b);
    });
    categories.push_back(std::move(all));
    return categories;
}

std::vector<int> CFrameCustomization::DefaultQuickAccess() {
    return {res::ID_NEW_SMS_MESSAGE, res::ID_REMIND_ME};
}

std::vector<int> CFrameCustomization::LoadQuickAccess(const CSettingsFile& settings) {
    // The test is for the key, not for content: a key present with an empty value loads as an
    // empty bar instead of the default.
    if (!settings.HasValue(CFrameCustomization::kQuickAccessKey)) return DefaultQuickAccess();
    return ParseIds(settings.GetValue(CFrameCustomization::kQuickAccessKey), IsCustomizable);
}

void CFrameCustomization::SaveQuickAccess(CSettingsFile& settings, const std::vector<int>& commands) {
    settings.SetValue(CFrameCustomization::kQuickAccessKey, JoinIds(commands));
}

std::set<int> CFrameCustomization::LoadHiddenPanes(const CSettingsFile& settings) {
    // Negative ids are dropped here; no check is made that a field exists.
    const std::vector<int> ids =
        ParseIds(settings.GetValue(CFrameCustomization::kHiddenPanesKey), [](int field) { return field >= 0; });
    return std::set<int>(ids.begin(), ids.end());
}

void CFrameCustomization::SaveHiddenPanes(CSettingsFile& settings, const std::set<int>& fields) {
    settings.SetValue(CFrameCustomization::kHiddenPanesKey, JoinIds(fields));
}

bool CFrameCustomization::Add(std::vector<int>& commands, int command) {
    if (!IsCustomizable(command) || std::find(commands.begin(), commands.end(), command) != commands.end())
        return false;
    commands.push_back(command);
    return true;
}

bool CFrameCustomization::Remove(std::vector<int>& commands, std::size_t index) {
    if (index >= commands.size()) return false;
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool CFrameCustomization::Move(std::vector<int>& commands, std::size_t index, bool up) {
    // The bounds check comes first, so `index + 1` cannot wrap. With three commands, index 2
    // cannot move down, and moving it up swaps entries 2 and 1.
    if (index >= commands.size() || (up && index == 0) || (!up && index + 1 >= commands.size())) return false;
    std::swap(commands[index], commands[up ? index - 1 : index + 1]);
    return true;
}

}  // namespace missivant
