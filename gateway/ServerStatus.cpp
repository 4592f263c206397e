#include "gateway/ServerStatus.h"

#include "gateway/ReplyFields.h"

namespace missivant {
namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        pos += with.size();
    }
}

}  // namespace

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
    ReplaceAll(text, "</span>", "\n");
    ReplaceAll(text, "<span class=", "");
    ReplaceAll(text, ">", "");
    return text;
}

}  // namespace missivant
