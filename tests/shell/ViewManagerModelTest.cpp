// The view manager's decisions: every list view id with its class and content
// row, the switches that return at once, the content row's comeback and the
// folder-count labels.
#include <gtest/gtest.h>

#include <string>

#include "gateway/BoxViews.h"
#include "shell/ViewIds.h"
#include "shell/ViewManagerModel.h"

namespace missivant {
namespace {

// One loop holds the table to the expected rows; a second loop tries ids outside them, which must
// be refused.
TEST(ViewManagerModel, EveryListViewIdHasItsClassAndContentRow) {
    struct Case {
        int id;
        const char* className;
        bool contentRow;
        bool reshown;
    };
    const Case cases[] = {
        {1, "CViewInbox", true, false},
        {2, "CViewOutbox", true, false},
        {3, "CViewSentbox", true, false},
        {4, "CViewDrafts", true, false},
        {5, "CViewDeletedItems", true, false},
        {6, "CViewContacts", false, false},
        {7, "CViewContactsGroup", false, true},
        {8, "CViewPurgedContacts", false, false},
        {9, "CViewGroups", false, false},
        {10, "CViewTemplates", false, false},
        {11, "CViewContactsXDB", false, true},
        {13, "CViewContactsXDBSubgroup", false, false},
        {14, "CViewInteract", true, true},
        {15, "CViewRichContent", false, false},
        {17, "CViewContactsOutlook", false, true},
        {20, "CViewRichMessages", true, false},
    };
    // Comparing the sizes makes the loop below exhaustive: an id added to ListViewTable without a
    // case here fails the test, even though the listed cases still match.
    EXPECT_EQ(ListViewTable().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const CListViewInfo* info = FindListView(c.id);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->className, c.className);
        EXPECT_EQ(info->contentRowShown, c.contentRow);
        EXPECT_EQ(IsReshownListView(c.id), c.reshown);

        // From nothing, every id switches; again, only 7, 11, 14 and 17 switch.
        CViewManagerModel model;
        // The model is new for every id, so the first switch starts with no view shown and owes
        // nothing to the case before it.
        CViewManagerModel::CSwitch change;
        ASSERT_TRUE(model.BeginSwitchAppView(c.id, "name", change));
        EXPECT_EQ(change.id, c.id);
        EXPECT_EQ(change.contentRowShown, c.contentRow);
        EXPECT_EQ(model.GetCurrentListView(), c.id);
        // The same id and name are passed again, so the answer now hangs on the reshown flag: id 1
        // returns false, id 7 returns true.
        EXPECT_EQ(model.BeginSwitchAppView(c.id, "name", change), c.reshown);
    }
    // These are 0, the gaps in the numbering, the first id past the last case (21) and a negative
    // id. A refused switch must leave the current view at 0.
    for (const int unused : {0, 12, 16, 18, 19, 21, -1}) {
        CViewManagerModel model;
        CViewManagerModel::CSwitch change;
        EXPECT_EQ(FindListView(unused), nullptr) << unused;
        EXPECT_FALSE(model.BeginSwitchAppView(unused, {}, change)) << unused;
        EXPECT_EQ(model.GetCurrentListView(), 0);
    }
    // The folder ids are the box managers' ids.
    EXPECT_EQ(view_id::kInbox, kViewInbox);
    EXPECT_EQ(view_id::kDeletedItems, kViewDeletedItems);
}

// A named view's key is its id, a colon and the name, so two groups under id 7 are two different
// views. Id 1 ignores the name and its key is plain "1".
TEST(ViewManagerModel, NamedViewsAreKeptByNameAndRememberTheName) {
    CViewManagerModel model;
    CViewManagerModel::CSwitch change;
    ASSERT_TRUE(model.BeginSwitchAppView(7, "Friends", change));
    EXPECT_EQ(change.key, "7:Friends");
    EXPECT_EQ(model.GetCurrentGroupName(), "Friends");
    ASSERT_TRUE(model.BeginSwitchAppView(7, "Work", change));  // another group is shown
    EXPECT_EQ(change.key, "7:Work");
    EXPECT_EQ(model.GetCurrentGroupName(), "Work");
    ASSERT_TRUE(model.BeginSwitchAppView(11, "Sales DB", change));
    EXPECT_EQ(model.GetCurrentSourceName(), "Sales DB");
    // Id 11 stores a source name, kept apart from the group name, so the last group shown under id
    // 7 is still remembered.
    EXPECT_EQ(model.GetCurrentGroupName(), "Work");
    ASSERT_TRUE(model.BeginSwitchAppView(17, "Family", change));
    // Ids 11 and 17 share one source name: the later switch replaces "Sales DB".
    EXPECT_EQ(model.GetCurrentSourceName(), "Family");
    ASSERT_TRUE(model.BeginSwitchAppView(1, "ignored", change));
    EXPECT_EQ(change.key, "1");
}

TEST(ViewManagerModel, TheContentViewOfEachListView) {
    for (const auto& info : ListViewTable()) {
        SCOPED_TRACE(info.id);
        const int content = ContentViewOf(info.id);
        // The expectation starts at none and is replaced for the range from Inbox to Deleted Items
        // and for the rich messages list, so a list added outside these must have no content view.
        int expected = content_id::kNone;
        if (info.id >= view_id::kInbox && info.id <= view_id::kDeletedItems) expected = content_id::kMessage;
        if (info.id == view_id::kRichMessages) expected = content_id::kRichMessageContent;
        EXPECT_EQ(content, expected);
        // A list with a content view of its own shows the content row.
        if (content != content_id::kNone) {
            // The rule runs one way: a list may show the content row without having a content view
            // of its own.
            EXPECT_TRUE(info.contentRowShown);
        }
    }
}

TEST(ViewManagerModel, ContentViews) {
    EXPECT_STREQ(ContentViewClass(1), "CViewMessage");
    EXPECT_STREQ(ContentViewClass(2), "CViewRichContent");
    EXPECT_STREQ(ContentViewClass(3), "CViewRichMessageContent");
    EXPECT_EQ(ContentViewClass(0), nullptr);
    EXPECT_EQ(ContentViewClass(4), nullptr);
    CViewManagerModel model;
    EXPECT_TRUE(model.BeginSwitchContentView(1));
    EXPECT_FALSE(model.BeginSwitchContentView(1));  // shown already
    EXPECT_TRUE(model.BeginSwitchContentView(3));
    // 9 is no content view. The refusal must leave view 3 current, as the next check shows.
    EXPECT_FALSE(model.BeginSwitchContentView(9));
    EXPECT_EQ(model.GetCurrentContentView(), 3);
}

TEST(ViewManagerModel, ContentPaneHidesAndComesBack) {
    struct Step {
        bool hide;
        // The two flags tell the caller what to do now: {true, false} hides the row, {false, true}
        // brings it back, and {false, false} means it is already in the wanted state.
        CContentPaneChange change;
        bool hiddenAfter;
    };
    // Contacts (hidden), Contacts again, Inbox (shown), Inbox again.
    const Step steps[] = {{true, {true, false}, true},
                          {true, {false, false}, true},
                          {false, {false, true}, false},
                          {false, {false, false}, false}};
    CViewManagerModel model;
    for (const auto& s : steps) {
        EXPECT_EQ(model.ShowContentPane(s.hide), s.change);
        EXPECT_EQ(model.IsContentRowHidden(), s.hiddenAfter);
    }
    // The limit is exact: 49 is too low and 50 is not. The restored content row height of 150 lies
    // well above it, so a restored row is not found too low again.
    EXPECT_TRUE(CViewManagerModel::IsContentRowTooLow(0));
    EXPECT_TRUE(CViewManagerModel::IsContentRowTooLow(49));
    EXPECT_FALSE(CViewManagerModel::IsContentRowTooLow(50));
    EXPECT_EQ(kRestoredListRowHeight, 250);
    EXPECT_EQ(kRestoredContentRowHeight, 150);
}

TEST(ViewManagerModel, ContactActionOnlyInContactsAndSourceViews) {
    // The range 0 to 20 includes ids that no list view uses, such as 12 and 16; they must answer
    // false too.
    for (int id = 0; id <= 20; ++id) EXPECT_EQ(IsContactActionEnabled(id), id == 6 || id == 11) << id;
}

TEST(ViewManagerModel, SentMessageRecipients) {
    // The separator "; " appears when both parts are present, so an empty number or group leaves
    // no stray separator behind.
    EXPECT_EQ(SentMessageToText("27821234567", "Friends"), "27821234567; Friends");
    EXPECT_EQ(SentMessageToText("27821234567", ""), "27821234567");
    EXPECT_EQ(SentMessageToText("", "Friends"), "Friends");
    EXPECT_EQ(SentMessageToText("", ""), "");
}

TEST(ViewManagerModel, CommandsAboveTheToolkitsLimitTravelShifted) {
    EXPECT_EQ(MenuItemIdOf(2000), 2000);
    EXPECT_EQ(MenuItemIdOf(27083), 27083);
    // 0x8000 is 32768, so 33071 travels as 303 and 57664 as 24896, while 27083 is small enough to
    // pass unchanged.
    EXPECT_EQ(MenuItemIdOf(33071), 33071 - 0x8000);
    EXPECT_EQ(MenuItemIdOf(57664), 57664 - 0x8000);
}

}  // namespace
}  // namespace missivant
