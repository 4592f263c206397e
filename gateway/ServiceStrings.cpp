#include "gateway/ServiceStrings.h"

#include "res/StringTable.h"

namespace missivant {

std::string ServiceString(int id) {
    return std::string(res::BuiltinString(id));
}

}  // namespace missivant
