/*
 * Turns laid-out report pages into drawing calls, for the printer and preview through
 * CReportPrintout and for a PDF through WriteReportPdf. Both routes work in hundredths of an inch:
 * they measure text with DcMeasure, let the layout function make the pages, and draw them with
 * DrawReportPage. Measuring and drawing take their fonts from the same function, so the positions
 * computed by the layout fit the text drawn.
 */
#include "kit/ui/ReportPrintout.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

namespace missivant {

namespace {

wxFont ReportWxFont(int font) {
    const ReportFontStyle style = CPrintFontSet::Style(font);
    // Sized by pixel height, with width 0 leaving the width to the font. The DC's user scale then
    // applies to text as it does to coordinates, which a point size would not ensure.
    return wxFont(wxSize(0, style.height), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  style.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, CPrintFontSet::kFaceName);
}

class DcMeasure : public ITextMeasure {
public:
    explicit DcMeasure(wxDC& dc) : dc_(dc) {}
    int TextWidth(int font, std::string_view text) override {
        dc_.SetFont(ReportWxFont(font));
        wxCoord w = 0, h = 0;
        dc_.GetTextExtent(wxString::FromUTF8(text.data(), text.size()), &w, &h);
        return w;
    }
    int LineHeight(int font) override {
        // The font is set for each call because the DC keeps only the last one, and the layout may
        // ask about different fonts in turn.
        dc_.SetFont(ReportWxFont(font));
        return dc_.GetCharHeight();
    }

private:
    wxDC& dc_;
};

// A4 in hundredths of an inch.
constexpr int kA4Width = 827;
constexpr int kA4Height = 1169;

}  // namespace

void DrawReportPage(wxDC& dc, const ReportPage& page) {
    const int m = CReportPrintout::kMargin;
    auto X = [m](int x) { return x + m; };
    // With the margin of 50, a report y of 0 lands at 50 and a y of -100 at 150, further down the
    // page.
    auto Y = [m](int y) { return m - y; };  // the report's y grows upwards
    for (const ReportItem& item : page.items) {
        switch (item.kind) {
            case ReportItem::Box:
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxColour(235, 235, 235)));
                dc.DrawRectangle(wxRect(wxPoint(X(item.x), Y(item.y)), wxPoint(X(item.x2), Y(item.y2))));
                break;
            case ReportItem::Rule:
                dc.SetPen(*wxBLACK_PEN);
                dc.DrawLine(X(item.x), Y(item.y), X(item.x2), Y(item.y2));
                break;
            case ReportItem::Text: {
                dc.SetFont(ReportWxFont(item.font));
                dc.SetTextForeground(*wxBLACK);
                const wxString text = wxString::FromUTF8(item.text.data(), item.text.size());
                int x = X(item.x);
                // For right-aligned text item.x is the right edge: at x 700 the edge is 750, and a
                // text 80 wide starts at 670. The extent depends on the font, so the font must be
                // set first.
                if (item.alignRight) x -= dc.GetTextExtent(text).GetWidth();
                dc.DrawText(text, x, Y(item.y));
                break;
            }
        }
    }
}

CReportPrintout::CReportPrintout(const wxString& title, ReportLayoutFn layout)
    : wxPrintout(title), layout_(std::move(layout)) {}

wxSize CReportPrintout::PrepareDc(wxDC& dc) {
    int mmW = 0, mmH = 0;
    GetPageSizeMM(&mmW, &mmH);
    // Millimetres to hundredths of an inch, rounded down: a width of 210 gives 210000 / 254 = 826.
    // A4 stands in when the page size is not known.
    wxSize paper(mmW > 0 ? mmW * 100 * 10 / 254 : kA4Width, mmH > 0 ? mmH * 100 * 10 / 254 : kA4Height);
    // Sets the user scale of the printout's own DC so that this size fills the sheet; without it
    // the coordinates would be taken as device pixels.
    FitThisSizeToPaper(paper);
    (void)dc;
    return paper;
}

void CReportPrintout::OnPreparePrinting() {
    // Measured on a memory DC in report units (fonts are sized in them), so that a
    // preview (which has no DC yet here) and a print lay out the same pages.
    int mmW = 0, mmH = 0;
    GetPageSizeMM(&mmW, &mmH);
    const wxSize paper(mmW > 0 ? mmW * 100 * 10 / 254 : kA4Width, mmH > 0 ? mmH * 100 * 10 / 254 : kA4Height);
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    DcMeasure measure(dc);
    // The bottom is negative because y grows upwards from a top of 0. A sheet of 826 by 1169 gives
    // a right edge of 726 and a bottom of -1069. The size must be computed as in PrepareDc, or the
    // pages would not fit the scale they are drawn at.
    pages_ = layout_(measure, paper.GetWidth() - 2 * kMargin, -(paper.GetHeight() - 2 * kMargin));
    prepared_ = true;
}

void CReportPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    // The page count comes from the layout, so it is made now if no one has asked for it yet.
    if (!prepared_) OnPreparePrinting();
    *minPage = 1;
    *maxPage = GetPageCount();
    *pageFrom = 1;
    *pageTo = GetPageCount();
}

bool CReportPrintout::HasPage(int page) {
    return page >= 1 && page <= GetPageCount();
}

bool CReportPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    // Returning false makes wx cancel the print job.
    if (!dc || !HasPage(page)) return false;
    PrepareDc(*dc);
    // wx counts pages from 1, the vector from 0.
    DrawReportPage(*dc, pages_[static_cast<std::size_t>(page - 1)]);
    return true;
}

int WriteReportPdf(const std::string& path, const ReportLayoutFn& layout) {
    // Points are 1/72 inch; the page is drawn in hundredths of an inch.
    const double wPt = kA4Width * 72.0 / 100.0;
    // 1169 hundredths of an inch become 841.68 points.
    const double hPt = kA4Height * 72.0 / 100.0;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), wPt, hPt);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo returns an error object rather than null on failure, and it is released in the
        // same way.
        cairo_surface_destroy(surface);
        return -1;
    }
    cairo_t* cr = cairo_create(surface);
    int written = 0;
    {
        wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
        wxGraphicsContext* context = renderer ? renderer->CreateContextFromNativeContext(cr) : nullptr;
        if (context) {
            // The enclosing block ends the DC and its context before cr is destroyed, as both draw
            // through it.
            wxGCDC dc(context);  // owns the context
            // One unit becomes 0.72 points, so 100 units make 72 points, one inch. Set before
            // measuring, so that widths come back in report units.
            dc.SetUserScale(0.72, 0.72);
            DcMeasure measure(dc);
            const auto pages = layout(measure, kA4Width - 2 * CReportPrintout::kMargin,
                                      -(kA4Height - 2 * CReportPrintout::kMargin));
            for (const ReportPage& page : pages) {
                DrawReportPage(dc, page);
                // Drawing still held by the context must reach the surface before cairo_show_page
                // ends the page.
                context->Flush();
                cairo_show_page(cr);
                ++written;
            }
        }
    }
    cairo_destroy(cr);
    // Finishing writes the end of the file, so the status is read only afterwards, to catch a
    // write that failed late.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? written : -1;
}

}  // namespace missivant
