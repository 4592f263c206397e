// CPrintPagination: the page arithmetic of the message pane's printout (recipient
// lines 20 page units apart; units of 1/100 inch, y growing upwards, so the
// bottom of the printable area is negative). A page is added only for lines that
// do not fit the pages before it: pages = 1 + ceil((lines - first) / later), and
// never a trailing empty page.
#pragma once

#include <cstdint>

namespace missivant {

class CPrintPagination {
public:
    static constexpr int kLineHeight = 20;

    // `printableBottom` is the bottom of the printable rectangle; `lines` the
    // number of recipient lines. Returns the page count (also kept in pages).
    int Calculate(int printableBottom, int lines);

    std::int32_t firstPageLines = 0;
    std::int32_t laterPageLines = 0;
    std::int32_t firstPageHeight = 0;
    std::int32_t laterPageHeight = 0;
    std::int32_t pages = 0;
};

}  // namespace missivant
