/*
 * Splits a reply line into code and text, and strips the service's mark-up from a copy of the
 * text.
 */
#include "gateway/ServerStatus.h"

#include "gateway/ReplyFields.h"
#include "storage/TextUtils.h"

namespace missivant {

CServerStatus::CServerStatus(std::string_view line) {
    line = StripLineEnd(line);
    if (line.empty()) return;
    int pos = 0;
    std::string field;
    if (ExtractNextField(line, '|', pos, field)) code_ = ReadDecimalInt(field);
    ExtractNextField(line, 0, pos, text_);
}

std::string CServerStatus::GetCleanText() const {
    std::string text = text_;
    ReplaceAll(text, "\"", " ");
    ReplaceAll(text, ",", "");
    ReplaceAll(text, "error", "");
    // Has to precede the removal of ">", which would break up "</span>" and leave "</span" in the
    // text.
    ReplaceAll(text, "</span>", "\n");
    ReplaceAll(text, "<span class=", "");
    ReplaceAll(text, ">", "");
    return text;
}

}  // namespace missivant
