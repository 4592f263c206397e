// The settings dialog on screen: it opens on its first page and makes a page when
// its name is chosen, OK writes what changed to settings.dat, Cancel leaves the
// file and the settings as they were, the single-page modes show one page without
// the tree, the close box waits while the buttons are off, and "Test Sound" on a
// machine without audio shows nothing.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>

#include "account/AccountTestSupport.h"
#include "account/ui/ConfigMainDlg.h"
#include "account/ui/ConfigPages.h"
#include "account/ui/DlgSignOn.h"
#include "gateway/ServiceContext.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"

namespace missivant {
namespace {

namespace keys = settings_keys;
using P = ConfigPageId;

// FindWindow searches the whole tree below `window`, so the dialog can be passed for a control on
// one of its pages, once that page has been made. The result is null when the id is missing and
// also when the control is of another class.
template <class T>
T* Find(wxWindow* window, int id) {
    return dynamic_cast<T*>(window->FindWindow(id));
}

// Selects the row whose client data equals `data`, not the row with that number: 80 picks the
// entry that carries 80, wherever it stands. Without a match the selection stays as it was, and
// SetSelection sends no choice event.
void Choose(wxChoice* choice, int data) {
    for (unsigned int i = 0; i < choice->GetCount(); ++i)
        if (reinterpret_cast<std::intptr_t>(choice->GetClientData(i)) == data)
            choice->SetSelection(static_cast<int>(i));
}

class ConfigMainDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are answered by `boxes` from here on, so no test stops at a real box and
        // each text can be checked afterwards.
        SetMessageBoxes(&boxes);
        folder = home.path() / "anna";
        std::filesystem::create_directories(folder);
        CSettingsFile& settings = GetSettingsFile();
        settings.SetDataFolder(folder.string());
        // No profile manager opens this profile, so the test answers the open check itself.
        // TearDown takes the function out again, because the settings object is shared beyond this
        // fixture.
        settings.SetProfileOpenCheck([] { return true; });
        settings.SetUsername("anna");
        settings.SetPassword("secret");
        settings.SetInt(keys::kRememberPassword, 1);
        settings.SetCountryCode("44");
        settings.SetCountryShortCode("GB");
        settings.SetCellPhoneNo("07700900123");
        // Puts the values on disk before the dialog opens, which gives the tests a file whose
        // bytes they can compare before and after.
        ASSERT_TRUE(settings.Save(true));
    }
    void TearDown() override {
        // Destroy only queues a top-level window for deletion; the idle call that follows carries
        // it out while `boxes` and the settings are still in place.
        if (dialog) dialog->Destroy();
        wxTheApp->ProcessIdle();
        GetSettingsFile().SetProfileOpenCheck({});
        // `boxes` dies with the fixture, so the global pointer to it has to go first.
        SetMessageBoxes(nullptr);
    }
    // `flags` runs between construction and Prepare, so a single-page flag is in place before the
    // dialog is prepared and shown. The dialog is modeless: Show returns at once, and the tests
    // read the outcome from GetEndCode, which is 0 while the dialog has not ended.
    CConfigMainDlg* Open(const std::function<void(CConfigMainDlg&)>& flags = {}) {
        dialog = new CConfigMainDlg(nullptr);
        if (flags) flags(*dialog);
        dialog->Prepare();
        dialog->Show();
        return dialog;
    }
    std::string FileBytes() const { return test::ReadFile(folder / "settings.dat"); }

    test::ScopedXdgHome home;
    test::ScriptedBoxes boxes;
    std::filesystem::path folder;
    // TearDown destroys whatever this points to. A test that destroys the dialog itself must set
    // it back to null, or the window would be destroyed twice.
    CConfigMainDlg* dialog = nullptr;
};

TEST_F(ConfigMainDlgTest, OpensOnTheFirstPageAndMakesAPageWhenChosen) {
    Open();
    EXPECT_EQ(dialog->GetTitle(), "General Settings");
    EXPECT_TRUE(dialog->GetTree()->IsShown());
    // Eleven pages, less the Outlook and external-database pages (no maker registered here).
    EXPECT_EQ(dialog->GetTree()->GetCount(), 9u);
    // Pages are made on first use: the tree lists nine, but only the one on screen exists so far.
    EXPECT_EQ(dialog->GetLogic().GetCreatedCount(), 1);
    ASSERT_NE(dialog->GetPagePanel(P::AccountDetails), nullptr);
    EXPECT_TRUE(dialog->GetPagePanel(P::AccountDetails)->IsShown());
    auto* user = Find<wxTextCtrl>(dialog, account_page::IDC_USERNAME);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetValue(), "anna");
    EXPECT_FALSE(user->IsEditable());
    auto* country = Find<wxChoice>(dialog, account_page::IDC_COUNTRY);
    ASSERT_NE(country, nullptr);
    // The row follows from the country codes 44 and GB stored in SetUp.
    EXPECT_EQ(country->GetStringSelection(), "United Kingdom (GB)");

    ASSERT_TRUE(dialog->SelectPage(P::Signatures));
    EXPECT_EQ(dialog->GetLogic().GetCreatedCount(), 2);
    EXPECT_TRUE(dialog->GetPagePanel(P::Signatures)->IsShown());
    EXPECT_FALSE(dialog->GetPagePanel(P::AccountDetails)->IsShown());
    // A page made elsewhere is not listed while no maker is registered.
    EXPECT_FALSE(dialog->SelectPage(P::OutlookContacts));
    // The refused choice must not leave a half-made page behind, so the count stays at 2.
    EXPECT_EQ(dialog->GetLogic().GetCreatedCount(), 2);
}

TEST_F(ConfigMainDlgTest, OkWritesTheChangedValuesToTheFile) {
    Open();
    dialog->SelectPage(P::CustomFields);
    // ChangeValue sends no text event, unlike SetValue, so storing the name cannot depend on one.
    Find<wxTextCtrl>(dialog, userdef_page::kFieldIds[0])->ChangeValue("Birthday");
    dialog->SelectPage(P::LongMessages);
    Find<wxCheckBox>(dialog, concat_page::IDC_ENABLE)->SetValue(true);
    Find<wxCheckBox>(dialog, concat_page::IDC_ACK_COST)->SetValue(true);
    Find<wxCheckBox>(dialog, concat_page::IDC_ACK_TEST)->SetValue(true);
    // Row 1 is the second row and stands for three parts: the file must hold 3, not the row
    // number.
    Find<wxChoice>(dialog, concat_page::IDC_PARTS)->SetSelection(1);
    ASSERT_TRUE(dialog->ClickOk()) << (boxes.shown.empty() ? "" : boxes.shown[0].first);
    EXPECT_EQ(dialog->GetEndCode(), wxID_OK);
    const auto stored = test::ReadSettings(folder);
    EXPECT_EQ(stored.at("Custom1Name"), "Birthday");
    EXPECT_EQ(stored.at("concatenation_enabled"), "1");
    EXPECT_EQ(stored.at("concatenation_maxparts"), "3");
    // No page changed the password, so it has to survive the rewriting of the file.
    EXPECT_EQ(stored.at("Password"), "secret");
}

TEST_F(ConfigMainDlgTest, RefusedPageKeepsTheDialogOpenAndStoresNothing) {
    Open();
    dialog->SelectPage(P::CustomFields);
    // A valid edit on a page that is then left. When another page refuses at OK, this one must not
    // be stored either, so pages cannot be stored one by one as they pass.
    Find<wxTextCtrl>(dialog, userdef_page::kFieldIds[0])->ChangeValue("Birthday");
    dialog->SelectPage(P::Signatures);
    Find<wxCheckBox>(dialog, signature_page::IDC_USE_STD)->SetValue(true);
    // Blanks alone count as an empty signature once the standard signature is switched on.
    Find<wxTextCtrl>(dialog, signature_page::IDC_STD)->ChangeValue("  ");
    const std::string before = FileBytes();
    EXPECT_FALSE(dialog->ClickOk());
    EXPECT_EQ(dialog->GetEndCode(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, signature_page::kEmptyText);
    // Field numbers count from 1 in the settings and from 0 in kFieldIds, so this is the field
    // edited above. It must be unchanged in memory as well as in the file.
    EXPECT_EQ(GetSettingsFile().GetCustomFieldName(1), "Custom 1");
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ConfigMainDlgTest, CancelAfterEditsOnThreePagesChangesNothing) {
    const std::string bytes = FileBytes();
    // The values in memory are kept too, since a page could alter the settings object without the
    // file being written.
    const auto values = GetSettingsFile().GetAllValues();
    Open();
    Find<wxTextCtrl>(dialog, account_page::IDC_PASSWORD)->ChangeValue("changed");
    Find<wxTextCtrl>(dialog, account_page::IDC_CONFIRM)->ChangeValue("changed");
    dialog->SelectPage(P::Network);
    Choose(Find<wxChoice>(dialog, network_page::IDC_PORT), 80);
    Choose(Find<wxChoice>(dialog, network_page::IDC_ACCESS), kAccessNamedProxy);
    Find<wxTextCtrl>(dialog, network_page::IDC_PROXY_ADDRESS)->ChangeValue("proxy.test");
    dialog->SelectPage(P::Preferences);
    Find<wxCheckBox>(dialog, options_page::IDC_REMEMBER)->SetValue(false);
    dialog->ClickCancel();
    EXPECT_EQ(dialog->GetEndCode(), wxID_CANCEL);
    EXPECT_EQ(FileBytes(), bytes);
    EXPECT_EQ(GetSettingsFile().GetAllValues(), values);
}

TEST_F(ConfigMainDlgTest, TheNetworkPageShowsTheServiceAddressOfItsOwnInsteadOfAPort) {
    // Without and then with a service address of its own: the port choice, and how
    // often the address shows on the page.
    const auto expectPage = [this](bool portChosen, long addressShown) {
        Open();
        dialog->SelectPage(P::Network);
        auto* port = Find<wxChoice>(dialog, network_page::IDC_PORT);
        EXPECT_EQ(port->IsEnabled(), portChosen);
        long shown = 0;
        // The address has no id to look up, so the labels beside the port choice, under the same
        // parent, are counted by their text.
        for (wxWindow* w : port->GetParent()->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(w); text != nullptr && text->GetLabel() == "http://127.0.0.1:18155")
                ++shown;
        EXPECT_EQ(shown, addressShown);
        dialog->Destroy();
        dialog = nullptr;
        // Carries out the queued deletion now, so the old dialog is gone before the next one
        // opens.
        wxTheApp->ProcessIdle();
    };
    expectPage(true, 0);
    test::ServiceAddress address;
    address.url = "http://127.0.0.1:18155";
    GetServiceContext().SetSource(&address);
    expectPage(false, 1);
    // `address` is a local, so the service context must let go of it before the test returns.
    GetServiceContext().SetSource(nullptr);
}

TEST_F(ConfigMainDlgTest, SinglePageModesShowOnePageWithoutTheTree) {
    const struct {
        std::function<void(CConfigMainDlg&)> flag;
        const char* caption;
        P page;
    } modes[] = {
        {[](CConfigMainDlg& d) { d.showNetworkOnly = true; }, "Network Settings", P::Network},
        {[](CConfigMainDlg& d) { d.showStartupOptionsOnly = true; }, "Manage Startup Options",
         P::StartupOptions},
        {[](CConfigMainDlg& d) { d.showLongMessagesOnly = true; }, "Long Message Settings", P::LongMessages},
    };
    for (const auto& mode : modes) {
        Open(mode.flag);
        EXPECT_EQ(dialog->GetTitle(), mode.caption);
        // The tree is hidden but still filled, and holds just the row of the mode's page.
        EXPECT_FALSE(dialog->GetTree()->IsShown());
        EXPECT_EQ(dialog->GetTree()->GetCount(), 1u);
        EXPECT_EQ(dialog->GetLogic().GetCreatedCount(), 1);
        ASSERT_NE(dialog->GetPagePanel(mode.page), nullptr) << mode.caption;
        EXPECT_TRUE(dialog->GetPagePanel(mode.page)->IsShown());
        dialog->Destroy();
        // Deletion of the queued dialogs waits for the idle call in TearDown; the null keeps
        // TearDown from destroying the last one again.
        dialog = nullptr;
    }
}

TEST_F(ConfigMainDlgTest, CloseBoxIsRefusedWhileTheButtonsAreOff) {
    Open();
    dialog->EnableButtons(false);
    // Close returns false when the close event was vetoed, which is how the refusal shows here.
    EXPECT_FALSE(dialog->Close());
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kConfigBusyText);
    // OK is refused as well while the buttons are off, even when called directly and not through
    // its button.
    EXPECT_FALSE(dialog->ClickOk());
    dialog->EnableButtons(true);
    dialog->ClickCancel();
    EXPECT_EQ(dialog->GetEndCode(), wxID_CANCEL);
}

TEST_F(ConfigMainDlgTest, TestSoundWithoutAudioShowsNoError) {
    Open();
    dialog->SelectPage(P::IncomingMessages);
    auto* page = dynamic_cast<CConfigInboxDlg*>(dialog->GetPagePanel(P::IncomingMessages));
    ASSERT_NE(page, nullptr);
    // The field shows a fixed text for the program's own sound, not the path of a file.
    EXPECT_EQ(Find<wxTextCtrl>(dialog, inbox_page::IDC_SOUND)->GetValue(), inbox_page::kDefaultSoundText);
    page->TestSound();  // the program's own sound
    const std::filesystem::path wav = home.path() / "x.wav";
    test::TempDir dir;
    // The file holds the four letters RIFF and nothing more, so it has the start of a WAV file but
    // no sound data.
    Find<wxTextCtrl>(dialog, inbox_page::IDC_SOUND)->ChangeValue(dir.Write("ding.wav", "RIFF").string());
    page->TestSound();  // a broken file
    // Gives queued work a turn first, so that an error box raised late would be counted too.
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ConfigMainDlgTest, LogInDialogOffersTheStartupOptions) {
    CProfileManager profiles;
    ASSERT_TRUE(profiles.FindProfilesRoot());
    auto* signOn = new CDlgSignOn(nullptr, profiles);
    EXPECT_NE(Find<wxButton>(signOn, CDlgSignOn::IDC_OPTIONS), nullptr);
    // This dialog is not the fixture's `dialog`, so TearDown does not know of it and the test
    // destroys it itself.
    signOn->Destroy();
}

}  // namespace
}  // namespace missivant
