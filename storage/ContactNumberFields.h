// The fields of a contact record (layout in ContactEntry.h) that the number a message
// goes to is made of, read without the rest of the record: passes over many contacts
// that need only their numbers, such as the expansion of a group before a send.
#pragma once

#include <cstdint>

#include "storage/ContactEntry.h"

namespace missivant {

// Sets the entry's contact id, mobile number, dialling code and international flag
// from the 836-byte record image; every other field keeps its value.
void UnpackContactNumber(const std::uint8_t* record, CContactEntry& entry);

}  // namespace missivant
