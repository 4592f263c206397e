// What a desktop user expects of the main window and the windows it opens, with the
// frame and its profile session wired as the application wires them:
//  - dialogs open centred on the main window;
//  - Escape closes Find and Manage, Connection Diagnostics and the export wizard;
//  - Remind Me starts in its text;
//  - the new-message announcement waits while a dialog of the program is open;
//  - the main window comes back where the profile last left it, and first shows there;
//  - a right click on a quick-access button offers Customize;
//  - a ribbon button's tool tip goes when its click opens a window or a menu;
//  - a failed compaction says to contact support and asks whether to exit.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/ui/DlgRemindMe.h"
#include "contacts/ui/SearchDlg.h"
#include "res/Commands.h"
#include "shell/FrameTexts.h"
#include "shell/ProfileSession.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "storage/SettingsFile.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

wxPoint Middle(const wxRect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

// Runs `look` on the next modal dialog once it shows, then ends it with `answer`
// unless `look` ended it.
void OnNextModal(std::function<void(wxDialog&)> look, int answer = wxID_CANCEL) {
    auto step = std::make_shared<std::function<void()>>();
    *step = [look, answer, step] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown()) {
                look(*dialog);
                if (dialog->IsModal()) dialog->EndModal(answer);
                return;
            }
        wxTheApp->CallAfter(*step);
    };
    wxTheApp->CallAfter(*step);
}

// Escape as the toolkit hands it to a dialog (before any control sees the key).
void PressEscape(wxWindow& dialog) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

template <class T>
T* FindShown() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown() && !found->IsBeingDeleted())
            return found;
    return nullptr;
}

wxRibbonButtonBar* BarOf(wxRibbonBar* ribbon, int id) {
    for (wxWindow* page : ribbon->GetChildren())
        for (wxWindow* panel : page->GetChildren())
            for (wxWindow* child : panel->GetChildren())
                if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(id)) {
                    ribbon->SetActivePage(static_cast<wxRibbonPage*>(page));
                    return bar;
                }
    return nullptr;
}

class DesktopHabitsTest : public MainWindowFixture {
protected:
    // The main window away from the middle of the screen, so that a dialog centred on
    // the screen is not centred on it.
    void MoveFrameAside() {
        frame->SetSize(60, 40, 900, 700);
        wxTheApp->Yield(true);
    }
};

TEST_F(DesktopHabitsTest, DialogsOpenCentredOnTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    MoveFrameAside();
    const wxPoint middle = Middle(frame->GetScreenRect());
    for (const int command : {res::ID_CLAIM_CREDITS, res::ID_TEST_CONNECTIVITY, res::ID_REMIND_ME,
                              res::ID_APP_ABOUT, res::ID_EXPORT_CONTACTS}) {
        SCOPED_TRACE(command);
        std::optional<wxPoint> seen;
        OnNextModal([&](wxDialog& dialog) { seen = Middle(dialog.GetScreenRect()); });
        frame->RunCommand(command);
        ASSERT_TRUE(seen.has_value());
        EXPECT_NEAR(seen->x, middle.x, 2);
        EXPECT_NEAR(seen->y, middle.y, 2);
    }
    // Find and Manage stays open beside the main window.
    frame->RunCommand(res::ID_FIND_AND_MANAGE);
    CSearchDlg* find = FindShown<CSearchDlg>();
    ASSERT_NE(find, nullptr);
    EXPECT_NEAR(Middle(find->GetScreenRect()).x, middle.x, 2);
    EXPECT_NEAR(Middle(find->GetScreenRect()).y, middle.y, 2);
    find->Destroy();
}

TEST_F(DesktopHabitsTest, EscapeClosesFindAndManageDiagnosticsAndTheExportWizard) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    for (const int command : {res::ID_TEST_CONNECTIVITY, res::ID_EXPORT_CONTACTS}) {
        SCOPED_TRACE(command);
        bool closed = false;
        OnNextModal([&](wxDialog& dialog) {
            PressEscape(dialog);
            closed = !dialog.IsModal();
        });
        frame->RunCommand(command);
        EXPECT_TRUE(closed);
    }
    frame->RunCommand(res::ID_FIND_AND_MANAGE);
    CSearchDlg* find = FindShown<CSearchDlg>();
    ASSERT_NE(find, nullptr);
    PressEscape(*find);
    EXPECT_TRUE(PumpUntil([] { return FindShown<CSearchDlg>() == nullptr; }, 10'000));
    if (CSearchDlg* left = FindShown<CSearchDlg>()) left->Destroy();
}

// Every control of Find and Manage gets the height it needs, on every page (a squeezed
// control is drawn cut, and the toolkit complains of each one on the log).
TEST_F(DesktopHabitsTest, FindAndManageGivesEveryControlItsHeight) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    frame->RunCommand(res::ID_FIND_AND_MANAGE);
    CSearchDlg* find = FindShown<CSearchDlg>();
    ASSERT_NE(find, nullptr);
    auto* tabs = dynamic_cast<wxNotebook*>(find->FindWindow(CSearchDlg::IDC_TABS));
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> squeezed;
    const std::function<void(wxWindow*)> look = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (!child->IsShown()) continue;
            const bool control = dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxButton*>(child) ||
                                 dynamic_cast<wxChoice*>(child) || dynamic_cast<wxTextCtrl*>(child) ||
                                 dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxComboBox*>(child);
            if (control && child->GetSize().y < child->GetBestSize().y)
                squeezed.push_back(child->GetLabel().utf8_string() + " " + std::to_string(child->GetSize().y) + " < " +
                                   std::to_string(child->GetBestSize().y));
            look(child);
        }
    };
    for (std::size_t page = 0; page < tabs->GetPageCount(); ++page) {
        tabs->SetSelection(page);
        wxTheApp->Yield(true);
        look(tabs->GetPage(page));
    }
    look(find);
    EXPECT_EQ(squeezed, std::vector<std::string>{});
    find->Destroy();
}

TEST_F(DesktopHabitsTest, RemindMeStartsInItsText) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    bool inText = false;
    std::string focused = "nothing";
    OnNextModal([&](wxDialog& dialog) {
        wxWindow* body = dialog.FindWindow(CDlgRemindMe::IDC_BODY);
        ASSERT_NE(body, nullptr);
        const auto inBody = [body] {
            for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent())
                if (w == body) return true;
            return false;
        };
        inText = PumpUntil(inBody, 10'000);
        if (wxWindow* focus = wxWindow::FindFocus()) focused = wxString(focus->GetClassInfo()->GetClassName()).utf8_string();
    });
    frame->RunCommand(res::ID_REMIND_ME);
    EXPECT_TRUE(inText) << "the focus is in a " << focused;
}

// The announcement switches the main window to the Inbox; while the user answers a
// dialog of the program it waits, and it comes once the dialog is closed.
TEST_F(DesktopHabitsTest, TheAnnouncementWaitsUntilAnOpenDialogIsClosed) {
    ASSERT_NO_FATAL_FAILURE(StartService(WaitingInbox(2)));
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    GetSettingsFile().SetInt(settings_keys::kDisableInboxNotifications, 1);  // the popup, not a box
    frameSession->ShowHomePage();
    CViewManager& views = frameSession->GetViewManager();
    CInboxManager& inbox = session.GetInbox();
    const auto stored = [&] {
        auto lock = inbox.LockFile();
        return inbox.GetFile().IsOpen() ? inbox.GetFile().GetRowCount() : 0;
    };
    int waiting = -1;
    int viewWhileOpen = -1;
    wxDialog question(frame, wxID_ANY, "A question of the program");
    wxTheApp->CallAfter([&] {
        frame->RunCommand(res::ID_SEND_RECEIVE);
        EXPECT_TRUE(PumpUntil([&] { return !inbox.IsRunning() && inbox.IsRetrievalDone() && stored() >= 2; }));
        frameSession->GetTick().Tick();  // a tick with the messages in and the dialog open
        waiting = inbox.GetNewMessageCount();
        viewWhileOpen = views.GetModel().GetCurrentListView();
        question.EndModal(wxID_OK);
    });
    question.ShowModal();
    EXPECT_EQ(waiting, 2);
    EXPECT_NE(viewWhileOpen, view_id::kInbox);
    // Closed: the next tick announces and switches.
    EXPECT_TRUE(PumpUntil([&] { return views.GetModel().GetCurrentListView() == view_id::kInbox; }));
    EXPECT_EQ(inbox.GetNewMessageCount(), 0);
}

TEST_F(DesktopHabitsTest, TheMainWindowComesBackWhereTheProfileLeftIt) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    const wxRect left(120, 90, 820, 610);
    frame->SetSize(left);
    wxTheApp->Yield(true);
    ASSERT_EQ(frame->GetRect(), left);
    session.CloseProfile();  // as Exit and Log Out close it
    frame->Destroy();
    wxTheApp->ProcessIdle();
    frame = nullptr;

    // The next start: the default place first, then the profile's.
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    EXPECT_FALSE(frameSession->RestoreWindowPlacement());  // no profile open yet
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    frame->SetSize(10, 10, 500, 400);
    EXPECT_TRUE(frameSession->RestoreWindowPlacement());
    wxTheApp->Yield(true);
    EXPECT_EQ(frame->GetRect(), left);
}

TEST_F(DesktopHabitsTest, TheMainWindowFirstShowsWhereItWasLeftRestartAfterRestart) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect places[] = {
        {area.x + 130, area.y + 60, 700, 520},                              // in the middle
        {area.GetRight() + 1 - 640, area.GetBottom() + 1 - 480, 640, 480},  // flush with the corner
    };
    for (const wxRect& left : places) {
        frame->SetSize(left);
        ASSERT_TRUE(PumpUntil([&] { return OuterWindowRect(*frame) == left; }));
        // Three restarts: each start shows the frame where the last one left it.
        for (int start = 1; start <= 3; ++start) {
            session.CloseProfile();  // as Exit closes it: the place is kept
            frame->Destroy();
            wxTheApp->ProcessIdle();
            // As the application starts: the frame at its default place, then the profile
            // opened, which shows it.
            frame = CreateMainWindow(session, &frameSession);
            frame->SetSize(10, 10, 500, 400);
            std::optional<wxRect> firstShown;
            frame->Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
                if (event.IsShown() && !firstShown) firstShown = OuterWindowRect(*frame);
                event.Skip();
            });
            ASSERT_TRUE(frameSession->OpenProfile(index));
            ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
            EXPECT_EQ(firstShown, std::optional<wxRect>(left))
                << "start " << start << " at " << left.x << "," << left.y;
            EXPECT_EQ(OuterWindowRect(*frame), left) << "start " << start;
            EXPECT_EQ(frame->GetRect(), left) << "start " << start;
        }
    }
}

TEST_F(DesktopHabitsTest, AKeptPlaceIsFittedToTheScreenThatShowsMostOfIt) {
    const std::vector<wxRect> screens = {{0, 0, 1366, 740}, {1366, 0, 1920, 1050}};
    const struct {
        wxRect kept;
        std::optional<wxRect> place;
    } cases[] = {
        {{100, 50, 800, 600}, wxRect(100, 50, 800, 600)},       // fits where it was
        {{1000, 100, 800, 600}, wxRect(1366, 100, 800, 600)},   // mostly on the second screen
        {{-300, -40, 800, 600}, wxRect(0, 0, 800, 600)},        // partly off the first
        {{200, 100, 1600, 900}, wxRect(0, 0, 1366, 740)},       // larger than its screen
        {{4000, 2000, 800, 600}, std::nullopt},                 // on no screen now
    };
    for (const auto& c : cases) EXPECT_EQ(FitToScreens(c.kept, screens), c.place) << c.kept.x << "," << c.kept.y;
}

TEST_F(DesktopHabitsTest, ARightClickOnAQuickAccessButtonOffersCustomize) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    std::vector<std::string> offered;
    frame->Hooks().popupMenu = [&](int, wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems()) offered.push_back(item->GetItemLabelText().utf8_string());
    };
    wxToolBar* strip = frame->GetFileStrip();
    ASSERT_FALSE(frame->GetQuickAccessCommands().empty());
    const int button = frame->GetQuickAccessCommands().front();
    ASSERT_NE(strip->FindById(button), nullptr);
    // What the toolkit reports for a right click on a button of the strip.
    wxCommandEvent click(wxEVT_TOOL_RCLICKED, button);
    click.SetEventObject(strip);
    click.SetInt(button);
    strip->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(offered, std::vector<std::string>{"Customize Quick Access Toolbar..."});
    // The arrow at the end of the buttons says what it does.
    EXPECT_EQ(strip->GetToolShortHelp(res::ID_CUSTOMIZE), "Customize Quick Access Toolbar...");
}

TEST_F(DesktopHabitsTest, ARibbonButtonsTipGoesWhenItsClickOpensAWindowOrAMenu) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());  // the message buttons are enabled
    for (const auto& [id, type] : {std::pair{res::ID_APP_ABOUT, wxEVT_RIBBONBUTTONBAR_CLICKED},
                                   std::pair{res::ID_NEW_SMS_MESSAGE, wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED}}) {
        SCOPED_TRACE(id);
        wxRibbonButtonBar* bar = BarOf(frame->GetRibbon(), id);
        ASSERT_NE(bar, nullptr);
        frame->GetRibbon()->Realize();
        static_cast<wxWindow*>(bar)->UpdateWindowUI(wxUPDATE_UI_NONE);  // what idle time does
        wxTheApp->Yield(true);
        // The mouse over the button: the bar shows the button's tip.
        const wxRect button = bar->GetItemRect(id);
        ASSERT_FALSE(button.IsEmpty());
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(button.GetPosition() + wxPoint(2, 2));
        move.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(move);
        ASSERT_NE(bar->GetToolTip(), nullptr);
        std::optional<bool> tipWhileOpen;
        frame->Hooks().popupMenu = [&](int, wxMenu&) { tipWhileOpen = bar->GetToolTip() != nullptr; };
        if (type == wxEVT_RIBBONBUTTONBAR_CLICKED)  // About opens its window
            OnNextModal([&](wxDialog&) { tipWhileOpen = bar->GetToolTip() != nullptr; });
        wxRibbonButtonBarEvent click(type, id, bar);
        click.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(tipWhileOpen.has_value());
        EXPECT_FALSE(*tipWhileOpen);
        frame->Hooks().popupMenu = nullptr;
    }
}

TEST_F(DesktopHabitsTest, AFailedCompactionSaysToContactSupportAndAsksToExit) {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(OpenProfile());
    // The open groups store keeps its file; its name now leads to a folder.
    fs::remove(Folder() / "groups.dat");
    fs::create_directories(Folder() / "groups.dat");
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::No};  // compact; then stay
    frame->RunCommand(res::ID_COMPACT_FOLDERS);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first,
              "Unable to open the Groups file\n\nCompaction has been stopped and Missivant should ideally exit "
              "to preserve data integrity.\n\nPlease contact support if errors persist.");
    EXPECT_EQ(boxes.shown.back().second, BoxIcon::Warning);
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back(), FrameTexts::kExitQuestion);
    EXPECT_TRUE(frame->IsShown());  // No: the program goes on
    fs::remove_all(Folder() / "groups.dat");
}

}  // namespace
}  // namespace missivant::test
