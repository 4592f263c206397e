// The program's own string table: texts by string id. The ids are those of
// the original resource script; a resource library file beside the program
// may override them (storage/ResourceLibrary).
#pragma once

#include <string_view>

namespace missivant::res {

// String ids.
enum StringId : int {
    IDS_PRODUCT_TITLE = 25005,    // "Missivant": caption of every message box
    IDS_AFX_DEFAULT_CAPTION = 57344,
};

// The built-in text of a string id; empty when the program has none.
std::string_view BuiltinString(int id);

}  // namespace missivant::res
