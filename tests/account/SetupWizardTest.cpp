// The setup wizard without windows: the page order of each mode, the page
// checks with their messages, the registration form and reply, the claim rules
// and the balance update, the opt-in page, Finish, and runs against the
// simulator (account check, registration, claims).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/TestSupport.h"
#include "account/AccountTestSupport.h"
#include "account/ClaimCredits.h"
#include "account/OptInPage.h"
#include "account/ProfileFolders.h"
#include "account/Registration.h"
#include "account/SetupWizardFinish.h"
#include "account/SetupWizardFlow.h"
#include "account/SetupWizardPages.h"
#include "account/SignOnLogic.h"
#include "gateway/EventSink.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceContext.h"
#include "gateway/SimFixture.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "tools/service-sim/RequestGrammar.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --- The page order ---------------------------------------------------------------------

TEST(SetupWizardFlow, SequencesPerMode) {
    EXPECT_EQ(CSetupWizardFlow::Sequence(WizardMode::Registered), (std::vector<int>{1, 7}));
    EXPECT_EQ(CSetupWizardFlow::Sequence(WizardMode::ExistingUser), (std::vector<int>{0, 1, 7}));
    // The numbers are page ids in the order they are shown. Time zone (4) comes before other
    // details (3), so a position in the sequence must never be taken for a page id.
    EXPECT_EQ(CSetupWizardFlow::Sequence(WizardMode::NewUser), (std::vector<int>{0, 2, 4, 3, 5, 6, 7}));
}

TEST(SetupWizardFlow, NewUserWalkSkipsTheClaimPageBothWays) {
    bool registered = false;
    // The flow asks this function instead of keeping a copy, so a change to `registered` counts
    // from the next call on. The variable is captured by reference and has to outlive the flow.
    CSetupWizardFlow flow([&] { return registered; });
    EXPECT_EQ(flow.ShowCurrentPage(), kPageIntro);
    flow.SetIntroChoice(IntroChoice::NewUser);
    EXPECT_EQ(flow.GetMode(), WizardMode::NewUser);
    // The intro page is already showing, so four steps lead from it to the registration page. Next
    // moves on without SetRegistrationDone; that flag shows in the buttons, not in the walk.
    const int expected[] = {kPageNewAccount, kPageTimeZone, kPageOtherDetails, kPageRegisterOnline};
    for (int page : expected) EXPECT_EQ(flow.Next(), page);
    // No free credits: Next from the registration page lands on Done ...
    flow.SetClaimAllowed(false);
    EXPECT_EQ(flow.Next(), kPageDone);
    // ... and Back from Done lands on the registration page, not on Done again.
    EXPECT_EQ(flow.Back(), kPageRegisterOnline);
    EXPECT_EQ(flow.Next(), kPageDone);
    // With free credits the claim page shows both ways.
    flow.SetClaimAllowed(true);
    EXPECT_EQ(flow.Back(), kPageClaimCredits);
    EXPECT_EQ(flow.Back(), kPageRegisterOnline);
    EXPECT_EQ(flow.Next(), kPageClaimCredits);
    EXPECT_EQ(flow.Next(), kPageDone);
    EXPECT_EQ(flow.Next(), kPageDone);  // nothing after Done
}

TEST(SetupWizardFlow, ButtonStates) {
    bool registered = false;
    CSetupWizardFlow flow([&] { return registered; });
    flow.SetIntroChoice(IntroChoice::NewUser);
    // Without this the walk would skip the claim page, and the row for it would stop the test at
    // the page assertion.
    flow.SetClaimAllowed(true);
    // The rows have to stand in walking order, because the loop below moves on with Next after
    // each one and asserts that the flow is on the row's page.
    struct Case {
        int page;
        WizardButtons buttons;
    } cases[] = {
        {kPageIntro, {false, true, true, true, false, false}},
        {kPageNewAccount, {true, true, true, true, false, false}},
        {kPageTimeZone, {true, true, true, true, false, false}},
        {kPageOtherDetails, {true, true, true, true, false, false}},
        {kPageRegisterOnline, {true, true, true, false, false, true}},
        {kPageClaimCredits, {true, false, true, true, false, false}},
        {kPageDone, {true, true, true, false, true, false}},
    };
    flow.ShowCurrentPage();
    for (const auto& c : cases) {
        ASSERT_EQ(flow.GetCurrentPage(), c.page);
        EXPECT_EQ(flow.GetButtons(), c.buttons) << c.page;
        // Checked after the row itself, so the row sees the buttons as they are before the
        // registration has succeeded, and this sees Next become available.
        if (c.page == kPageRegisterOnline) {
            flow.SetRegistrationDone(true);
            EXPECT_TRUE(flow.GetButtons().nextEnabled);
        }
        flow.Next();
    }
    // The registered sequence starts on the account page: Back hidden.
    registered = true;
    CSetupWizardFlow done([&] { return registered; });
    EXPECT_EQ(done.ShowCurrentPage(), kPageAccount);
    EXPECT_FALSE(done.GetButtons().backShown);
}

TEST(SetupWizardFlow, StartAtAccountPageStaysExistingUser) {
    bool registered = false;
    CSetupWizardFlow flow([&] { return registered; });
    // The flow starts at position 1 of {0, 1, 7}, which is why Back still finds the intro page.
    flow.StartAtAccountPage();
    EXPECT_EQ(flow.ShowCurrentPage(), kPageAccount);
    EXPECT_EQ(flow.GetMode(), WizardMode::ExistingUser);
    EXPECT_EQ(flow.Back(), kPageIntro);
    flow.SetIntroChoice(IntroChoice::NewUser);
    // After this start the mode is settled: choosing a new user on the intro page has no effect,
    // and Next returns to the account page.
    EXPECT_EQ(flow.GetMode(), WizardMode::ExistingUser);
    EXPECT_EQ(flow.Next(), kPageAccount);
    EXPECT_EQ(flow.Next(), kPageDone);
}

TEST(SetupWizardFlow, FinishOrCancelFromEachMode) {
    bool registered = false;
    CSetupWizardFlow flow([&] { return registered; });
    flow.ShowCurrentPage();
    // Away from the Done page and without registered settings, closing means giving up, which asks
    // first unless quiet cancel is set.
    EXPECT_EQ(flow.OnFinishOrCancel(), FinishAction::AskCancel);
    flow.SetQuietCancel(true);
    EXPECT_EQ(flow.OnFinishOrCancel(), FinishAction::CancelNow);
    flow.SetQuietCancel(false);
    flow.SetIntroChoice(IntroChoice::ExistingUser);
    flow.Next();
    EXPECT_EQ(flow.Next(), kPageDone);
    // `registered` is still false here; being on the Done page is enough to finish.
    EXPECT_EQ(flow.OnFinishOrCancel(), FinishAction::Finish);
    // Registered settings finish from any page, without that page's check.
    CSetupWizardFlow again([&] { return registered; });
    again.SetIntroChoice(IntroChoice::NewUser);
    again.ShowCurrentPage();
    again.Next();
    registered = true;
    EXPECT_EQ(again.OnFinishOrCancel(), FinishAction::Finish);
    // The new user's position (page 2 of 7) is clamped into the registered sequence.
    EXPECT_EQ(again.ShowCurrentPage(), kPageDone);
    // Positions count from 0. The new user stood at position 1 of {0, 2, 4, 3, 5, 6, 7}, and the
    // same position in {1, 7} is page 7.
    EXPECT_EQ(again.GetPosition(), 1);
}

TEST(SetupWizardFlow, AFailedSaveClampsToTheDonePageOfTheModeInForce) {
    bool registered = false;
    CSetupWizardFlow flow([&] { return registered; });
    flow.SetIntroChoice(IntroChoice::NewUser);
    flow.SetClaimAllowed(true);
    flow.ShowCurrentPage();
    // Six steps go from position 0 to 6, the last of the seven new-user pages, because the claim
    // page is allowed and so counts as a step.
    for (int i = 0; i < 6; ++i) flow.Next();
    ASSERT_EQ(flow.GetCurrentPage(), kPageDone);
    ASSERT_EQ(flow.GetPosition(), 6);
    registered = true;  // left set by a failed save
    flow.ClampToDonePage();
    // The registered sequence {1, 7} has no position 6. Clamping to its last position, 1, keeps
    // the user on Done, and Back then follows the registered sequence to the account page.
    EXPECT_EQ(flow.GetPosition(), 1);
    EXPECT_EQ(flow.ShowCurrentPage(), kPageDone);
    EXPECT_EQ(flow.Back(), kPageAccount);
}

// --- Page checks ----------------------------------------------------------------------------

class SetupWizardPagesTest : public ::testing::Test {
protected:
    // The page checks store what they accept in the global settings file, so it is cleared on both
    // sides of each test.
    void SetUp() override { GetSettingsFile().Clear(true); }
    void TearDown() override { GetSettingsFile().Clear(true); }
    // Selection 0 is the prompt row of the country list. The two-letter code is not passed
    // separately, as the checks take it from the brackets in the item text.
    static CCountryFields Country(int selection, std::string item, std::string code, std::string mobile) {
        return CCountryFields{selection, std::move(item), std::move(code), std::move(mobile)};
    }
};

TEST_F(SetupWizardPagesTest, ExistingAccountChecksInOrder) {
    // The second row has a blank password and a confirmation that differs from it; the password
    // message wins, so that check comes first. "PW" shows that case counts, and the last row that
    // blanks around the password are dropped before it is compared.
    struct Case {
        const char* user;
        const char* password;
        const char* confirmation;
        const char* message;
        WizardField focus;
    } cases[] = {
        {"  ", "pw", "pw", kNeedWizardUserNameText, WizardField::UserName},
        {"ann", " ", "pw", kNeedWizardPasswordText, WizardField::Password},
        {"ann", "pw", "", kConfirmPasswordSameText, WizardField::Confirmation},
        {"ann", "pw", "PW", kConfirmPasswordSameText, WizardField::Confirmation},
        {" ann ", " pw ", "pw", nullptr, WizardField::None},
    };
    for (const auto& c : cases) {
        CAccountPageForm form{c.user, c.password, c.confirmation, {}};
        const PageCheck check = CheckAccountCredentials(form);
        EXPECT_EQ(check.ok, c.message == nullptr) << c.user << "/" << c.password;
        EXPECT_EQ(check.message, c.message ? c.message : "");
        EXPECT_EQ(check.focus, c.focus);
    }
    // The name was typed as " ann " and is stored without the blanks.
    EXPECT_EQ(GetSettingsFile().GetUsername(), "ann");

    // The edge for the mobile number lies between four characters, refused, and five, accepted.
    // The first row has a good number, so only the prompt selection can stop it.
    struct Detail {
        CCountryFields country;
        const char* message;
        WizardField focus;
    } details[] = {
        {Country(0, "<select your country>", "44", "07700900123"), kSelectCountryText, WizardField::Country},
        {Country(3, "United Kingdom (GB)", "44", "1234"), kNeedMobileText, WizardField::Mobile},
        {Country(3, "United Kingdom (GB)", " 44 ", "12345"), nullptr, WizardField::None},
    };
    for (const auto& d : details) {
        const PageCheck check = CheckAccountDetails(CAccountPageForm{"ann", "pw", "pw", d.country});
        EXPECT_EQ(check.ok, d.message == nullptr);
        EXPECT_EQ(check.message, d.message ? d.message : "");
        EXPECT_EQ(check.focus, d.focus);
    }
    CSettingsFile& settings = GetSettingsFile();
    EXPECT_EQ(settings.GetPassword(), "pw");
    // "GB" is cut from "United Kingdom (GB)", and the dialling code typed as " 44 " is stored
    // trimmed.
    EXPECT_EQ(settings.GetCountryShortCode(), "GB");
    EXPECT_EQ(settings.GetCountryCode(), "44");
    EXPECT_EQ(settings.GetCellPhoneNo(), "12345");
}

TEST_F(SetupWizardPagesTest, VerifyFailureNamesTextAndCode) {
    // A code from the service is put in brackets behind its text, and the sentence about multi
    // factor authentication follows. Only then can the password itself have been the problem.
    EXPECT_EQ(
        VerifyFailureText(401, "Login Failed"),
        "Unable to LogIn.\r\n\r\nLogin Failed (401)\r\n\r\nThis product doesn't currently support multi "
        "factor authentication (MFA). Please contact support@missivant.example to discuss possible "
        "solutions");
    // The service was not reached: what failed, without a code or the sign-in sentence.
    EXPECT_EQ(VerifyFailureText(-1, "The service could not be reached: SSL certificate problem (127.0.0.1:443)."),
              "Unable to LogIn.\r\n\r\nThe service could not be reached: SSL certificate problem "
              "(127.0.0.1:443).");
}

TEST_F(SetupWizardPagesTest, NewAccountChecksInOrder) {
    // Each refused row below changes one field and keeps the others good, so its message can come
    // from that field only.
    const CCountryFields good = Country(2, "South Africa (ZA)", "27", "0821234567");
    // The e-mail limit is 35 characters: "@example.com" has 12, so 24 letters before it make 36
    // and are refused, while 23 make 35 and pass.
    struct Case {
        CNewAccountPageForm form;
        const char* message;
        WizardField focus;
    } cases[] = {
        {{"", "Lee", "a@b.c", good}, kNeedFirstNameText, WizardField::FirstName},
        {{"Ann", "", "a@b.c", good}, kNeedSurnameText, WizardField::Surname},
        {{"Ann", "Lee", "ann-at-example", good}, kNeedEmailText, WizardField::Email},
        {{"Ann", "Lee", "abcdefghijklmnopqrstuvwx@example.com", good},
         kEmailTooLongText,
         WizardField::Email},
        {{"Ann", "Lee", "a@b.c", Country(0, "<select your country>", "27", "0821234567")},
         kSelectCountryText,
         WizardField::Country},
        {{"Ann", "Lee", "a@b.c", Country(2, "South Africa (ZA)", "27", "0821")},
         kNeedMobileText,
         WizardField::Mobile},
        {{"Ann", "Lee", "abcdefghijklmnopqrstuvw@example.com", good}, nullptr, WizardField::None},
    };
    for (const auto& c : cases) {
        const PageCheck check = CheckNewAccountPage(c.form);
        EXPECT_EQ(check.ok, c.message == nullptr) << c.form.email;
        EXPECT_EQ(check.message, c.message ? c.message : "");
        EXPECT_EQ(check.focus, c.focus);
    }
    CSettingsFile& settings = GetSettingsFile();
    // Only the last row passes, so these are its values, with the 35-character address kept whole.
    EXPECT_EQ(settings.GetValue(settings_keys::kEMailAddress), "abcdefghijklmnopqrstuvw@example.com");
    EXPECT_EQ(settings.GetValue(settings_keys::kFirstName), "Ann");
    EXPECT_EQ(settings.GetCountryShortCode(), "ZA");
    EXPECT_EQ(settings.GetCellPhoneNo(), "0821234567");
}

TEST_F(SetupWizardPagesTest, InitialEmailDropsAnInvalidAddress) {
    GetSettingsFile().SetValue(settings_keys::kEMailAddress, "not-an-address");
    // The page starts with an empty field rather than offering an address that its own check would
    // refuse.
    EXPECT_EQ(InitialEmail(), "");
    GetSettingsFile().SetValue(settings_keys::kEMailAddress, "ann@example.com");
    EXPECT_EQ(InitialEmail(), "ann@example.com");
}

TEST_F(SetupWizardPagesTest, TimeZoneAndRegistrationPage) {
    PageCheck check = CheckTimeZonePage(0, "<select your time zone>");
    EXPECT_EQ(check.message, kSelectTimeZoneText);
    EXPECT_EQ(check.focus, WizardField::TimeZone);
    EXPECT_TRUE(CheckTimeZonePage(4, "(UTC+02:00) Johannesburg").ok);
    // The text of the item is stored and not its row, so the setting does not depend on the order
    // of the list.
    EXPECT_EQ(GetSettingsFile().GetValue(settings_keys::kTimeZone), "(UTC+02:00) Johannesburg");

    CRegisterPageForm form{"", "pw", "pw"};
    EXPECT_EQ(CheckRegisterPage(form).message, kNeedWizardUserNameText);
    // Both fields are empty and therefore equal; the missing password has to be reported before
    // the comparison could let them pass.
    form = {"newbie", "", ""};
    EXPECT_EQ(CheckRegisterPage(form).message, kNeedWizardPasswordText);
    form = {"newbie", "pw", "pw2"};
    EXPECT_EQ(CheckRegisterPage(form).message, kConfirmPasswordIdenticalText);
    form = {" newbie ", " pw ", "pw"};
    EXPECT_TRUE(CheckRegisterPage(form).ok);
    EXPECT_EQ(GetSettingsFile().GetUsername(), "newbie");
    EXPECT_EQ(GetSettingsFile().GetPassword(), "pw");

    // The decision looks for "(US)" in the item text, with case, so "(us)" does not count. A true
    // second argument switches the question off even for the United States.
    EXPECT_TRUE(NeedsUsOptIn("United States (US)", false));
    EXPECT_FALSE(NeedsUsOptIn("United States (US)", true));
    EXPECT_FALSE(NeedsUsOptIn("Somewhere (us)", false));
    EXPECT_FALSE(NeedsUsOptIn("United Kingdom (GB)", false));
}

TEST_F(SetupWizardPagesTest, LiveNumber) {
    // The leading 0 of the national number is replaced by the dialling code: 44 and 7700900123.
    EXPECT_EQ(FormattedNumberText("44", "07700900123"), "447700900123");
    // Without a number the text stays empty instead of showing the dialling code alone, and code 0
    // below stands for no code at all.
    EXPECT_EQ(FormattedNumberText("44", ""), "");
    EXPECT_EQ(DiallingCodeText(0), "");
    EXPECT_EQ(DiallingCodeText(27), "27");
}

// --- The registration form ---------------------------------------------------------------

CRegistrationDetails Details() {
    // The values are picked to hit the special cases of the form: a blank before the mobile
    // number, an empty surname, a postal country still on its prompt, and characters in name and
    // password that need encoding. provideDetails stays at its default, which the first form test
    // takes as unticked.
    CRegistrationDetails d;
    d.sourceIdParameter = "source_id=QVRLN.QVRX.07.05.03";
    d.userName = "new_user";
    d.password = "p&ss word";
    d.formattedMobile = " 27821234567";
    d.email = "ann.lee@example.com";
    d.countryText = "South Africa (ZA)";
    d.postalCountryText = "<select your country>";
    d.timeZone = "(UTC+02:00) Johannesburg";
    d.firstName = "Ann";
    d.surname = "";
    d.diallingCode = "27";
    d.telephone = "0115551234";
    d.company = "Acme";
    d.postalCode = "2196";
    return d;
}

TEST(RegistrationForm, UntickedDetailsSendTheFixedBlock) {
    // Typed values are percent-encoded with lower-case hex, even "_" and "."; the source id is
    // already a whole parameter and goes in as it is. The mobile number loses its blank, the empty
    // surname becomes not_applicable and the prompt an empty postal country. Telephone, company
    // and postal code are typed in Details() but must not be sent while the box is unticked, so
    // the fixed values take their place.
    EXPECT_EQ(BuildRegistrationForm(Details()),
              "source_id=QVRLN.QVRX.07.05.03&username=new%5fuser&password=p%26ss%20word&msisdn=27821234567"
              "&email=ann%2elee%40example%2ecom&country=ZA&postal_country=&time_zone=%28UTC%2b02%3a00%29%20"
              "Johannesburg&givenname=Ann&surname=not_applicable&telephone=11111111&fax=11111111&company=na"
              "&street1=na&street2=na&city=na&hear_from_us=na&postal_address1=na&postal_address2=na"
              "&postal_address3=na&postal_city=na&postal_code=11111111");
}

TEST(RegistrationForm, TickedDetailsSendTheTypedValues) {
    CRegistrationDetails d = Details();
    d.provideDetails = true;
    d.postalCountryText = "United Kingdom (GB)";
    // The telephone becomes 27 and 115551234, without its leading 0. Fields left empty still need
    // a value: not_applicable for text, 11111111 for the fax number.
    EXPECT_EQ(BuildRegistrationForm(d),
              "source_id=QVRLN.QVRX.07.05.03&username=new%5fuser&password=p%26ss%20word&msisdn=27821234567"
              "&email=ann%2elee%40example%2ecom&country=ZA&postal_country=GB&time_zone=%28UTC%2b02%3a00%29%20"
              "Johannesburg&givenname=Ann&surname=not_applicable&telephone=27115551234&fax=11111111"
              "&company=Acme&street1=not_applicable&street2=not_applicable&city=not_applicable"
              "&hear_from_us=hfu-todo&postal_address1=not_applicable&postal_address2=not_applicable"
              "&postal_address3=not_applicable&postal_city=not_applicable&postal_code=2196");
}

TEST(RegistrationForm, TheSimulatorsGrammarTakesBothForms) {
    CRegistrationDetails d = Details();
    // CheckFormGrammar returns an empty text for a form it accepts and the complaint otherwise.
    // Run on the client's own output, it keeps the form builder and the simulator in step.
    EXPECT_EQ(sim::CheckFormGrammar("/eapi/registration/register/1/1.1/", BuildRegistrationForm(d)), "");
    d.provideDetails = true;
    EXPECT_EQ(sim::CheckFormGrammar("/eapi/registration/register/1/1.1/", BuildRegistrationForm(d)), "");
    // A value that is not encoded is refused.
    EXPECT_NE(sim::CheckFormGrammar("/eapi/registration/register/1/1.1/",
                                    "source_id=QVRLN.QVRX.07.05.03&username=a b&password=x"),
              "");
}

TEST(RegistrationReply, EachReplyReadsAsThePageTellsIt) {
    // 12029 is no HTTP status but a connection error, so the text is reported as it came and
    // nothing is read from it as a reply.
    RegistrationOutcome o = ReadRegistrationReply(12029, "(12029): There was a problem connecting.", "ann");
    EXPECT_EQ(o.kind, RegistrationOutcome::Kind::Failed);
    // rfind with position 0 tests the beginning of the message only.
    EXPECT_EQ(
        o.message.rfind("Unable to register online. A new account was not created.\n\n(12029): There", 0),
        0u);
    EXPECT_NE(o.message.find("contact us at support@missivant.example."), std::string::npos);
    // A refusal also arrives with status 200. The number before the "|" decides: 0 is registered,
    // 1 is a taken name, and another number such as 7 is a refusal with its text.
    o = ReadRegistrationReply(200, "1|Username already in use\n", "ann");
    EXPECT_EQ(o.kind, RegistrationOutcome::Kind::NameTaken);
    EXPECT_EQ(o.message,
              "Setup was unable to Register a new account, because the Username [ann] is already in use.\n\n"
              "Please select another Username, then try to Register again.");
    o = ReadRegistrationReply(200, "7|<span class=\"error\">Bad data</span>\n", "ann");
    EXPECT_EQ(o.kind, RegistrationOutcome::Kind::Refused);
    // The tags around "Bad data" are removed, since the message is shown as plain text.
    EXPECT_EQ(
        o.message,
        "Setup was unable to Register a new account. See below for more information.\n\n(7),   Bad data\n");
    o = ReadRegistrationReply(200, "0|QA700001\n", "ann");
    EXPECT_EQ(o.kind, RegistrationOutcome::Kind::Registered);
    EXPECT_TRUE(o.claimAllowed);
    EXPECT_EQ(o.account, "QA700001");
    // The marker in the reply withdraws the claim page, yet it stays in the account text: that is
    // everything behind the "|" without the line end.
    o = ReadRegistrationReply(200, "0|QA700002 NO_FREE_CREDITS_AVAILABLE\n", "ann");
    EXPECT_FALSE(o.claimAllowed);
    EXPECT_EQ(o.account, "QA700002 NO_FREE_CREDITS_AVAILABLE");
}

// --- Claims and the opt-in page ----------------------------------------------------------

TEST(ClaimCodes, Rules) {
    // The rows sit on the edges of the length bands: 15 is still a claim code and 16 is not, 30 is
    // a bad voucher and 31 is invalid. Inside the voucher lengths 22 and 23 the number of "-"
    // decides. The umlaut row has 14 characters but 28 bytes, so a count in bytes would make it a
    // bad voucher.
    struct Case {
        std::string code;
        ClaimCodeKind kind;
    } cases[] = {
        {"", ClaimCodeKind::Empty},
        {"A", ClaimCodeKind::ClaimCode},
        {std::string(15, 'x'), ClaimCodeKind::ClaimCode},
        {std::string(16, 'x'), ClaimCodeKind::BadVoucher},
        {std::string(21, 'x'), ClaimCodeKind::BadVoucher},
        {"ABCDEF-GHIJK-LMNOP-QRS", ClaimCodeKind::Voucher},      // 22, three '-'
        {"ABCDEF-GHIJK-LMNOP-QRST", ClaimCodeKind::Voucher},     // 23
        {"ABCDEFG-HIJKLMNOP-QRSTU", ClaimCodeKind::BadVoucher},  // 23, two '-'
        {std::string(24, 'x'), ClaimCodeKind::BadVoucher},
        {std::string(30, 'x'), ClaimCodeKind::BadVoucher},
        {std::string(31, 'x'), ClaimCodeKind::Invalid},
        {"ÄÖÜäöüßÄÖÜäöüß", ClaimCodeKind::ClaimCode},  // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyClaimCode(c.code), c.kind) << c.code;
    EXPECT_EQ(ClaimCodeRefusal(ClaimCodeKind::Empty), kNeedClaimCodeText);
    EXPECT_EQ(ClaimCodeRefusal(ClaimCodeKind::BadVoucher), kBadVoucherText);
    EXPECT_EQ(ClaimCodeRefusal(ClaimCodeKind::Invalid), kInvalidClaimCodeText);
    // An empty refusal means that the code may be sent.
    EXPECT_EQ(ClaimCodeRefusal(ClaimCodeKind::Voucher), "");
}

TEST(ClaimCodes, BalanceUpdate) {
    CSettingsFile& settings = GetSettingsFile();
    // The settings file is global and this test has no fixture, so it clears the file itself at
    // both ends.
    settings.Clear(true);
    settings.SetAvailableCredits(10);
    settings.SetLowCreditWarnLevel(5);
    settings.SetLowerCreditLevel(0);
    settings.SetUpperCreditLevel(100);
    // The balance rises from 10 to 510.75: the lower level is set to the warning level, 5, and the
    // upper level to the whole part, 510.
    ApplyNewBalance(510.75f);
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 510.75f);
    EXPECT_EQ(settings.GetLowerCreditLevel(), 5);
    EXPECT_EQ(settings.GetUpperCreditLevel(), 510);
    // A lower balance re-arms nothing and keeps the upper level.
    settings.SetLowerCreditLevel(0);
    ApplyNewBalance(20);
    EXPECT_EQ(settings.GetLowerCreditLevel(), 0);
    EXPECT_EQ(settings.GetUpperCreditLevel(), 510);

    // Replies: a refusal keeps the balance; a claim without a balance still succeeds.
    ClaimOutcome o = ReadClaimReply({200, "24|invalid voucher\n", false, 0});
    EXPECT_FALSE(o.claimed);
    EXPECT_EQ(o.message, "invalid voucher");
    o = ReadClaimReply({12029, "(12029): Please ensure you are connected to the Internet.", false, 0});
    EXPECT_FALSE(o.claimed);
    EXPECT_EQ(o.message, "(12029): Please ensure you are connected to the Internet.");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 20);
    o = ReadClaimReply({200, "0|10\n", false, 0});
    EXPECT_TRUE(o.claimed);
    EXPECT_EQ(o.message, kClaimedText);
    // The 10 in "0|10" is not added to the stored balance. Without a fetched balance the old value
    // stays, even though the claim succeeded.
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 20);
    o = ReadClaimReply({200, "0|10\n", true, 1234.5f});
    // The message groups thousands and shows two decimals, while the stored value stays a plain
    // number.
    EXPECT_EQ(o.message, std::string(kClaimedText) + " You now have 1,234.50 credits available.");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 1234.5f);
    settings.Clear(true);
}

TEST(OptInPage, TheNumberIsEscapedInEveryPlace) {
    // The page holds the mark with its angle brackets already escaped, so a search for a bare
    // "<MOBILE_NUMBER>" would find nothing.
    const std::string page = "<p>&lt;MOBILE_NUMBER&gt; and <b>&lt;MOBILE_NUMBER&gt;</b></p>";
    EXPECT_EQ(FillOptInPage(page, "15551234567"), "<p>15551234567 and <b>15551234567</b></p>");
    EXPECT_EQ(FillOptInPage(page, ""), "<p> and <b></b></p>");
    // Text put into HTML has to be escaped, or a typed value could add markup to the page.
    EXPECT_EQ(FillOptInPage(page, "<script>x</script>&"),
              "<p>&lt;script&gt;x&lt;/script&gt;&amp; and <b>&lt;script&gt;x&lt;/script&gt;&amp;</b></p>");
    // The shipped page holds the mark.
    const std::string shipped = LoadOptInPage(test::SourceDir().string() + "/res/data");
    ASSERT_FALSE(shipped.empty());
    // If the shipped page lost the mark, FillOptInPage would have nothing to replace and the
    // number would not appear, so the real file is checked too.
    EXPECT_NE(shipped.find(kMobileNumberMark), std::string::npos);
    EXPECT_EQ(LoadOptInPage("/nonexistent-folder"), "");
}

// --- Finish ---------------------------------------------------------------------------------

class RecordingEvents : public IEventSink {
public:
    int Add(const CEventItem& item) override {
        items.push_back(item);
        // Returns the index of the new item. The copies let a test read the notices after Finish
        // has returned.
        return static_cast<int>(items.size()) - 1;
    }
    std::vector<CEventItem> items;
};

class RecordingHost : public ISetupWizardHost {
public:
    explicit RecordingHost(CProfileManager& profiles) : profiles_(profiles) {}
    // The index is noted before the manager is asked, so an attempt that fails is recorded too.
    // The call goes to the fixture's own manager, so IsProfileOpen there tells whether the opening
    // worked.
    bool OpenProfile(int index) override {
        opened.push_back(index);
        return profiles_.SelectProfile(index);
    }
    IEventSink* GetEventSink() override { return &events; }
    std::vector<int> opened;
    RecordingEvents events;

private:
    CProfileManager& profiles_;
};

class SetupWizardFinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        ASSERT_TRUE(profiles.FindProfilesRoot());
        ASSERT_TRUE(profiles.CreateProfilesRoot());
        ASSERT_TRUE(profiles.LoadProfiles());
    }
    void TearDown() override {
        // Closing also empties folder and user in the global settings file, which outlives the
        // fixture. It is called whether or not the test opened a profile.
        profiles.CloseProfile();
        SetMessageBoxes(nullptr);
    }
    ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
};

TEST_F(SetupWizardFinishTest, RefusesAnUnsafeNameBeforeAnyFolder) {
    RecordingHost host(profiles);
    // "unregistered" would do as a folder name, but it is the placeholder profile, so Finish has
    // to refuse it as well as the names that are unsafe.
    for (const char* name : {"../evil", "a/b", ".hidden", "unregistered"}) {
        GetSettingsFile().SetUsername(name);
        const WizardFinishResult r = FinishSetupWizard(profiles, host, false, true);
        EXPECT_EQ(r.kind, WizardFinishResult::Kind::ProfileFailed) << name;
        EXPECT_NE(r.message.find("could not be created"), std::string::npos);
    }
    // Nothing may be left behind by a refusal, neither in the root nor, for "../evil", beside it.
    EXPECT_TRUE(fs::is_empty(home.ProfilesRoot()));
    EXPECT_FALSE(fs::exists(home.ProductFolder() / "evil"));
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(SetupWizardFinishTest, AFailedSaveUndoesRegistered) {
    RecordingHost host(profiles);
    CSettingsFile& settings = GetSettingsFile();
    settings.SetUsername("ann");
    settings.SetPassword("pw");
    // A folder named settings.dat cannot be replaced by the save.
    fs::create_directories(home.ProfilesRoot() / "ann" / "settings.dat" / "x");
    const WizardFinishResult r = FinishSetupWizard(profiles, host, true, true);
    EXPECT_EQ(r.kind, WizardFinishResult::Kind::SaveFailed);
    EXPECT_EQ(r.message, kSettingsNotSavedText);
    // The flag is part of what is saved, so it has to be set before the save and taken back when
    // that fails. Left at 1, it would switch the wizard flow to the registered sequence.
    EXPECT_EQ(settings.IsRegistered(), 0);
    // Opening the profile and adding the notice come after the save, so a failed save has done
    // neither.
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.events.items.empty());
}

TEST_F(SetupWizardFinishTest, RememberOffKeepsThePasswordOffTheDisk) {
    RecordingHost host(profiles);
    CSettingsFile& settings = GetSettingsFile();
    settings.SetUsername("bob");
    settings.SetPassword("secret-pw");
    settings.SetCountryCode("27");
    // The first flag tells an existing user from a new one, the second whether the password is
    // remembered.
    const WizardFinishResult r = FinishSetupWizard(profiles, host, false, false);
    ASSERT_EQ(r.kind, WizardFinishResult::Kind::Done) << r.message;
    const auto values = ReadSettings(home.ProfilesRoot() / "bob");
    // A missing key and an empty value both count as not stored.
    EXPECT_EQ(values.count("Password") ? values.at("Password") : std::string(), "");
    EXPECT_EQ(values.at("RememberPassword"), "0");
    EXPECT_EQ(values.at("senderid_enabled"), "0");
    EXPECT_TRUE(host.events.items.empty());  // a new user gets no notice
    // The profile is opened exactly once, with the index that the result reports.
    EXPECT_EQ(host.opened, (std::vector<int>{r.profileIndex}));
}

// --- Against the simulator -------------------------------------------------------------

// Points the service context (and with it every host) at the simulator.
class ServiceAddress final : public DefaultServiceContextSource {
public:
    // Only the address is replaced; the other answers come from the default source. It is read
    // from `url`, which can be set once the port is known.
    std::string GetServiceUrlOverride() const override { return url; }
    std::string url;
};

class SetupWizardSimTest : public SetupWizardFinishTest {
protected:
    void SetUp() override {
        SetupWizardFinishTest::SetUp();
        sim::SimOptions options;
        // Random values for each run, so a sign-on can succeed only with what this simulator was
        // given.
        options.user = RandomToken("user");
        options.password = RandomToken("pw");
        sim_ = std::make_unique<sim::ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        // The port can be asked for only after Start, so the address is built here and handed to
        // the service context last.
        address_.url = "http://127.0.0.1:" + std::to_string(sim_->HttpPort());
        GetServiceContext().SetSource(&address_);
    }
    void TearDown() override {
        // The context holds a pointer to a member of this fixture, so it is reset first, before
        // the simulator stops and the members are destroyed.
        GetServiceContext().SetSource(nullptr);
        sim_->Stop();
        SetupWizardFinishTest::TearDown();
    }
    const std::string& User() const { return sim_->Options().user; }
    const std::string& Password() const { return sim_->Options().password; }
    // Polls about every 5 ms until the state is no longer Waiting: 120000 ms give 24000 rounds.
    // When they run out it returns Waiting, so the caller's comparison fails instead of the test
    // hanging. The state type needs a value named Waiting; callers with another enum translate it
    // in their lambda. An end state may be polled again, so `poll` has to keep returning it.
    template <class Poll>
    static auto PollUntil(Poll poll, int limitMs = 120'000) {
        auto state = poll();
        for (int i = 0; i < limitMs / 5; ++i) {
            state = poll();
            if (state != decltype(state)::Waiting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return state;
    }

    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
};

TEST_F(SetupWizardSimTest, ExistingUserRunCreatesAndOpensTheProfile) {
    CSettingsFile& settings = GetSettingsFile();
    CAccountPageForm form{" " + User() + " ", Password() + " ", Password(),
                          CCountryFields{3, "United Kingdom (GB)", "44", "07700900123"}};
    ASSERT_TRUE(CheckAccountCredentials(form).ok);
    CSignOnLogic check;
    ASSERT_TRUE(check.Start(form.userName, form.password, MakeInternetSettings()));
    ASSERT_EQ(PollUntil([&] { return check.Poll(); }), SignOnState::SignedOn);
    ASSERT_EQ(sim_->RequestsTo("/v1/messages").size(), 1u);
    // GetCheckedPassword gives the password that the service accepted; after a cancelled or failed
    // check it is empty, as the tests below show.
    form.confirmation = check.GetCheckedPassword();
    ASSERT_TRUE(CheckAccountDetails(form).ok);

    RecordingHost host(profiles);
    const WizardFinishResult r = FinishSetupWizard(profiles, host, true, true);
    ASSERT_EQ(r.kind, WizardFinishResult::Kind::Done) << r.message;
    EXPECT_EQ(host.opened, (std::vector<int>{r.profileIndex}));
    EXPECT_TRUE(profiles.IsProfileOpen());
    const auto values = ReadSettings(home.ProfilesRoot() / User());
    EXPECT_EQ(values.at("Username"), User());
    EXPECT_EQ(values.at("Password"), Password());
    EXPECT_EQ(values.at("Registered"), "1");
    EXPECT_EQ(values.at("CountryCode"), "44");
    EXPECT_EQ(values.at("CountryShortCode"), "GB");
    EXPECT_EQ(values.at("CellPhoneNo"), "07700900123");
    // For a new user the same setting is 0, as RememberOffKeepsThePasswordOffTheDisk checks.
    EXPECT_EQ(values.at("senderid_enabled"), "1");
    EXPECT_EQ(values.at("SelectedServer"), "Automatic");
    EXPECT_EQ(values.at("FirstTime"), "1");
    EXPECT_EQ(values.at("RememberPassword"), "1");
    // The mask keeps all permission bits, so access for group or others would fail the comparison.
    EXPECT_EQ(fs::status(home.ProfilesRoot() / User()).permissions() & fs::perms::all, fs::perms::owner_all);
    // An existing user gets one notice, through the sink of the host; a new user gets none.
    ASSERT_EQ(host.events.items.size(), 1u);
    EXPECT_EQ(host.events.items[0].code, kExistingUserEventCode);
    EXPECT_EQ(host.events.items[0].type, "Information");
    EXPECT_EQ(host.events.items[0].description, kExistingUserEventText);
    // The folder stays set after Finish, so later saves go into the new profile.
    EXPECT_EQ(settings.GetDataFolder(), (home.ProfilesRoot() / User()).string());
}

TEST_F(SetupWizardSimTest, ALateAnswerAfterCancelChangesNothing) {
    // The reply takes 1.5 seconds, so the Poll right after Start still finds the check waiting and
    // Cancel comes before the answer.
    sim_->AddFault(sim::SimFault::SlowReply(1500, "/v1/messages"));
    CSignOnLogic check;
    ASSERT_TRUE(check.Start(User(), Password(), MakeInternetSettings()));
    EXPECT_EQ(check.Poll(), SignOnState::Waiting);
    check.Cancel();
    EXPECT_EQ(check.GetState(), SignOnState::Cancelled);
    // Join waits until the call has ended. Without it the checks below could run before the late
    // answer and would prove nothing.
    check.Join();
    EXPECT_EQ(check.Poll(), SignOnState::Cancelled);
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
    EXPECT_EQ(check.GetCheckedPassword(), "");
}

TEST_F(SetupWizardSimTest, AWrongPasswordAfterACorrectSlowOneFails) {
    sim_->AddFault([] {
        sim::SimFault f = sim::SimFault::SlowReply(1500, "/v1/messages");
        // Only the first request is slowed; the second sign-on gets its answer at once.
        f.times = 1;
        return f;
    }());
    CSignOnLogic check;
    const auto start = Clock::now();
    // The start time is passed in so that the next Poll can be given a time beyond the limit, and
    // the test does not have to wait for it.
    ASSERT_TRUE(check.Start(User(), Password(), MakeInternetSettings(), start));
    // The wait limit passes: a time-out, not a failed log-in.
    EXPECT_EQ(check.Poll(start + CSignOnLogic::kWaitLimit + std::chrono::seconds(1)), SignOnState::TimedOut);
    EXPECT_EQ(check.GetFailures(), 0);
    // The same object starts again while the slow answer to the correct password may still be
    // under way. That answer must not be taken for the result of the wrong password, so the
    // outcome has to be Failed with 401.
    ASSERT_TRUE(check.Start(User(), "wrong-password", MakeInternetSettings()));
    EXPECT_EQ(PollUntil([&] { return check.Poll(); }), SignOnState::Failed);
    EXPECT_EQ(check.GetResultCode(), 401);
    EXPECT_FALSE(GetServiceContext().IsSignedOn());
    EXPECT_EQ(check.GetCheckedPassword(), "");
}

TEST_F(SetupWizardSimTest, NewUserRegistrationShowsOrSkipsTheClaimPage) {
    for (const bool free : {true, false}) {
        sim_->Account().SetFreeCreditsAvailable(free);
        CRegistrationDetails d = Details();
        d.sourceIdParameter = GetServiceContext().GetSourceIdParameter();
        // The simulator remembers the first registration, so the second round needs another name
        // or it would be refused as taken.
        d.userName = free ? "newbie1" : "newbie2";
        // The two rounds also send both shapes of the form, ticked and unticked.
        d.provideDetails = !free;
        CRegistrationRun run;
        // The function itself is passed and not its result, so the run makes the connection
        // settings when it needs them.
        run.Start(BuildRegistrationForm(d), MakeInternetSettings);
        // RegisterStep has no Waiting value, so the lambda translates it. Every step but
        // Registering ends the wait, and the assertion after it makes sure that the step is Done
        // and not a question to the user.
        ASSERT_EQ(PollUntil([&] {
                      const RegisterStep step = run.Poll();
                      return step == RegisterStep::Registering ? AsyncCallState::Waiting
                                                               : AsyncCallState::Done;
                  }),
                  AsyncCallState::Done);
        ASSERT_EQ(run.GetStep(), RegisterStep::Done);
        ASSERT_EQ(run.GetStatus(), 200) << run.GetReply();
        const RegistrationOutcome o = ReadRegistrationReply(run.GetStatus(), run.GetReply(), d.userName);
        ASSERT_EQ(o.kind, RegistrationOutcome::Kind::Registered) << run.GetReply();
        EXPECT_EQ(o.claimAllowed, free);

        bool registered = false;
        CSetupWizardFlow flow([&] { return registered; });
        flow.SetIntroChoice(IntroChoice::NewUser);
        flow.ShowCurrentPage();
        // Four steps: new account, time zone, other details, registration.
        for (int i = 0; i < 4; ++i) flow.Next();
        ASSERT_EQ(flow.GetCurrentPage(), kPageRegisterOnline);
        flow.SetClaimAllowed(o.claimAllowed);
        EXPECT_EQ(flow.Next(), free ? kPageClaimCredits : kPageDone);
    }
    const auto registrations = sim_->Account().Registrations();
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].user, "newbie1");
    // The "&" and the blank come back unchanged, so encoding in the form and decoding in the
    // simulator fit together.
    EXPECT_EQ(registrations[0].password, "p&ss word");
    // A taken name and a refusal.
    std::string reply;
    CRegistrationDetails d = Details();
    d.sourceIdParameter = GetServiceContext().GetSourceIdParameter();
    d.userName = "newbie1";
    ASSERT_EQ(ApiRegister(MakeInternetSettings(), BuildRegistrationForm(d), reply), 200);
    EXPECT_EQ(ReadRegistrationReply(200, reply, d.userName).kind, RegistrationOutcome::Kind::NameTaken);
    sim_->Account().SetRegistrationRefusal(7, "Mobile number not accepted");
    // A name not used before, so the refusal can come only from the code set above and not from a
    // taken name.
    d.userName = "newbie3";
    ASSERT_EQ(ApiRegister(MakeInternetSettings(), BuildRegistrationForm(d), reply), 200);
    const RegistrationOutcome refused = ReadRegistrationReply(200, reply, d.userName);
    EXPECT_EQ(refused.kind, RegistrationOutcome::Kind::Refused);
    EXPECT_NE(refused.message.find("(7), "), std::string::npos);
    EXPECT_NE(refused.message.find("Mobile number not accepted"), std::string::npos);
}

TEST_F(SetupWizardSimTest, APlainOnlyPortIsUsedOnlyWhenTheUserSaysSo) {
    CSettingsFile& settings = GetSettingsFile();
    for (const bool usePlain : {false, true}) {
        // Port 0 makes the run test for a port first; with UseSSL at 1, a plain port then needs
        // the user's consent.
        settings.SetIdealPortNo(0);  // no port chosen yet
        settings.SetUseSSL(1);
        // Both network steps are replaced by functions: the port test finds only port 80, and the
        // registration succeeds. No request of this run reaches the simulator.
        CRegistrationRun run(
            [](const CInternetSettings&, int& port) {
                port = 80;
                return true;
            },
            [](CInternetSettings, const std::string&, std::string& reply) {
                reply = "0|QA1\n";
                return 200;
            });
        run.Start("body", MakeInternetSettings);
        ASSERT_EQ(PollUntil([&] {
                      return run.Poll() == RegisterStep::TestingPort ? AsyncCallState::Waiting
                                                                     : AsyncCallState::Done;
                  }),
                  AsyncCallState::Done);
        // The run stops here and sends nothing until AnswerPlain is called.
        ASSERT_EQ(run.GetStep(), RegisterStep::AskPlain);
        run.AnswerPlain(usePlain);
        ASSERT_EQ(PollUntil([&] {
                      return run.Poll() == RegisterStep::Registering ? AsyncCallState::Waiting
                                                                     : AsyncCallState::Done;
                  }),
                  AsyncCallState::Done);
        EXPECT_EQ(run.GetStatus(), 200);
        // Yes stores port 80 and turns SSL off; no stores 443 and keeps SSL on. The registration
        // goes ahead in both cases, so a refusal of plain traffic is not a refusal to register.
        EXPECT_EQ(settings.GetIdealPortNo(), usePlain ? 80 : 443);
        EXPECT_EQ(settings.GetUseSSL(), usePlain ? 0 : 1);
    }
}

TEST_F(SetupWizardSimTest, ClaimsChangeTheStoredBalanceARefusalDoesNot) {
    CSettingsFile& settings = GetSettingsFile();
    // The stored balance of 3 differs on purpose from the 100 at the service. After the claim it
    // is 110 and not 13, so the service's balance replaces the stored one.
    settings.SetAvailableCredits(3);
    sim_->Account().SetCredits(100);
    sim_->Account().AddRegistrationCode("FREE10", 10);
    sim_->Account().AddVoucher("ABCDEF-GHIJK-LMNOP-QRS", 50);
    // The kind of the code selects the request, so one helper serves registration codes and
    // vouchers. RunClaim talks to the service, and ReadClaimReply turns the answer into text and
    // stores the balance.
    const auto claim = [&](const std::string& code) {
        return ReadClaimReply(
            RunClaim(MakeInternetSettings(), User(), Password(), code, ClassifyClaimCode(code)));
    };
    ClaimOutcome o = claim("FREE10");
    EXPECT_TRUE(o.claimed);
    EXPECT_EQ(o.message, std::string(kClaimedText) + " You now have 110.00 credits available.");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 110);
    o = claim("ABCDEF-GHIJK-LMNOP-QRS");
    EXPECT_TRUE(o.claimed);
    // 110 and the 50 of the voucher.
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 160);
    // Exactly one request went to the voucher address: the registration code before it took
    // another way.
    EXPECT_EQ(sim_->RequestsTo("/eapi/voucher/claim/1/1.0/").size(), 1u);
    o = claim("FREE10");  // already claimed
    EXPECT_FALSE(o.claimed);
    EXPECT_EQ(o.message, "invalid registration code");
    EXPECT_FLOAT_EQ(settings.GetAvailableCredits(), 160);
}

}  // namespace
}  // namespace missivant::test
