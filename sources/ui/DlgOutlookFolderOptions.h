// CDlgOutlookFolderOptions: "Contact Folder Options" (dialog 1044) of one linked
// contact folder: which categories it shows and how its mobile numbers are formatted.
// OK changes the folder record, saves its link file and reads the folder again; SAVE
// and LOAD write and read the link file alone. The rules live in
// sources/LinkedSourceOptions.h. Modal, UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "storage/CountryList.h"

class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

namespace missivant {

class COutlookLink;

class CDlgOutlookFolderOptions final : public wxDialog {
public:
    static constexpr int IDD = 1044, kShowAllId = 1943, kOnlySelectedId = 1735, kCategoriesId = 1942,
                         kAutoFormatId = 1215, kCountryId = 1011, kDiallingCodeId = 1202,
                         kOnlyWithoutCodeId = 1216, kSaveId = 603, kLoadId = 609;

    // The folder at `folderIndex` of the link (an index outside the folders throws
    // std::out_of_range); its link file lives in `dataFolder`.
    CDlgOutlookFolderOptions(wxWindow* parent, COutlookLink& link, int folderIndex,
                             const std::string& dataFolder, const ListFolders& folders);

    // Control actions, also driven by tests.
    void AutoFormatChanged();
    void CountryChanged();
    void FilterChanged();
    void Accept();
    void Save();
    void Load();

    wxRadioButton* ShowAll() const { return showAll_; }
    wxRadioButton* OnlySelected() const { return onlySelected_; }
    wxCheckListBox* Categories() const { return categories_; }
    wxCheckBox* AutoFormat() const { return autoFormat_; }
    wxChoice* Country() const { return country_; }
    wxTextCtrl* DiallingCode() const { return diallingCode_; }
    wxCheckBox* OnlyWithoutCode() const { return onlyWithoutCode_; }

private:
    COutlookLink& link_;
    int folderIndex_;
    wxRadioButton* showAll_;
    wxRadioButton* onlySelected_;
    wxCheckListBox* categories_;
    wxCheckBox* autoFormat_;
    wxChoice* country_;
    wxTextCtrl* diallingCode_;
    wxCheckBox* onlyWithoutCode_;
};

}  // namespace missivant
