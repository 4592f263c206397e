/*
 * Fills a list view, a check list box and a choice from one group store through their sinks, then
 * reads the controls back. The fixture stores two groups and puts its one contact in the second
 * only, so a mixed-up row, id or tick shows. ids_ keeps the group ids in the order of adding, and
 * the tests expect the controls to list them in that order.
 */
#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "contacts/ContactStores.h"
#include "contacts/ui/GroupItemSinks.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class GroupItemSinksTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        frame_ = new wxFrame(nullptr, wxID_ANY, "groups");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
        for (const char* name : {"Friends", "Família"}) {
            CGroupEntry group;
            group.SetGroupID(stores_.Groups().NextGroupID());
            group.SetName(name);
            ASSERT_TRUE(stores_.Groups().AddGroup(group));
            ids_.push_back(group.GetGroupID());
        }
        CContactEntry contact;
        contact.SetMobileNumber("07700900123");
        ASSERT_TRUE(stores_.Contacts().AddContact(contact, true));
        contact_ = contact.GetContactID();
        ASSERT_TRUE(stores_.Groups().UpdateGroupMembership(ids_[1], contact_, true));
    }
    void TearDown() override {
        frame_->Destroy();
        stores_.Close();
        GetSettingsFile().Clear(true);
    }

    test::TempDir dir_;
    CContactStores stores_;
    std::vector<std::uint32_t> ids_;
    std::uint32_t contact_ = 0;
    wxFrame* frame_ = nullptr;
};

TEST_F(GroupItemSinksTest, ListViewShowsGroupsWithMembershipTicks) {
    auto* list = new wxListCtrl(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    CListCtrlGroupSink sink(list);
    ASSERT_TRUE(FillGroupListView(stores_.Groups(), sink, contact_, 0));
    ASSERT_EQ(list->GetItemCount(), 2);
    // Comparing as UTF-8 keeps the accented letter out of the locale-dependent conversion that a
    // plain comparison with a char literal would use.
    EXPECT_EQ(list->GetItemText(1).utf8_string(), "Família");
    EXPECT_EQ(GetGroupItemId(list, 0), ids_[0]);
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_TRUE(list->IsItemChecked(1));
    // The count must still be 2, not 4: a second fill replaces the rows. Contact id 0 ticks no
    // group.
    ASSERT_TRUE(FillGroupListView(stores_.Groups(), sink, 0, 0));  // refilled, nothing ticked
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_FALSE(list->IsItemChecked(1));
}

TEST_F(GroupItemSinksTest, CheckListAndComboKeepTheGroupIds) {
    auto* box = new wxCheckListBox(frame_, wxID_ANY);
    CCheckListGroupSink checks(box);
    ASSERT_TRUE(FillGroupCheckList(stores_.Groups(), checks, true));
    ASSERT_EQ(box->GetCount(), 2u);
    // The contact is not in this first group, so the tick comes from the true argument and not
    // from membership.
    EXPECT_TRUE(box->IsChecked(0));
    EXPECT_EQ(GetGroupItemId(box, 1), ids_[1]);

    auto* choice = new wxChoice(frame_, wxID_ANY);
    CComboGroupSink combo(choice);
    ASSERT_TRUE(FillGroupCombo(stores_.Groups(), combo, ids_[1]));
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(GetGroupItemId(choice, 0), ids_[0]);
    // An id that matches no group must clear the earlier selection of row 1 rather than keep it or
    // fall back to the first entry.
    ASSERT_TRUE(FillGroupCombo(stores_.Groups(), combo, 999));
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(choice->GetCount(), 2u);
}

}  // namespace
}  // namespace missivant
