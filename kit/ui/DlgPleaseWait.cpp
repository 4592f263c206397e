/*
 * Shows a small window with a gradient box of one or two text lines while its owner works. The
 * dialog creates the box as its only child and fits itself to the size the box measures for its
 * text. Measuring and painting use the same fonts, lines and margins, so a change to one has to be
 * made in the other. A new second line repaints the box, and a close request is refused unless it
 * is forced.
 */
#include "kit/ui/DlgPleaseWait.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <algorithm>

#include "kit/GenericDialogRules.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {
namespace {

// Takes the colour as 0xRRGGBB, so 0x336699 gives red 51, green 102 and blue 153.
wxColour Rgb(std::uint32_t rgb) {
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

wxFont LineFont(const wxWindow* window, int points, bool bold) {
    wxFont font = window->GetFont();
    font.SetPointSize(points);
    if (bold) font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

}  // namespace

wxColour CPleaseWaitBox::TopColour() {
    return Rgb(CPleaseWaitLook::kTopColour);
}

wxColour CPleaseWaitBox::BottomColour() {
    return Rgb(CPleaseWaitLook::kBottomColour);
}

CPleaseWaitBox::CPleaseWaitBox(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
      firstLine_(CPleaseWaitLook::kText) {
    // wxAutoBufferedPaintDC needs this style. It also stops the system from erasing the background
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPleaseWaitBox::OnPaint, this);
}

void CPleaseWaitBox::SetSecondLine(const wxString& text) {
    secondLine_ = text;
    // wxWidgets caches the best size, so without this a later layout would still use the width of
    // the old text.
    InvalidateBestSize();
    Refresh(false);
}

wxSize CPleaseWaitBox::DoGetBestClientSize() const {
    wxClientDC dc(const_cast<CPleaseWaitBox*>(this));
    dc.SetFont(LineFont(this, CPleaseWaitLook::kTextPointSize, false));
    const wxSize first = dc.GetTextExtent(firstLine_);
    dc.SetFont(LineFont(this, CPleaseWaitLook::kSecondLinePointSize, false));
    // A space stands in for an empty second line, so the box keeps a full line's height free for
    // text set later.
    const wxSize second = dc.GetTextExtent(secondLine_.empty() ? wxString(" ") : secondLine_);
    const int width =
        std::max(first.x, second.x) + 2 * 40 + CPleaseWaitLook::kMarginLeft + CPleaseWaitLook::kMarginRight;
    const int height = first.y + second.y + CPleaseWaitLook::kMarginTop + CPleaseWaitLook::kMarginBottom + 24;
    return wxSize(width, height);
}

void CPleaseWaitBox::OnPaint(wxPaintEvent&) {
    ++paints_;
    wxAutoBufferedPaintDC dc(this);
    const wxRect client = GetClientRect();
    dc.GradientFillLinear(client, TopColour(), BottomColour(), wxSOUTH);

    // The two lines, centred, in a stack inside the margins.
    wxRect stack = client;
    stack.x += CPleaseWaitLook::kMarginLeft;
    stack.y += CPleaseWaitLook::kMarginTop;
    stack.width -= CPleaseWaitLook::kMarginLeft + CPleaseWaitLook::kMarginRight;
    stack.height -= CPleaseWaitLook::kMarginTop + CPleaseWaitLook::kMarginBottom;
    dc.SetTextForeground(Rgb(CPleaseWaitLook::kTextColour));
    dc.SetFont(LineFont(this, CPleaseWaitLook::kTextPointSize, false));
    const wxSize first = dc.GetTextExtent(firstLine_);
    dc.SetFont(LineFont(this, CPleaseWaitLook::kSecondLinePointSize, false));
    const wxSize second = dc.GetTextExtent(secondLine_.empty() ? wxString(" ") : secondLine_);
    // Half of the spare height goes above the text: a stack 100 high with lines of 30 and 20
    // starts 25 down. When the stack is too low, max keeps the first line at its top instead of
    // above it.
    int y = stack.y + std::max(0, (stack.height - first.y - second.y) / 2);
    // Measuring left the second line's font selected, so the first line's font has to be set again
    // before drawing.
    dc.SetFont(LineFont(this, CPleaseWaitLook::kTextPointSize, false));
    dc.DrawText(firstLine_, stack.x + (stack.width - first.x) / 2, y);
    y += first.y;
    if (!secondLine_.empty()) {
        dc.SetFont(LineFont(this, CPleaseWaitLook::kSecondLinePointSize, false));
        dc.DrawText(secondLine_, stack.x + (stack.width - second.x) / 2, y);
    }
}

CDlgPleaseWait::CDlgPleaseWait(wxWindow* parent)
    : wxDialog(parent, IDD, CPleaseWaitLook::kText, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    box_ = new CPleaseWaitBox(this, IDC_MESSAGE);
    sizer->Add(box_, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    SetEscapeId(wxID_NONE);
    // The user cannot close the window; only its owner destroys it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Close(true) sends an event that cannot be vetoed. The dialog must then really go,
        // because such a caller counts on it.
        if (event.CanVeto())
            event.Veto();
        else
            Destroy();
    });
}

}  // namespace missivant
