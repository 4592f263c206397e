// The delivery-status thread: asks for the delivery report of every sent message
// whose next status-check time has come, records each recipient's status in the
// message's recipient file (msg_<id>.rlst), gives the message its summary code
// and tells the Sent Items view and the view manager; a message whose time is
// near (120 s) gets the countdown state 1 instead. Runs on the sent-items
// manager's thread (CThreadManager::StartThread with
// PollDeliveryStatusThreadRoutine) while the status index is not empty.
//
// Polling states of a sent message: 0 (waiting) -> 1 (due within 120 s) -> 2
// (being fetched) -> the report's summary (3..18) or 4 (the request failed). A
// message is asked for once per stay in the index. Index steps run under the
// index's own lock, never across a request or a notice.
#pragma once

#include <cstdint>

namespace missivant {

class CSentboxManager;

// Summary codes written here.
inline constexpr int kSummaryAwaiting = 0;
inline constexpr int kSummaryDueSoon = 1;
inline constexpr int kSummaryFetching = 2;
inline constexpr int kSummaryRequestFailed = 4;
inline constexpr std::int64_t kDueSoonSeconds = 120;

// Worker-thread entry: 0 for a null manager, else 1.
int PollDeliveryStatusThreadProc(CSentboxManager* sent);
// The same as a CThreadManager routine (parameter: the CSentboxManager).
void PollDeliveryStatusThreadRoutine(void* sent);

}  // namespace missivant
