/*
 * Walks a snapshot of the status index's keys once and moves each message that is due through its
 * request to a final summary. The index row is rewritten at each change of state and the windows
 * are notified alongside; the finished row goes to the sent-items manager before its key is
 * removed. Messages that are not yet due stay in the index for a later walk. The entry points wrap
 * this walk for a direct call and for the thread manager.
 */
#include "gateway/DeliveryStatusThread.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gateway/ConnectivityTest.h"
#include "gateway/SentboxManager.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceReplies.h"
#include "gateway/StatusCheckNotices.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "platform/Clock.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

void Poll(CSentboxManager& sent) {
    const CTransferReporter reporter;
    CSentboxActiveIndex& index = sent.GetIndex();
    // Keys are copied out first, so removing entries during the walk does not disturb it; a key
    // that has gone by the time it is looked up is skipped.
    std::vector<std::uint32_t> ids = index.GetKeys();
    if (ids.empty()) return;
    std::sort(ids.begin(), ids.end());
    EnsureServicePort(reporter.Environment().ConnectionSettings(), reporter);
    // Fetched anew after EnsureServicePort, which may just have stored a port, and then used for
    // every request of this walk.
    const CInternetSettings connection = reporter.Environment().ConnectionSettings();
    CSettingsFile& settings = GetSettingsFile();
    const std::string dataFolder = settings.GetDataFolder();

    // The reports due now, for the progress the status bar shows.
    int due = 0;
    const std::int64_t start = GetClock().Now();
    for (const std::uint32_t id : ids) {
        CSentboxIndexEntry entry;
        if (index.LookupEntry(id, entry) && entry.nextStatusCheckTime <= start &&
            (entry.statusSummaryCode == kSummaryAwaiting || entry.statusSummaryCode == kSummaryDueSoon))
            ++due;
    }
    // The windows are told what changed a few times a second, never waited for.
    CStatusCheckNotices notices(reporter, due);
    for (const std::uint32_t id : ids) {
        // Checked between messages, so a report already being fetched is still recorded and its
        // key removed.
        if (IsTransferStopRequested()) return;
        CSentboxRow row;
        if (!index.Lookup(id, row)) continue;
        if (row.statusSummaryCode != kSummaryAwaiting && row.statusSummaryCode != kSummaryDueSoon) {
            // Any other state means the message is no longer waiting, so its key is dropped
            // without a request.
            index.RemoveKey(id);
            continue;
        }
        const std::int64_t now = GetClock().Now();
        if (now < row.nextStatusCheckTime) {
            // With the next check at 1000, a clock of 900 leaves 100 seconds and sets the
            // countdown state; at 800 there are 200 left and the row is not touched. Either way
            // the key stays.
            if (row.nextStatusCheckTime - now <= kDueSoonSeconds) {
                row.statusSummaryCode = kSummaryDueSoon;
                index.SetAt(row);
                notices.Status(kSummaryDueSoon, row.messageId);
            }
            continue;
        }

        // Written to the index before the request, so that readers of the index see the fetching
        // state while the network call is running.
        row.statusSummaryCode = kSummaryFetching;
        index.SetAt(row);
        notices.Status(kSummaryFetching, row.messageId);
        notices.Asking();
        std::string reply;
        const int result = ApiGetStatusReport(connection, settings.GetUsername(), settings.GetPassword(),
                                              row.serverMessageId, reply);
        // Kept for failures too, so the stored row shows why no report was read.
        row.httpStatus = result;

        if (result == 200) {
            reply += '\n';  // so that the last line counts
            int firstLineCode = 0;
            bool fileFailed = false;
            row.statusSummaryCode = ParseStatusReport(reply, row, dataFolder, firstLineCode, &fileFailed);
            row.serviceReplyCode = firstLineCode;
            if (fileFailed)
                reporter.Raise(kEventInternalError, 0, transfer_texts::kTypeSentItems,
                               "The delivery report of message " + std::to_string(row.messageId) +
                                   " could not be recorded: its recipient file could not be opened.",
                               "Check that the disk holding your profile can be written, then ask for the "
                               "delivery report again.",
                               false);
        } else {
            row.statusSummaryCode = kSummaryRequestFailed;
        }
        index.SetAt(row);
        notices.Result(row.statusSummaryCode, row.messageId);
        // Stored before the key is removed, so the message is not missing from the index while its
        // result is still unrecorded. A failed request also ends here and leaves the index.
        sent.StoreDeliveryStatus(row);
        index.RemoveKey(id);
    }
}

}  // namespace

int PollDeliveryStatusThreadProc(CSentboxManager* sent) {
    if (sent == nullptr) return 0;
    Poll(*sent);
    return 1;
}

void PollDeliveryStatusThreadRoutine(void* sent) {
    PollDeliveryStatusThreadProc(static_cast<CSentboxManager*>(sent));
}

}  // namespace missivant
