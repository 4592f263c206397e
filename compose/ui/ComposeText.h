// Text between the compose engine (UTF-8 and UTF-16) and the wx controls of the
// compose windows.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

#include "platform/TextCodec.h"
#include "platform/ui/WxText.h"

namespace missivant {

inline wxString FromU16(const std::u16string& text) {
    return Wx(Utf8FromUtf16(text));
}
inline std::u16string ToU16(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf16FromUtf8(std::string_view(utf8.data(), utf8.length()));
}
// The controls take "\n" line breaks: each "\r\n" becomes "\n".
inline std::u16string WithoutCarriageReturns(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out.push_back(text[i]);
    return out;
}

}  // namespace missivant
