// IEventSink: where the gateway appends the events it raises. The main frame's
// event list (CEventManager) implements it; the managers and worker threads are
// given a pointer to it and skip reporting while they have none.
#pragma once

#include "gateway/EventItem.h"

namespace missivant {

class IEventSink {
public:
    // Appends a copy of `item`; returns its index. Safe from any thread.
    virtual int Add(const CEventItem& item) = 0;

protected:
    ~IEventSink() = default;
};

}  // namespace missivant
