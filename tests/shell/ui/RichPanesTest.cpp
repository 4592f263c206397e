// The HTML panes, the phone preview, Help and the conversation view in windows:
// the home page shows after the profile opens and the signed-out page after Log
// Out; a command link runs its command without navigating (the purchase link
// opens the account page with a session id from the simulator); an https link
// goes to the launcher; the phone preview refuses a user's navigation and sends
// the phone's User-Agent on its own; Help opens the book; the conversation view
// draws a contact's bubbles; a pane uncovered by a closed window is drawn again.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/popupwin.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "account/AccountTestSupport.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/ui/WxDispatcher.h"
#include "res/Commands.h"
#include "compose/RichAttachment.h"
#include "richpages/RichPageEditor.h"
#include "richpages/ui/RichPageEditorOpener.h"
#include "richpages/ui/RichPageTools.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
#include "kit/BrowserRules.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/HelpLauncher.h"
#include "kit/ui/ViewConversation.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichContent.h"
#include "shell/ui/ViewRichMessages.h"

namespace missivant::test {
namespace {

// Runs the UI until `done` holds: a page loads within half a minute.
bool PumpPage(const std::function<bool()>& done) { return PumpUntil(done, 30'000, 5); }

// A navigation the page would start (a click on a link): true when it was let through.
bool Navigate(CHtmlCtrl& pane, const std::string& url) {
    wxWebViewEvent event(wxEVT_WEBVIEW_NAVIGATING, pane.GetWebView()->GetId(), wxString::FromUTF8(url), "");
    event.SetEventObject(pane.GetWebView());
    pane.GetWebView()->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

class RichPanesWiringTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService({}, {{"Registered", "1"}}));
        ASSERT_NO_FATAL_FAILURE(MakeFrame([this] {
            frameSession->GetLauncher().SetUrlSink([this](const std::string& url) {
                urls.push_back(url);
                return true;
            });
        }));
    }
    CViewRichContent* Home() {
        return dynamic_cast<CViewRichContent*>(
            frameSession->GetViewManager().GetListView(view_id::kHomePage));
    }
    bool Shows(const std::string& page) {
        CViewRichContent* home = Home();
        return home != nullptr && home->GetPageName() == page && home->GetCurrentUrl() == home->GetPageUrl();
    }

    std::vector<std::string> urls;
};

TEST_F(RichPanesWiringTest, HomePageLinksAndTheSignedOutPage) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_NE(Home(), nullptr);
    EXPECT_EQ(frame->GetListWindow(), Home());
    ASSERT_TRUE(PumpPage([&] { return Shows("HOME.HTM"); })) << Home()->GetCurrentUrl();
    EXPECT_FALSE(Home()->IsJavaScriptEnabled());
    ASSERT_TRUE(PumpPage([&] { return Idle(); }));

    // The purchase link runs its command (an account page with a fresh session id), never navigates.
    const std::string shown = Home()->GetCurrentUrl();
    EXPECT_FALSE(Navigate(*Home(), "app:purchase_credits"));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_NE(urls[0].find("/home/commerce?sess_id="), std::string::npos) << urls[0];
    EXPECT_GT(urls[0].size(), urls[0].find("sess_id=") + 8);
    // Other http(s) links go to the user's browser; other schemes go nowhere.
    EXPECT_FALSE(Navigate(*Home(), "https://www.example.com/offers"));
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1], "https://www.example.com/offers");
    EXPECT_FALSE(Navigate(*Home(), "ftp://example.com/"));
    EXPECT_EQ(urls.size(), 2u);
    // A command whose window is not built says so.
    boxes.shown.clear();
    EXPECT_FALSE(Navigate(*Home(), "app:send_std_xdb"));
    EXPECT_EQ(frame->GetLastCommand().id, res::ID_NEW_TO_GROUP_ALT2);
    wxTheApp->Yield(true);
    EXPECT_EQ(Home()->GetCurrentUrl(), shown);

    // The Lumi-card list and its preview pane come from the same factory; the preview shows the blank page.
    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kRichMessages);
    views.SwitchContentView(content_id::kRichMessageContent);
    auto* cards = dynamic_cast<CViewRichMessages*>(views.GetRichMessagesView());
    ASSERT_NE(cards, nullptr);
    views.LoadView(view_id::kRichMessages, {});
    EXPECT_TRUE(cards->IsLoaded());
    EXPECT_EQ(cards->GetItemCount(), 0);  // the null store: loaded and empty
    auto* preview = dynamic_cast<CViewRichMessageContent*>(views.GetRichMessageContentView());
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->IsJavaScriptEnabled());
    ASSERT_TRUE(PumpPage([&] { return preview->IsNavigationBlocked(); }));
    EXPECT_NE(preview->GetCurrentUrl().find("BLANK.HTM"), std::string::npos);
    EXPECT_FALSE(Navigate(*preview, "res:///elsewhere/HOME.HTM"));  // one document per request

    // Help (and the page's help link) opens the help book beside the program.
    EXPECT_FALSE(Navigate(*Home(), "app:open_helpfile"));
    ASSERT_NE(GetHelpWindow(), nullptr);
    EXPECT_TRUE(GetHelpWindow()->IsShown());
    CloseHelp();
    views.ShowHomePage();

    // Log Out shows the signed-out page in the same pane.
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(res::ID_LOG_OUT);
    EXPECT_FALSE(profiles.IsProfileOpen());
    ASSERT_TRUE(PumpPage([&] { return Shows("LOGGEDOUT.HTM"); })) << Home()->GetCurrentUrl();
}

// The pixels of the screen inside `rect` that are not white, as the X server shows them.
int NonWhitePixels(const wxRect& rect) {
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    if (shot == nullptr) return -1;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int count = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++count;
        }
    g_object_unref(shot);
    return count;
}

// A window closed over the Lumi-card preview (a menu, a dialog) leaves the pane as it
// was: the part it uncovered is drawn again at once from what the pane shows (it
// stayed in the window's background colour until the page drew anew).
TEST_F(RichPanesWiringTest, APaneUncoveredByAClosedWindowIsDrawnAgain) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kRichMessages);
    views.SwitchContentView(content_id::kRichMessageContent);
    auto* preview = dynamic_cast<CViewRichMessageContent*>(views.GetRichMessageContentView());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(PumpPage([&] { return preview->IsNavigationBlocked(); }));
    // The blank page, white from edge to edge (less the pane's own edge).
    wxRect pane = preview->GetScreenRect();
    pane.Deflate(4);
    ASSERT_GT(pane.width, 100);
    ASSERT_GT(pane.height, 100);
    ASSERT_TRUE(PumpPage([&] { return NonWhitePixels(pane) == 0; })) << NonWhitePixels(pane);

    // A window over the upper part of the pane and beyond it, shown until the screen shows it.
    const wxRect covered(pane.x + 20, pane.y - 40, pane.width / 2, pane.height / 2 + 40);
    auto* over = new wxPopupWindow(frame);
    over->SetBackgroundColour(*wxBLACK);
    over->SetSize(covered);
    over->Show();
    const wxRect inside = wxRect(covered).Deflate(10).Intersect(pane);
    ASSERT_FALSE(inside.IsEmpty());
    ASSERT_TRUE(PumpPage([&] { return NonWhitePixels(inside) == inside.width * inside.height; }))
        << NonWhitePixels(inside) << " of " << inside.width * inside.height;

    over->Destroy();
    EXPECT_TRUE(PumpPage([&] { return NonWhitePixels(pane) == 0; }))
        << NonWhitePixels(pane) << " pixels of the pane are not drawn";
}

// An editor that is there and hands back `result` (by default nothing published).
class IdleEditor final : public IRichPageEditor {
public:
    bool IsAvailable() const override { return true; }
    RichPageEditResult Edit(const RichPageEditRequest& /*request*/) override {
        ++runs;
        return result;
    }
    int runs = 0;
    RichPageEditResult result;
};

TEST_F(RichPanesWiringTest, NewLumicardShowsTheListOverItsBlankPreviewWithTheRichPageToolsInstalled) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    // The program's editor, page list and validation are in place: no command of the
    // Lumi-cards list or the compose window's strip falls back to a stand-in.
    EXPECT_NE(dynamic_cast<CRichPageEditorOpener*>(&RichPageEditor()), nullptr);
    EXPECT_NE(dynamic_cast<CRichPageTools*>(&RichPageTools()), nullptr);
    EXPECT_TRUE(RichPageTools().Available());
    EXPECT_TRUE(HasPublishedPagePicker());

    IRichPageEditor* const installed = RichPageEditorSlot();
    IdleEditor editor;
    editor.result = RichPageEditResult{true, 2, 77, "", "Autumn Card", false};
    SetRichPageEditor(&editor);
    frame->RunCommand(res::ID_NEW_LUMICARD);
    SetRichPageEditor(installed);
    EXPECT_EQ(editor.runs, 1);
    CViewManager& views = frameSession->GetViewManager();
    auto* cards = dynamic_cast<CViewRichMessages*>(views.GetRichMessagesView());
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(frame->GetListWindow(), cards);
    // The list was filled first, so the card published now is added and selected.
    EXPECT_TRUE(cards->IsLoaded());
    ASSERT_GE(cards->FindRow(77), 0);
    EXPECT_EQ(cards->GetFirstSelected(), cards->FindRow(77));
    // Under the list, the preview pane; a card without a page file shows the blank page.
    auto* preview = dynamic_cast<CViewRichMessageContent*>(views.GetRichMessageContentView());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(frame->GetContentWindow(), preview);
    EXPECT_TRUE(preview->IsShown());
    ASSERT_TRUE(PumpPage([&] { return preview->IsNavigationBlocked(); }));
    EXPECT_NE(preview->GetCurrentUrl().find("BLANK.HTM"), std::string::npos);

    // Away to the Inbox and back through the folder: the message pane, then the preview again.
    views.SwitchAppView(view_id::kInbox);
    EXPECT_EQ(frame->GetContentWindow(), views.GetMessageView());
    views.SwitchAppView(view_id::kRichMessages);
    EXPECT_EQ(frame->GetContentWindow(), preview);
}

TEST(FrameTabletDlgTest, RefusesUserNavigationAndSendsThePhoneAgent) {
    sim::SimOptions options;
    sim::ServiceSimulator simulator(options);
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* dialog = new CFrameTabletDlg(owner, CDpiScale(110));
    EXPECT_FALSE(dialog->IsShown());
    ASSERT_TRUE(PumpPage([&] { return dialog->IsDocumentComplete(); }));
    EXPECT_EQ(dialog->GetZoom(), 45);
    EXPECT_NEAR(dialog->GetBrowser()->GetWebView()->GetZoomFactor(), 0.50, 0.01);

    // A link clicked in the preview does not navigate.
    EXPECT_FALSE(Navigate(*dialog->GetBrowser(), "https://www.example.com/elsewhere"));

    // The program's own navigation goes through with the phone's User-Agent.
    const std::string page = "http://127.0.0.1:" + std::to_string(simulator.HttpPort()) + "/phone-preview";
    dialog->NavigateAsPhone(page, true);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(
        dialog->GetBrowser()->IsJavaScriptEnabled());  // the phone preview runs the page as a phone would
    ASSERT_TRUE(PumpPage([&] { return !simulator.RequestsTo("/phone-preview").empty(); }));
    EXPECT_EQ(simulator.RequestsTo("/phone-preview").front().Header("User-Agent"), kPhoneUserAgent);
    ASSERT_TRUE(PumpPage([&] { return !dialog->IsProgramNavigation(); }));
    EXPECT_FALSE(Navigate(*dialog->GetBrowser(), page + "?again"));

    // Close only hides it, for the next preview.
    wxCommandEvent close(wxEVT_BUTTON, CFrameTabletDlg::kCloseId);
    dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Close();
    EXPECT_FALSE(dialog->IsBeingDeleted());
    owner->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_GT(ScreenDpiScale().GetScale(), 0);  // read once from the display
}

TEST(HelpTest, HelpOpensTheBookAndWarnsWithoutOne) {
    ScriptedBoxes boxes;
    SetMessageBoxes(&boxes);
    const std::string book = DefaultHelpBookPath();
    ASSERT_FALSE(book.empty());
    ASSERT_TRUE(std::filesystem::exists(book)) << book;
    wxWindow* window = ShowHelpContents(book, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetPosition(), wxPoint(25, 25));
    EXPECT_EQ(ShowHelp(book, 4, nullptr), nullptr);
    EXPECT_EQ(ShowHelp(book, 0, nullptr), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ShowHelp(book + ".missing", 1, nullptr), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.back().first, kHelpMissingText);
    CloseHelp();
    wxTheApp->ProcessIdle();
    SetMessageBoxes(nullptr);
}

TEST(ViewConversationTest, DrawsTheBubblesOfAContact) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "conversation", wxDefaultPosition, wxSize(600, 400));
    auto* view = new CViewConversation(frame);
    frame->Show();
    view->SetSize(600, 400);
    std::string status;
    view->SetStatusSink([&](const std::string& text) { status = text; });
    view->SetItems(
        {ConversationEntry::Make(kConversationOutgoing, "Are you coming?", "Thr 2026/12/17 10:00:00", 1, 8),
         ConversationEntry::Make(kConversationIncoming, "Yes", "Thr 2026/12/17 10:05:00", 1, 8)});
    const auto& shown = view->GetLayout().Shown();
    ASSERT_EQ(shown.size(), 2u);
    const int width = view->GetClientSize().x;
    EXPECT_EQ(shown[0].rect.left, 10);
    EXPECT_EQ(shown[1].rect.left, width / 2 - 35 + 35);

    wxBitmap bitmap(view->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        view->DrawBubbles(dc, false);
    }
    const wxImage image = bitmap.ConvertToImage();
    auto colourAt = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const ConvRect& out = shown[0].rect;
    const ConvRect& in = shown[1].rect;
    EXPECT_EQ(colourAt(out.right - 30, out.top + 20), wxColour(194, 231, 216));     // outgoing fill
    EXPECT_EQ(colourAt(in.right - 30, in.top + 25), wxColour(185, 220, 240));       // incoming fill
    EXPECT_EQ(colourAt(out.left + 150, out.bottom - 17), wxColour(128, 128, 128));  // the status band
    EXPECT_EQ(colourAt(width - 3, 5), wxColour(255, 255, 255));                     // background

    // A click selects a bubble and says so in the status bar.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(in.left + 20, in.top + 20));
    view->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(status, "Conversation item 2 of 2 : Yes");
    view->OnShowIncoming();
    ASSERT_EQ(view->GetLayout().Shown().size(), 1u);
    EXPECT_EQ(view->GetLayout().Shown()[0].rect.left, 10);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// A store of three Lumi-cards that renames only to unused names.
class ThreeCards final : public ILumicardStoreSeam {
public:
    bool CanChange() override { return changes; }
    std::vector<std::pair<std::uint32_t, std::string>> Entries() override {
        return {{11, "Alpha"}, {12, "Beta"}, {13, "Gamma"}};
    }
    std::uint32_t GetIDByName(const std::string& name) override {
        for (const auto& [id, card] : names)
            if (card == name) return id;
        return 0;
    }
    bool Rename(const std::string& oldName, const std::string& newName, std::uint32_t id) override {
        if (GetIDByName(newName) != 0 || names[id] != oldName) return false;
        names[id] = newName;
        return true;
    }
    bool Delete(std::uint32_t id, const std::string& name) override {
        if (names[id] != name) return false;
        names.erase(id);
        deleted.push_back(id);
        return true;
    }
    std::map<std::uint32_t, std::string> names{{11, "Alpha"}, {12, "Beta"}, {13, "Gamma"}};
    std::vector<std::uint32_t> deleted;
    bool changes = true;
};

TEST(ViewRichMessagesTest, RowsSelectionRenameAndDelete) {
    ScriptedBoxes boxes;
    SetMessageBoxes(&boxes);
    ThreeCards store;
    std::vector<std::string> previews;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cards");
    auto* list =
        new CViewRichMessages(frame, store, [&](const std::string& name) { previews.push_back(name); });
    std::string status;
    list->SetStatusSink([&](const std::string& text) { status = text; });
    frame->Show();
    list->LoadRichMessages();
    ASSERT_TRUE(list->IsLoaded());
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetSelectedName(), "");
    EXPECT_EQ(list->GetSelectedId(), 0u);  // no selection: no id

    list->Select(1);
    list->Focus(1);
    EXPECT_EQ(list->GetSelectedId(), 12u);

    // A rename to a name in use reports it and keeps the old name.
    wxListEvent edit(wxEVT_LIST_END_LABEL_EDIT, list->GetId());
    edit.SetEventObject(list);
    edit.m_itemIndex = 1;
    edit.m_item.SetText("Gamma");
    list->GetEventHandler()->ProcessEvent(edit);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kLumicardRenameFailedText);
    EXPECT_EQ(list->GetItemText(1), "Beta");
    edit.m_item.SetText("Delta");
    list->GetEventHandler()->ProcessEvent(edit);
    EXPECT_EQ(list->GetItemText(1), "Delta");

    // Deleting one of three asks the singular question and previews the row that takes the selection.
    previews.clear();
    boxes.answers = {BoxAnswer::Yes};
    list->RunCommand(CViewRichMessages::kDeleteCommand);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], kLumicardDeleteOneText);
    EXPECT_EQ(store.deleted, (std::vector<std::uint32_t>{12}));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetFirstSelected(), 1);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back(), "Gamma");
    EXPECT_EQ(status, "2 Items");

    // The store's notices keep the rows in step.
    list->AddRow(14, "Epsilon", 11);
    EXPECT_EQ(list->FindRow(11), -1);
    EXPECT_EQ(list->GetItemText(list->FindRow(14)), "Epsilon");
    list->RenameRow(13, "Omega");
    EXPECT_EQ(list->GetItemText(list->FindRow(13)), "Omega");
    list->DeleteRow(13);
    EXPECT_EQ(list->GetItemCount(), 1);
    list->ClearSelection();
    list->Select(0);
    EXPECT_EQ(status, "1 Item");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    SetMessageBoxes(nullptr);
}

TEST(ViewRichMessagesTest, CommandsFollowTheSelectionTheEditorAndTheStore) {
    ScriptedBoxes boxes;
    SetMessageBoxes(&boxes);
    IRichPageEditor* const installed = RichPageEditorSlot();
    IdleEditor editor;
    ThreeCards store;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cards");
    auto* list = new CViewRichMessages(frame, store, {});
    frame->Show();
    list->LoadRichMessages();
    using C = CViewRichMessages;
    struct Case {
        bool editor;
        bool changes;
        std::vector<long> selected;
        std::map<int, bool> enabled;
    };
    const Case cases[] = {
        {true, true, {}, {{C::kNewCommand, true}, {C::kEditCommand, false}, {C::kRenameCommand, false},
                          {C::kAttachAndSendCommand, false}, {C::kDeleteCommand, false}, {C::kSelectAllCommand, true}}},
        {true, true, {0}, {{C::kNewCommand, true}, {C::kEditCommand, true}, {C::kRenameCommand, true},
                           {C::kAttachAndSendCommand, true}, {C::kDeleteCommand, true}, {C::kSelectAllCommand, true}}},
        {true, true, {0, 2}, {{C::kEditCommand, false}, {C::kRenameCommand, false},
                              {C::kAttachAndSendCommand, false}, {C::kDeleteCommand, true}}},
        {false, true, {0}, {{C::kNewCommand, false}, {C::kEditCommand, false}, {C::kRenameCommand, true},
                            {C::kAttachAndSendCommand, true}}},
        {true, false, {0}, {{C::kEditCommand, true}, {C::kRenameCommand, false}, {C::kDeleteCommand, false},
                            {C::kAttachAndSendCommand, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.editor << c.changes << c.selected.size());
        SetRichPageEditor(c.editor ? &editor : nullptr);
        store.changes = c.changes;
        list->ClearSelection();
        for (const long row : c.selected) list->Select(row);
        for (const auto& [command, enabled] : c.enabled) {
            EXPECT_EQ(list->IsCommandEnabled(command), enabled) << command;
            // The menu item id of a command is answered alike.
            EXPECT_EQ(list->IsCommandEnabled(MenuItemIdOf(command)), enabled) << command;
            wxUpdateUIEvent update(MenuItemIdOf(command));
            list->GetEventHandler()->ProcessEvent(update);
            EXPECT_EQ(update.GetEnabled(), enabled) << command;
        }
    }
    // Select All reaches the list under its menu item id too.
    list->ClearSelection();
    wxCommandEvent selectAll(wxEVT_MENU, MenuItemIdOf(C::kSelectAllCommand));
    list->GetEventHandler()->ProcessEvent(selectAll);
    EXPECT_EQ(list->GetSelectedItemCount(), 3);
    // Without an editor New runs none and says nothing.
    SetRichPageEditor(nullptr);
    list->RunCommand(C::kNewCommand);
    EXPECT_TRUE(boxes.shown.empty());
    SetRichPageEditor(&editor);
    list->RunCommand(C::kNewCommand);
    EXPECT_EQ(editor.runs, 1);
    SetRichPageEditor(installed);
    frame->Destroy();
    wxTheApp->ProcessIdle();
    SetMessageBoxes(nullptr);
}

}  // namespace
}  // namespace missivant::test
