// The string-table texts that the service calls and their texts use.
#pragma once

#include <string>

namespace missivant {

constexpr int kBrandNameId = 25008;     // the brand name
constexpr int kSupportEmailId = 25017;  // the support e-mail address

// The text of a string id (the resource library's when it has one).
std::string ServiceString(int id);

}  // namespace missivant
