// The rules of the setup wizard's pages without a window: what each page checks
// when Next (or "Register Now") is pressed, in order, with its messages and the
// field that gets the focus, and what a page that passes puts into the one
// settings file. Nothing is written to disk here; the wizard's Finish saves.
// UI thread only (they use the settings file).
#pragma once

#include <string>
#include <string_view>

namespace missivant {

// The field a refused page focuses.
enum class WizardField {
    None,
    UserName,
    Password,
    Confirmation,
    Country,
    Mobile,
    FirstName,
    Surname,
    Email,
    TimeZone,
};

// The outcome of a page check: passed, or the message to tell and the field to focus.
struct PageCheck {
    bool ok = true;
    std::string message;
    WizardField focus = WizardField::None;

    static PageCheck Pass() { return {}; }
    static PageCheck Refuse(std::string text, WizardField field) { return {false, std::move(text), field}; }
};

inline constexpr const char* kNeedWizardUserNameText =
    "Please enter a Username.\n\nThis will be used in the future when signing-on to Missivant.";
inline constexpr const char* kNeedWizardPasswordText =
    "Please enter a Password.\n\nThis will be used in the future when signing-on to Missivant.";
inline constexpr const char* kConfirmPasswordSameText =
    "Please confirm your password.\n\nThe 'Password' and 'Confirm Password' must be the same.";
inline constexpr const char* kConfirmPasswordIdenticalText =
    "Please confirm your password.\n\nThe 'Password' and 'Confirm Password' must be identical.";
inline constexpr const char* kSelectCountryText =
    "Please select the country where you are now.\n\nThis will be used to determine the default country "
    "prefix when sending messages.";
inline constexpr const char* kNeedMobileText =
    "Please enter your Mobile Telephone No.\n\nYour registration code that you can use to claim your free "
    "credits will be SMS'd to this Mobile number.";
inline constexpr const char* kNeedFirstNameText = "Please enter your First Name.";
inline constexpr const char* kNeedSurnameText = "Please enter your Surname.";
inline constexpr const char* kNeedEmailText =
    "Please enter your E-mail Address.\n\nYour new account information will be e-mailed to this address.";
inline constexpr const char* kEmailTooLongText =
    "Your E-mail Address is too long.\n\nPlease enter an address of at most 35 characters.";
inline constexpr const char* kSelectTimeZoneText =
    "Please select your time zone.\n\nIf you are not sure what your time zone should be, or your town is not "
    "listed, then select one that is nearest to you.";
inline constexpr const char* kVerifyTimedOutText =
    "The service did not answer in time. Your username and password were not checked.\n\nPlease check your "
    "connection and try again.";
inline constexpr const char* kAuthenticatingWizardText = "Authenticating, please wait...";
inline constexpr const char* kIntroTextFormat =
    "Welcome to the %s Registration Screen. Please make your selection below, then click 'Next' to "
    "continue.  Click 'Cancel' to exit.";
// The longest e-mail address the service account takes.
inline constexpr std::size_t kMaxEmailChars = 35;
// The shortest mobile number a page takes.
inline constexpr std::size_t kMinMobileChars = 5;

// The country fields of the two account pages.
struct CCountryFields {
    int selection = -1;        // index of the chosen item; 0 is "<select your country>"
    std::string itemText;      // its text, "name (short code)"
    std::string diallingCode;  // the dialling-code edit
    std::string mobile;        // the mobile number as typed (digits only)
};

// Page 1, the existing account.
struct CAccountPageForm {
    std::string userName;
    std::string password;
    std::string confirmation;
    CCountryFields country;
};

// Page 2, the new account.
struct CNewAccountPageForm {
    std::string firstName;
    std::string surname;
    std::string email;
    CCountryFields country;
};

// Page 3, the optional details.
struct COtherDetailsForm {
    bool provideDetails = false;
    std::string telephone, fax, company;
    std::string street1, street2, city;
    std::string postal1, postal2, postal3, postalCity, postalCode;
    std::string postalCountryText;  // the postal-country combo's text
};

// Page 5, the registration page's own fields.
struct CRegisterPageForm {
    std::string userName;
    std::string password;
    std::string confirmation;
};

// The formatted-number edit: the international form of `mobile` (empty when no
// number is typed).
std::string FormattedNumberText(std::string_view diallingCode, std::string_view mobile);
// The dialling-code edit's text for a country item's data ("" for 0).
std::string DiallingCodeText(long itemData);
// The intro page's text with the product title.
std::string IntroText();

// --- Page 1 -------------------------------------------------------------------------
// The checks before the service is asked: user name, password and confirmation,
// trimmed in `form`. Stores the user name once it is given.
PageCheck CheckAccountCredentials(CAccountPageForm& form);
// The message of a verification the service did not accept.
std::string VerifyFailureText(int code, const std::string& text);
// The checks after the service accepted the account: stores the password (the one
// the service checked), the country and the mobile number.
PageCheck CheckAccountDetails(const CAccountPageForm& form);

// --- Page 2 -------------------------------------------------------------------------
// The stored e-mail address the page starts with (emptied when it is not valid).
std::string InitialEmail();
PageCheck CheckNewAccountPage(const CNewAccountPageForm& form);

// --- Page 4 -------------------------------------------------------------------------
// `selection` is the chosen item's index (0: "<select your time zone>").
PageCheck CheckTimeZonePage(int selection, const std::string& itemText);

// --- Page 5 -------------------------------------------------------------------------
// Trims the three fields in `form`, checks them and stores user name and password.
PageCheck CheckRegisterPage(CRegisterPageForm& form);
// The United States opt-in is asked before registering: the country item's short
// code is exactly "US" and the opt-in was not accepted yet in this wizard.
bool NeedsUsOptIn(const std::string& countryItemText, bool alreadyAccepted);

}  // namespace missivant
