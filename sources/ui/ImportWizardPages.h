// The nine pages of the import wizard. Each reads and writes the wizard's settings,
// refreshes itself when shown and checks itself when Next is pressed (false keeps
// the wizard on the page). Texts and rules come from sources/ImportWizardFlow.h.
// UI thread only.
#pragma once

#include <wx/panel.h>

#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxDirPickerCtrl;
class wxChoice;
class wxListCtrl;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CDlgIWizMainDlg;

class CIWizPage : public wxPanel {
public:
    CIWizPage(wxWindow* parent, CDlgIWizMainDlg& wizard);
    // Run each time the page is shown.
    virtual void OnShowPage() {}
    // Run when Next is pressed; false keeps the wizard here.
    virtual bool Validate() { return true; }

protected:
    CDlgIWizMainDlg& wizard_;
};

class CDlgIWizIntro final : public CIWizPage {
public:
    CDlgIWizIntro(wxWindow* parent, CDlgIWizMainDlg& wizard);
    void OnShowPage() override;
    bool Validate() override;
    // A click on one of the four types (the control id).
    void TypeClicked(int control);

private:
    wxRadioButton* radios_[4] = {};
    wxRadioButton* none_ = nullptr;
};

// Which folder of vCard contact folders to import: the one chosen in the settings, or
// another, which becomes the profile's Contact Folders when the page is left.
class CDlgIWizGetOutlook final : public CIWizPage {
public:
    static constexpr int kDefaultId = 1863, kSpecifyId = 1868, kFolderId = 1022, kCurrentId = 1027;
    CDlgIWizGetOutlook(wxWindow* parent, CDlgIWizMainDlg& wizard);
    bool Validate() override;

private:
    wxRadioButton* default_;
    wxRadioButton* specify_;
    wxDirPickerCtrl* folder_;
};

class CDlgIWizGetWab final : public CIWizPage {
public:
    static constexpr int kDefaultId = 1416, kFileId = 1741;
    CDlgIWizGetWab(wxWindow* parent, CDlgIWizMainDlg& wizard);
    bool Validate() override;

private:
    wxRadioButton* default_;
};

class CDlgIWizSelectFile final : public CIWizPage {
public:
    static constexpr int kSelectId = 1311;
    CDlgIWizSelectFile(wxWindow* parent, CDlgIWizMainDlg& wizard);
    void OnShowPage() override;
    void SelectFile();
    // The shown texts (name, size, type, modified, ready or warning).
    wxStaticText* name_;
    wxStaticText* size_;
    wxStaticText* type_;
    wxStaticText* modified_;
    wxStaticText* ready_;
    wxStaticText* warning_;

private:
    // Shows the file; false when nothing can be imported from it.
    bool ShowFileDetails(const std::string& path);
    wxStaticBitmap* icon_;
};

class CDlgIWizMapFields final : public CIWizPage {
public:
    static constexpr int kMapId = 1635;
    CDlgIWizMapFields(wxWindow* parent, CDlgIWizMainDlg& wizard);
    void OnShowPage() override;
    void MapFields();
    wxListCtrl* summary_;

private:
    std::vector<std::string> headings_;  // the first row of the file as last mapped
};

class CDlgIWizTagGroups final : public CIWizPage {
public:
    static constexpr int kAddGroupId = 638;
    CDlgIWizTagGroups(wxWindow* parent, CDlgIWizMainDlg& wizard);
    bool Validate() override;
    void AddGroup();
    wxCheckListBox* list_;
};

class CDlgIWizFinalOptions final : public CIWizPage {
public:
    static constexpr int kAutoFormatId = 1215, kCountryId = 1011, kCodeId = 1202, kUpdateId = 1601,
                         kSkipId = 1603;
    CDlgIWizFinalOptions(wxWindow* parent, CDlgIWizMainDlg& wizard);
    bool Validate() override;
    void AutoFormatClicked();
    void CountryChanged();

private:
    wxCheckBox* autoFormat_;
    wxChoice* country_;
    wxTextCtrl* code_;
    wxRadioButton* update_;
};

class CDlgIWizPreviewRuleDlg final : public CIWizPage {
public:
    CDlgIWizPreviewRuleDlg(wxWindow* parent, CDlgIWizMainDlg& wizard);
    void OnShowPage() override;
    bool Validate() override;
    wxStaticText* source_;
    wxStaticText* groups_;
    wxStaticText* formatting_;
};

class CDlgIWizDone final : public CIWizPage {
public:
    CDlgIWizDone(wxWindow* parent, CDlgIWizMainDlg& wizard);
    void OnShowPage() override;
    wxStaticText* headline_;
    wxStaticText* total_;
    wxStaticText* inserted_;
    wxStaticText* updated_;
    wxStaticText* skipped_;
    wxStaticText* failed_;
    wxStaticText* failure_;
    wxStaticText* cut_;
    wxStaticText* ruleNote_;

private:
    wxStaticBitmap* icon_;
};

}  // namespace missivant
