// CBatchFile: the batch file msg_<id>.btwc of a personalised message in the
// Messages folder: one CBatchEntry (narrow, 1052 bytes) or CBatchEntryW (wide, 2096
// bytes) per recipient, one form per file. The compose windows write it before the
// message is queued; the send thread and the rich-message reports read wide
// entries, the reply-link re-submission narrow ones. A read in the other form fails
// at the first record, since the marker is not where that form expects it.
#pragma once

#include "storage/BatchEntry.h"
#include "storage/ISAMFile.h"

namespace missivant {

class CBatchFile : public CISAMFile {
public:
    // Read one record of that form; false when the read fails or the marker is
    // missing at its place (1048 or 2092); else the entry is filled.
    bool ReadFirstEntry(CBatchEntry& entry);
    bool ReadNextEntry(CBatchEntry& entry);
    bool ReadFirstEntryW(CBatchEntryW& entry);
    bool ReadNextEntryW(CBatchEntryW& entry);
    // Pack and append.
    bool AddEntry(CBatchEntry& entry);
    bool AddEntryW(CBatchEntryW& entry);

private:
    template <class Entry>
    bool Read(Entry& entry, bool first);
};

}  // namespace missivant
