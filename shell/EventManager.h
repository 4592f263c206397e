// CEventManager: the event list of the whole run, owned by the main frame. Worker
// threads and a few UI operations append events; the main frame's timer opens the
// send/receive status dialog while events wait, and that dialog empties the list.
// One mutex guards every operation; items are copied in and out under it, so no
// caller ever holds a reference into the list.
#pragma once

#include <mutex>
#include <vector>

#include "gateway/EventItem.h"
#include "gateway/EventSink.h"

namespace missivant {

class CEventManager final : public IEventSink {
public:
    CEventManager() = default;
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    // Appends a copy of `item`; returns its index (the count before the call).
    int Add(const CEventItem& item) override;
    // Cursor to 0 and item 0 copied out with position 0; false when empty.
    bool GetFirst(CEventItem& item);
    // Cursor + 1; the item there copied out with its position; false past the end
    // (the cursor stays advanced).
    bool GetNext(CEventItem& item);
    // Cursor to `index` and that item copied out; false (item untouched) when out of range.
    bool GetAt(int index, CEventItem& item);
    int GetCount() const;
    // Deletes every item; always true.
    bool RemoveAll();

    void SetStatusDialogOpen(int open);
    int IsStatusDialogOpen() const;

private:
    mutable std::mutex mutex_;
    std::vector<CEventItem> items_;
    int cursor_ = 0;
    int statusDialogOpen_ = 0;
};

}  // namespace missivant
