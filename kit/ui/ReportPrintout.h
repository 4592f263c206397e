// CReportPrintout: a wxPrintout that draws a report laid out headless (pages of
// positioned texts, rules and boxes in hundredths of an inch, y growing upwards,
// see kit/MessageReport.h). The layout runs once per print job, measured
// with the printer's device context; the printout only draws the items.
// WriteReportPdf draws the same pages into a PDF file through a cairo PDF surface.
#pragma once

#include <wx/print.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/MessageReport.h"

namespace missivant {

// Lays the report out for a printable area (right edge, bottom; top left at 0, 0).
using ReportLayoutFn = std::function<std::vector<ReportPage>(ITextMeasure& measure, int right, int bottom)>;

class CReportPrintout : public wxPrintout {
public:
    // Margin around the printable area, in hundredths of an inch.
    static constexpr int kMargin = 50;

    CReportPrintout(const wxString& title, ReportLayoutFn layout);

    void OnPreparePrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

    int GetPageCount() const { return static_cast<int>(pages_.size()); }

private:
    // Sets the DC's scale to hundredths of an inch; gives the paper size in them.
    wxSize PrepareDc(wxDC& dc);

    ReportLayoutFn layout_;
    std::vector<ReportPage> pages_;
    bool prepared_ = false;
};

// Draws one page on `dc`, whose logical unit is a hundredth of an inch, with the
// report's origin at (kMargin, kMargin).
void DrawReportPage(wxDC& dc, const ReportPage& page);

// Writes the report to a PDF of A4 pages; the number of pages written, or -1 when
// the file cannot be made.
int WriteReportPdf(const std::string& path, const ReportLayoutFn& layout);

}  // namespace missivant
