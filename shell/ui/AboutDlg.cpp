/*
 * Builds the About box top to bottom in one vertical sizer, with texts taken from the string
 * resources and the service context at construction. The getters read the labels back from the
 * controls, so they return what the box shows.
 */
#include "shell/ui/AboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gateway/ServiceContext.h"
#include "gateway/ui/ResourceBitmap.h"
#include "res/Commands.h"
#include "res/StringTable.h"
#include "shell/AboutTexts.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, res::IDD_ABOUT, "About " + wxString::FromUTF8(ProductTitle())) {
    auto& library = GetResourceLibrary();
    auto* top = new wxBoxSizer(wxVERTICAL);
    // A bitmap that did not load is left out, and the sizer closes the gap.
    if (const wxBitmap logo = ResourceBitmap(library.GetLogoBitmap()); logo.IsOk())
        top->Add(new wxStaticBitmap(this, res::IDC_LOGO, logo), 0, wxALL, 8);
    const std::string title = library.LoadString(res::IDS_PRODUCT_TITLE);
    // The dialog is the parent and destroys its controls; the members only point to them.
    version_ =
        new wxStaticText(this, res::IDC_ABOUT_VERSION, wxString::FromUTF8(AboutTexts::VersionLine(title)));
    server_ = new wxStaticText(this, res::IDC_ABOUT_SERVER,
                               wxString::FromUTF8(AboutTexts::ServerLine(GetServiceContext().GetApiHost())));
    build_ = new wxStaticText(
        this, res::IDC_ABOUT_BUILD,
        wxString::FromUTF8(AboutTexts::BuildLine(GetServiceContext().GetSourceIdParameter())));
    top->Add(version_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    top->Add(server_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    top->Add(build_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    top->Add(new wxStaticText(this, wxID_ANY, AboutTexts::kLegalNotice), 0, wxALL, 8);
    if (const wxBitmap banner = ResourceBitmap(library.GetNarrowBannerBitmap()); banner.IsOk())
        top->Add(new wxStaticBitmap(this, res::IDC_ABOUT_BANNER, banner), 0, wxALL, 8);
    // wxID_OK is enough to end the modal loop, as wxDialog handles that id itself.
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 8);
    // Hands the sizer to the dialog and sizes it to its contents, so it must follow the last Add.
    SetSizerAndFit(top);
    CentreOnOwner(this);
}

wxString CAboutDlg::GetVersionLine() const {
    return version_->GetLabel();
}
wxString CAboutDlg::GetServerLine() const {
    return server_->GetLabel();
}
wxString CAboutDlg::GetBuildLine() const {
    return build_->GetLabel();
}

}  // namespace missivant
