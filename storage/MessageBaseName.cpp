/*
 * Tests the prefix and then each remaining byte against '0' to '9', so a separator, dot or sign
 * fails.
 */
#include "storage/MessageBaseName.h"

namespace missivant {

bool IsMessageBaseName(std::string_view name) {
    constexpr std::string_view prefix = "msg_";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace missivant
