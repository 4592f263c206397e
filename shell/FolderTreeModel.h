// CFolderTreeModel: the items of the navigation pane's folder tree without the
// window: their texts, order, kinds, images, item data and folder map, the
// piecewise rebuilds (groups, external sources, Outlook folders), the folder
// counts, the context menu of each kind and the ignore-selection flag. The pane
// (shell/ui/ShortcutPaneMail.h) mirrors it into its tree control. The selection
// rules by kind (RunFolderSelection) act through IFolderNavigator. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gateway/ContactGroupStore.h"

namespace missivant {

// An item handle of the model; 0 is no item.
using FolderItemId = int;

// The folder map's entry of an item: its kind and its data (group id or Outlook
// folder index where one applies, else 0).
struct CFolderInfo {
    int kind = 0;
    int data = 0;
    bool operator==(const CFolderInfo&) const = default;
};

struct CFolderItem {
    FolderItemId id = 0;
    FolderItemId parent = 0;  // 0: top level
    std::string text;
    int image = 0;
    std::int32_t itemData = 0;  // the tree control's own per-item value
    bool bold = false;
    std::vector<FolderItemId> children;
};

// An external contact source as the tree shows it.
struct CExternalSourceItem {
    std::string name;
    std::string driverId;  // the ODBC driver id: picks the icon
    bool dividedIntoSubgroups = false;
    std::vector<std::string> subgroups;  // reference texts of its sub-groups
};

// An Outlook contact folder as the tree shows it.
struct COutlookFolderItem {
    std::string name;
    int index = 0;
    int parentIndex = -1;  // the index of its parent folder; -1: none
    std::string entryId{};  // names its view (folders of two stores may share a name)
};

// One entry of a context menu; id 0 is a separator.
struct CMenuEntry {
    int id = 0;
    std::string text;
    bool enabled = true;
    bool operator==(const CMenuEntry&) const = default;
};

struct CMenuDefinition {
    int menuId = 0;  // 0: no menu
    std::vector<CMenuEntry> entries;
};

// The pane item's caption and the tree's fixed texts.
namespace folder_tree_texts {
inline constexpr char kPaneCaption[] = "My Text Missivant";
inline constexpr char kHome[] = "Missivant Home";
inline constexpr char kGroups[] = "Groups";
inline constexpr char kOutlookContacts[] = "Contact Folders";
inline constexpr char kExternalContacts[] = "External Contacts";
inline constexpr char kInternalError[] = "Internal application error. Please contact support.";
inline constexpr char kLinkChanged[] =
    "The underlying data source has changed. This link needs to be refreshed.\n\nRefresh Now?";
}  // namespace folder_tree_texts

// Number of images of the tree's image list, and their resource ids in order.
inline constexpr int kFolderImageCount = 17;
extern const int kFolderImageResources[kFolderImageCount];

// The image of an external source by its ODBC driver id.
int ExternalSourceImage(const std::string& driverId);

class CFolderTreeModel {
public:
    // The root with its nine folders, then "Contact Folders" and "External
    // Contacts"; the root bold and selected. Any previous items are dropped.
    void Build();

    const CFolderItem* GetItem(FolderItemId id) const;
    const std::vector<FolderItemId>& GetTopLevel() const { return topLevel_; }
    const std::vector<FolderItemId>& GetChildren(FolderItemId id) const;
    FolderItemId GetRoot() const { return root_; }
    FolderItemId GetGroupsRoot() const { return groups_; }
    FolderItemId GetOutlookRoot() const { return outlook_; }
    FolderItemId GetExternalRoot() const { return external_; }
    // The folder map's entry of `id`; false when the item is not in the map.
    bool GetFolderInfo(FolderItemId id, CFolderInfo& info) const;
    // Drops the map entry only (the item stays in the tree).
    bool RemoveFromMap(FolderItemId id) { return map_.erase(id) == 1; }

    // Groups.
    FolderItemId AddGroupItem(const CGroupChoice& group);
    // Deletes every item under "Groups" and its map entry; true when each went.
    bool ClearGroups();
    // ClearGroups, then one item per group of the store (in its order); the result
    // is the store's (false when not all groups could be read; those read are shown).
    bool RebuildGroups(IContactGroupStore* store);

    // External sources: the branch is deleted and made again at the end of the top
    // level; returns the new branch item.
    FolderItemId RebuildExternalContacts(const std::vector<CExternalSourceItem>& sources);
    // Removes one external source item (by its text); true when one went.
    bool RemoveExternalSource(const std::string& name);

    // Outlook folders: each under the item whose item data is its parent index, else
    // under the Outlook branch.
    void AddOutlookFolders(const std::vector<COutlookFolderItem>& folders);
    // Deletes every item of kind 17; true when every map removal succeeded.
    bool RemoveOutlookFolders();
    // Depth-first search below `from` for an item whose item data is `data`.
    FolderItemId FindItemByData(FolderItemId from, std::int32_t data) const;
    // The item that stands for list view `id` (with the group or source `name` of the
    // named views): the selection when it does (the home page stands for the root and
    // the branch pages), else the first item that does, the root for the home page;
    // 0 when no item stands for it.
    FolderItemId FindItemForView(int id, const std::string& name) const;

    // Removes the item, its sub-items and their map entries; true when it existed.
    bool DeleteFolderItem(FolderItemId id);
    bool SetItemText(FolderItemId id, const std::string& text);
    // The first child of the root whose text starts with `folder` gets the count's
    // label ("name (n)", bold) or the bare name (count 0, not bold). Returns that
    // item; 0 when none matches.
    FolderItemId SetFolderCount(const std::string& folder, int count);

    // Selection.
    void Select(FolderItemId id) { selected_ = GetItem(id) != nullptr ? id : 0; }
    FolderItemId GetSelection() const { return selected_; }
    // The kind of the selection; 0 when none or not mapped.
    int GetSelectedKind() const;
    // Item data of the selection: -1 when nothing is selected or it is not mapped.
    std::int32_t GetSelectedItemData() const;
    void SetIgnoreSelection(bool ignore) { ignoreSelection_ = ignore; }
    bool IsIgnoringSelection() const { return ignoreSelection_; }

    // The context menu of an item by its kind (menuId 0: none).
    CMenuDefinition GetMenu(FolderItemId id) const;
    static CMenuDefinition MenuForKind(int kind, std::int32_t itemData);

private:
    FolderItemId Add(FolderItemId parent, const std::string& text, int kind, int image, std::int32_t itemData,
                     int mapData);
    void Erase(FolderItemId id);
    std::vector<FolderItemId>& ChildList(FolderItemId parent);

    std::map<FolderItemId, CFolderItem> items_;
    std::map<FolderItemId, CFolderInfo> map_;
    std::vector<FolderItemId> topLevel_;
    FolderItemId nextId_ = 1;
    FolderItemId root_ = 0;
    FolderItemId groups_ = 0;
    FolderItemId outlook_ = 0;
    FolderItemId external_ = 0;
    FolderItemId selected_ = 0;
    bool ignoreSelection_ = false;
};

// What a tree selection does, by the selected item's kind.
class IFolderNavigator {
public:
    virtual ~IFolderNavigator() = default;
    virtual void ShowHomePage() = 0;
    virtual void SwitchAppView(int id, const std::string& name) = 0;
    virtual void SwitchContentView(int contentId) = 0;
    // Whether the list view (of `name` for 7, 11, 17) has been filled.
    virtual bool IsViewLoaded(int id, const std::string& name) = 0;
    // Fills it from its store.
    virtual void LoadView(int id, const std::string& name) = 0;
    virtual bool IsProfileOpen() = 0;
    // The item count of the list view shown now, in the status bar.
    virtual void ShowItemCount() = 0;
    virtual void ShowStatusLine(bool show) = 0;
    virtual void ClearStatusMessage() = 0;
    // The home page view (15) shows a page of the program's resources.
    virtual void ShowResourcePage(const std::string& page, int mode) = 0;
    // The group named `text` (case-insensitive); its stored name into `name`.
    virtual bool FindGroupByName(const std::string& text, std::string& name) = 0;
    // The external sources and Outlook folders (none until they are linked).
    virtual std::vector<CExternalSourceItem> GetExternalSources() { return {}; }
    virtual std::vector<COutlookFolderItem> GetOutlookFolders() { return {}; }
    // The frame's refresh of the selected link (after the changed-source question).
    virtual void RefreshSelectedLink() {}
    // A source divided into sub-groups: its own page in the home page view (its name
    // and how many groups it has).
    virtual void ShowExternalSourcePage(int /*sourceIndex*/) {}
    // The contacts of a sub-group of a source divided into sub-groups (the sub-group's
    // view, loading the sub-group first when needed).
    virtual void ShowExternalSubgroupContacts(int /*sourceIndex*/, int /*subgroupIndex*/) {}
};

// Step 4 of the selection handler: what selecting `item` of kind `info.kind` does.
void RunFolderSelection(const CFolderItem& item, const CFolderInfo& info, IFolderNavigator& navigator);

}  // namespace missivant
