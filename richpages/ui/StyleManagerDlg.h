// CRMStyleManagerDlg (dialog 28030 "Lumi-card Style Manager"): the page's style
// block in controls (colours, font family and size, bold, italic, underline,
// alignment, padding) with a sample page that follows every change. The block is
// read and written by PageStyle.h; the sample goes to the preview file of the
// rich-messages folder and is shown in a web view. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "richpages/PageStyle.h"

class wxCheckBox;
class wxColourPickerCtrl;
class wxComboBox;
class wxTextCtrl;
class wxToggleButton;

namespace missivant {

class CHtmlCtrl;

class CRMStyleManagerDlg : public wxDialog {
public:
    enum {
        IDD = 28030,
        IDC_BACKGROUND = 3011,
        IDC_TEXT = 3012,
        IDC_PREVIEW = 1950,
        IDC_FONT = 3014,
        IDC_SIZE = 3000,
        IDC_PADDING_ON = 3020,
        IDC_BOLD = 3015,
        IDC_ITALIC = 3016,
        IDC_UNDERLINE = 3017,
        IDC_LEFT = 3018,
        IDC_CENTRE = 3019,
        IDC_RIGHT = 1632,
        IDC_PADDING = 3029,
    };

    CRMStyleManagerDlg(wxWindow* parent, const std::string& style, std::string richMessagesFolder);

    // The block the controls write now (also what OK hands back).
    const std::string& GetStyle() const { return style_; }
    // The controls' state.
    PageStyleForm GetForm() const;
    // Writes the block and the sample (every change does).
    void WriteBlock();
    // Presses one alignment button and releases the others.
    void Align(int buttonId);
    // The sample file written last ("" when none could be written).
    const std::string& GetSamplePath() const { return samplePath_; }
    int GetSampleWrites() const { return sampleWrites_; }

private:
    void SetForm(const PageStyleForm& form);
    void OnPaddingToggle();

    std::string style_;
    std::string folder_;
    std::string samplePath_;
    int sampleWrites_ = 0;
    bool ready_ = false;
    wxColourPickerCtrl* background_ = nullptr;
    wxColourPickerCtrl* text_ = nullptr;
    wxComboBox* font_ = nullptr;
    wxComboBox* size_ = nullptr;
    wxCheckBox* paddingOn_ = nullptr;
    wxTextCtrl* padding_ = nullptr;
    wxCheckBox* bold_ = nullptr;
    wxCheckBox* italic_ = nullptr;
    wxCheckBox* underline_ = nullptr;
    wxToggleButton* left_ = nullptr;
    wxToggleButton* centre_ = nullptr;
    wxToggleButton* right_ = nullptr;
    CHtmlCtrl* preview_ = nullptr;
};

}  // namespace missivant
