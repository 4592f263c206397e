// CNewRmOptionsDlg (dialog 1014 "Create a new Lumi-card"): the first question of
// the editor for a new page: a blank page, the assistant, a page from a shipped
// sample or a user template (listed, with a phone preview of its own), or a page
// that carries a PDF document. CNewRmOptions plugs the dialog into the editor
// (INewPageOptions). UI thread only.
//
// "DontShowComposeOptions" is read and written by this dialog alone; its check box
// stays hidden, so the options are always asked.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "richpages/PageTemplates.h"
#include "richpages/ui/HtmlEditDlg.h"

class wxButton;
class wxCheckBox;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxSizerItem;
class wxStaticText;

namespace missivant {

class CFrameTabletDlg;
class CSettingsFile;

inline constexpr char kDontShowComposeOptionsKey[] = "DontShowComposeOptions";

class CNewRmOptionsDlg : public wxDialog {
public:
    enum {
        IDD = 1014,
        IDC_BLANK = 689,
        IDC_ASSISTANT = 688,
        IDC_TEMPLATE = 687,
        IDC_PDF = 3022,
        IDC_LIST = 1602,
        IDC_DESCRIPTION = 1851,
        IDC_SHOW_PREVIEW = 1052,
        IDC_DONT_SHOW = 691,
    };

    // The samples come from `commonDataFolder`, the user templates from
    // `richMessagesFolder`; `settings` keeps the hidden check box (may be null).
    CNewRmOptionsDlg(wxWindow* parent, std::string richMessagesFolder, std::string commonDataFolder,
                     CSettingsFile* settings);
    ~CNewRmOptionsDlg() override;

    void Initialise();
    int ShowModal() override;

    // Checks radio `choice` (1..4) as a click does.
    void SelectOption(int choice);
    // The option rule of the checked radio, applied to the controls.
    void ApplyOptionRule();
    void PreviewSelection();
    // OK: false when the dialog stays open.
    bool OnOk();

    wxListBox* GetTemplateList() const { return templateList_; }
    wxCheckBox* GetShowPreviewCheck() const { return previewCheck_; }
    wxCheckBox* GetDontShowCheck() const { return dontShowCheck_; }
    wxPanel* GetDescription() const { return description_; }
    wxStaticText* GetDescriptionTitle() const { return descriptionTitle_; }
    wxStaticText* GetDescriptionText() const { return descriptionText_; }
    wxButton* GetOkButton() const { return okButton_; }
    CFrameTabletDlg* GetPreviewWindow() const { return previewWindow_; }
    const std::vector<PageListRow>& Rows() const { return rows_; }

    int choice = 0;
    std::string templateFile;
    std::string templateFolder;
    // The PDF file dialog; tests replace it. "" when cancelled.
    std::function<std::string()> choosePdfFile;

private:
    int CheckedOption() const;
    void End(int code);
    // Fits the dialog to the largest option and holds that size, the first option checked.
    void HoldOneSize();

    std::string richMessagesFolder_;
    std::string commonDataFolder_;
    CSettingsFile* settings_;
    wxRadioButton* radios_[4] = {};
    wxListBox* templateList_ = nullptr;
    wxPanel* description_ = nullptr;
    // Takes the room the template list leaves while the list is hidden.
    wxSizerItem* filler_ = nullptr;
    wxStaticText* descriptionTitle_ = nullptr;
    wxStaticText* descriptionText_ = nullptr;
    wxCheckBox* previewCheck_ = nullptr;
    wxCheckBox* dontShowCheck_ = nullptr;
    wxButton* okButton_ = nullptr;
    CFrameTabletDlg* previewWindow_ = nullptr;  // a child: destroyed with the dialog
    std::vector<PageListRow> rows_;
    bool initialised_ = false;
};

// The editor's new-page question over the open profile's folders.
class CNewRmOptions final : public INewPageOptions {
public:
    struct Folders {
        std::string richMessagesFolder;
        std::string commonDataFolder;
        CSettingsFile* settings = nullptr;
    };
    explicit CNewRmOptions(std::function<Folders()> folders) : folders_(std::move(folders)) {}

    // 0 when cancelled; else the choice (2: the editor runs the assistant).
    int Run(wxWindow* parent, std::string& folder, std::string& file) override;

private:
    std::function<Folders()> folders_;
};

}  // namespace missivant
