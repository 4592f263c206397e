/*
 * Paints a dialog's background from a bitmap and lets the user drag the window by its client area.
 * SetBitmap and SetStyle store the state and ask for a repaint; OnPaint then draws from that state
 * and the current client size. A drag runs from OnLeftDown through OnMotion to OnLeftUp, or ends
 * early in OnCaptureLost.
 */
#include "kit/ui/DialogSK.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace missivant {

CDialogSK::CDialogSK(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // wxAutoBufferedPaintDC needs this style; it also stops the system from erasing the background
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CDialogSK::OnPaint, this);
    Bind(wxEVT_SIZE, &CDialogSK::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CDialogSK::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CDialogSK::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CDialogSK::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDialogSK::OnCaptureLost, this);
}

bool CDialogSK::SetBitmap(const wxBitmap& bitmap) {
    // Dropped before the check, so a refused bitmap does not leave the old one in use.
    bitmap_ = wxNullBitmap;
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return false;
    bitmap_ = bitmap;
    if (mode_ == kSkinResize) SetClientSize(bitmap_.GetSize());
    Refresh();
    return true;
}

bool CDialogSK::SetBitmap(const std::string& fileName) {
    wxImage image;
    if (fileName.empty() || !image.LoadFile(wxString::FromUTF8(fileName))) {
        bitmap_ = wxNullBitmap;
        return false;
    }
    return SetBitmap(wxBitmap(image));
}

void CDialogSK::SetStyle(int mode) {
    mode_ = mode;
    if (mode_ == kSkinResize && bitmap_.IsOk()) SetClientSize(bitmap_.GetSize());
    Refresh();
}

bool CDialogSK::SetTransparency(int alpha) {
    if (!CanSetTransparent()) return false;
    // Clamped before the cast to a byte, which would otherwise wrap: 300 becomes 255, not 44.
    return SetTransparent(static_cast<wxByte>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

bool CDialogSK::SetTransparentColor(const wxColour& /*colour*/, bool /*on*/) {
    return false;
}

void CDialogSK::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    // The background colour shows wherever the bitmap does not reach or is transparent.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!bitmap_.IsOk()) return;
    const wxSize client = GetClientSize();
    const auto blits = SkinBlits(mode_, bitmap_.GetWidth(), bitmap_.GetHeight(), client.x, client.y);
    if (mode_ == kSkinStretched) {
        wxImage image = bitmap_.ConvertToImage();
        // In stretched mode the list just tells whether there is something to draw; the size comes
        // from the client area.
        if (!blits.empty())
            dc.DrawBitmap(wxBitmap(image.Scale(client.x, client.y, wxIMAGE_QUALITY_HIGH)), 0, 0, true);
        return;
    }
    for (const auto& blit : blits) dc.DrawBitmap(bitmap_, blit.x, blit.y, true);
}

void CDialogSK::OnSize(wxSizeEvent& event) {
    // The layout depends on the client size, so the whole area is redrawn, not just the newly
    // exposed strip.
    if (bitmap_.IsOk()) Refresh();
    event.Skip();
}

void CDialogSK::OnLeftDown(wxMouseEvent& event) {
    if (!easyMove_) {
        event.Skip();
        return;
    }
    dragging_ = true;
    // Measured from the window's outer corner: a window at (100, 100) pressed at screen point
    // (130, 150) gives (30, 50), and a pointer at (200, 200) then moves it to (170, 150).
    dragOffset_ = ClientToScreen(event.GetPosition()) - GetPosition();
    // Capture keeps motion events coming when the pointer leaves the window.
    if (!HasCapture()) CaptureMouse();
}

void CDialogSK::OnMotion(wxMouseEvent& event) {
    // The button is tested too, in case its release was never reported.
    if (dragging_ && event.LeftIsDown()) Move(ClientToScreen(event.GetPosition()) - dragOffset_);
    event.Skip();
}

void CDialogSK::OnLeftUp(wxMouseEvent& event) {
    dragging_ = false;
    // ReleaseMouse may be called only while this window holds the capture.
    if (HasCapture()) ReleaseMouse();
    event.Skip();
}

void CDialogSK::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
    // The capture is already gone here, so it must not be released again. wx expects a window that
    // captures the mouse to handle this event.
    dragging_ = false;
}

}  // namespace missivant
