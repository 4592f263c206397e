// The check that a message's side-file base name read from a record is one that
// MakeMessageBaseName could have built ("msg_" and decimal digits), so a damaged
// or hostile record can never lead a side-file path outside the Messages folder.
#pragma once

#include <string_view>

namespace missivant {

// True only for "msg_" followed by one or more decimal digits and nothing else.
bool IsMessageBaseName(std::string_view name);

}  // namespace missivant
