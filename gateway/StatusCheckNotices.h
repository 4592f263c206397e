// CStatusCheckNotices: what a delivery-status check tells the windows, gathered
// on the check's thread instead of sent to the UI thread one by one. The thread
// notes each message's newest state, the results and how many reports it has
// asked for; the gathered notices go to the UI thread in one posted task (never
// waited for) when the first report is asked for, then at most once per interval
// (the environment's statusNoticeMs), and once more at the end of the check. A
// task tells only the newest state of each message (Sent Items reads the row
// itself), every result once, the progress and, at the end, the idle state.
// Lives on the check thread's stack; what is posted holds its own copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gateway/TransferReporter.h"

namespace missivant {

class CStatusCheckNotices {
public:
    // `total`: the reports the check is due to ask for (progress).
    CStatusCheckNotices(const CTransferReporter& reporter, int total);
    // Posts what is left (the end of the check).
    ~CStatusCheckNotices();
    CStatusCheckNotices(const CStatusCheckNotices&) = delete;
    CStatusCheckNotices& operator=(const CStatusCheckNotices&) = delete;

    // The message's delivery state (summary code) changed.
    void Status(int summary, std::int32_t messageId);
    // The outcome of the message's report request (also its newest state).
    void Result(int summary, std::int32_t messageId);
    // A report request is about to go out: the check shows as busy from now on,
    // and the request counts for the progress.
    void Asking();
    // Posts what was gathered and the idle state; nothing is noted afterwards.
    void Finish();

    // Tasks posted so far (benchmarks, tests).
    int PostedTasks() const { return posted_; }

private:
    struct Batch {
        struct Change {
            std::int32_t messageId;
            int summary;
            bool result;
        };
        std::vector<Change> changes;  // in the order noted, one per message
        bool busy = false;            // tell the busy state first
        bool progress = false;
        int asked = 0;
        int total = 0;
        bool idle = false;  // the check has ended
    };
    void Note(int summary, std::int32_t messageId, bool result);
    // Posts the batch when it is due (or `now`), under no lock.
    void PostIfDue(bool now);

    CTransferReporter reporter_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point lastPost_{};
    Batch batch_;
    // Position of each message in batch_.changes (a message noted again replaces its entry).
    std::unordered_map<std::int32_t, std::size_t> where_;
    bool started_ = false;
    bool finished_ = false;
    int asked_ = 0;
    int total_ = 0;
    int posted_ = 0;
};

}  // namespace missivant
