/*
 * Checks what the setup wizard's pages hold and puts accepted values into the one settings object
 * from GetSettingsFile. Each page check runs its tests in a fixed order and returns at the first
 * that fails, with the message and the field to focus. Values are stored between the tests, so a
 * refused page can already have changed the settings. For an existing account,
 * CheckAccountCredentials runs first and trims the form, and CheckAccountDetails then relies on
 * that same form. The other functions build texts or starting values for the pages.
 */
#include "account/SetupWizardPages.h"

#include <cstdio>

#include "res/StringTable.h"
#include "storage/CountryList.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace keys = settings_keys;

namespace {

// Characters of a UTF-8 text (bytes that do not continue a sequence).
std::size_t CharCount(std::string_view text) {
    // Counts lead bytes only: "é" is C3 A9, where C3 counts and A9 (10xxxxxx) does not, so the
    // result is 1. The length limits are therefore in characters, not bytes.
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Stores the country of a page: its short code and the dialling code.
void StoreCountry(const CCountryFields& country) {
    // Call this only after the selection was found to be 1 or more; otherwise the prompt item's
    // text would be stored as a country.
    CSettingsFile& settings = GetSettingsFile();
    settings.SetCountryShortCode(GetTextInBrackets(country.itemText));
    settings.SetCountryCode(TrimBlanks(country.diallingCode));
}

}  // namespace

std::string FormattedNumberText(std::string_view diallingCode, std::string_view mobile) {
    if (mobile.empty()) return {};
    return NormalizeMobileNumber(diallingCode, mobile);
}

std::string DiallingCodeText(long itemData) {
    // An item with data 0 leaves the edit empty rather than showing "0".
    return itemData == 0 ? std::string() : FormatULong(static_cast<unsigned long>(itemData));
}

std::string IntroText() {
    const std::string title = ProductTitle();
    const std::string_view format(kIntroTextFormat);
    // The title is put in by hand, not with printf, so a percent sign in it has no effect. Only
    // the first "%s" is replaced, and a format without one is returned unchanged.
    const std::size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    std::string text(format.substr(0, at));
    text.append(title).append(format.substr(at + 2));
    return text;
}

PageCheck CheckAccountCredentials(CAccountPageForm& form) {
    // Trimming happens in the caller's form, so the password sent for checking and the
    // confirmation stored later by CheckAccountDetails are the trimmed ones.
    form.userName = TrimBlanks(form.userName);
    form.password = TrimBlanks(form.password);
    form.confirmation = TrimBlanks(form.confirmation);
    if (form.userName.empty()) return PageCheck::Refuse(kNeedWizardUserNameText, WizardField::UserName);
    // Stored before the password is looked at, so the name stays in the settings even when the
    // page is refused below.
    GetSettingsFile().SetUsername(form.userName);
    if (form.password.empty()) return PageCheck::Refuse(kNeedWizardPasswordText, WizardField::Password);
    if (form.confirmation.empty() || form.confirmation != form.password)
        return PageCheck::Refuse(kConfirmPasswordSameText, WizardField::Confirmation);
    return PageCheck::Pass();
}

std::string VerifyFailureText(int code, const std::string& text) {
    // The service was not reached (code -1): the text says what failed, and
    // neither the code nor the sentence about the service's sign-in apply.
    if (code == -1) return "Unable to LogIn.\r\n\r\n" + text;
    // With code 401 and text "Unauthorized" the second paragraph reads "Unauthorized (401)".
    return std::string("Unable to LogIn.\r\n\r\n")
        .append(text)
        .append(" (")
        .append(std::to_string(code))
        .append(")\r\n\r\nThis product doesn't currently support multi factor authentication (MFA). Please "
                "contact ")
        .append(GetResourceLibrary().LoadString(res::IDS_SUPPORT_EMAIL))
        .append(" to discuss possible solutions");
}

PageCheck CheckAccountDetails(const CAccountPageForm& form) {
    CSettingsFile& settings = GetSettingsFile();
    // The confirmation is as good as the password here because CheckAccountCredentials has found
    // the two equal. It is stored even if the country or mobile test then refuses the page.
    settings.SetPassword(form.confirmation);
    // Below 1 covers both -1 (nothing chosen) and 0 (the prompt item).
    if (form.country.selection < 1) return PageCheck::Refuse(kSelectCountryText, WizardField::Country);
    StoreCountry(form.country);
    if (CharCount(form.country.mobile) < kMinMobileChars)
        return PageCheck::Refuse(kNeedMobileText, WizardField::Mobile);
    settings.SetCellPhoneNo(form.country.mobile);
    return PageCheck::Pass();
}

std::string InitialEmail() {
    std::string email = GetSettingsFile().GetValue(keys::kEMailAddress);
    if (!email.empty() && !IsValidEmail(email)) email.clear();
    return email;
}

// Each value is stored as soon as its own test passes: with a name and surname but a bad e-mail
// address, both names are already in the settings when the page is refused.
PageCheck CheckNewAccountPage(const CNewAccountPageForm& form) {
    CSettingsFile& settings = GetSettingsFile();
    if (form.firstName.empty()) return PageCheck::Refuse(kNeedFirstNameText, WizardField::FirstName);
    settings.SetValue(keys::kFirstName, form.firstName);
    if (form.surname.empty()) return PageCheck::Refuse(kNeedSurnameText, WizardField::Surname);
    settings.SetValue(keys::kSurname, form.surname);
    if (!IsValidEmail(form.email)) return PageCheck::Refuse(kNeedEmailText, WizardField::Email);
    // An address the account cannot take is refused rather than stored empty.
    if (CharCount(form.email) > kMaxEmailChars)
        return PageCheck::Refuse(kEmailTooLongText, WizardField::Email);
    settings.SetValue(keys::kEMailAddress, form.email);
    if (form.country.selection < 1) return PageCheck::Refuse(kSelectCountryText, WizardField::Country);
    StoreCountry(form.country);
    if (CharCount(form.country.mobile) < kMinMobileChars)
        return PageCheck::Refuse(kNeedMobileText, WizardField::Mobile);
    settings.SetCellPhoneNo(form.country.mobile);
    return PageCheck::Pass();
}

PageCheck CheckTimeZonePage(int selection, const std::string& itemText) {
    if (selection < 1) return PageCheck::Refuse(kSelectTimeZoneText, WizardField::TimeZone);
    // The item's text is stored, not its index, so changing the wording of the list changes what
    // is saved.
    GetSettingsFile().SetValue(keys::kTimeZone, itemText);
    return PageCheck::Pass();
}

PageCheck CheckRegisterPage(CRegisterPageForm& form) {
    form.userName = TrimBlanks(form.userName);
    form.password = TrimBlanks(form.password);
    form.confirmation = TrimBlanks(form.confirmation);
    if (form.userName.empty()) return PageCheck::Refuse(kNeedWizardUserNameText, WizardField::UserName);
    GetSettingsFile().SetUsername(form.userName);
    if (form.password.empty()) return PageCheck::Refuse(kNeedWizardPasswordText, WizardField::Password);
    if (form.confirmation.empty() || form.confirmation != form.password)
        return PageCheck::Refuse(kConfirmPasswordIdenticalText, WizardField::Confirmation);
    GetSettingsFile().SetPassword(form.confirmation);
    return PageCheck::Pass();
}

bool NeedsUsOptIn(const std::string& countryItemText, bool alreadyAccepted) {
    // The comparison is case-sensitive and takes the whole bracketed text: "United States (US)"
    // gives "US" and asks, unless the opt-in was already accepted.
    return !alreadyAccepted && GetTextInBrackets(countryItemText) == "US";
}

}  // namespace missivant
