// ITransferNotices: what the transfer threads tell the windows while they work
// (the Outbox view's send progress, the main frame's activity and counts, the
// Sent Items view's delivery states, the secure-access switch). The shell's
// views and main frame implement it; until they exist (and headless) the threads
// talk to the null notices, which do nothing. Every call runs on the UI thread:
// the threads make them through SendToUi, wait for each, and hold no lock while
// they do; the delivery-status check instead posts what it gathered a few times a
// second (CStatusCheckNotices) and never waits. Owned by the shell; the threads get a pointer through the transfer
// environment.
#pragma once

#include <cstdint>

namespace missivant {

class COutboxRow;

// Send progress of a queued message (the Outbox view's status column).
enum SendPhase : int {
    kSendBuilding = 1,  // the side file is being read
    kSendSending = 2,   // the request is about to go out
    kSendDone = 3,      // the request came back, whatever its outcome
    kSendExpired = 4,   // queued over 60 s ago: left for Send/Receive, not sent
};

// What a transfer thread is doing (the main frame's status-bar activity).
enum TransferActivity : int {
    kActivityIdle = 0,
    kActivityCheckingInbox = 1,
    kActivityStatusReports = 2,
    kActivitySending = 3,
};

class ITransferNotices {
public:
    virtual ~ITransferNotices() = default;

    // Outbox view: the send phase of the queued message `messageId`.
    virtual void OnSendProgress(int /*phase*/, std::int32_t /*messageId*/) {}
    // Main frame: (1, activity) before a request, (0, 0) after it.
    virtual void OnTransferActivity(int /*busy*/, int /*activity*/) {}
    // Outbox view: the service accepted `row`; its list item goes when the view
    // exists and its list has been filled.
    virtual void OnOutboxRowSent(const COutboxRow& /*row*/) {}
    // Main frame: a message has reached Sent Items (the Outbox and Drafts counts change).
    virtual void OnOutboxChanged() {}
    // Sent Items view: the delivery state (summary code) of the sent message `messageId`.
    virtual void OnSentStatus(int /*summaryCode*/, std::int32_t /*messageId*/) {}
    // View manager: the outcome (summary code) of a delivery report of `messageId`.
    virtual void OnSentStatusResult(int /*summaryCode*/, std::int32_t /*messageId*/) {}
    // Main frame: a delivery-status check has asked for `checked` of the `total`
    // reports it is due to ask for (told a few times a second at most).
    virtual void OnStatusCheckProgress(int /*checked*/, int /*total*/) {}
    // Main frame: secure access on (port 443) or off.
    virtual void OnSecureAccessChanged(bool /*secure*/) {}
};

// No window exists: every notice is dropped.
class CNullTransferNotices final : public ITransferNotices {
public:
    static CNullTransferNotices& Instance();
};

}  // namespace missivant
