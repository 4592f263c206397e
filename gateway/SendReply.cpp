/*
 * Splits the service's one-line answer to a send at its bars: "0|Accepted|123" gives code 0, the
 * text "Accepted" and batch id 123.
 */
#include "gateway/SendReply.h"

#include "gateway/ReplyFields.h"

namespace missivant {

CSendReply::CSendReply(std::string_view line) : raw_(line) {
    line = StripLineEnd(line);
    const std::size_t first = line.find('|');
    // Without a bar, or with nothing before it, the code stays -1 and only the raw line is kept.
    if (first == std::string_view::npos || first == 0) return;
    code_ = ReadDecimalInt(line.substr(0, first));
    const std::size_t second = line.find('|', first + 1);
    if (second != std::string_view::npos) {
        text_.assign(line.substr(first + 1, second - first - 1));
        batchId_ = ReadDecimalUInt32(line.substr(second + 1));
    } else {
        text_.assign(line.substr(first + 1));
    }
}

}  // namespace missivant
