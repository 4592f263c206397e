/*
 * Moves an object between memory and its file through a CArchive held wholly in memory, turning
 * archive exceptions into a false result.
 */
#include "storage/SerializeBase.h"

#include <exception>

#include "platform/AtomicFile.h"

namespace missivant {

CSerializeBase::~CSerializeBase() = default;

void CSerializeBase::Serialize(CArchive&) {}

bool CSerializeBase::LoadFromFile(const std::string& path) {
    std::string data;
    if (path.empty() || !ReadWholeFile(path, data)) return false;
    CArchive ar(std::move(data));
    try {
        Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading counts as a failed load too.
        return false;
    }
    return true;
}

bool CSerializeBase::SaveToFile(const std::string& path) {
    if (path.empty()) return false;
    CArchive ar;
    try {
        Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    // Reached only after Serialize has finished, so an archive exception never touches the
    // existing file.
    return WriteFileAtomic(path, ar.Data());
}

}  // namespace missivant
