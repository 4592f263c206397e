// CInboxFile: the Inbox of a profile, inbox_fs2.dat in the data folder: one
// 1368-byte InboxRecord per received message, in the order they arrived. Owned by
// the inbox manager, which opens it when a profile opens and guards it with its
// file lock; views that read or rewrite records take the same lock.
#pragma once

#include <cstdint>

#include "storage/FolderRecordFile.h"
#include "storage/InboxRecord.h"

namespace missivant {

class CInboxFile : public CFolderFile<InboxRecord::kSize> {
public:
    static constexpr const char* kFileName = "inbox_fs2.dat";

    // A reload accepts any record whose first four bytes hold the row's message id;
    // the marker is not checked.
    CInboxFile() : CFolderFile(InboxRecord::kMarkerOffset, false) {}

    // Drops every record whose deleted or purged flag is set (inbox messages have no
    // side files). The file is closed afterwards; its owner reopens it.
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress);
};

}  // namespace missivant
