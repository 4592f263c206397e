// CSerializeBase: the base of every object that lives alone in a file of its own,
// written and read whole through the archive (storage/Archive.h): inbox rules,
// rich pages and their images, rich-message batches, reply-link options and
// external contact sources. Each subclass overrides Serialize with the field order
// of its file; the file holds exactly what Serialize writes.
//
// Loading reads the whole file and lets Serialize read from it; a file that cannot
// be opened, ends early or is malformed makes LoadFromFile FALSE (never a crash).
// After a FALSE from a malformed file the object may hold the part read before the
// fault; callers that must keep their old content load into a fresh object.
// Saving collects what Serialize writes and replaces the file in one crash-safe step
// (temporary file and rename), so a failed save leaves the old file as it was.
#pragma once

#include <string>

#include "storage/Archive.h"

namespace missivant {

class CSerializeBase {
public:
    CSerializeBase() = default;
    virtual ~CSerializeBase();
    CSerializeBase(const CSerializeBase&) = default;
    CSerializeBase& operator=(const CSerializeBase&) = default;

    // Writes or reads the object's fields by the archive's direction; nothing here.
    virtual void Serialize(CArchive& ar);

    // FALSE when the file cannot be opened (the object is then unchanged) or when its
    // content is short or malformed.
    bool LoadFromFile(const std::string& path);
    // FALSE when Serialize fails or the file cannot be written; the old file then stays.
    bool SaveToFile(const std::string& path);
};

}  // namespace missivant
