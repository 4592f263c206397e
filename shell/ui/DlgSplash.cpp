/*
 * Builds the start-up window from controls at fixed positions, with no sizers, and lets start-up
 * code change its status line while it runs. The picture is optional: without one, picture_ stays
 * null and the white texts stand on the black panel.
 */
#include "shell/ui/DlgSplash.h"

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gateway/ui/ResourceBitmap.h"
#include "res/Commands.h"
#include "shell/AboutTexts.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

CDlgSplash::CDlgSplash(wxWindow* parent)
    : wxFrame(parent, res::IDD_SPLASH, wxEmptyString, wxDefaultPosition, wxSize(kWidth, kHeight),
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR) {
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(*wxBLACK);
    SetClientSize(kWidth, kHeight);
    // The image is looked for as a bitmap first, then as a PNG under the same id.
    wxBitmap image = ResourceBitmap(GetResourceLibrary().LoadBitmap(res::IDB_SPLASH));
    if (!image.IsOk()) image = ResourceBitmap(GetResourceLibrary().LoadPng(res::IDB_SPLASH));
    if (image.IsOk()) {
        // Both sides are scaled independently, so an image that is not 480 by 300 in proportion is
        // distorted rather than cropped.
        const wxImage scaled = image.ConvertToImage().Scale(kWidth, kHeight, wxIMAGE_QUALITY_HIGH);
        picture_ = new wxStaticBitmap(panel, res::IDC_LOGO, wxBitmap(scaled), wxPoint(0, 0),
                                      wxSize(kWidth, kHeight));
    }
    auto white = [](wxStaticText* text) {
        text->SetForegroundColour(*wxWHITE);
        text->SetBackgroundColour(*wxBLACK);
        return text;
    };
    white(
        new wxStaticText(panel, res::IDC_SPLASH_LEGAL, AboutTexts::kLegalNotice, wxPoint(12, kHeight - 60)));
    white(new wxStaticText(panel, res::IDC_SPLASH_EMPTY, wxEmptyString, wxPoint(12, kHeight - 44)));
    status_ = white(new wxStaticText(panel, res::IDC_SPLASH_STATUS, AboutTexts::kSplashInitialText,
                                     wxPoint(12, kHeight - 26), wxSize(kWidth - 24, -1), wxST_NO_AUTORESIZE));
    Centre();
}

// The number, a status bar field in wxFrame, is ignored here. Update paints at once, so the text
// appears even while start-up work keeps the event loop from running.
void CDlgSplash::SetStatusText(const wxString& text, int) {
    status_->SetLabel(text);
    status_->Refresh();  // erases the whole control: no trace of a longer old text
    status_->Update();
}

wxString CDlgSplash::GetStatusLine() const {
    return status_->GetLabel();
}

bool CDlgSplash::IsPictureShown() const {
    return picture_ != nullptr && picture_->IsShown();
}

}  // namespace missivant
