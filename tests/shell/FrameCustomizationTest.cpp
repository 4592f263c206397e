// What the user keeps of the main window: the Customize dialog's categories, the
// quick-access list it edits and keeps in the settings, and the hidden status-bar
// panes; and which folder-tree items take a message.
#include <gtest/gtest.h>

#include <algorithm>

#include "res/Commands.h"
#include "shell/FrameCustomization.h"
#include "shell/FrameRules.h"
#include "shell/ViewIds.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

using namespace res;

// Runs the frame's customisation rules as static calls on plain values, so no window is needed.
// Settings tests save through CFrameCustomization into an in-memory CSettingsFile and load from
// the same object, which checks both the stored text and how it is read back. List edits work on a
// vector the caller owns and report by their result whether anything changed.
bool Has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(FrameCustomization, CategoriesAreTheFileMenusThenAllCommands) {
    const auto categories = CFrameCustomization::Categories();
    // An ASSERT, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "File");
    EXPECT_TRUE(Has(categories[0].commands, ID_NEW_MESSAGE));
    EXPECT_TRUE(Has(categories[0].commands, ID_SETTINGS));
    EXPECT_EQ(categories[1].name, CFrameCustomization::kAllCommands);
    EXPECT_TRUE(Has(categories[1].commands, ID_SEND_RECEIVE));
    EXPECT_TRUE(Has(categories[1].commands, ID_NEW_PERS_TEMPLATE));
    // Popup parents and keys without a command are not offered.
    EXPECT_FALSE(Has(categories[1].commands, ID_POPUP_PARENT));
    EXPECT_FALSE(Has(categories[1].commands, ID_UNASSIGNED_CTRL_K));
}

TEST(FrameCustomization, QuickAccessIsKeptInTheSettings) {
    CSettingsFile settings;
    EXPECT_EQ(CFrameCustomization::LoadQuickAccess(settings), CFrameCustomization::DefaultQuickAccess());
    CFrameCustomization::SaveQuickAccess(settings, {ID_SEND_RECEIVE, ID_NEW_PERS_TEMPLATE});
    EXPECT_EQ(CFrameCustomization::LoadQuickAccess(settings), (std::vector<int>{ID_SEND_RECEIVE, ID_NEW_PERS_TEMPLATE}));
    // An emptied bar stays empty; damaged, unknown and repeated ids are dropped.
    CFrameCustomization::SaveQuickAccess(settings, {});
    // The loader has to tell a key that was never written, which gives the default list above,
    // from one saved as empty.
    EXPECT_TRUE(CFrameCustomization::LoadQuickAccess(settings).empty());
    // Of the seven fields, two ids survive: x and the empty field are no numbers, the second 32778
    // is a repeat, and unknown ids go too. The survivors keep the order in which they first
    // appear.
    settings.SetValue(CFrameCustomization::kQuickAccessKey, "32778,x,99999,,32778,306,32896");
    EXPECT_EQ(CFrameCustomization::LoadQuickAccess(settings), (std::vector<int>{ID_SEND_RECEIVE, ID_REMIND_ME}));
}

TEST(FrameCustomization, HiddenPanesAreKeptInTheSettings) {
    CSettingsFile settings;
    EXPECT_TRUE(CFrameCustomization::LoadHiddenPanes(settings).empty());
    CFrameCustomization::SaveHiddenPanes(settings, {3, 0});
    // Panes are written in ascending order whatever order the caller names them in.
    EXPECT_EQ(settings.GetValue(CFrameCustomization::kHiddenPanesKey), "0,3");
    EXPECT_EQ(CFrameCustomization::LoadHiddenPanes(settings), (std::set<int>{0, 3}));
}

TEST(FrameCustomization, TheListTakesNoCommandTwiceAndMovesWithinItsEnds) {
    std::vector<int> list;
    EXPECT_TRUE(CFrameCustomization::Add(list, ID_SEND_RECEIVE));
    EXPECT_FALSE(CFrameCustomization::Add(list, ID_SEND_RECEIVE));
    // Not a duplicate, yet still refused: Add takes no id that the categories would not offer.
    EXPECT_FALSE(CFrameCustomization::Add(list, ID_POPUP_PARENT));
    EXPECT_TRUE(CFrameCustomization::Add(list, ID_REMIND_ME));
    struct Row {
        std::size_t index;
        bool up;
        bool moved;
    };
    // With two entries, index 0 cannot go up, index 1 cannot go down and index 2 does not exist;
    // only index 1 going up swaps. Each row works on its own copy, so the swap cannot affect
    // another row.
    for (const Row& row : {Row{0, true, false}, Row{1, false, false}, Row{2, true, false}, Row{1, true, true}}) {
        std::vector<int> copy = list;
        EXPECT_EQ(CFrameCustomization::Move(copy, row.index, row.up), row.moved) << row.index << row.up;
        EXPECT_EQ(copy != list, row.moved);
    }
    // Index 2 is one past the last of the two entries, so nothing is removed.
    EXPECT_FALSE(CFrameCustomization::Remove(list, 2));
    EXPECT_TRUE(CFrameCustomization::Remove(list, 0));
    EXPECT_EQ(list, std::vector<int>{ID_REMIND_ME});
}

TEST(FrameRules, TreeItemsThatTakeAMessage) {
    struct Row {
        int kind;
        bool standard;
        bool personalised;
    };
    // Only kContacts tells the two kinds of message apart: it takes a personalised one but not a
    // standard one.
    const Row rows[] = {
        {view_id::kContactsGroup, true, true},      {folder_kind::kExternalSource, true, true},
        {folder_kind::kExternalSubgroup, true, true}, {folder_kind::kOutlookFolder, true, true},
        {view_id::kContacts, false, true},          {view_id::kInbox, false, false},
        {view_id::kGroups, false, false},           {folder_kind::kExternalRoot, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CFrameRules::TakesTreeMessage(row.kind, false), row.standard) << row.kind;
        EXPECT_EQ(CFrameRules::TakesTreeMessage(row.kind, true), row.personalised) << row.kind;
    }
}

}  // namespace
}  // namespace missivant
