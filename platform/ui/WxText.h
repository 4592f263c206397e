// The engine's UTF-8 texts as wx strings.
#pragma once

#include <wx/string.h>

#include <string_view>

namespace missivant {

inline wxString Wx(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace missivant
