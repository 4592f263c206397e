/*
 * Folds the events of one status check into a single pending batch and hands it to the reporter as
 * one task. Noted changes and counted requests both end in PostIfDue, the one place that sends and
 * empties the batch, so the batch, its index and the post time change together. Once Finish has
 * run, later calls are ignored.
 */
#include "gateway/StatusCheckNotices.h"

#include <algorithm>
#include <utility>

#include "gateway/TransferNotices.h"

namespace missivant {

CStatusCheckNotices::CStatusCheckNotices(const CTransferReporter& reporter, int total)
    : reporter_(reporter),
      interval_(std::chrono::milliseconds(std::max(0, reporter.Environment().statusNoticeMs))),
      total_(std::max(0, total)) {}

CStatusCheckNotices::~CStatusCheckNotices() {
    Finish();
}

void CStatusCheckNotices::Note(int summary, std::int32_t messageId, bool result) {
    if (finished_) return;
    const auto [it, added] = where_.try_emplace(messageId, batch_.changes.size());
    if (added) {
        batch_.changes.push_back({messageId, summary, result});
    } else {
        Batch::Change& change = batch_.changes[it->second];
        change.summary = summary;
        // Once true it stays true: a result followed by a plain status in the same batch is still
        // told as a result, with the newer summary.
        change.result = change.result || result;
    }
    PostIfDue(false);
}

void CStatusCheckNotices::Status(int summary, std::int32_t messageId) {
    Note(summary, messageId, false);
}

void CStatusCheckNotices::Result(int summary, std::int32_t messageId) {
    Note(summary, messageId, true);
}

void CStatusCheckNotices::Asking() {
    if (finished_) return;
    ++asked_;
    total_ = std::max(total_, asked_);
    batch_.progress = true;
    if (!started_) {
        // The first request shows the busy state at once.
        started_ = true;
        batch_.busy = true;
        PostIfDue(true);
        return;
    }
    PostIfDue(false);
}

void CStatusCheckNotices::Finish() {
    if (finished_) return;
    finished_ = true;
    // Idle is told only if busy was, so a check that asked for nothing leaves the activity display
    // alone.
    batch_.idle = started_;
    PostIfDue(true);
}

void CStatusCheckNotices::PostIfDue(bool now) {
    const auto time = std::chrono::steady_clock::now();
    // Changes noted before the first request wait, whatever the interval, until Asking or Finish
    // forces a post.
    if (!now && (posted_ == 0 || time - lastPost_ < interval_)) return;
    Batch batch = std::move(batch_);
    batch_ = Batch();
    // The positions refer to the list just moved out; a stale one would index past the end of the
    // new, empty list.
    where_.clear();
    batch.asked = asked_;
    batch.total = total_;
    if (batch.changes.empty() && !batch.busy && !batch.progress && !batch.idle) return;
    lastPost_ = time;
    ++posted_;
    reporter_.Post([batch = std::move(batch)](ITransferNotices& n) {
        for (const Batch::Change& change : batch.changes) n.OnSentStatus(change.summary, change.messageId);
        if (batch.busy) n.OnTransferActivity(1, kActivityStatusReports);
        for (const Batch::Change& change : batch.changes)
            if (change.result) n.OnSentStatusResult(change.summary, change.messageId);
        if (batch.progress && !batch.idle) n.OnStatusCheckProgress(batch.asked, batch.total);
        if (batch.idle) n.OnTransferActivity(0, kActivityIdle);
    });
}

}  // namespace missivant
