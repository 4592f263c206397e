// CSentboxFile: the Sent Items of a profile, sentbox_fs2.dat in the data folder:
// one 1968-byte SentboxRecord per sent message (marker at byte 1960). Owned by the
// sent-items manager; the UI thread and the send and delivery-status threads use
// it under the manager's file lock.
#pragma once

#include <cstdint>

#include "storage/FolderRecordFile.h"
#include "storage/SentboxRecord.h"

namespace missivant {

class CSentboxFile : public CFolderFile<SentboxRecord::kSize> {
public:
    static constexpr const char* kFileName = "sentbox_fs2.dat";

    CSentboxFile() : CFolderFile(SentboxRecord::kMarkerOffset, true) {}

    // Drops every record whose deleted or purged flag is set, and deletes the side
    // files of each dropped message once the compacted file is in place. The file is
    // closed afterwards; its owner reopens it.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);
};

}  // namespace missivant
