// The main frame with a profile session, as the application wires them, over a
// profile in fresh XDG folders against the service simulator: the profile
// opens into the signed-in layout with the timer running, Send/Receive stores
// the simulator's inbox messages and the Inbox folder shows their count, and
// Log Out closes everything into the signed-out layout; Log In opens it again.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountTestSupport.h"
#include "account/ui/DlgRedeemCredits.h"
#include "account/ui/DlgSignOn.h"
#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "contacts/SearchSeams.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/ui/WxDispatcher.h"
#include "res/Commands.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/FrameConfigHost.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "storage/SettingsFile.h"

namespace missivant::test {
namespace {

// With MISSIVANT_TEST_SNAPSHOT set, the frame's picture is saved there (PNG), to look at.
void Snapshot(wxWindow* window) {
    const char* path = std::getenv("MISSIVANT_TEST_SNAPSHOT");
    if (!path || !*path) return;
    window->Update();
    wxTheApp->Yield(true);
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxWindowDC source(window);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bitmap.SaveFile(path, wxBITMAP_TYPE_PNG);
}

class AppWiringTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService(WaitingInbox(2)));
        ASSERT_NO_FATAL_FAILURE(MakeFrame());
    }
    bool SendReceiveEnabled() {
        wxUpdateUIEvent update(res::ID_SEND_RECEIVE);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }
    std::string InboxCaption() {
        CShortcutPaneMail* pane = frameSession->GetNavigationPane();
        wxTreeCtrl* tree = pane->GetTree();
        const auto& model = pane->GetModel();
        for (const FolderItemId id : model.GetChildren(model.GetRoot())) {
            const std::string text = tree->GetItemText(pane->GetTreeItem(id)).utf8_string();
            if (text.rfind("Inbox", 0) == 0) return text;
        }
        return {};
    }
};

TEST_F(AppWiringTest, SendReceiveFillsTheInboxLogOutSignsOutAndLogInOpensAgain) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    EXPECT_TRUE(profiles.IsProfileOpen());
    EXPECT_TRUE(frame->IsLoggedInLayout());
    EXPECT_TRUE(frameSession->IsTimerRunning());
    EXPECT_TRUE(session.GetContactStores().IsOpen());
    EXPECT_EQ(InboxCaption(), "Inbox");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(CMainStatusPanes::kUser), "demo");
    EXPECT_TRUE(SendReceiveEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));  // the sender-ID retrieval of the opening

    frame->RunCommand(res::ID_SEND_RECEIVE);
    EXPECT_EQ(frame->GetLastCommand().where, CMainFrame::Dispatched::Custom);
    ASSERT_TRUE(PumpUntil([&] { return InboxCaption() == "Inbox (2)"; })) << InboxCaption();
    EXPECT_EQ(session.GetInbox().GetUnreadCount(), 2);

    // The Inbox folder shows the received messages; selecting one shows it in the message view.
    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kInbox);
    views.LoadView(view_id::kInbox, {});
    auto* inbox = dynamic_cast<CInboxListView*>(views.GetInboxView());
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(frame->GetListWindow(), inbox);
    ASSERT_EQ(inbox->GetItemCount(), 2);
    inbox->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ASSERT_TRUE(PumpUntil([&] { return views.GetMessageView() != nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return session.GetInbox().GetUnreadCount() == 1; }));
    views.SwitchAppView(view_id::kOutbox);
    EXPECT_NE(dynamic_cast<COutboxListView*>(views.GetOutboxView()), nullptr);
    views.SwitchAppView(view_id::kSentItems);
    EXPECT_NE(dynamic_cast<CSentboxListView*>(views.GetSentboxView()), nullptr);
    views.SwitchAppView(view_id::kDrafts);
    EXPECT_NE(dynamic_cast<CDraftsListView*>(views.GetDraftsView()), nullptr);
    views.SwitchAppView(view_id::kDeletedItems);
    EXPECT_NE(dynamic_cast<CDeletedItemsListView*>(views.GetDeletedItemsView()), nullptr);
    views.SwitchAppView(view_id::kTemplates);
    EXPECT_NE(dynamic_cast<CTemplatesListView*>(views.GetTemplatesView()), nullptr);
    views.SwitchAppView(view_id::kInbox);
    Snapshot(frame);

    // Log Out (once the threads are idle): everything closes, the signed-out layout shows.
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(res::ID_LOG_OUT);
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back(), kLogOutQuestion);
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_FALSE(session.GetInbox().IsOpen());
    EXPECT_FALSE(session.GetContactStores().IsOpen());
    EXPECT_FALSE(frameSession->IsTimerRunning());
    EXPECT_FALSE(frame->IsLoggedInLayout());
    EXPECT_EQ(frame->GetEventManager().GetCount(), 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(CMainStatusPanes::kUser), "");
    EXPECT_TRUE(SendReceiveEnabled());  // signed out it offers the log-in

    // Log In: the dialog comes with the last profile chosen; its OK opens it again.
    int chosen = -2;
    std::function<void()> answer = [&] {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<CDlgSignOn*>(window); dialog && dialog->IsModal()) {
                chosen = dialog->GetSelectedProfile();
                dialog->EndModal(wxID_OK);
                return;
            }
        }
        wxTheApp->CallAfter(answer);  // not shown yet
    };
    wxTheApp->CallAfter(answer);
    frame->RunCommand(res::ID_LOG_IN);
    EXPECT_EQ(chosen, index);
    EXPECT_TRUE(profiles.IsProfileOpen());
    EXPECT_TRUE(frame->IsLoggedInLayout());
    EXPECT_TRUE(frameSession->IsTimerRunning());
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(CMainStatusPanes::kUser), "demo");
}

TEST_F(AppWiringTest, NewMessageOpensTheComposeWindowWhoseMessageIsSentToTheService) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    auto composeWindow = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* compose = dynamic_cast<CComposeExtMsgDlg*>(window); compose && !compose->IsEnded())
                return compose;
        return static_cast<CComposeExtMsgDlg*>(nullptr);
    };
    frame->RunCommand(res::ID_NEW_MESSAGE);
    CComposeExtMsgDlg* compose = composeWindow();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->GetTitle(), "Message 1");
    EXPECT_EQ(frame->GetOpenComposeWindows(), 1);
    compose->GetToLine()->SetValue("447700900555");
    compose->GetBody()->SetValue("Typed in the window");
    compose->GetBody()->SetFocus();
    compose->OnPreview();
    ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(frame->GetOpenComposeWindows(), 0);
    EXPECT_EQ(session.GetOutbox().IsSendPending(), 1);

    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return !simulator->RequestsTo("/eapi/submission/send_sms/2/2.0").empty(); }));
    const auto sends = simulator->RequestsTo("/eapi/submission/send_sms/2/2.0");
    EXPECT_NE(sends[0].body.find("msisdn=447700900555"), std::string::npos) << sends[0].body;
    EXPECT_NE(sends[0].body.find("message=Typed%20in%20the%20window"), std::string::npos) << sends[0].body;
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
}

TEST_F(AppWiringTest, ReplyOnAnInboxRowOpensTheComposeWindowToItsSender) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return InboxCaption() == "Inbox (2)"; })) << InboxCaption();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kInbox);
    views.LoadView(view_id::kInbox, {});
    auto* inbox = dynamic_cast<CInboxListView*>(views.GetInboxView());
    ASSERT_NE(inbox, nullptr);
    inbox->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wxTheApp->Yield(true);
    frame->RunCommand(res::ID_REPLY);
    CComposeExtMsgDlg* compose = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<CComposeExtMsgDlg*>(window); found && !found->IsEnded())
            compose = found;
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->GetTitle(), "Reply to message received from 447700900123");
    EXPECT_EQ(compose->GetToLine()->GetValue(), kInboxSender);
    EXPECT_EQ(compose->GetBody()->GetValue(), "\n\nReplying to >> Hello from the service...");
    EXPECT_TRUE(compose->RequestClose());  // nothing typed: closes without a question
    wxTheApp->ProcessIdle();
    EXPECT_EQ(frame->GetOpenComposeWindows(), 0);
}

// A message sent from a compose window is queued; the timer sends it without asking
// about unsent messages (a question only for what an earlier run left unsent).
TEST_F(AppWiringTest, AMessageFromAComposeWindowGoesWithoutTheUnsentQuestion) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    frame->RunCommand(res::ID_NEW_MESSAGE);
    CComposeExtMsgDlg* compose = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<CComposeExtMsgDlg*>(window); found && !found->IsEnded())
            compose = found;
    ASSERT_NE(compose, nullptr);
    compose->GetToLine()->SetValue("447700900555");
    compose->GetBody()->SetValue("Sent by the timer");
    compose->GetBody()->SetFocus();
    compose->OnPreview();
    ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    const auto sent = [&] { return !simulator->RequestsTo("/eapi/submission/send_sms/2/2.0").empty(); };
    ASSERT_TRUE(PumpUntil(sent)) << (boxes.asked.empty() ? "" : boxes.asked.front());
    EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
}

// While the new-message notice is up, the folder tree and the list still agree on the
// folder the user was in; once it is answered both show the Inbox.
TEST_F(AppWiringTest, TheNewMessageNoticeLeavesTreeAndListAgreeing) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    CViewManager& views = frameSession->GetViewManager();
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    frameSession->SwitchToView(view_id::kSentItems);
    ASSERT_EQ(frame->GetListWindow(), views.GetSentboxView());
    std::string treeBehind;
    wxWindow* listBehind = nullptr;
    boxes.onPrompt = [&](const PromptRequest& request) {
        if (request.caption != "Inbox Message") return;
        treeBehind = pane->GetTree()->GetItemText(pane->GetTree()->GetSelection()).utf8_string();
        listBehind = frame->GetListWindow();
    };
    ReceiveInbox(2);
    ASSERT_EQ(boxes.prompted.size(), 1u);
    EXPECT_EQ(boxes.prompted[0].heading, "You have new incoming SMS text messages");
    EXPECT_EQ(treeBehind, "Sent Items");
    EXPECT_EQ(listBehind, views.GetSentboxView());
    EXPECT_EQ(pane->GetTree()->GetItemText(pane->GetTree()->GetSelection()), InboxCaption());
    EXPECT_EQ(InboxCaption(), "Inbox (2)");
    EXPECT_EQ(frame->GetListWindow(), views.GetInboxView());
}

// What the Find and Manage window and the compose windows hand their work to is the
// frame's from the start: no request of theirs reaches a null default.
TEST_F(AppWiringTest, TheFrameInstallsWhatTheFindWindowAndComposeHandTheirWorkTo) {
    EXPECT_EQ(&SenderIdSettingsPage(), static_cast<ISenderIdSettingsPage*>(&frameSession->GetConfigHost()));
    EXPECT_TRUE(SearchExporter().IsAvailable());
    // The compose openers serve an open profile (the Find and Manage window opens on one).
    EXPECT_FALSE(SearchComposeOpeners().IsAvailable());
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_TRUE(SearchComposeOpeners().IsAvailable());
}

TEST_F(AppWiringTest, TheClaimCommandOpensTheClaimDialog) {
    bool shown = false;
    std::function<void()> answer = [&] {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<CDlgRedeemCredits*>(window); dialog && dialog->IsModal()) {
                shown = dialog->GetTitle() == "Claim Credits";
                dialog->EndModal(wxID_CANCEL);
                return;
            }
        }
        wxTheApp->CallAfter(answer);  // not shown yet
    };
    wxTheApp->CallAfter(answer);
    frame->RunCommand(res::ID_CLAIM_CREDITS);
    EXPECT_TRUE(shown);
}

// Help's links go through the frame commands' one builder of each address: the
// support mail's subject names the user with every reserved character encoded.
TEST_F(AppWiringTest, HelpLinksOpenTheAddressesOfTheFrameCommands) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    std::vector<std::string> urls;
    frameSession->GetLauncher().SetUrlSink([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    boxes.shown.clear();
    frame->RunCommand(res::ID_EMAIL_SUPPORT);
    frame->RunCommand(res::ID_FAQ);
    frame->RunCommand(res::ID_WEB_SITE);
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0].rfind("mailto:", 0), 0u);
    EXPECT_NE(urls[0].find("?subject=Missivant%20support%20request%20for%20user%20%27demo%27"), std::string::npos)
        << urls[0];
    EXPECT_EQ(urls[1].rfind("http", 0), 0u);
    EXPECT_EQ(urls[2].rfind("http", 0), 0u);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().first;
}

// Purchase and Web Portal open the account pages on the service's own address: with
// the service at http://127.0.0.1:<port>, that scheme, host and port.
TEST_F(AppWiringTest, AccountPagesOpenOnTheServiceAddress) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    GetSettingsFile().SetRegistered(1);
    std::vector<std::string> urls;
    frameSession->GetLauncher().SetUrlSink([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    boxes.shown.clear();
    frame->RunCommand(res::ID_PURCHASE_CREDITS);
    frame->RunCommand(res::ID_WEB_PORTAL);
    ASSERT_EQ(urls.size(), 2u) << (boxes.shown.empty() ? "" : boxes.shown.front().first);
    const std::string service = "http://127.0.0.1:" + std::to_string(simulator->HttpPort());
    EXPECT_EQ(urls[0].rfind(service + "/home/commerce?sess_id=", 0), 0u) << urls[0];
    EXPECT_EQ(urls[1].rfind(service + "/home?sess_id=", 0), 0u) << urls[1];
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().first;
}

// Get Delivery Report (Online) acts on a sent message: greyed in the Inbox, as the
// ribbon asks for it, and drawn greyed (its monochrome picture looks the same either
// way, so the caption shows it).
TEST_F(AppWiringTest, GetDeliveryReportIsGreyedInTheInbox) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    ASSERT_NO_FATAL_FAILURE(ReceiveInbox(2));
    // The ribbon's button bar that carries the command asks its state, as on idle.
    wxRibbonButtonBar* bar = nullptr;
    std::function<void(wxWindow*)> find = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child);
                buttons && buttons->GetItemById(res::ID_GET_DELIVERY_REPORT) != nullptr)
                bar = buttons;
            if (bar == nullptr) find(child);
        }
    };
    find(frame);
    ASSERT_NE(bar, nullptr);
    // A greyed button reads as greyed: its caption too, whatever its picture.
    wxRibbonArtProvider* art = bar->GetArtProvider();
    ASSERT_NE(art, nullptr);
    EXPECT_NE(art->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR),
              art->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR));
    const auto enabled = [&] {
        wxUpdateUIEvent update(res::ID_GET_DELIVERY_REPORT);
        update.SetEventObject(bar);
        bar->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    };
    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kInbox);
    views.LoadView(view_id::kInbox, {});
    auto* inbox = dynamic_cast<CInboxListView*>(views.GetInboxView());
    ASSERT_NE(inbox, nullptr);
    ASSERT_GE(inbox->GetItemCount(), 1);
    EXPECT_FALSE(enabled());
    inbox->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ASSERT_TRUE(PumpUntil([&] { return views.GetMessageView() != nullptr; }));
    inbox->SetFocus();
    wxTheApp->Yield(true);
    EXPECT_FALSE(enabled()) << "an Inbox message selected";
    views.GetMessageView()->SetFocus();
    wxTheApp->Yield(true);
    EXPECT_FALSE(enabled()) << "the Inbox message pane focused";
}

TEST_F(AppWiringTest, DestroyingTheFrameTakesTheViewsBack) {
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    // The frame's "please wait" window is the kit's static message window.
    frame->ShowStaticMessage("Working");
    EXPECT_TRUE(frame->IsStaticMessageShown());
    frame->Destroy();
    wxTheApp->ProcessIdle();
    frame = nullptr;
    // The managers no longer reach the windows; the session closes without them.
    session.GetInbox().AddNewMessages(1);
    session.GetInbox().UpdateCaption(0);
    EXPECT_TRUE(session.CloseProfile());
    EXPECT_FALSE(profiles.IsProfileOpen());
}

}  // namespace
}  // namespace missivant::test
