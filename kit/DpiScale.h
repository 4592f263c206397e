// CDpiScale: the screen scale in per cent (read once, from the display's pixels
// per inch) and the browser zooms of the compose preview and the phone preview
// that follow from it. The window layer reads the display; the arithmetic is here.
#pragma once

namespace missivant {

// The larger of the two pixel densities divided by 96, times 100, truncated:
// 100 at 96 pixels per inch, 125 at 120, 150 at 144.
int ScreenScaleFromPpi(int ppiX, int ppiY);

// Zoom of the compose preview for screen scale `scale` (per cent). Up to 125:
// (s - 100) x 0.44 + 25; 126 to 150: (s - 125) x 0.88 + 36; above 150:
// (s - 150) x 0.9 + 58 (the last row also serves scales above 200). Each
// product is truncated toward zero.
int ComposePreviewZoom(int scale);
// Zoom of the phone preview: (s - 100) + 40; (s - 125) x 1.52 + 65; (s - 150) x 1.46 + 103.
int PhonePreviewZoom(int scale);

class CDpiScale {
public:
    explicit CDpiScale(int scale = 100) : scale_(scale) {}
    static CDpiScale FromPpi(int ppiX, int ppiY) { return CDpiScale(ScreenScaleFromPpi(ppiX, ppiY)); }

    int GetScale() const { return scale_; }
    int GetComposePreviewZoom() const { return ComposePreviewZoom(scale_); }
    int GetPhonePreviewZoom() const { return PhonePreviewZoom(scale_); }

private:
    int scale_;
};

}  // namespace missivant
