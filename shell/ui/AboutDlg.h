// CAboutDlg (1000): the modal About box: version line (1079), server line
// (1854), build line (1865), the logo (1072) and the narrow banner (1109) of the
// resource library, a legal notice and OK. Texts from AboutTexts.
#pragma once

#include <wx/dialog.h>

class wxStaticText;

namespace missivant {

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);

    wxString GetVersionLine() const;
    wxString GetServerLine() const;
    wxString GetBuildLine() const;

private:
    wxStaticText* version_ = nullptr;
    wxStaticText* server_ = nullptr;
    wxStaticText* build_ = nullptr;
};

}  // namespace missivant
