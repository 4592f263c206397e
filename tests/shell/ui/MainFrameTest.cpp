/*
 * Drives a real main frame through its public calls and hand-made wx events, then compares what it
 * reports with the expected state. The fixture shows a fresh frame for each of its tests and
 * diverts message boxes, opened addresses, popup menus and modal dialogs into recorders, so no
 * test waits for a user. A typical test runs a command, then reads those recorders,
 * GetLastCommand() and the windows themselves. The recorders fill up over the whole of one test,
 * so a count or a list covers what ran since the test began or since the test last cleared it. The
 * tests at the end use no fixture and build a frame, an about dialog and a splash window on their
 * own.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/panel.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "res/Commands.h"
#include "shell/CommandTable.h"
#include "shell/FrameTexts.h"
#include "kit/ui/PopupControlEx.h"
#include "kit/ui/SplitterWndEx2.h"
#include "shell/ui/AboutDlg.h"
#include "shell/ui/DlgSplash.h"
#include "shell/ui/CustomizeDlg.h"
#include "shell/ui/MainFrame.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using Dispatched = CMainFrame::Dispatched;

// Ends every modal dialog at once with OK and remembers its id.
class AutoOkHook : public wxModalDialogHook {
public:
    // Ids in the order the dialogs were opened, so a test can compare the whole list and catch an
    // extra or repeated dialog.
    std::vector<int> dialogs;
    // A result other than wxID_NONE makes ShowModal() return it without showing the dialog, so no
    // modal loop starts.
    int Enter(wxDialog* dialog) override {
        dialogs.push_back(dialog->GetId());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A list view that takes the view commands and counts them.
class RecordingView : public wxPanel {
public:
    // Binds one handler for each command that the table routes to a view, so a view command added
    // to the table is counted without a change here. Commands with other routes stay unbound and
    // are not recorded.
    explicit RecordingView(wxWindow* parent) : wxPanel(parent) {
        for (const auto& c : CCommandTable::Get().Commands())
            if (c.route == CommandRoute::View)
                Bind(
                    wxEVT_MENU, [this](wxCommandEvent& e) { got.push_back(e.GetId()); }, c.id);
    }
    // Ids in order of arrival, never cleared, so the latest command is at the back.
    std::vector<int> got;
};

// The hooks given to the frame capture this object, so the frame must be gone before the fixture
// is.
class MainFrameTest : public testing::Test {
protected:
    // The box recorder and the dialog hook go in before the frame is made, so whatever its
    // constructor raises is caught as well. The final Yield handles the events that showing the
    // window has queued, so tests start from a laid-out frame.
    void SetUp() override {
        SetMessageBoxes(&boxes_);
        hook_.Register();
        frame_ = new CMainFrame();
        // True tells the frame that the address was opened; a test that needs the failure path
        // puts in a hook returning false.
        frame_->Hooks().openUrl = [this](const std::string& url) {
            urls_.push_back(url);
            return true;
        };
        // Records the id and returns at once, where a real popup menu would wait for a choice.
        frame_->Hooks().popupMenu = [this](int menuId, wxMenu&) { menus_.push_back(menuId); };
        frame_->Show();
        wxTheApp->Yield(true);
    }
    // Close(true) cannot be refused, while a plain Close() only iconises this frame. Closing a
    // top-level window merely schedules its deletion, so the idle pass must run while the
    // recorders and hooks still exist.
    void TearDown() override {
        frame_->Close(true);
        wxTheApp->ProcessIdle();
        hook_.Unregister();
        SetMessageBoxes(nullptr);
    }

    test::ScriptedBoxes boxes_;
    AutoOkHook hook_;
    // Not owned here: wxWidgets deletes the frame after it is closed.
    CMainFrame* frame_ = nullptr;
    std::vector<std::string> urls_;
    std::vector<int> menus_;
};

TEST_F(MainFrameTest, OpensWithFivePagesBothSplittersAndFivePanes) {
    EXPECT_EQ(frame_->GetTitle(), "Missivant");
    wxRibbonBar* ribbon = frame_->GetRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->GetName(), "The Ribbon");
    // A fatal check, because the page calls below use indexes up to 4.
    ASSERT_EQ(ribbon->GetPageCount(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(ribbon->IsPageShown(i)) << i;
    EXPECT_FALSE(ribbon->IsPageShown(4));
    EXPECT_EQ(ribbon->GetPage(0)->GetLabel(), "Home");
    EXPECT_EQ(ribbon->GetPage(1)->GetLabel(), "Contacts");  // no mnemonic on a tab
    EXPECT_EQ(ribbon->GetPage(4)->GetLabel(), "Account Options");

    EXPECT_TRUE(frame_->GetOuterSplitter()->IsSplit());
    EXPECT_TRUE(frame_->GetInnerSplitter()->IsSplit());
    // A vertical split puts its panes side by side and a horizontal one puts them one above the
    // other. The navigation is therefore beside the inner splitter, which stacks the list over the
    // content.
    EXPECT_EQ(frame_->GetOuterSplitter()->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(frame_->GetInnerSplitter()->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(frame_->GetNavigationWidth(), CMainFrame::kNavigationWidth);
    EXPECT_EQ(frame_->GetInnerSplitter()->GetSashPosition(), CMainFrame::kListHeight);
    EXPECT_EQ(frame_->GetOuterSplitter()->GetPane(1), frame_->GetInnerSplitter());

    ASSERT_NE(frame_->GetStatusBar(), nullptr);
    EXPECT_EQ(frame_->GetStatusBar()->GetFieldsCount(), 5);

    // The quick links from strings 27057, 27056, 27058.
    EXPECT_EQ(frame_->GetQuickLink(0)->GetLabel(), "Web Site");
    EXPECT_EQ(frame_->GetQuickLink(1)->GetLabel(), "E-mail Support");
    EXPECT_EQ(frame_->GetQuickLink(2)->GetLabel(), "Contact Us");
    // The strip above the ribbon: File, the quick-access buttons, About.
    wxToolBar* strip = frame_->GetFileStrip();
    // FindById() gives null for an id the strip lacks, so these checks only ask for presence, not
    // for order.
    EXPECT_NE(strip->FindById(res::ID_FILE_BUTTON), nullptr);
    EXPECT_NE(strip->FindById(res::ID_NEW_SMS_MESSAGE), nullptr);
    EXPECT_NE(strip->FindById(res::ID_REMIND_ME), nullptr);
    EXPECT_NE(strip->FindById(res::ID_APP_ABOUT), nullptr);
    EXPECT_EQ(frame_->GetFileMenuId(), res::IDR_MAINFRAME);
}

// Runs the whole command table and derives the expected outcome of each command from its route and
// its unavailable flag, so a new table entry is tested as soon as it is added.
TEST_F(MainFrameTest, EveryCommandReachesItsHandler) {
    auto* view = new RecordingView(frame_->GetRowParent());
    frame_->SetListWindow(view);
    // Help's links are opened by the frame session's commands (AppWiringTest): a frame
    // without a session has nothing to open them with.
    const std::set<int> sessionLinks = {res::ID_FAQ, res::ID_EMAIL_SUPPORT, res::ID_WEB_SITE};
    for (const auto& c : CCommandTable::Get().Commands()) {
        SCOPED_TRACE(c.id);
        // Cleared for each command, so that the box count below belongs to this command alone.
        boxes_.shown.clear();
        menus_.clear();
        frame_->RunCommand(c.id);
        const auto& last = frame_->GetLastCommand();
        switch (c.route) {
            case CommandRoute::View:
                // Must be fatal, since back() on an empty vector is undefined.
                ASSERT_FALSE(view->got.empty());
                EXPECT_EQ(view->got.back(), c.id);
                EXPECT_EQ(last.where, Dispatched::View);
                break;
            case CommandRoute::Placeholder:
                EXPECT_EQ(last.where, Dispatched::Placeholder);
                break;
            case CommandRoute::None:
                EXPECT_EQ(last.where, Dispatched::Nothing);
                break;
            case CommandRoute::Frame:
            case CommandRoute::App:
                // An available frame or app command must run without a box. An unavailable one
                // must raise exactly one information box with the table's text, and the session
                // links behave the same way here.
                if (c.unavailable || sessionLinks.count(c.id)) {
                    EXPECT_EQ(last.where, Dispatched::Unavailable);
                    ASSERT_EQ(boxes_.shown.size(), 1u);
                    EXPECT_EQ(boxes_.shown[0].first, CCommandTable::UnavailableText(c.id));
                    EXPECT_EQ(boxes_.shown[0].second, BoxIcon::Information);
                } else {
                    EXPECT_EQ(last.where,
                              c.route == CommandRoute::Frame ? Dispatched::Frame : Dispatched::App);
                    EXPECT_TRUE(boxes_.shown.empty());
                }
                break;
        }
        EXPECT_EQ(last.id, c.id);
        // Some commands minimise the window; restoring it gives the next command a normal frame to
        // work on.
        if (frame_->IsIconized()) frame_->Iconize(false);
    }
    // The pane clicks and the File button did what they say; no address was opened (the
    // app folder only after Yes).
    EXPECT_EQ(hook_.dialogs, (std::vector<int>{CCustomizeDlg::IDD, res::IDD_ABOUT}));
    EXPECT_TRUE(urls_.empty());
    EXPECT_TRUE(frame_->IsShown());
}

TEST_F(MainFrameTest, PaneAndFileMenusAndCustomHandlers) {
    frame_->RunCommand(res::ID_PANE_USER);
    frame_->RunCommand(res::ID_PANE_CREDITS);
    frame_->RunCommand(res::ID_PANE_CONNECTION);
    frame_->RunCommand(res::ID_FILE_BUTTON);
    // One menu id per command, in the order they were run. The second, 27039, is what the credits
    // pane opens, known to the status pane test as IDR_CREDITS_PANE_MENU.
    EXPECT_EQ(menus_, (std::vector<int>{27059, 27039, 27041, 1}));

    int sent = 0;
    // A custom handler comes before the frame's own handling: it runs once, no box appears, and
    // the dispatch is reported as Custom.
    frame_->SetCommandHandler(res::ID_SEND_RECEIVE, [&] { ++sent; });
    frame_->RunCommand(res::ID_SEND_RECEIVE);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(frame_->GetLastCommand().where, Dispatched::Custom);

    // A high command chosen in a menu arrives with its stand-in id.
    wxCommandEvent event(wxEVT_MENU, CCommandTable::MenuIdOf(res::ID_NEW_PERSONALIZED));
    // The frame has to turn the menu id back into the command's own id before running it, and the
    // check below compares with the real one.
    frame_->ProcessWindowEvent(event);
    EXPECT_EQ(frame_->GetLastCommand().id, res::ID_NEW_PERSONALIZED);
}

TEST_F(MainFrameTest, FolderCommandsAskFirstAndReportAFolderThatCannotBeOpened) {
    // Answers are used in order: the first run gets No and opens nothing, the second gets Yes and
    // opens one address.
    boxes_.answers = {BoxAnswer::No, BoxAnswer::Yes};
    frame_->RunCommand(res::ID_OPEN_APP_FOLDER);
    EXPECT_TRUE(urls_.empty());
    frame_->RunCommand(res::ID_OPEN_APP_FOLDER);
    ASSERT_EQ(urls_.size(), 1u);
    // rfind() from position 0 is a "starts with" test; the rest of the path depends on the
    // machine.
    EXPECT_EQ(urls_[0].rfind("file:///", 0), 0u);
    EXPECT_EQ(boxes_.asked,
              (std::vector<std::string>{FrameTexts::kFolderQuestion, FrameTexts::kFolderQuestion}));
    frame_->Hooks().openUrl = [](const std::string&) { return false; };
    boxes_.answers = {BoxAnswer::Yes};
    frame_->RunCommand(res::ID_OPEN_APP_FOLDER);
    // The recorder is not cleared in this test, so a single entry also shows that the two earlier
    // runs raised no box.
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first.rfind("Unable to explore the folder [/", 0), 0u);
    EXPECT_EQ(boxes_.shown[0].second, BoxIcon::Warning);
}

TEST_F(MainFrameTest, ViewCommandsAreDisabledWithoutAViewAndShowConversationFollowsTheView) {
    // Asks as the toolkit does, with an update event. ProcessWindowEvent() handles it before
    // returning, so the answer can be read from the event straight away.
    auto state = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame_);
        frame_->ProcessWindowEvent(update);
        return update.GetEnabled();
    };
    // Replying needs a view to act on, while writing a new message does not.
    EXPECT_FALSE(state(res::ID_REPLY));
    EXPECT_TRUE(state(res::ID_NEW_MESSAGE));
    EXPECT_FALSE(state(res::ID_SHOW_CONVERSATION));
    // No list window has been set yet, so the change below comes from the view id alone.
    frame_->SetCurrentViewId(6);
    EXPECT_TRUE(state(res::ID_SHOW_CONVERSATION));
    auto* view = new RecordingView(frame_->GetRowParent());
    view->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, res::ID_REPLY);
    frame_->SetListWindow(view);
    // The frame passes the question on to the list window, whose handler enables the command.
    EXPECT_TRUE(state(res::ID_REPLY));
}

// The ribbon button bar that holds `id`.
wxRibbonButtonBar* BarOf(wxWindow* root, int id) {
    // Searches depth first. A bar without the id is not the end of the search: control falls
    // through to its children and then back to its siblings.
    if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(root)) {
        for (std::size_t i = 0; i < bar->GetButtonCount(); ++i)
            if (bar->GetItemId(bar->GetItem(i)) == id) return bar;
    }
    for (wxWindow* child : root->GetChildren())
        if (wxRibbonButtonBar* found = BarOf(child, id)) return found;
    // Null means not found in this subtree; the caller's loop goes on with the next child, and the
    // tests assert on the final result.
    return nullptr;
}

TEST_F(MainFrameTest, RibbonButtonsRunTheirCommandsDropTheirMenusAndAskTheViewForTheirState) {
    auto* view = new RecordingView(frame_->GetRowParent());
    int asked = 0;
    view->Bind(
        wxEVT_UPDATE_UI,
        [&](wxUpdateUIEvent& e) {
            ++asked;
            e.Enable(false);
        },
        res::ID_REPLY);
    frame_->SetListWindow(view);

    wxRibbonButtonBar* general = BarOf(frame_->GetRibbon(), res::ID_REPLY);
    ASSERT_NE(general, nullptr);
    static_cast<wxWindow*>(general)->UpdateWindowUI(wxUPDATE_UI_NONE);  // what idle time does
    // A lower bound only, because the toolkit may ask more often than the one explicit call.
    EXPECT_GE(asked, 1);

    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, res::ID_REPLY, general);
    click.SetEventObject(general);
    general->GetEventHandler()->ProcessEvent(click);
    // Exactly one entry, so the click was not delivered twice. It arrives although the view has
    // just disabled the command, because the event is sent straight to the bar's handler.
    EXPECT_EQ(view->got, std::vector<int>{res::ID_REPLY});

    wxRibbonButtonBar* create = BarOf(frame_->GetRibbon(), res::ID_NEW_SMS_MESSAGE);
    ASSERT_NE(create, nullptr);
    wxRibbonButtonBarEvent drop(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, res::ID_NEW_SMS_MESSAGE, create);
    drop.SetEventObject(create);
    create->GetEventHandler()->ProcessEvent(drop);
    // For a drop-down, the popup hook receives the id of the button's command.
    EXPECT_EQ(menus_, std::vector<int>{res::ID_NEW_SMS_MESSAGE});
    wxRibbonButtonBarEvent main(wxEVT_RIBBONBUTTONBAR_CLICKED, res::ID_NEW_SMS_MESSAGE, create);
    main.SetEventObject(create);
    create->GetEventHandler()->ProcessEvent(main);
    // One box in total: the main click raised it, and the drop-down before it raised none.
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "SMS Text Message is not available yet.");
}

// A click whose command opens a window (here a box), or whose drop-down opens a menu,
// leaves neither the button nor its group highlighted, although the mouse left them
// without a leave event.
TEST_F(MainFrameTest, AClickedRibbonButtonAndItsGroupDoNotStayHighlighted) {
    wxRibbonButtonBar* create = BarOf(frame_->GetRibbon(), res::ID_NEW_SMS_MESSAGE);
    ASSERT_NE(create, nullptr);
    auto* group = dynamic_cast<wxRibbonPanel*>(create->GetParent());
    ASSERT_NE(group, nullptr);
    const wxRect button = create->GetItemRect(res::ID_NEW_SMS_MESSAGE);
    // With an empty rectangle the points computed below would not lie on the button.
    ASSERT_FALSE(button.IsEmpty());
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // The group needs the point in its own coordinates, the bar in the bar's. With the bar at (4,
    // 3) in the group and the button at (10, 0) in the bar, the group gets (16, 5) and the bar
    // gets (12, 2).
    enter.SetPosition(create->GetPosition() + button.GetPosition() + wxPoint(2, 2));
    group->GetEventHandler()->ProcessEvent(enter);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(button.GetPosition() + wxPoint(2, 2));
    create->GetEventHandler()->ProcessEvent(move);
    // Proves that the made-up mouse events do highlight; otherwise the checks after the click
    // would pass for nothing.
    ASSERT_NE(create->GetHoveredItem(), nullptr);
    ASSERT_TRUE(group->IsHovered());

    // Its drop-down part opens the menu of the button, whose item opens a window.
    for (const wxEventType type : {wxEVT_RIBBONBUTTONBAR_CLICKED, wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED}) {
        SCOPED_TRACE(type == wxEVT_RIBBONBUTTONBAR_CLICKED ? "button" : "drop-down");
        // Each pass highlights again, because the pass before it has removed the highlight.
        group->GetEventHandler()->ProcessEvent(enter);
        create->GetEventHandler()->ProcessEvent(move);
        ASSERT_NE(create->GetHoveredItem(), nullptr);
        ASSERT_TRUE(group->IsHovered());
        wxRibbonButtonBarEvent click(type, res::ID_NEW_SMS_MESSAGE, create);
        click.SetEventObject(create);
        create->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(create->GetHoveredItem(), nullptr);
        EXPECT_FALSE(group->IsHovered());
    }
}

TEST_F(MainFrameTest, LayoutsSwitchPagesNavigationAndFileMenu) {
    CEventItem item;
    // Gives the event manager something to lose, so the count of 0 after switching to the
    // logged-out layout means it was emptied.
    frame_->GetEventManager().Add(item);
    frame_->ShowLoggedOutLayout();
    wxRibbonBar* ribbon = frame_->GetRibbon();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(ribbon->IsPageShown(i)) << i;
    EXPECT_TRUE(ribbon->IsPageShown(4));
    EXPECT_EQ(ribbon->GetActivePage(), 4);
    EXPECT_EQ(frame_->GetNavigationWidth(), 0);
    EXPECT_EQ(frame_->GetFileMenuId(), res::IDR_LOGGED_OUT_MENU);
    EXPECT_EQ(frame_->GetEventManager().GetCount(), 0);
    frame_->RunCommand(res::ID_FILE_BUTTON);
    EXPECT_EQ(menus_.back(), res::IDR_LOGGED_OUT_MENU);

    // Brings back the pages, the navigation width and the File menu that a fresh frame starts
    // with.
    frame_->ShowLoggedInLayout();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(ribbon->IsPageShown(i)) << i;
    EXPECT_FALSE(ribbon->IsPageShown(4));
    EXPECT_EQ(ribbon->GetActivePage(), 0);
    EXPECT_EQ(frame_->GetNavigationWidth(), CMainFrame::kNavigationWidth);
    EXPECT_EQ(frame_->GetFileMenuId(), res::IDR_MAINFRAME);
    // Settings that cannot be validated give the warning (no caption of its own).
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, FrameTexts::kSettingsWarning);
}

TEST_F(MainFrameTest, BusyAndIdleIconsSwap) {
    auto& panes = frame_->GetStatusPanes();
    EXPECT_FALSE(panes.IsBusyShown());
    const wxBitmap idle = panes.GetConnectionBitmap();
    panes.SetBusy();
    EXPECT_TRUE(panes.IsBusyShown());
    const wxBitmap busy = panes.GetConnectionBitmap();
    // If just one of the two had failed to load, they would still compare as different, so both
    // must be valid first.
    ASSERT_TRUE(idle.IsOk());
    ASSERT_TRUE(busy.IsOk());
    EXPECT_FALSE(idle.IsSameAs(busy));
    panes.SetIdle();
    // IsSameAs() compares the shared data, not the pixels, so the panes must go back to the bitmap
    // they used before and not load an equal one.
    EXPECT_TRUE(panes.GetConnectionBitmap().IsSameAs(idle));
}

// What this process writes on its standard error while the capture lives.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so output from C libraries is caught along with that of C++
    // streams. Text buffered earlier is flushed first, so it goes to the old target and not into
    // the file.
    explicit StderrCapture(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = dup(2);
        // Truncating lets the same file name serve for several captures without old text showing
        // up in a later one.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file by itself, so the extra descriptor can be closed.
        dup2(fd, 2);
        ::close(fd);
    }
    // Covers a capture whose text was never asked for.
    ~StderrCapture() { Restore(); }
    // Ends the capture before reading, so the flushed text is in the file; anything written
    // afterwards is not captured.
    std::string Text() {
        Restore();
        std::ifstream in(file_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Runs from both Text() and the destructor. The first call sets saved_ to -1 and later ones
    // return at once, so an already closed descriptor is never used again.
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::filesystem::path file_;
    int saved_ = -1;
};

// A pane with no room (the status line of the home page, a pane the user hid) takes
// its text without drawing it: drawn, its rectangle less its borders has a negative
// size, and the toolkit's drawing prints "Invalid rectangle" on the standard error.
// Menu and tool help goes to the status line, so every menu opened on the home page
// did that. The text is kept and shows once the pane is shown again.
TEST_F(MainFrameTest, TextsOfPanesWithNoRoomKeepTheirTextAndDrawNothing) {
    auto& panes = frame_->GetStatusPanes();
    wxStatusBar* bar = frame_->GetStatusBar();
    // Each case supplies its own way to hide a pane, set its text and show it again, and the loop
    // below applies them in that order with the same checks.
    struct Case {
        const char* what;
        int field;
        std::function<void()> hide;
        std::function<void()> setText;
        std::function<void()> show;
        const char* text;
    };
    const Case cases[] = {
        {"menu help on a hidden status line", CMainStatusPanes::kStatusLine,
         [&] { panes.ShowStatusLine(false); },
         [&] {
             // Help is given, withdrawn and given again, so putting back the earlier text is also
             // exercised while the pane has no room.
             frame_->DoGiveHelp("Opens the settings", true);
             frame_->DoGiveHelp("", false);
             frame_->DoGiveHelp("Opens the settings", true);
         },
         [&] { panes.ShowStatusLine(true); }, "Opens the settings"},
        {"a hidden user pane", CMainStatusPanes::kUser,
         [&] { panes.SetHiddenPanes({CMainStatusPanes::kUser}); }, [&] { panes.SetUserText("alice"); },
         [&] { panes.SetHiddenPanes({}); }, "alice"},
        {"a hidden message pane", CMainStatusPanes::kMessage,
         [&] { panes.SetHiddenPanes({CMainStatusPanes::kMessage}); },
         [&] { panes.SetMessageText("Sending Message..."); }, [&] { panes.SetHiddenPanes({}); },
         "Sending Message..."},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hide();
        // Lets the bar lay itself out and repaint before its fields are measured and the capture
        // begins.
        wxTheApp->Yield(true);
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(c.field, rect));
        EXPECT_LE(rect.width, 0) << "the pane has no room";
        std::string complaints;
        {
            StderrCapture capture(dir.path() / "stderr.txt");
            c.setText();
            // Repainting happens when events are handled, so this must run inside the capture for
            // drawing complaints to be seen.
            wxTheApp->Yield(true);
            complaints = capture.Text();
        }
        // Looks only for this phrase, so unrelated toolkit output does not fail the test.
        EXPECT_EQ(complaints.find("Invalid rectangle"), std::string::npos) << complaints;
        EXPECT_EQ(bar->GetStatusText(c.field), c.text);
        c.show();
        ASSERT_TRUE(bar->GetFieldRect(c.field, rect));
        EXPECT_GT(rect.width, 0);
        EXPECT_EQ(bar->GetStatusText(c.field), c.text);
    }
}

TEST_F(MainFrameTest, StatusPanesKeepTheirNullRules) {
    auto& panes = frame_->GetStatusPanes();
    wxStatusBar* bar = frame_->GetStatusBar();
    EXPECT_FALSE(panes.Create(bar));  // a second Create adds nothing
    EXPECT_EQ(bar->GetFieldsCount(), 5);
    // Null does not mean the same for every pane: the user and message panes keep their text,
    // while the credits pane is emptied.
    panes.SetUserText("alice");
    panes.SetUserText(nullptr);
    EXPECT_EQ(bar->GetStatusText(CMainStatusPanes::kUser), "alice");
    panes.SetCreditsText("Credits: 5");
    panes.SetCreditsText(nullptr);
    EXPECT_EQ(bar->GetStatusText(CMainStatusPanes::kCredits), "");
    panes.SetMessageText("Sending Message...");
    panes.SetMessageText(nullptr);
    EXPECT_EQ(bar->GetStatusText(CMainStatusPanes::kMessage), "Sending Message...");
    panes.ShowStatusLine(false);
    EXPECT_FALSE(panes.IsStatusLineShown());
    // Hiding sets the width to 0 and keeps the field, so the indexes of the other panes do not
    // shift.
    EXPECT_EQ(bar->GetStatusWidth(CMainStatusPanes::kStatusLine), 0);
    panes.ShowStatusLine(true);
    // In a wxStatusBar a positive width is a fixed number of pixels and a negative one a share of
    // the free space, so this expects a fixed width.
    EXPECT_GT(bar->GetStatusWidth(CMainStatusPanes::kStatusLine), 0);
    EXPECT_EQ(CMainStatusPanes::CommandOfField(CMainStatusPanes::kConnection), res::ID_PANE_CONNECTION);
    // Zero stands for a field that has no command.
    EXPECT_EQ(CMainStatusPanes::CommandOfField(CMainStatusPanes::kMessage), 0);
    // A click on the credits field runs 8002.
    wxRect rect;
    ASSERT_TRUE(bar->GetFieldRect(CMainStatusPanes::kCredits, rect));
    EXPECT_EQ(panes.CommandAt(rect.GetPosition() + wxPoint(2, 2)), res::ID_PANE_CREDITS);
    wxMouseEvent click(wxEVT_LEFT_UP);
    click.SetPosition(rect.GetPosition() + wxPoint(2, 2));
    click.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(click);
    // Handles whatever the click has queued, so the command has run before it is checked.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(frame_->GetLastCommand().id, res::ID_PANE_CREDITS);
    EXPECT_EQ(menus_.back(), res::IDR_CREDITS_PANE_MENU);
}

TEST_F(MainFrameTest, PopupShowsItsTextAndItsLinkOpensTheWindow) {
    int inboxOpened = 0;
    frame_->Hooks().openInbox = [&] { ++inboxOpened; };
    // Hidden on purpose, so that finding the frame shown later proves that the link brought it
    // back.
    frame_->Hide();
    frame_->ShowNotifier("You have 1 new incoming SMS text message");
    CXTPPopupControlEx& popup = frame_->GetNotifier();
    wxTheApp->Yield(true);
    EXPECT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.GetMessageText(), "You have 1 new incoming SMS text message");
    EXPECT_EQ(popup.GetSize(), wxSize(CXTPPopupControlEx::kWidth, CXTPPopupControlEx::kHeight));
    EXPECT_EQ(popup.GetLink()->GetLabel(), "Click here to open.");
    wxHyperlinkEvent click(popup.GetLink(), CXTPPopupControlEx::kLinkId, "");
    popup.GetLink()->GetEventHandler()->ProcessEvent(click);
    // The link goes through the normal command path, which shows the frame, calls the openInbox
    // hook once and closes the popup.
    EXPECT_EQ(frame_->GetLastCommand().id, res::ID_OPEN_FROM_TRAY);
    EXPECT_EQ(frame_->GetLastCommand().where, Dispatched::Frame);
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_EQ(inboxOpened, 1);
    EXPECT_FALSE(popup.IsShown());
}

TEST_F(MainFrameTest, NoTrayUnderXvfbAndNoBox) {
    // Failing to make the icon is an ordinary result, told by the return value and not by a
    // message box.
    EXPECT_FALSE(frame_->CreateTrayIcon());
    EXPECT_FALSE(frame_->HasTrayIcon());
    EXPECT_TRUE(boxes_.shown.empty());
    // Without a tray, hiding to the tray iconises instead, so the window stays reachable.
    frame_->RunCommand(res::ID_MINIMIZE_TO_TRAY);
    EXPECT_TRUE(frame_->IsShown());
    frame_->Iconize(false);
}

TEST_F(MainFrameTest, PreviewPaneTogglesTheContentRowAndSlotsSwitchWindows) {
    EXPECT_TRUE(frame_->IsContentRowShown());
    frame_->RunCommand(res::ID_PREVIEW_PANE);
    EXPECT_FALSE(frame_->IsContentRowShown());
    EXPECT_FALSE(frame_->IsPreviewPaneShown());
    frame_->RunCommand(res::ID_PREVIEW_PANE);
    EXPECT_TRUE(frame_->IsContentRowShown());

    auto* a = new wxPanel(frame_->GetRowParent());
    auto* b = new wxPanel(frame_->GetRowParent());
    // The replaced window is handed back hidden, not destroyed, so the caller can put it in again,
    // as happens with the first panel below.
    wxWindow* first = frame_->SetContentWindow(a);
    EXPECT_NE(first, nullptr);
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(frame_->SetContentWindow(b), a);
    EXPECT_EQ(frame_->SetContentWindow(a), b);
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    // Hiding the row unsplits the inner splitter. The frame must remember the content window
    // meanwhile, because showing the row again has to bring back the same one.
    frame_->ShowContentRow(false);
    EXPECT_FALSE(frame_->GetInnerSplitter()->IsSplit());
    frame_->ShowContentRow(true);
    EXPECT_TRUE(frame_->GetInnerSplitter()->IsSplit());
    EXPECT_EQ(frame_->GetContentWindow(), a);
}

// Keeps its results in variables of the test, since the frame owns the object and the counts must
// stay readable after it has been closed.
class FakeStaticMessage : public IStaticMessageWindow {
public:
    explicit FakeStaticMessage(int& made, int& closed, wxString& text) : closed_(closed), text_(text) {
        ++made;
    }
    void SetMessageText(const wxString& text) override { text_ = text; }
    void CloseWindow() override { ++closed_; }

private:
    int& closed_;
    wxString& text_;
};

TEST_F(MainFrameTest, StaticMessageReplacesItsTextAndClosesOnce) {
    frame_->CloseStaticMessage();       // none open: nothing happens
    frame_->ShowStaticMessage("none");  // no window can be made: not shown
    EXPECT_FALSE(frame_->IsStaticMessageShown());
    int made = 0, closed = 0;
    wxString text;
    frame_->Hooks().createStaticMessage = [&](wxWindow*) {
        return std::make_unique<FakeStaticMessage>(made, closed, text);
    };
    frame_->ShowStaticMessage("Loading Contact Folders...");
    // A message that is already open gets the new text, so the factory has run only once for the
    // two calls.
    frame_->ShowStaticMessage("Second");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(text, "Second");
    frame_->CloseStaticMessage();
    // Closing again does nothing, which keeps the count at 1.
    frame_->CloseStaticMessage();
    EXPECT_EQ(closed, 1);
}

TEST_F(MainFrameTest, CloseBoxHidesAndExitAsksAndComposeWindowsBlockIt) {
    EXPECT_FALSE(frame_->Close());  // the close box: iconised (no tray), not closed
    EXPECT_TRUE(frame_->IsShown());
    frame_->Iconize(false);
    // Returns the running number of compose windows opened. After two openings and one closing
    // that number is still 2, while the count of open windows is 1.
    EXPECT_EQ(frame_->ComposeWindowOpened(), 1);
    EXPECT_EQ(frame_->ComposeWindowOpened(), 2);
    frame_->ComposeWindowClosed();
    // The user agrees to exit, yet the one compose window still open makes the frame refuse with a
    // box and stay.
    boxes_.answers = {BoxAnswer::Yes};
    frame_->RunCommand(res::ID_APP_EXIT);
    ASSERT_EQ(boxes_.asked.size(), 1u);
    EXPECT_EQ(boxes_.asked[0], FrameTexts::kExitQuestion);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, FrameTexts::kCloseRefused);
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_EQ(frame_->GetComposeWindowsOpened(), 2);
    EXPECT_EQ(frame_->GetOpenComposeWindows(), 1);
}

TEST(MainFrame, ShowsProductTitleAndCloses) {
    auto* frame = new CMainFrame();
    frame->Show();
    wxTheApp->Yield(true);
    EXPECT_EQ(frame->GetTitle(), "Missivant");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->Close(true));
    wxTheApp->ProcessIdle();  // deletes the frame and its popup windows
    // The list is global to the process, so a top-level window left behind by an earlier test
    // would fail this check too.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

// The dialog is built but never shown, so its texts must be ready after construction. Server and
// build details vary, so only the start of those lines is compared.
TEST(AboutDlg, ShowsItsThreeLines) {
    CAboutDlg dlg(nullptr);
    EXPECT_EQ(dlg.GetId(), res::IDD_ABOUT);
    EXPECT_EQ(dlg.GetVersionLine(), "Missivant, version 7.5 (rev 3) Release");
    EXPECT_TRUE(dlg.GetServerLine().StartsWith("Using server: "));
    EXPECT_TRUE(dlg.GetBuildLine().StartsWith("TC: "));
    EXPECT_FALSE(dlg.GetBuildLine().Contains("source_id="));
}

TEST(DlgSplash, WithoutItsImageShowsOnlyTextsAndReplacesTheStatus) {
    // Made with new because Destroy() deletes the window later, during the idle pass at the end.
    auto* splash = new CDlgSplash();
    splash->Show();
    EXPECT_FALSE(splash->IsPictureShown());
    EXPECT_EQ(splash->GetStatusLine(), "Initializing Missivant...");
    splash->SetStatusText("Finding profiles...");
    splash->SetStatusText("Loading resources...");
    // Only the latest text remains: a new status is not appended to the one before it.
    EXPECT_EQ(splash->GetStatusLine(), "Loading resources...");
    splash->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace missivant
