// The folder tree's items (texts, order, kinds, images, item data), the group
// rebuilds, the folder counts, the menus by kind and the selection rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/FolderTreeModel.h"
#include "shell/ViewIds.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// What the tests compare of a tree item. The kind comes from GetFolderInfo and the rest from
// GetItem, so one comparison covers both ways of reading an item.
struct Row {
    std::string text;
    int kind;
    int image;
    std::int32_t itemData;
    bool operator==(const Row&) const = default;
};

// Lists the direct children of an item in tree order; parent 0 stands for the top level. The item
// pointer is used without a check, which relies on GetChildren returning ids that still exist.
std::vector<Row> Children(const CFolderTreeModel& model, FolderItemId parent) {
    std::vector<Row> rows;
    for (const FolderItemId id : model.GetChildren(parent)) {
        const CFolderItem* item = model.GetItem(id);
        CFolderInfo info;
        EXPECT_TRUE(model.GetFolderInfo(id, info));
        rows.push_back({item->text, info.kind, item->image, item->itemData});
    }
    return rows;
}

// Only ListGroups matters to the tree; the other calls refuse. With complete set to false it still
// hands out its groups but reports failure, like a store that could be read only in part.
class FakeGroups final : public IContactGroupStore {
public:
    bool HasContact(std::uint32_t) override { return false; }
    bool AddContact(const std::string&, bool) override { return false; }
    bool FindGroup(std::uint32_t, std::string&) override { return false; }
    bool UpdateGroupMembership(std::uint32_t, std::uint32_t, bool) override { return false; }
    bool ListGroups(std::vector<CGroupChoice>& out) override {
        out = groups;
        return complete;
    }
    std::vector<CGroupChoice> groups;
    bool complete = true;
};

TEST(FolderTreeModel, RootNineFoldersAndTheTwoBranches) {
    CFolderTreeModel model;
    model.Build();
    // The columns are text, kind, image index and item data. The kind is independent of the place
    // in the tree: the second branch has kind 16 and the third kind 11.
    EXPECT_EQ(Children(model, 0), (std::vector<Row>{{"Missivant Home", 0, 7, 0},
                                                    {"Contact Folders", 16, 15, -1},
                                                    {"External Contacts", 11, 8, 0}}));
    // The order is part of the check, and MenusByKind relies on it when it takes child 6 as the
    // Inbox.
    EXPECT_EQ(Children(model, model.GetRoot()), (std::vector<Row>{{"Contacts", 6, 0, 0},
                                                                  {"Groups", 9, 1, 0},
                                                                  {"Templates", 10, 2, 0},
                                                                  {"Lumi-cards", 20, 16, 0},
                                                                  {"Deleted Items", 5, 3, 0},
                                                                  {"Drafts", 4, 4, 0},
                                                                  {"Inbox", 1, 5, 0},
                                                                  {"Outbox", 2, 6, 0},
                                                                  {"Sent Items", 3, 7, 0}}));
    // Build alone makes the root bold and selects it; no Select call is needed.
    EXPECT_TRUE(model.GetItem(model.GetRoot())->bold);
    EXPECT_EQ(model.GetSelection(), model.GetRoot());
    EXPECT_EQ(model.GetSelectedKind(), 0);
    EXPECT_EQ(model.GetItem(model.GetGroupsRoot())->text, "Groups");
    // An item's image is an index into this table of resource ids. Index 0 is the picture of
    // Contacts and 16 that of Lumi-cards.
    EXPECT_EQ(kFolderImageResources[0], 10007);
    EXPECT_EQ(kFolderImageResources[16], 28002);
    EXPECT_STREQ(folder_tree_texts::kPaneCaption, "My Text Missivant");
}

TEST(FolderTreeModel, GroupsRebuildFromTheStoreAndClear) {
    CFolderTreeModel model;
    model.Build();
    FakeGroups store;
    // The ids are deliberately not in rising order: the tree keeps the store's order and puts the
    // group id into the item data, so Friends carries 12 and Work 7.
    store.groups = {{12, "Friends"}, {7, "Work"}};
    EXPECT_TRUE(model.RebuildGroups(&store));
    EXPECT_EQ(Children(model, model.GetGroupsRoot()),
              (std::vector<Row>{{"Friends", 7, 1, 12}, {"Work", 7, 1, 7}}));
    CFolderInfo info;
    ASSERT_TRUE(model.GetFolderInfo(model.GetChildren(model.GetGroupsRoot())[0], info));
    EXPECT_EQ(info, (CFolderInfo{7, 12}));

    store.groups = {{3, "Club"}};
    store.complete = false;  // what could be read is shown
    // The store's failure is passed on as the result, yet the old groups are gone and Club is
    // shown.
    EXPECT_FALSE(model.RebuildGroups(&store));
    EXPECT_EQ(Children(model, model.GetGroupsRoot()), (std::vector<Row>{{"Club", 7, 1, 3}}));
    const FolderItemId club = model.GetChildren(model.GetGroupsRoot())[0];
    // Selecting a group first lets the clearing below show what happens when the selected item
    // disappears.
    model.Select(club);
    EXPECT_EQ(model.GetSelectedKind(), 7);
    EXPECT_EQ(model.GetSelectedItemData(), 3);

    EXPECT_TRUE(model.ClearGroups());
    EXPECT_TRUE(model.GetChildren(model.GetGroupsRoot()).empty());
    // The old id no longer leads to an item. The selection falls back to 0, not to the root or the
    // Groups folder, and its item data reads -1.
    EXPECT_EQ(model.GetItem(club), nullptr);
    EXPECT_FALSE(model.GetFolderInfo(club, info));
    EXPECT_EQ(model.GetSelection(), 0);
    EXPECT_EQ(model.GetSelectedItemData(), -1);
    EXPECT_TRUE(model.RebuildGroups(nullptr));  // no store: no groups
}

TEST(FolderTreeModel, ExternalSourcesAndOutlookFolders) {
    CFolderTreeModel model;
    model.Build();
    EXPECT_TRUE(Children(model, model.RebuildExternalContacts({})).empty());  // none until sources exist
    // A source has a name, a type code in text form, a flag for being divided and the names of its
    // sub-groups. The item data tells the two sorts apart: 1 for the undivided Sales and Misc, 0
    // for the divided Regions. The sub-groups carry 2.
    const FolderItemId branch = model.RebuildExternalContacts({{"Sales", "790", false, {}},
                                                               {"Regions", "25", true, {"North", "South"}},
                                                               {"Misc", "99", false, {}}});
    // The branch stays last on the top level after a rebuild.
    EXPECT_EQ(model.GetTopLevel().back(), branch);
    EXPECT_EQ(Children(model, branch),
              (std::vector<Row>{{"Sales", 12, 10, 1}, {"Regions", 12, 9, 0}, {"Misc", 12, 13, 1}}));
    EXPECT_EQ(Children(model, model.GetChildren(branch)[1]),
              (std::vector<Row>{{"North", 13, 14, 2}, {"South", 13, 14, 2}}));
    // The picture depends on the type code, and several codes can share one: "790" above and
    // "1046" here both give 10.
    EXPECT_EQ(ExternalSourceImage("1046"), 10);
    EXPECT_EQ(ExternalSourceImage("27"), 12);
    EXPECT_TRUE(model.RemoveExternalSource("Misc"));
    // The second removal finds nothing by that name and says so.
    EXPECT_FALSE(model.RemoveExternalSource("Misc"));

    // The second number is the folder's own and the third its parent's, with -1 for none. Family
    // (1, 0) therefore goes below Contacts (0). Lost names parent 9, which is not in the list, and
    // is placed directly under the branch instead of being dropped.
    model.AddOutlookFolders({{"Contacts", 0, -1}, {"Family", 1, 0}, {"Lost", 2, 9}});
    const FolderItemId outlook = model.GetOutlookRoot();
    EXPECT_EQ(Children(model, outlook), (std::vector<Row>{{"Contacts", 17, 1, 0}, {"Lost", 17, 1, 2}}));
    EXPECT_EQ(Children(model, model.GetChildren(outlook)[0]), (std::vector<Row>{{"Family", 17, 1, 1}}));
    // Adding the folders also moves the selection to their branch.
    EXPECT_EQ(model.GetSelection(), outlook);
    // The search goes below the first level: number 1 is Family, a child of a child of the branch.
    EXPECT_EQ(model.FindItemByData(outlook, 1), model.GetChildren(model.GetChildren(outlook)[0])[0]);
    // Only the folders go; the branch item itself remains and keeps its id.
    EXPECT_TRUE(model.RemoveOutlookFolders());
    EXPECT_TRUE(model.GetChildren(outlook).empty());
}

// The item that stands for a view, whichever way the view was shown: the tree's
// highlight follows it.
TEST(FolderTreeModel, EachViewHasTheItemThatStandsForIt) {
    CFolderTreeModel model;
    model.Build();
    FakeGroups store;
    store.groups = {{12, "Friends"}};
    ASSERT_TRUE(model.RebuildGroups(&store));
    const FolderItemId external =
        model.RebuildExternalContacts({{"Sales", "790", false, {}}, {"Regions", "25", true, {"North"}}});
    // Turns an id into its text, with a readable "(none)" where no item is found, so a failed
    // lookup shows up as a failed comparison and not as a null access.
    const auto textOf = [&](FolderItemId id) {
        const CFolderItem* item = model.GetItem(id);
        return item != nullptr ? item->text : std::string("(none)");
    };
    model.Select(model.GetRoot());
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kInbox, {})), "Inbox");
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kSentItems, {})), "Sent Items");
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kTemplates, {})), "Templates");
    // Group names are matched without regard to case: "friends" finds the item Friends.
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kContactsGroup, "friends")), "Friends");
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kExternalSource, "Sales")), "Sales");
    // A view without a folder in the tree gives 0, the id for no item.
    EXPECT_EQ(model.FindItemForView(view_id::kPurgedContacts, {}), 0);
    // The home page stands for the root and for the branch pages that show in it:
    // the selection stays on such an item, and leaves a folder for the root.
    EXPECT_EQ(model.FindItemForView(view_id::kHomePage, {}), model.GetRoot());
    model.Select(external);
    EXPECT_EQ(model.FindItemForView(view_id::kHomePage, {}), external);
    model.Select(model.FindItemForView(view_id::kOutbox, {}));
    EXPECT_EQ(model.FindItemForView(view_id::kHomePage, {}), model.GetRoot());
    EXPECT_EQ(textOf(model.FindItemForView(view_id::kOutbox, {})), "Outbox");
}

TEST(FolderTreeModel, FolderCountsSetTextAndWeight) {
    CFolderTreeModel model;
    model.Build();
    struct Case {
        const char* folder;
        int count;
        const char* text;
        bool bold;
    };
    // The cases run in order on one model. Inbox must still be found after its text has become
    // "Inbox (3)", so the lookup cannot depend on the text on show. A count of 0 removes both the
    // number and the bold type.
    const Case cases[] = {{"Inbox", 3, "Inbox (3)", true},
                          {"Inbox", 0, "Inbox", false},
                          {"Drafts", 12, "Drafts (12)", true},
                          {"Outbox", 1, "Outbox (1)", true},
                          {"Drafts", 0, "Drafts", false}};
    for (const auto& c : cases) {
        const FolderItemId id = model.SetFolderCount(c.folder, c.count);
        ASSERT_NE(id, 0) << c.folder;
        EXPECT_EQ(model.GetItem(id)->text, c.text);
        EXPECT_EQ(model.GetItem(id)->bold, c.bold);
    }
    EXPECT_EQ(model.SetFolderCount("Nothing", 2), 0);
    // A tree that was never built has no folders, so it answers 0 just as an unknown name does.
    CFolderTreeModel empty;
    EXPECT_EQ(empty.SetFolderCount("Inbox", 2), 0);
}

TEST(FolderTreeModel, MenusByKind) {
    struct Case {
        int kind;
        std::int32_t data;
        int menuId;
        std::vector<int> commands;
    };
    // The columns are kind, item data, menu id and the commands in menu order. The data decides
    // for kind 12: a divided source (0) gets menu 27080 with three commands, an undivided one (1)
    // gets 27074 with six. The rows with menu id 0 are kinds without a menu.
    const Case cases[] = {
        {1, 0, 27083, {33097, 33098}},
        {5, 0, 27071, {32961}},
        {6, 0, 27066, {32791, 3100, 33114, 32888}},
        {7, 4, 27072, {33073, 33072, 32792, 33071, 33126, 33127}},
        {9, 0, 1350, {32792, 33075}},
        {10, 0, 27070, {32945, 32946}},
        {11, 0, 27076, {3305, 3300}},
        {12, 0, 27080, {2100, 3300, 3301}},
        {12, 1, 27074, {3302, 33005, 2100, 3300, 3303, 3301}},
        {13, 2, 27079, {3302, 33005, 33009, 3303}},
        {16, -1, 27082, {33054, 3300}},
        {17, 0, 27081, {3302, 33005, 2100, 3300, 3303}},
        {20, 0, 28005, {34005}},
        {0, 0, 0, {}},
        {2, 0, 0, {}},
        {3, 0, 0, {}},
        {4, 0, 0, {}},
        {8, 0, 0, {}},
    };
    for (const auto& c : cases) {
        const CMenuDefinition menu = CFolderTreeModel::MenuForKind(c.kind, c.data);
        EXPECT_EQ(menu.menuId, c.menuId) << c.kind;
        std::vector<int> ids;
        for (const auto& e : menu.entries) ids.push_back(e.id);
        EXPECT_EQ(ids, c.commands) << c.kind;
    }
    CFolderTreeModel model;
    model.Build();
    EXPECT_EQ(model.GetMenu(model.GetChildren(model.GetRoot())[6]).menuId, 27083);  // Inbox
    // An id that is not in the tree gives the empty menu instead of failing.
    EXPECT_EQ(model.GetMenu(12345).menuId, 0);
}

// Records what a selection does.
class FakeNavigator final : public IFolderNavigator {
public:
    void ShowHomePage() override { calls.push_back("home"); }
    void SwitchAppView(int id, const std::string& name) override {
        calls.push_back("view " + std::to_string(id) + (name.empty() ? "" : " " + name));
    }
    void SwitchContentView(int id) override { calls.push_back("content " + std::to_string(id)); }
    // One flag answers for every view, so a case sets the loaded state without naming the view.
    bool IsViewLoaded(int, const std::string&) override { return loaded; }
    void LoadView(int id, const std::string&) override { calls.push_back("load " + std::to_string(id)); }
    bool IsProfileOpen() override { return profileOpen; }
    void ShowItemCount() override { calls.push_back("count"); }
    void ShowStatusLine(bool show) override { calls.push_back(show ? "line" : "no line"); }
    void ClearStatusMessage() override { calls.push_back("clear status"); }
    void ShowResourcePage(const std::string& page, int mode) override {
        calls.push_back("page " + page + " " + std::to_string(mode));
    }
    // Knows a single group and hands back its stored spelling, which lets the cases show that the
    // view is opened under "Friends" although the item reads "friends".
    bool FindGroupByName(const std::string& text, std::string& name) override {
        if (text != "friends") return false;
        name = "Friends";
        return true;
    }
    void RefreshSelectedLink() override { calls.push_back("refresh link"); }
    std::vector<CExternalSourceItem> GetExternalSources() override { return sources; }
    void ShowExternalSourcePage(int source) override {
        calls.push_back("source page " + std::to_string(source));
    }
    void ShowExternalSubgroupContacts(int source, int subgroup) override {
        calls.push_back("subgroup " + std::to_string(source) + " " + std::to_string(subgroup));
    }
    std::vector<std::string> calls;
    std::vector<CExternalSourceItem> sources;
    bool loaded = false;
    bool profileOpen = true;
};

TEST(FolderTreeModel, SelectionRulesByKind) {
    using V = std::vector<std::string>;
    struct Case {
        int kind;
        const char* text;
        bool loaded;
        bool profileOpen;
        V calls;
    };
    // The view is loaded only if it is not loaded yet and a profile is open: the second Inbox case
    // lacks "load 1" because it is loaded, the Sent Items case lacks "load 3" because no profile
    // is open. Names that match no group or source stop after "line". South gives "subgroup 1 1"
    // because Regions is source 1 and South its sub-group 1, both counted from 0.
    const Case cases[] = {
        {0, "Missivant Home", false, true, {"line", "home"}},
        {1, "Inbox", false, true, {"line", "view 1", "load 1", "count", "content 1"}},
        {1, "Inbox", true, true, {"line", "view 1", "count", "content 1"}},
        {3, "Sent Items", false, false, {"line", "view 3", "count", "content 1"}},
        {6, "Contacts", false, true, {"line", "view 6", "load 6", "count"}},
        {10, "Templates", true, true, {"line", "view 10", "count"}},
        {7, "friends", false, true, {"line", "view 7 Friends", "load 7", "count"}},
        {7, "gone", false, true, {"line"}},
        {11, "External Contacts", false, true, {"line", "view 15", "page XDBROOT.HTM 11", "clear status"}},
        {12, "Unknown source", false, true, {"line"}},
        {12, "Sales", false, true, {"line", "view 11 Sales", "load 11", "count"}},
        // A source divided into sub-groups shows its page, its sub-groups their contacts.
        {12, "Regions", false, true, {"line", "view 15", "source page 1", "clear status"}},
        {13, "South", false, true, {"line", "subgroup 1 1"}},
        {16, "Contact Folders", false, true, {"line", "view 15", "page OUTLOOKROOT.HTM 16", "clear status"}},
        {17, "Folder", false, true, {"line"}},
        {20, "Lumi-cards", false, true, {"line", "no line", "view 20", "load 20", "count", "content 3"}},
        {99, "other", false, true, {"line"}},
    };
    for (const auto& c : cases) {
        // A new navigator for each case, so the recorded calls hold this selection only.
        FakeNavigator nav;
        nav.sources = {{"Sales", "790", false, {}}, {"Regions", "25", true, {"North", "South"}}};
        nav.loaded = c.loaded;
        nav.profileOpen = c.profileOpen;
        CFolderItem item;
        item.text = c.text;
        // The item data is 0 in every case, even for Sales, which the tree would give 1. The rules
        // therefore have to find the source by its text and take the divided flag from the source
        // list.
        RunFolderSelection(item, CFolderInfo{c.kind, 0}, nav);
        EXPECT_EQ(nav.calls, c.calls) << c.kind << " " << c.text;
    }
}

TEST(FolderTreeModel, AStaleSubgroupAsksToRefreshTheLink) {
    for (const auto answer : {BoxAnswer::Yes, BoxAnswer::No}) {
        test::ScriptedBoxes boxes;
        boxes.answers = {answer};
        SetMessageBoxes(&boxes);
        // The navigator has no sources here, so North matches no sub-group and the question about
        // the changed link must follow.
        FakeNavigator nav;
        CFolderItem item;
        item.text = "North";
        RunFolderSelection(item, CFolderInfo{13, 0}, nav);
        // The boxes belong to this round of the loop, so the global pointer is cleared before they
        // are destroyed.
        SetMessageBoxes(nullptr);
        EXPECT_EQ(boxes.asked, (std::vector<std::string>{folder_tree_texts::kLinkChanged}));
        // The last call is the refresh exactly when the answer was Yes. After No the list still
        // holds the "line" call that a selection starts with, so back() has an element to return.
        EXPECT_EQ(nav.calls.back() == "refresh link", answer == BoxAnswer::Yes);
    }
}

}  // namespace
}  // namespace missivant
