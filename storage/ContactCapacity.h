// How much of each contact property's text the contact record keeps.
#pragma once

#include <cstddef>

namespace missivant {

enum tagQVRX_CONTACT_PROPERTY : int;  // storage/ContactEntry.h

// The bytes of a property's text the contact record keeps (a longer text is stored
// cut there, at a character boundary); 0 for a property the record has no field for.
std::size_t ContactPropertyCapacity(tagQVRX_CONTACT_PROPERTY property);

}  // namespace missivant
