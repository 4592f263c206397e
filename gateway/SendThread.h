// The send thread: empties the send queue of the outbox manager. For every
// message waiting in the Outbox it composes the send call (single, personalised
// batch, long or Unicode; scheduled or not), posts it, records the attempt in the
// row, and moves the message to Sent Items with its next status-check time when
// the service accepted it. Runs on the outbox manager's thread
// (CThreadManager::StartThread with SendOutboxThreadRoutine and the manager), one
// run at a time; tells the windows through the transfer notices and the user
// through events.
//
// Send state lives in the row: attempts (at most three), last HTTP status, sent
// flag, reply code and server batch id. A transfer failure only counts an
// attempt; a reply that cannot be read (cut, short, garbled) counts one too, is
// stored as status 12152 and raises an event saying the message was sent and will
// be sent again: every post carries the message id as the service's duplicate
// stop, so the repeat is dropped by the service. A refusal by the service raises
// one event, stops the receive schedule and ends the run. A stop that aborts
// (Exit) ends the post under way and leaves its row as it was. The run clears the send request when it starts, so a message
// queued while it runs asks for the next run. An accepted message is never lost:
// when Sent Items cannot take it, it stays queued and listed (and is moved by a
// later run) and a kind-4 event says so.
#pragma once

#include <cstdint>

namespace missivant {

class COutboxManager;

inline constexpr int kMaxSendAttempts = 3;
// A queued message older than this (seconds) is not sent by a run any more
// until Send/Receive stamps it anew (ResetQueuedRowsForResend).
inline constexpr std::int64_t kSendExpirySeconds = 60;

// Worker-thread entry; returns 0.
int SendOutboxThreadProc(COutboxManager* outbox);
// The same as a CThreadManager routine (parameter: the COutboxManager).
void SendOutboxThreadRoutine(void* outbox);

// When the delivery report of a new Sent Items row is first asked for: 1.5 s per
// recipient (single precision, truncated), at least 15 s and at most 43200 s, after
// the scheduled time when the message is scheduled for later, else after `now`.
std::int64_t NextStatusCheckTime(std::int32_t recipientCount, bool scheduled, std::int64_t scheduledTime,
                                 std::int64_t now);

// Makes every queued row sendable again before a send run that the user asked for
// (the main frame's resend): attempts, sent flag and last HTTP status back to 0, and
// with `freshTimeStamps` the time stamp set to now, so that rows left from an earlier
// run are sent rather than expired. Rows the service already accepted, and rows it
// refused as invalid (code 24: the same message would be refused again), are left
// alone. Each changed row is rewritten through the outbox manager. Returns how many
// rows were changed. Call on the UI thread while no send thread runs.
int ResetQueuedRowsForResend(COutboxManager& outbox, bool freshTimeStamps);

}  // namespace missivant
