/*
 * Exercises wx controls and window helpers with real windows: a test builds its controls, drives
 * them by direct calls or hand-made events, and reads back their texts, items, places or drops.
 * ControlsTest supplies a shown frame with a panel, and what is created under them goes away with
 * the frame. Because wx frees destroyed top-level windows in idle time, the teardown runs idle
 * processing by hand before it checks that no window is left. Two small subclasses make the link
 * handlers callable, so a click needs no mouse.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/ui/ControlHelpers.h"
#include "kit/ui/WindowFrame.h"
#include "kit/ui/DropFilesTarget.h"
#include "kit/ui/ExtendedControls.h"
#include "storage/TextUtils.h"
#include "support/TestSupport.h"
#include "support/WxPump.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

// Destroy only marks a top-level window for deletion, and the deletion itself happens in idle
// processing. The second pass gives work raised by the first one a chance to run.
void FinishDestroying() {
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
}

// A top-level window for the controls of one test, destroyed at its end.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "Controls", wxDefaultPosition, wxSize(600, 400));
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        FinishDestroying();
        // A window that a test opened without the frame as its owner and left behind would be
        // counted here.
        EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

// Looks at the direct children only, not deeper, and returns the first one of type T, or null if
// there is none.
template <class T>
T* FindChild(const wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

TEST_F(ControlsTest, MessageBarStartsHiddenAndShowsTitleAndText) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bar = new CXTPMessageBarEx;
    // The bar is made in two steps: the constructor takes no parent, and Create then attaches the
    // bar to the panel. The close button is looked at after Create.
    ASSERT_TRUE(bar->Create(panel, 1089));
    sizer->Add(bar, 0, wxEXPAND);
    panel->SetSizer(sizer);
    EXPECT_FALSE(bar->IsShown());
    ASSERT_NE(bar->GetCloseButton(), nullptr);
    EXPECT_EQ(bar->GetCloseButton()->GetToolTipText(), "Close Message Bar");

    // The text holds characters that markup would read as a tag and the start of an entity, so it
    // shows whether the bar escapes what it is given.
    bar->ShowMessage("3 rows are invalid", "Fix them or <skip> them & send", 10068);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetShownTitle(), "3 rows are invalid");
    EXPECT_EQ(bar->GetShownText(), "Fix them or <skip> them & send");
    auto* label = FindChild<wxStaticText>(bar);
    ASSERT_NE(label, nullptr);
    // The bold title and the text, with the text's own markup characters shown as they are.
    EXPECT_EQ(label->GetLabel().utf8_string(), "3 rows are invalid  Fix them or <skip> them & send");

    // The close button hides the bar.
    wxCommandEvent close(wxEVT_BUTTON, bar->GetCloseButton()->GetId());
    // The event goes straight to the button's handler, so the test depends neither on the mouse
    // nor on where the button was laid out.
    close.SetEventObject(bar->GetCloseButton());
    bar->GetCloseButton()->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(bar->IsShown());
}

// CMarkupStatic with its link handling reachable from the test.
class TestMarkupStatic : public CMarkupStatic {
public:
    using CMarkupStatic::CMarkupStatic;
    using CMarkupStatic::OnLinkClicked;
};

TEST_F(ControlsTest, MarkupStaticWithoutMarkupShowsOnlyItsBackground) {
    auto* markup = new TestMarkupStatic(panel, 690, wxDefaultPosition, wxSize(300, 80));
    EXPECT_FALSE(markup->HasMarkup());
    EXPECT_EQ(markup->ToText(), "");
    // The control is 80 pixels high, yet the height reported is at most one line of text: it is
    // measured from the content, not from the window.
    EXPECT_LE(markup->GetMarkupHeight(), markup->GetCharHeight());
    EXPECT_EQ(markup->GetBackgroundFill(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The panel is coloured before the second control is created, and that control then fills its
    // background with the parent's colour instead of the system one.
    panel->SetBackgroundColour(wxColour(0xe4, 0xec, 0xf7));
    auto* onColour = new CMarkupStatic(panel, wxID_ANY);
    EXPECT_EQ(onColour->GetBackgroundFill(), wxColour(0xe4, 0xec, 0xf7));
}

TEST_F(ControlsTest, MarkupStaticShowsMarkupAndHandsLinksToItsHandler) {
    auto* markup = new TestMarkupStatic(panel, 256, wxDefaultPosition, wxSize(400, 100));
    std::vector<std::string> clicked;
    markup->SetLinkHandler([&](const std::string& target) { clicked.push_back(target); });
    // Only the name goes through EscapeHtml, so the tags around it keep working. Unescaped, "<Anna
    // & Ben>" would be read as a tag and be missing from the text.
    markup->SetMarkup(
        "<b>This message is now longer than 160 characters</b><br>You can <a "
        "href=\"hlink_lm\">enable the Long Messages feature</a> for " +
        EscapeHtml("<Anna & Ben>") + ".");
    EXPECT_TRUE(markup->HasMarkup());
    const wxString text = markup->ToText();
    EXPECT_NE(text.Find("This message is now longer than 160 characters"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("enable the Long Messages feature for <Anna & Ben>."), wxNOT_FOUND) << text;
    EXPECT_GT(markup->GetMarkupHeight(), 0);

    // The handler gets the link target exactly as it stands in href. The markup must still be
    // there afterwards, because loading "hlink_lm" as a page would replace it.
    markup->OnLinkClicked(wxHtmlLinkInfo("hlink_lm"));
    EXPECT_EQ(clicked, std::vector<std::string>{"hlink_lm"});
    EXPECT_NE(markup->ToText().Find("Long Messages"), wxNOT_FOUND);  // a click never navigates

    // Empty markup clears what was shown before rather than being ignored.
    markup->SetMarkup("");
    EXPECT_EQ(markup->ToText(), "");
}

// Opens the link handler of the list box to the test. Unlike the one of the single control, it
// also takes the index of the item that was clicked.
class TestMarkupListBox : public CXTPMarkupListBoxEx {
public:
    using CXTPMarkupListBoxEx::CXTPMarkupListBoxEx;
    using CXTPMarkupListBoxEx::OnLinkClicked;
};

TEST_F(ControlsTest, MarkupListBoxKeepsItemsInTheOrderAdded) {
    auto* list = new TestMarkupListBox(panel, 1942, wxDefaultPosition, wxSize(300, 200));
    // AddMarkupItem returns the index of the new item. Zed stays at 0 ahead of Anna at 1, which a
    // sorted list would turn round.
    EXPECT_EQ(list->AddMarkupItem("<b>Zed</b>"), 0);
    EXPECT_EQ(list->AddMarkupItem("<b>Anna</b>"), 1);
    EXPECT_EQ(list->AddMarkupItem("<a href=\"_skipfailedrows_\">skip</a>"), 2);
    ASSERT_EQ(list->GetCount(), 3u);
    // The stored string is the markup itself, tags included, not the text that is displayed.
    EXPECT_EQ(list->GetString(0), "<b>Zed</b>");
    EXPECT_EQ(list->GetString(1), "<b>Anna</b>");
    std::string clicked;
    list->SetLinkHandler([&](const std::string& target) { clicked = target; });
    // Index 2 is the item with the link. The handler set above is given the target but not the
    // index.
    list->OnLinkClicked(2, wxHtmlLinkInfo("_skipfailedrows_"));
    EXPECT_EQ(clicked, "_skipfailedrows_");
}

TEST_F(ControlsTest, StaticExDrawsItsImageWithWhiteTransparent) {
    // An empty rectangle stands for the whole control, here 80 by 60; a rectangle with a size is
    // used unchanged.
    EXPECT_EQ(CStaticEx::DrawRectFor(wxRect(), wxSize(80, 60)), wxRect(0, 0, 80, 60));
    EXPECT_EQ(CStaticEx::DrawRectFor(wxRect(5, 6, 20, 30), wxSize(80, 60)), wxRect(5, 6, 20, 30));

    // One white pixel on the left and one red pixel on the right. Drawn at 4 by 2, the white one
    // covers columns 0 and 1 and the red one columns 2 and 3, so the points tested below lie on
    // both sides and in both rows.
    wxImage image(2, 1);
    image.SetRGB(0, 0, 255, 255, 255);
    image.SetRGB(1, 0, 200, 0, 0);
    const wxImage drawn = CStaticEx::TransparentWhiteBitmap(image, wxSize(4, 2)).ConvertToImage();
    ASSERT_EQ(drawn.GetWidth(), 4);
    ASSERT_EQ(drawn.GetHeight(), 2);
    EXPECT_TRUE(drawn.IsTransparent(0, 0));
    EXPECT_TRUE(drawn.IsTransparent(1, 1));
    EXPECT_FALSE(drawn.IsTransparent(2, 0));
    EXPECT_FALSE(drawn.IsTransparent(3, 1));

    // InitAlpha gives the copy an alpha channel that is fully opaque. White must become
    // transparent in an image that already has alpha too, not only in one without.
    wxImage withAlpha = image.Copy();
    withAlpha.InitAlpha();
    const wxImage drawnAlpha = CStaticEx::TransparentWhiteBitmap(withAlpha, wxSize(2, 1)).ConvertToImage();
    EXPECT_TRUE(drawnAlpha.IsTransparent(0, 0));
    EXPECT_FALSE(drawnAlpha.IsTransparent(1, 0));

    auto* picture = new CStaticEx(panel, 255, wxDefaultPosition, wxSize(80, 60));
    picture->SetImage(image);
    picture->SetSuppressPaint(true);
    EXPECT_TRUE(picture->GetSuppressPaint());
    // Update makes the window carry out pending painting at once, so a count of 0 shows that
    // painting really was suppressed.
    picture->Update();
    EXPECT_EQ(picture->GetPaintCount(), 0);
}

TEST_F(ControlsTest, ListCtrlNamesItsFirstSelectedRow) {
    auto* list = new CXTListCtrlEx(panel, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxLC_REPORT);
    list->InsertColumn(0, "Name");
    for (int i = 0; i < 5; ++i) list->InsertItem(i, wxString::Format("row %d", i));
    EXPECT_EQ(list->GetFirstSelected(), -1);
    // Row 4 is selected before row 2, so the expected 2 is the first in row order, not the first
    // that was selected. Without a selection the answer is -1.
    list->SetItemState(4, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(list->GetFirstSelected(), 2);
}

TEST_F(ControlsTest, MoveListBoxItemsMovesBetweenWxListBoxesWithTheirData) {
    auto* source =
        new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
    auto* target =
        new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
    // The client data are plain numbers cast to pointers. wx does not own or free untyped client
    // data, so nothing has to be released when items move.
    source->Append("Anna", reinterpret_cast<void*>(1));
    source->Append("Ben", reinterpret_cast<void*>(2));
    source->Append("Cleo", reinterpret_cast<void*>(3));
    target->Append("Anna", reinterpret_cast<void*>(1));
    // An empty selection counts as success and changes neither list.
    EXPECT_TRUE(MoveListBoxItems(source, target, false));  // nothing selected
    EXPECT_EQ(source->GetCount(), 3u);
    source->SetSelection(0);
    source->SetSelection(2);
    // Anna and Cleo both leave the source, but Anna is already in the target, so the target grows
    // from one item to two and not to three.
    EXPECT_TRUE(MoveListBoxItems(source, target, false));
    ASSERT_EQ(source->GetCount(), 1u);
    EXPECT_EQ(source->GetString(0), "Ben");
    ASSERT_EQ(target->GetCount(), 2u);
    EXPECT_EQ(target->GetString(1), "Cleo");
    // The number must have moved along with the text, since callers identify an item by it.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(target->GetClientData(1)), 3);
    // With true as the last argument everything moves and the selection is not needed: Ben is
    // joined by Anna and Cleo, which makes three.
    EXPECT_TRUE(MoveListBoxItems(target, source, true));
    EXPECT_EQ(target->GetCount(), 0u);
    EXPECT_EQ(source->GetCount(), 3u);
}

TEST_F(ControlsTest, MenuItemsAreFoundAndRemovedByCommand) {
    // wx menus take command ids below 0x7fff.
    wxMenu menu;
    menu.Append(30771, "Open");
    menu.AppendSeparator();
    menu.Append(30772, "Delete");
    menu.Append(30773, "Properties");
    // The separator takes a position as well: Open is 0, the separator 1 and Delete 2.
    EXPECT_EQ(FindMenuItemByCommand(&menu, 30772), 2);
    EXPECT_EQ(FindMenuItemByCommand(&menu, 30999), -1);
    EXPECT_EQ(FindMenuItemByCommand(nullptr, 30771), -1);
    EXPECT_FALSE(RemoveMenuItemByCommand(&menu, 30999));
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_TRUE(RemoveMenuItemByCommand(&menu, 30772));
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    // Properties was at position 3 and moves up to 2 once Delete is gone, so positions found
    // before a removal no longer hold after it.
    EXPECT_EQ(menu.FindItemByPosition(2)->GetId(), 30773);
    EXPECT_EQ(FindMenuItemByCommand(&menu, 30772), -1);
}

// A dialog whose parent is a page inside a window centres on that window, not on the page.
TEST_F(ControlsTest, ADialogOpenedFromAPageCentresOnThePagesWindow) {
    frame->SetSize(100, 80, 600, 400);
    // The page covers only the top-left part of the much larger frame, so centring on the page
    // would put the dialog clearly outside the tolerance below.
    auto* page = new wxPanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 100));
    wxTheApp->Yield(true);
    wxDialog dialog(page, wxID_ANY, "Child", wxDefaultPosition, wxSize(200, 120));
    CentreOnOwner(&dialog);
    const wxRect owner = frame->GetScreenRect();
    const wxRect placed = dialog.GetScreenRect();
    // Compares centres rather than corners, so the result does not depend on the size the dialog
    // really got. Two pixels are allowed for rounding.
    const wxPoint ownerCentre(owner.x + owner.width / 2, owner.y + owner.height / 2);
    const wxPoint centre(placed.x + placed.width / 2, placed.y + placed.height / 2);
    EXPECT_LE(std::abs(centre.x - ownerCentre.x), 2) << placed.x << " in " << owner.x << "+" << owner.width;
    EXPECT_LE(std::abs(centre.y - ownerCentre.y), 2) << placed.y << " in " << owner.y << "+" << owner.height;
}

// A window placed while hidden shows where it was placed even when the toolkit has
// forgotten the place by the time the window comes on the screen (as it does when it
// first waits for the window manager's frame sizes): it came up at the top-left corner.
TEST_F(ControlsTest, AWindowPlacedWhileHiddenShowsWhereItWasPlaced) {
    frame->SetSize(100, 80, 600, 400);
    wxTheApp->Yield(true);
    const wxRect owner = frame->GetScreenRect();
    // The owner's place is read back because the window manager may have chosen another one. If it
    // is at 100,80 with 600 by 400, a dialog of 200 by 120 belongs at x = 100 + 400 / 2 = 300 and
    // y = 80 + 280 / 2 = 220.
    const wxPoint centred(owner.x + (owner.width - 200) / 2, owner.y + (owner.height - 120) / 2);
    struct Case {
        const char* placer;
        std::function<void(wxDialog*)> place;
        wxPoint expected;
    };
    const Case cases[] = {
        {"CentreOnOwner", [](wxDialog* d) { CentreOnOwner(d); }, centred},
        {"FitAndCentre", [](wxDialog* d) { FitAndCentre(d); }, centred},
        {"MoveScreenFrame", [](wxDialog* d) { MoveScreenFrame(d, wxPoint(150, 130)); }, wxPoint(150, 130)},
    };
    // The first round places a dialog that was never on the screen; the second places one that was
    // shown elsewhere and hidden again.
    for (const bool reshown : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.placer) + (reshown ? ", shown again" : ", first showing"));
            auto* dialog = new wxDialog(frame, wxID_ANY, "Placed", wxDefaultPosition, wxSize(200, 120));
            // Keeps FitAndCentre from shrinking the empty dialog, as the expected place was worked
            // out for 200 by 120.
            dialog->SetMinSize(wxSize(200, 120));
            GtkWidget* widget = dialog->GetHandle();
            ASSERT_TRUE(widget != nullptr && GTK_IS_WINDOW(widget));
            if (reshown) {
                dialog->Move(20, 30);
                dialog->Show();
                // Showing is asynchronous, so the dialog is hidden only after GTK has really
                // mapped it. Hidden earlier, it might never have been on the screen.
                ASSERT_TRUE(test::PumpUntil([widget] { return gtk_widget_get_mapped(widget) != 0; }));
                dialog->Hide();
            }
            c.place(dialog);
            // Goes past wx and calls GTK directly, so the place must be restored from what the
            // placing helper arranged.
            gtk_window_move(GTK_WINDOW(widget), 0, 0);  // the place the toolkit keeps, forgotten
            dialog->Show();
            int x = -1, y = -1;
            // The window manager maps and moves the window in its own time, so the place is polled
            // for up to 3000 ms. The last x and y are kept for the failure text; -1 means the
            // window was never seen mapped.
            const bool there = test::PumpUntil([&] {
                if (!gtk_widget_get_mapped(widget)) return false;
                gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
                return std::abs(x - c.expected.x) <= 2 && std::abs(y - c.expected.y) <= 2;
            }, 3'000);
            EXPECT_TRUE(there) << "shown at " << x << "," << y << " for " << c.expected.x << "," << c.expected.y;
            dialog->Destroy();
            FinishDestroying();
        }
    }
}

TEST_F(ControlsTest, ControlsAreFoundMovedAndGrownInTheDialogsCoordinates) {
    auto* dlg = new wxDialog(frame, wxID_ANY, "Dialog", wxDefaultPosition, wxSize(400, 300));
    auto* inner = new wxPanel(dlg, wxID_ANY, wxPoint(10, 20), wxSize(300, 200));
    new wxStaticText(dlg, wxID_ANY, "label", wxPoint(320, 20));  // so the panel does not fill the dialog
    new wxButton(inner, 3033, "Info", wxPoint(30, 40), wxSize(80, 30));
    dlg->Show();
    wxRect rect;
    // The button is at 30,40 in a panel that is itself at 10,20, so it is at 40,60 in the dialog.
    ASSERT_TRUE(GetControlRect(dlg, 3033, rect));
    EXPECT_EQ(rect, wxRect(40, 60, 80, 30));  // inside the inner panel, in the dialog's coordinates
    EXPECT_FALSE(GetControlRect(dlg, 4040, rect));
    EXPECT_FALSE(GetControlRect(nullptr, 3033, rect));

    // The two numbers are offsets, not a new place: 40 + 5 = 45 and 60 - 10 = 50. The size stays
    // the same.
    EXPECT_TRUE(MoveControl(dlg, 3033, 5, -10));
    ASSERT_TRUE(GetControlRect(dlg, 3033, rect));
    EXPECT_EQ(rect, wxRect(45, 50, 80, 30));
    EXPECT_FALSE(MoveControl(dlg, 4040, 1, 1));

    // Changes the height alone: 30 + 12 = 42, and the negative call below gives 42 - 20 = 22. The
    // top-left corner does not move.
    GrowControlHeight(dlg, 3033, 12);
    ASSERT_TRUE(GetControlRect(dlg, 3033, rect));
    EXPECT_EQ(rect, wxRect(45, 50, 80, 42));
    GrowControlHeight(dlg, 3033, -20);
    ASSERT_TRUE(GetControlRect(dlg, 3033, rect));
    EXPECT_EQ(rect, wxRect(45, 50, 80, 22));
    GrowControlHeight(dlg, 4040, 5);  // a missing control: nothing happens
    dlg->Destroy();
}

TEST_F(ControlsTest, TheDropTargetHandsTheResolvedPathsToTheWindow) {
    test::TempDir dir;
    dir.Write("contacts.csv", "a,b\n");
    dir.Write("notes.txt", "x");
    fs::create_directory(dir / "Exports");
    // A desktop link file whose URL points to the Exports folder. The drop must deliver the
    // folder, not the path of the link file.
    dir.Write("Exports.desktop",
              "[Desktop Entry]\nType=Link\nURL=file://" + (dir / "Exports").string() + "\n");

    CDropFilesBase collector;
    // The extension filter needs its own flag besides the filter text. It applies to files only:
    // the folder has no .csv extension and is still taken.
    collector.SetAcceptFlags(CDropFilesBase::kAcceptFiles | CDropFilesBase::kAcceptFolders |
                             CDropFilesBase::kFilterByExtension);
    collector.SetExtensionFilter(".csv");
    std::vector<std::vector<std::string>> drops;
    AcceptDroppedFiles(panel, collector,
                       [&](const std::vector<std::string>& paths) { drops.push_back(paths); });
    // AcceptDroppedFiles installs its own drop target on the panel. The test fetches it and calls
    // it as wx would at the end of a drag.
    auto* target = dynamic_cast<CDropFilesTarget*>(panel->GetDropTarget());
    ASSERT_NE(target, nullptr);

    wxArrayString files;
    files.Add(wxString::FromUTF8((dir / "contacts.csv").string()));
    files.Add(wxString::FromUTF8((dir / "notes.txt").string()));
    files.Add(wxString::FromUTF8((dir / "Exports.desktop").string()));
    EXPECT_TRUE(target->OnDropFiles(5, 5, files));
    wxArrayString none;
    // With nothing but a file the filter refuses, the drop is reported as not accepted.
    none.Add(wxString::FromUTF8((dir / "notes.txt").string()));
    EXPECT_FALSE(target->OnDropFiles(5, 5, none));
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0],
              (std::vector<std::string>{(dir / "contacts.csv").string(), (dir / "Exports").string()}));
    EXPECT_TRUE(drops[1].empty());  // the window still hears of a drop with nothing to take
}

TEST_F(ControlsTest, TheTreeAcceptsDroppedFilesAndHandsThemOn) {
    test::TempDir dir;
    dir.Write("contacts.csv", "a,b\n");
    fs::create_directory(dir / "Exports");
    auto* tree = new CXTTreeCtrlEx(panel, wxID_ANY);
    // The tree takes files but no folders unless told otherwise, so Exports is left out below
    // although it comes first in the drop.
    EXPECT_EQ(tree->GetAcceptFlags(), CDropFilesBase::kAcceptFiles);
    std::vector<std::string> got;
    int drops = 0;
    tree->SetDropHandler([&](const std::vector<std::string>& paths) {
        got = paths;
        ++drops;
    });
    auto* target = dynamic_cast<CDropFilesTarget*>(tree->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    files.Add(wxString::FromUTF8((dir / "Exports").string()));
    files.Add(wxString::FromUTF8((dir / "contacts.csv").string()));
    EXPECT_TRUE(target->OnDropFiles(1, 1, files));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(got, std::vector<std::string>{(dir / "contacts.csv").string()});
    // The tree also keeps the paths of the last drop, so they can be read without a handler.
    EXPECT_EQ(tree->GetDroppedPaths(), got);
}

}  // namespace
}  // namespace missivant
