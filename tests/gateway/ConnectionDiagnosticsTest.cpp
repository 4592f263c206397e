// The connection diagnostics dialog's logic against a simulator on its own
// ports: the test runs on the dialog's worker and its lines reach the list on
// the UI thread, the buttons are disabled meanwhile, a close in the middle of a
// test is refused or ends the test cleanly, and the details flag is shared by
// every opening.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <tuple>

#include "gateway/ConnectionDiagnostics.h"
#include "gateway/TransferFixture.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "storage/SystemUtils.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

class FakeView : public IDiagnosticsView, public IListBoxLines {
public:
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> lines;
    std::vector<bool> buttons;
    std::vector<std::tuple<bool, int, int>> sizes;
    int ended = 0;
    int wrongThread = 0;
    // Runs after each line (on the UI thread).
    std::function<void(const std::string&)> onLine;

    void AddLine(const std::string& text) override {
        Check();
        lines.push_back(text);
        if (onLine) onLine(text);
    }
    IListBoxLines* GetLines() override { return this; }
    void ClearLines() override {
        Check();
        lines.clear();
    }
    void EnableTestButtons(bool enable) override {
        Check();
        buttons.push_back(enable);
    }
    void ShowDetails(bool shown, int width, int height) override { sizes.emplace_back(shown, width, height); }
    void EndDialog() override { ++ended; }

private:
    void Check() {
        if (std::this_thread::get_id() != uiThread) ++wrongThread;
    }
};

class Online : public IOnlineCheck {
public:
    bool IsOnline() override { return true; }
};

using test::ScriptedBoxes;

class ConnectionDiagnosticsTest : public test::TransferTest {
protected:
    sim::SimOptions MakeSimOptions() override {
        auto options = TransferTest::MakeSimOptions();
        options.listeners = {{443, true, 0}, {80, false, 0}, {7512, false, 0}, {5567, false, 0}};
        options.checkGrammar = false;  // the probes post only the credentials
        return options;
    }
    void SetUp() override {
        TransferTest::SetUp();
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
        diagnostics.SetSettings(Connection());
    }
    void TearDown() override {
        diagnostics.JoinTest();
        SetMessageBoxes(nullptr);
        SetOnlineCheck(nullptr);
        TransferTest::TearDown();
    }
    bool RunUntilEnded() {
        return ui.RunUntil([&] { return !diagnostics.IsTestRunning(); }, 60'000);
    }

    Online online;
    ScriptedBoxes boxes;
    FakeView view;
    CConnectionDiagnostics diagnostics{view};
};

TEST_F(ConnectionDiagnosticsTest, TestNowRunsOnTheWorkerAndReportsOnTheUiThread) {
    GetSettingsFile().SetIdealPortNo(443);
    view.lines = {"old line"};
    ASSERT_TRUE(diagnostics.StartTest());
    EXPECT_TRUE(diagnostics.IsTestRunning());
    EXPECT_FALSE(diagnostics.StartTest());  // one test at a time
    ASSERT_TRUE(RunUntilEnded());
    diagnostics.JoinTest();
    EXPECT_EQ(view.buttons, (std::vector<bool>{false, true}));
    EXPECT_EQ(view.wrongThread, 0);
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.front(), "Checking port 443...");
    EXPECT_EQ(view.lines.back(), "Connectivity test passed successfully");
    EXPECT_EQ(diagnostics.GetPassed(), 1);
    EXPECT_EQ(view.ended, 0);

    // A second run starts again from an empty list.
    ASSERT_TRUE(diagnostics.StartTest());
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(view.lines.front(), "Checking port 443...");
}

TEST_F(ConnectionDiagnosticsTest, CloseWithoutATestClosesWithoutAQuestion) {
    EXPECT_EQ(diagnostics.OnCloseRequest(), CConnectionDiagnostics::CloseAnswer::Close);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(ConnectionDiagnosticsTest, CloseDuringATestAnsweredNoIsIgnored) {
    GetSettingsFile().SetIdealPortNo(443);
    std::optional<CConnectionDiagnostics::CloseAnswer> answer;
    view.onLine = [&](const std::string& line) {
        if (line == "Checking port 443..." && !answer) answer = diagnostics.OnCloseRequest();
    };
    ASSERT_TRUE(diagnostics.StartTest());
    ASSERT_TRUE(RunUntilEnded());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, CConnectionDiagnostics::CloseAnswer::Ignore);
    EXPECT_EQ(boxes.asked,
              std::vector<std::string>{
                  "Missivant is still busy with the communications test.\n\nWould you like to end the "
                  "test now?"});
    EXPECT_EQ(view.lines.back(), "Connectivity test passed successfully");  // the test went on
    EXPECT_EQ(view.ended, 0);
}

TEST_F(ConnectionDiagnosticsTest, CloseDuringATestAnsweredYesStopsItAndThenCloses) {
    // The secure port holds its answer: the user ends the test while it waits.
    sim->AddFault(sim::SimFault::SlowReply(30'000));
    GetSettingsFile().SetIdealPortNo(0);
    boxes.answers = {BoxAnswer::Yes};
    std::optional<CConnectionDiagnostics::CloseAnswer> answer;
    view.onLine = [&](const std::string& line) {
        if (line == "Checking port 443..." && !answer) answer = diagnostics.OnCloseRequest();
    };
    ASSERT_TRUE(diagnostics.StartTest());
    ASSERT_TRUE(RunUntilEnded());
    sim->ClearFaults();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, CConnectionDiagnostics::CloseAnswer::AfterTest);
    EXPECT_EQ(view.ended, 1);
    // It stopped at its next step: no further probe, no outcome, nothing stored.
    EXPECT_EQ(view.lines, (std::vector<std::string>{"Checking port 443...", "Port 443 is not accessible."}));
    EXPECT_EQ(diagnostics.GetPassed(), -1);
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 0);
    EXPECT_TRUE(notices.log.empty());
    EXPECT_EQ(boxes.asked.size(), 1u);
}

TEST_F(ConnectionDiagnosticsTest, DestroyingTheDialogMidTestStopsAndJoins) {
    sim->AddFault(sim::SimFault::SlowReply(30'000));
    GetSettingsFile().SetIdealPortNo(0);
    bool started = false;
    {
        FakeView other;
        CConnectionDiagnostics running(other);
        running.SetSettings(Connection());
        other.onLine = [&](const std::string&) { started = true; };
        ASSERT_TRUE(running.StartTest());
        ASSERT_TRUE(ui.RunUntil([&] { return started; }, 60'000));
    }  // stops the test and joins its thread
    sim->ClearFaults();
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 0);
}

TEST(ConnectionDiagnosticsDetails, TheFlagTogglesTheSizeAndOutlivesTheDialog) {
    CConnectionDiagnostics::SetDetailsHidden(false);
    FakeView view;
    {
        CConnectionDiagnostics first(view);
        first.ApplyDetailsFlag();
        first.ToggleDetails();
        EXPECT_TRUE(CConnectionDiagnostics::IsDetailsHidden());
        first.ToggleDetails();
        first.ToggleDetails();
    }
    EXPECT_EQ(view.sizes, (std::vector<std::tuple<bool, int, int>>{
                              {true, 400, 250}, {false, 400, 125}, {true, 400, 250}, {false, 400, 125}}));
    // The next opening finds the flag set: it opens without the list, and the first
    // click shows the list again.
    view.sizes.clear();
    CConnectionDiagnostics second(view);
    second.ApplyDetailsFlag();
    second.ToggleDetails();
    EXPECT_EQ(view.sizes, (std::vector<std::tuple<bool, int, int>>{{false, 400, 125}, {true, 400, 250}}));
    CConnectionDiagnostics::SetDetailsHidden(false);
}

}  // namespace
}  // namespace missivant
