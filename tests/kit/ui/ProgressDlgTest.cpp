/*
 * Checks the progress dialog alone, then the display object that creates, updates and closes it,
 * and last a file compaction that reports through that display. The dialog turns steps into a
 * percentage for its bar, and the display makes a dialog on the first Show or Update and drops it
 * on Close. Windows are deleted at idle time, so the tests destroy them, run the idle passes and,
 * where leaks matter, count the top-level windows left.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "kit/ui/ProgressDisplay.h"
#include "kit/ui/ProgressDlg.h"
#include "storage/ISAMFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Deletes windows destroyed by the test (wx deletes top-level windows at idle time).
void FinishDestroying() {
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDlg, HasTheFixedCaptionAndControls) {
    auto* dlg = new CProgressDlg(nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Progress");
    EXPECT_EQ(dlg->GetId(), 1013);
    auto* bar = dynamic_cast<wxGauge*>(dlg->FindWindow(1074));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRange(), 100);
    EXPECT_NE(dynamic_cast<wxStaticText*>(dlg->FindWindow(1076)), nullptr);
    EXPECT_NE(dlg->FindWindow(1072), nullptr);
    dlg->Destroy();
    FinishDestroying();
}

// The loop makes 1001 calls, but steps 0 to 1000 of 1000 give just 101 whole percentages, 0 to
// 100. A count of 101 therefore shows that repaints follow a change of percentage and not each
// step.
TEST(ProgressDlg, ThousandSingleStepsRepaint101Times) {
    auto* dlg = new CProgressDlg(nullptr);
    dlg->Show();
    dlg->SetTotalSteps(1000);
    dlg->SetText("Compacting Inbox...");
    std::vector<int> barValues;
    for (int step = 0; step <= 1000; ++step) {
        dlg->SetCurrentStep(step);
        // Samples steps 0, 250, 500, 750 and 1000, which are 0, 25, 50, 75 and 100 percent.
        if (step % 250 == 0) barValues.push_back(dlg->GetBarValue());
    }
    EXPECT_EQ(dlg->GetRepaintCount(), 101);
    EXPECT_EQ(barValues, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(dlg->GetText(), "Compacting Inbox...");
    dlg->Destroy();
    FinishDestroying();
}

TEST(ProgressDlg, ZeroStepsKeepsTheBarAtZero) {
    auto* dlg = new CProgressDlg(nullptr);
    // A total of zero has no percentage, so the ten calls must neither divide by it nor move the
    // bar. Only one repaint is counted for all of them.
    dlg->SetTotalSteps(0);
    for (int step = 0; step < 10; ++step) dlg->SetCurrentStep(step);
    EXPECT_EQ(dlg->GetBarValue(), 0);
    EXPECT_EQ(dlg->GetRepaintCount(), 1);
    dlg->Destroy();
    FinishDestroying();
}

TEST(ProgressDlg, UserCannotCloseIt) {
    auto* dlg = new CProgressDlg(nullptr);
    dlg->Show();
    // Close returns false when the close event is vetoed. Destroy, used below, does not ask and so
    // still removes the dialog.
    EXPECT_FALSE(dlg->Close());
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
    FinishDestroying();
}

TEST(ProgressDisplay, ShowCreatesTheDialogOverTheMainWindow) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Missivant");
    // Show is expected to take the application's top window as the parent, so the frame must be
    // set before it is called.
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    {
        CProgressDisplay display;
        EXPECT_FALSE(display.IsShown());
        display.Show("Opening profile...", 200);
        ASSERT_TRUE(display.IsShown());
        CProgressDlg* dlg = display.GetDialog();
        EXPECT_EQ(dlg->GetParent(), frame);
        EXPECT_TRUE(dlg->IsShown());
        EXPECT_EQ(dlg->GetText(), "Opening profile...");
        // Step 100 of the 200 given to Show is 50 percent.
        display.Update(100);
        EXPECT_EQ(dlg->GetBarValue(), 50);
        EXPECT_EQ(dlg->GetText(), "Opening profile...");  // no text keeps the text
        display.Update(0, "Updating files...");
        EXPECT_EQ(dlg->GetBarValue(), 50);  // step 0 keeps the step
        EXPECT_EQ(dlg->GetText(), "Updating files...");

        // A second operation under the same display starts the bar again.
        display.Show("Compacting Outbox...", 10);
        EXPECT_EQ(display.GetDialog(), dlg);
        EXPECT_EQ(dlg->GetBarValue(), 0);
        EXPECT_EQ(dlg->GetText(), "Compacting Outbox...");

        display.Close();
        EXPECT_FALSE(display.IsShown());
        EXPECT_EQ(display.GetDialog(), nullptr);
    }
    frame->Destroy();
    FinishDestroying();
    // wx keeps this list for the whole program, so zero means that the frame and the dialog are
    // both gone, and that earlier tests left no window behind.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(ProgressDisplay, UpdateBeforeShowCreatesADialogWithoutParent) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Missivant");
    wxTheApp->SetTopWindow(frame);
    CProgressDisplay display;
    // The frame is the top window here too, yet a dialog created by Update gets no parent; only
    // Show attaches it.
    display.Update(0, "Reading...");
    ASSERT_TRUE(display.IsShown());
    EXPECT_EQ(display.GetDialog()->GetParent(), nullptr);
    EXPECT_TRUE(display.GetDialog()->IsShown());
    EXPECT_EQ(display.GetDialog()->GetText(), "Reading...");
    display.Close();
    display.Close();  // closing without a dialog does nothing
    EXPECT_FALSE(display.IsShown());
    frame->Destroy();
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(ProgressDisplay, EngineCompactionFailureClosesTheDialog) {
    test::TempDir dir;
    // The 32 zero bytes are two records of 16. The marker goes into bytes 12 to 15, the end of the
    // first record, while bytes 28 to 31 of the second stay zero.
    std::string bytes(32, '\0');
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 12, kRecordMarker);  // record 2 is damaged
    dir.Write("t.dat", bytes);
    CProgressDisplay display;
    SetProgressDisplay(&display);
    CISAMFile file;
    ASSERT_TRUE(file.Open(dir.path(), "t.dat"));
    CompactionSpec spec{"tcmp.dat", "Compacting Test...", 16, 12, false};
    EXPECT_FALSE(CompactRecordFile(
        file, spec, [](std::uint8_t*) { return true; }, nullptr, nullptr, false));
    EXPECT_FALSE(display.IsShown());
    // The display is a local object registered by address, so it is unregistered before it goes
    // out of scope.
    SetProgressDisplay(nullptr);
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

}  // namespace
}  // namespace missivant
