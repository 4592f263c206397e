// The program's icons on Linux: each icon resource and each command id that
// shows an icon names a theme icon of the toolkit's art provider (the
// "wxART_..." ids, which have built-in fallbacks when the desktop has no icon
// theme). The window layer turns these names into bitmaps.
#pragma once

#include <string_view>

namespace missivant::res {

struct ArtEntry {
    int id;
    std::string_view art;
};

// The art id of an icon resource or command; empty when it has none.
std::string_view ArtIdFor(int id);

}  // namespace missivant::res
