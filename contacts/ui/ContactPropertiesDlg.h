// The "Contact Properties" dialog (dialog 1004) and the "Duplicate Contact" dialog
// (1047). What they do is CContactPropertiesForm's (contacts/ContactPropertiesForm.h);
// these classes only wire it to the controls. CWxContactDialogs is what other dialogs
// run for a new or a stored contact. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "contacts/ContactDialogs.h"
#include "contacts/ContactPropertiesForm.h"
#include "storage/CountryList.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListCtrl;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CContactStores;

class CContactPropertiesDlg : public wxDialog {
public:
    enum {
        IDD = 1004,
        IDC_TITLE = 1210,
        IDC_FIRST_NAME = 1015,
        IDC_SURNAME = 1025,
        IDC_DISPLAY_NAME = 1027,
        IDC_MOBILE = 1515,
        IDC_AUTO_FORMAT = 1512,
        IDC_COUNTRY = 1011,
        IDC_DIALLING_CODE = 1202,
        IDC_PREVIEW = 1517,
        IDC_GROUPS = 1217,
        IDC_ADD_GROUP = 638,
    };
    static constexpr int kCustomIds[5] = {1521, 1522, 1524, 1526, 1529};
    static constexpr int kCaptionIds[5] = {1841, 1843, 1845, 1846, 1848};

    // The form's options (m_bNewContact ...) are set on GetForm() before Init().
    CContactPropertiesDlg(wxWindow* parent, CContactStores& stores, CContactEntry& entry,
                          ListFolders folders);
    CContactPropertiesForm& GetForm() { return form_; }
    // Fills the controls from the entry and the options (call once, before showing).
    void Init();
    // The controls' values as the form reads them.
    CContactFormValues GetValues() const;
    // Overrides the duplicate choice (tests); the default runs CContactDuplicateDlg.
    void SetDuplicateChooser(CContactPropertiesForm::DuplicateChooser chooser) {
        chooser_ = std::move(chooser);
    }

private:
    void End(int code);
    void FillGroups(std::uint32_t presetGroup);
    void UpdatePreview();
    void OnOk(wxCommandEvent& event);
    void OnAutoFormat(wxCommandEvent& event);
    void OnCountry(wxCommandEvent& event);
    void OnNameChanged(wxCommandEvent& event);
    void OnDisplayNameFocus(wxFocusEvent& event);
    void OnAddGroup(wxCommandEvent& event);

    CContactStores& stores_;
    CContactEntry& entry_;
    CContactPropertiesForm form_;
    ListFolders folders_;
    CContactPropertiesForm::DuplicateChooser chooser_;
    bool filling_ = false;
    wxComboBox* title_ = nullptr;
    wxTextCtrl* first_ = nullptr;
    wxTextCtrl* surname_ = nullptr;
    wxTextCtrl* display_ = nullptr;
    wxTextCtrl* mobile_ = nullptr;
    wxCheckBox* autoFormat_ = nullptr;
    wxChoice* country_ = nullptr;
    wxTextCtrl* dialling_ = nullptr;
    wxStaticText* preview_ = nullptr;
    std::array<wxTextCtrl*, 5> custom_{};
    std::array<wxStaticText*, 5> captions_{};
    wxListCtrl* groups_ = nullptr;
    wxButton* addGroup_ = nullptr;
};

class CContactDuplicateDlg : public wxDialog {
public:
    enum { IDD = 1047, IDC_MORE = 604, IDC_OVERWRITE = 2501, IDC_MERGE = 2502, IDC_CANCEL_UPDATE = 2503 };
    // `stored`: the contact the new number collides with; `stores`/`folders` serve
    // the read-only form of "More...".
    CContactDuplicateDlg(wxWindow* parent, CContactStores& stores, const CContactEntry& stored,
                         ListFolders folders);
    // The ticked radio button's id (ends the dialog with it on OK).
    int GetChoice() const;

private:
    void OnOk(wxCommandEvent& event);
    void OnMore(wxCommandEvent& event);

    CContactStores& stores_;
    CContactEntry stored_;
    ListFolders folders_;
    std::array<wxRadioButton*, 3> choices_{};
};

// The contact dialogs other dialogs run, owned by `parent` (may be null).
class CWxContactDialogs : public IContactDialogs {
public:
    CWxContactDialogs(wxWindow* parent, CContactStores& stores, ListFolders folders)
        : parent_(parent), stores_(stores), folders_(std::move(folders)) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }
    bool NewContact(CContactEntry& out, std::uint32_t groupId) override;
    // The properties dialog for a new contact that starts from `entry`'s fields (a
    // sender's number); on OK the contact is stored and `entry` is it.
    bool NewContactFrom(CContactEntry& entry);
    bool EditContact(CContactEntry& entry) override;
    bool SelectInternalContacts(std::vector<std::uint32_t>& ids) override;

private:
    wxWindow* parent_;
    CContactStores& stores_;
    ListFolders folders_;
};

}  // namespace missivant
