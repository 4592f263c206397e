// CTransferEnvironment: what the transfer threads (send, receive, delivery
// status, sender IDs, connectivity test) reach besides the manager they run for:
// the event list, the receive schedule, the window notices, the rich-message and
// update services, the sender-ID manager and the application's connection
// settings. The application installs one when a profile opens and removes it
// when the profile has closed (after every thread was joined); tests install
// their own. Threads take a copy at their start, so a change applies to the next
// run. Every member may be left empty: the threads then skip what it serves.
//
// The stop request: set at profile close before the managers join their
// threads, so that a thread ends after the request it is making instead of going
// on to the next message or page. A stop that also aborts (Exit, the end of the
// desktop session) ends the request under way as well: every request made with
// the environment's connection settings asks for it while it waits, so a post
// that hangs ends within a second and its message stays queued.
#pragma once

#include <functional>

#include "gateway/HttpClient.h"

namespace missivant {

class IEventSink;
class IReceiveSchedule;
class ITransferNotices;
class IRichMessageClient;
class IUpdateServices;
class CSenderIDManager;

struct CTransferEnvironment {
    IEventSink* events = nullptr;          // the main frame's event list
    IReceiveSchedule* schedule = nullptr;  // stopped after a network or service error
    ITransferNotices* notices = nullptr;   // the windows; null: no window
    IRichMessageClient* richMessages = nullptr;
    IUpdateServices* updates = nullptr;
    CSenderIDManager* senderIds = nullptr;
    // A copy of the application's connection settings (its master record).
    std::function<CInternetSettings()> connectionSettings;
    // How often at most a delivery-status check hands what it gathered to the
    // windows, in milliseconds (besides its first request and its end).
    int statusNoticeMs = 250;

    // The copy every request starts from; a default record when none is installed.
    // Its `abortRequested` also answers true once the requests are to be aborted
    // (RequestTransferStop with `abortRequests`).
    CInternetSettings ConnectionSettings() const;
};

void SetTransferEnvironment(const CTransferEnvironment& environment);
CTransferEnvironment GetTransferEnvironment();

// Asks running transfer threads to end after their current request (true), with
// `abortRequests` at once, ending the requests under way as failures; or allows
// new runs and requests again (false, which clears both). A stop without the
// abort leaves an abort already asked for in place.
void RequestTransferStop(bool stop, bool abortRequests = false);
bool IsTransferStopRequested();
bool IsTransferAbortRequested();

// Installs an environment for the lifetime of a scope (tests); the previous one
// comes back at its end.
class ScopedTransferEnvironment {
public:
    explicit ScopedTransferEnvironment(const CTransferEnvironment& environment);
    ~ScopedTransferEnvironment();
    ScopedTransferEnvironment(const ScopedTransferEnvironment&) = delete;
    ScopedTransferEnvironment& operator=(const ScopedTransferEnvironment&) = delete;

private:
    CTransferEnvironment previous_;
};

}  // namespace missivant
