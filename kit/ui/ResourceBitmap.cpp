/*
 * Decodes PNG bytes in memory into a bitmap.
 */
#include "kit/ui/ResourceBitmap.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace missivant {

wxBitmap ResourceBitmap(const ResourceImage& image) {
    if (!image || image->bytes.empty()) return wxNullBitmap;
    // Loading needs a registered handler; wxImage takes ownership of it, and the check avoids
    // adding a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(image->bytes.data(), image->bytes.size());
    wxImage decoded;
    if (!decoded.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxNullBitmap;
    return wxBitmap(decoded);
}

}  // namespace missivant
