// The five modal dialogs through which the page editor makes and edits action
// links: CRMSelectorDlg (the link type, with a help page per type), CRMLinkInfoDlg
// (one link's properties, laid out per link kind), CRMActionDlg (every field of an
// action link), CRMPageLinkerDlg (link text and the published page to open) and
// CRMReportingCodeDlg (the page's reporting code). Their rules live in
// richpages/LinkEditing.h; the windows only show them. UI thread only.
//
// Each dialog is run with RunLinkDialog: it fills the controls from the fields
// (Load) and shows the dialog modally, or hands it to the runner tests install.
// OK runs Accept, which ends the dialog with wxID_OK only when the fields are
// complete.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <string>

#include "richpages/ActionLink.h"
#include "richpages/LinkEditing.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxHtmlWindow;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CFrameTabletDlg;

// Chooses one published page (the page list in published mode): false when cancelled.
using PublishedPageChooser =
    std::function<bool(wxWindow* parent, CFrameTabletDlg* preview, std::string& name, std::int64_t& id)>;

// What the link dialogs need of the editor and the profile.
struct LinkDialogServices {
    std::string commonDataFolder;                       // where installed help pages live
    std::function<std::string(std::int64_t)> pageName;  // the name of a page ID; empty when unknown
    PublishedPageChooser choosePage;                    // null: "..." chooses nothing
};

// The base of the five dialogs.
class CLinkDialog : public wxDialog {
public:
    CLinkDialog(wxWindow* parent, int id, const wxString& caption);
    // Fills the controls from the fields (RunLinkDialog calls it before showing).
    virtual void Load() = 0;
    // OK: takes the controls into the fields; false (the dialog stays) when incomplete.
    virtual bool Accept() = 0;
    // Ends the dialog (modal or run by a test's runner) with `code`.
    void Finish(int code);
    // OK as the button does it: Accept, then Finish(wxID_OK).
    void ClickOk();

protected:
    // The OK and Cancel row (OK's caption given).
    void AddButtonRow(wxSizer* sizer, const wxString& okCaption = "OK");
};

// Who runs a link dialog; null: ShowModal. Tests install one that fills the
// controls, clicks and returns the dialog's return code.
using LinkDialogRunner = std::function<int(CLinkDialog&)>;
void SetLinkDialogRunner(LinkDialogRunner runner);
int RunLinkDialog(CLinkDialog& dialog);

class CRMReportingCodeDlg : public CLinkDialog {
public:
    enum { IDD = 28036, IDC_CODE = 2510 };
    explicit CRMReportingCodeDlg(wxWindow* parent);
    void Load() override;
    bool Accept() override;
    wxTextCtrl* GetCodeEdit() const { return codeEdit_; }

    std::string reportingCode;

private:
    wxTextCtrl* codeEdit_ = nullptr;
};

class CRMActionDlg : public CLinkDialog {
public:
    enum {
        IDD = 28025,
        IDC_ACTION_TEXT = 1610,
        IDC_REPORTING_CODE = 3009,
        IDC_RESPONSE_LINK_TEXT = 1606,
        IDC_RESPONSE_ACTION = 1605,
        IDC_RESPONSE_MESSAGE = 1607,
        IDC_CONFIRM = 3010,
        IDC_CONFIRM_TEXT = 1609,
        IDC_MULTIPLE = 3011,
    };
    explicit CRMActionDlg(wxWindow* parent);
    void Load() override;
    bool Accept() override;
    wxTextCtrl* GetEdit(int id) const;
    wxCheckBox* GetConfirmCheck() const { return confirmCheck_; }
    wxCheckBox* GetMultipleCheck() const { return multipleCheck_; }

    CRMActionLink link;

private:
    ActionFields fields_;
    wxTextCtrl* actionTextEdit_ = nullptr;
    wxTextCtrl* reportingCodeEdit_ = nullptr;
    wxTextCtrl* responseLinkTextEdit_ = nullptr;
    wxTextCtrl* responseActionEdit_ = nullptr;
    wxTextCtrl* responseMessageEdit_ = nullptr;
    wxTextCtrl* confirmTextEdit_ = nullptr;
    wxCheckBox* confirmCheck_ = nullptr;
    wxCheckBox* multipleCheck_ = nullptr;
};

class CRMLinkInfoDlg : public CLinkDialog {
public:
    enum {
        IDD = 28041,
        IDC_LINK_TEXT = 3024,
        IDC_SECOND = 1605,
        IDC_THIRD = 1606,
        IDC_ADVANCED = 3023,
        IDC_LABEL1 = 1100,
        IDC_LABEL2 = 1101,
        IDC_LABEL3 = 1102,
        IDC_AFTER = 1881,
        IDC_BROWSE = 625,
    };
    CRMLinkInfoDlg(wxWindow* parent, LinkDialogServices services);
    void Load() override;
    bool Accept() override;
    // "Advanced...", "..." and a change of the "After selection:" row, as the controls do them.
    void OnAdvanced();
    void OnBrowse();
    void OnAfterChanged(int row);
    const LinkInfoView& GetView() const { return view_; }

    wxTextCtrl* GetLinkTextEdit() const { return linkTextEdit_; }
    wxTextCtrl* GetSecondEdit() const { return secondEdit_; }
    wxTextCtrl* GetThirdEdit() const { return thirdEdit_; }
    wxChoice* GetAfterChoice() const { return afterChoice_; }
    wxButton* GetAdvancedButton() const { return advancedButton_; }
    wxButton* GetBrowseButton() const { return browseButton_; }

    CRMActionLink link;
    std::string label1Text, label2Text, label3Text, thirdValue;
    CFrameTabletDlg* previewWindow = nullptr;

private:
    void ShowView();
    void ReadView();

    LinkDialogServices services_;
    LinkInfoView view_;
    wxStaticText* label1_ = nullptr;
    wxStaticText* label2_ = nullptr;
    wxStaticText* label3_ = nullptr;
    wxTextCtrl* linkTextEdit_ = nullptr;
    wxTextCtrl* secondEdit_ = nullptr;
    wxTextCtrl* thirdEdit_ = nullptr;
    wxChoice* afterChoice_ = nullptr;
    wxButton* advancedButton_ = nullptr;
    wxButton* browseButton_ = nullptr;
};

class CRMSelectorDlg : public CLinkDialog {
public:
    enum { IDD = 28039, IDC_HELP = 1950 };
    static constexpr int kRadioIds[kSelectorLinkTypes] = {1739, 689, 688, 687, 3022, 1736};

    CRMSelectorDlg(wxWindow* parent, LinkDialogServices services);
    void Load() override;
    // "Next >>": runs the properties dialog of the chosen type (or the page-link command).
    bool Accept() override;
    // A radio button was chosen.
    void SelectType(int linkType);
    int GetLinkType() const { return linkType_; }
    // The help page shown: "file:" and its path, or "embedded:" and its name.
    const std::string& GetShownHelp() const { return shownHelp_; }
    wxRadioButton* GetRadio(int linkType) const;

    CRMActionLink link;
    CFrameTabletDlg* previewWindow = nullptr;
    // The editor's page-link command (run for "Page to Page Link").
    std::function<void()> insertPageLink;

private:
    LinkDialogServices services_;
    int linkType_ = 0;
    std::string shownHelp_;
    wxHtmlWindow* help_ = nullptr;
    wxRadioButton* radios_[kSelectorLinkTypes] = {};
};

class CRMPageLinkerDlg : public CLinkDialog {
public:
    enum { IDD = 28029, IDC_PAGE = 1605, IDC_LINK_TEXT = 3020, IDC_BROWSE = 625 };
    CRMPageLinkerDlg(wxWindow* parent, LinkDialogServices services);
    void Load() override;
    bool Accept() override;
    // "...": choose a page.
    void OnBrowse();
    wxTextCtrl* GetPageEdit() const { return pageEdit_; }
    wxTextCtrl* GetLinkTextEdit() const { return linkTextEdit_; }

    std::string pageName;
    std::string linkText;
    CFrameTabletDlg* previewWindow = nullptr;

private:
    LinkDialogServices services_;
    wxTextCtrl* pageEdit_ = nullptr;
    wxTextCtrl* linkTextEdit_ = nullptr;
};

}  // namespace missivant
