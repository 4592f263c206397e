// Markup of the kit's markup controls (CMarkupStatic, CXTPMarkupListBoxEx: the
// wxHTML subset, with links whose target is handed to the window's link
// handler) and of the message bar's bold title (Pango markup). Outside text put
// into either goes through EscapeHtml (storage/TextUtils.h).
#pragma once

#include <string>

namespace missivant {

// The source of a markup image registered under `id` (RegisterMarkupImage,
// kit/ui/ExtendedControls.h), for an <img src="..."> of the markup.
std::string MarkupImageSource(int id);

}  // namespace missivant
