// The pages of the setup wizard (CSetupWizardDlg) other than the registration
// page: panels made inside the wizard's page book on first display, filled from
// the one settings file. Their checks are SetupWizardPages.h's; the panels read
// their controls into the forms those checks take and focus what a refusal
// names. UI thread only.
#pragma once

#include <wx/panel.h>

#include <string>

#include "account/SetupWizardPages.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxToggleButton;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CSetupWizardDlg;

// Page 0: new or existing user.
class CSetupwizIntroDlg : public wxPanel {
public:
    enum { IDD = 1024, IDC_NEW_USER = 1086, IDC_EXISTING_USER = 1087, IDC_TEXT = 1304 };
    CSetupwizIntroDlg(wxWindow* parent, CSetupWizardDlg& wizard);
    void Choose(bool existingUser);

private:
    CSetupWizardDlg& wizard_;
    wxToggleButton* newUser_ = nullptr;
    wxToggleButton* existingUser_ = nullptr;
};

// The country, dialling code, mobile and formatted-number controls of pages 1 and 2.
class CCountryControls {
public:
    enum { IDC_MOBILE = 1031, IDC_FORMATTED = 1203, IDC_COUNTRY = 1011 };
    // Makes the controls (the dialling-code edit with `diallingId`) and fills them
    // from the settings.
    void Create(wxWindow* parent, int diallingId);
    void OnCountryChanged();
    void RefreshNumber();
    CCountryFields Read() const;
    std::string GetFormattedNumber() const;
    std::string GetCountryText() const;
    std::string GetDiallingCode() const;
    void Focus(WizardField field);
    wxChoice* country = nullptr;
    wxTextCtrl* dialling = nullptr;
    wxTextCtrl* mobile = nullptr;
    wxTextCtrl* formatted = nullptr;
};

// Page 1: the existing account, checked with the service.
class CSetupwizAccDlg : public wxPanel {
public:
    enum {
        IDD = 1025,
        IDC_USER_NAME = 807,
        IDC_PASSWORD = 1068,
        IDC_CONFIRM = 1206,
        IDC_DIALLING = 1024,
        IDC_REMEMBER = 1049
    };
    CSetupwizAccDlg(wxWindow* parent, CSetupWizardDlg& wizard);
    CAccountPageForm Read() const;
    void Focus(WizardField field);
    bool GetRemember() const;
    CCountryControls& Country() { return country_; }

private:
    CSetupWizardDlg& wizard_;
    wxTextCtrl* userName_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxTextCtrl* confirm_ = nullptr;
    wxCheckBox* remember_ = nullptr;
    CCountryControls country_;
};

// Page 2: the new account's details.
class CSetupwizAccnewDlg : public wxPanel {
public:
    enum { IDD = 1028, IDC_FIRST_NAME = 1015, IDC_SURNAME = 1025, IDC_EMAIL = 1030, IDC_DIALLING = 1202 };
    explicit CSetupwizAccnewDlg(wxWindow* parent);
    CNewAccountPageForm Read() const;
    void Focus(WizardField field);
    CCountryControls& Country() { return country_; }
    const CCountryControls& Country() const { return country_; }

private:
    wxTextCtrl* firstName_ = nullptr;
    wxTextCtrl* surname_ = nullptr;
    wxTextCtrl* email_ = nullptr;
    CCountryControls country_;
};

// Page 3: optional postal and company details.
class CSetupwizOtherDlg : public wxPanel {
public:
    enum { IDD = 1026, IDC_PROVIDE = 1058, IDC_POSTAL_COUNTRY = 1200, IDC_DETAILS = 1089 };
    explicit CSetupwizOtherDlg(wxWindow* parent);
    void OnProvideDetails();
    // Selects the postal country of the stored dialling code unless one is chosen.
    void SelectDefaultPostalCountry();
    COtherDetailsForm Read() const;
    bool AreDetailsShown() const;

private:
    wxCheckBox* provide_ = nullptr;
    wxPanel* details_ = nullptr;
    wxChoice* postalCountry_ = nullptr;
    wxTextCtrl* fields_[11] = {};
};

// Page 4: the time zone.
class CSetupwizZoneDlg : public wxPanel {
public:
    enum { IDD = 1023, IDC_ZONE = 1746 };
    explicit CSetupwizZoneDlg(wxWindow* parent);
    PageCheck CheckPage();
    std::string GetSelectedZone() const;
    wxChoice* GetCombo() const { return zone_; }

private:
    wxChoice* zone_ = nullptr;
};

// Page 6: free credits.
class CSetupwizClaimDlg : public wxPanel {
public:
    enum { IDD = 1031, IDC_CLAIM = 1204, IDC_ICON = 1879 };
    CSetupwizClaimDlg(wxWindow* parent, CSetupWizardDlg& wizard);

private:
    CSetupWizardDlg& wizard_;
};

// Page 7: the end, with useful tips.
class CSetupwizDoneDlg : public wxPanel {
public:
    enum { IDD = 1029 };
    explicit CSetupwizDoneDlg(wxWindow* parent);
};

}  // namespace missivant
