/*
 * Drives the group assignment dialog over a real contact store opened in a temporary folder. The
 * fixture stores one group and one contact that is not yet in it. The test then feeds the dialog
 * the events that a user's clicks would raise and reads the outcome from the dialog's model and
 * from the group store. Message boxes take their answers from a script, so the run does not wait
 * for a person.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/treelist.h>

#include "contacts/ContactStores.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class GroupAssignmentDlgTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        SetMessageBoxes(&boxes_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "owner");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
        CGroupEntry g;
        g.SetGroupID(stores_.Groups().NextGroupID());
        g.SetName("Friends");
        ASSERT_TRUE(stores_.Groups().AddGroup(g));
        group_ = g.GetGroupID();
        CContactEntry c;
        c.SetMobileNumber("07700900001");
        // The contact's id is read only after it has been added, whereas the group is given its id
        // before AddGroup.
        ASSERT_TRUE(stores_.Contacts().AddContact(c, true));
        contact_ = c.GetContactID();
    }
    void TearDown() override {
        frame_->Destroy();
        stores_.Close();
        // boxes_ is a fixture member, so it is unregistered before the fixture destroys it.
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    CContactStores stores_;
    std::uint32_t group_ = 0;
    std::uint32_t contact_ = 0;
    wxFrame* frame_ = nullptr;
};

TEST_F(GroupAssignmentDlgTest, RowsTakeEveryStateAndProcessNowAddsTheContacts) {
    auto& all = stores_.Contacts().GetContacts();
    auto* dlg = new CContactGroupAssignmentDlg(frame_, stores_, &all);
    EXPECT_EQ(dlg->GetTitle(), "Manage Contact Group Assignment");
    EXPECT_TRUE(dynamic_cast<wxStaticText*>(dlg->FindWindow(CContactGroupAssignmentDlg::IDC_COUNT))
                    ->GetLabel()
                    .StartsWith("You selected 1 Contact in"));
    wxTreeListCtrl* list = dlg->GetGroupList();
    const wxTreeListItem item = list->GetFirstItem();
    ASSERT_TRUE(item.IsOk());
    // The contact is not a member, yet the box starts undetermined rather than unticked: a row
    // does not open showing current membership.
    EXPECT_EQ(list->GetCheckedState(item), wxCHK_UNDETERMINED);
    using State = CGroupAssignmentModel::State;
    const std::pair<wxCheckBoxState, State> cycle[] = {{wxCHK_UNCHECKED, State::Unchecked},
                                                       {wxCHK_CHECKED, State::Checked},
                                                       {wxCHK_UNDETERMINED, State::Neutral}};
    for (const auto& [box, state] : cycle) {
        list->CheckItem(item, box);
        wxTreeListEvent event;  // what the control sends after a click on the box
        event.SetEventType(wxEVT_TREELIST_ITEM_CHECKED);
        event.SetEventObject(list);
        event.SetId(list->GetId());
        list->ProcessWindowEvent(event);
        EXPECT_EQ(dlg->GetModel().Rows()[0].state, state);
    }
    // The loop's last event left the model at Neutral and none is sent by hand here, so the tick
    // has to be picked up from the control when OK is handled.
    list->CheckItem(item, wxCHK_CHECKED);
    boxes_.answers = {BoxAnswer::Yes};
    Click(dlg, wxID_OK);
    EXPECT_TRUE(stores_.Groups().IsContactInGroup(group_, contact_));
    EXPECT_EQ(list->GetCheckedState(list->GetFirstItem()), wxCHK_UNDETERMINED);  // neutral again
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
