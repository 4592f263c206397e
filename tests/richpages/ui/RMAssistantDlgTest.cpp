// The page assistant run by the editor in assistant mode, over the program's own
// default template and sample pictures (res/data/samples).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "kit/ui/FrameTabletDlg.h"
#include "platform/Dispatcher.h"
#include "platform/ImageFiles.h"
#include "platform/ui/WxDispatcher.h"
#include "platform/ui/WxImageFiles.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/RMAssistantDlg.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"

namespace missivant {
namespace {

using test::DialogDeleter;
using test::PumpUntil;

namespace fs = std::filesystem;

// The character is taken as unsigned because std::tolower is undefined for negative values other
// than EOF, which bytes above 127 would give where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The new-page options answering "Open the Lumi-card Assistant".
class AssistantChoice final : public INewPageOptions {
public:
    int Run(wxWindow*, std::string&, std::string&) override { return 2; }
};

class AssistantTest : public ::testing::Test {
protected:
    // Installs the fixture's own dispatcher, message boxes and image files as the shared services
    // before an editor exists. TearDown clears them again while the members they point to are
    // still alive.
    void SetUp() override {
        SetUiDispatcher(&dispatcher_);
        SetMessageBoxes(&boxes_);
        SetImageFiles(&images_);
        rich_ = (dir_.path() / "RichMessages").string();
        fs::create_directories(rich_);
        // A test may replace this folder before it calls RunEditor, which copies it into the
        // environment only then.
        common_ = (test::SourceDir() / "res" / "data" / "samples").string();
        // The picture measures 636x400, exactly twice 318x200, so the fitted size expected in the
        // preview test comes out without rounding.
        wxImage picture(636, 400);
        picture.SetRGB(wxRect(0, 0, 300, 200), 30, 120, 200);
        wide_ = (dir_.path() / "Shop Front.png").string();
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(wide_), wxBITMAP_TYPE_PNG));
    }
    void TearDown() override {
        SetImageFiles(nullptr);
        SetMessageBoxes(nullptr);
        SetUiDispatcher(nullptr);
    }

    using Editor = std::unique_ptr<CHtmlEditDlg, DialogDeleter>;
    // An editor opened in assistant mode; `drive` runs the assistant in its place.
    Editor RunEditor(std::function<int(CRMAssistantDlg&)> drive) {
        RichEditorEnvironment env;
        env.richMessagesFolder = rich_;
        env.commonDataFolder = common_;
        env.account = {"demo", "secret", 3};
        // A fixed sequence number makes the names of prepared pictures predictable: the first one
        // becomes image812_1.png.
        env.nextSequenceId = [] { return 812; };
        Editor dlg(new CHtmlEditDlg(nullptr, env));
        dlg->mode = 1;
        dlg->SetNewPageOptions(&choice_);
        bool ran = false;
        // The flag is set only after `drive` has returned, so the wait below covers the whole
        // assistant run and not just its start.
        dlg->runAssistant = [&ran, drive](CRMAssistantDlg& a) {
            const int code = drive(a);
            ran = true;
            return code;
        };
        EXPECT_TRUE(dlg->Open());
        EXPECT_TRUE(dlg->IsAssistantMode());
        dlg->Show();
        EXPECT_TRUE(PumpUntil([&] { return ran; })) << "the editor runs the assistant after it started";
        EXPECT_FALSE(dlg->IsAssistantMode());
        EXPECT_TRUE(dlg->IsShown());
        return dlg;
    }

    // The preview lies inside the screen's work area and leaves its owner uncovered.
    static void ExpectBesideInsideTheScreen(wxWindow& owner, wxWindow& preview) {
        // The unsigned literal selects the constructor that takes a display index; a plain 0 could
        // also convert to a window pointer and would be ambiguous. The client area leaves out
        // space that the desktop reserves, such as panels.
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxRect me = owner.GetScreenRect(), it = preview.GetScreenRect();
        EXPECT_FALSE(me.Intersects(it))
            << "owner " << me.x << "," << me.y << " " << me.width << "x" << me.height << " preview " << it.x
            << "," << it.y << " " << it.width << "x" << it.height;
        EXPECT_TRUE(area.Contains(it))
            << "preview " << it.x << "," << it.y << " " << it.width << "x" << it.height;
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    WxDispatcher dispatcher_;
    WxImageFiles images_;
    AssistantChoice choice_;
    std::string rich_, common_, wide_;
};

TEST_F(AssistantTest, EveryBoxClearedGivesABodyWithoutPlaceholders) {
    // Declared outside the callback so that the result can still be checked after the assistant
    // has gone.
    int code = 0;
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        a.Open();
        EXPECT_EQ(a.GetTitle(), "Lumi-card Assistant");
        // Proves that the template was really loaded. With an empty template the later checks for
        // absent placeholders would pass without testing anything.
        EXPECT_NE(a.GetTemplateHtml().find("<UPPER_HEADING>"), std::string::npos);
        EXPECT_EQ(a.GetNextButton()->GetLabel(), "Next");
        EXPECT_FALSE(a.GetBackButton()->IsShown());
        a.OnNext();
        EXPECT_EQ(a.GetPageIndex(), 1);
        EXPECT_EQ(a.GetNextButton()->GetLabel(), "Finished");
        EXPECT_TRUE(a.GetBackButton()->IsShown());
        for (int i = 0; i < kAssistantPartCount; ++i) {
            EXPECT_TRUE(a.GetCheck(i)->GetValue()) << "all boxes start checked";
            a.GetCheck(i)->SetValue(false);
        }
        // On the last page the same call finishes the assistant. It isn't running modally here, so
        // the result is read back from the dialog's return code.
        a.OnNext();
        code = a.GetReturnCode();
        return code;
    });
    EXPECT_EQ(code, wxID_OK);
    // Both the body and the placeholders are lowered, so a placeholder left behind in another
    // letter case is still found.
    const std::string body = Lower(editor->GetBodyHtml());
    for (int i = 0; i < kAssistantPartCount; ++i)
        EXPECT_EQ(body.find(Lower(AssistantPartOf(i).placeholder)), std::string::npos) << body;
    // The heading of the sample text has to go too: clearing a box removes the part's default
    // content along with its placeholder.
    EXPECT_EQ(body.find("fresh fruit week"), std::string::npos);
    EXPECT_TRUE(editor->page.images.empty());
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AssistantTest, JustInsertAddsBothSamplePictures) {
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        a.Open();
        // Without assistance the first page is also the last one. The button therefore changes to
        // Finished, and a single OnNext ends the dialog with the sample content in place.
        a.SetAssist(false);
        EXPECT_EQ(a.GetNextButton()->GetLabel(), "Finished");
        EXPECT_TRUE(a.GetNextButton()->IsEnabled());
        a.OnNext();
        return a.GetReturnCode();
    });
    ASSERT_EQ(editor->page.images.size(), 2u);
    for (const CHtmlImageProperties& p : editor->page.images) {
        // The pictures must have been copied into the message folder. The page then refers to its
        // own files and not to the shared samples.
        EXPECT_EQ(fs::path(p.imagePath).parent_path(), fs::path(rich_));
        EXPECT_EQ(p.outputType, "jpg");
        EXPECT_EQ(p.zoomPercent, 175);
        EXPECT_EQ(p.creationMark, 2);
    }
    // Comparing the bytes shows that the copies are unchanged and fixes the order: the main
    // picture is first, the lower one second.
    EXPECT_EQ(test::ReadFile(editor->page.images[0].imagePath),
              test::ReadFile(common_ + "/generic.qvrx.main.jpg"));
    EXPECT_EQ(test::ReadFile(editor->page.images[1].imagePath),
              test::ReadFile(common_ + "/generic.qvrx.lower.jpg"));
    const std::string body = editor->GetBodyHtml();
    EXPECT_NE(body.find("Fresh Fruit Week"), std::string::npos) << body;
    EXPECT_EQ(Lower(body).find("upper_image"), std::string::npos);
    // The editing view must hold the same two pictures as the page record, so the two lists are
    // checked against the same count.
    EXPECT_EQ(editor->GetEditView()->Images().size(), 2u);
}

TEST_F(AssistantTest, StepTwoPreviewsTypedTextAndAFittedPicture) {
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        a.Open();
        // Shown without a modal loop, so the assistant has a real screen position beside which the
        // preview can be placed, while the test keeps calling its methods directly.
        a.Show();
        a.OnNext();
        // The preview window belongs to the editor and is only borrowed by the assistant, which is
        // why it can still be inspected after the assistant finishes.
        CFrameTabletDlg* preview = a.editor->GetPreviewWindow();
        EXPECT_TRUE(a.IsPreviewPlaced());
        EXPECT_TRUE(preview->IsShown());
        ExpectBesideInsideTheScreen(a, *preview);
        a.GetEdit(kUpperHeading)->SetValue("Grand Opening");
        a.GetPicker(kUpperImage)->SetPath(wxString::FromUTF8(wide_));
        // Builds the page directly, so the text and the picture set just above are checked without
        // waiting for a refresh.
        const std::string page = a.BuildPreview();
        EXPECT_NE(page.find("<UPPER_HEADING>Grand Opening</UPPER_HEADING>"), std::string::npos);
        EXPECT_NE(page.find(rich_ + "/image812_1.png"), std::string::npos) << page;
        // No lower picture was picked, so that part still points at the shared sample. Only the
        // picked picture gets a prepared copy in the message folder.
        EXPECT_NE(page.find(common_ + "/generic.qvrx.lower.jpg"), std::string::npos);
        int w = 0, h = 0;
        EXPECT_TRUE(ImageFiles().GetSize(rich_ + "/image812_1.png", w, h));
        // The picture is halved in both directions, 636/2 = 318 and 400/2 = 200, so its
        // proportions are kept.
        EXPECT_EQ(w, 318);
        EXPECT_EQ(h, 200);
        a.OnNext();
        EXPECT_FALSE(preview->IsShown()) << "closing the assistant hides the preview";
        return a.GetReturnCode();
    });
    ASSERT_EQ(editor->page.images.size(), 2u);
    // The finished page takes the picked picture at full size, byte for byte. The 318x200 file
    // serves the preview only.
    EXPECT_EQ(test::ReadFile(editor->page.images[0].imagePath), test::ReadFile(wide_));
    const std::string body = editor->GetBodyHtml();
    EXPECT_NE(body.find("Grand Opening"), std::string::npos) << body;
}

TEST_F(AssistantTest, AMissingTemplateIsReportedAndCancelLeavesTheEditorEmpty) {
    // Must be set before RunEditor, which reads the folder when it fills the environment. The
    // folder is not created, so the template can't be found.
    common_ = (dir_.path() / "NoCommon").string();
    int code = 0;
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        a.Open();
        EXPECT_TRUE(a.GetTemplateHtml().empty());
        // The click is handed straight to the button's event handler. It is processed before the
        // call returns, so the return code can be read on the next line.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(a.FindWindow(wxID_CANCEL));
        a.FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
        code = a.GetReturnCode();
        return code;
    });
    EXPECT_EQ(code, wxID_CANCEL);
    // One box in total: the load failure is reported once, and cancelling adds no message of its
    // own.
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "Error. Unable to load the default template");
    EXPECT_FALSE(editor->IsFinished());
    EXPECT_TRUE(editor->page.images.empty());
}

// The assistant runs modal, as the editor runs it: the preview it shows sits beside it,
// its Close button and its close box hide it, and the assistant then takes the input again.
TEST_F(AssistantTest, ThePreviewBesideTheModalAssistantClosesWhenAsked) {
    // The outcomes are stored in flags and asserted after the modal loop has ended. A failed
    // ASSERT inside the callback would return from it before EndModal, and the modal loop would
    // keep running.
    bool shown = false, closedByButton = false, backAfterwards = false, shownAgain = false, closedByBox = false;
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        // Queued before ShowModal is entered, so the steps run from inside the modal loop, where
        // input to other windows is restricted as it is in real use.
        a.CallAfter([&] {
            CFrameTabletDlg* preview = a.editor->GetPreviewWindow();
            a.OnNext();
            shown = PumpUntil([&] { return preview->IsShownOnScreen(); });
            ExpectBesideInsideTheScreen(a, *preview);
            wxWindow* close = preview->FindWindow(CFrameTabletDlg::kCloseId);
            wxUIActionSimulator sim;
            // Aims at the middle of the button in screen coordinates. The simulated pointer goes
            // through the normal input path, so the click only works if the preview can take input
            // while the assistant is modal.
            sim.MouseMove(close->GetScreenRect().GetPosition() + close->GetSize() / 2);
            sim.MouseClick();
            closedByButton = PumpUntil([&] { return !preview->IsShown(); }, 10'000);
            // The assistant takes the input again: its Back button goes to step 1.
            wxWindow* back = a.GetBackButton();
            // A second real click, now on the assistant. It would have no effect if the closed
            // preview still held the input.
            sim.MouseMove(back->GetScreenRect().GetPosition() + back->GetSize() / 2);
            sim.MouseClick();
            backAfterwards = PumpUntil([&] { return a.GetPageIndex() == 0; }, 10'000);
            // Shown again, the preview's close box (the window manager's close request,
            // through the toolkit's own dispatch) hides it too.
            a.OnNext();
            shownAgain = PumpUntil([&] { return preview->IsShownOnScreen(); });
            {
                GdkEvent* event = gdk_event_new(GDK_DELETE);
                // Freeing the event releases a reference to its window, so the event is given one
                // of its own here. Without it the preview's window would lose a reference that it
                // still needs.
                event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(preview->GetHandle())));
                gtk_main_do_event(event);
                gdk_event_free(event);
            }
            closedByBox = PumpUntil([&] { return !preview->IsShown(); }, 10'000);
            // Ends the loop that ShowModal is running below, so the callback's result reaches the
            // editor as a cancelled assistant.
            a.EndModal(wxID_CANCEL);
        });
        return a.ShowModal();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByButton) << "the Close button hides the preview";
    EXPECT_TRUE(backAfterwards) << "the assistant takes clicks after the preview closed";
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(closedByBox) << "the close box hides the preview";
}

// After the assistant the editor may move while the preview is hidden (the user, the
// window manager): shown again by Preview, the preview comes up on the side it had,
// the editor moved aside just enough, neither covering the other.
TEST_F(AssistantTest, AHiddenPreviewKeepsItsSideWhenTheEditorMoves) {
    // Both values are taken while the assistant is open, since the side chosen there is what the
    // preview has to remember later.
    bool besideTheAssistant = false, rightOfTheAssistant = false;
    auto editor = RunEditor([&](CRMAssistantDlg& a) {
        a.CallAfter([&] {
            CFrameTabletDlg* preview = a.editor->GetPreviewWindow();
            // Moving to the second step is what brings the preview up; the second OnNext below
            // finishes the assistant and hides it again.
            a.OnNext();
            besideTheAssistant = PumpUntil([&] { return preview->IsShownOnScreen(); });
            rightOfTheAssistant = preview->GetScreenRect().x >= a.GetScreenRect().GetRight();
            a.OnNext();  // Finish
        });
        return a.ShowModal();
    });
    ASSERT_TRUE(besideTheAssistant);
    EXPECT_TRUE(rightOfTheAssistant);
    CFrameTabletDlg* preview = editor->GetPreviewWindow();
    ASSERT_FALSE(preview->IsShown());
    // Neither side of the editor has room for the preview, the left a little more than the right.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect before = editor->GetScreenRect();
    // Makes sure that the centred editor leaves too little room on either side, counting a gap of
    // 10. With an area 1280 wide and a preview 400 wide, both sides together need 820, so the
    // editor must be wider than 460.
    ASSERT_GT(before.width + 2 * (preview->GetSize().x + 10), area.width);
    // Two pixels right of the centre make the left side slightly roomier. If 600 pixels are free,
    // the left gets 302 and the right 298, so choosing the side by free room would move the
    // preview to the left and fail the test.
    const int x = area.x + (area.width - before.width) / 2 + 2;
    editor->Move(x, before.y);
    // The window manager may carry out a move later than the call, so the test waits for the
    // reported position before it asks for the preview.
    ASSERT_TRUE(PumpUntil([&] { return editor->GetScreenRect().x == x; }));
    editor->OnPreview();
    // Both conditions are tested together because showing the preview also moves the editor, and
    // the two windows may reach their places at different times.
    const bool settled = PumpUntil([&] {
        return preview->IsShownOnScreen() && !preview->GetScreenRect().Intersects(editor->GetScreenRect());
    });
    EXPECT_TRUE(settled);
    // GetRight is the last column inside the editor, so a preview that starts there or further
    // right counts as being on the right.
    EXPECT_GE(preview->GetScreenRect().x, editor->GetScreenRect().GetRight())
        << "the preview stays on the right: editor at " << editor->GetScreenRect().x << ", preview at "
        << preview->GetScreenRect().x;
    ExpectBesideInsideTheScreen(*editor, *preview);
}

}  // namespace
}  // namespace missivant
