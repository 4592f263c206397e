// The connection diagnostics dialog on screen against the local simulator: its
// texts, a test whose lines reach the list box while the buttons are disabled,
// the details toggle, and the close box before and during a test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <deque>

#include "gateway/TransferFixture.h"
#include "gateway/ui/DlgTestCommsPath.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Sends the click to the button itself, from where it travels up to the dialog as a real one
// would. It does not look at whether the button is enabled. A failing ASSERT ends just this
// helper, not the test that called it.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class Online : public IOnlineCheck {
public:
    bool IsOnline() override { return true; }
};

using test::ScriptedBoxes;

std::vector<std::string> Lines(wxListBox* list) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).utf8_string());
    return out;
}

class DlgTestCommsPathTest : public test::TransferTest {
protected:
    sim::SimOptions MakeSimOptions() override {
        // Starts from the fixture's own options and replaces the list of listeners as a whole, so
        // a port that a test needs has to be in the list below.
        auto options = TransferTest::MakeSimOptions();
        options.listeners = {{443, true, 0}, {80, false, 0}, {7512, false, 0}, {5567, false, 0}};
        options.checkGrammar = false;  // the probes post only the credentials
        return options;
    }
    void SetUp() override {
        TransferTest::SetUp();
        // The online check and the message boxes are in place before the dialog exists, so no step
        // of it can meet the real ones.
        SetOnlineCheck(&online);
        SetMessageBoxes(&boxes);
        // The flag belongs to the class and outlives a dialog, so a test that toggled the details
        // would otherwise change how the next dialog opens.
        CConnectionDiagnostics::SetDetailsHidden(false);
        dlg = new CDlgTestCommsPath(nullptr);
        dlg->SetSettings(Connection());
        dlg->Show();
    }
    void TearDown() override {
        // Destroy just queues a top-level window; it is deleted during idle processing. That has
        // to happen while the boxes and the online check are still set and the fixture still
        // stands, hence the idle calls before the resets.
        dlg->Destroy();
        wxTheApp->ProcessIdle();
        wxTheApp->ProcessIdle();
        CConnectionDiagnostics::SetDetailsHidden(false);
        SetMessageBoxes(nullptr);
        SetOnlineCheck(nullptr);
        TransferTest::TearDown();
    }

    Online online;
    // The services hold pointers to these members, so TearDown withdraws them before the fixture
    // is gone.
    ScriptedBoxes boxes;
    // Created with new and ended through Destroy in TearDown, never with delete.
    CDlgTestCommsPath* dlg = nullptr;
};

TEST_F(DlgTestCommsPathTest, ShowsItsTexts) {
    EXPECT_EQ(dlg->GetTitle(), "Connection Diagnostics");
    EXPECT_EQ(dlg->GetId(), 1057);
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(1631))->GetLabel(), "&Test Now");
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(1735))->GetLabel(), "&Show Details >>");
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_OK))->GetLabel(), "Close");
    auto* intro = dynamic_cast<wxStaticText*>(dlg->FindWindow(1081));
    ASSERT_NE(intro, nullptr);
    wxString text = intro->GetLabel();
    // Wrapping the label to the dialog's width puts line breaks into it, at places that depend on
    // the font, so they are turned back into spaces before the comparison.
    text.Replace("\n", " ");
    EXPECT_EQ(text,
              "Use this diagnostics tool to test connectivity and determine the ideal settings for Missivant "
              "on your "
              "computer.");
    EXPECT_EQ(dlg->GetResults(), dlg->FindWindow(1850));
    EXPECT_TRUE(dlg->GetResults()->IsShown());
}

TEST_F(DlgTestCommsPathTest, TestNowFillsTheListAndDisablesTheButtonsMeanwhile) {
    // The stored port is the one tried first, which is why the first two lines below are about
    // 443.
    GetSettingsFile().SetIdealPortNo(443);
    Click(dlg, 1631);
    // Click returns while the test is still going on, and the event loop has not run since, so the
    // disabled state can be seen here.
    EXPECT_FALSE(dlg->FindWindow(1631)->IsEnabled());
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());
    ASSERT_TRUE(ui.RunUntil([&] { return !dlg->GetLogic().IsTestRunning(); }, 60'000));
    // Buttons and lines are looked at after the test has ended and been joined, so nothing can be
    // added while they are read.
    dlg->GetLogic().JoinTest();
    EXPECT_TRUE(dlg->FindWindow(1631)->IsEnabled());
    EXPECT_TRUE(dlg->FindWindow(wxID_OK)->IsEnabled());
    const auto lines = Lines(dlg->GetResults());
    // Guards the access to the second line and makes sure that the last line is a different one.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Checking port 443...");
    EXPECT_EQ(lines[1], "Port 443 is accessible.");
    EXPECT_EQ(lines.back(), "Connectivity test passed successfully");
}

TEST_F(DlgTestCommsPathTest, ShowDetailsTwiceReturnsToTheFullSize) {
    // Taken before the first click, as the size to which the second click has to return exactly.
    const wxSize full = dlg->GetSize();
    // The list starts out visible, so the first click hides it and the window gets lower; the
    // second brings it back.
    Click(dlg, 1735);
    EXPECT_FALSE(dlg->GetResults()->IsShown());
    EXPECT_GE(dlg->GetSize().x, 400);
    EXPECT_GE(dlg->GetSize().y, 125);
    EXPECT_LT(dlg->GetSize().y, full.y);
    Click(dlg, 1735);
    EXPECT_TRUE(dlg->GetResults()->IsShown());
    EXPECT_EQ(dlg->GetSize(), full);
    EXPECT_GE(full.x, 400);
    EXPECT_GE(full.y, 250);
    // The window is as tall as its content: every line of the longest test shows.
    EXPECT_GE(dlg->GetResults()->GetSize().y, dlg->GetResults()->GetMinSize().y);
    // Room for at least nine lines of text, measured in the font of the list so that it holds for
    // other font sizes too.
    EXPECT_GE(dlg->GetResults()->GetMinSize().y, 9 * dlg->GetResults()->GetCharHeight());
}

TEST_F(DlgTestCommsPathTest, CloseBoxWithoutATestClosesAtOnce) {
    // Close returns true when the close event was not vetoed. Without a running test there is
    // nothing to ask about.
    EXPECT_TRUE(dlg->Close());
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(DlgTestCommsPathTest, EscapeClosesThroughTheCloseGuard) {
    // Builds the event that wxWidgets sends for a key before normal key handling, so Escape takes
    // the dialog's own route.
    const auto pressEscape = [this] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(dlg);
        dlg->GetEventHandler()->ProcessEvent(key);
    };
    // Slow replies keep the test busy, so that both Escape presses fall into it.
    sim->AddFault(sim::SimFault::SlowReply(30'000));
    GetSettingsFile().SetIdealPortNo(0);
    Click(dlg, 1631);
    // The first line in the list shows that the test is under way; pressing Escape earlier might
    // meet a dialog without a running test.
    ASSERT_TRUE(ui.RunUntil([&] { return dlg->GetResults()->GetCount() > 0; }, 60'000));
    boxes.answers = {BoxAnswer::No};
    pressEscape();
    EXPECT_TRUE(dlg->IsShown());  // refused during the test
    ASSERT_EQ(boxes.asked.size(), 1u);
    boxes.answers = {BoxAnswer::Yes};
    pressEscape();
    // After Yes the dialog does not end within the key event but once the test has stopped, so the
    // event loop has to run until then.
    ASSERT_TRUE(ui.RunUntil([&] { return dlg->HasEnded(); }, 60'000));
    EXPECT_FALSE(dlg->IsShown());
    sim->ClearFaults();
    // One question for each press: the delayed closing after Yes asks no third time.
    EXPECT_EQ(boxes.asked.size(), 2u);
}

TEST_F(DlgTestCommsPathTest, EscapeWithoutATestClosesAtOnce) {
    // The same key without a test: the dialog is gone as soon as the event is handled, so no event
    // loop is needed.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dlg);
    dlg->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(DlgTestCommsPathTest, CloseBoxDuringATestAsksThenEndsTheTestAndCloses) {
    sim->AddFault(sim::SimFault::SlowReply(30'000));
    GetSettingsFile().SetIdealPortNo(0);
    Click(dlg, 1631);
    ASSERT_TRUE(ui.RunUntil([&] { return dlg->GetResults()->GetCount() > 0; }, 60'000));

    boxes.answers = {BoxAnswer::No};
    dlg->Close();
    EXPECT_TRUE(dlg->IsShown());  // refused
    // No keeps the dialog open and also leaves the test running, so the next Close has to ask
    // again.
    EXPECT_TRUE(dlg->GetLogic().IsTestRunning());

    boxes.answers = {BoxAnswer::Yes};
    dlg->Close();
    EXPECT_TRUE(dlg->IsShown());  // until the test has stopped
    ASSERT_TRUE(ui.RunUntil([&] { return dlg->HasEnded(); }, 60'000));
    EXPECT_FALSE(dlg->IsShown());
    sim->ClearFaults();
    EXPECT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0],
              "Missivant is still busy with the communications test.\n\nWould you like to end the test now?");
    // The port was set to 0 before the start and is still 0, so a test that was cut short stores
    // no port.
    EXPECT_EQ(GetSettingsFile().GetIdealPortNo(), 0);
}

}  // namespace
}  // namespace missivant
