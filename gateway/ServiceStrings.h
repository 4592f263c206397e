// The string-table texts that the service calls and their texts use.
#pragma once

#include <string>

#include "res/StringTable.h"

namespace missivant {

constexpr int kBrandNameId = res::IDS_BRAND_NAME;        // the brand name
constexpr int kSupportEmailId = res::IDS_SUPPORT_EMAIL;  // the support e-mail address

// The text of a string id: the resource library's when it has one, else the program's own.
std::string ServiceString(int id);

}  // namespace missivant
