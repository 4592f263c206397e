// CDWordListFile: a file of bare 32-bit values, 4 bytes each, little-endian, no
// marker. Kept for completeness of the record files; nothing in the program uses it.
#pragma once

#include <cstdint>

#include "storage/ISAMFile.h"

namespace missivant {

class CDWordListFile : public CISAMFile {
public:
    // Each true when all 4 bytes were written or read.
    bool AddValue(std::uint32_t value);
    bool ReadFirstValue(std::uint32_t& value);
    bool ReadNextValue(std::uint32_t& value);
};

}  // namespace missivant
