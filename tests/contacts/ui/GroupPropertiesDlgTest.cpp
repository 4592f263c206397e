/*
 * Exercises the group properties dialog in its full and name-only forms, the modal route through
 * the group store, and the split dialog. Most tests create a dialog, set its controls, send button
 * events by hand and then compare the return code with what the store holds. Since those dialogs
 * are not run modally, the return code is read directly from them. The modal test instead lets a
 * timer press OK from inside the dialog's own event loop.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "contacts/ContactStores.h"
#include "contacts/ui/GroupPropertiesDlg.h"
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

// Answers the selection dialog with fixed ids and "creates" a fixed contact.
class FakeContactDialogs : public IContactDialogs {
public:
    std::vector<std::uint32_t> chosen;
    std::vector<std::uint32_t> offered;
    bool SelectInternalContacts(std::vector<std::uint32_t>& ids) override {
        // ids arrives holding the dialog's current members and is overwritten by the next
        // statement, so the copy has to come first.
        offered = ids;
        ids = chosen;
        return true;
    }
};

class GroupPropertiesDlgTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        SetMessageBoxes(&boxes_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "owner");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
        for (const char* number : {"07700900001", "07700900002"}) {
            CContactEntry c;
            c.SetMobileNumber(number);
            c.SetDisplayName(std::string("Person ") + number);
            ASSERT_TRUE(stores_.Contacts().AddContact(c, true));
            contacts_.push_back(c.GetContactID());
        }
    }
    void TearDown() override {
        frame_->Destroy();
        stores_.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // Stores the group before its members, because ReplaceMembers refers to it by id. The checks
    // are EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    std::uint32_t MakeGroup(const std::string& name, const std::vector<std::uint32_t>& members) {
        CGroupEntry g;
        g.SetGroupID(stores_.Groups().NextGroupID());
        g.SetName(name);
        EXPECT_TRUE(stores_.Groups().AddGroup(g));
        EXPECT_TRUE(stores_.Groups().ReplaceMembers(g.GetGroupID(), members));
        return g.GetGroupID();
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    CContactStores stores_;
    std::vector<std::uint32_t> contacts_;
    wxFrame* frame_ = nullptr;
};

TEST_F(GroupPropertiesDlgTest, FullFormShowsMembersAndSavesOnOk) {
    const std::uint32_t g = MakeGroup("Friends", {contacts_[0]});
    CGroupEntry group;
    ASSERT_TRUE(stores_.Groups().GetGroups().Lookup(g, group));
    FakeContactDialogs fake;
    // The first contact is already a member. The answer replaces the member list instead of being
    // appended to it, so the dialog must show 2 rows and not 3.
    fake.chosen = {contacts_[0], contacts_[1]};
    auto* dlg = new CGroupPropertiesDlg(frame_, stores_, group, &fake, false, false, false);
    EXPECT_EQ(dlg->GetTitle(), "Manage Group");
    EXPECT_EQ(dlg->GetNameBox()->GetValue(), "Friends");
    ASSERT_EQ(dlg->GetMemberList()->GetItemCount(), 1);
    EXPECT_EQ(dlg->GetMemberList()->GetItemText(0, 1), "07700900001");
    EXPECT_EQ(static_cast<wxStaticText*>(dlg->FindWindow(CGroupPropertiesDlg::IDC_COUNT))->GetLabel(),
              "Contacts in Group: 1");
    EXPECT_FALSE(dlg->FindWindow(CGroupPropertiesDlg::IDC_IMPORT)->IsShown());
    Click(dlg, CGroupPropertiesDlg::IDC_SELECT_MEMBERS);
    EXPECT_EQ(fake.offered, (std::vector<std::uint32_t>{contacts_[0]}));
    EXPECT_EQ(dlg->GetMemberList()->GetItemCount(), 2);
    // Row 0 is the first contact: the members go from both contacts to the second alone, which is
    // what the store must hold after OK.
    dlg->GetMemberList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(dlg, CGroupPropertiesDlg::IDC_REMOVE);
    EXPECT_EQ(dlg->GetMemberList()->GetItemCount(), 1);
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_EQ(stores_.Groups().GetGroupMemberCount(g), 1);
    EXPECT_TRUE(stores_.Groups().IsContactInGroup(g, contacts_[1]));
    dlg->Destroy();
}

TEST_F(GroupPropertiesDlgTest, NameOnlyFormRefusesThePlaceholderThenCreates) {
    // An empty entry means a new group. This form has no button for choosing members, so it is
    // given no contact dialogs.
    auto* dlg = new CGroupPropertiesDlg(frame_, stores_, CGroupEntry(), nullptr, true, true, true);
    EXPECT_EQ(dlg->GetNameBox()->GetValue(), "<New Distribution List>");
    EXPECT_EQ(dlg->FindWindow(CGroupPropertiesDlg::IDC_SELECT_MEMBERS), nullptr);
    // The name still holds the placeholder, so this press must show one message and leave the
    // return code short of wxID_OK. The same button succeeds once a real name is typed.
    Click(dlg, CGroupPropertiesDlg::IDC_NAME_OK);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "Please give this Group a descriptive name.");
    EXPECT_NE(dlg->GetReturnCode(), wxID_OK);
    dlg->GetNameBox()->SetValue("Team");
    Click(dlg, CGroupPropertiesDlg::IDC_NAME_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    CGroupEntry found;
    // The group was saved as "Team", so finding it as "team" shows that the lookup ignores case.
    EXPECT_TRUE(stores_.Groups().FindGroupByName("team", found));
    // The id in the dialog's model must be that of the stored group, so a caller can go on using
    // the entry after OK.
    EXPECT_EQ(found.GetGroupID(), dlg->GetModel().Group().GetGroupID());
    dlg->Destroy();
}

TEST_F(GroupPropertiesDlgTest, CancelClosesAndStoresNothing) {
    auto* dlg = new CGroupPropertiesDlg(frame_, stores_, CGroupEntry(), nullptr, false, false, false);
    dlg->GetNameBox()->SetValue("Nope");
    Click(dlg, wxID_CANCEL);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(stores_.Groups().GetGroups().GetGroupCount(), 0);
    dlg->Destroy();
}

// The group store's New Group runs the real dialog modally (ended by a timer here).
TEST_F(GroupPropertiesDlgTest, GroupStoreRunsTheDialogForNewAndEditGroup) {
    CWxGroupDialogs dialogs(frame_, stores_, nullptr);
    stores_.SetGroupDialogs(&dialogs);
    wxTimer timer;
    // The modal call blocks the test body, so the handler runs in the dialog's nested event loop.
    // It walks the top-level windows to find the dialog, because the test holds no pointer to it.
    timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dlg = dynamic_cast<CGroupPropertiesDlg*>(w);
            if (!dlg || !dlg->IsModal()) continue;
            // A group id of 0 marks a group not yet stored, so the first run types "Created" and
            // the edit run, whose group has an id, types "Renamed".
            dlg->GetNameBox()->SetValue(dlg->GetModel().Group().GetGroupID() ? "Renamed" : "Created");
            Click(dlg, wxID_OK);
        }
    });
    // The timer has to be running before the modal call, as nothing after that call executes until
    // the dialog ends. It fires once, so the edit below needs its own start.
    timer.StartOnce(200);
    CGroupEntry made;
    stores_.Groups().NewGroupDialog(made, false, false, false);
    ASSERT_NE(made.GetGroupID(), 0u);
    EXPECT_EQ(made.GetName(), "Created");
    timer.StartOnce(200);
    // An empty string is the result of a successful edit.
    EXPECT_EQ(stores_.Groups().EditGroup(made.GetGroupID()), "");
    CGroupEntry renamed;
    ASSERT_TRUE(stores_.Groups().GetGroups().Lookup(made.GetGroupID(), renamed));
    EXPECT_EQ(renamed.GetName(), "Renamed");
    // dialogs is a local that stores_ outlives, so the store lets go of it before it leaves scope.
    stores_.SetGroupDialogs(nullptr);
}

TEST_F(GroupPropertiesDlgTest, SplitDialogChecksItsRange) {
    auto* dlg = new CGroupSplitDlg(frame_);
    EXPECT_EQ(dlg->GetTitle(), "Split Groups");
    EXPECT_EQ(dlg->GetSizeBox()->GetValue(), "20000");
    // 1 lies below the accepted range: one message appears and OK is refused. 500 is then accepted
    // and lands in m_nMaxPerGroup.
    dlg->GetSizeBox()->SetValue("1");
    Click(dlg, wxID_OK);
    EXPECT_NE(dlg->GetReturnCode(), wxID_OK);
    EXPECT_EQ(boxes_.shown.size(), 1u);
    dlg->GetSizeBox()->SetValue("500");
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg->m_nMaxPerGroup, 500);
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
