// CRecipientFile: a message's recipient file msg_<id>.rlst in the Messages folder,
// one 36-byte CRecipientRecord per recipient in the order the compose window
// resolved them. Written by the compose windows before the message is queued;
// read by the send thread, the views and the delivery-report reader, which opens
// the file twice with shared access (one object reads in order, the other rewrites
// statuses). Not compacted.
#pragma once

#include "storage/ISAMFile.h"
#include "storage/RecipientRecord.h"

namespace missivant {

class CRecipientFile : public CISAMFile {
public:
    // Read the first / next record; false when the read fails or the marker is
    // missing; else the record is filled and its position stored in it.
    bool ReadFirstRecipient(CRecipientRecord& record);
    bool ReadNextRecipient(CRecipientRecord& record);
    // Appends the record's image (the position is not kept).
    bool AddRecipient(CRecipientRecord& record);
    // In-place rewrite at the record's stored position, only when the record there
    // carries the marker and the same recipient key.
    bool UpdateRecipient(CRecipientRecord& record);

private:
    bool ReadRecipient(CRecipientRecord& record, bool first);
};

}  // namespace missivant
