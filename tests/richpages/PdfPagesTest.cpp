// The pages of an attached PDF drawn as pictures for the editor and the preview.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "richpages/PdfPages.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

// A PDF of `pages` A5 pages, each with a dark block (drawn through cairo's PDF surface).
void WritePdf(const std::string& path, int pages) {
    // Cairo measures PDF pages in points of 1/72 inch.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 420, 595);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
        cairo_rectangle(cr, 40, 40, 340, 200);
        cairo_fill(cr);
        // Ends the current page; the next drawing call starts on an empty one, so the block is
        // drawn again in each round.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // The context holds a reference to the surface, so the file is finished only once both are
    // released. Reading the PDF earlier would find it incomplete.
    cairo_surface_destroy(surface);
}

// The width and height of a PNG file (0 when it is none).
std::pair<int, int> PngSize(const std::string& path) {
    // Cairo returns a surface object even when loading fails, with the error in its status. That
    // is why the status is tested rather than the pointer, and why the surface is destroyed either
    // way.
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::pair<int, int> size{0, 0};
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS)
        size = {cairo_image_surface_get_width(png), cairo_image_surface_get_height(png)};
    cairo_surface_destroy(png);
    return size;
}

TEST(PdfPagesTest, EachPageIsDrawnIntoAPictureTheHtmlShows) {
    test::TempDir dir;
    const std::string pdf = (dir.path() / "{4F2A}.pdf").string();
    WritePdf(pdf, 3);
    int count = 0;
    const auto pages = RenderPdfPages(pdf, (dir.path() / "pages").string(), 300, &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(pages.size(), 3u);
    for (const std::string& page : pages) {
        EXPECT_EQ(fs::path(page).parent_path(), dir.path() / "pages");
        // The height follows the page shape: 300 * 595 / 420 = 425.
        EXPECT_EQ(PngSize(page), std::make_pair(300, 425)) << page;
    }
    const std::string html = BuildPdfPagesHtml(pdf, pages, count);
    // Pictures are named after the PDF with page numbers from 1, and the braces must be
    // percent-encoded in the address.
    EXPECT_NE(html.find("src=\"file://" + (dir.path() / "pages").string() + "/%7B4F2A%7D.page1.png\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("contenteditable=\"false\""), std::string::npos);
    EXPECT_EQ(html.find("could not be read"), std::string::npos);
    // All three pages were drawn, so the note about a shortened document must be absent.
    EXPECT_EQ(html.find("pages are shown here"), std::string::npos);
    // Drawn again, the pictures already there are reused.
    EXPECT_EQ(RenderPdfPages(pdf, (dir.path() / "pages").string(), 300), pages);
}

TEST(PdfPagesTest, ALongDocumentSaysHowManyPagesAreShown) {
    test::TempDir dir;
    const std::string pdf = (dir.path() / "Menu.pdf").string();
    WritePdf(pdf, kPdfPagesShown + 2);
    int count = 0;
    // The count covers the whole document, 32 pages, although only 30 are drawn; the note needs
    // both numbers.
    const auto pages = RenderPdfPages(pdf, (dir.path() / "pages").string(), 60, &count);
    EXPECT_EQ(count, kPdfPagesShown + 2);
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(kPdfPagesShown));
    EXPECT_NE(BuildPdfPagesHtml(pdf, pages, count).find("The first 30 of 32 pages are shown here"),
              std::string::npos);
}

TEST(PdfPagesTest, AFileThatIsNoPdfIsNamedAndSaidUnreadable) {
    test::TempDir dir;
    const std::string bad = dir.Write("Price <List>.pdf", "%PDF-1.4\nnot really\n").string();
    // Starts at 7 so that the check proves a failure writes 0 rather than leaving the old value.
    int count = 7;
    EXPECT_TRUE(RenderPdfPages(bad, (dir.path() / "pages").string(), 300, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(
        RenderPdfPages((dir.path() / "missing.pdf").string(), (dir.path() / "pages").string(), 300).empty());
    // The preview still yields a page for an unreadable file. The angle brackets in its name have
    // to be escaped, or they would be taken for a tag.
    const std::string html = BuildPdfPreviewHtml(bad, dir.path().string());
    EXPECT_NE(html.find("Price &lt;List&gt;.pdf<br>This PDF document could not be read."), std::string::npos)
        << html;
}

}  // namespace
}  // namespace missivant
