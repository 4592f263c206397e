/*
 * Checks how the contact selection dialog moves rows from the available list to the selected list,
 * and when it writes to the caller's id array. The dialog is not shown: rows are selected through
 * the list controls and buttons are fired as events. Model flags are set before Init, which fills
 * the lists from the stores. OK hands the chosen ids back through the pointer given to the
 * constructor, while Cancel must leave that array alone, so the array has to outlive the dialog.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "contacts/ContactStores.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Runs the button's handler at once, so list counts and the return code can be checked straight
// afterwards.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class ContactSelectDlgTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        SetMessageBoxes(&boxes_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "owner");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
    }
    void TearDown() override {
        frame_->Destroy();
        stores_.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // Numbers and names differ for each i: i = 1 gives 07701000001 and "Person 100001". Starting
    // at 100000 keeps the names equally long for the counts used here, so text order equals
    // creation order. A failed add stops this helper, not the calling test.
    void AddContacts(int n) {
        for (int i = 0; i < n; ++i) {
            CContactEntry c;
            c.SetMobileNumber("0770" + std::to_string(1000000 + i));
            c.SetDisplayName("Person " + std::to_string(100000 + i));
            ASSERT_TRUE(stores_.Contacts().AddContact(c, false));
        }
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    CContactStores stores_;
    wxFrame* frame_ = nullptr;
};

TEST_F(ContactSelectDlgTest, OpensOverTwentyThousandContactsAndMovesByIndex) {
    AddContacts(20000);
    std::vector<std::uint32_t> ids;
    auto* dlg = new CContactSelectDlg(frame_, stores_, &ids);
    // With internal contacts only, the address book button is expected to be disabled.
    dlg->GetModel().m_bInternalOnly = true;
    dlg->Init();
    EXPECT_EQ(dlg->GetTitle(), "Select Contacts");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(CContactSelectDlg::IDC_HEADING))->GetLabel(),
              "Selected Contacts");
    EXPECT_FALSE(dlg->FindWindow(CContactSelectDlg::IDC_ADDRESS_BOOK)->IsEnabled());
    EXPECT_EQ(dlg->GetAvailableList()->GetItemCount(), 20000);
    EXPECT_TRUE(dlg->GetAvailableList()->GetItemText(0).StartsWith("Person 100000 ("));
    // OK stays disabled while nothing is selected and is enabled by the first move.
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());
    // Row 1 is the second row, so "Person 100001" must be the one that moves. Taking row 0 by
    // mistake would show up in the name.
    dlg->GetAvailableList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(dlg, CContactSelectDlg::IDC_TO_SELECTED);
    EXPECT_EQ(dlg->GetSelectedList()->GetItemCount(), 1);
    EXPECT_TRUE(dlg->GetSelectedList()->GetItemText(0).StartsWith("Person 100001 ("));
    EXPECT_TRUE(dlg->FindWindow(wxID_OK)->IsEnabled());
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    ASSERT_EQ(ids.size(), 1u);
    // The data value of a selected row is the contact id that OK writes out.
    EXPECT_EQ(ids[0], dlg->GetModel().Selected().At(0).data);
    dlg->Destroy();
}

TEST_F(ContactSelectDlgTest, CancelLeavesTheCallersArrayAsPassed) {
    AddContacts(3);
    // The 7 is a marker: after Cancel it must be neither cleared nor joined by the contact that
    // was moved.
    std::vector<std::uint32_t> ids{7};
    auto* dlg = new CContactSelectDlg(frame_, stores_, &ids);
    dlg->GetModel().m_bSelectGroups = false;
    dlg->Init();
    dlg->GetAvailableList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(dlg, CContactSelectDlg::IDC_TO_SELECTED);
    Click(dlg, wxID_CANCEL);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{7}));
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
