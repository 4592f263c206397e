/*
 * Turns the printable height into recipient lines per page and a page count: with a bottom of
 * -1050, 685 and 880 usable units give 33 and 43 lines, so 33 lines need one page and 34 need two.
 */
#include "kit/PrintPagination.h"

#include <cstdlib>

namespace missivant {

int CPrintPagination::Calculate(int printableBottom, int lines) {
    const int usable = std::abs(printableBottom + 50);
    firstPageHeight = usable - 315;
    laterPageHeight = usable - 120;
    firstPageLines = firstPageHeight / kLineHeight - 1;
    laterPageLines = laterPageHeight / kLineHeight - 1;
    if (firstPageLines < 0) firstPageLines = 0;
    if (laterPageLines < 1) laterPageLines = 1;  // a page always takes at least one line
    if (lines <= firstPageLines) {
        pages = 1;
    } else {
        const int rest = lines - firstPageLines;
        pages = 1 + (rest + laterPageLines - 1) / laterPageLines;
    }
    return pages;
}

}  // namespace missivant
