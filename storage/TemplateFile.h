// CTemplateFile: the record file templates_fs2.dat of a profile, one 1968-byte record
// per template (layout in TemplateEntry.h); the UTF-16 text of a Unicode template
// lives beside it in template_<id>.wc. Owned by the template store (CTemplateManager).
#pragma once

#include <cstdint>

#include "storage/ISAMFile.h"
#include "storage/TemplateEntry.h"

namespace missivant {

class CTemplateFile : public CISAMFile {
public:
    static constexpr const char* kFileName = "templates_fs2.dat";

    // False when the entry's id is 0. A Unicode template's side file is written first;
    // when that fails nothing is appended. Then the record is appended and its
    // position stored in the entry.
    bool AddTemplate(CTemplateEntry& entry);
    // Rewrites the record at the entry's position, only when it carries the marker and
    // the entry's id; a Unicode template's side file is written before the record.
    bool UpdateTemplate(CTemplateEntry& entry);
    // The first / next record; false when the read fails or the marker is missing.
    // Unpacking loads the UTF-16 text of a live Unicode template.
    bool ReadFirstTemplate(CTemplateEntry& entry);
    bool ReadNextTemplate(CTemplateEntry& entry);
    // Re-reads the record at the entry's position. False unless the marker is present
    // and, when the entry carries an id (not 0), the record holds the same id.
    bool ReloadTemplate(CTemplateEntry& entry);
    // File size / 1968.
    int GetTemplateCount();

    // Drops every record whose deleted flag is set (copy "tmpltcmp.dat", progress
    // "Compacting Templates..."). Records are copied as they are: no side file is
    // read, written or deleted. Closes the file on success.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);

private:
    bool Unpack(bool ok, const CTemplateEntry::Record& record, std::int32_t position, CTemplateEntry& entry);
};

}  // namespace missivant
