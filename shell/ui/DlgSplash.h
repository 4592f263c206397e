// CDlgSplash (1098): the borderless start-up window: image 28070 of the
// resource library stretched over the window (the picture is hidden when the
// image is missing), a legal notice and the status line (2518), white on black,
// that start-up replaces as it goes. Modeless; the application shows and closes it.
#pragma once

#include <wx/frame.h>

class wxStaticBitmap;
class wxStaticText;

namespace missivant {

class CDlgSplash : public wxFrame {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 300;

    explicit CDlgSplash(wxWindow* parent = nullptr);

    // Replaces the status line (the old text is wiped, not painted over).
    void SetStatusText(const wxString& text, int number = 0) override;
    wxString GetStatusLine() const;
    bool IsPictureShown() const;

private:
    wxStaticBitmap* picture_ = nullptr;
    wxStaticText* status_ = nullptr;
};

}  // namespace missivant
