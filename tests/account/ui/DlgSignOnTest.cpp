// The log-in dialog on screen: its texts, the new-profile form when no profile
// exists, the profile chooser, a check that signs on, failures, Cancel during a
// check, and the default account in the configuration file.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "account/AccountTestSupport.h"
#include "account/DefaultAccount.h"
#include "account/ui/DlgSignOn.h"
#include "account/ui/WxDefaultAccountStore.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::ScriptedBoxes;

// Hands the button event straight to the button and returns when the handlers are done, so results
// can be checked on the next line. It does not look at whether the button is enabled; tests check
// that separately. A failed ASSERT leaves only this helper, and the calling test goes on.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Null when the id is missing or belongs to a control of another class, so a wrong template
// argument fails like a missing control.
template <class T>
T* Find(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

class DlgSignOnTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        // The folder has to be located before it can be created. Each test then writes its own
        // profiles there and calls LoadProfiles itself.
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
    }
    void TearDown() override {
        if (dlg) dlg->Destroy();
        wxTheApp->ProcessIdle();
        SetMessageBoxes(nullptr);
        // The default account lives outside the fixture and would otherwise decide which profile
        // the next test's dialog starts with.
        DefaultAccountStore().SetDefaultAccount("");
    }
    // A check that answers at once with `code`.
    CSignOnLogic::CheckFunction Answer(int code, std::string text = {}) {
        // `code` and `text` are copied, since the function outlives this call, while the name and
        // password it is given go into the fixture. The check does not run on the UI thread, so
        // tests read those two fields only after WaitForCheck.
        return [this, code, text](CInternetSettings, std::string user, std::string password) {
            checkedUser = user;
            checkedPassword = password;
            return CServerStatus(code, text);
        };
    }
    // Call this after LoadProfiles, and after setting the default account where a test needs one:
    // the dialog's form and its first choice follow from both.
    void Create(CSignOnLogic::CheckFunction check) {
        dlg = new CDlgSignOn(nullptr, profiles, std::move(check), [] { return CInternetSettings{}; });
        dlg->Show();
    }
    void WaitForCheck() {
        // The test runs no event loop that would drive the polling, so PollCheck is called by
        // hand. IsChecking is asked again afterwards, because that poll may have ended the check.
        // The result of the wait is dropped; a check that never ended shows in the end code tested
        // next.
        test::WaitUntil([&] {
            if (dlg->IsChecking()) dlg->PollCheck();
            return !dlg->IsChecking();
        });
    }

    test::ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
    CDlgSignOn* dlg = nullptr;
    // Filled by the function that Answer makes, with what the dialog passed to the check.
    std::string checkedUser, checkedPassword;
};

TEST_F(DlgSignOnTest, NoProfileOpensTheNewProfileFormAndCreatesTheProfile) {
    ASSERT_TRUE(profiles.LoadProfiles());
    Create(Answer(200, "Authenticated"));
    EXPECT_EQ(dlg->GetId(), 1017);
    EXPECT_EQ(dlg->GetTitle(), "Missivant");
    EXPECT_EQ(Find<wxStaticBox>(dlg, 1880)->GetLabel(), "Please enter your Quorvex username and password");
    EXPECT_EQ(Find<wxButton>(dlg, wxID_OK)->GetLabel(), "Log In");
    EXPECT_EQ(Find<wxCheckBox>(dlg, 1049)->GetLabel(), "Remember password");
    ASSERT_TRUE(dlg->IsNewProfileForm());
    EXPECT_TRUE(Find<wxTextCtrl>(dlg, 1882)->IsShown());
    EXPECT_FALSE(Find<wxChoice>(dlg, 1881)->IsShown());

    Find<wxTextCtrl>(dlg, 1882)->SetValue("newuser");
    Click(dlg, wxID_OK);  // no password yet
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kNeedPasswordText);
    // The blanks around the password are meant: the check must receive "secret" without them.
    Find<wxTextCtrl>(dlg, 810)->SetValue(" secret ");
    Click(dlg, wxID_OK);
    // The check answers at once and may be over by now, so either a running check or a state other
    // than Idle will do.
    EXPECT_TRUE(dlg->IsChecking() || dlg->GetLogic().GetState() != SignOnState::Idle);
    WaitForCheck();
    EXPECT_EQ(dlg->GetEndCode(), wxID_OK);
    EXPECT_EQ(checkedUser, "newuser");
    EXPECT_EQ(checkedPassword, "secret");
    EXPECT_GE(dlg->GetSelectedProfile(), 0);
    // The new profile must also be in the manager's list, under the index the dialog reports.
    EXPECT_EQ(profiles.FindProfile("newuser"), dlg->GetSelectedProfile());
    EXPECT_TRUE(std::filesystem::exists(home.ProfilesRoot() / "newuser" / "settings.dat"));
    EXPECT_EQ(DefaultAccountStore().GetDefaultAccount(), "newuser");
}

TEST_F(DlgSignOnTest, TheChooserLoadsTheChosenProfile) {
    test::WriteSettings(home.ProfilesRoot() / "amy",
                        {{"Username", "amy"}, {"Password", "kept"}, {"RememberPassword", "1"}});
    test::WriteSettings(home.ProfilesRoot() / "bo", {{"Username", "bo"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    DefaultAccountStore().SetDefaultAccount("bo");
    Create(Answer(200));
    EXPECT_FALSE(dlg->IsNewProfileForm());
    wxChoice* choice = Find<wxChoice>(dlg, 1881);
    // Two profiles and the "<select profile>" row make three.
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetStringSelection(), "bo");
    // Choosing from code has to load the profile as a user's choice would: the remembered password
    // and the tick box follow it.
    dlg->SetSelectedProfile(profiles.FindProfile("amy"));
    EXPECT_EQ(choice->GetStringSelection(), "amy");
    EXPECT_EQ(Find<wxTextCtrl>(dlg, 810)->GetValue(), "kept");
    EXPECT_TRUE(Find<wxCheckBox>(dlg, 1049)->GetValue());
    // "<select profile>" disables Log In.
    choice->SetStringSelection("<select profile>");
    // SetStringSelection changes the row without sending an event, so the choice event is sent by
    // hand. It names only the control, so the same event serves again for "amy" below.
    wxCommandEvent event(wxEVT_CHOICE, 1881);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
    EXPECT_FALSE(Find<wxButton>(dlg, wxID_OK)->IsEnabled());
    choice->SetStringSelection("amy");
    choice->ProcessWindowEvent(event);
    EXPECT_TRUE(Find<wxButton>(dlg, wxID_OK)->IsEnabled());
    Click(dlg, wxID_OK);
    WaitForCheck();
    EXPECT_EQ(dlg->GetEndCode(), wxID_OK);
    EXPECT_EQ(dlg->GetSelectedProfile(), profiles.FindProfile("amy"));
    // A successful sign-on leaves the settings on the chosen profile's folder and sees to it that
    // the folder has a Backup directory.
    EXPECT_EQ(GetSettingsFile().GetDataFolder(), (home.ProfilesRoot() / "amy").string());
    EXPECT_TRUE(std::filesystem::is_directory(home.ProfilesRoot() / "amy" / "Backup"));
}

// Enter signs on, also while the user list has the focus (it does not drop the list).
TEST_F(DlgSignOnTest, EnterOnTheUserListSignsOn) {
    test::WriteSettings(home.ProfilesRoot() / "amy",
                        {{"Username", "amy"}, {"Password", "kept"}, {"RememberPassword", "1"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    DefaultAccountStore().SetDefaultAccount("amy");
    Create(Answer(200));
    wxChoice* choice = Find<wxChoice>(dlg, 1881);
    choice->SetFocus();
    // GTK reports the focus through its events, so these are processed until the list really has
    // it; a key sent earlier would go elsewhere.
    ASSERT_TRUE(test::WaitUntil([&] {
        wxTheApp->Yield(true);
        return wxWindow::FindFocus() == choice;
    }, std::chrono::milliseconds(60'000)));
    // A Return as the toolkit delivers a key press: to the window, then to the list's
    // own button, which would drop the list down.
    GdkEvent* enter = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the window held in the event, so the event needs a reference of its
    // own.
    enter->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dlg->GetHandle()))));
    enter->key.send_event = TRUE;
    enter->key.time = GDK_CURRENT_TIME;
    enter->key.keyval = GDK_KEY_Return;
    // GTK expects a key event to name its device, so the keyboard of the display's default seat is
    // entered.
    gdk_event_set_device(enter, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                    gdk_window_get_display(enter->key.window))));
    // Goes through GTK's own dispatch instead of a wxWidgets event, because the point is which
    // widget gets the key first.
    gtk_main_do_event(enter);
    gdk_event_free(enter);
    WaitForCheck();
    EXPECT_EQ(checkedUser, "amy");
    EXPECT_EQ(dlg->GetEndCode(), wxID_OK);
}

TEST_F(DlgSignOnTest, TheProfileChosenAtTheStartOffersItsRememberedPassword) {
    test::WriteSettings(home.ProfilesRoot() / "amy",
                        {{"Username", "amy"}, {"Password", "kept"}, {"RememberPassword", "1"}});
    test::WriteSettings(home.ProfilesRoot() / "bo", {{"Username", "bo"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    DefaultAccountStore().SetDefaultAccount("amy");
    Create(Answer(200));
    // The test makes no choice here: the password and the tick box must be filled in by opening
    // the dialog alone.
    EXPECT_EQ(Find<wxChoice>(dlg, 1881)->GetStringSelection(), "amy");
    EXPECT_EQ(Find<wxTextCtrl>(dlg, 810)->GetValue(), "kept");
    EXPECT_TRUE(Find<wxCheckBox>(dlg, 1049)->GetValue());
    EXPECT_TRUE(Find<wxButton>(dlg, wxID_OK)->IsEnabled());
}

TEST_F(DlgSignOnTest, ThreeFailedChecksEndTheDialog) {
    test::WriteSettings(home.ProfilesRoot() / "amy", {{"Username", "amy"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    Create(Answer(401, "MFA is required"));
    Find<wxTextCtrl>(dlg, 810)->SetValue("wrong");
    // The end code is read at the start of each round, so it must still be 0 after the first and
    // second failures. Only the third failure ends the dialog, with wxID_CANCEL, and each of the
    // three shows one box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dlg->GetEndCode(), 0);
        Click(dlg, wxID_OK);
        WaitForCheck();
    }
    EXPECT_EQ(dlg->GetEndCode(), wxID_CANCEL);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].first, CSignOnLogic::FailureMessage("MFA is required"));
    EXPECT_EQ(GetSettingsFile().GetUsername(), "amy");  // the settings stay
}

TEST_F(DlgSignOnTest, CancelDuringACheckKeepsTheDialog) {
    test::WriteSettings(home.ProfilesRoot() / "amy", {{"Username", "amy"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    std::atomic<bool> started{false};
    Create([&](CInternetSettings settings, std::string, std::string) {
        started = true;
        while (!settings.abortRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Reports success although the check was given up, to show that a late 200 signs nobody
        // on.
        return CServerStatus(200, "late");
    });
    Find<wxTextCtrl>(dlg, 810)->SetValue("pw");
    Click(dlg, wxID_OK);
    EXPECT_TRUE(dlg->IsChecking());
    EXPECT_FALSE(Find<wxButton>(dlg, wxID_OK)->IsEnabled());
    // While a check runs, Cancel gives up that check only; the end code stays 0 and Log In can be
    // used again.
    Click(dlg, wxID_CANCEL);
    EXPECT_FALSE(dlg->IsChecking());
    EXPECT_EQ(dlg->GetEndCode(), 0);
    EXPECT_TRUE(Find<wxButton>(dlg, wxID_OK)->IsEnabled());
    // Waits until the abandoned check has returned its 200, without which the next test of
    // IsSignedOn would prove little. The function also refers to locals of this test, so it must
    // be over before they go.
    dlg->GetLogic().Join();
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
    // A second Cancel ends the dialog and clears the settings.
    Click(dlg, wxID_CANCEL);
    EXPECT_EQ(dlg->GetEndCode(), wxID_CANCEL);
    EXPECT_EQ(GetSettingsFile().GetDataFolder(), "");
}

TEST_F(DlgSignOnTest, ADamagedProfileOffersTheNewProfileForm) {
    // The settings hold no values, not even a user name, yet the folder is listed as a profile, so
    // the dialog starts with the chooser.
    test::WriteSettings(home.ProfilesRoot() / "blank", {});
    ASSERT_TRUE(profiles.LoadProfiles());
    Create(Answer(200));
    Find<wxTextCtrl>(dlg, 810)->SetValue("pw");
    // ScriptedBoxes answers the OK/Cancel question with Cancel: nothing changes.
    Click(dlg, wxID_OK);
    EXPECT_FALSE(dlg->IsNewProfileForm());
    // New opens the form that the Cancel answer above kept closed.
    Click(dlg, CDlgSignOn::IDC_NEW);
    EXPECT_TRUE(dlg->IsNewProfileForm());
}

TEST(WxDefaultAccountStoreTest, KeepsTheNameInTheConfigurationFile) {
    test::ScopedXdgHome home;
    CWxDefaultAccountStore store;
    EXPECT_EQ(store.GetFile(), (home.path() / "config" / "Quorvex Missivant" / "missivant.conf").string());
    EXPECT_EQ(store.GetDefaultAccount(), "");
    ASSERT_TRUE(store.SetDefaultAccount("Zoë"));
    // A second store object reads the name, so it must come from the file and not from the first
    // object's memory. The name has a letter outside ASCII to test its encoding both ways.
    EXPECT_EQ(CWxDefaultAccountStore().GetDefaultAccount(), "Zoë");
    const std::string text = test::ReadFile(store.GetFile());
    EXPECT_NE(text.find("[GlobalOptions]"), std::string::npos);
    // Only the key is searched for, which leaves open how the file writes the letter outside
    // ASCII.
    EXPECT_NE(text.find("DefaultAccount="), std::string::npos);
    ASSERT_TRUE(store.SetDefaultAccount(""));
    EXPECT_EQ(store.GetDefaultAccount(), "");
}

}  // namespace
}  // namespace missivant
