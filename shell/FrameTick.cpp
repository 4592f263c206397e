/*
 * Turns the state left by the send, receive and status threads into thread starts, prompts and
 * sounds. Tick is driven by the timer and SendReceive by the user; both go through the same three
 * start methods, which refuse while their own thread runs. Before a prompt about new or unsent
 * messages the timer is stopped, and it is started again afterwards, so that a tick cannot run
 * inside the prompt. The pending flag of the outbox decides whether a send may start at all.
 */
#include "shell/FrameTick.h"

#include "gateway/DeliveryStatusThread.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/ReceiveThread.h"
#include "gateway/SendThread.h"
#include "gateway/SentboxManager.h"
#include "platform/UiServices.h"
#include "shell/EventManager.h"
#include "shell/RunPattern.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace keys = settings_keys;

CFrameTick::CFrameTick(COutboxManager& outbox, CSentboxManager& sent, CInboxManager& inbox,
                       CEventManager& events, CRunPattern& schedule, IFrameTickHost& host)
    : outbox_(outbox), sent_(sent), inbox_(inbox), events_(events), schedule_(schedule), host_(host) {}

// The singular text is for a count of exactly 1; any other count takes the plural text, which
// names no number.
std::string CFrameTick::AnnouncementText(int count, bool rulesDeleted) {
    std::string text = count == 1 ? kOneNewMessageText : kNewMessagesText;
    if (rulesDeleted) text += kRulesDeletedText;
    return text;
}

bool CFrameTick::StartReceive() {
    if (inbox_.IsRunning()) return false;
    return inbox_.StartThread(ReceiveInboxThreadRoutine, &inbox_);
}

bool CFrameTick::StartStatusPoll() {
    if (sent_.IsRunning()) return false;
    return sent_.StartThread(PollDeliveryStatusThreadRoutine, &sent_);
}

// The rows are reset before the thread starts, while nothing else is working through the queue.
// The schedule restarts only after a successful start, so a refused send leaves the receive timing
// alone.
bool CFrameTick::StartSend(bool resend) {
    if (outbox_.IsSendPending() == 0 || outbox_.IsRunning()) return false;
    if (resend) ResetQueuedRowsForResend(outbox_, true);
    if (!outbox_.StartThread(SendOutboxThreadRoutine, &outbox_)) return false;
    schedule_.Reset();
    return true;
}

void CFrameTick::Tick() {
    // 1. Receive step.
    int online = -1;  // asked at most once
    // Caches the host's answer for this tick: -1 is not asked yet, 0 off line, 1 on line. The
    // receive step and the send step therefore act on the same answer.
    const auto isOnline = [&] {
        if (online < 0) online = host_.IsOnline() ? 1 : 0;
        return online == 1;
    };
    // The order matters: a finished schedule is not ticked, and the host is asked about the
    // connection here only when a receive is due.
    if (!schedule_.IsFinished() && schedule_.Tick() && isOnline() && !inbox_.IsRunning()) StartReceive();
    // 2. Credits.
    host_.UpdateCreditsPane();
    // 3. Announcement (the counts are only moved by the inbox thread while it runs);
    // put off while the user clicks or answers a dialog.
    if (!inbox_.IsRunning() && inbox_.IsRetrievalDone() && inbox_.GetNewMessageCount() > 0 &&
        !host_.IsUserBusy()) {
        host_.StopTimer();
        Announce();
        host_.StartTimer();
    }
    // 4. Send and status step.
    if (isOnline()) {
        // False means the log-in was refused, and the status poll and the events dialog then wait
        // for a later tick.
        if (!SendStep()) return;
        if (!sent_.IsRunning() && sent_.GetIndex().GetCount() > 0) StartStatusPoll();
    }
    // 5. Events: the status dialog once every thread is idle.
    if (events_.GetCount() > 0 && events_.IsStatusDialogOpen() == 0 && !sent_.IsRunning() &&
        !outbox_.IsRunning() && !inbox_.IsRunning()) {
        // The timer keeps running here, so this flag is what stops a tick during the modal dialog
        // from opening a second one.
        events_.SetStatusDialogOpen(1);
        host_.ShowEventsDialog();
        events_.SetStatusDialogOpen(0);
    }
}

void CFrameTick::Announce() {
    CSettingsFile& settings = GetSettingsFile();
    // Cleared first, because Tick announces only while this flag is set; the same retrieval is not
    // announced twice.
    inbox_.SetRetrievalDone(false);
    // The text must be built before UpdateCaption below sets the new count to 0.
    const std::string text = AnnouncementText(inbox_.GetNewMessageCount(), inbox_.IsRulesDeleted());
    const bool conversations = host_.GetConversationWindowCount() > 0;
    if (host_.IsMainWindowShown() && settings.GetInt(keys::kDisableInboxNotifications) == 0 &&
        !conversations) {
        if (settings.GetInt(keys::kDontPlayInboxSound) == 0) host_.PlayNotifySound();
        if (host_.ShowInboxAnnouncement(text)) settings.SetInt(keys::kDisableInboxNotifications, 1);
    } else {
        // Reached when the window is hidden, the prompt is switched off or a conversation is open.
        // An open conversation has its own sound setting and gets no popup.
        std::string_view soundKey = keys::kDontPlayInboxSound;
        if (conversations) {
            soundKey = keys::kDontPlayInboxConversationSound;
        } else {
            host_.ShowPopup(text);
        }
        if (settings.GetInt(soundKey) == 0) host_.PlayNotifySound();
    }
    host_.ShowUnreadState();
    inbox_.UpdateCaption(0);  // adds the new messages to the unread count; the new count becomes 0
    host_.SwitchToView(kInboxViewId);
}

bool CFrameTick::SendStep() {
    if (outbox_.IsRunning()) return true;
    // The question is for messages left over from before: with a compose window already opened, or
    // the question already asked, a pending send goes to the branch below without asking.
    if (host_.GetComposeWindowsStarted() == 0 && !unsentAsked_ && outbox_.IsSendPending() != 0) {
        host_.StopTimer();
        const BoxAnswer answer = MessageBoxes().AskYesNo(kUnsentQuestion);
        unsentAsked_ = true;
        if (answer == BoxAnswer::Yes) {
            if (!host_.EnsureLoggedIn()) {
                host_.StartTimer();
                return false;
            }
            host_.SwitchToView(kOutboxViewId);
            StartSend(true);
        } else {
            // Without this the next tick would find the send still pending and start it in spite
            // of the answer.
            outbox_.SetSendPending(0);
        }
        host_.StartTimer();
    } else if (outbox_.IsSendPending() != 0) {
        host_.StopTimer();
        // Rows are not made sendable again here, unlike after a Yes or in SendReceive.
        StartSend(false);
        StartReceive();
        host_.UpdateCreditsPane();
        host_.StartTimer();
    }
    return true;
}

bool CFrameTick::SendReceive() {
    if (!host_.EnsureLoggedIn()) return false;
    if (!host_.GoOnline()) return false;
    StartStatusPoll();
    if (!outbox_.IsRunning() && outbox_.GetQueue().GetCount() > 0) {
        // StartSend does nothing while the pending flag is 0, so the flag is set first.
        outbox_.SetSendPending(1);
        StartSend(true);
    }
    // The results of the thread starts are ignored: true means that log-in and connection
    // succeeded, even if a thread was already running.
    StartReceive();
    return true;
}

}  // namespace missivant
