// The receive thread against the service simulator: inbox paging from the last
// id, the ends of paging (last page, failures, broken pages, rows that cannot be
// stored), the rich-page answers through the rich-message interface, and the
// day's follow-ups (sender ids, update check, version registration, credits).
#include <gtest/gtest.h>

#include "gateway/FakeBoxViews.h"
#include "gateway/ReceiveThread.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SenderIDManager.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "gateway/UpdateServices.h"
#include "res/StringTable.h"

namespace missivant {
namespace {

// Runs the receive thread to completion against the simulator and then inspects what it left
// behind: requests sent, inbox rows, stored last ids, events and view notices. A run pages the
// inbox, asks for rich-page answers and then does the follow-ups, and the fixtures build on one
// another in that order. Progress between runs lives in the settings file, so tests set the last
// ids before starting a run. Tests that replace a service change the environment and call
// InstallEnvironment before the run.
constexpr char kInbox[] = "/eapi/reception/get_inbox/1/1.1";
constexpr char kCredits[] = "/eapi/user/get_credits/1/1.1";

class ReceiveThreadTest : public test::TransferTest {
protected:
    sim::SimOptions MakeSimOptions() override {
        auto options = TransferTest::MakeSimOptions();
        // A small page lets a handful of messages span several requests; the expected ids in the
        // tests below depend on the value 3.
        options.inboxPageSize = 3;
        return options;
    }

    void RunReceive() { RunThread(inbox, ReceiveInboxThreadRoutine, &inbox); }

    // Adds messages 1..n to the account's inbox; message 1 counts as received already.
    void FillInbox(int messages) {
        for (int i = 1; i <= messages; ++i) {
            sim::InboxMessage m;
            m.sender = "4477009" + std::to_string(10000 + i);
            m.text = "Reply " + std::to_string(i);
            m.time = "2025-06-15 10:00:00";
            m.receiver = "447700900999";
            sim->Account().AddInboxMessage(m);
        }
        GetSettingsFile().SetLastInboxMessageID(1);
    }

    // Takes the text after the last '=' of each form body, which relies on the last id being the
    // final field. A body with no '=' would come back whole, because npos + 1 is 0.
    std::vector<std::string> AskedFrom() const {
        std::vector<std::string> from;
        for (const auto& r : sim->RequestsTo(kInbox)) from.push_back(r.body.substr(r.body.rfind('=') + 1));
        return from;
    }
};

TEST_F(ReceiveThreadTest, PagesStoreEveryMessageAndAdvanceTheLastId) {
    FillInbox(8);  // seven new messages: pages of 3, 3 and 1, then an empty page
    RunReceive();

    // From id 1 come 2 to 4, from 4 come 5 to 7, from 7 comes 8 alone, and from 8 nothing. The
    // short third page does not end paging; only the empty one does.
    EXPECT_EQ(AskedFrom(), (std::vector<std::string>{"1", "4", "7", "8"}));
    const auto rows = InboxRows();
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].messageId, static_cast<std::int32_t>(i + 2));
        EXPECT_EQ(rows[i].messageText, "Reply " + std::to_string(i + 2));
    }
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 8);
    EXPECT_EQ(inbox.GetNewMessageCount(), 7);
    EXPECT_TRUE(inbox.IsRetrievalDone());
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(schedule.IsFinished());
    // Each of the four page requests, the empty one included, switches the activity display on and
    // off again.
    EXPECT_EQ(notices.Count("activity 1 1"), 4);
    EXPECT_EQ(notices.Count("activity 0 0"), 4);
    EXPECT_EQ(notices.wrongThread, 0);
    EXPECT_EQ(sim->RequestsTo(kCredits).size(), 1u);  // the credit check ends the run
}

TEST_F(ReceiveThreadTest, NewAccountAsksFromTheStartIdOfItsHost) {
    // A stored id of 0 means nothing was received yet, so the request carries a start id chosen by
    // host instead of 0.
    GetSettingsFile().SetLastInboxMessageID(0);
    RunReceive();
    EXPECT_EQ(AskedFrom(), std::vector<std::string>{"45637656"});

    CInternetSettings settings;
    EXPECT_EQ(InboxStartId(settings), kInboxStartId);
    // The host for code 27 and the site 7 host take the regional start id, while the host for 44
    // shares the default one.
    settings.host = GetServiceContext().GetRegionalHost(27);
    EXPECT_EQ(InboxStartId(settings), kRegionalInboxStartId);
    settings.host = GetServiceContext().GetRegionalHost(44);
    EXPECT_EQ(InboxStartId(settings), kInboxStartId);
    settings.host = std::string(res::BuiltinString(res::IDS_SERVICE_HOST_SITE7));
    EXPECT_EQ(InboxStartId(settings), kRegionalInboxStartId);
}

// One malformed reply and the number of events it should raise. The name becomes part of the test
// name, so it may hold only letters, digits and underscores.
struct BrokenPage {
    const char* name;
    const char* reply;
    int events;  // raised by the page
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BrokenPageTest : public ReceiveThreadTest, public ::testing::WithParamInterface<BrokenPage> {};

TEST_P(BrokenPageTest, EndsPagingAfterOneRequest) {
    FillInbox(8);
    sim->AddFault(sim::SimFault::RawReply(GetParam().reply, kInbox));
    RunReceive();
    EXPECT_EQ(sim->RequestsTo(kInbox).size(), 1u);  // never asked again for the same page
    // The stored id stays at 1, so the next run asks for the same messages again and none is lost
    // to the broken page.
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 1);
    EXPECT_TRUE(InboxRows().empty());
    const auto events = Events();
    ASSERT_EQ(static_cast<int>(events.size()), GetParam().events);
    if (!events.empty()) {
        EXPECT_EQ(events[0].kind, kEventServiceError);
        EXPECT_EQ(events[0].code, 0);
        EXPECT_EQ(events[0].type, "Inbox");
        EXPECT_EQ(events[0].description, "Return data could not be processed.");
        EXPECT_TRUE(schedule.IsFinished());
    }
}

// A header without a count or without its line end makes the whole page unusable and raises the
// event. Once the header is readable, bad rows end paging quietly. In the last case the row looks
// complete, but without a line feed it is not stored.
INSTANTIATE_TEST_SUITE_P(Pages, BrokenPageTest,
                         ::testing::Values(BrokenPage{"NoHeaderCount", "0|records to follow\n", 1},
                                           BrokenPage{"NoLineEnd", "0|records to follow|3", 1},
                                           BrokenPage{"LinesThatDoNotParse",
                                                      "0|records to follow|3\ngarbage\nmore garbage\n", 0},
                                           BrokenPage{"LastLineWithoutLineFeed",
                                                      "0|records to follow|1\n2|4477|hi|2025-06-15 "
                                                      "10:00:00|44|0|7bit",
                                                      0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReceiveThreadTest, ServiceErrorRaisesOneEventYetAnswersAndCreditsStillRun) {
    struct CountingRich : IRichMessageClient {
        int calls = 0;
        // Returning false ends the answers after one call, so a count of 1 shows that the inbox
        // error did not stop the run before this step.
        bool GetResponseRecords(const RichMessageAccount&, int, int, std::vector<std::string>&) override {
            ++calls;
            return false;
        }
        RichBatchResult SaveBatchData(const RichMessageAccount&, const std::string&, const std::string&,
                                      std::string&) override {
            return RichBatchResult::kNoBatchRecord;
        }
    } rich;
    environment.richMessages = &rich;
    InstallEnvironment();
    GetSettingsFile().SetPassword("wrong-password");
    FillInbox(4);
    RunReceive();

    EXPECT_EQ(sim->RequestsTo(kInbox).size(), 1u);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventServiceError);
    EXPECT_EQ(events[0].code, 23);
    EXPECT_EQ(events[0].type, "Inbox");
    EXPECT_TRUE(schedule.IsFinished());
    EXPECT_EQ(rich.calls, 1);
    EXPECT_EQ(sim->RequestsTo(kCredits).size(), 1u);
}

TEST_F(ReceiveThreadTest, NetworkFailureRaisesANetworkEvent) {
    environment.connectionSettings = [this] {
        CInternetSettings s = Connection();
        // The settings are built on demand from the fixture's connection, with only the service
        // port redirected, so the connection fails before any HTTP exchange.
        s.portMap[5567] = 1;  // nothing listens there
        return s;
    };
    InstallEnvironment();
    RunReceive();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventNetworkError);
    EXPECT_EQ(events[0].code, 12029);
    // The Part's sentence, then what failed in words: libcurl's error and the server.
    const std::string& description = events[0].description;
    // rfind with position 0 can only match at the start, which makes this a prefix test. The
    // number stays in the event's code field and must not appear in the text.
    EXPECT_EQ(description.rfind("An error was returned from the Network. See below for a suggested solution. ",
                                0),
              0u)
        << description;
    EXPECT_NE(description.find("127.0.0.1"), std::string::npos) << description;
    EXPECT_EQ(description.find("12029"), std::string::npos) << description;
    EXPECT_TRUE(schedule.IsFinished());
}

// Closes the inbox file on the UI thread once `after` rows have reached the Inbox
// list, so that the next page cannot be stored. (A page reaches the file in one
// write before its rows are listed.)
class ClosingViews : public test::FakeBoxViews {
public:
    CInboxManager* inbox = nullptr;
    int after = 0;
    int InsertInboxListRow(const CInboxRow& row) override {
        const int index = FakeBoxViews::InsertInboxListRow(row);
        // The base class lists the row first, so the row that triggers the close is still shown.
        // The counter goes on below zero afterwards, so the file is closed once; a start value of
        // 0 would never close it.
        if (--after == 0) inbox->Close();
        return index;
    }
};

TEST_F(ReceiveThreadTest, FirstRowThatCannotBeStoredStopsWithoutSkippingIt) {
    ClosingViews views;
    views.ExistAndLoad({kViewInbox});
    views.inbox = &inbox;
    views.after = 3;  // the first page of three
    inbox.SetViews(&views);
    FillInbox(8);
    RunReceive();
    // The views object is local while the inbox belongs to the fixture, so it is detached before
    // it goes out of scope.
    inbox.SetViews(nullptr);

    EXPECT_EQ(sim->RequestsTo(kInbox).size(), 2u);
    // Rows 2 to 4 were stored before the file closed. The second page, asked from 4, fails at row
    // 5, and the last id stays at the last row that was really stored.
    EXPECT_EQ(GetSettingsFile().GetLastInboxMessageID(), 4);  // the fifth message comes again next time
    EXPECT_EQ(inbox.GetNewMessageCount(), 3);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventInternalError);
    EXPECT_EQ(events[0].type, "Inbox");
    EXPECT_TRUE(schedule.IsFinished());
}

// --- rich-page answers ---------------------------------------------------------------

class AnswerPages : public IRichMessageClient {
public:
    // Call number n receives pages[n - 1]; once the pages run out, the call fails. The id is
    // recorded before that check, so failed calls appear in askedFrom too.
    std::vector<std::vector<std::string>> pages;
    std::vector<int> askedFrom;
    bool GetResponseRecords(const RichMessageAccount&, int previousId, int maxRecords,
                            std::vector<std::string>& records) override {
        EXPECT_EQ(maxRecords, 24);
        askedFrom.push_back(previousId);
        if (askedFrom.size() > pages.size()) return false;
        records = pages[askedFrom.size() - 1];
        return true;
    }
    RichBatchResult SaveBatchData(const RichMessageAccount&, const std::string&, const std::string&,
                                  std::string&) override {
        return RichBatchResult::kNoBatchRecord;
    }
};

// Builds one record in the tagged form the thread parses. Id 501 gives the number 447700920501 and
// the text "Yes 501".
std::string Answer(int id) {
    return "<id>" + std::to_string(id) + "</id><msd>4477009" + std::to_string(20000 + id) +
           "</msd><dt>2025-06-15 09:30:00</dt><msg>Yes " + std::to_string(id) + "</msg>";
}

std::vector<std::string> AnswerRange(int first, int count) {
    std::vector<std::string> page;
    for (int i = 0; i < count; ++i) page.push_back(Answer(first + i));
    return page;
}

class AnswersTest : public ReceiveThreadTest {
protected:
    void SetUp() override {
        ReceiveThreadTest::SetUp();
        environment.richMessages = &answers;
        InstallEnvironment();
        GetSettingsFile().SetLastResponseID(500);
        // The inbox holds no messages in these tests, so every stored row comes from the answers.
        GetSettingsFile().SetLastInboxMessageID(1);
    }
    AnswerPages answers;
};

TEST_F(AnswersTest, FullPageAsksForTheNextFromItsLastId) {
    // The first page holds 501 to 524, the full 24 records, so another is requested from 524. The
    // second holds 23, up to 547, and being short it ends the answers without a further call,
    // unlike inbox paging.
    answers.pages = {AnswerRange(501, 24), AnswerRange(525, 23)};
    RunReceive();
    EXPECT_EQ(answers.askedFrom, (std::vector<int>{500, 524}));
    EXPECT_EQ(GetSettingsFile().GetLastResponseID(), 547);
    EXPECT_EQ(InboxRows().size(), 47u);
    EXPECT_EQ(inbox.GetNewMessageCount(), 47);
    const auto rows = InboxRows();
    EXPECT_EQ(rows[0].messageText, "Yes 501");
    EXPECT_EQ(rows[0].senderNumber, "447700920501");
    EXPECT_EQ(rows[0].timeStamp, 1'749'979'800);  // 2025-06-15 09:30:00 UTC
}

TEST_F(AnswersTest, RecordWithoutAnIdEndsTheAnswers) {
    // The page becomes 501, an empty record, 502, a record without an id, and 503. Processing
    // stops at the missing id, so 503 is not stored and the last id remains 502.
    auto page = AnswerRange(501, 2);
    page.insert(page.begin() + 1, "");  // an empty record is skipped
    page.push_back("<msd>447700900000</msd><msg>no id</msg>");
    page.push_back(Answer(503));
    answers.pages = {page};
    RunReceive();
    EXPECT_EQ(GetSettingsFile().GetLastResponseID(), 502);
    EXPECT_EQ(InboxRows().size(), 2u);
    EXPECT_EQ(answers.askedFrom.size(), 1u);
}

// No pages are set, so the first call already fails. The last id stays put and, unlike an inbox
// failure, no event is raised.
TEST_F(AnswersTest, FailedCallStoresNothing) {
    RunReceive();
    EXPECT_EQ(answers.askedFrom, std::vector<int>{500});
    EXPECT_EQ(GetSettingsFile().GetLastResponseID(), 500);
    EXPECT_TRUE(Events().empty());
}

// --- the day's follow-ups -----------------------------------------------------------

class FakeUpdates : public IUpdateServices {
public:
    // busy is set by the test to simulate a check in progress; the other two fields record what
    // the thread asked for.
    bool busy = false;
    int checks = 0;
    std::vector<int> reports;
    bool IsUpdateCheckBusy() override { return busy; }
    void CheckForUpdates(bool silent) override {
        EXPECT_TRUE(silent);
        ++checks;
    }
    void ReportVersionStatus(int code) override { reports.push_back(code); }
};

class FollowUpTest : public ReceiveThreadTest {
protected:
    void SetUp() override {
        ReceiveThreadTest::SetUp();
        senderIds.SetDataFolder(profile.path().string());
        environment.senderIds = &senderIds;
        environment.updates = &updates;
        InstallEnvironment();
        GetSettingsFile().SetLastInboxMessageID(1);
        sim->Account().SetSenderIds({"Acme"});
    }
    void TearDown() override {
        // The fetch has its own thread, so it is joined before the base class takes down what it
        // may still be using, even when a test ended early.
        senderIds.JoinThread();
        ReceiveThreadTest::TearDown();
    }
    // The receive run can finish while the sender id fetch is still going. The UI loop is pumped
    // until the fetch reports its end, for at most 60 seconds, and only then is the thread joined.
    void RunAndWaitForSenderIds() {
        RunReceive();
        ASSERT_TRUE(ui.RunUntil([&] { return !senderIds.IsRunning(); }, 60'000));
        senderIds.JoinThread();
    }
    FakeUpdates updates;
    CSenderIDManager senderIds;
};

TEST_F(FollowUpTest, SenderIdsAreFetchedOnceForOtherDiallingCodes) {
    RunAndWaitForSenderIds();
    EXPECT_EQ(sim->RequestsTo("/xmlrpc/1.0").size(), 1u);
    EXPECT_TRUE(senderIds.IsRetrieved());
    EXPECT_EQ(senderIds.GetSenderIds(), std::vector<std::string>{"Acme"});
    RunAndWaitForSenderIds();  // retrieved already
    EXPECT_EQ(sim->RequestsTo("/xmlrpc/1.0").size(), 1u);
}

TEST_F(FollowUpTest, NoSenderIdsForDiallingCode27) {
    GetSettingsFile().SetCountryCode("27");
    RunAndWaitForSenderIds();
    EXPECT_TRUE(sim->RequestsTo("/xmlrpc/1.0").empty());
}

TEST_F(FollowUpTest, SenderIdsAreFetchedAgainAfterAReset) {
    RunAndWaitForSenderIds();
    // Reset drops the retrieved state that would suppress the second fetch. The list is changed as
    // well, so the final comparison proves that new data arrived.
    senderIds.Reset(false);
    sim->Account().SetSenderIds({"Acme", "Beta"});
    RunAndWaitForSenderIds();
    EXPECT_EQ(sim->RequestsTo("/xmlrpc/1.0").size(), 2u);
    EXPECT_EQ(senderIds.GetSenderIds(), (std::vector<std::string>{"Acme", "Beta"}));
}

struct VersionCheckCase {
    const char* name;
    // In seconds and zero or negative; -3600 is one hour ago. The checked field is the expected
    // outcome, not an input.
    std::int64_t lastCheck;  // offset from now
    bool busy;
    bool checked;
};

class VersionCheckTest : public FollowUpTest, public ::testing::WithParamInterface<VersionCheckCase> {};

TEST_P(VersionCheckTest, RunsOncePerCalendarDay) {
    const auto& c = GetParam();
    updates.busy = c.busy;
    GetSettingsFile().SetLastVersionCheck(kNow + c.lastCheck);
    RunAndWaitForSenderIds();
    EXPECT_EQ(updates.checks, c.checked ? 1 : 0);
    // A busy updater still moves the stored time to now, so that day's check counts as done
    // although none was started. Only a check from earlier the same day leaves the old time in
    // place.
    EXPECT_EQ(GetSettingsFile().GetLastVersionCheck(), c.checked || c.busy ? kNow : kNow + c.lastCheck);
}

INSTANTIATE_TEST_SUITE_P(Days, VersionCheckTest,
                         ::testing::Values(VersionCheckCase{"EarlierToday", -3600, false, false},
                                           VersionCheckCase{"Yesterday", -86400, false, true},
                                           // The same day of the previous month is another day.
                                           VersionCheckCase{"SameDayLastMonth", -31 * 86400, false, true},
                                           VersionCheckCase{"YesterdayButBusy", -86400, true, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FollowUpTest, VersionIsRegisteredOnce) {
    // Marks today's update check as done, so this test exercises the registration alone.
    GetSettingsFile().SetLastVersionCheck(kNow);
    RunAndWaitForSenderIds();
    EXPECT_EQ(updates.reports, std::vector<int>{17});
    // The stored value is what keeps the second run from reporting again: the list of reports
    // still has a single entry afterwards.
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kRegisteredVerHash), 7503);
    RunAndWaitForSenderIds();
    EXPECT_EQ(updates.reports, std::vector<int>{17});
}

TEST(SameLocalDate, ComparesCalendarDates) {
    constexpr std::int64_t march5 = 1'741'132'800;  // 2025-03-05 00:00 UTC
    // 86399 seconds later is the last second of the same day, and one more second starts the next.
    // This holds only where local time equals UTC on that date, since any offset would put
    // midnight inside the range.
    EXPECT_TRUE(IsSameLocalDate(march5, march5 + 86399));
    EXPECT_FALSE(IsSameLocalDate(march5, march5 + 86400));
    EXPECT_FALSE(IsSameLocalDate(march5, march5 + 31 * 86400));  // 5 April
    // Exactly 365 days on is 5 March 2026, so the same day and month in another year must not
    // match.
    EXPECT_FALSE(IsSameLocalDate(march5, march5 + 365 * 86400));
}

}  // namespace
}  // namespace missivant
