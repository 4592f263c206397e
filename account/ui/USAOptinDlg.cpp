#include "account/ui/USAOptinDlg.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include "account/OptInPage.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CUSAOptinDlg::CUSAOptinDlg(wxWindow* parent, std::string pageFolder)
    : wxDialog(parent, IDD, "USA Opt In", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      pageFolder_(std::move(pageFolder)) {
    browser_ = new wxHtmlWindow(this, IDC_BROWSER, wxDefaultPosition, wxSize(520, 360));
    // The page is ours and shows no other page: a link goes nowhere.
    browser_->Bind(wxEVT_HTML_LINK_CLICKED, [](wxHtmlLinkEvent&) {});
    auto* accept = new wxButton(this, wxID_OK, "Accept");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(accept, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(browser_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    Fit();
    CentreOnOwner(this);
    SetMobileNumber({});
}

void CUSAOptinDlg::SetMobileNumber(const std::string& mobile) {
    // A page that cannot be read stays empty; the user can still accept or cancel.
    page_ = FillOptInPage(LoadOptInPage(pageFolder_), mobile);
    browser_->SetPage(wxString::FromUTF8(page_));
}

}  // namespace missivant
