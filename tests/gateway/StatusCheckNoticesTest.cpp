#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gateway/StatusCheckNotices.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/TransferFixture.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "platform/Dispatcher.h"

namespace missivant {
namespace {

// The check's notices gathered on the "worker" (here the test thread itself, which
// also drains the UI queue afterwards, so nothing runs before the test lets it).
class StatusCheckNoticesTest : public ::testing::Test {
protected:
    StatusCheckNoticesTest() {
        ui.AdoptCurrentThread();
        environment.notices = &notices;
    }
    CTransferReporter Reporter(int intervalMs) {
        environment.statusNoticeMs = intervalMs;
        return CTransferReporter(environment);
    }

    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::RecordingNotices notices;
    CTransferEnvironment environment;
};

TEST_F(StatusCheckNoticesTest, ManyMessagesReachTheWindowsInABoundedNumberOfTasksWithTheirFinalStates) {
    constexpr int kMessages = 1000;
    int tasks = 0;
    {
        CStatusCheckNotices check(Reporter(3'600'000), kMessages);
        for (int id = 1; id <= kMessages; ++id) {
            check.Status(2, id);  // fetching
            check.Asking();
            check.Result(10 + id % 3, id);
        }
        EXPECT_EQ(check.PostedTasks(), 1);  // the first request shows the busy state at once
        check.Finish();
        tasks = check.PostedTasks();
    }
    EXPECT_EQ(tasks, 2);
    EXPECT_EQ(ui.RunPending(), 2);  // 3,000 worker notices, two UI tasks
    EXPECT_EQ(notices.wrongThread, 0);

    // First task: the first message fetching, the busy state and the progress.
    ASSERT_GE(notices.log.size(), 3u);
    EXPECT_EQ(notices.log[0], "sent-status 2 1");
    EXPECT_EQ(notices.log[1], "activity 1 2");
    EXPECT_EQ(notices.log[2], "status-progress 1 1000");
    // Then each message once with its final state, each result once, the idle state last.
    EXPECT_EQ(notices.Count("sent-status "), kMessages + 1);
    EXPECT_EQ(notices.Count("sent-result "), kMessages);
    for (int id = 1; id <= kMessages; id += 111) {
        const std::string state = std::to_string(10 + id % 3) + " " + std::to_string(id);
        EXPECT_EQ(std::count(notices.log.begin(), notices.log.end(), "sent-status " + state), 1) << id;
        EXPECT_EQ(std::count(notices.log.begin(), notices.log.end(), "sent-result " + state), 1) << id;
    }
    EXPECT_EQ(notices.log.back(), "activity 0 0");
    EXPECT_EQ(notices.Count("activity "), 2);
}

TEST_F(StatusCheckNoticesTest, ACheckThatAsksForNothingTellsOnlyItsStatesAtTheEnd) {
    {
        CStatusCheckNotices check(Reporter(0), 0);
        check.Status(1, 7);
        check.Status(1, 8);
        check.Status(1, 7);
        EXPECT_EQ(check.PostedTasks(), 0);
    }  // the end of the check posts what is left
    EXPECT_EQ(ui.RunPending(), 1);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"sent-status 1 7", "sent-status 1 8"}));
}

TEST_F(StatusCheckNoticesTest, NothingIsPostedWithoutWindowsOrAfterTheWindowsWereUninstalled) {
    environment.notices = nullptr;
    {
        CStatusCheckNotices check(Reporter(0), 1);
        check.Asking();
        check.Result(5, 1);
    }
    EXPECT_EQ(ui.RunPending(), 0);

    // Posted while the windows were installed, run after they went: not told.
    environment.notices = &notices;
    environment.statusNoticeMs = 3'600'000;
    ScopedTransferEnvironment installed(environment);
    {
        CStatusCheckNotices check(CTransferReporter(), 1);
        check.Asking();
        check.Result(5, 1);
    }
    SetTransferEnvironment(CTransferEnvironment());
    EXPECT_EQ(ui.RunPending(), 2);
    EXPECT_TRUE(notices.log.empty());
}

}  // namespace
}  // namespace missivant
