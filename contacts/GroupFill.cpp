/*
 * Fills a list, check list or combo box through a sink, so the same rules serve each kind of
 * control. Every filler clears the sink, walks the undeleted groups in file order and stops at the
 * first item that is refused, leaving the earlier ones in place.
 */
#include "contacts/GroupFill.h"

#include <vector>

#include "contacts/GroupsManager.h"

namespace missivant {

namespace {

std::vector<CGroupEntry> LiveGroupsInFileOrder(CGroupsManager& groups) {
    std::vector<CGroupEntry> records;
    groups.ReadGroupRecords(records);
    std::vector<CGroupEntry> live;
    for (const CGroupEntry& group : records)
        if (!group.IsDeleted()) live.push_back(group);
    return live;
}

}  // namespace

bool FillGroupListView(CGroupsManager& groups, IGroupItemSink& sink, std::uint32_t contactId,
                       std::uint32_t groupId) {
    sink.Clear();
    // When false, the membership lookups are skipped: contact 0 or 1 together with group 0 ticks
    // nothing.
    const bool tick = contactId > 1 || groupId != 0;
    for (const CGroupEntry& group : LiveGroupsInFileOrder(groups)) {
        const std::uint32_t id = group.GetGroupID();
        // The id comparison comes first, so the given group is ticked without a lookup, member or
        // not.
        const bool checked = tick && (id == groupId || groups.IsContactInGroup(id, contactId));
        if (!sink.AddItem(group.GetName(), id, checked)) return false;
    }
    return true;
}

bool FillGroupCheckList(CGroupsManager& groups, IGroupItemSink& sink, bool checked) {
    sink.Clear();
    for (const CGroupEntry& group : LiveGroupsInFileOrder(groups))
        if (!AddGroupToCheckList(sink, group, checked)) return false;
    return true;
}

// Does not clear the sink, so it can also append a single group to a filled list.
bool AddGroupToCheckList(IGroupItemSink& sink, const CGroupEntry& group, bool checked) {
    return sink.AddItem(group.GetName(), group.GetGroupID(), checked);
}

bool FillGroupCombo(CGroupsManager& groups, IGroupItemSink& sink, std::uint32_t groupId) {
    sink.Clear();
    // The index follows the items added since Clear. With ids 4, 9 and 12, group 9 selects 1 and
    // group 5 leaves -1.
    int selected = -1;
    int index = 0;
    for (const CGroupEntry& group : LiveGroupsInFileOrder(groups)) {
        if (!sink.AddItem(group.GetName(), group.GetGroupID(), false)) return false;
        if (group.GetGroupID() == groupId && selected < 0) selected = index;
        ++index;
    }
    sink.Select(selected);
    return true;
}

}  // namespace missivant
