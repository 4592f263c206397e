/*
 * Opens the prompt, wait, message and progress dialogs for real and checks their texts, their
 * results and what happens when someone tries to close them. ShowModal blocks, so for modal
 * dialogs a WhileModal object is set up first; its timer fires inside the dialog's own event loop
 * and plays the user. The modeless dialogs are driven directly, and the event loop is run for a
 * while where painting or timers are needed. Clicks and keys are events handed to the window, so
 * neither mouse nor keyboard focus matters.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/richmsgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "platform/ui/WxMessageBoxes.h"
#include "kit/ui/DlgPleaseWait.h"
#include "kit/ui/DlgPrompt.h"
#include "kit/ui/DlgStaticMessage.h"
#include "kit/ui/UIProgressDlg.h"
#include "kit/ui/WxPromptBoxes.h"

namespace missivant {
namespace {

// Without these idle passes, destroyed windows would still be in wxTopLevelWindows when a test
// counts them.
void FinishDestroying() {
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
}

// FindWindow searches the whole tree below the parent. A missing control and a control of another
// type both give null and are reported with the id.
template <class T>
T* Find(const wxWindow* parent, int id) {
    auto* window = dynamic_cast<T*>(parent->FindWindow(id));
    EXPECT_NE(window, nullptr) << id;
    return window;
}

// Runs the event loop for about `ms` milliseconds (timers fire, windows paint).
void RunEventsFor(int ms) {
    wxEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(0); });
    stop.StartOnce(ms);
    loop.Run();
}

// Runs the event loop until `done` holds (checked every 20 ms) or `maxMs` pass,
// so a busy machine slows the test down instead of failing it.
void RunEventsUntil(const std::function<bool()>& done, int maxMs) {
    wxEventLoop loop;
    wxTimer poll;
    int waited = 0;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Counts timer ticks, not clock time: 3000 ms are 150 ticks of 20 ms. When ticks come
        // late, the wait grows with them.
        waited += 20;
        if (done() || waited >= maxMs) loop.Exit(0);
    });
    poll.Start(20);
    loop.Run();
}

// The modal dialog that is up now, if any.
wxDialog* ActiveModalDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<wxDialog*>(window); dlg && dlg->IsModal()) return dlg;
    return nullptr;
}

// Runs `act` on the modal dialog once it is up (the test's hand on the dialog);
// ends the dialog with -1 should `act` leave it open, so no test can hang.
class WhileModal {
public:
    // Has to be constructed before ShowModal is called, since nothing after that call runs until
    // the dialog has ended.
    explicit WhileModal(std::function<void(wxDialog*)> act) : act_(std::move(act)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            wxDialog* dlg = ActiveModalDialog();
            if (dlg == nullptr) {
                // The timer is started for one shot at a time, so it looks again every 20 ms, up
                // to 100 times or about two seconds, and `act` runs at most once. If no dialog
                // came up, Ran() stays false.
                if (++tries_ < 100) timer_.StartOnce(20);
                return;
            }
            ran_ = true;
            act_(dlg);
            // Ending a modal dialog does not delete it, so it can still be asked here. IsModal is
            // false if `act` closed it.
            stillOpen_ = dlg->IsModal();
            if (stillOpen_) dlg->EndModal(-1);
        });
        timer_.StartOnce(20);
    }
    bool Ran() const { return ran_; }
    bool LeftOpen() const { return stillOpen_; }

private:
    std::function<void(wxDialog*)> act_;
    wxTimer timer_;
    int tries_ = 0;
    bool ran_ = false;
    bool stillOpen_ = false;
};

// Searches depth first and tests a child before that child's own children. Serves for controls
// whose id the test does not know.
template <class T>
T* FindDeep(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* found = FindDeep<T>(child)) return found;
    }
    return nullptr;
}

// A button event is a command event and travels up to the parents, so it reaches the dialog's
// handler just as a real click does. ASSERT_NE leaves this helper, not the test.
void Click(wxWindow* dlg, int id) {
    auto* button = dlg->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent pressed(wxEVT_BUTTON, id);
    pressed.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(pressed);
}

// Escape is sent as a character hook event, the form in which a dialog sees a key before its
// controls do.
void PressEscape(wxWindow* dlg) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dlg);
    dlg->GetEventHandler()->ProcessEvent(key);
}

// SetValue raises no event, so the dialog learns of the tick only by reading the check box itself.
void Tick(wxWindow* dlg, int id, bool value) {
    auto* check = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id));
    ASSERT_NE(check, nullptr);
    check->SetValue(value);
}

void FillQuestion(CDlgPrompt& dlg) {
    dlg.caption = "Add Contact to Group";
    dlg.heading = "Dragging and then dropping Contacts onto a group is an easy and quick way.";
    dlg.text = "Would you like to add these contacts to this Group?";
    dlg.okCaption = "&Yes";
    dlg.cancelCaption = "&No";
    dlg.systemIcon = BoxIcon::Question;
}

// Sets no button captions: the "&OK" that the tests expect comes from informMode.
void FillNotice(CDlgPrompt& dlg) {
    dlg.caption = "Inbox Message";
    dlg.heading = "You have 1 new incoming SMS text message";
    dlg.resourceIconId = 10068;
    dlg.informMode = true;
}

TEST(DlgPrompt, AQuestionShowsItsTextsAndBothButtons) {
    CDlgPrompt dlg(nullptr);
    FillQuestion(dlg);
    WhileModal hand([](wxDialog* shown) {
        EXPECT_EQ(shown->GetId(), CDlgPrompt::IDD);
        EXPECT_EQ(shown->GetTitle(), "Add Contact to Group");
        // Long texts are wrapped at blanks.
        wxString heading = Find<wxStaticText>(shown, CDlgPrompt::IDC_HEADING)->GetLabel();
        heading.Replace("\n", " ");
        EXPECT_EQ(heading, "Dragging and then dropping Contacts onto a group is an easy and quick way.");
        EXPECT_EQ(Find<wxStaticText>(shown, CDlgPrompt::IDC_TEXT)->GetLabel(),
                  "Would you like to add these contacts to this Group?");
        EXPECT_EQ(Find<wxCheckBox>(shown, CDlgPrompt::IDC_CHECK)->GetLabel(), "Don't ask me again");
        auto* yes = Find<wxButton>(shown, CDlgPrompt::IDOK_BUTTON);
        auto* no = Find<wxButton>(shown, CDlgPrompt::IDCANCEL_BUTTON);
        EXPECT_TRUE(yes->IsShown());
        EXPECT_EQ(yes->GetLabel(), "&Yes");
        EXPECT_EQ(no->GetLabel(), "&No");
        auto* icon = Find<wxStaticBitmap>(shown, CDlgPrompt::IDC_ICON);
        EXPECT_TRUE(icon->IsShown());
        EXPECT_TRUE(icon->GetBitmap().IsOk());
        Click(shown, CDlgPrompt::IDOK_BUTTON);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_TRUE(hand.Ran());
    EXPECT_EQ(dlg.checkResult, 0);
}

TEST(DlgPrompt, ANoticeShowsOneOkButtonAndNoIconWithoutTheResource) {
    CDlgPrompt dlg(nullptr);
    FillNotice(dlg);
    WhileModal hand([](wxDialog* shown) {
        // In a notice the button that remains is the one with the cancel id. It is labelled "&OK",
        // and pressing it still ends the dialog with wxID_OK.
        EXPECT_FALSE(Find<wxButton>(shown, CDlgPrompt::IDOK_BUTTON)->IsShown());
        EXPECT_EQ(Find<wxButton>(shown, CDlgPrompt::IDCANCEL_BUTTON)->GetLabel(), "&OK");
        EXPECT_EQ(Find<wxCheckBox>(shown, CDlgPrompt::IDC_CHECK)->GetLabel(), "Don't tell me again");
        // The test program has no resource library images: no icon is shown.
        EXPECT_FALSE(Find<wxStaticBitmap>(shown, CDlgPrompt::IDC_ICON)->IsShown());
        Click(shown, CDlgPrompt::IDCANCEL_BUTTON);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_TRUE(hand.Ran());
}

TEST(DlgPrompt, EveryWayOfClosingStoresTheCheckBoxAndEndsByMode) {
    enum How { First, Second, Escape, CloseBox };
    struct Case {
        bool inform;
        How how;
        bool tick;
        int code;
    };
    // A question gives wxID_OK for its first button alone, while a notice gives wxID_OK however it
    // is closed. There is no notice case with First because that button is hidden there.
    const Case cases[] = {
        {false, First, true, wxID_OK},       {false, Second, true, wxID_CANCEL},
        {false, Escape, false, wxID_CANCEL}, {false, CloseBox, true, wxID_CANCEL},
        {true, Second, true, wxID_OK},       {true, Escape, false, wxID_OK},
        {true, Escape, true, wxID_OK},       {true, CloseBox, true, wxID_OK},
    };
    for (const Case& c : cases) {
        CDlgPrompt dlg(nullptr);
        if (c.inform)
            FillNotice(dlg);
        else
            FillQuestion(dlg);
        WhileModal hand([&](wxDialog* shown) {
            Tick(shown, CDlgPrompt::IDC_CHECK, c.tick);
            switch (c.how) {
                case First:
                    Click(shown, CDlgPrompt::IDOK_BUTTON);
                    break;
                case Second:
                    Click(shown, CDlgPrompt::IDCANCEL_BUTTON);
                    break;
                case Escape:
                    PressEscape(shown);
                    break;
                case CloseBox:
                    shown->Close();
                    break;
            }
        });
        EXPECT_EQ(dlg.ShowModal(), c.code) << c.inform << " " << c.how;
        // Tells a dialog that closed itself from one that WhileModal had to end with -1.
        EXPECT_FALSE(hand.LeftOpen()) << c.inform << " " << c.how;
        // The tick is stored on cancelling too: a question closed by its close box with the tick
        // set gives wxID_CANCEL and checkResult 1.
        EXPECT_EQ(dlg.checkResult, c.tick ? 1 : 0) << c.inform << " " << c.how;
        EXPECT_EQ(dlg.GetResult().checked, c.tick);
    }
}

TEST(WxPromptBoxes, ShowsThePromptDialogCaptionedWithTheProductTitle) {
    WxPromptBoxes boxes("Missivant");
    PromptRequest request;
    // The request has no caption, so the title has to come from the text given to WxPromptBoxes.
    request.heading = "Log Out of this account?";
    request.okCaption = "&Yes";
    request.cancelCaption = "&No";
    std::string title;
    WhileModal hand([&](wxDialog* shown) {
        title = shown->GetTitle().utf8_string();
        EXPECT_NE(dynamic_cast<CDlgPrompt*>(shown), nullptr);
        Tick(shown, CDlgPrompt::IDC_CHECK, true);
        Click(shown, CDlgPrompt::IDCANCEL_BUTTON);
    });
    const PromptResult result = boxes.Prompt(request);
    EXPECT_EQ(title, "Missivant");
    EXPECT_EQ(result.answer, BoxAnswer::Cancel);
    EXPECT_TRUE(result.checked);
}

TEST(WxPromptBoxes, AWorkerPromptWhileClosingAnswersWithoutAWindow) {
    QueueDispatcher ui;
    ScopedUiDispatcher scope(&ui);
    ui.SetClosing(true);
    WxPromptBoxes prompts("Missivant");
    WxMessageBoxes plain("Missivant");
    PromptRequest question;
    question.heading = "Add these contacts?";
    PromptRequest notice = question;
    notice.informMode = true;
    PromptResult a, b, c;
    // Nothing runs the dispatcher's queue here, so a prompt that waited for the UI thread would
    // block the worker and join would not return.
    std::thread worker([&] {
        a = prompts.Prompt(question);
        b = prompts.Prompt(notice);
        c = plain.Prompt(question);
    });
    worker.join();
    // A question is answered with Cancel by both kinds of boxes, so nothing is agreed to without
    // the user. A notice has nothing to refuse and gets Ok.
    EXPECT_EQ(a.answer, BoxAnswer::Cancel);
    EXPECT_EQ(b.answer, BoxAnswer::Ok);
    EXPECT_EQ(c.answer, BoxAnswer::Cancel);
}

TEST(WxMessageBoxes, APromptIsARichBoxWithTheCheckBox) {
    WxMessageBoxes boxes("Missivant");
    PromptRequest request;
    request.caption = "Remove Contacts from Group";
    request.heading = "Dragging and then dropping contacts onto the Contacts tree item is quick.";
    request.text = "Would you like to remove these contacts from this Group?";
    request.okCaption = "&Yes";
    request.cancelCaption = "&No";
    wxString title;
    bool rich = false;
    WhileModal hand([&](wxDialog* shown) {
        title = shown->GetTitle();
        auto* dlg = dynamic_cast<wxRichMessageDialog*>(shown);
        // The checks on the labels are skipped for any other kind of dialog, so the flag is kept
        // and tested after the box has closed.
        rich = dlg != nullptr;
        if (dlg) {
            EXPECT_EQ(dlg->GetCheckBoxText(), "Don't ask me again");
            EXPECT_EQ(dlg->GetOKLabel(), "&Yes");
            EXPECT_EQ(dlg->GetCancelLabel(), "&No");
        }
        // The check box is made by wx inside the message dialog, so it is looked for by type and
        // not by id.
        if (auto* check = FindDeep<wxCheckBox>(shown)) check->SetValue(true);
        Click(shown, wxID_CANCEL);
    });
    const PromptResult result = boxes.Prompt(request);
    EXPECT_TRUE(rich);
    EXPECT_EQ(title, "Remove Contacts from Group");
    EXPECT_EQ(result.answer, BoxAnswer::Cancel);
    EXPECT_TRUE(result.checked);
}

TEST(DlgPleaseWait, ShowsPleaseWaitOnTheGradientAndCannotBeClosed) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Missivant");
    frame->Show();
    auto* dlg = new CDlgPleaseWait(frame);
    EXPECT_EQ(dlg->GetId(), CDlgPleaseWait::IDD);
    EXPECT_EQ(dlg->GetParent(), frame);
    EXPECT_FALSE(dlg->IsShown());
    dlg->Show();
    CPleaseWaitBox* box = Find<CPleaseWaitBox>(dlg, CDlgPleaseWait::IDC_MESSAGE);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFirstLine(), "Please wait...");
    EXPECT_EQ(box->GetSecondLine(), "");
    EXPECT_EQ(CPleaseWaitBox::TopColour(), wxColour(0x01, 0x34, 0xCD));
    EXPECT_EQ(CPleaseWaitBox::BottomColour(), wxColour(0x32, 0x65, 0xFE));
    EXPECT_GT(box->GetSize().x, 0);
    EXPECT_GT(box->GetSize().y, 0);
    // Painting happens only while events are processed, so the loop runs until the first paint has
    // been counted.
    RunEventsUntil([&] { return box->GetPaintCount() > 0; }, 3000);
    EXPECT_GT(box->GetPaintCount(), 0);
    // Alt+F4, the close box and Escape do nothing.
    EXPECT_FALSE(dlg->Close());
    PressEscape(dlg);
    // Gives a close that was merely postponed the time to take effect before the dialog is
    // checked.
    RunEventsFor(50);
    EXPECT_TRUE(dlg->IsShown());
    // Destroy sends no close event, so the program can remove a dialog that refuses to be closed
    // by the user.
    dlg->Destroy();
    frame->Destroy();
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(DlgStaticMessage, ShowsItsTextAtOnceComesToTheTopAndCannotBeClosed) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Missivant");
    frame->Show();
    auto* dlg = new CDlgStaticMessage(frame);
    EXPECT_EQ(dlg->GetId(), CDlgStaticMessage::IDD);
    EXPECT_EQ(dlg->GetText(), "Please wait...");
    EXPECT_NE(dlg->FindWindow(CDlgStaticMessage::IDC_LOGO), nullptr);
    dlg->Show();
    dlg->SetText("Compacting folders...");
    // The new text is in the label right after SetText, before any event has been processed. This
    // matters when the caller is about to do long work.
    EXPECT_EQ(Find<wxStaticText>(dlg, CDlgStaticMessage::IDC_TEXT)->GetLabel(), "Compacting folders...");
    EXPECT_TRUE(dlg->IsTimerRunning());
    // The dialog is raised by its timer, which needs a running event loop. Waiting for two raises
    // shows that it repeats.
    RunEventsUntil([&] { return dlg->GetRaiseCount() >= 2; }, 5000);
    EXPECT_GE(dlg->GetRaiseCount(), 2);
    EXPECT_FALSE(dlg->Close());
    PressEscape(dlg);
    EXPECT_TRUE(dlg->IsShown());
    dlg->StopTimer();
    EXPECT_FALSE(dlg->IsTimerRunning());
    dlg->Destroy();
    auto* second = new CDlgStaticMessage(frame, "Opening profile...");
    EXPECT_EQ(second->GetText(), "Opening profile...");
    second->Destroy();
    frame->Destroy();
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(UIProgressDlg, CancelOnlySetsTheFlagAndTheDialogStays) {
    for (const int way : {0, 1, 2}) {  // the Cancel button, Escape, the close box
        // The cancel flag stays set, so each way of cancelling gets a new dialog that starts
        // without it.
        auto* dlg = new CUIProgressDlg(nullptr);
        EXPECT_EQ(dlg->GetTitle(), "Please wait...");
        auto* gauge = Find<wxGauge>(dlg, CUIProgressDlg::IDC_PROGRESS);
        EXPECT_EQ(gauge->GetRange(), 100);
        EXPECT_EQ(gauge->GetValue(), 0);
        EXPECT_EQ(Find<wxButton>(dlg, CUIProgressDlg::IDCANCEL_BUTTON)->GetLabel(), "Cancel");
        dlg->Show();
        EXPECT_FALSE(dlg->IsCancelRequested());
        if (way == 0) Click(dlg, CUIProgressDlg::IDCANCEL_BUTTON);
        if (way == 1) PressEscape(dlg);
        if (way == 2) {
            // False means that the close was refused. It is still taken as a wish to cancel, which
            // the flag checked below reports.
            EXPECT_FALSE(dlg->Close());
        }
        EXPECT_TRUE(dlg->IsCancelRequested()) << way;
        EXPECT_TRUE(dlg->IsShown()) << way;
        dlg->Destroy();
        FinishDestroying();
    }
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(UIProgressDlg, SetMessageShowsTheTextAndCanHideCancel) {
    auto* dlg = new CUIProgressDlg(nullptr);
    dlg->Show();
    EXPECT_EQ(Find<wxStaticText>(dlg, CUIProgressDlg::IDC_MESSAGE)->GetLabel(), "Please wait, uploading...");
    // The second argument hides the Cancel button, for a stage that must not be interrupted.
    dlg->SetMessage("Please wait, validating Lumi-card...", true);
    EXPECT_EQ(Find<wxStaticText>(dlg, CUIProgressDlg::IDC_MESSAGE)->GetLabel(),
              "Please wait, validating Lumi-card...");
    EXPECT_EQ(dlg->GetMessage(), "Please wait, validating Lumi-card...");
    EXPECT_FALSE(Find<wxButton>(dlg, CUIProgressDlg::IDCANCEL_BUTTON)->IsShown());
    // With Cancel hidden, Escape and the close box do not cancel.
    PressEscape(dlg);
    EXPECT_FALSE(dlg->Close());
    EXPECT_FALSE(dlg->IsCancelRequested());
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
    FinishDestroying();
}

TEST(UIProgressDlg, CommandOneStartsTheMarquee) {
    auto* dlg = new CUIProgressDlg(nullptr);
    dlg->Show();
    EXPECT_FALSE(dlg->IsMarqueeRunning());
    // The command is sent to the dialog itself, with no button involved, so code can start the
    // marquee by sending an event.
    wxCommandEvent ok(wxEVT_BUTTON, CUIProgressDlg::IDOK_COMMAND);
    dlg->GetEventHandler()->ProcessEvent(ok);
    EXPECT_TRUE(dlg->IsMarqueeRunning());
    // Pulses may already have been counted when the marquee started, so the three are counted from
    // here.
    const int before = dlg->GetPulseCount();
    RunEventsUntil([&] { return dlg->GetPulseCount() - before >= 3; }, 3000);
    EXPECT_GE(dlg->GetPulseCount() - before, 3);
    dlg->Destroy();
    FinishDestroying();
}

}  // namespace
}  // namespace missivant
