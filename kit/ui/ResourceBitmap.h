// Turns an image of the resource library (PNG bytes) into a wx bitmap for the
// windows of every subsystem. UI thread only.
#pragma once

#include <wx/bitmap.h>

#include "storage/ResourceLibrary.h"

namespace missivant {

// The decoded image, or wxNullBitmap when there is none or it cannot be decoded.
wxBitmap ResourceBitmap(const ResourceImage& image);

}  // namespace missivant
