/*
 * Shows a small notice in the bottom right corner of its owner's display and runs it through timed
 * phases: fade in, stay, fade out, hidden. ShowWithText sets the text, the first phase and the
 * timer; OnTick then moves the phases on by the elapsed time, which starts again from 0 at each
 * change. The timer, the close button, a click on the link and an ordinary close request all end
 * in ClosePopup, which hides the window without destroying it, so it can be shown again. Where the
 * window cannot be transparent, both fades are left out.
 */
#include "kit/ui/PopupControlEx.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace missivant {
namespace {

// Item rectangles inside the popup: left, top, right, bottom. Items that reach
// below the popup are cut at its edge.
struct ItemRect {
    int left, top, right, bottom;
};
constexpr ItemRect kTitleRect{46, 16, 270, 41};
constexpr ItemRect kMessageRect{46, 29, 290, 54};
constexpr ItemRect kLinkRect{46, 42, 270, 92};
constexpr ItemRect kIconRect{5, 12, 17, 24};
constexpr ItemRect kCloseRect{308, 14, 324, 30};

wxPoint Pos(const ItemRect& r) {
    return {r.left, r.top};
}
// Right and bottom are exclusive: the title is 270 - 46 = 224 wide and, unless cut, 41 - 16 = 25
// high. An item must start above kHeight, or its height would not be positive.
wxSize Size(const ItemRect& r) {
    return {r.right - r.left, std::min(r.bottom, CXTPPopupControlEx::kHeight) - r.top};
}

}  // namespace

CXTPPopupControlEx::CXTPPopupControlEx(wxWindow* owner, const wxString& title, const wxString& text,
                                       const wxString& link, const wxBitmap& icon, const wxBitmap& closeIcon)
    : wxFrame(owner, wxID_ANY, title, wxDefaultPosition, wxSize(kWidth, kHeight),
              // Not floating on the owner: the notice shows while the main window is hidden.
              wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW),
      timer_(this) {
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(*wxWHITE);
    title_ = new wxStaticText(panel, wxID_ANY, title, Pos(kTitleRect), Size(kTitleRect), wxST_NO_AUTORESIZE);
    title_->SetFont(title_->GetFont().Bold());
    message_ =
        new wxStaticText(panel, wxID_ANY, text, Pos(kMessageRect), Size(kMessageRect), wxST_NO_AUTORESIZE);
    link_ = new wxHyperlinkCtrl(panel, kLinkId, link, wxEmptyString, Pos(kLinkRect), Size(kLinkRect),
                                wxHL_ALIGN_LEFT | wxNO_BORDER);
    if (icon.IsOk()) icon_ = new wxStaticBitmap(panel, wxID_ANY, icon, Pos(kIconRect), Size(kIconRect));
    close_ =
        new wxBitmapButton(panel, wxID_CLOSE, closeIcon, Pos(kCloseRect), Size(kCloseRect), wxBORDER_NONE);
    SetClientSize(kWidth, kHeight);

    // Handled without Skip, so wx does not go on to open the link in a browser.
    link_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OnItemClick(kLinkId); });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClosePopup(); });
    Bind(wxEVT_TIMER, &CXTPPopupControlEx::OnTick, this);
    // A close request that can be refused only hides the popup; one that cannot goes on to the
    // default handler, which destroys it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            ClosePopup();
        } else {
            event.Skip();
        }
    });
}

CXTPPopupControlEx::~CXTPPopupControlEx() {
    timer_.Stop();
}

wxString CXTPPopupControlEx::GetMessageText() const {
    return messageText_;
}

void CXTPPopupControlEx::SetMessage(const wxString& text) {
    messageText_ = text;
    // The label shows one line, so line breaks become spaces and the end is cut to the label's
    // width; the tooltip and messageText_ keep the full text.
    wxString line = text;
    line.Replace("\n", " ");
    wxClientDC dc(message_);
    dc.SetFont(message_->GetFont());
    message_->SetLabel(wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, message_->GetSize().x));
    message_->SetToolTip(text);
}

void CXTPPopupControlEx::SetAlpha(int alpha) {
    alpha_ = alpha;
    if (CanSetTransparent()) SetTransparent(static_cast<wxByte>(alpha));
}

void CXTPPopupControlEx::ShowWithText(const wxString& text) {
    SetMessage(text);
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // GetRight and GetBottom give the last pixel inside the area: with a width of 1920 from 0,
    // GetRight is 1919, and the + 1 makes the popup end exactly at that edge.
    const wxRect place(area.GetRight() + 1 - kWidth, area.GetBottom() + 1 - kHeight, kWidth, kHeight);
    elapsedMs_ = 0;
    if (CanSetTransparent()) {
        phase_ = Phase::FadingIn;
        SetAlpha(0);
    } else {
        phase_ = Phase::Shown;
        alpha_ = 255;
    }
    ShowWithoutActivating();
    SetSize(place);  // GTK forgets the size of a window shown without activation
    timer_.Start(kStepMs);
}

void CXTPPopupControlEx::ClosePopup() {
    timer_.Stop();
    phase_ = Phase::Hidden;
    Hide();
}

void CXTPPopupControlEx::OnItemClick(int id) {
    if (id > 0 && onClick_) onClick_(id);
    ClosePopup();
}

void CXTPPopupControlEx::OnTick(wxTimerEvent&) {
    elapsedMs_ += kStepMs;
    switch (phase_) {
        case Phase::FadingIn:
            // Halfway through kFadeMs the alpha is half of kShownAlpha; the min holds it there
            // when the last tick overshoots the fade time.
            SetAlpha(std::min(kShownAlpha, kShownAlpha * elapsedMs_ / kFadeMs));
            if (elapsedMs_ >= kFadeMs) {
                phase_ = Phase::Shown;
                elapsedMs_ = 0;
            }
            break;
        case Phase::Shown:
            if (elapsedMs_ >= kShowMs) {
                elapsedMs_ = 0;
                if (CanSetTransparent())
                    phase_ = Phase::FadingOut;
                else
                    ClosePopup();
            }
            break;
        case Phase::FadingOut:
            SetAlpha(std::max(0, kShownAlpha - kShownAlpha * elapsedMs_ / kFadeMs));
            if (elapsedMs_ >= kFadeMs) ClosePopup();
            break;
        case Phase::Hidden:
            timer_.Stop();
            break;
    }
}

}  // namespace missivant
