/*
 * Keeps the folder tree as plain data and turns a selected item into calls on the navigator. Items
 * sit in items_ under ids handed out by Add, and map_ holds the kind and data for the same ids;
 * parent and child links are ids too, with parent 0 meaning the top level. Build creates the fixed
 * items and remembers four of them, under which the group, external-source and Outlook methods add
 * and remove items, so Build comes first. The menus, the view lookup and RunFolderSelection branch
 * on the kind.
 */
#include "shell/FolderTreeModel.h"

#include <algorithm>

#include "gateway/BoxViews.h"
#include "platform/UiServices.h"
#include "shell/ViewIds.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace texts = folder_tree_texts;

// The list gives 17 values, positions 0 to 16, the same range as the image numbers passed to Add
// in this file. Inserting an entry in the middle would shift the numbers written out in Build and
// ExternalSourceImage.
const int kFolderImageResources[kFolderImageCount] = {10007, 10008, 10016, 10003, 10004, 10001,
                                                      10005, 10006, 10045, 10047, 10046, 10048,
                                                      10049, 10048, 10044, 10034, 28002};

// Compares the driver id as text, so the match must be exact: "25" gives 9, which is entry 10047
// of the table above, and an id not listed here gives 13.
int ExternalSourceImage(const std::string& driverId) {
    if (driverId == "790" || driverId == "1046") return 10;
    if (driverId == "25") return 9;
    if (driverId == "27") return 12;
    return 13;
}

namespace {

// Kinds whose item data of an external source says "divided into sub-groups".
constexpr std::int32_t kSourceDivided = 0;
constexpr std::int32_t kSourceUndivided = 1;
// Stored with sub-group items; MenuForKind picks their menu by kind alone and does not read this
// value.
constexpr std::int32_t kSubgroupData = 2;

// Lets GetChildren return a reference that stays valid even when the id is unknown.
const std::vector<FolderItemId> kNoChildren;

}  // namespace

// Enters one item in three places that have to stay in step: items_, map_ and the child list of
// its parent, where it goes last. Ids count up from 1 and are not reused until the next Build,
// which leaves 0 free to mean "no item" or "top level".
FolderItemId CFolderTreeModel::Add(FolderItemId parent, const std::string& text, int kind, int image,
                                   std::int32_t itemData, int mapData) {
    const FolderItemId id = nextId_++;
    CFolderItem item;
    item.id = id;
    item.parent = parent;
    item.text = text;
    item.image = image;
    item.itemData = itemData;
    items_[id] = std::move(item);
    map_[id] = CFolderInfo{kind, mapData};
    ChildList(parent).push_back(id);
    return id;
}

// An unknown nonzero parent makes at() throw std::out_of_range, so callers check the parent before
// they add below it.
std::vector<FolderItemId>& CFolderTreeModel::ChildList(FolderItemId parent) {
    return parent == 0 ? topLevel_ : items_.at(parent).children;
}

// Starts over with id 1, so ids kept from before the call no longer name the same items. The fixed
// items come out as 1 for the home root, 2 to 10 for its children, 11 for the Outlook root and 12
// for the external root. The home root must be added first, because SetFolderCount looks below the
// first top-level item.
void CFolderTreeModel::Build() {
    items_.clear();
    map_.clear();
    topLevel_.clear();
    nextId_ = 1;
    selected_ = 0;
    root_ = Add(0, texts::kHome, folder_kind::kHome, 7, 0, 0);
    Add(root_, "Contacts", view_id::kContacts, 0, 0, 0);
    groups_ = Add(root_, texts::kGroups, view_id::kGroups, 1, 0, 0);
    Add(root_, "Templates", view_id::kTemplates, 2, 0, 0);
    Add(root_, "Lumi-cards", view_id::kRichMessages, 16, 0, 0);
    Add(root_, "Deleted Items", view_id::kDeletedItems, 3, 0, 0);
    Add(root_, kFolderNameDrafts, view_id::kDrafts, 4, 0, 0);
    Add(root_, kFolderNameInbox, view_id::kInbox, 5, 0, 0);
    Add(root_, kFolderNameOutbox, view_id::kOutbox, 6, 0, 0);
    Add(root_, "Sent Items", view_id::kSentItems, 7, 0, 0);
    outlook_ = Add(0, texts::kOutlookContacts, folder_kind::kOutlookRoot, 15, -1, 0);
    external_ = Add(0, texts::kExternalContacts, folder_kind::kExternalRoot, 8, 0, 0);
    items_[root_].bold = true;
    selected_ = root_;
}

const CFolderItem* CFolderTreeModel::GetItem(FolderItemId id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

// Returns the live child list, not a copy. DeleteFolderItem shortens that same list, so a caller
// that deletes while looping needs its own copy.
const std::vector<FolderItemId>& CFolderTreeModel::GetChildren(FolderItemId id) const {
    if (id == 0) return topLevel_;
    const CFolderItem* item = GetItem(id);
    return item == nullptr ? kNoChildren : item->children;
}

// Leaves info untouched when the id is unknown.
bool CFolderTreeModel::GetFolderInfo(FolderItemId id, CFolderInfo& info) const {
    const auto it = map_.find(id);
    if (it == map_.end()) return false;
    info = it->second;
    return true;
}

// Removes an item and everything below it, children first, from both maps. It does not unlink the
// id from its parent's child list; DeleteFolderItem does that before calling. A selection anywhere
// inside the removed branch ends as 0.
void CFolderTreeModel::Erase(FolderItemId id) {
    const auto it = items_.find(id);
    if (it == items_.end()) return;
    for (const FolderItemId child : std::vector<FolderItemId>(it->second.children)) Erase(child);
    map_.erase(id);
    if (selected_ == id) selected_ = 0;
    items_.erase(id);
}

bool CFolderTreeModel::DeleteFolderItem(FolderItemId id) {
    const CFolderItem* item = GetItem(id);
    if (item == nullptr) return false;
    // Looked up before the removal, since Erase drops the map entry and the answer would then be
    // false.
    const bool mapped = map_.count(id) == 1;
    auto& siblings = ChildList(item->parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    // A remembered id is cleared along with its item, so that AddGroupItem, AddOutlookFolders and
    // RemoveExternalSource see 0 and stop instead of looking up an item that is gone.
    if (id == groups_) groups_ = 0;
    if (id == outlook_) outlook_ = 0;
    if (id == external_) external_ = 0;
    if (id == root_) root_ = 0;
    Erase(id);
    return mapped;
}

// Changes the text and nothing else. The text also serves as a key: RunFolderSelection finds
// groups, external sources and sub-groups by it, so it has to match the name kept there.
bool CFolderTreeModel::SetItemText(FolderItemId id, const std::string& text) {
    const auto it = items_.find(id);
    if (it == items_.end()) return false;
    it->second.text = text;
    return true;
}

// The group's id is stored twice, as item data and as map data, so either lookup yields it.
// Returns 0 when the Groups folder is not in the tree.
FolderItemId CFolderTreeModel::AddGroupItem(const CGroupChoice& group) {
    if (groups_ == 0) return 0;
    const auto id = static_cast<int>(group.id);
    return Add(groups_, group.name, view_id::kContactsGroup, 1, id, id);
}

bool CFolderTreeModel::ClearGroups() {
    if (groups_ == 0) return false;
    bool ok = true;
    // Loops over a copy, because each deletion removes the child from the very list being read.
    for (const FolderItemId child : std::vector<FolderItemId>(items_.at(groups_).children))
        ok = DeleteFolderItem(child) && ok;
    return ok;
}

// The old groups go first, so a null store leaves an empty Groups folder and counts as success.
// When ListGroups fails, the groups it did deliver are still added and the failure is returned.
bool CFolderTreeModel::RebuildGroups(IContactGroupStore* store) {
    ClearGroups();
    if (store == nullptr) return true;
    std::vector<CGroupChoice> groups;
    const bool ok = store->ListGroups(groups);
    for (const auto& group : groups) AddGroupItem(group);
    return ok;
}

// Replaces the whole external branch instead of comparing old and new sources. The root and its
// items get new ids, and a selection inside the old branch is lost, so callers should use the
// returned root id.
FolderItemId CFolderTreeModel::RebuildExternalContacts(const std::vector<CExternalSourceItem>& sources) {
    if (external_ != 0) DeleteFolderItem(external_);
    external_ = Add(0, texts::kExternalContacts, folder_kind::kExternalRoot, 8, 0, 0);
    for (const auto& source : sources) {
        const FolderItemId item =
            Add(external_, source.name, folder_kind::kExternalSource, ExternalSourceImage(source.driverId),
                source.dividedIntoSubgroups ? kSourceDivided : kSourceUndivided, 0);
        // An undivided source gets no child items, whatever its sub-group list holds.
        if (!source.dividedIntoSubgroups) continue;
        for (const auto& subgroup : source.subgroups)
            Add(item, subgroup, folder_kind::kExternalSubgroup, 14, kSubgroupData, 0);
    }
    return external_;
}

bool CFolderTreeModel::RemoveExternalSource(const std::string& name) {
    if (external_ == 0) return false;
    // The loop reads the live list, which is all right because it returns right after the deletion
    // and never advances again. The name must match exactly.
    for (const FolderItemId child : items_.at(external_).children)
        if (items_.at(child).text == name) return DeleteFolderItem(child);
    return false;
}

// Adds to what is already there, so a reload needs RemoveOutlookFolders first or the folders
// appear twice. The Outlook root ends up selected, even for an empty list.
void CFolderTreeModel::AddOutlookFolders(const std::vector<COutlookFolderItem>& folders) {
    if (outlook_ == 0) return;
    for (const auto& folder : folders) {
        // Parents are looked up among the folders added so far, so a parent has to precede its
        // children in the list. With index 4 added first, a folder with parentIndex 4 lands below
        // it; a parentIndex of -1, or one not found yet, puts the folder directly under the
        // Outlook root.
        FolderItemId parent = folder.parentIndex >= 0 ? FindItemByData(outlook_, folder.parentIndex) : 0;
        if (parent == 0) parent = outlook_;
        Add(parent, folder.name, folder_kind::kOutlookFolder, 1, folder.index, folder.index);
    }
    selected_ = outlook_;
}

// Collects the ids first, because deleting inside the loop over map_ would remove entries from
// under it.
bool CFolderTreeModel::RemoveOutlookFolders() {
    std::vector<FolderItemId> folders;
    for (const auto& [id, info] : map_)
        if (info.kind == folder_kind::kOutlookFolder) folders.push_back(id);
    bool ok = true;
    for (const FolderItemId id : folders) {
        if (GetItem(id) == nullptr) continue;  // went with its parent folder
        ok = DeleteFolderItem(id) && ok;
    }
    return ok;
}

// Finds the item that stands for a view; name counts just for contact groups, compared without
// regard to case, and for external sources, compared exactly. Returns 0 when no item fits.
FolderItemId CFolderTreeModel::FindItemForView(int id, const std::string& name) const {
    const auto standsFor = [&](FolderItemId item) {
        const auto info = map_.find(item);
        if (info == map_.end()) return false;
        const int kind = info->second.kind;
        switch (id) {
            case view_id::kHomePage:
                return kind == folder_kind::kHome || kind == folder_kind::kExternalRoot ||
                       kind == folder_kind::kExternalSource || kind == folder_kind::kExternalSubgroup ||
                       kind == folder_kind::kOutlookRoot;
            case view_id::kContactsGroup:
                return kind == view_id::kContactsGroup && LowerCaseUtf8(items_.at(item).text) == LowerCaseUtf8(name);
            case view_id::kExternalSource:
                return kind == folder_kind::kExternalSource && items_.at(item).text == name;
            default:
                return kind == id;
        }
    };
    // The current selection wins if it fits. Several kinds stand for the home page, so without
    // this test, showing the page of an external source would move the selection to the home root.
    if (standsFor(selected_)) return selected_;
    if (id == view_id::kHomePage) return root_;
    for (const auto& [item, info] : map_)
        if (standsFor(item)) return item;
    return 0;
}

// Searches depth first below from and does not test from itself. A match in the first child's
// branch is returned before the second child is looked at.
FolderItemId CFolderTreeModel::FindItemByData(FolderItemId from, std::int32_t data) const {
    for (const FolderItemId child : GetChildren(from)) {
        if (items_.at(child).itemData == data) return child;
        if (const FolderItemId found = FindItemByData(child, data); found != 0) return found;
    }
    return 0;
}

// Looks through the direct children of the first top-level item, which after Build is the home
// root. The item becomes bold for a nonzero count and plain again at 0.
FolderItemId CFolderTreeModel::SetFolderCount(const std::string& folder, int count) {
    if (topLevel_.empty()) return 0;
    for (const FolderItemId child : items_.at(topLevel_.front()).children) {
        CFolderItem& item = items_.at(child);
        // Compares just the beginning of the label, so the folder is still found when an earlier
        // call has put more text after its name.
        if (item.text.compare(0, folder.size(), folder) != 0) continue;
        item.text = FormatFolderLabel(folder, count);
        item.bold = count != 0;
        return child;
    }
    return 0;
}

int CFolderTreeModel::GetSelectedKind() const {
    CFolderInfo info;
    return selected_ != 0 && GetFolderInfo(selected_, info) ? info.kind : 0;
}

// Answers -1 when nothing is selected. The Outlook root carries -1 as well, so GetSelectedKind is
// needed to tell the two apart.
std::int32_t CFolderTreeModel::GetSelectedItemData() const {
    CFolderInfo info;
    if (selected_ == 0 || !GetFolderInfo(selected_, info)) return -1;
    return items_.at(selected_).itemData;
}

CMenuDefinition CFolderTreeModel::GetMenu(FolderItemId id) const {
    CFolderInfo info;
    const CFolderItem* item = GetItem(id);
    if (item == nullptr || !GetFolderInfo(id, info)) return {};
    return MenuForKind(info.kind, item->itemData);
}

// View ids and folder kinds are cases of the same switch, so their values must differ from each
// other or it will not compile. A kind without a case, such as Drafts or the home root, gets an
// empty definition.
CMenuDefinition CFolderTreeModel::MenuForKind(int kind, std::int32_t itemData) {
    using namespace command_id;
    switch (kind) {
        case view_id::kInbox:
            return {menu_id::kInboxFolder,
                    {{kNewInboxRule, "Create new Incoming Message Rule..."},
                     {kManageInboxRules, "Manage Incoming Message Rules..."}}};
        case view_id::kDeletedItems:
            return {menu_id::kDeletedItemsFolder, {{kEmptyDeletedItems, "Empty \"Deleted Items\" Folder"}}};
        case view_id::kContacts:
            return {menu_id::kContactsFolder,
                    {{kNewContact, "New Contact..."},
                     {kFindFailedContacts, "Find Failed Contacts..."},
                     {kFindUnallocatedContacts, "Find Unallocated Contacts..."},
                     {kDeleteAllContacts, "Delete All Contacts..."}}};
        case view_id::kContactsGroup:
            return {menu_id::kGroupItem,
                    {{kGroupMessage, "Message to Group..."},
                     {kPersonalisedGroupMessage, "Personalized Message to Group..."},
                     {kNewGroup, "New Group..."},
                     {kEditTreeGroup, "Edit Group..."},
                     {kDeleteViewedGroup, "Delete Group"},
                     {kDeleteViewedGroupAndContacts, "Delete Group and Contacts"}}};
        case view_id::kGroups:
            return {menu_id::kGroupsFolder,
                    {{kNewGroup, "Add a Group..."}, {kSplitGroups, "Split Large Groups..."}}};
        case view_id::kTemplates:
            return {menu_id::kTemplatesFolder,
                    {{kStandardTemplate, "Standard Template..."},
                     {kPersonalisedTemplate, "Personalized Template..."}}};
        case folder_kind::kExternalRoot:
            return {menu_id::kExternalRoot,
                    {{kNewExternalLink, "Create a Link..."}, {kRefreshItem, "Refresh All Links"}}};
        case folder_kind::kExternalSource:
            // A divided source has its contacts in its sub-groups, so its menu leaves out
            // messaging and importing; those commands are in the sub-group menu instead. Any item
            // data other than 0 gives the full source menu.
            if (itemData == kSourceDivided)
                return {menu_id::kExternalDividedSource,
                        {{kItemProperties, "Properties..."},
                         {kRefreshItem, "Refresh"},
                         {kRemoveLink, "Remove Link"}}};
            return {menu_id::kExternalSource,
                    {{kMessageToExternalGroup, "Message to Group..."},
                     {kPersonalisedExternalMessage, "Personalized Message to Group..."},
                     {kItemProperties, "Properties..."},
                     {kRefreshItem, "Refresh"},
                     {kImportFolderContacts, "Import These Contacts..."},
                     {kRemoveLink, "Remove Link"}}};
        case folder_kind::kExternalSubgroup:
            return {menu_id::kExternalSubgroup,
                    {{kMessageToExternalGroup, "Message to Group..."},
                     {kPersonalisedExternalMessage, "Personalized Message to Group..."},
                     {kViewSubgroupContacts, "View Contacts in this Group..."},
                     {kImportFolderContacts, "Import These Contacts..."}}};
        case folder_kind::kOutlookRoot:
            return {menu_id::kOutlookRoot,
                    {{kLoadOutlookContacts, "Load Contact Folders"}, {kRefreshItem, "Refresh All Links"}}};
        case folder_kind::kOutlookFolder:
            return {menu_id::kOutlookFolder,
                    {{kMessageToExternalGroup, "Message to Group..."},
                     {kPersonalisedExternalMessage, "Personalized Message to Group..."},
                     {kItemProperties, "Properties..."},
                     {kRefreshItem, "Refresh"},
                     {kImportFolderContacts, "Import These Contacts..."}}};
        case view_id::kRichMessages:
            return {menu_id::kRichMessagesFolder, {{kNewRichMessage, "Create a New Lumi-card..."}}};
        default:
            return {};
    }
}

namespace {

// Switches to a list view, fills it the first time while a profile is open, and
// shows its count.
void ShowListView(IFolderNavigator& nav, int id, const std::string& name = {}) {
    nav.SwitchAppView(id, name);
    // Without an open profile the view is still switched and its count shown, but not filled; a
    // later selection tries the load again as long as the view reports itself not loaded.
    if (!nav.IsViewLoaded(id, name) && nav.IsProfileOpen()) nav.LoadView(id, name);
    nav.ShowItemCount();
}

}  // namespace

// Carries out the selection of a tree item through the navigator. Names and indexes are checked
// against the navigator's current lists, since the tree may be older than they are.
void RunFolderSelection(const CFolderItem& item, const CFolderInfo& info, IFolderNavigator& nav) {
    // Turned on for each selection because the Lumi-cards case below turns it off; leaving that
    // folder brings the line back.
    nav.ShowStatusLine(true);
    switch (info.kind) {
        case folder_kind::kHome:
            nav.ShowHomePage();
            break;
        case view_id::kInbox:
        case view_id::kOutbox:
        case view_id::kSentItems:
        case view_id::kDrafts:
        case view_id::kDeletedItems:
            ShowListView(nav, info.kind);
            nav.SwitchContentView(content_id::kMessage);
            break;
        case view_id::kContacts:
        case view_id::kPurgedContacts:
        case view_id::kGroups:
        case view_id::kTemplates:
            ShowListView(nav, info.kind);
            break;
        case view_id::kContactsGroup: {
            std::string name;
            // The view is opened with the name the lookup fills in, not with the tree's text. If
            // the group is not found, the current view stays.
            if (nav.FindGroupByName(item.text, name)) ShowListView(nav, view_id::kContactsGroup, name);
            break;
        }
        case folder_kind::kExternalRoot:
            nav.SwitchAppView(view_id::kHomePage, {});
            nav.ShowResourcePage("XDBROOT.HTM", folder_kind::kExternalRoot);
            nav.ClearStatusMessage();
            break;
        case folder_kind::kExternalSource: {
            const auto sources = nav.GetExternalSources();
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if (sources[i].name != item.text) continue;
                if (sources[i].dividedIntoSubgroups) {
                    // Its contacts are its sub-groups': the page says so.
                    nav.SwitchAppView(view_id::kHomePage, {});
                    // The position in the list just fetched identifies the source, so the index is
                    // used at once and not kept.
                    nav.ShowExternalSourcePage(static_cast<int>(i));
                    nav.ClearStatusMessage();
                } else {
                    ShowListView(nav, view_id::kExternalSource, sources[i].name);
                }
                break;
            }
            break;
        }
        case folder_kind::kExternalSubgroup: {
            const auto sources = nav.GetExternalSources();
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if (!sources[i].dividedIntoSubgroups) continue;
                const auto& subgroups = sources[i].subgroups;
                const auto found = std::find(subgroups.begin(), subgroups.end(), item.text);
                if (found == subgroups.end()) continue;
                nav.ShowExternalSubgroupContacts(static_cast<int>(i),
                                                 static_cast<int>(found - subgroups.begin()));
                // Returns instead of breaking, because a break would leave just the loop and go on
                // to the question below.
                return;
            }
            // Reached when no divided source lists this sub-group any more, which means the tree
            // no longer agrees with the sources; the user decides whether to refresh the link.
            if (MessageBoxes().AskYesNo(texts::kLinkChanged) == BoxAnswer::Yes) nav.RefreshSelectedLink();
            break;
        }
        case folder_kind::kOutlookRoot:
            nav.SwitchAppView(view_id::kHomePage, {});
            nav.ShowResourcePage("OUTLOOKROOT.HTM", folder_kind::kOutlookRoot);
            nav.ClearStatusMessage();
            break;
        case folder_kind::kOutlookFolder:
            for (const auto& folder : nav.GetOutlookFolders()) {
                // Matches by the index stored when the folder was added, so two folders with the
                // same name are kept apart.
                if (folder.index != info.data) continue;
                // The view's name is the entry id when there is one, and the folder name
                // otherwise.
                ShowListView(nav, view_id::kOutlookFolder,
                             folder.entryId.empty() ? folder.name : folder.entryId);
                break;
            }
            break;
        case view_id::kRichMessages:
            // Undoes the call at the top of the function before the view is switched.
            nav.ShowStatusLine(false);
            ShowListView(nav, view_id::kRichMessages);
            nav.SwitchContentView(content_id::kRichMessageContent);
            break;
        default:
            break;
    }
}

}  // namespace missivant
