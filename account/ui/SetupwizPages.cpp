/*
 * Builds the wizard's panels and carries values between their controls and plain form structs.
 * Constructors create the controls, prefill some from stored settings and lay them out; Read later
 * copies what the controls show, as UTF-8, without judging it. Both account pages embed one group
 * of country controls, whose events keep a read-only international number in step with the
 * dialling code and mobile. The intro, existing-account and claim pages also hold the wizard: they
 * pass it the user's choice, keep its password flag current and call its claim service.
 */
#include "account/ui/SetupwizPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

#include "account/ProfileFolders.h"
#include "account/ui/SetupWizardDlg.h"
#include "gateway/ui/ResourceBitmap.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ComboFill.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace keys = settings_keys;

namespace {

// The default length limit, in characters, of the edits made by Edit; a caller that needs another
// limit passes its own.
constexpr int kMaxField = 30;

std::string Text(const wxTextCtrl* control) {
    return control->GetValue().utf8_string();
}

// The two folders handed to the list fillers with a list's file name: the profiles root first,
// then the program folder. The order of the members matters, as the struct is filled by position.
ListFolders Folders() {
    return ListFolders{GetSettingsFile().GetProfilesRoot(), GetProgramFolder()};
}

// The new control belongs to its parent window, which destroys it, so the pages keep plain
// pointers and never delete them. A maxLength of 0 skips the limit altogether, as the postal code
// does.
wxTextCtrl* Edit(wxWindow* parent, int id, const std::string& value, long style = 0,
                 int maxLength = kMaxField) {
    auto* edit = new wxTextCtrl(parent, id, Wx(value), wxDefaultPosition, wxSize(220, -1), style);
    if (maxLength > 0) edit->SetMaxLength(static_cast<unsigned long>(maxLength));
    return edit;
}

// Fills one row of a two-column grid. The sizer places items in the order they are added, so the
// label must go in before the control, and an empty label still takes up its cell.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
}

wxFlexGridSizer* Grid() {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    // Columns count from 0, so the controls' column takes the spare width and the labels keep
    // theirs.
    grid->AddGrowableCol(1);
    return grid;
}

}  // namespace

// --- Page 0 -------------------------------------------------------------------------

CSetupwizIntroDlg::CSetupwizIntroDlg(wxWindow* parent, CSetupWizardDlg& wizard)
    : wxPanel(parent, IDD), wizard_(wizard) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "User Registration");
    auto* text = new wxStaticText(group->GetStaticBox(), IDC_TEXT, Wx(IntroText()));
    text->Wrap(420);
    // Push-like choices: neither is chosen until the user picks one.
    newUser_ = new wxToggleButton(group->GetStaticBox(), IDC_NEW_USER,
                                  "New User\nClick here if you don't have a Username and Password.");
    existingUser_ =
        new wxToggleButton(group->GetStaticBox(), IDC_EXISTING_USER,
                           "Existing User\nClick here if you already have a Username and Password");
    group->Add(text, 0, wxALL, 8);
    group->Add(newUser_, 0, wxEXPAND | wxALL, 8);
    group->Add(existingUser_, 0, wxEXPAND | wxALL, 8);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 1, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    // Setting a toggle button from code sends no toggle event, so Choose can set both buttons
    // without calling itself again.
    newUser_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { Choose(false); });
    existingUser_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { Choose(true); });
}

// Makes the two toggles act as a pair. A click on a button that is already down would release it,
// but both values are set here, so it goes down again: clicking New User twice leaves New User
// chosen. The flow learns the choice at the same time.
void CSetupwizIntroDlg::Choose(bool existingUser) {
    newUser_->SetValue(!existingUser);
    existingUser_->SetValue(existingUser);
    wizard_.GetFlow().SetIntroChoice(existingUser ? IntroChoice::ExistingUser : IntroChoice::NewUser);
}

// --- Country fields -----------------------------------------------------------------

void CCountryControls::Create(wxWindow* parent, int diallingId) {
    // Must run before any other method of this group, since they use the four control pointers
    // without a null check. The page's constructor calls it and then places the controls in its
    // own grid.
    CSettingsFile& settings = GetSettingsFile();
    country = new wxChoice(parent, IDC_COUNTRY, wxDefaultPosition, wxSize(220, -1));
    dialling = new wxTextCtrl(parent, diallingId, Wx(settings.GetCountryCode()), wxDefaultPosition,
                              wxSize(80, -1), wxTE_READONLY);
    mobile = Edit(parent, IDC_MOBILE, settings.GetCellPhoneNo());
    // The filter works on typed characters, which keeps spaces and a plus sign out of the mobile
    // number; the country part comes from the dialling-code edit.
    mobile->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    formatted = new wxTextCtrl(parent, IDC_FORMATTED, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
    FillCountryCombo(kCountriesFile, country, settings.GetCountryCode(), settings.GetCountryShortCode(),
                     Folders());
    country->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnCountryChanged(); });
    EnableTypeAhead(country);  // some 240 countries
    mobile->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshNumber(); });
    // The handlers answer only later changes, so the number for the stored values has to be worked
    // out once here, after all four controls exist.
    RefreshNumber();
}

// Takes the dialling code from the chosen item's data. With nothing selected (-1), on the first
// entry (0) or on an item whose data is -1, it returns early and the code shown before stays.
void CCountryControls::OnCountryChanged() {
    const int selection = country->GetSelection();
    if (selection <= 0) return;
    const long data = GetComboItemData(country, static_cast<unsigned>(selection));
    if (data == -1) return;
    // ChangeValue sends no text event, and the dialling code has no handler of its own, so the
    // formatted number must be refreshed by hand afterwards.
    dialling->ChangeValue(Wx(DiallingCodeText(data)));
    RefreshNumber();
}

void CCountryControls::RefreshNumber() {
    formatted->ChangeValue(Wx(FormattedNumberText(Text(dialling), Text(mobile))));
}

// The selection index is passed on as it is, including -1 for none and 0 for the first entry;
// whoever takes the form has to deal with both.
CCountryFields CCountryControls::Read() const {
    CCountryFields fields;
    fields.selection = country->GetSelection();
    fields.itemText = GetCountryText();
    fields.diallingCode = Text(dialling);
    fields.mobile = Text(mobile);
    return fields;
}

std::string CCountryControls::GetFormattedNumber() const {
    return Text(formatted);
}

std::string CCountryControls::GetCountryText() const {
    return country->GetStringSelection().utf8_string();
}

std::string CCountryControls::GetDiallingCode() const {
    return Text(dialling);
}

// Does nothing for a field other than the country or the mobile, so the pages can pass on whatever
// they don't handle themselves.
void CCountryControls::Focus(WizardField field) {
    if (field == WizardField::Country) country->SetFocus();
    if (field == WizardField::Mobile) mobile->SetFocus();
}

// --- Page 1 -------------------------------------------------------------------------

CSetupwizAccDlg::CSetupwizAccDlg(wxWindow* parent, CSetupWizardDlg& wizard)
    : wxPanel(parent, IDD), wizard_(wizard) {
    CSettingsFile& settings = GetSettingsFile();
    userName_ = Edit(this, IDC_USER_NAME, settings.GetUsername());
    password_ = Edit(this, IDC_PASSWORD, settings.GetPassword(), wxTE_PASSWORD);
    // Filled with the same stored password as the edit above, so the two agree when the user
    // changes neither.
    confirm_ = Edit(this, IDC_CONFIRM, settings.GetPassword(), wxTE_PASSWORD);
    remember_ = new wxCheckBox(this, IDC_REMEMBER, "Remember password");
    // The wizard holds the lasting choice: the box starts from it, and each click writes back to
    // it. Setting the box from code sends no event and would leave the wizard's copy behind.
    remember_->SetValue(wizard_.GetRememberPassword());
    remember_->Bind(wxEVT_CHECKBOX,
                    [this](wxCommandEvent&) { wizard_.SetRememberPassword(remember_->GetValue()); });
    // The tab order follows the order in which controls are created, not the sizer's, so the
    // country controls are made after the account fields they appear below.
    country_.Create(this, IDC_DIALLING);
    auto* grid = Grid();
    AddRow(grid, this, "Username:", userName_);
    AddRow(grid, this, "Password:", password_);
    AddRow(grid, this, "Confirm Password:", confirm_);
    // An empty cell in the label column, which puts the checkbox under the edits. Without it the
    // checkbox would take the label's place and shift all later rows by one cell.
    grid->AddSpacer(0);
    grid->Add(remember_);
    AddRow(grid, this, "Country:", country_.country);
    AddRow(grid, this, "Dialling code:", country_.dialling);
    AddRow(grid, this, "Mobile No.:", country_.mobile);
    AddRow(grid, this, "International:", country_.formatted);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please enter the details of your existing account."), 0,
               wxALL, 8);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

CAccountPageForm CSetupwizAccDlg::Read() const {
    CAccountPageForm form;
    form.userName = Text(userName_);
    form.password = Text(password_);
    form.confirmation = Text(confirm_);
    form.country = country_.Read();
    return form;
}

bool CSetupwizAccDlg::GetRemember() const {
    return remember_->GetValue();
}

// The page answers for its own three edits and leaves the rest to the country group, which ignores
// fields it doesn't know; the focus then stays where it was.
void CSetupwizAccDlg::Focus(WizardField field) {
    switch (field) {
        case WizardField::UserName:
            userName_->SetFocus();
            break;
        case WizardField::Password:
            password_->SetFocus();
            break;
        case WizardField::Confirmation:
            confirm_->SetFocus();
            break;
        default:
            country_.Focus(field);
    }
}

// --- Page 2 -------------------------------------------------------------------------

CSetupwizAccnewDlg::CSetupwizAccnewDlg(wxWindow* parent) : wxPanel(parent, IDD) {
    CSettingsFile& settings = GetSettingsFile();
    firstName_ = Edit(this, IDC_FIRST_NAME, settings.GetValue(keys::kFirstName));
    surname_ = Edit(this, IDC_SURNAME, settings.GetValue(keys::kSurname));
    // An e-mail address can be far longer than the usual 30 characters, hence its own limit of
    // 512. The 0 before it is the style, not a length.
    email_ = Edit(this, IDC_EMAIL, InitialEmail(), 0, 512);
    country_.Create(this, IDC_DIALLING);
    auto* grid = Grid();
    AddRow(grid, this, "First Name:", firstName_);
    AddRow(grid, this, "Surname:", surname_);
    AddRow(grid, this, "E-mail Address:", email_);
    AddRow(grid, this, "Country:", country_.country);
    AddRow(grid, this, "Dialling code:", country_.dialling);
    AddRow(grid, this, "Mobile No.:", country_.mobile);
    AddRow(grid, this, "International:", country_.formatted);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please enter your details for your new account."), 0, wxALL,
               8);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

// The texts are copied as typed, with no trimming, and the country part comes from the shared
// group.
CNewAccountPageForm CSetupwizAccnewDlg::Read() const {
    CNewAccountPageForm form;
    form.firstName = Text(firstName_);
    form.surname = Text(surname_);
    form.email = Text(email_);
    form.country = country_.Read();
    return form;
}

void CSetupwizAccnewDlg::Focus(WizardField field) {
    switch (field) {
        case WizardField::FirstName:
            firstName_->SetFocus();
            break;
        case WizardField::Surname:
            surname_->SetFocus();
            break;
        case WizardField::Email:
            email_->SetFocus();
            break;
        default:
            country_.Focus(field);
    }
}

// --- Page 3 -------------------------------------------------------------------------

namespace {

// The detail fields of page 3 in the order of COtherDetailsForm: id and label.
struct DetailField {
    int id;
    const char* label;
    // Passed straight to Edit, where 0 means no limit.
    int maxLength;
};
// A row's position ties it to the same position in fields_ and in the targets of Read: row 3 is
// street1, row 4 with its empty label is street2, row 10 is the postal code. A row added, removed
// or moved here needs the same change in both, and in the size of fields_.
constexpr DetailField kDetailFields[] = {
    {1531, "Telephone:", kMaxField},      {1534, "Fax:", kMaxField}, {1091, "Company:", kMaxField},
    {1092, "Street Address:", kMaxField}, {1093, "", kMaxField},     {1094, "City:", kMaxField},
    {1095, "Postal Address:", kMaxField}, {1096, "", kMaxField},     {1097, "", kMaxField},
    {1098, "Postal City:", kMaxField},    {1099, "Postal Code:", 0},
};

}  // namespace

CSetupwizOtherDlg::CSetupwizOtherDlg(wxWindow* parent) : wxPanel(parent, IDD) {
    provide_ =
        new wxCheckBox(this, IDC_PROVIDE,
                       "Tick this box if you would like to provide optional information. This information "
                       "will help us serve you better.\nAll information will be treated confidentially.");
    // The detail controls are children of this panel, so showing or hiding it alone switches them
    // all.
    details_ = new wxPanel(this, IDC_DETAILS);
    auto* grid = Grid();
    for (std::size_t i = 0; i < std::size(kDetailFields); ++i) {
        fields_[i] = Edit(details_, kDetailFields[i].id, "", 0, kDetailFields[i].maxLength);
        AddRow(grid, details_, kDetailFields[i].label, fields_[i]);
    }
    postalCountry_ =
        new wxChoice(details_, IDC_POSTAL_COUNTRY, wxDefaultPosition, wxSize(220, -1));
    // No country is preferred here; the first entry is then selected, which
    // SelectDefaultPostalCountry treats as not chosen yet.
    FillCountryCombo(kCountriesFile, postalCountry_, "", "", Folders());
    postalCountry_->SetSelection(0);
    AddRow(grid, details_, "Postal Country:", postalCountry_);
    details_->SetSizer(grid);
    details_->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(provide_, 0, wxALL, 8);
    sizer->Add(details_, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
    provide_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnProvideDetails(); });
}

// Sizers skip hidden windows, and showing a panel doesn't arrange it, so the page must be laid out
// again. Hiding the panel clears nothing: text typed before the box was unticked is still there
// when it is ticked again.
void CSetupwizOtherDlg::OnProvideDetails() {
    details_->Show(provide_->GetValue());
    Layout();
}

bool CSetupwizOtherDlg::AreDetailsShown() const {
    // Tells the panel's own shown state, which follows the tick box; it can be true while the page
    // itself is not on display.
    return details_->IsShown();
}

// An entry after the first counts as the user's choice and is kept. Otherwise the stored code is
// turned into a number, so "44" becomes 44, and the first item whose data equals it is selected.
// Where several countries share a code, the earliest in the list wins; with no match the selection
// stays as it was.
void CSetupwizOtherDlg::SelectDefaultPostalCountry() {
    if (postalCountry_->GetSelection() > 0) return;
    const long code = std::atol(GetSettingsFile().GetCountryCode().c_str());
    for (unsigned i = 0; i < postalCountry_->GetCount(); ++i) {
        if (GetComboItemData(postalCountry_, i) == code) {
            postalCountry_->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

COtherDetailsForm CSetupwizOtherDlg::Read() const {
    COtherDetailsForm form;
    form.provideDetails = provide_->GetValue();
    // Listed in the order of kDetailFields, because the loop below pairs each target with the edit
    // of the same index. There must be no more targets than elements in fields_.
    std::string* targets[] = {&form.telephone, &form.fax,        &form.company,   &form.street1,
                              &form.street2,   &form.city,       &form.postal1,   &form.postal2,
                              &form.postal3,   &form.postalCity, &form.postalCode};
    for (std::size_t i = 0; i < std::size(targets); ++i) *targets[i] = Text(fields_[i]);
    // Also read when the tick box is off, like the texts above; provideDetails tells the receiver
    // whether the user offered them.
    form.postalCountryText = postalCountry_->GetStringSelection().utf8_string();
    return form;
}

// --- Page 4 -------------------------------------------------------------------------

CSetupwizZoneDlg::CSetupwizZoneDlg(wxWindow* parent) : wxPanel(parent, IDD) {
    zone_ = new wxChoice(this, IDC_ZONE, wxDefaultPosition, wxSize(360, -1));
    FillTimeZoneCombo(kTimeZonesFile, zone_, GetSettingsFile().GetValue(keys::kTimeZone), Folders());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please select your time zone:"), 0, wxALL, 8);
    sizer->Add(zone_, 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

// Passes both the index and the text, so the check can tell the first entry or no selection from a
// real zone.
PageCheck CSetupwizZoneDlg::CheckPage() {
    return CheckTimeZonePage(zone_->GetSelection(), zone_->GetStringSelection().utf8_string());
}

// The first entry and no selection both give an empty string, so a caller never gets the first
// entry's text as a zone.
std::string CSetupwizZoneDlg::GetSelectedZone() const {
    return zone_->GetSelection() > 0 ? zone_->GetStringSelection().utf8_string() : std::string();
}

// --- Page 6 -------------------------------------------------------------------------

CSetupwizClaimDlg::CSetupwizClaimDlg(wxWindow* parent, CSetupWizardDlg& wizard)
    : wxPanel(parent, IDD), wizard_(wizard) {
    auto* icon = new wxStaticBitmap(this, IDC_ICON, ResourceBitmap(GetResourceLibrary().GetLargeAppIcon()));
    auto* text =
        new wxStaticText(this, wxID_ANY,
                         "Your new account has been created.\n\nYour registration code has been sent to "
                         "your mobile phone by SMS. Click 'Claim Free Credits' and enter the code to "
                         "claim your free credits, or click Next to claim them later.");
    text->Wrap(400);
    auto* claim = new wxButton(this, IDC_CLAIM, "&Claim Free Credits");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxALL, 8);
    row->Add(text, 1, wxALL, 8);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxEXPAND);
    sizer->Add(claim, 0, wxALL, 8);
    SetSizer(sizer);
    claim->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The function is looked up at the click, and tested because calling an empty
        // std::function throws. The wizard, not this panel, is passed as the parent, so a dialog
        // opened by it belongs to the whole wizard window.
        if (wizard_.GetServices().claim) wizard_.GetServices().claim(&wizard_);
    });
}

// --- Page 7 -------------------------------------------------------------------------

CSetupwizDoneDlg::CSetupwizDoneDlg(wxWindow* parent) : wxPanel(parent, IDD) {
    static constexpr const char* kTips[] = {
        "Use the new Lumi-card feature to send rich content to smart phones",
        "Use 'My Account' menu options to manage your account.",
        "Link directly to external databases, such as SQL server, MySQL and MS Access.",
        "You can import your contacts directly from vCard files, spreadsheets and other files.",
        "Use Message Templates to quickly compose messages.",
        "Send up to 20,000 SMS (text messages) in a single submission.",
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Missivant is ready to use."), 0, wxALL, 8);
    auto* tips = new wxStaticBoxSizer(wxVERTICAL, this, "Useful Tips");
    for (const char* tip : kTips) {
        // The bullet is outside ASCII and is decoded explicitly as UTF-8. The tip itself is
        // converted by the current locale, which is enough for plain ASCII; a tip with other
        // characters would need FromUTF8 too.
        auto* text = new wxStaticText(tips->GetStaticBox(), wxID_ANY, wxString::FromUTF8("\u2022  ") + tip);
        text->Wrap(400);  // as wide as the other pages' texts
        tips->Add(text, 0, wxALL, 4);
    }
    sizer->Add(tips, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

}  // namespace missivant
