/*
 * Shows a contact's fields in wxWidgets controls, passes the edited values to the form for saving,
 * and asks what to do when a number collides. The constructor only builds controls and binds
 * events; the form's options must be set next, because Init reads them while filling. On OK,
 * GetValues gathers the controls and the form's Save gets them with a chooser that may run the
 * duplicate dialog, which can itself open a read-only properties dialog on a copy. The
 * CWxContactDialogs methods work on local copies and write to the caller's variables after OK
 * only.
 */
#include "contacts/ui/ContactPropertiesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "contacts/ContactStores.h"
#include "contacts/GroupFill.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "contacts/ui/GroupItemSinks.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ComboFill.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

const char* const kGroupsWarning =
    "Warning. There was an error loading the Contact Groups. You may import, but you will not be able to "
    "select "
    "Contact Groups.";

// The code in brackets at the end of a country item ("United Kingdom (GB)").
std::string CodeInBrackets(const std::string& text) {
    // Searching from the end picks the last pair of brackets, so a name with brackets of its own
    // still yields its code. For "United Kingdom (GB)" the brackets are at 15 and 18, so two
    // characters from 16 give "GB". Missing or reversed brackets give an empty string.
    const auto open = text.rfind('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return text.substr(open + 1, close - open - 1);
}

}  // namespace

// The entry is kept by reference and also handed to the form, so it must outlive the dialog.
CContactPropertiesDlg::CContactPropertiesDlg(wxWindow* parent, CContactStores& stores, CContactEntry& entry,
                                             ListFolders folders)
    : wxDialog(parent, wxID_ANY, "Contact Properties"),
      stores_(stores),
      entry_(entry),
      form_(stores, entry),
      folders_(std::move(folders)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    // A limit of 0 sets no maximum length, as for the mobile number.
    auto edit = [&](int id, std::size_t limit) {
        auto* box = new wxTextCtrl(this, id);
        if (limit) box->SetMaxLength(static_cast<unsigned long>(limit));
        grid->Add(box, 1, wxEXPAND);
        return box;
    };
    wxArrayString titles;
    for (const auto& t : CContactPropertiesForm::Titles()) titles.Add(Wx(t));
    label("Title:");
    title_ = new wxComboBox(this, IDC_TITLE, "", wxDefaultPosition, wxDefaultSize, titles,
                            wxCB_DROPDOWN | wxCB_SORT);
    // Wide enough for the longest title with room to spare, beside its drop-down button.
    title_->SetMinSize(title_->GetSizeFromTextSize(title_->GetTextExtent("Prof. Mrs.").x));
    grid->Add(title_, 0);
    label("First Name:");
    first_ = edit(IDC_FIRST_NAME, CContactPropertiesForm::kNameChars);
    label("Surname:");
    surname_ = edit(IDC_SURNAME, CContactPropertiesForm::kNameChars);
    label("Display As:");
    display_ = edit(IDC_DISPLAY_NAME, CContactPropertiesForm::kDisplayNameChars);
    label("Mobile No:");
    mobile_ = edit(IDC_MOBILE, 0);
    grid->AddSpacer(0);
    autoFormat_ = new wxCheckBox(this, IDC_AUTO_FORMAT, "Auto format");
    grid->Add(autoFormat_);
    label("Country:");
    // The control sorts its items, so a position says nothing about the order of filling. Code
    // that needs the chosen country reads the item's data or text; only index 0 is treated
    // specially.
    country_ = new wxChoice(this, IDC_COUNTRY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    grid->Add(country_, 1, wxEXPAND);
    label("Dialling Code:");
    dialling_ = new wxTextCtrl(this, IDC_DIALLING_CODE, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    grid->Add(dialling_, 0);
    label("Number:");
    preview_ = new wxStaticText(this, IDC_PREVIEW, "");
    grid->Add(preview_, 1, wxEXPAND);
    const auto captions = CContactPropertiesForm::CustomCaptions();
    // One index ties together the caption, both control ids and the form's custom value, so the id
    // arrays and captions must keep the same order.
    for (std::size_t i = 0; i < 5; ++i) {
        captions_[i] = new wxStaticText(this, kCaptionIds[i], Wx(captions[i]));
        grid->Add(captions_[i], 0, wxALIGN_CENTER_VERTICAL);
        custom_[i] = edit(kCustomIds[i], CContactPropertiesForm::kCustomChars);
    }
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(grid, 1, wxEXPAND | wxRIGHT, 10);
    auto* side = new wxBoxSizer(wxVERTICAL);
    groups_ = new wxListCtrl(this, IDC_GROUPS, wxDefaultPosition, wxSize(200, 260), wxLC_REPORT);
    groups_->EnableCheckBoxes();
    groups_->InsertColumn(0, "Group Name", wxLIST_FORMAT_LEFT, 180);
    side->Add(groups_, 1, wxEXPAND | wxBOTTOM, 4);
    addGroup_ = new wxButton(this, IDC_ADD_GROUP, "&Add Group");
    side->Add(addGroup_, 0);
    body->Add(side, 0, wxEXPAND);
    top->Add(body, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnOwner(this);

    Bind(wxEVT_BUTTON, &CContactPropertiesDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_CHECKBOX, &CContactPropertiesDlg::OnAutoFormat, this, IDC_AUTO_FORMAT);
    Bind(wxEVT_CHOICE, &CContactPropertiesDlg::OnCountry, this, IDC_COUNTRY);
    Bind(wxEVT_BUTTON, &CContactPropertiesDlg::OnAddGroup, this, IDC_ADD_GROUP);
    first_->Bind(wxEVT_TEXT, &CContactPropertiesDlg::OnNameChanged, this);
    surname_->Bind(wxEVT_TEXT, &CContactPropertiesDlg::OnNameChanged, this);
    mobile_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdatePreview(); });
    // Focus events do not propagate to the parent window, so they are bound on the box itself
    // rather than on the dialog.
    display_->Bind(wxEVT_SET_FOCUS, &CContactPropertiesDlg::OnDisplayNameFocus, this);
    display_->Bind(wxEVT_KILL_FOCUS, &CContactPropertiesDlg::OnDisplayNameFocus, this);
}

// The flag keeps OnNameChanged from composing a display name over the stored one while the boxes
// are filled. ChangeValue sends no text event either, so the preview is not recomputed for each
// box.
void CContactPropertiesDlg::Init() {
    filling_ = true;
    const CContactFormValues v = form_.InitialValues();
    title_->SetValue(Wx(v.title));
    first_->ChangeValue(Wx(v.firstName));
    surname_->ChangeValue(Wx(v.surname));
    display_->ChangeValue(Wx(v.displayName));
    mobile_->ChangeValue(Wx(v.mobile));
    autoFormat_->SetValue(v.autoFormat);
    for (std::size_t i = 0; i < 5; ++i) custom_[i]->ChangeValue(Wx(v.custom[i]));
    FillCountryCombo(kCountriesFile, country_, v.diallingCode, v.countryShortCode, folders_);
    // The entry's own dialling code goes in first. OnCountry below then replaces it if a country
    // past index 0 is selected and carries a code, so this order lets the selected country win.
    dialling_->ChangeValue(Wx(v.diallingCode));
    FillGroups(form_.m_nPresetGroupID);
    wxCommandEvent none;
    OnCountry(none);
    // This must come before the read-only branch, which disables the button whatever the option
    // says.
    addGroup_->Enable(!form_.m_bDisableAddGroup);
    if (form_.m_bReadOnly) {
        for (wxWindow* w :
             std::initializer_list<wxWindow*>{title_, first_, surname_, display_, mobile_, autoFormat_,
                                              country_, dialling_, groups_, addGroup_})
            w->Disable();
        for (auto* c : custom_) c->Disable();
    } else {
        // Sets the country list's enabled state from the tick just filled in. The read-only branch
        // has no need of it, as the list is already disabled there.
        OnAutoFormat(none);
    }
    UpdatePreview();
    filling_ = false;
}

// Runs from Init with the preset group and again after a group is created, with the new group as
// preset. A failed load only warns, and the dialog stays usable for the other fields.
void CContactPropertiesDlg::FillGroups(std::uint32_t presetGroup) {
    CListCtrlGroupSink sink(groups_);
    if (!FillGroupListView(stores_.Groups(), sink, entry_.GetContactID(), presetGroup))
        MessageBoxes().Show(kGroupsWarning, BoxIcon::Warning);
}

void CContactPropertiesDlg::UpdatePreview() {
    preview_->SetLabel(
        Wx(form_.Preview(Utf8(mobile_->GetValue()), Utf8(dialling_->GetValue()), autoFormat_->GetValue())));
}

void CContactPropertiesDlg::OnAutoFormat(wxCommandEvent&) {
    // The country can be picked only while auto format is ticked and the form is editable.
    country_->Enable(autoFormat_->GetValue() && !form_.m_bReadOnly);
    UpdatePreview();
}

void CContactPropertiesDlg::OnCountry(wxCommandEvent&) {
    const int at = country_->GetSelection();
    // No selection is -1, and index 0 is passed over as well, so in both cases the dialling code
    // stays as it is.
    if (at > 0) {
        const long data = GetComboItemData(country_, static_cast<unsigned int>(at));
        // Item data of 44 puts "44" in the box, 0 empties it and -1 leaves the previous code.
        if (data != -1)
            dialling_->ChangeValue(data == 0 ? wxString() : wxString::Format("%lu", (unsigned long)data));
    }
    // The code was changed without a text event, so the preview has to be refreshed here.
    UpdatePreview();
}

void CContactPropertiesDlg::OnNameChanged(wxCommandEvent&) {
    if (filling_) return;
    std::string display;
    // The form decides whether the display name still follows the two names; when it returns
    // false, the text in the box is kept.
    if (form_.AutoDisplayName(Utf8(first_->GetValue()), Utf8(surname_->GetValue()), display))
        display_->ChangeValue(Wx(display));
}

// Gaining and losing focus both arrive here, and the form is given just the current text. Skip
// lets the native control do its own focus handling, without which the caret may misbehave.
void CContactPropertiesDlg::OnDisplayNameFocus(wxFocusEvent& event) {
    form_.DisplayNameFocus(Utf8(display_->GetValue()));
    event.Skip();
}

void CContactPropertiesDlg::OnAddGroup(wxCommandEvent&) {
    CGroupEntry created;
    stores_.Groups().NewGroupDialog(created, true, true, true);
    // A group ID still at 0 means that nothing was created, and the list is left alone.
    if (created.GetGroupID() != 0) FillGroups(created.GetGroupID());
}

CContactFormValues CContactPropertiesDlg::GetValues() const {
    CContactFormValues v;
    v.title = Utf8(title_->GetValue());
    v.firstName = Utf8(first_->GetValue());
    v.surname = Utf8(surname_->GetValue());
    v.displayName = Utf8(display_->GetValue());
    v.mobile = Utf8(mobile_->GetValue());
    v.autoFormat = autoFormat_->GetValue();
    const int at = country_->GetSelection();
    // Only the short code is taken from the item's text. With index 0 or no selection the field
    // keeps its default.
    if (at > 0) v.countryShortCode = CodeInBrackets(Utf8(country_->GetString(static_cast<unsigned int>(at))));
    v.diallingCode = Utf8(dialling_->GetValue());
    for (std::size_t i = 0; i < 5; ++i) v.custom[i] = Utf8(custom_[i]->GetValue());
    // Unticked rows are passed on too, each with its flag, so the form also sees the groups the
    // user has cleared.
    for (long i = 0; i < groups_->GetItemCount(); ++i)
        v.groups.push_back(
            {GetGroupItemId(groups_, i), Utf8(groups_->GetItemText(i)), groups_->IsItemChecked(i)});
    return v;
}

// EndModal is valid only inside ShowModal. Outside it the code is merely recorded, and the window
// is not hidden.
void CContactPropertiesDlg::End(int code) {
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void CContactPropertiesDlg::OnOk(wxCommandEvent&) {
    // A read-only form closes without reaching Save, so viewing a contact writes nothing.
    if (form_.m_bReadOnly) {
        End(wxID_OK);
        return;
    }
    // An installed chooser takes precedence. The default one returns the ticked radio button's id,
    // 2501 to 2503, or wxID_CANCEL after Escape.
    auto chooser = chooser_ ? chooser_ : [this](const CContactEntry& stored) {
        CContactDuplicateDlg dlg(this, stores_, stored, folders_);
        return dlg.ShowModal();
    };
    // Any result other than Saved keeps the dialog open with the typed values intact. The event is
    // not skipped, so wxDialog's own OK handling does not close it.
    if (form_.Save(GetValues(), chooser) == CContactPropertiesForm::SaveResult::Saved) {
        End(wxID_OK);
        return;
    }
    if (form_.GetFocus() == CContactPropertiesForm::Focus::Mobile) mobile_->SetFocus();
}

// --- duplicate ---------------------------------------------------------------------

CContactDuplicateDlg::CContactDuplicateDlg(wxWindow* parent, CContactStores& stores,
                                           const CContactEntry& stored, ListFolders folders)
    : wxDialog(parent, wxID_ANY, "Duplicate Contact"),
      stores_(stores),
      stored_(stored),
      folders_(std::move(folders)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "A Contact with this mobile number already exists in your address book as:"),
             0, wxALL, 10);
    const std::string texts[4] = {stored_.GetFirstName(), stored_.GetSurname(), stored_.GetDisplayText(),
                                  stored_.GetMobileNumber()};
    for (int i = 0; i < 4; ++i)
        top->Add(new wxStaticText(this, 1100 + i, Wx(" " + texts[i])), 0, wxLEFT | wxRIGHT, 20);
    top->Add(new wxStaticText(this, wxID_ANY, "What would you like to do?"), 0, wxALL, 10);
    // The order must match the ids counted up from IDC_OVERWRITE: overwrite 2501, merge 2502,
    // cancel 2503.
    const char* labels[3] = {"Overwrite the existing contact with the new information",
                             "Merge the two (only update blank fields on the existing Contact)",
                             "Cancel this update and leave the existing Contact unchanged"};
    for (int i = 0; i < 3; ++i) {
        // Only the first button starts a group, which makes the three exclude one another.
        choices_[static_cast<std::size_t>(i)] = new wxRadioButton(
            this, IDC_OVERWRITE + i, labels[i], wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        top->Add(choices_[static_cast<std::size_t>(i)], 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    }
    // With OK as the default button, pressing Enter straight away chooses overwrite.
    choices_[0]->SetValue(true);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_MORE, "More..."));
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnOwner(this);
    SetEscapeId(wxID_CANCEL);  // Escape or the close box: no choice (the save takes it as Cancel)
    Bind(wxEVT_BUTTON, &CContactDuplicateDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CContactDuplicateDlg::OnMore, this, IDC_MORE);
}

// The position is turned back into an id, so the third button gives 2501 + 2 = 2503. With none
// ticked the result is 0, which OnOk ignores, leaving the dialog open.
int CContactDuplicateDlg::GetChoice() const {
    for (std::size_t i = 0; i < 3; ++i)
        if (choices_[i]->GetValue()) return IDC_OVERWRITE + static_cast<int>(i);
    return 0;
}

void CContactDuplicateDlg::OnOk(wxCommandEvent&) {
    const int choice = GetChoice();
    if (choice == 0) return;
    if (IsModal())
        EndModal(choice);
    else
        SetReturnCode(choice);
}

void CContactDuplicateDlg::OnMore(wxCommandEvent&) {
    // The properties dialog needs an entry it may modify, so it gets a copy. Its result is
    // ignored, and the question stays open behind it with the same choice ticked.
    CContactEntry copy = stored_;
    CContactPropertiesDlg dlg(this, stores_, copy, folders_);
    dlg.GetForm().m_bReadOnly = true;
    dlg.Init();
    dlg.ShowModal();
}

// --- the dialogs other dialogs run --------------------------------------------------

bool CWxContactDialogs::NewContact(CContactEntry& out, std::uint32_t groupId) {
    // Starts from a blank entry; `out` is assigned after OK only, so cancelling leaves the
    // caller's entry untouched.
    CContactEntry entry;
    CContactPropertiesDlg dlg(parent_, stores_, entry, folders_);
    dlg.GetForm().m_bNewContact = true;
    dlg.GetForm().m_bDisableAddGroup = true;
    // The preset must be in place before Init, which passes it to FillGroups.
    dlg.GetForm().m_nPresetGroupID = groupId;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return false;
    out = entry;
    return true;
}

bool CWxContactDialogs::NewContactFrom(CContactEntry& entry) {
    // The copy supplies the starting values, while the new-contact option makes the form treat it
    // as not yet stored. Cancelling discards the copy.
    CContactEntry work = entry;
    CContactPropertiesDlg dlg(parent_, stores_, work, folders_);
    dlg.GetForm().m_bNewContact = true;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return false;
    entry = work;
    return true;
}

bool CWxContactDialogs::EditContact(CContactEntry& entry) {
    // No option is set, so the form runs as an edit of the given contact, again on a copy that
    // cancelling drops.
    CContactEntry work = entry;
    CContactPropertiesDlg dlg(parent_, stores_, work, folders_);
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return false;
    entry = work;
    return true;
}

bool CWxContactDialogs::SelectInternalContacts(std::vector<std::uint32_t>& ids) {
    // The selection dialog receives a pointer to this list, seeded with the caller's ids. It must
    // live until ShowModal returns, and it replaces `ids` only after OK.
    std::vector<std::uint32_t> chosen = ids;
    CContactSelectDlg dlg(parent_, stores_, &chosen);
    dlg.GetModel().m_bInternalOnly = true;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return false;
    ids = std::move(chosen);
    return true;
}

}  // namespace missivant
