// CSenderIDs: the account's sender ids in the order the service returned them,
// kept alone in "userdata_fs2.dat" as the framework's archive of a string array:
// the element count, then each id with its length prefix and its bytes, no
// terminator (storage/Archive.h). Each stored id is passed through the settings'
// scramble (CSettingsFile::ScrambleString); the stored-form flag says whether the
// ids are scrambled now. Owned by the sender-ID manager, under its list lock.
#pragma once

#include <string>
#include <vector>

#include "storage/SerializeBase.h"

namespace missivant {

class CSenderIDs : public CSerializeBase {
public:
    // Writes or reads the ids as they are (scrambled or not); reading replaces the list.
    void Serialize(CArchive& ar) override;

    // Into the stored form (every id scrambled; the flag set), and back (every id
    // unscrambled; an id that is then not UTF-8, written by the Windows program, is
    // read as Windows-1252). Each does nothing when the list is already in that form.
    void Scramble();
    void Unscramble();
    bool IsStoredForm() const { return storedForm_ != 0; }
    void SetStoredForm(bool stored) { storedForm_ = stored ? 1 : 0; }

    std::vector<std::string> ids;

private:
    int storedForm_ = 0;
};

}  // namespace missivant
