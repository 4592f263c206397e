// "USA Opt In" (dialog 28075): the opt-in terms for United States numbers,
// our own page shipped beside the program, with the user's mobile number
// (escaped) in place. A wxHtmlWindow shows it; links do not navigate. Accept
// ends with OK, Cancel with Cancel. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxHtmlWindow;

namespace missivant {

class CUSAOptinDlg : public wxDialog {
public:
    enum { IDD = 28075, IDC_BROWSER = 3035 };

    // `pageFolder`: where the page file is (the program's folder when empty).
    explicit CUSAOptinDlg(wxWindow* parent, std::string pageFolder = {});

    // The caller sets the number (trimmed) before showing the dialog.
    void SetMobileNumber(const std::string& mobile);
    const std::string& GetShownPage() const { return page_; }

private:
    std::string pageFolder_;
    std::string page_;
    wxHtmlWindow* browser_ = nullptr;
};

}  // namespace missivant
