/*
 * Keeps a small window with a logo and a line of text in front while its owner works. The
 * constructor builds and fits the window and starts a repeating timer, whose ticks raise the
 * window while it is shown. The owner changes the text as work goes on and stops the timer before
 * it destroys the window. Close requests are refused unless they are forced.
 */
#include "kit/ui/DlgStaticMessage.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "kit/GenericDialogRules.h"
#include "kit/ui/ResourceBitmap.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CDlgStaticMessage::CDlgStaticMessage(wxWindow* owner, const std::string& text)
    : wxDialog(owner, IDD, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
      timer_(this, CStaticMessageRules::kTimerId) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap logo = ResourceBitmap(GetResourceLibrary().GetLogoBitmap());
    logo_ = new wxStaticBitmap(this, IDC_LOGO, logo);
    logo_->Show(logo.IsOk());
    text_ = new wxStaticText(this, IDC_TEXT,
                             wxString::FromUTF8(text.empty() ? CStaticMessageRules::kDefaultText : text),
                             wxDefaultPosition, wxSize(280, -1));
    sizer->Add(logo_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 12);
    sizer->Add(text_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 12);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        else
            Destroy();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The timer already runs before the owner shows the window, so a tick can find it hidden.
        // Such a tick is counted but raises nothing.
        ++raises_;
        if (IsShown()) Raise();
    });
    timer_.Start(CStaticMessageRules::kRaiseIntervalMs);
}

CDlgStaticMessage::~CDlgStaticMessage() {
    timer_.Stop();
}

void CDlgStaticMessage::SetText(const std::string& text) {
    text_->SetLabel(wxString::FromUTF8(text));
    // Update repaints at once, so the text appears even if the UI thread goes straight back to
    // work without handling events.
    text_->Update();
}

std::string CDlgStaticMessage::GetText() const {
    return text_->GetLabel().utf8_string();
}

void CDlgStaticMessage::StopTimer() {
    timer_.Stop();
}

}  // namespace missivant
