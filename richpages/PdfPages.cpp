/*
 * Draws the pages of a PDF into PNG files with poppler and cairo and builds the HTML that shows
 * them. PageBodyForDisplay sends a PDF page through BuildPdfPreviewHtml, which first has
 * RenderPdfPages make or reuse the pictures and then hands their paths and the document's page
 * count to BuildPdfPagesHtml. The pictures on disk are the only state kept between calls. An empty
 * picture list is the one sign of failure, and the HTML then names the document instead of showing
 * it.
 */
#include "richpages/PdfPages.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "richpages/PageEditor.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// Needs an absolute path, since GLib makes no URI from a relative one; a failed conversion gives
// an empty string.
std::string FileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) return {};
    std::string text(uri);
    g_free(uri);
    return text;
}

// Page 3 of "menu.pdf" becomes "menu.page3.png".
std::string PageFileName(const fs::path& pdf, int number) {
    return pdf.stem().string() + ".page" + std::to_string(number) + ".png";
}

// The width is fixed and the height follows the page's shape: a page of 612 × 792 points at 720
// pixels has scale 720 / 612 = 1.176 and becomes 932 pixels high.
bool DrawPage(PopplerPage* page, int pixelWidth, const std::string& path) {
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    if (width <= 0 || height <= 0) return false;
    const double scale = pixelWidth / width;
    const int pixelHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(surface);
    // A new RGB24 surface is black and poppler paints no paper, so white goes down first, before
    // the scale is set.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    poppler_page_render(page, cr);
    cairo_destroy(cr);
    // Written under a temporary name and renamed: a half-written picture is never reused.
    const std::string partial = path + ".part";
    // Cairo reports a failed creation through the surface's status, not a null pointer, so it can
    // be tested this late.
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_write_to_png(surface, partial.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    std::error_code ec;
    if (written) fs::rename(partial, path, ec);
    if (!written || ec) {
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace

// All or nothing: the result holds a file for each page up to the limit, or none. The page count
// is set once the document opens, so it can be above zero although the list is empty.
std::vector<std::string> RenderPdfPages(const std::string& pdfPath, const std::string& outFolder,
                                        int pixelWidth, int* pageCount) {
    if (pageCount != nullptr) *pageCount = 0;
    std::vector<std::string> files;
    std::error_code ec;
    if (pixelWidth <= 0 || !fs::is_regular_file(pdfPath, ec)) return files;
    const std::string uri = FileUri(fs::absolute(pdfPath, ec).string());
    if (uri.empty()) return files;
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_file(uri.c_str(), nullptr, &error);
    if (document == nullptr) {
        g_clear_error(&error);
        return files;
    }
    const int count = poppler_document_get_n_pages(document);
    if (pageCount != nullptr) *pageCount = std::max(0, count);
    fs::create_directories(outFolder, ec);
    const fs::path pdf(pdfPath);
    for (int i = 0; i < std::min(count, kPdfPagesShown); ++i) {
        const std::string path = (fs::path(outFolder) / PageFileName(pdf, i + 1)).string();
        // A picture is reused when it is at least as new as the PDF. A missing picture sets ec and
        // ends the test early; the second check of ec is needed because a failed time query
        // returns the smallest time, which would pass the comparison.
        const auto drawn = fs::last_write_time(path, ec);
        const bool fresh = !ec && drawn >= fs::last_write_time(pdf, ec) && !ec;
        if (!fresh) {
            PopplerPage* page = poppler_document_get_page(document, i);
            const bool ok = page != nullptr && DrawPage(page, pixelWidth, path);
            if (page != nullptr) g_object_unref(page);
            if (!ok) {
                // Leaves by break, not return, so that the document is still released below.
                // Pictures already drawn stay on disk for the next call.
                files.clear();
                break;
            }
        }
        files.push_back(path);
    }
    g_object_unref(document);
    return files;
}

std::string BuildPdfPagesHtml(const std::string& pdfPath, const std::vector<std::string>& pages,
                              int pageCount) {
    const std::string name = EscapeHtml(fs::path(pdfPath).filename().string());
    std::string html = "<div contenteditable=\"false\" style=\"margin:0;padding:0;text-align:center\">";
    if (pages.empty()) {
        html.append(
                "<div style=\"margin:40px auto;padding:24px;max-width:360px;border:1px solid #999;"
                "font-family:sans-serif\">")
            .append(name)
            .append("<br>This PDF document could not be read. Attach it again or choose another one.</div>");
    } else {
        for (const std::string& page : pages)
            html.append("<img src=\"")
                .append(EscapeHtml(FileUri(page)))
                .append("\" alt=\"\" style=\"display:block;width:100%;margin:0 0 6px 0\">");
        // With 45 pages in the document and 30 pictures the note reads "The first 30 of 45 pages".
        if (pageCount > static_cast<int>(pages.size()))
            html.append("<p style=\"font-family:sans-serif;font-size:small\">The first ")
                .append(std::to_string(pages.size()))
                .append(" of ")
                .append(std::to_string(pageCount))
                .append(" pages are shown here; the phone shows the whole document.</p>");
    }
    return html.append("</div>");
}

std::string BuildPdfPreviewHtml(const std::string& pdfPath, const std::string& richMessagesFolder) {
    int count = 0;
    const auto pages =
        RenderPdfPages(pdfPath, (fs::path(richMessagesFolder) / "pdf-pages").string(), 720, &count);
    return BuildPdfPagesHtml(pdfPath, pages, count);
}

// Only a PDF page touches the disk here; other HTML is returned unchanged.
std::string PageBodyForDisplay(const std::string& pageHtml, const std::string& richMessagesFolder) {
    return IsPdfPageHtml(pageHtml) ? BuildPdfPreviewHtml(PdfPathOfPage(pageHtml), richMessagesFolder) : pageHtml;
}

}  // namespace missivant
