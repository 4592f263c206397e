// The setup wizard on screen: each mode's pages walked with Next and Back, the
// registration page's run, the claim and opt-in dialogs, and a UI thread that
// keeps handling events while a slowed simulator holds the replies.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "account/AccountTestSupport.h"
#include "account/OptInPage.h"
#include "account/ProfileFolders.h"
#include "account/ui/DlgRedeemCredits.h"
#include "account/ui/DlgSignOn.h"
#include "account/ui/SetupWizardDlg.h"
#include "account/ui/SetupwizPages.h"
#include "account/ui/SetupwizRegOnlineDlg.h"
#include "account/ui/USAOptinDlg.h"
#include "gateway/ServiceContext.h"
#include "gateway/SimFixture.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"

namespace missivant {
namespace {

using test::ServiceAddress;

using test::ScriptedBoxes;

// Delivers the event to the button directly and returns when its handlers are done. `dialog` may
// be the wizard or one page, as FindWindow searches the tree below it; the wizard has its own
// buttons and some pages have theirs.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void Toggle(wxWindow* dialog, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(dialog->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    // SetValue presses the button without sending an event, so the toggle event is sent after it;
    // a handler then finds the button already pressed.
    button->SetValue(true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

template <class T>
T* Find(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// SetValue sends a text event, unlike ChangeValue, so fields worked out from this one, such as the
// formatted mobile number, follow the new text.
void SetText(wxWindow* page, int id, const char* text) {
    auto* edit = Find<wxTextCtrl>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
}

// Requires the row to exist, so a renamed country fails here with its text. The event is sent by
// hand because selecting from code sends none, and the dialling code would not follow.
void Choose(wxWindow* page, int id, const char* text) {
    auto* choice = Find<wxChoice>(page, id);
    ASSERT_NE(choice, nullptr) << id;
    ASSERT_TRUE(choice->SetStringSelection(wxString::FromUTF8(text))) << text;
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

// Runs the UI until `done` holds (at most a minute).
bool PumpUntil(const std::function<bool()>& done) {
    // Events are processed before each look at `done`, since focus changes reach the program as
    // toolkit events. The true argument makes a nested Yield return quietly instead of raising an
    // assertion.
    return test::WaitUntil([&] {
        wxTheApp->Yield(true);
        return done();
    }, std::chrono::milliseconds(60'000));
}

// A letter typed on `window`, as the toolkit hands it on.
void TypeOn(wxWindow* window, wxChar letter) {
    wxKeyEvent key(wxEVT_CHAR);
    // Both the key code and the Unicode character are set, because a handler may read either one.
    key.m_keyCode = letter;
    key.m_uniChar = letter;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
}

// Points the service context (and with it every host) at the simulator.

class SetupWizardDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
        ASSERT_TRUE(profiles.LoadProfiles());
        sim::SimOptions options;
        // The account is random for each test, so tests take the name and password from the
        // simulator's options instead of repeating fixed ones.
        options.user = test::RandomToken("user");
        options.password = test::RandomToken("pw");
        sim_ = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        // The port is known only once the simulator has started, so the address is put together
        // after Start.
        address_.url = "http://127.0.0.1:" + std::to_string(sim_->HttpPort());
        GetServiceContext().SetSource(&address_);
    }
    void TearDown() override {
        // The wizard goes first, while the address, the simulator and the profile it works with
        // are still there. Tests that never call Create leave the pointer null.
        if (wizard) wizard->Destroy();
        wxTheApp->ProcessIdle();
        // The context must drop `address_` before the fixture goes away; doing so before Stop also
        // leaves nothing pointing at a stopped simulator.
        GetServiceContext().SetSource(nullptr);
        sim_->Stop();
        profiles.CloseProfile();
        SetMessageBoxes(nullptr);
    }
    void Create(bool registered = false) {
        // Has to be set before the wizard is built, which picks its first page by it: the
        // introduction for 0, the account page for 1.
        GetSettingsFile().SetRegistered(registered ? 1 : 0);
        // These functions stand in for the dialogs the wizard would open. Being online is taken as
        // given, the opt-in is accepted with its number noted, and a claim is only counted.
        CSetupWizardServices services;
        services.online = [] { return true; };
        services.optIn = [this](wxWindow*, const std::string& mobile) {
            optInNumbers.push_back(mobile);
            return true;
        };
        services.claim = [this](wxWindow*) { ++claims; };
        wizard = new CSetupWizardDlg(nullptr, profiles, nullptr, services);
        wizard->Show();
    }
    // Looks the page up on each call, so after Next or Back the same expression gives the new
    // page.
    wxWindow* Page() const { return wizard->GetPage(wizard->GetCurrentPage()); }
    bool Shown(int id) const { return wizard->FindWindow(id)->IsShown(); }
    bool Enabled(int id) const { return wizard->FindWindow(id)->IsEnabled(); }
    wxString Label(int id) const { return Find<wxButton>(wizard, id)->GetLabel(); }
    // Runs the wizard's polling (and the UI's events) until no work waits.
    void WaitForWork() {
        // Polls by hand as no event loop runs here. IsWaiting is asked again after PollWork,
        // because that call may end the work and turn the page.
        test::WaitUntil([&] {
            if (wizard->IsWaiting()) wizard->PollWork();
            return !wizard->IsWaiting();
        });
    }
    // Runs the UI's events until the wizard's work ended; true when an event queued
    // at the start ran while the work still waited.
    bool HandlesEventsWhileWaiting() {
        bool handledWhileWaiting = false;
        // If the work had run inside the click, it would be over by now: the loop below would not
        // be entered and this call would note false. While the work waits, the first pass runs it
        // before PollWork and it notes true.
        wxTheApp->CallAfter([&] { handledWhileWaiting = wizard->IsWaiting(); });
        const auto start = std::chrono::steady_clock::now();
        // The time limit keeps a reply that never comes from hanging the test run.
        while (wizard->IsWaiting() && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            wizard->PollWork();
        }
        // Runs the queued call in case the loop was never entered. It refers to a local of this
        // function, so it must not be left for later.
        wxTheApp->ProcessPendingEvents();
        return handledWhileWaiting;
    }
    // Fills and passes the new-user pages up to the registration page.
    void WalkToRegistration(const char* country) {
        // ASSERTs in here leave only this helper, so the tests check the current page again where
        // it matters.
        Toggle(Page(), CSetupwizIntroDlg::IDC_NEW_USER);
        Click(wizard, CSetupWizardDlg::IDC_NEXT);
        ASSERT_EQ(wizard->GetCurrentPage(), kPageNewAccount);
        SetText(Page(), CSetupwizAccnewDlg::IDC_FIRST_NAME, "Ann");
        SetText(Page(), CSetupwizAccnewDlg::IDC_SURNAME, "Lee");
        SetText(Page(), CSetupwizAccnewDlg::IDC_EMAIL, "ann@example.com");
        Choose(Page(), CCountryControls::IDC_COUNTRY, country);
        SetText(Page(), CCountryControls::IDC_MOBILE, "0821234567");
        Click(wizard, CSetupWizardDlg::IDC_NEXT);
        ASSERT_EQ(wizard->GetCurrentPage(), kPageTimeZone)
            << (boxes.shown.empty() ? "" : boxes.shown.back().first);
        Click(wizard, CSetupWizardDlg::IDC_NEXT);  // no zone yet
        ASSERT_EQ(wizard->GetCurrentPage(), kPageTimeZone);
        EXPECT_EQ(boxes.shown.back().first, kSelectTimeZoneText);
        auto* zone = Find<wxChoice>(Page(), CSetupwizZoneDlg::IDC_ZONE);
        // Selecting from code sends no event, so Next has to read the zone from the control
        // itself.
        zone->SetSelection(3);
        Click(wizard, CSetupWizardDlg::IDC_NEXT);
        ASSERT_EQ(wizard->GetCurrentPage(), kPageOtherDetails);
        // Nothing is filled in on this page; its details may be left out.
        Click(wizard, CSetupWizardDlg::IDC_NEXT);
        ASSERT_EQ(wizard->GetCurrentPage(), kPageRegisterOnline);
    }

    test::ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    CSetupWizardDlg* wizard = nullptr;
    // The mobile numbers the opt-in was asked about, in order.
    std::vector<std::string> optInNumbers;
    int claims = 0;
};

TEST_F(SetupWizardDlgTest, NewUserWalksNextAndBackAndRegisters) {
    Create();
    EXPECT_EQ(wizard->GetId(), 1011);
    EXPECT_EQ(wizard->GetTitle(), "Missivant Registration");
    ASSERT_EQ(wizard->GetCurrentPage(), kPageIntro);
    // On the first page Back and Network are hidden, not merely greyed; Network appears with the
    // registration page.
    EXPECT_FALSE(Shown(CSetupWizardDlg::IDC_BACK));
    EXPECT_FALSE(Shown(CSetupWizardDlg::IDC_NETWORK));
    EXPECT_EQ(Label(CSetupWizardDlg::IDC_FINISH), "&Cancel");
    Click(wizard, CSetupWizardDlg::IDC_NEXT);  // no choice yet
    EXPECT_EQ(boxes.shown.back().first, kMakeSelectionText);
    WalkToRegistration("United States (US)");
    EXPECT_TRUE(Shown(CSetupWizardDlg::IDC_NETWORK));
    // Next stays off here, because the way forward is the page's own Register button.
    EXPECT_FALSE(Enabled(CSetupWizardDlg::IDC_NEXT));
    // Back and Next keep what was typed.
    Click(wizard, CSetupWizardDlg::IDC_BACK);
    EXPECT_EQ(wizard->GetCurrentPage(), kPageOtherDetails);
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    ASSERT_EQ(wizard->GetCurrentPage(), kPageRegisterOnline);

    SetText(Page(), CSetupwizRegOnlineDlg::IDC_USER_NAME, "newbie");
    SetText(Page(), CSetupwizRegOnlineDlg::IDC_PASSWORD, "pw-1");
    SetText(Page(), CSetupwizRegOnlineDlg::IDC_CONFIRM, "pw-1");
    // Holds the registration reply for half a second, long enough to see the wizard waiting.
    sim_->AddFault(sim::SimFault::SlowReply(500, "/eapi/registration/register/1/1.1/"));
    Click(Page(), CSetupwizRegOnlineDlg::IDC_REGISTER);
    // The opt-in is asked inside the click, before the reply can arrive. Its number is the typed
    // 0821234567 with the leading 0 replaced by the dialling code 1 of the United States.
    ASSERT_EQ(optInNumbers, (std::vector<std::string>{"1821234567"}));
    ASSERT_TRUE(wizard->IsWaiting());
    EXPECT_FALSE(Enabled(CSetupWizardDlg::IDC_BACK));
    EXPECT_TRUE(HandlesEventsWhileWaiting());
    ASSERT_EQ(wizard->GetCurrentPage(), kPageClaimCredits)
        << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    // The account exists by now, so there is no way back to the registration form.
    EXPECT_FALSE(Enabled(CSetupWizardDlg::IDC_BACK));
    // rfind with position 0 tests for a prefix: the account name has to begin with QA.
    EXPECT_EQ(GetSettingsFile().GetValue(settings_keys::kQuorvexAccount).rfind("QA", 0), 0u);
    // The registration page was reached twice, through Back and Next, but only Register may send a
    // registration.
    ASSERT_EQ(sim_->Account().Registrations().size(), 1u);
    Click(Page(), CSetupwizClaimDlg::IDC_CLAIM);
    EXPECT_EQ(claims, 1);
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    ASSERT_EQ(wizard->GetCurrentPage(), kPageDone);
    // The button has one id and two labels: it cancels until the last page and finishes there.
    // Tests that click IDC_FINISH earlier are therefore cancelling.
    EXPECT_EQ(Label(CSetupWizardDlg::IDC_FINISH), "&Finish");
    Click(wizard, CSetupWizardDlg::IDC_FINISH);
    EXPECT_EQ(wizard->GetEndCode(), wxID_OK);
    EXPECT_TRUE(std::filesystem::exists(home.ProfilesRoot() / "newbie" / "settings.dat"));
    EXPECT_EQ(profiles.FindProfile("newbie"), wizard->GetProfileIndex());
}

// The keyboard: the page Next turned to takes the typing in its first field, and the
// long country list goes to the country whose first letter is typed on it.
TEST_F(SetupWizardDlgTest, KeysGoToTheNewPageAndTheCountryListTakesLetters) {
    Create();
    Toggle(Page(), CSetupwizIntroDlg::IDC_EXISTING_USER);
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    ASSERT_EQ(wizard->GetCurrentPage(), kPageAccount);
    wxWindow* userName = Page()->FindWindow(CSetupwizAccDlg::IDC_USER_NAME);
    // The focus moves only when the toolkit's events are processed, so it is waited for and not
    // read at once.
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == userName; }));

    auto* country = Find<wxChoice>(Page(), CCountryControls::IDC_COUNTRY);
    ASSERT_NE(country, nullptr);
    ASSERT_GT(country->GetCount(), 200u);
    // Starts from a known row, so that the first letter typed has to find the first match.
    country->SetSelection(0);
    std::vector<int> rowsWithU;
    for (unsigned i = 0; i < country->GetCount(); ++i)
        if (country->GetString(i).StartsWith("U")) rowsWithU.push_back(static_cast<int>(i));
    // The repeated letter below should move from one match to the next, which takes at least two
    // countries with it.
    ASSERT_GE(rowsWithU.size(), 2u);
    TypeOn(country, 'u');
    EXPECT_EQ(country->GetSelection(), rowsWithU[0]);
    // Typing a letter must act like a real choice, so the dialling code has to be filled in and
    // not just the row moved.
    const wxString dialling = Find<wxTextCtrl>(Page(), CSetupwizAccDlg::IDC_DIALLING)->GetValue();
    EXPECT_FALSE(dialling.empty());  // chosen as a click would choose it
    TypeOn(country, 'U');  // the same letter again: the next country with it
    EXPECT_EQ(country->GetSelection(), rowsWithU[1]);
}

TEST_F(SetupWizardDlgTest, ExistingUserChecksTheAccountWhileTheUiRuns) {
    // The fault is in place before the wizard starts, so the check's reply is held for 800 ms.
    sim_->AddFault(sim::SimFault::SlowReply(800, "/v1/messages"));
    Create();
    wizard->StartAtAccountPage();
    ASSERT_EQ(wizard->GetCurrentPage(), kPageAccount);
    SetText(Page(), CSetupwizAccDlg::IDC_USER_NAME, sim_->Options().user.c_str());
    SetText(Page(), CSetupwizAccDlg::IDC_PASSWORD, sim_->Options().password.c_str());
    SetText(Page(), CSetupwizAccDlg::IDC_CONFIRM, sim_->Options().password.c_str());
    Choose(Page(), CCountryControls::IDC_COUNTRY, "United Kingdom (GB)");
    EXPECT_EQ(Find<wxTextCtrl>(Page(), CSetupwizAccDlg::IDC_DIALLING)->GetValue(), "44");
    SetText(Page(), CCountryControls::IDC_MOBILE, "07700900123");
    // The formatted number is the country's code followed by the mobile number without its leading
    // 0: 44 and 7700900123.
    EXPECT_EQ(Find<wxTextCtrl>(Page(), CCountryControls::IDC_FORMATTED)->GetValue(), "447700900123");
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    ASSERT_TRUE(wizard->IsWaiting());
    EXPECT_FALSE(Enabled(CSetupWizardDlg::IDC_NEXT));
    EXPECT_FALSE(Enabled(CSetupWizardDlg::IDC_BACK));
    // The UI thread keeps handling events while the reply is held.
    EXPECT_TRUE(HandlesEventsWhileWaiting());
    ASSERT_EQ(wizard->GetCurrentPage(), kPageDone) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    Click(wizard, CSetupWizardDlg::IDC_BACK);
    EXPECT_EQ(wizard->GetCurrentPage(), kPageAccount);
    Click(wizard, CSetupWizardDlg::IDC_BACK);
    // StartAtAccountPage skipped the introduction, but Back still leads to it.
    EXPECT_EQ(wizard->GetCurrentPage(), kPageIntro);
}

TEST_F(SetupWizardDlgTest, CancelGivesUpASlowCheckAndAWrongPasswordFails) {
    sim_->AddFault([] {
        sim::SimFault f = sim::SimFault::SlowReply(1500, "/v1/messages");
        // The fault applies to one request only, so the second check, with the wrong password, is
        // answered without the delay.
        f.times = 1;
        return f;
    }());
    Create();
    wizard->StartAtAccountPage();
    SetText(Page(), CSetupwizAccDlg::IDC_USER_NAME, sim_->Options().user.c_str());
    SetText(Page(), CSetupwizAccDlg::IDC_PASSWORD, sim_->Options().password.c_str());
    SetText(Page(), CSetupwizAccDlg::IDC_CONFIRM, sim_->Options().password.c_str());
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    ASSERT_TRUE(wizard->IsWaiting());
    Click(wizard, CSetupWizardDlg::IDC_FINISH);  // gives up the wait; the wizard stays
    EXPECT_FALSE(wizard->IsWaiting());
    EXPECT_EQ(wizard->GetEndCode(), 0);
    // Waits for the abandoned check to end. The poll after it must ignore the late result: the
    // page stays and nobody is signed on, although the password was right.
    wizard->GetVerification().Join();
    wizard->PollWork();
    EXPECT_EQ(wizard->GetCurrentPage(), kPageAccount);
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
    SetText(Page(), CSetupwizAccDlg::IDC_PASSWORD, "wrong");
    SetText(Page(), CSetupwizAccDlg::IDC_CONFIRM, "wrong");
    Click(wizard, CSetupWizardDlg::IDC_NEXT);
    WaitForWork();
    EXPECT_EQ(wizard->GetCurrentPage(), kPageAccount);
    ASSERT_FALSE(boxes.shown.empty());
    // The box must begin with this text, and the service's 401 has to appear somewhere after it.
    EXPECT_EQ(boxes.shown.back().first.rfind("Unable to LogIn.\r\n\r\n", 0), 0u);
    EXPECT_NE(boxes.shown.back().first.find("(401)"), std::string::npos);
}

TEST_F(SetupWizardDlgTest, RegisteredModeAndCancel) {
    Create(true);
    EXPECT_EQ(wizard->GetCurrentPage(), kPageAccount);
    // In this mode the account page is the first one, so there is nothing to go back to.
    EXPECT_FALSE(Shown(CSetupWizardDlg::IDC_BACK));
    wizard->GetFlow().SetQuietCancel(false);
    GetSettingsFile().SetRegistered(0);
    // With quiet cancel off and the settings marked as not registered, Cancel asks first; No keeps
    // the wizard open, with its end code still 0.
    boxes.answers.push_back(BoxAnswer::No);
    Click(wizard, CSetupWizardDlg::IDC_FINISH);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], kCancelRegistrationQuestion);
    EXPECT_EQ(wizard->GetEndCode(), 0);
    wizard->SetQuietCancel(true);
    Click(wizard, CSetupWizardDlg::IDC_FINISH);
    EXPECT_EQ(wizard->GetEndCode(), wxID_CANCEL);
    // The count is still 1: the quiet cancel ended the wizard without asking a second time.
    EXPECT_EQ(boxes.asked.size(), 1u);
}

TEST_F(SetupWizardDlgTest, TheSignOnDialogRunsTheWizardForNew) {
    test::WriteSettings(home.ProfilesRoot() / "amy", {{"Username", "amy"}});
    ASSERT_TRUE(profiles.LoadProfiles());
    auto* dialog = new CDlgSignOn(nullptr, profiles, {}, [] { return CInternetSettings{}; });
    int runs = 0;
    // Takes the place of the real wizard. -1 stands for a cancelled run, and another value is the
    // index of the profile to use.
    dialog->SetWizardRunner([&](wxWindow*, bool atAccountPage) {
        ++runs;
        EXPECT_FALSE(atAccountPage);
        return runs == 1 ? -1 : profiles.FindProfile("amy");
    });
    Click(dialog, CDlgSignOn::IDC_NEW);  // cancelled: the dialog stays
    EXPECT_EQ(dialog->GetEndCode(), 0);
    EXPECT_FALSE(dialog->IsNewProfileForm());
    Click(dialog, CDlgSignOn::IDC_NEW);
    // The dialog ends within the click itself: the wizard's profile is taken over with no password
    // typed and no check waited for.
    EXPECT_EQ(dialog->GetEndCode(), wxID_OK);
    EXPECT_EQ(dialog->GetSelectedProfile(), profiles.FindProfile("amy"));
    dialog->Destroy();
}

TEST_F(SetupWizardDlgTest, ClaimDialogClaimsAndShowsTheBalance) {
    CSettingsFile& settings = GetSettingsFile();
    settings.SetUsername(sim_->Options().user);
    settings.SetPassword(sim_->Options().password);
    // The stored balance differs from the simulator's 40 on purpose. After the code worth 5 the
    // result must be 45, the service's balance, and not 1 + 5 = 6.
    settings.SetAvailableCredits(1);
    sim_->Account().SetCredits(40);
    sim_->Account().AddRegistrationCode("GIFT5", 5);
    auto* dialog = new CDlgRedeemCredits(nullptr, MakeInternetSettings, [] { return true; });
    dialog->Show();
    EXPECT_EQ(dialog->GetId(), 1082);
    EXPECT_EQ(dialog->GetTitle(), "Claim Credits");
    Click(dialog, wxID_OK);
    EXPECT_EQ(boxes.shown.back().first, kNeedClaimCodeText);
    // The edit takes 30 characters and never a 31st.
    dialog->SetCode(std::string(30, 'x'));
    EXPECT_EQ(Find<wxTextCtrl>(dialog, CDlgRedeemCredits::IDC_CODE)->GetValue().length(), 30u);
    dialog->SetCode(std::string(31, 'x'));
    // At most 30 and not exactly 30, which leaves open whether a longer text is cut or refused as
    // a whole.
    EXPECT_LE(Find<wxTextCtrl>(dialog, CDlgRedeemCredits::IDC_CODE)->GetValue().length(), 30u);
    dialog->SetCode("GIFT5");
    Click(dialog, wxID_OK);
    // The claim runs in the background like the wizard's work, so it too is polled by hand until
    // it ends.
    test::WaitUntil([&] {
        if (dialog->IsClaiming()) dialog->PollClaim();
        return !dialog->IsClaiming();
    });
    EXPECT_EQ(dialog->GetEndCode(), wxID_OK);
    EXPECT_EQ(boxes.shown.back().first,
              "Congratulations. Your credits have been successfully claimed. You now have 45.00 credits "
              "available.");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 45);
    dialog->Destroy();
}

TEST_F(SetupWizardDlgTest, OptInDialogShowsTheEscapedNumber) {
    auto* dialog = new CUSAOptinDlg(nullptr, test::SourceDir().string() + "/res/data");
    // Markup inside the number shows whether it is escaped before it goes into the page.
    dialog->SetMobileNumber("1555<b>0100");
    dialog->Show();
    EXPECT_EQ(dialog->GetId(), 28075);
    EXPECT_EQ(dialog->GetTitle(), "USA Opt In");
    EXPECT_EQ(Find<wxButton>(dialog, wxID_OK)->GetLabel(), "Accept");
    EXPECT_EQ(Find<wxButton>(dialog, wxID_CANCEL)->GetLabel(), "Cancel");
    EXPECT_NE(dialog->GetShownPage().find("1555&lt;b&gt;0100"), std::string::npos);
    // The mark that holds the number's place in the page must be gone once the number is in.
    EXPECT_EQ(dialog->GetShownPage().find(std::string(kMobileNumberMark)), std::string::npos);
    auto* html = Find<wxHtmlWindow>(dialog, CUSAOptinDlg::IDC_BROWSER);
    ASSERT_NE(html, nullptr);
    // The page source holds the escaped form, while the text the user reads must show the
    // characters as they were given.
    EXPECT_NE(html->ToText().Find("1555<b>0100"), wxNOT_FOUND);
    dialog->Destroy();
}

}  // namespace
}  // namespace missivant
