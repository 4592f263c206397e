// CDialogSK: a dialog with a bitmap background (draw modes 0 normal, 1 tiled,
// 2 centred, 3 stretched, 4 window sized to the bitmap), which can be dragged by
// any free spot of its client area, and made translucent. A colour key is not
// offered by the toolkit: SetTransparentColor answers false. UI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <string>

#include "kit/BrowserRules.h"

namespace missivant {

class CDialogSK : public wxDialog {
public:
    CDialogSK(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // Takes the bitmap (false, and no bitmap, when it is not usable) and repaints.
    bool SetBitmap(const wxBitmap& bitmap);
    bool SetBitmap(const std::string& fileName);
    bool HasBitmap() const { return bitmap_.IsOk(); }
    // Stores the mode; 4 with a bitmap gives the window the bitmap's size in place.
    void SetStyle(int mode);
    int GetDrawMode() const { return mode_; }
    void EnableEasyMove(bool enable) { easyMove_ = enable; }
    bool IsEasyMove() const { return easyMove_; }
    // 255 opaque, anything else that constant alpha; false where the window cannot.
    bool SetTransparency(int alpha);
    bool SetTransparentColor(const wxColour& colour, bool on);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxBitmap bitmap_;
    int mode_ = kSkinNormal;
    bool easyMove_ = true;
    bool dragging_ = false;
    wxPoint dragOffset_;
};

}  // namespace missivant
