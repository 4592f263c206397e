/*
 * Carries out one receive pass on a worker thread. The thread entry builds a CReceiveRun around
 * the inbox manager, and Run takes it through the inbox pages, the rich-page answers and then the
 * daily checks. Progress lives in the settings file as last-received ids, which is how a later
 * pass resumes where this one ended. Stop requests are honoured between pages and between the main
 * stages. PageInbox reports its failures as events and returns nothing, so Run goes on to the
 * answers after one unless a stop was requested.
 */
#include "gateway/ReceiveThread.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gateway/ConnectivityTest.h"
#include "gateway/CreditCheck.h"
#include "gateway/InboxManager.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SenderIDManager.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceReplies.h"
#include "gateway/ServiceStrings.h"
#include "gateway/StatusTexts.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "gateway/UpdateServices.h"
#include "gateway/XmlText.h"
#include "platform/Clock.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// Compared with the result of ApiGetInbox to choose the advice to go online over the general
// advice for an error code.
constexpr int kCodeNoConnection = 2;
constexpr int kRegionalSite = 1;
constexpr int kFirstCommunitySite = 7;

// Cuts at the first CR or LF, so "0\r\nabc" gives "0"; text without a line break comes back whole.
std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Gives an empty string for a site number that is not in the table; InboxStartId therefore rules
// out an empty host before comparing.
std::string HostOfSite(int siteNumber) {
    for (const auto& entry : kServiceHosts)
        if (entry.siteNumber == siteNumber) return ServiceString(entry.stringId);
    return {};
}

const char kNotStored[] =
    "An incoming message could not be stored in the Inbox. Receiving stopped before it and starts from it "
    "again next time.";
const char kNotStoredAdvice[] =
    "Check that the disk holding your profile is not full and that its files can be written, then choose "
    "Send/Receive. If errors persist, then please contact support.";

class CReceiveRun {
public:
    // The manager is held by reference and must outlive the run.
    explicit CReceiveRun(CInboxManager& inbox) : inbox_(inbox) {}
    void Run();

private:
    void Activity(int busy, int what) const {
        reporter_.Notify([=](ITransferNotices& n) { n.OnTransferActivity(busy, what); });
    }
    // Every event of the inbox paging stops the receive schedule.
    void RaiseInbox(int kind, int code, const std::string& description, const std::string& advice) const {
        reporter_.Raise(kind, code, transfer_texts::kTypeInbox, description, advice, true);
    }
    void PageInbox();
    void FetchAnswers();
    void RefreshSenderIds(std::int64_t now);
    void CheckVersion(std::int64_t now);

    CInboxManager& inbox_;
    CTransferReporter reporter_;
    // Empty of real values until Run fills it; PageInbox depends on that order.
    CInternetSettings settings_;
};

void CReceiveRun::Run() {
    // Cleared at the start so that a true value afterwards comes from an empty page met in this
    // pass, not from an earlier one.
    inbox_.SetRetrievalDone(false);
    inbox_.SetRulesDeleted(false);
    EnsureServicePort(reporter_.Environment().ConnectionSettings(), reporter_);
    // Copied after EnsureServicePort, so that a change it makes to those settings is in the copy
    // used for paging.
    settings_ = reporter_.Environment().ConnectionSettings();
    PageInbox();
    if (IsTransferStopRequested()) return;
    FetchAnswers();
    if (IsTransferStopRequested()) return;
    // One time stamp serves both daily checks, so they agree on the date even when the pass runs
    // across midnight.
    const std::int64_t now = GetClock().Now();
    RefreshSenderIds(now);
    CheckVersion(now);
    CheckCreditBalance(reporter_);
}

void CReceiveRun::PageInbox() {
    CSettingsFile& settings = GetSettingsFile();
    // A page reaches the file in one write; LastInboxMessageID rises only past rows on disk.
    const IncomingPageSink store = [this](std::vector<CInboxRow>& rows) {
        return inbox_.AddIncomingRows(rows);
    };
    CInboxReplyHeader header;
    for (int page = 0; page < kMaxInboxPages && !IsTransferStopRequested(); ++page) {
        std::string reply;
        int stored = 0;
        Activity(1, kActivityCheckingInbox);
        // Read again on every turn because storing rows raises it: this is what moves the paging
        // forward. 0 means nothing was received yet, and the start id stands in for it.
        std::int32_t from = settings.GetLastInboxMessageID();
        if (from == 0) from = InboxStartId(settings_);
        const int result =
            ApiGetInbox(settings_, settings.GetUsername(), settings.GetPassword(), from, reply);
        // Back to idle before the result is examined, so none of the early returns below leaves
        // the activity display busy.
        Activity(0, kActivityIdle);

        if (result != 200) {
            // A failed transfer's reply says what failed in words (libcurl's error and
            // the server); an answer of the service with an error status gives only its
            // numbers, which the event's code already shows.
            std::string description = transfer_texts::kInboxNetworkError;
            if (!reply.empty() && reply.front() != '(') description += " " + reply;
            RaiseInbox(kEventNetworkError, result, description,
                       result == kCodeNoConnection ? std::string(transfer_texts::kAdviceConnectOnline)
                                                   : GetErrorAdvice(result));
            return;
        }
        // A 200 reply can still carry a service error: the code in its first line must be 0 before
        // the rest is parsed as messages.
        const CServerStatus status(FirstLine(reply));
        if (status.GetCode() != 0) {
            RaiseInbox(kEventServiceError, status.GetCode(), GetMessageStatusText(status.GetCode()),
                       GetErrorAdvice(status.GetCode()));
            return;
        }
        bool appendFailed = false;
        const bool read = ParseInboxPage(reply, header, store, stored, &appendFailed);
        if (read) {
            // The page's own count decides whether retrieval is done, while the stored count is
            // what gets announced. A page of 10 with 4 stored announces 4 and asks for another;
            // with 0 stored, paging ends below.
            if (header.messageCount > 0)
                inbox_.AddNewMessages(stored);
            else
                inbox_.SetRetrievalDone(true);
        } else {
            RaiseInbox(kEventServiceError, 0, transfer_texts::kInboxUnreadable,
                       transfer_texts::kAdviceContactSupport);
        }
        // Tested after the announcement, so rows stored ahead of the failing one are still counted
        // as new when the page was readable.
        if (appendFailed) {
            RaiseInbox(kEventInternalError, 0, kNotStored, kNotStoredAdvice);
            return;
        }
        // A page that cannot be read or brings nothing new would only be asked for again.
        if (!read || header.messageCount <= 0 || stored == 0) return;
    }
}

void CReceiveRun::FetchAnswers() {
    IRichMessageClient* client = reporter_.Environment().richMessages;
    if (client == nullptr) return;
    CSettingsFile& settings = GetSettingsFile();
    const RichMessageAccount account{settings.GetUsername(), settings.GetPassword(),
                                     GetServiceContext().GetSiteNumber()};
    // lastId steers the paging within this pass; the settings file receives the new id once, after
    // the loop.
    int lastId = settings.GetLastResponseID();
    int storedCount = 0;
    int lastStoredId = 0;
    bool end = false;
    for (int page = 0; page < kMaxAnswerPages && !end && !IsTransferStopRequested(); ++page) {
        std::vector<std::string> records;
        // A failed request ends the loop without an event here, and the answers stored before it
        // are still recorded below.
        if (!client->GetResponseRecords(account, lastId, kAnswersPerPage, records)) break;
        for (const auto& record : records) {
            if (record.empty()) continue;
            const int id = XmlGetTagInt(record, "id");
            // Without a usable id there is nothing to resume from, so id 0 ends the whole fetch
            // and not just this page.
            if (id == 0) {
                end = true;
                break;
            }
            CInboxRow row;
            row.senderNumber = XmlGetTagText(record, "msd");
            row.timeStamp = XmlGetTagTime(record, "dt");
            row.messageText = XmlGetTagText(record, "msg");
            // Unlike the events of RaiseInbox, this one passes false and leaves the receive
            // schedule running.
            if (!inbox_.AddIncomingRow(row)) {
                // The answers resume from the last one stored.
                reporter_.Raise(kEventInternalError, 0, transfer_texts::kTypeInbox, kNotStored,
                                kNotStoredAdvice, false);
                end = true;
                break;
            }
            ++storedCount;
            lastStoredId = id;
            lastId = id;
        }
        // A short page is the last one. With 48 answers waiting, two full pages of 24 are followed
        // by a third request that brings none and ends the loop.
        if (records.size() != static_cast<std::size_t>(kAnswersPerPage)) break;
    }
    // lastStoredId is still 0 when nothing was stored; writing it then would throw away the resume
    // point.
    if (storedCount > 0) {
        settings.SetLastResponseID(lastStoredId);
        inbox_.AddNewMessages(storedCount);
    }
}

void CReceiveRun::RefreshSenderIds(std::int64_t now) {
    CSenderIDManager* senderIds = reporter_.Environment().senderIds;
    if (senderIds == nullptr) return;
    // atoi gives 0 for text that does not start with a number, so an unset country code does not
    // count as the excluded one.
    if (std::atoi(GetSettingsFile().GetCountryCode().c_str()) == kNoSenderIdDiallingCode) return;
    if (!IsSameLocalDate(senderIds->GetLastRetrievalTime(), now) && !senderIds->IsRunning() &&
        !senderIds->IsRetrieved())
        senderIds->StartRetrieval(false);
}

void CReceiveRun::CheckVersion(std::int64_t now) {
    IUpdateServices* updates = reporter_.Environment().updates;
    if (updates == nullptr) return;
    CSettingsFile& settings = GetSettingsFile();
    if (!IsSameLocalDate(settings.GetLastVersionCheck(), now)) {
        // Written before the busy test, so the day counts as checked even when a check is already
        // under way.
        settings.SetLastVersionCheck(now);
        if (!updates->IsUpdateCheckBusy()) updates->CheckForUpdates(true);
    }
    // Independent of the daily check: once the hash is stored the values match, so the first-run
    // status is not reported again on later passes.
    if (settings.GetInt(settings_keys::kRegisteredVerHash) != kRegisteredVersionHash) {
        settings.SetInt(settings_keys::kRegisteredVerHash, kRegisteredVersionHash);
        updates->ReportVersionStatus(kVersionStatusFirstRun);
    }
}

}  // namespace

std::int32_t InboxStartId(const CInternetSettings& settings) {
    const std::string& host = settings.host;
    if (!host.empty() && (host == HostOfSite(kRegionalSite) || host == HostOfSite(kFirstCommunitySite)))
        return kRegionalInboxStartId;
    return kInboxStartId;
}

bool IsSameLocalDate(std::int64_t a, std::int64_t b) {
    const std::tm x = LocalTime(a);
    const std::tm y = LocalTime(b);
    // Compares calendar fields, not elapsed time: 23:59 and 00:01 are two minutes apart yet fall
    // on different days.
    return x.tm_year == y.tm_year && x.tm_mon == y.tm_mon && x.tm_mday == y.tm_mday;
}

int ReceiveInboxThreadProc(CInboxManager* inbox) {
    if (inbox == nullptr) return 0;
    CReceiveRun(*inbox).Run();
    return 0;
}

void ReceiveInboxThreadRoutine(void* inbox) {
    // A cast from void* is unchecked, so the thread must be started with a pointer that was a
    // CInboxManager* when it was converted.
    ReceiveInboxThreadProc(static_cast<CInboxManager*>(inbox));
}

}  // namespace missivant
