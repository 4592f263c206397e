// The please-wait box (dialog 28051): a panel painted with a vertical blue
// gradient holding "Please wait..." in large white letters (CPleaseWaitLook,
// kit/GenericDialogRules.h). Modeless: the owner creates it over its
// window, shows it and destroys it when the work ends. The user cannot close it
// (the close box, Alt+F4 and Escape do nothing). UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

namespace missivant {

// The gradient box of the please-wait dialog (control 690).
class CPleaseWaitBox : public wxPanel {
public:
    CPleaseWaitBox(wxWindow* parent, wxWindowID id);

    wxString GetFirstLine() const { return firstLine_; }
    wxString GetSecondLine() const { return secondLine_; }
    void SetSecondLine(const wxString& text);
    // How often the box was painted (tests).
    int GetPaintCount() const { return paints_; }

    static wxColour TopColour();
    static wxColour BottomColour();

private:
    void OnPaint(wxPaintEvent& event);
    wxSize DoGetBestClientSize() const override;

    wxString firstLine_;
    wxString secondLine_;
    int paints_ = 0;
};

class CDlgPleaseWait : public wxDialog {
public:
    enum { IDD = 28051, IDC_MESSAGE = 690 };

    // Created hidden and centred on `parent`; the owner calls Show() and Destroy().
    explicit CDlgPleaseWait(wxWindow* parent);

    CPleaseWaitBox* GetBox() const { return box_; }

private:
    CPleaseWaitBox* box_ = nullptr;
};

}  // namespace missivant
