/*
 * Builds the options dialog from a form read out of the folder record and turns the controls back
 * into such a form on OK. The constructor fills the controls, calls FilterChanged and
 * AutoFormatChanged once to settle what is enabled, and only then binds the events. Accept hands
 * the collected form to ApplyFolderOptionsForm, which works on the folder record, and then has the
 * folder saved and reloaded. Save and Load pass the controls by and work between the folder record
 * and its link file.
 */
#include "sources/ui/DlgOutlookFolderOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "platform/ui/WxText.h"
#include "kit/ui/ComboFill.h"
#include "sources/ContactFolders.h"
#include "sources/LinkedSourceOptions.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CDlgOutlookFolderOptions::CDlgOutlookFolderOptions(wxWindow* parent, COutlookLink& link, int folderIndex,
                                                   const std::string& dataFolder, const ListFolders& folders)
    : wxDialog(parent, IDD, folder_options_texts::kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      link_(link),
      folderIndex_(folderIndex) {
    using namespace folder_options_texts;
    // Used during construction only; the other methods look the folder up again by index, so no
    // reference to it is kept between events.
    COutlookFolder& folder = link_.GetFolder(folderIndex_);
    CSettingsFile& settings = GetSettingsFile();
    const FolderOptionsForm form = LoadFolderOptionsForm(
        folder, settings.GetCountryCode(), settings.GetValue(settings_keys::kCountryShortCode), dataFolder);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* filter = new wxStaticBoxSizer(wxVERTICAL, this, kFilterGroup);
    wxWindow* fbox = filter->GetStaticBox();
    showAll_ = new wxRadioButton(fbox, kShowAllId, kShowAll, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    onlySelected_ = new wxRadioButton(fbox, kOnlySelectedId, kOnlySelected);
    categories_ = new wxCheckListBox(fbox, kCategoriesId, wxDefaultPosition, wxSize(360, 140));
    filter->Add(showAll_, 0, wxALL, 4);
    filter->Add(onlySelected_, 0, wxALL, 4);
    filter->Add(categories_, 1, wxEXPAND | wxALL, 4);
    sizer->Add(filter, 1, wxEXPAND | wxALL, 8);

    auto* format = new wxStaticBoxSizer(wxVERTICAL, this, kFormatGroup);
    wxWindow* nbox = format->GetStaticBox();
    autoFormat_ = new wxCheckBox(nbox, kAutoFormatId, kAutoFormat);
    auto* countryRow = new wxBoxSizer(wxHORIZONTAL);
    country_ = new wxChoice(nbox, kCountryId, wxDefaultPosition, wxSize(260, -1));
    diallingCode_ = new wxTextCtrl(nbox, kDiallingCodeId, wxEmptyString, wxDefaultPosition, wxSize(70, -1));
    countryRow->Add(country_, 1, wxRIGHT, 6);
    countryRow->Add(diallingCode_, 0);
    onlyWithoutCode_ = new wxCheckBox(nbox, kOnlyWithoutCodeId, kOnlyWithoutCode);
    format->Add(autoFormat_, 0, wxALL, 4);
    format->Add(countryRow, 0, wxEXPAND | wxALL, 4);
    format->Add(onlyWithoutCode_, 0, wxALL, 4);
    sizer->Add(format, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, kSaveId, "SAVE");
    auto* load = new wxButton(this, kLoadId, "LOAD");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(save, 0, wxRIGHT, 4);
    buttons->Add(load, 0);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);

    for (const auto& [name, ticked] : form.categories) {
        const int at = categories_->Append(Wx(name));
        categories_->Check(static_cast<unsigned>(at), ticked);
    }
    autoFormat_->SetValue(form.autoFormat);
    // A stored split setting shows as ticked only while automatic formatting is on. With
    // autoFormat false and splitInternational true the box starts unticked, and Accept then passes
    // false on.
    onlyWithoutCode_->SetValue(form.autoFormat && form.splitInternational);
    FillCountryCombo("countries.dat", country_, form.diallingCode, form.countryCode, folders);
    // ChangeValue sends no text event. The AutoFormatChanged call below can replace this text: it
    // stays only when formatting is on and the country list stands on its first entry or on none.
    diallingCode_->ChangeValue(Wx(form.diallingCode));
    if (form.filterByCategory)
        onlySelected_->SetValue(true);
    else
        showAll_->SetValue(true);
    // Setting controls from code sends no events, so the handlers are run by hand once to bring
    // the enabled states in line with the loaded values.
    FilterChanged();
    AutoFormatChanged();

    showAll_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FilterChanged(); });
    onlySelected_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FilterChanged(); });
    autoFormat_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { AutoFormatChanged(); });
    country_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { CountryChanged(); });
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Load(); });
    // The event is not skipped, so the dialog's built-in OK handling does not run and EndModal has
    // to be called here. Accept comes first, so its work is finished when ShowModal returns.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Accept();
        EndModal(wxID_OK);
    });
}

void CDlgOutlookFolderOptions::FilterChanged() {
    // The list is only disabled, not cleared: the ticks survive a switch to "show all" and back,
    // and Accept still collects them.
    categories_->Enable(onlySelected_->GetValue());
}

void CDlgOutlookFolderOptions::AutoFormatChanged() {
    const bool on = autoFormat_->GetValue() && autoFormat_->IsEnabled();
    country_->Enable(on);
    onlyWithoutCode_->Enable(on);
    // Turning formatting on derives the code from the selected country again; turning it off
    // empties the field while the country selection stays.
    if (on)
        CountryChanged();
    else
        diallingCode_->ChangeValue(wxEmptyString);
}

void CDlgOutlookFolderOptions::CountryChanged() {
    const int sel = country_->GetSelection();
    // Covers both no selection (-1) and the first entry (0). In these cases the dialling code
    // keeps its present text.
    if (sel < 1) return;
    // The item data carries the dialling code as a number, so 44 becomes the text "44"; an entry
    // with 0 empties the field.
    const long data = GetComboItemData(country_, static_cast<unsigned>(sel));
    diallingCode_->ChangeValue(data == 0 ? wxString() : Wx(FormatULong(static_cast<unsigned long>(data))));
}

void CDlgOutlookFolderOptions::Accept() {
    FolderOptionsForm form;
    // Every category is collected with its tick, in list order, whether or not the filter is
    // switched on.
    for (unsigned i = 0; i < categories_->GetCount(); ++i)
        form.categories.emplace_back(categories_->GetString(i).utf8_string(), categories_->IsChecked(i));
    form.filterByCategory = onlySelected_->GetValue();
    form.autoFormat = autoFormat_->GetValue();
    form.splitInternational = onlyWithoutCode_->GetValue();
    form.diallingCode = diallingCode_->GetValue().utf8_string();
    const int sel = country_->GetSelection();
    // Only the bracketed part of the country entry is passed on. The first entry and no selection
    // both give an empty string.
    const std::string chosen =
        sel > 0 ? GetTextInBrackets(country_->GetString(static_cast<unsigned>(sel)).utf8_string())
                : std::string();
    const FolderOptionsForm ended =
        ApplyFolderOptionsForm(std::move(form), chosen, link_.GetFolder(folderIndex_));
    // The returned form is the one that counts: it can come back without the category filter
    // although the user chose it, and the radio buttons then follow.
    if (!ended.filterByCategory) showAll_->SetValue(true);
    // Must come after the form was applied, since saving and reloading work from the folder record
    // and not from the controls.
    SaveAndReloadFolder(link_, folderIndex_);
}

void CDlgOutlookFolderOptions::Save() {
    COutlookFolder& folder = link_.GetFolder(folderIndex_);
    // Writes the record as it stands; changes made in the controls reach it only through Accept.
    folder.SaveOptions(folder.linkFilePath);
}

void CDlgOutlookFolderOptions::Load() {
    COutlookFolder& folder = link_.GetFolder(folderIndex_);
    folder.LoadOptions(folder.linkFilePath);
}

}  // namespace missivant
