// CRMAssistantDlg (dialog 1006 "Lumi-card Assistant"): builds a new page from the
// default template "generic" in two steps on a wxSimplebook and hands it to the
// editor that runs it. Step 1 shows the template and offers assistance or a plain
// insert; step 2 asks for two headings, two sub-headings and two pictures, each
// with a check box that keeps or drops that part, and shows every change in the
// editor's phone preview. "Finished" writes the page into the editor's document and
// adds the pictures to the editor's image list. What it builds is PageAssistant's
// (richpages/PageAssistant.h). Modal, UI thread only.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <string>

#include "richpages/PageAssistant.h"

class wxBitmap;
class wxButton;
class wxCheckBox;
class wxFilePickerCtrl;
class wxPanel;
class wxRadioButton;
class wxSimplebook;
class wxStaticBitmap;
class wxTextCtrl;

namespace missivant {

class CHtmlEditDlg;

class CRMAssistantDlg : public wxDialog {
public:
    enum {
        IDD = 1006,
        IDD_PAGE1 = 1008,
        IDD_PAGE2 = 1009,
        IDC_PLACEHOLDER = 1089,
        IDC_BACK = 1530,
        IDC_NEXT = 1088,
        IDC_VIEW_SAMPLE = 1019,
        IDC_ASSIST = 689,
        IDC_INSERT = 688,
        IDC_PICTURE = 244,
        IDB_TEMPLATE = 12011,
    };

    explicit CRMAssistantDlg(CHtmlEditDlg* parent);
    ~CRMAssistantDlg() override;

    // The editor the page goes to; set by the editor before Open/ShowModal.
    CHtmlEditDlg* editor = nullptr;

    // The opening steps (ShowModal runs them first): steps, buttons, template.
    void Open();
    int ShowModal() override;

    void OnNext();
    void OnBack();
    void OnViewSample();
    // Step 1's radios: assistance (true) or a plain insert.
    void SetAssist(bool assist);
    // Writes the page into the editor; true.
    bool Finished();

    // Step 2's parts as the user set them.
    AssistantInput ReadInput() const;
    std::string BuildPreview();

    int GetPageIndex() const { return pageIndex_; }
    const std::string& GetTemplateHtml() const { return templateHtml_; }
    wxButton* GetNextButton() const { return next_; }
    wxButton* GetBackButton() const { return back_; }
    wxCheckBox* GetCheck(int part) const { return checks_[static_cast<std::size_t>(part)]; }
    // The heading edits (null for image parts) and the picture choosers (null for headings).
    wxTextCtrl* GetEdit(int part) const { return edits_[static_cast<std::size_t>(part)]; }
    wxFilePickerCtrl* GetPicker(int part) const { return pickers_[static_cast<std::size_t>(part)]; }
    wxStaticBitmap* GetFocusPicture() const { return focusPicture_; }
    wxSimplebook* GetBook() const { return book_; }
    bool IsPreviewPlaced() const { return previewPlaced_; }

    // The pictures of the steps, drawn by the program: the template (12011) and the
    // focus pictures of the parts (12014, 12015, 12017, 12018).
    static wxBitmap StepPicture(int id);

private:
    void BuildControls();
    void ApplyButtons(const AssistantButtons& buttons);
    void ApplyPage();
    void RefreshPreview(bool show);
    void OnPartChanged();
    void OnPartFocus(int part);
    void OnCloseWindow(wxCloseEvent& event);
    void CloseSteps();

    wxSimplebook* book_ = nullptr;
    wxPanel* page1_ = nullptr;
    wxPanel* page2_ = nullptr;
    wxButton* back_ = nullptr;
    wxButton* next_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxRadioButton* assist_ = nullptr;
    wxRadioButton* insert_ = nullptr;
    wxStaticBitmap* focusPicture_ = nullptr;
    std::array<wxCheckBox*, kAssistantPartCount> checks_{};
    std::array<wxTextCtrl*, kAssistantPartCount> edits_{};
    std::array<wxFilePickerCtrl*, kAssistantPartCount> pickers_{};
    int pageIndex_ = 0;
    std::string templateHtml_;
    bool previewPlaced_ = false;
    bool opened_ = false;
    AssistantImageSlot upper_;
    AssistantImageSlot lower_;
};

}  // namespace missivant
