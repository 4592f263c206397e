// CEventItem: one thing that background work has to tell the user (a network
// failure, an error the service returned, an internal failure, a notice). Producers
// fill one and hand a copy to the event list (IEventSink); the list hands copies out.
#pragma once

#include <string>

namespace missivant {

// Kinds of event.
constexpr int kEventNotification = 1;
constexpr int kEventNetworkError = 2;
constexpr int kEventServiceError = 3;
constexpr int kEventInternalError = 4;

// Code of an event whose description begins with a mobile number.
constexpr int kEventCodeNumberFirst = 24;

struct CEventItem {
    int position = 0;  // index in the list; set only on copies handed out by the list
    int kind = 0;      // kEvent* above
    std::string type;  // area that reports: "Inbox", "Outbox", "Sender ID", "Warning", ...
    std::string description;
    std::string advice;
    int code = 0;  // HTTP or service status, or a fixed code of the reporting operation; 0 = none

    void Copy(const CEventItem& other) { *this = other; }
    bool operator==(const CEventItem&) const = default;
};

}  // namespace missivant
