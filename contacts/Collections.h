// The collection interfaces through which contacts, groups and messages are handed
// from a store, a list view, a result list or a dialog to any consumer, one at a
// time. Contract common to all three:
//  - GetFirst restarts the walk and fills the first item; false when there is none.
//  - GetNext fills the item after the last one handed out; false when the walk is
//    over (an implementation may also end early when it cannot produce the next
//    item; callers treat every false as the end).
//  - One cursor per object: GetFirst discards the walk in progress.
//  - The count is the number of items a full walk hands out; callers use it for
//    thresholds and progress ranges, never as the bound of a walk.
// IQVRXContactCollection lives with the contact entry (storage/ContactCollection.h),
// because the contacts file implements it too.
#pragma once

#include "gateway/MessageSummary.h"
#include "storage/ContactCollection.h"
#include "storage/GroupEntry.h"

namespace missivant {

class IQVRXGroupCollection {
public:
    virtual ~IQVRXGroupCollection() = default;
    virtual bool GetFirstGroup(CGroupEntry& out) = 0;
    virtual bool GetNextGroup(CGroupEntry& out) = 0;
    virtual int GetGroupCount() = 0;
};

class IQVRXMessageCollection {
public:
    virtual ~IQVRXMessageCollection() = default;
    virtual bool GetFirstMessage(CMessageSummary& out) = 0;
    virtual bool GetNextMessage(CMessageSummary& out) = 0;
    virtual int GetMessageCount() = 0;
    // Walks from the first message and copies the one at `ordinal` (0-based); false
    // when the walk ends first. Moves the cursor.
    virtual bool GetMessageAt(int ordinal, CMessageSummary& out) {
        if (ordinal < 0) return false;
        bool ok = GetFirstMessage(out);
        for (int i = 0; ok && i < ordinal; ++i) ok = GetNextMessage(out);
        return ok;
    }
};

}  // namespace missivant
