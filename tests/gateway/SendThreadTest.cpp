// The send thread against the service simulator: single, personalised, long,
// Unicode and scheduled sends, the attempt rules, refusals, the move to Sent
// Items with its next status-check time, the window notices in their order,
// and the end-to-end road of a message to its final delivery status.
#include <gtest/gtest.h>

#include "gateway/DeliveryStatusThread.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceForms.h"
#include "gateway/TransferFixture.h"
#include "storage/SettingsFile.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {
namespace {

using test::TestRecipient;

// The tests queue rows through the fixture, run a thread routine and then compare what it left
// behind: the requests recorded by the simulator, the notice log, the rows of the outbox and sent
// files, and the events. Faults, account settings and row edits must be in place before the run
// they are meant for. Time moves when a test advances the clock, so due times can be compared
// exactly. Requests add up over a test's runs, while the notice log is cleared by hand between
// phases. The send run fills the sent index that the status poll works from, which is why the
// polling tests send first.
constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";
constexpr char kSendBatch[] = "/eapi/submission/send_batch/1/1.0";
constexpr char kCredits[] = "/eapi/user/get_credits/1/1.1";

// Sends() sees the single-text path and nothing else. Personalised messages go to kSendBatch, so
// an empty Sends() does not prove that nothing was posted.
class SendThreadTest : public test::TransferTest {
protected:
    // The outbox is both the owner handed to the fixture and the routine's own argument. Callers
    // read rows and notices straight afterwards, so they rely on the run being over when this
    // returns.
    void RunSend() { RunThread(outbox, SendOutboxThreadRoutine, &outbox); }
    // The list is cumulative: a test with two sending runs finds the second request at index 1,
    // and a run that posts nothing leaves the count as it was.
    std::vector<sim::RecordedRequest> Sends() const { return sim->RequestsTo(kSendSms); }
};

// A plain substring test. Fragments that span several fields therefore also pin the order of those
// fields, and a trailing "&" keeps a value from matching a longer one.
bool Has(const std::string& body, const std::string& part) {
    return body.find(part) != std::string::npos;
}

// --- next status-check time -------------------------------------------------------

struct NextCheckCase {
    std::int32_t recipients;
    bool scheduled;
    std::int64_t scheduledOffset;  // from now
    std::int64_t expectedOffset;   // from now
};

class NextCheckTest : public ::testing::TestWithParam<NextCheckCase> {};

// Each recipient adds 1.5 s, rounded down: 11 give 16.5, hence 16. The result is held between 15 s
// and 43200 s, so 4 recipients (6 s) are raised to 15 and 40000 (60000 s) are cut to 43200.
TEST_P(NextCheckTest, DelayPerRecipientFromNowOrTheScheduledTime) {
    const auto& c = GetParam();
    // Both times in a case are offsets from this value, so the expectations do not depend on the
    // date chosen.
    constexpr std::int64_t now = 1'750'000'000;
    EXPECT_EQ(NextStatusCheckTime(c.recipients, c.scheduled, now + c.scheduledOffset, now),
              now + c.expectedOffset);
}

// The scheduled rows show which base applies. With 100 recipients, a time 3600 s ahead gives 3600
// + 150 = 3750, while a time already past is ignored and the 150 s count from now.
INSTANTIATE_TEST_SUITE_P(Cases, NextCheckTest,
                         ::testing::Values(NextCheckCase{0, false, 0, 15}, NextCheckCase{4, false, 0, 15},
                                           NextCheckCase{10, false, 0, 15}, NextCheckCase{11, false, 0, 16},
                                           NextCheckCase{100, false, 0, 150},
                                           NextCheckCase{40000, false, 0, 43200},
                                           NextCheckCase{100, true, 3600, 3750},  // scheduled for later
                                           NextCheckCase{100, true, -3600, 150},  // scheduled in the past
                                           NextCheckCase{4, true, 0, 15}));       // scheduled for now

// --- the road of a message ----------------------------------------------------------

TEST_F(SendThreadTest, QueuedMessageIsPostedMovedToSentItemsAndPolledToItsFinalStatus) {
    // Two recipients at one credit each take the 50 down to the 48 expected after the run.
    sim->Account().SetCredits(50);
    Queue(200001, "Meeting at 10", {{"447700900001", {}}, {"447700900002", {}}});
    RunSend();

    const auto sends = Sends();
    ASSERT_EQ(sends.size(), 1u);
    // A message with one shared text is a single request with its numbers joined by commas, not
    // one request per recipient.
    EXPECT_TRUE(Has(sends[0].body, "&msisdn=447700900001,447700900002")) << sends[0].body;
    // The row's own message id travels as stop_dup_id.
    EXPECT_TRUE(Has(sends[0].body, "stop_dup_id=200001&"));
    EXPECT_TRUE(Has(sends[0].body, "message=Meeting%20at%2010&"));
    const auto batches = sim->Account().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].text, "Meeting at 10");

    // The windows were told in this order, each on the UI thread.
    const std::vector<std::string> expected = {"send 1 200001", "send 2 200001", "activity 1 3",
                                               "activity 0 0",  "send 3 200001", "outbox-row-sent 200001",
                                               "outbox-changed"};
    // Comparing the whole log also catches an extra or repeated notice. The idle state comes
    // before "send 3", and the list notices follow once the row has been moved.
    EXPECT_EQ(notices.log, expected);
    EXPECT_EQ(notices.wrongThread, 0);

    // Out of the queue, into Sent Items with its batch id and the next check 15 s on.
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    // A run that finishes its work must leave this flag at 0, since a set flag asks for another
    // run.
    EXPECT_EQ(outbox.IsSendPending(), 0);
    auto rows = SentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].messageId, 200001);
    EXPECT_EQ(rows[0].serverMessageId, batches[0].batchId);
    EXPECT_EQ(rows[0].statusSummaryCode, 0);
    EXPECT_EQ(rows[0].serviceReplyCode, 0);
    EXPECT_EQ(rows[0].httpStatus, 200);
    EXPECT_EQ(rows[0].recipientCount, 2);
    // Two recipients give 3 s, which is raised to the 15 s minimum.
    EXPECT_EQ(rows[0].nextStatusCheckTime, kNow + 15);
    EXPECT_TRUE(sent.GetIndex().Contains(200001));
    // The credit balance is read at the end of the run.
    EXPECT_EQ(sim->RequestsTo(kCredits).size(), 1u);
    EXPECT_FLOAT_EQ(GetSettingsFile().GetAvailableCredits(), 48.0f);
    EXPECT_TRUE(Events().empty());

    // The delivery report: one recipient delivered, one failed.
    sim->Account().SetDeliveryStatus(batches[0].batchId, "447700900002", 51);
    notices.log.clear();
    // This lands exactly on the stored check time, so a row counts as due when its time equals
    // now, not only once it has passed.
    clock.Advance(15);
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);

    rows = SentRows();
    ASSERT_EQ(rows.size(), 1u);
    const int summary = rows[0].statusSummaryCode;
    EXPECT_EQ(summary, 13);  // some delivered, the rest failed
    // Posted, never waited for: the fetching state with the busy state and the
    // progress as the request goes out, the outcome and the idle state at the end.
    const std::vector<std::string> polled = {"sent-status 2 200001",
                                             "activity 1 2",
                                             "status-progress 1 1",
                                             "sent-status " + std::to_string(summary) + " 200001",
                                             "sent-result " + std::to_string(summary) + " 200001",
                                             "activity 0 0"};
    EXPECT_EQ(notices.log, polled);
    // Leaving the index is what ends polling for a message. The row itself stays in Sent Items
    // with its final summary.
    EXPECT_FALSE(sent.GetIndex().Contains(200001));
    const std::vector<std::pair<std::string, int>> statuses = {{"447700900001", 11}, {"447700900002", 51}};
    EXPECT_EQ(RecipientStatuses(200001), statuses);
}

TEST_F(SendThreadTest, StatusPollingCountsDownThenWaitsForTheReport) {
    // The count on the row is set to 200 although one recipient is stored. The check time follows
    // the row's count: 200 x 1.5 = 300 s.
    Queue(200002, "Soon", {{"447700900001", {}}}, [](COutboxRow& row) { row.recipientCount = 200; });
    RunSend();
    ASSERT_EQ(SentRows().size(), 1u);
    EXPECT_EQ(SentRows()[0].nextStatusCheckTime, kNow + 300);

    // 300 s away: nothing happens; 90 s away: the countdown state, still indexed.
    notices.log.clear();
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);
    EXPECT_TRUE(notices.log.empty());
    // 300 - 210 leaves 90 s, near enough for the countdown notice but not yet due.
    clock.Advance(210);
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);
    EXPECT_EQ(notices.log, std::vector<std::string>{"sent-status 1 200002"});
    EXPECT_TRUE(sent.GetIndex().Contains(200002));
    // Neither poll may ask the service for a report before the check time is reached.
    EXPECT_TRUE(sim->RequestsTo("/eapi/status_reports/get_report/2/2.0").empty());
}

TEST_F(SendThreadTest, FailedReportRequestGivesSummaryFourAndLeavesTheIndex) {
    Queue(200003, "Report", {{"447700900001", {}}});
    RunSend();
    // The fault is tied to the report path and added after the send, so the message itself goes
    // out normally and just the poll fails.
    sim->AddFault(sim::SimFault::StatusCode(503, "busy", "/eapi/status_reports/get_report/2/2.0"));
    clock.Advance(15);
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);
    const auto rows = SentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].statusSummaryCode, 4);
    EXPECT_EQ(rows[0].httpStatus, 503);
    EXPECT_FALSE(sent.GetIndex().Contains(200003));
    // A failed poll is visible in the row's summary and HTTP status; it does not raise an event.
    EXPECT_TRUE(Events().empty());
}

// --- refusals and attempts ----------------------------------------------------------

TEST_F(SendThreadTest, RefusalRaisesOneEventStopsTheScheduleAndEndsTheRun) {
    // With no credits the simulator answers the first send with code 25. That is a reply from the
    // service, so it takes the refusal path and not the retry path used for transport failures.
    sim->Account().SetCredits(0);
    for (std::int32_t id : {200011, 200012, 200013})
        Queue(id, "Hello " + std::to_string(id), {{"447700900001", {}}});
    RunSend();

    ASSERT_EQ(Sends().size(), 1u);  // the other two are not tried in this run
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventServiceError);
    EXPECT_EQ(events[0].code, 25);
    EXPECT_EQ(events[0].type, "Outbox");
    EXPECT_TRUE(Has(events[0].description, "sufficient credits")) << events[0].description;
    // A refusal ends the schedule, whereas a transport failure leaves it running (see
    // TransportFailuresCountAttemptsAndTheThirdGivesUp).
    EXPECT_TRUE(schedule.IsFinished());
    // Cleared although two unsent rows are still queued, so the refusal does not by itself lead to
    // another run.
    EXPECT_EQ(outbox.IsSendPending(), 0);
    EXPECT_TRUE(SentRows().empty());

    // The refused row stays queued with its code; the others are untouched.
    const COutboxRow refused = QueuedRow(200011);
    // sentFlag says that the service answered, not that it accepted. The reply code tells the two
    // apart: nonzero is a refusal, 0 an accepted message still waiting to be moved.
    EXPECT_EQ(refused.sentFlag, 1);
    EXPECT_EQ(refused.serviceReplyCode, 25);
    EXPECT_EQ(refused.attemptCount, 1);
    for (std::int32_t id : {200012, 200013}) EXPECT_EQ(QueuedRow(id).attemptCount, 0);
}

TEST_F(SendThreadTest, InvalidRefusalShowsTheServicesReasonAndIsNotResent) {
    // The letters in the number make the simulator reject the request with code 24.
    Queue(200014, "Hello", {{"44abc", {}}});
    RunSend();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 24);
    // The description joins the general text for the code with the detail sent back by the
    // service, so the user learns which field was wrong.
    EXPECT_TRUE(Has(events[0].description, "Data validation failed. invalid msisdn")) << events[0].description;

    // The refused row stays in the Outbox, marked with its code; a resend leaves it alone.
    EXPECT_EQ(QueuedRow(200014).sentFlag, 1);
    EXPECT_EQ(QueuedRow(200014).serviceReplyCode, 24);
    // The return value counts the rows that were reset. It is 0 even with fresh time stamps
    // requested, because a row the service has answered is passed over.
    EXPECT_EQ(ResetQueuedRowsForResend(outbox, true), 0);
    RunSend();
    EXPECT_EQ(Sends().size(), 1u);
}

TEST_F(SendThreadTest, TransportFailuresCountAttemptsAndTheThirdGivesUp) {
    // One fault serves all the runs below: each of the three requests is answered with 500.
    sim->AddFault(sim::SimFault::StatusCode(500, "down", kSendSms));
    Queue(200021, "Retry me", {{"447700900001", {}}});
    // One run makes one attempt. There is no retry inside a run, so the request count and the
    // attempt count rise together.
    for (int run = 1; run <= 3; ++run) {
        RunSend();
        const COutboxRow row = QueuedRow(200021);
        EXPECT_EQ(row.attemptCount, run);
        EXPECT_EQ(row.lastHttpStatus, 500);
        // Without an answer from the service the flag stays 0, which is what lets the next run try
        // the row again.
        EXPECT_EQ(row.sentFlag, 0);
        EXPECT_EQ(Sends().size(), static_cast<std::size_t>(run));
    }
    RunSend();  // three attempts made: skipped
    EXPECT_EQ(Sends().size(), 3u);
    EXPECT_EQ(QueuedRow(200021).attemptCount, 3);
    EXPECT_TRUE(Events().empty());  // transport failures raise no event
    EXPECT_FALSE(schedule.IsFinished());
}

TEST_F(SendThreadTest, RefusedConnectionCountsAnAttemptWithItsErrorNumber) {
    // The changed environment takes effect through InstallEnvironment, so that call has to come
    // before the run.
    environment.connectionSettings = [this] {
        CInternetSettings s = Connection();
        s.portMap[5567] = 1;  // nothing listens on port 1
        return s;
    };
    InstallEnvironment();
    Queue(200022, "Offline", {{"447700900001", {}}});
    RunSend();
    const COutboxRow row = QueuedRow(200022);
    EXPECT_EQ(row.attemptCount, 1);
    // When no HTTP reply arrives, lastHttpStatus carries the connection error number in place of a
    // status.
    EXPECT_EQ(row.lastHttpStatus, 12029);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SendThreadTest, ExpiredRowIsReportedAndNotSent) {
    // At 61 s old the row is already past its time for sending.
    Queue(200031, "Old", {{"447700900001", {}}},
          [this](COutboxRow& row) { row.timeStamp = clock.Now() - 61; });
    RunSend();
    EXPECT_TRUE(Sends().empty());
    // Expiry is decided before any sending starts: "send 4" stands alone, with no "send 1" and no
    // activity notice, and no attempt is counted.
    EXPECT_EQ(notices.log, std::vector<std::string>{"send 4 200031"});
    EXPECT_EQ(QueuedRow(200031).attemptCount, 0);
}

TEST_F(SendThreadTest, EmptyQueueSendsNothingButReadsTheCredits) {
    // Set by hand, as no row is queued here that would set it. The run must clear it even when it
    // finds nothing to do.
    outbox.SetSendPending(1);
    RunSend();
    EXPECT_TRUE(Sends().empty());
    EXPECT_EQ(outbox.IsSendPending(), 0);
    EXPECT_EQ(sim->RequestsTo(kCredits).size(), 1u);
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kCreditCountValid), 1);
}

TEST_F(SendThreadTest, MessageQueuedDuringARunAsksForTheNextRunAndIsSent) {
    Queue(200041, "First", {{"447700900001", {}}});
    bool added = false;
    // The hook fires in the middle of the run, so Queue is called while the first message is still
    // being sent. It refers to the local flag "added" and is removed again before the second run.
    notices.onNotice = [&](const std::string& text) {
        // A compose window queues another message while the first one is on its way.
        if (text == "send 2 200041" && !added) {
            // The guard keeps the second message from being queued twice should the same notice
            // appear again.
            added = true;
            Queue(200042, "Second", {{"447700900002", {}}});
        }
    };
    RunSend();
    ASSERT_TRUE(added);
    EXPECT_EQ(Sends().size(), 1u);
    // The run must not clear a request made while it was busy. If it did, the second message would
    // stay queued with nothing to start its run.
    EXPECT_EQ(outbox.IsSendPending(), 1);  // the main frame's timer starts the next run
    notices.onNotice = nullptr;
    RunSend();
    ASSERT_EQ(Sends().size(), 2u);
    EXPECT_TRUE(Has(Sends()[1].body, "msisdn=447700900002"));
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    EXPECT_EQ(SentRows().size(), 2u);
}

TEST_F(SendThreadTest, AcceptedMessageThatSentItemsCannotTakeStaysQueuedAndMovesLater) {
    Queue(200051, "Kept", {{"447700900001", {}}});
    // Closing the file lets the service accept the message while the move that follows fails.
    ASSERT_TRUE(sent.Close());  // Sent Items cannot store anything
    RunSend();

    ASSERT_EQ(Sends().size(), 1u);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventInternalError);
    EXPECT_EQ(events[0].type, "Sent Items");
    EXPECT_TRUE(Has(events[0].description, "200051")) << events[0].description;
    const COutboxRow kept = QueuedRow(200051);  // still queued (and listed)
    // Flag 1 with reply code 0 is the mark for "accepted, not yet filed". Later runs rely on it to
    // move the row without posting it, so losing it would send the text twice.
    EXPECT_EQ(kept.sentFlag, 1);
    EXPECT_EQ(kept.serviceReplyCode, 0);
    EXPECT_EQ(notices.Count("outbox-row-sent"), 0);

    // The next run moves it without sending it again.
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    notices.log.clear();
    RunSend();
    EXPECT_EQ(Sends().size(), 1u);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    ASSERT_EQ(SentRows().size(), 1u);
    EXPECT_EQ(SentRows()[0].messageId, 200051);
    // No "send" or "activity" notice appears, which shows that the second run did nothing but the
    // move.
    EXPECT_EQ(notices.log, (std::vector<std::string>{"outbox-row-sent 200051", "outbox-changed"}));
}

TEST_F(SendThreadTest, AcceptedMessageThatSentItemsLacksIsMovedByARunAfterARestart) {
    Queue(200052, "Kept over a restart", {{"447700900001", {}}});
    ASSERT_TRUE(sent.Close());
    RunSend();
    ASSERT_EQ(Sends().size(), 1u);

    // The profile is opened again: Outbox first, then Sent Items.
    ASSERT_TRUE(outbox.Clear());
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    // Sent Items is still closed when the Outbox opens, and the accepted row does not ask for a
    // run. The compaction test opens Sent Items first and finds the flag at 1.
    EXPECT_EQ(outbox.IsSendPending(), 0);
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));

    // A later run moves it to Sent Items without sending it again.
    notices.log.clear();
    RunSend();
    EXPECT_EQ(Sends().size(), 1u);
    ASSERT_EQ(SentRows().size(), 1u);
    EXPECT_EQ(SentRows()[0].messageId, 200052);
    EXPECT_EQ(SentRows()[0].serviceReplyCode, 0);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"outbox-row-sent 200052", "outbox-changed"}));

    // Once filed it is not queued again at the next opening.
    ASSERT_TRUE(outbox.Clear());
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
    RunSend();
    // A second copy in Sent Items would show here as two rows.
    EXPECT_EQ(SentRows().size(), 1u);
}

TEST_F(SendThreadTest, OutboxCompactionKeepsAnAcceptedMessageUntilSentItemsHasIt) {
    Queue(200053, "Not filed yet", {{"447700900001", {}}});
    ASSERT_TRUE(sent.Close());
    RunSend();
    ASSERT_TRUE(outbox.Clear());
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    // Reads the ids from the file and not from the queue, since compaction is about what stays on
    // disk. The lock is held for the whole walk because ReadNextRow continues from where the
    // previous read stopped.
    const auto outboxIds = [this] {
        std::vector<std::int32_t> ids;
        auto lock = outbox.Lock();
        COutboxRow row;
        for (bool ok = outbox.GetFile().ReadFirstRow(row); ok; ok = outbox.GetFile().ReadNextRow(row))
            ids.push_back(row.messageId);
        return ids;
    };

    // Sent Items lacks it: the compaction keeps it, and the reopened Outbox queues it
    // (Sent Items is open by then) so that a run can file it.
    ASSERT_TRUE(outbox.Compact(nullptr, nullptr, true));
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    EXPECT_EQ(outboxIds(), std::vector<std::int32_t>{200053});
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
    EXPECT_EQ(outbox.IsSendPending(), 1);
    RunSend();
    EXPECT_EQ(Sends().size(), 1u);
    ASSERT_EQ(SentRows().size(), 1u);

    // Filed now: the next compaction drops it.
    ASSERT_TRUE(outbox.Compact(nullptr, nullptr, true));
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    EXPECT_TRUE(outboxIds().empty());
}

TEST_F(SendThreadTest, UnreadableRecipientFileRaisesALocalFailureAndPostsNothing) {
    // The empty recipient list is what makes the run fail locally.
    Queue(200061, "Nobody", {});
    RunSend();
    EXPECT_TRUE(Sends().empty());
    // "send 2" and the activity notices are missing: the run gives up before a request is made.
    EXPECT_EQ(notices.log, (std::vector<std::string>{"send 1 200061", "send 3 200061"}));
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventInternalError);
    // The local failure uses up an attempt like a failed request does, but the HTTP status stays 0
    // because there was no exchange.
    EXPECT_EQ(QueuedRow(200061).attemptCount, 1);
    EXPECT_EQ(QueuedRow(200061).lastHttpStatus, 0);
}

// --- deletes made while a request is under way --------------------------------------

TEST_F(SendThreadTest, MessageDeletedWhileItsSendFailsStaysDeletedAndIsNotRetried) {
    sim->AddFault(sim::SimFault::StatusCode(500, "down", kSendSms));
    const COutboxRow queued = Queue(200071, "Deleted meanwhile", {{"447700900001", {}}});
    notices.onNotice = [&](const std::string& notice) {
        // This notice marks the request as under way, so the delete falls between the run's
        // reading of the row and its writing of the result.
        if (notice == "activity 1 3") {
            EXPECT_TRUE(outbox.DeleteMessages({200071}));
        }
    };
    RunSend();
    notices.onNotice = nullptr;

    // A copy of the row as it was queued; ReloadRow then replaces its contents with what the file
    // holds now.
    COutboxRow stored = queued;
    {
        auto lock = outbox.Lock();
        ASSERT_TRUE(outbox.GetFile().ReloadRow(stored));
    }
    // The run still holds its older copy of the row. Writing that back whole would undo the
    // delete, so both changes have to be present in the file.
    EXPECT_EQ(stored.deletedFlag, 1);   // the user's delete holds
    EXPECT_EQ(stored.attemptCount, 1);  // and the attempt is recorded
    EXPECT_FALSE(outbox.GetQueue().Contains(200071));
    RunSend();
    // One attempt is below the limit of three, so it is the delete and not the attempt rule that
    // stops a second request.
    EXPECT_EQ(Sends().size(), 1u);
}

TEST_F(SendThreadTest, SentMessageDeletedWhileItsReportIsFetchedStaysDeleted) {
    Queue(200072, "Report", {{"447700900001", {}}});
    RunSend();
    clock.Advance(15);
    notices.onNotice = [&](const std::string& notice) {
        // The same overlap on the polling side: the row is deleted while its report request is
        // running.
        if (notice == "activity 1 2") {
            EXPECT_TRUE(sent.DeleteMessages({200072}));
        }
    };
    RunThread(sent, PollDeliveryStatusThreadRoutine, &sent);
    notices.onNotice = nullptr;

    const auto rows = SentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].deletedFlag, 1);   // the user's delete holds
    EXPECT_EQ(rows[0].httpStatus, 200);  // and the report is recorded
    EXPECT_FALSE(sent.GetIndex().Contains(200072));
}

// --- kinds of message ------------------------------------------------------------

TEST_F(SendThreadTest, PersonalisedMessageIsOneBatchRequestWithAQuotedLinePerRecipient) {
    // The row carries the template and each recipient its finished text. The request must hold the
    // finished texts, never "{name}".
    Queue(200071, "Hi {name}",
          {{"447700900001", u"Hi Anna"}, {"447700900002", u"Hi Bob \"B\""}, {"447700900003", u"Hi Zo\u00eb"}},
          [](COutboxRow& row) { row.batchFlag = 1; });
    RunSend();
    EXPECT_TRUE(Sends().empty());
    const auto batches = sim->RequestsTo(kSendBatch);
    ASSERT_EQ(batches.size(), 1u);
    const std::string& body = batches[0].body;
    const std::string data = body.substr(body.find("batch_data="));
    // Texts are percent-encoded inside quotes, a quote in the text gets a backslash, and line ends
    // stay raw because they separate the records. The letter U+00EB goes as the single byte %eb.
    EXPECT_EQ(data,
              "batch_data=msisdn,message\n"
              "\"447700900001\",\"Hi%20Anna\"\n"
              "\"447700900002\",\"Hi%20Bob%20\\\"B\\\"\"\n"
              "\"447700900003\",\"Hi%20Zo%eb\"\n");
    EXPECT_TRUE(Has(body, "dca=7bit&"));
    ASSERT_EQ(SentRows().size(), 1u);
    EXPECT_EQ(SentRows()[0].recipientCount, 3);
}

TEST_F(SendThreadTest, UnicodeMessageGoesAsHexWithoutConcatenation) {
    const std::u16string text = u"\u041f\u0440\u0438\u0432\u0435\u0442";  // Привет
    Queue(200081, "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", {{"447700900001", {}}},
          [&](COutboxRow& row) {
              // Concatenation is asked for on purpose, with up to three parts; the request below
              // must still say allow_concat_text_sms=0 for Unicode.
              row.unicodeFlag = 1;
              row.SetUnicodeText(text);
              row.allowConcatenation = 1;
              row.maximumPartCount = 3;
          });
    RunSend();
    const auto sends = Sends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_TRUE(Has(sends[0].body, "strict_sender_validation=0&dca=16bit&allow_concat_text_sms=0&"))
        << sends[0].body;
    // Each character becomes four hex digits of its UTF-16 value: U+041F is 041f, and the six
    // letters make 24 digits.
    EXPECT_TRUE(Has(sends[0].body, "message=041f04400438043204350442&"));
    ASSERT_EQ(sim->Account().Batches().size(), 1u);
    EXPECT_EQ(sim->Account().Batches()[0].text, "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
    EXPECT_TRUE(sim->Account().Batches()[0].unicode);
}

TEST_F(SendThreadTest, LongMessageIsSentInPartsWithTheSender) {
    // 200 characters exceed the 160 of a single text. Joined parts carry 153 each, so 153 + 47
    // makes the two parts checked at the end.
    const std::string text(200, 'a');
    Queue(200091, text, {{"447700900001", {}}}, [](COutboxRow& row) {
        row.allowConcatenation = 1;
        row.maximumPartCount = 3;
        row.senderId = "Acme";
    });
    RunSend();
    const auto sends = Sends();
    ASSERT_EQ(sends.size(), 1u);
    // Setting a sender turns strict_sender_validation to 1 and repliable to 0; the Unicode test,
    // which sets no sender, expects validation 0.
    EXPECT_TRUE(
        Has(sends[0].body, "strict_sender_validation=1&allow_concat_text_sms=1&concat_text_sms_max_parts=3&"))
        << sends[0].body;
    EXPECT_TRUE(Has(sends[0].body, "repliable=0&sender=Acme&"));
    ASSERT_EQ(sim->Account().Batches().size(), 1u);
    EXPECT_EQ(sim->Account().Batches()[0].parts, 2);
}

TEST_F(SendThreadTest, UnicodeLongAndPersonalisedMessagesKeepTheirOptionsOverARestart) {
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(4);
    // As a compose window queues them: the Unicode text in msg_<id>.wc, the options on the row.
    const std::u16string unicodeText = u"\u041f\u0440\u0438\u0432\u0435\u0442";  // Привет
    // The side file is written before the row that points to it is queued. This row gets flags
    // alone, without the SetUnicodeText call of the Unicode test.
    ASSERT_TRUE(CWideCharacterStorageFile::WriteText(
        Messages(), MakeUnicodeTextFileName(MakeMessageBaseName(200111)), unicodeText));
    Queue(200111, "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", {{"447700900001", {}}},
          [](COutboxRow& row) {
              row.sideFileFlag = 1;
              row.unicodeFlag = 1;
          });
    Queue(200112, std::string(200, 'a'), {{"447700900002", {}}}, [](COutboxRow& row) {
        row.allowConcatenation = 1;
        row.maximumPartCount = 4;
    });
    Queue(200113, "Hi {name}", {{"447700900003", u"Hi Anna"}, {"447700900004", u"Hi \u674e"}},
          [](COutboxRow& row) {
              row.batchFlag = 1;
              row.unicodeFlag = 1;
          });

    // The program ends before the send run; the profile is opened again.
    ASSERT_TRUE(outbox.Clear());
    ASSERT_TRUE(sent.Clear());
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    // Unsent rows ask for a run as soon as the Outbox opens, even though Sent Items is not open at
    // that moment.
    EXPECT_EQ(outbox.IsSendPending(), 1);
    EXPECT_EQ(QueuedRow(200111).unicodeFlag, 1);
    EXPECT_EQ(QueuedRow(200112).allowConcatenation, 1);
    EXPECT_EQ(QueuedRow(200112).maximumPartCount, 4);
    EXPECT_EQ(QueuedRow(200113).unicodeFlag, 1);

    RunSend();
    const auto sends = Sends();
    // Two requests here and one batch request below account for the three messages.
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_TRUE(Has(sends[0].body, "dca=16bit&"));
    EXPECT_TRUE(Has(sends[0].body, "message=041f04400438043204350442&")) << sends[0].body;
    EXPECT_TRUE(Has(sends[1].body, "allow_concat_text_sms=1&concat_text_sms_max_parts=4&")) << sends[1].body;
    // The Unicode message sent just before must not leave its coding behind on the next request.
    EXPECT_FALSE(Has(sends[1].body, "dca=16bit"));
    const auto batches = sim->RequestsTo(kSendBatch);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(Has(batches[0].body, "dca=16bit")) << batches[0].body;
    ASSERT_EQ(sim->Account().Batches().size(), 3u);
    EXPECT_TRUE(sim->Account().Batches()[0].unicode);
    EXPECT_EQ(sim->Account().Batches()[1].parts, 2);
    // Sent Items keeps the options: the delivery reports of the parts are merged.
    ASSERT_EQ(SentRows().size(), 3u);
    // Index 1 is the long message, as the rows are filed in the order in which they were queued.
    EXPECT_EQ(SentRows()[1].allowConcatenation, 1);
    EXPECT_EQ(SentRows()[1].maximumPartCount, 4);
}

TEST_F(SendThreadTest, ScheduledMessageCarriesItsTimeAndIsCheckedAfterIt) {
    const std::int64_t when = kNow + 7200;
    Queue(200101, "Later", {{"447700900001", {}}}, [&](COutboxRow& row) {
        row.scheduledFlag = 1;
        row.scheduledTime = when;
    });
    RunSend();
    const auto sends = Sends();
    ASSERT_EQ(sends.size(), 1u);
    // The time is sent as text: 17:06:40 is kNow plus two hours, which puts kNow at 15:06:40 on
    // the same day.
    EXPECT_TRUE(Has(sends[0].body, "&send_time=2025-06-15 17:06:40&")) << sends[0].body;
    ASSERT_EQ(SentRows().size(), 1u);
    EXPECT_EQ(SentRows()[0].scheduledFlag, 1);
    // One recipient gives the 15 s minimum, counted from the scheduled time and not from the
    // moment of sending.
    EXPECT_EQ(SentRows()[0].nextStatusCheckTime, when + 15);
}

// --- resend ----------------------------------------------------------------------

TEST_F(SendThreadTest, ResendWithFreshTimeStampsSendsRowsLeftFromAnEarlierRun) {
    // Two things hold this row back: it is an hour old and has used its three attempts. A resend
    // has to lift both.
    Queue(200111, "Left over", {{"447700900001", {}}}, [this](COutboxRow& row) {
        row.timeStamp = clock.Now() - 3600;
        row.attemptCount = 3;
    });
    // Without fresh time stamps the row is only reported as expired.
    EXPECT_EQ(ResetQueuedRowsForResend(outbox, false), 1);
    RunSend();
    EXPECT_TRUE(Sends().empty());
    EXPECT_EQ(notices.Count("send 4"), 1);

    EXPECT_EQ(ResetQueuedRowsForResend(outbox, true), 1);
    EXPECT_EQ(QueuedRow(200111).timeStamp, kNow);
    RunSend();
    EXPECT_EQ(Sends().size(), 1u);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
}

TEST_F(SendThreadTest, ResendLeavesAMessageTheServiceAlreadyHasAlone) {
    Queue(200112, "Accepted", {{"447700900001", {}}});
    ASSERT_TRUE(sent.Close());
    RunSend();  // accepted, but not moved
    // The row is accepted but unfiled, with flag 1 and code 0. Resetting it would post the same
    // message again.
    EXPECT_EQ(ResetQueuedRowsForResend(outbox, true), 0);
    EXPECT_EQ(QueuedRow(200112).sentFlag, 1);
}

// --- rich-message batches ------------------------------------------------------------

class FakeRichClient : public IRichMessageClient {
public:
    RichBatchResult result = RichBatchResult::kSaved;
    std::string error = "rich service down";
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    RichMessageAccount account;

    bool GetResponseRecords(const RichMessageAccount&, int, int, std::vector<std::string>&) override {
        return false;
    }
    RichBatchResult SaveBatchData(const RichMessageAccount& a, const std::string& path,
                                  const std::string& text, std::string& errorText) override {
        account = a;
        paths.push_back(path);
        texts.push_back(text);
        // The error text is filled in for kFailed alone, so a caller may read it only after that
        // result.
        if (result == RichBatchResult::kFailed) errorText = error;
        return result;
    }
};

TEST_F(SendThreadTest, BatchWithALinkIsRegisteredWithTheRichMessageService) {
    // The environment keeps a plain pointer to this object, so it has to outlive every run that
    // uses it.
    FakeRichClient rich;
    environment.richMessages = &rich;
    InstallEnvironment();
    // The link is built from the program's own prefix list, so the test follows if the prefix
    // changes.
    const std::string link = GetLinkPrefixes().richClickLink + "abc";
    // Widens one char at a time, which is correct for ASCII text such as this link.
    const std::u16string wideLink(link.begin(), link.end());
    Queue(200121, "See", {{"447700900001", u"See " + wideLink}}, [](COutboxRow& row) { row.batchFlag = 1; });
    Queue(200122, "Plain", {{"447700900001", u"No link"}}, [](COutboxRow& row) { row.batchFlag = 1; });
    RunSend();
    ASSERT_EQ(rich.paths.size(), 1u);  // only the batch with a link
    EXPECT_EQ(rich.paths[0], Messages() + "/msg_200121.rm5418");
    // A find result of 0 means "starts with": the registered text is the batch data itself, header
    // line included.
    EXPECT_EQ(rich.texts[0].rfind("batch_data=msisdn,message\n", 0), 0u);
    EXPECT_EQ(rich.account.userName, sim->Options().user);
    EXPECT_TRUE(Events().empty());

    rich.result = RichBatchResult::kFailed;
    Queue(200123, "See", {{"447700900001", u"See " + wideLink}}, [](COutboxRow& row) { row.batchFlag = 1; });
    RunSend();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventNetworkError);
    EXPECT_EQ(events[0].type, "Lumi-card batch was not saved");
    EXPECT_EQ(events[0].description, "rich service down");
    EXPECT_TRUE(schedule.IsFinished());
    // Two rows come from the first run and one from the failed registration. The text had already
    // been accepted, so the failure raises an event and ends the schedule but does not hold the
    // message back.
    EXPECT_EQ(SentRows().size(), 3u);  // the message stays in Sent Items
}

}  // namespace
}  // namespace missivant
