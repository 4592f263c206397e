/*
 * Makes one pass over the Outbox queue: a row becomes a form request, and the reply decides
 * whether it moves to Sent Items, waits for a later pass or ends this one. Run copies rows out of
 * the queue and Handle takes each through its states, with SendBatchRow or SendSingleRow building
 * the request and Post making it. Since rows are copies, progress is kept through StoreSendState;
 * sentFlag, serviceReplyCode, attemptCount and lastHttpStatus tell a later pass what is left to
 * do. ResetQueuedRowsForResend clears that state so that rows are tried anew.
 */
#include "gateway/SendThread.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gateway/ConnectivityTest.h"
#include "gateway/CreditCheck.h"
#include "gateway/InternetErrors.h"
#include "gateway/OutboxManager.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SendReply.h"
#include "gateway/SentboxManager.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceForms.h"
#include "gateway/StatusTexts.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "platform/Clock.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

constexpr int kCodeAccepted = 0;
constexpr int kCodeScheduled = 1;
constexpr int kCodeValidationFailed = 24;

bool IsAccepted(int replyCode) {
    return replyCode == kCodeAccepted || replyCode == kCodeScheduled;
}

std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// One send run of the outbox manager's queue.
class CSendRun {
public:
    // messagesFolder_ is computed from dataFolder_, so dataFolder_ must stay declared before it:
    // members are initialised in the order of their declaration.
    CSendRun(COutboxManager& outbox, CSentboxManager& sent)
        : outbox_(outbox),
          sent_(sent),
          dataFolder_(GetSettingsFile().GetDataFolder()),
          messagesFolder_(GetMessagesFolder(dataFolder_)) {}

    void Run();

private:
    // What one attempt produced.
    struct Attempt {
        bool posted = false;  // a request was made
        int result = 0;       // its outcome (200 or the error)
        std::string reply;
        std::string batchData;  // personalised messages
        bool batchHasLink = false;
    };

    void Notify(int phase, std::int32_t id) const {
        reporter_.Notify([=](ITransferNotices& n) { n.OnSendProgress(phase, id); });
    }
    void Activity(int busy, int what) const {
        reporter_.Notify([=](ITransferNotices& n) { n.OnTransferActivity(busy, what); });
    }
    void LocalFailure(const COutboxRow& row, const std::string& what) const;
    void ReplyNotReadable(const COutboxRow& row) const;

    // Returns false when the run must end (the service refused the message).
    bool Handle(COutboxRow& row);
    Attempt SendBatchRow(COutboxRow& row);
    Attempt SendSingleRow(COutboxRow& row);
    Attempt Post(COutboxRow& row, const std::function<int(std::string&)>& call);
    // `attempt` is null for a row accepted in an earlier run, when there is no batch data at hand
    // to register.
    void MoveToSentItems(COutboxRow& row, const Attempt* attempt);
    void SaveRichBatch(const COutboxRow& row, const Attempt& attempt);

    COutboxManager& outbox_;
    CSentboxManager& sent_;
    CTransferReporter reporter_;
    CInternetSettings settings_;
    std::string dataFolder_;
    std::string messagesFolder_;
};

void CSendRun::Run() {
    // Accepted messages that Sent Items still lacks (from before a restart) are filed
    // by this run.
    outbox_.QueueUnfiledMessages();
    // The request that started this run is taken now: a message queued from here on
    // raises it again and gets a run of its own.
    outbox_.SetSendPending(0);
    // The keys are a snapshot, because MoveToSentItems removes rows from the queue while the loop
    // below walks the ids. Taken after the pending mark is cleared, it also includes a message
    // queued between the two steps, at the price of a possible extra run.
    std::vector<std::uint32_t> ids = outbox_.GetQueue().GetKeys();
    std::sort(ids.begin(), ids.end());  // oldest message first
    EnsureServicePort(reporter_.Environment().ConnectionSettings(), reporter_);
    // Copied only after EnsureServicePort has returned, so that the posts use whatever settings it
    // left in the environment.
    settings_ = reporter_.Environment().ConnectionSettings();
    for (const std::uint32_t id : ids) {
        if (IsTransferStopRequested()) break;
        COutboxRow row;
        if (!outbox_.GetQueue().Lookup(id, row)) continue;  // deleted meanwhile
        if (!Handle(row)) break;
    }
    // A refusal also leaves the loop early, but the balance is still checked then; only a
    // requested stop skips it.
    if (!IsTransferStopRequested()) CheckCreditBalance(reporter_);
}

// Sorts out the rows that need no post before building anything. The test for accepted rows comes
// first, so that a message the service already has is filed even when it is past its expiry time
// or out of attempts. Besides a refusal, a request cancelled by Exit also returns false.
bool CSendRun::Handle(COutboxRow& row) {
    const std::int32_t id = row.messageId;
    if (row.sentFlag != 0 && IsAccepted(row.serviceReplyCode)) {
        // Accepted by an earlier run, but Sent Items could not take it then.
        MoveToSentItems(row, nullptr);
        return true;
    }
    // An expired row is only announced. It stays in the queue unchanged, so a later run that
    // reaches it announces it again unless its time stamp has been renewed.
    if (GetClock().Now() > row.timeStamp + kSendExpirySeconds) {
        Notify(kSendExpired, id);
        return true;
    }
    // Refused rows, rows with no attempts left and rows whose last answer was 200 are passed over
    // without a notice. ResetQueuedRowsForResend clears these fields to let them through again,
    // except for rows refused with code 24.
    if (row.sentFlag != 0 || row.attemptCount >= kMaxSendAttempts || row.lastHttpStatus == 200) return true;

    const COutboxRow before = row;
    // An attempt counts even when a side file could not be read and nothing was posted, because
    // StoreSendState below keeps the raised number. Such a row therefore also runs out at
    // kMaxSendAttempts.
    ++row.attemptCount;
    Attempt attempt = row.batchFlag != 0 ? SendBatchRow(row) : SendSingleRow(row);
    if (attempt.posted && attempt.result == kErrorInternetOperationCancelled && IsTransferAbortRequested()) {
        // Ended by Exit: the row stays queued as it was; whether the service took
        // the post or not, the next run posts it again and the service drops a repeat.
        row = before;
        return false;
    }
    const CSendReply reply(attempt.posted && attempt.result == 200 ? FirstLine(attempt.reply) : std::string());
    const bool replyBroken = attempt.result == kErrorInternetConnectionAborted ||
                             attempt.result == kErrorInternetConnectionReset ||
                             attempt.result == kErrorHttpInvalidServerResponse;
    // Take a 200 with an empty body: the code is -1, so the result is rewritten to the
    // invalid-response error. Without that, lastHttpStatus would become 200 and the check above
    // would keep the row from being posted again.
    if (attempt.posted && ((attempt.result == 200 && reply.GetCode() < 0) || replyBroken)) {
        // The service answered, but nothing of a reply could be read: it may have
        // taken the message. The row is posted again by a later run under the same
        // duplicate-stop number, so the service answers a repeat as it answered the
        // first post and does not send the message twice.
        attempt.result = kErrorHttpInvalidServerResponse;
        ReplyNotReadable(row);
    }
    if (attempt.posted) row.lastHttpStatus = attempt.result;
    // Stored before the reply is judged, so that the attempt and its status are kept on the
    // failure paths too.
    outbox_.StoreSendState(row);
    if (!attempt.posted || attempt.result != 200) return true;  // tried again by a later run

    // The flag says that the service gave a verdict, not that it agreed: refused rows carry it as
    // well, and the reply code tells the two apart.
    row.sentFlag = 1;
    row.serviceReplyCode = reply.GetCode();
    row.serverMessageId = reply.GetBatchId();
    outbox_.StoreSendState(row);
    // A refusal ends the run, so the messages after it are not posted now; they stay queued
    // without using up an attempt.
    if (!IsAccepted(reply.GetCode())) {
        // The service's own reason stays beside the status text: it is all that tells
        // which part of the message was refused.
        const std::string description = GetMessageStatusText(reply.GetCode()) + reply.GetText();
        reporter_.Raise(kEventServiceError, reply.GetCode(), transfer_texts::kTypeOutbox, description,
                        GetErrorAdvice(reply.GetCode()), true);
        return false;
    }
    MoveToSentItems(row, &attempt);
    return true;
}

void CSendRun::ReplyNotReadable(const COutboxRow& row) const {
    reporter_.Raise(kEventNetworkError, 0, transfer_texts::kTypeOutbox,
                    "Message " + std::to_string(row.messageId) + " " + transfer_texts::kReplyNotReadable,
                    transfer_texts::kReplyNotReadableAdvice, false);
}

void CSendRun::LocalFailure(const COutboxRow& row, const std::string& what) const {
    reporter_.Raise(
        kEventInternalError, 0, transfer_texts::kTypeOutbox,
        "The message could not be sent: " + what + " (message " + std::to_string(row.messageId) + ").",
        "The message stays in the Outbox. Create it again if this persists.", false);
}

// Makes the request between matching notices, so that the busy sign and the sending phase end
// whatever result comes back. An error result still counts as posted, because the service may have
// been reached.
CSendRun::Attempt CSendRun::Post(COutboxRow& row, const std::function<int(std::string&)>& call) {
    Attempt attempt;
    Notify(kSendSending, row.messageId);
    Activity(1, kActivitySending);
    attempt.posted = true;
    attempt.result = call(attempt.reply);
    Activity(0, kActivityIdle);
    Notify(kSendDone, row.messageId);
    return attempt;
}

CSendRun::Attempt CSendRun::SendBatchRow(COutboxRow& row) {
    Notify(kSendBuilding, row.messageId);
    std::string batchData = kBatchDataHeader;
    int entries = 0;
    CBatchFile file;
    if (file.OpenExisting(messagesFolder_, MakeBatchFileName(row.SideFileBaseName()), true)) {
        CBatchEntryW entry;
        for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry)) {
            AppendBatchLine(batchData, entry.number, entry.text, row.unicodeFlag != 0);
            ++entries;
        }
        file.Close();
    }
    // The entries are counted because batchData starts out with the header, so its length would
    // not show that nothing was read.
    if (entries == 0) {
        Notify(kSendDone, row.messageId);
        LocalFailure(row, "its personalised texts could not be read");
        return {};
    }
    const bool hasLink = !BatchLinkMarker(batchData, GetLinkPrefixes()).empty();
    CSettingsFile& settings = GetSettingsFile();
    SendBatchFields fields;
    fields.userName = settings.GetUsername();
    fields.password = settings.GetPassword();
    fields.batchData = batchData;
    fields.scheduled = row.scheduledFlag != 0;
    fields.scheduledTime = row.scheduledTime;
    fields.messageClass = row.messageClass;
    fields.duplicateStop = static_cast<std::uint32_t>(row.messageId);
    fields.sender = row.senderId;
    fields.unicode = row.unicodeFlag != 0;
    // The lambda refers to the local `fields`, which works because Post calls it before returning.
    // `fields` holds its own copy of the body, so the original can be moved into the attempt
    // afterwards for SaveRichBatch.
    Attempt attempt = Post(row, [&](std::string& reply) { return ApiSendBatch(settings_, fields, reply); });
    attempt.batchData = std::move(batchData);
    attempt.batchHasLink = hasLink;
    return attempt;
}

CSendRun::Attempt CSendRun::SendSingleRow(COutboxRow& row) {
    Notify(kSendBuilding, row.messageId);
    std::vector<std::string> numbers;
    CRecipientFile file;
    if (file.OpenExisting(messagesFolder_, MakeRecipientFileName(row.SideFileBaseName()), true)) {
        CRecipientRecord recipient;
        for (bool ok = file.ReadFirstRecipient(recipient); ok; ok = file.ReadNextRecipient(recipient))
            numbers.push_back(recipient.number);
        file.Close();
    }
    if (numbers.empty()) {
        Notify(kSendDone, row.messageId);
        LocalFailure(row, "its recipients could not be read");
        return {};
    }
    CSettingsFile& settings = GetSettingsFile();
    SendSmsFields fields;
    fields.userName = settings.GetUsername();
    fields.password = settings.GetPassword();
    fields.numbers = std::move(numbers);
    fields.text = row.messageText;
    fields.allowConcatenation = row.allowConcatenation != 0;
    fields.maxParts = row.maximumPartCount;
    fields.scheduled = row.scheduledFlag != 0;
    fields.scheduledTime = row.scheduledTime;
    fields.messageClass = row.messageClass;
    fields.duplicateStop = static_cast<std::uint32_t>(row.messageId);
    fields.sender = row.senderId;
    // The UTF-16 text goes into the form whenever the row yields one, whatever unicodeFlag says;
    // messageText is set beside it.
    if (const std::u16string* utf16 = row.GetUnicodeText(dataFolder_)) {
        fields.utf16Text = *utf16;
        fields.hasUtf16Text = true;
    }
    fields.unicode = row.unicodeFlag != 0;
    return Post(row, [&](std::string& reply) { return ApiSendSms(settings_, fields, reply); });
}

// Adds the row to Sent Items first and only then removes it from the queue, so a failed AddRow
// loses nothing: the row keeps its sentFlag and accepted code, and in the next run Handle comes
// straight back here without posting.
void CSendRun::MoveToSentItems(COutboxRow& row, const Attempt* attempt) {
    CSentboxRow sentRow;
    sentRow.messageId = row.messageId;
    sentRow.messageText = row.messageText;
    sentRow.timeStamp = row.timeStamp;
    if (const std::u16string* utf16 = row.GetUnicodeText(dataFolder_)) sentRow.SetUnicodeText(*utf16);
    sentRow.sideFileFlag = row.sideFileFlag;
    sentRow.unicodeFlag = row.unicodeFlag;
    sentRow.fileBaseName = row.fileBaseName;
    sentRow.recipientsText = row.recipientsText;
    sentRow.groupsText = row.groupsText;
    sentRow.recipientCount = row.recipientCount;
    sentRow.messageClass = row.messageClass;
    sentRow.scheduledFlag = row.scheduledFlag;
    sentRow.scheduledTime = row.scheduledTime;
    sentRow.allowConcatenation = row.allowConcatenation;
    sentRow.maximumPartCount = row.maximumPartCount;
    sentRow.httpStatus = row.lastHttpStatus;
    sentRow.serviceReplyCode = row.serviceReplyCode;
    sentRow.serverMessageId = row.serverMessageId;
    sentRow.statusSummaryCode = 0;
    sentRow.nextStatusCheckTime =
        NextStatusCheckTime(row.recipientCount, row.scheduledFlag != 0, row.scheduledTime, GetClock().Now());

    if (!sent_.AddRow(sentRow)) {
        // The service has the message: it stays queued and listed until Sent Items takes it.
        reporter_.Raise(
            kEventInternalError, row.serviceReplyCode, transfer_texts::kTypeSentItems,
            "The message " + std::to_string(row.messageId) + " was accepted by the service (batch " +
                std::to_string(row.serverMessageId) +
                ") but could not be stored in Sent Items. It stays in the Outbox.",
            "The message has been sent: do not send it again. It moves to Sent Items with the next "
            "send. If this persists, check that the disk is not full and restart Missivant.",
            false);
        return;
    }
    const COutboxRow listed = row;
    reporter_.Notify([&listed](ITransferNotices& n) { n.OnOutboxRowSent(listed); });
    outbox_.GetQueue().Remove(static_cast<std::uint32_t>(row.messageId));
    reporter_.Notify([](ITransferNotices& n) { n.OnOutboxChanged(); });
    // Registration comes last, when the message is already filed, so its failure cannot bring the
    // message back into the queue. Single messages leave batchHasLink false and rows filed late
    // have no attempt, so neither kind is registered.
    if (attempt != nullptr && attempt->batchHasLink) SaveRichBatch(row, *attempt);
}

void CSendRun::SaveRichBatch(const COutboxRow& row, const Attempt& attempt) {
    IRichMessageClient* client = reporter_.Environment().richMessages;
    if (client == nullptr) return;
    CSettingsFile& settings = GetSettingsFile();
    const RichMessageAccount account{settings.GetUsername(), settings.GetPassword(),
                                     GetServiceContext().GetSiteNumber()};
    const std::string path = messagesFolder_ + "/" + MakeLumicardBatchFileName(row.SideFileBaseName());
    std::string error;
    // Only kFailed is reported; kNoBatchRecord means there was nothing to register and ends
    // silently.
    if (client->SaveBatchData(account, path, attempt.batchData, error) == RichBatchResult::kFailed)
        reporter_.Raise(kEventNetworkError, row.serviceReplyCode, transfer_texts::kTypeLumicardBatch, error,
                        "", true);
}

}  // namespace

// The wait is 1.5 seconds per recipient, cut to whole seconds and held between 15 seconds and 12
// hours. 1 recipient gives 1, raised to 15; 101 give 151; 40000 give 60000, lowered to 43200. A
// scheduled time already past is ignored, and the wait then starts at `now`.
std::int64_t NextStatusCheckTime(std::int32_t recipientCount, bool scheduled, std::int64_t scheduledTime,
                                 std::int64_t now) {
    auto delay = static_cast<std::int64_t>(static_cast<float>(recipientCount) * 1.5f);
    delay = std::clamp<std::int64_t>(delay, 15, 43200);
    return (scheduled && scheduledTime > now ? scheduledTime : now) + delay;
}

int SendOutboxThreadProc(COutboxManager* outbox) {
    if (outbox == nullptr) return 0;
    CSentboxManager* sent = outbox->GetSentboxManager();
    if (sent == nullptr) return 0;
    CSendRun(*outbox, *sent).Run();
    return 0;
}

void SendOutboxThreadRoutine(void* outbox) {
    SendOutboxThreadProc(static_cast<COutboxManager*>(outbox));
}

// Puts rows back into the state in which Handle will post them. All three fields must be cleared:
// a leftover sentFlag, a full attempt count or a last status of 200 would each make it skip the
// row.
int ResetQueuedRowsForResend(COutboxManager& outbox, bool freshTimeStamps) {
    int changed = 0;
    const std::int64_t now = GetClock().Now();
    for (const std::uint32_t id : outbox.GetQueue().GetKeys()) {
        COutboxRow row;
        if (!outbox.GetQueue().Lookup(id, row)) continue;
        if (row.sentFlag != 0 && IsAccepted(row.serviceReplyCode)) continue;  // the service has it
        // Refused as invalid: the same message would be refused again, so it waits
        // for the user to edit or re-send it.
        if (row.sentFlag != 0 && row.serviceReplyCode == kCodeValidationFailed) continue;
        row.attemptCount = 0;
        row.sentFlag = 0;
        row.lastHttpStatus = 0;
        // Without fresh stamps, a row older than kSendExpirySeconds is reset but still only
        // reported as expired by the next run.
        if (freshTimeStamps) row.timeStamp = now;
        outbox.UpdateRow(row);
        ++changed;
    }
    return changed;
}

}  // namespace missivant
