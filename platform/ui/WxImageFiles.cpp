/*
 * Reads and rescales image files with wxImage, choosing the output format from the end of the
 * target name. Loading, scaling and saving all run under one process-wide mutex, so calls from
 * several threads are handled one after another. The constructor registers the image handlers,
 * which loading and saving depend on.
 */
#include "platform/ui/WxImageFiles.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <mutex>

namespace missivant {

namespace {

// wxImage handlers are global; they are added once, and loading runs under one
// lock because wx's handler list and logging are not made for several threads.
std::mutex& ImageMutex() {
    static std::mutex mutex;
    return mutex;
}

// The match is exact in case and ignores the dot: "a.jpg" ends with "jpg", "a.JPG" does not.
bool EndsWith(const std::string& text, const char* ending) {
    const std::string e(ending);
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

WxImageFiles::WxImageFiles() {
    std::lock_guard lock(ImageMutex());
    // A registered PNG handler is taken as the sign that all are there, so a second instance does
    // not add them again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();
}

bool WxImageFiles::GetSize(const std::string& path, int& width, int& height) {
    std::lock_guard lock(ImageMutex());
    // Silences wx's own error messages until the scope ends; the caller learns of a failure from
    // the return value alone.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path)) || !image.IsOk()) return false;
    width = image.GetWidth();
    height = image.GetHeight();
    return true;
}

bool WxImageFiles::Rescale(const std::string& source, const std::string& target, int width, int height) {
    if (width < 1 || height < 1) return false;
    std::lock_guard lock(ImageMutex());
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(source)) || !image.IsOk()) return false;
    wxImage scaled = image.Scale(width, height, wxIMAGE_QUALITY_HIGH);
    if (!scaled.IsOk()) return false;
    const wxString out = wxString::FromUTF8(target);
    if (EndsWith(target, "jpg")) {
        // JPEG cannot store an alpha channel.
        if (scaled.HasAlpha()) scaled.ClearAlpha();
        scaled.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        return scaled.SaveFile(out, wxBITMAP_TYPE_JPEG);
    }
    if (EndsWith(target, "png")) return scaled.SaveFile(out, wxBITMAP_TYPE_PNG);
    wxImage reduced;
    wxPalette* palette = nullptr;
    if (scaled.HasAlpha()) scaled.ConvertAlphaToMask();
    if (!wxQuantize::Quantize(scaled, reduced, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
        return false;
    }
    if (palette) reduced.SetPalette(*palette);
    // Quantize allocates the palette and leaves it to the caller; the image keeps its own
    // reference after SetPalette.
    delete palette;
    return reduced.SaveFile(out, wxBITMAP_TYPE_GIF);
}

}  // namespace missivant
