/*
 * Drives the contact editing dialog and the duplicate dialog without showing them: each test
 * builds one over a hidden owner frame, fills controls found by id, and fires buttons as hand-made
 * events. The results are read from the return code, the controls, the scripted message boxes and
 * the contact stores. The fixture opens those stores in a temporary folder and redirects the
 * process-wide settings and message boxes, which must be put back after each test. Where a test
 * sets flags on the form, it does so before Init, because Init fills the controls from them.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

#include "contacts/ContactStores.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// The handlers run before this returns, so the caller can check the outcome on its next line. A
// missing button ends only this helper; the test itself carries on.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Gives null when the id is missing or belongs to another kind of control. The callers dereference
// it unchecked, so a wrong id crashes the test.
wxTextCtrl* Text(wxWindow* dlg, int id) {
    return dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
}

class ContactPropertiesDlgTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetCountryCode("44");
        // Binary mode keeps the CRLF line ends as written. The stream is a temporary that closes
        // at the end of this statement, so the file is complete before a dialog looks for it.
        std::ofstream(dir_ / "countries.dat", std::ios::binary)
            << "GB\t44\tUnited Kingdom\r\nUS\t1\tUnited States\r\n";
        SetMessageBoxes(&boxes_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "owner");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
        CGroupEntry g;
        g.SetGroupID(stores_.Groups().NextGroupID());
        g.SetName("Friends");
        ASSERT_TRUE(stores_.Groups().AddGroup(g));
        group_ = g.GetGroupID();
    }
    void TearDown() override {
        // The owner goes before the stores are closed, since the dialogs under it were built over
        // them.
        frame_->Destroy();
        stores_.Close();
        // boxes_ dies with the fixture, so the global pointer to it must be dropped here.
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // The fixture does not create "none", so the country list has to come from the second folder.
    ListFolders folders() const { return {dir_ / "none", dir_.path()}; }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    CContactStores stores_;
    std::uint32_t group_ = 0;
    wxFrame* frame_ = nullptr;
};

TEST_F(ContactPropertiesDlgTest, NewContactWithPresetGroupIsStoredOnOk) {
    CContactEntry entry;
    // Code 44 with GB matches the first row of countries.dat, which the country list later shows
    // as "United Kingdom (GB)".
    entry.SetCountryCode("44");
    entry.SetCountryShortCode("GB");
    auto* dlg = new CContactPropertiesDlg(frame_, stores_, entry, folders());
    // Both values must be in place before Init: the group's tick is expected as soon as Init
    // returns.
    dlg->GetForm().m_bNewContact = true;
    dlg->GetForm().m_nPresetGroupID = group_;
    dlg->Init();
    EXPECT_EQ(dlg->GetTitle(), "Contact Properties");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(1841))->GetLabel(), "Custom 1:");
    auto* groups = dynamic_cast<wxListCtrl*>(dlg->FindWindow(CContactPropertiesDlg::IDC_GROUPS));
    ASSERT_EQ(groups->GetItemCount(), 1);
    EXPECT_TRUE(groups->IsItemChecked(0));
    Text(dlg, CContactPropertiesDlg::IDC_FIRST_NAME)
        ->SetValue("Ann");  // a text event: the display name follows
    Text(dlg, CContactPropertiesDlg::IDC_SURNAME)->SetValue("Lee");
    EXPECT_EQ(Text(dlg, CContactPropertiesDlg::IDC_DISPLAY_NAME)->GetValue(), "Ann Lee");
    // No box may have appeared so far. Otherwise the count of one after the first OK would prove
    // nothing.
    for (const auto& shown : boxes_.shown) ADD_FAILURE() << shown.first;
    auto* country = dynamic_cast<wxChoice*>(dlg->FindWindow(CContactPropertiesDlg::IDC_COUNTRY));
    EXPECT_EQ(country->GetStringSelection(), "United Kingdom (GB)");
    Click(dlg, wxID_OK);  // no number yet
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_NE(dlg->GetReturnCode(), wxID_OK);
    // The preview drops the space and puts country code 44 in place of the leading 0: 07700 900123
    // becomes 447700900123, shown after a blank.
    Text(dlg, CContactPropertiesDlg::IDC_MOBILE)->SetValue("07700 900123");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(CContactPropertiesDlg::IDC_PREVIEW))->GetLabel(),
              " 447700900123");
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    // The id is read from the caller's entry after OK, so that entry must carry the same id as the
    // stored contact.
    EXPECT_TRUE(stores_.Contacts().HasContact(entry.GetContactID()));
    EXPECT_TRUE(stores_.Groups().IsContactInGroup(group_, entry.GetContactID()));
    dlg->Destroy();
}

TEST_F(ContactPropertiesDlgTest, DuplicateWithoutAChoiceKeepsTheDialogOpen) {
    CContactEntry stored;
    stored.SetMobileNumber("07700900123");
    stored.SetFirstName("Kept");
    ASSERT_TRUE(stores_.Contacts().AddContact(stored, true));
    CContactEntry entry;
    auto* dlg = new CContactPropertiesDlg(frame_, stores_, entry, folders());
    dlg->GetForm().m_bNewContact = true;
    dlg->Init();
    int asked = 0;
    // The callback answers in place of a modal question, which would block the test. It receives
    // the contact already stored, not the one being typed.
    dlg->SetDuplicateChooser([&](const CContactEntry& other) {
        ++asked;
        EXPECT_EQ(other.GetFirstName(), "Kept");
        return static_cast<int>(wxID_CANCEL);  // Escape
    });
    Text(dlg, CContactPropertiesDlg::IDC_MOBILE)->SetValue("07700900123");
    Click(dlg, wxID_OK);
    EXPECT_EQ(asked, 1);
    // A cancelled choice must not count as OK, so the user can still correct the number.
    EXPECT_NE(dlg->GetReturnCode(), wxID_OK);
    dlg->Destroy();
}

TEST_F(ContactPropertiesDlgTest, DuplicateDialogShowsTheStoredContactAndItsChoice) {
    CContactEntry stored;
    stored.SetMobileNumber("07700900123");
    stored.SetFirstName("Kept");
    // This contact is not added to the store: the dialog shows the entry it is handed.
    auto* dlg = new CContactDuplicateDlg(frame_, stores_, stored, folders());
    EXPECT_EQ(dlg->GetTitle(), "Duplicate Contact");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg->FindWindow(1100))->GetLabel(), " Kept");
    EXPECT_EQ(dlg->GetChoice(), CContactDuplicateDlg::IDC_OVERWRITE);
    // SetValue on a radio button sends no event, so the choice has to be taken from the button's
    // state by the time OK is handled.
    dynamic_cast<wxRadioButton*>(dlg->FindWindow(CContactDuplicateDlg::IDC_MERGE))->SetValue(true);
    Click(dlg, wxID_OK);
    // The dialog ends with the id of the chosen option rather than wxID_OK, which is how its
    // caller learns the choice.
    EXPECT_EQ(dlg->GetReturnCode(), CContactDuplicateDlg::IDC_MERGE);
    dlg->Destroy();
}

TEST_F(ContactPropertiesDlgTest, ReadOnlyFormDisablesEveryField) {
    CContactEntry entry;
    entry.SetMobileNumber("07700900123");
    auto* dlg = new CContactPropertiesDlg(frame_, stores_, entry, folders());
    // Set before Init, which applies it to the controls.
    dlg->GetForm().m_bReadOnly = true;
    dlg->Init();
    for (int id : {1015, 1025, 1027, 1515, 1521, 1217, 638})
        EXPECT_FALSE(dlg->FindWindow(id)->IsEnabled()) << id;
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
