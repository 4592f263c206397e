// CTransferReporter: how a transfer thread reaches the user. It takes a copy of
// the transfer environment when the thread starts, sends the window notices
// through SendToUi (waiting for each; the caller holds no lock) or posts them
// (PostToUi, not waiting), and raises
// events, stopping the receive schedule first where the thread's failure rules
// say so. Lives on the worker thread's stack.
#pragma once

#include <functional>
#include <string>

#include "gateway/EventItem.h"
#include "gateway/TransferEnvironment.h"

namespace missivant {

class CTransferReporter {
public:
    CTransferReporter();
    explicit CTransferReporter(CTransferEnvironment environment);

    const CTransferEnvironment& Environment() const { return environment_; }

    // Runs `notice` with the window notices on the UI thread and waits; nothing when
    // no notices are installed or the dispatcher is closing. A reporter of the installed
    // environment reaches the windows only while they are still the installed ones:
    // they may have closed since its thread started.
    void Notify(const std::function<void(ITransferNotices&)>& notice) const;
    // The same, queued for the UI thread without waiting (PostToUi).
    void Post(std::function<void(ITransferNotices&)> notice) const;

    // Appends an event to the event list (nothing without one); with `stopSchedule` the
    // receive schedule is stopped first.
    void Raise(const CEventItem& item, bool stopSchedule) const;
    void Raise(int kind, int code, const std::string& type, const std::string& description,
               const std::string& advice, bool stopSchedule) const;

private:
    CTransferEnvironment environment_;
    bool followsInstalled_ = false;  // taken from the installed environment
};

}  // namespace missivant
