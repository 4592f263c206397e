#include "kit/DpiScale.h"

#include <algorithm>

namespace missivant {

namespace {

// (s - base) x factor/100, truncated toward zero, in integers (no rounding of the factor).
int Scaled(int scale, int base, int factorHundredths) {
    return (scale - base) * factorHundredths / 100;
}

}  // namespace

int ScreenScaleFromPpi(int ppiX, int ppiY) {
    return std::max(ppiX, ppiY) * 100 / 96;
}

int ComposePreviewZoom(int scale) {
    if (scale <= 125) return Scaled(scale, 100, 44) + 25;
    if (scale <= 150) return Scaled(scale, 125, 88) + 36;
    return Scaled(scale, 150, 90) + 58;
}

int PhonePreviewZoom(int scale) {
    if (scale <= 125) return (scale - 100) + 40;
    if (scale <= 150) return Scaled(scale, 125, 152) + 65;
    return Scaled(scale, 150, 146) + 103;
}

}  // namespace missivant
