// Filling list views, check lists and combo boxes with the groups of the open
// profile. The windows hand in an IGroupItemSink over their control (the wx
// adapters are in contacts/ui/GroupItemSinks.h); the rules live here.
#pragma once

#include <cstdint>
#include <string>

namespace missivant {

class CGroupEntry;
class CGroupsManager;

class IGroupItemSink {
public:
    virtual ~IGroupItemSink() = default;
    // Empties the control.
    virtual void Clear() = 0;
    // Adds an item at the end with its text, the group id as item data and its check
    // state (ignored by controls without check boxes); false when the item data could
    // not be set.
    virtual bool AddItem(const std::string& text, std::uint32_t groupId, bool checked) = 0;
    // Selects the item at `index`; -1 selects none.
    virtual void Select(int index) = 0;
};

// Every live group of groups.dat in file order, its box ticked when the contact (id
// above 1) is a member or the group is `groupId`. False when an item's data could
// not be set (the filling stops there).
bool FillGroupListView(CGroupsManager& groups, IGroupItemSink& sink, std::uint32_t contactId,
                       std::uint32_t groupId);
// Every live group, each with the given check state.
bool FillGroupCheckList(CGroupsManager& groups, IGroupItemSink& sink, bool checked);
bool AddGroupToCheckList(IGroupItemSink& sink, const CGroupEntry& group, bool checked);
// Every live group; the item of `groupId` selected, none when it is not among them.
bool FillGroupCombo(CGroupsManager& groups, IGroupItemSink& sink, std::uint32_t groupId);

}  // namespace missivant
