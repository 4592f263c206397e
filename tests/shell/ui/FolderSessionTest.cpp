// The message folders with the main frame and a profile session, as the
// application wires them, over a profile in fresh XDG folders against the
// service simulator:
//  - after Send/Receive the Inbox lists the received messages newest first, and
//    a reply to a sent message shows that message in the message pane;
//  - a queued message goes out, appears on top of Sent Items, shows its final
//    status once the status thread ran, and its recipient report lists the
//    simulator's per-recipient statuses and prints through the message pane;
//  - Empty Deleted Items asks once and purges every row of the three files;
//  - compaction fills the loaded lists again and empties Deleted Items;
//  - the end of the desktop session saves, closes the profile and the frame.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include "account/AccountTestSupport.h"
#include "compose/ConversationWindows.h"
#include "compose/ui/ConversationViewDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "gateway/DeliveryStatusThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "gateway/StatusTexts.h"
#include "gateway/ui/SentItemResultsDlg.h"
#include "platform/Clock.h"
#include "platform/ui/WxDispatcher.h"
#include "res/Commands.h"
#include "shell/FrameCommands.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
#include "kit/MessageListRows.h"
#include "kit/ui/ViewConversation.h"
#include "kit/FolderRecords.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"

namespace missivant::test {
namespace {

constexpr char kSentText[] = "Are you coming on Friday?";

class FolderSessionTest : public MainWindowFixture {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.firstInboxId = sim::kDemoFirstInboxId;
        options.autoReplyText = sim::kDemoReplyText;
        sim::InboxMessage older;
        older.sender = "447700900123";
        older.text = "The older message";
        older.time = "2026-01-01 10:00:00";
        sim::InboxMessage newer = older;
        newer.text = "The newer message";
        newer.time = "2026-01-02 10:00:00";
        options.seedInbox = {older, newer};
        ASSERT_NO_FATAL_FAILURE(StartService(options));
        // A modal window (the status dialog after a failure) would stop the test: it
        // is closed and noted, and the test fails on it.
        watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(window);
                if (dialog == nullptr || !dialog->IsModal()) continue;
                modals.push_back(dialog->GetTitle().utf8_string());
                dialog->EndModal(wxID_CANCEL);
            }
        });
        watchdog.Start(200);
    }
    void TearDown() override {
        watchdog.Stop();
        EXPECT_TRUE(modals.empty()) << modals.front();
        MainWindowFixture::TearDown();
        SetClock(nullptr);
    }
    CViewManager& Views() { return frameSession->GetViewManager(); }
    // Shows list view `id` (filled when shown) and gives it.
    template <class View>
    View* Show(int id) {
        Views().SwitchAppView(id);
        if (!Views().IsViewLoaded(id)) Views().LoadView(id, {});
        return dynamic_cast<View*>(Views().GetListView(id));
    }
    // Queues a message as a compose window does.
    std::uint32_t QueueMessage(const std::vector<std::string>& numbers, const std::string& text) {
        COutboxManager& outbox = session.GetOutbox();
        COutboxRow row;
        row.messageId = outbox.GetNextMessageId();
        row.messageText = text;
        row.timeStamp = GetClock().Now();
        row.fileBaseName = MakeMessageBaseName(row.messageId);
        row.recipientCount = static_cast<std::int32_t>(numbers.size());
        const std::string messages = GetMessagesFolder(GetSettingsFile().GetDataFolder());
        std::filesystem::create_directories(messages);
        CRecipientFile file;
        EXPECT_TRUE(file.Open(messages, MakeRecipientFileName(row.fileBaseName)));
        std::int32_t key = 1;
        for (const auto& number : numbers) {
            if (!row.recipientsText.empty()) row.recipientsText += ", ";
            row.recipientsText += number;
            CRecipientRecord record;
            record.key = key++;
            record.number = number;
            EXPECT_TRUE(file.AddRecipient(record));
        }
        file.Close();
        EXPECT_TRUE(outbox.AddRow(row));
        return row.messageId;
    }
    // Sends the queue and receives (Send/Receive), and waits for the threads.
    void SendReceive() {
        frame->RunCommand(res::ID_SEND_RECEIVE);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    }
    // The record of Sent Items at `position` as the file holds it now.
    CSentboxRow SentRecord(std::int32_t position, std::uint32_t id) {
        CSentboxManager& sent = session.GetSentbox();
        auto lock = sent.LockFile();
        CSentboxRow row;
        row.messageId = id;
        row.recordPosition = position;
        EXPECT_TRUE(sent.GetFile().ReloadRow(row));
        return row;
    }

    wxTimer watchdog;
    std::vector<std::string> modals;
};

TEST_F(FolderSessionTest, InboxListsNewestFirstAndAReplyShowsTheMessageItAnswers) {
    OpenProfile();
    QueueMessage({"447700900001"}, kSentText);
    SendReceive();  // the queue goes out; the simulator's reply comes with the next receive
    ASSERT_TRUE(PumpUntil([&] { return session.GetOutbox().GetQueue().GetCount() == 0; }));
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return session.GetInbox().GetUnreadCount() == 3; }))
        << session.GetInbox().GetUnreadCount();

    auto* inbox = Show<CInboxListView>(view_id::kInbox);
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->GetItemCount(), 3);
    const CFolderListModel& rows = inbox->Model();
    EXPECT_EQ(rows.GetCell(0, inboxcol::kMessage), sim::kDemoReplyText);
    EXPECT_EQ(rows.GetCell(1, inboxcol::kMessage), "The newer message");
    EXPECT_EQ(rows.GetCell(2, inboxcol::kMessage), "The older message");

    // The reply shows the sent message it answers below its own text.
    inbox->SelectOnly(0);
    auto* pane = dynamic_cast<CViewMessage*>(Views().GetMessageView());
    ASSERT_NE(pane, nullptr);
    std::string body = pane->GetBody()->GetValue().utf8_string();
    EXPECT_EQ(body.rfind(sim::kDemoReplyText, 0), 0u) << body;
    EXPECT_NE(body.find(kSentText), std::string::npos) << body;
    // A message that answers nothing shows only itself.
    inbox->SelectOnly(1);
    EXPECT_EQ(pane->GetBody()->GetValue().utf8_string().find(kSentText), std::string::npos);

    // A message sent later is found for its reply too (the index follows Sent Items).
    const std::string later = "And on Saturday?";
    QueueMessage({"447700900001"}, later);
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return session.GetOutbox().GetQueue().GetCount() == 0; }));
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return inbox->GetItemCount() == 4; })) << inbox->GetItemCount();
    EXPECT_EQ(rows.GetCell(0, inboxcol::kMessage), sim::kDemoReplyText);
    inbox->SelectOnly(0);
    body = pane->GetBody()->GetValue().utf8_string();
    EXPECT_NE(body.find(later), std::string::npos) << body;
    EXPECT_EQ(body.find(kSentText), std::string::npos) << body;
}

// The first Send/Receive of a profile ends on the Inbox it announces: the tree, the
// pane's caption, the filled list, its preview row and the count all on it.
TEST_F(FolderSessionTest, TheAnnouncementEndsOnTheInboxWithTreeCaptionAndPreviewOnIt) {
    OpenProfile();
    GetSettingsFile().SetInt(settings_keys::kDisableInboxNotifications, 1);  // the popup, not a box
    frameSession->ShowHomePage();
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return Views().GetModel().GetCurrentListView() == view_id::kInbox; }));
    CShortcutPaneMail* tree = frameSession->GetNavigationPane();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), view_id::kInbox);
    EXPECT_EQ(tree->GetSelectedItemText(), "Inbox (2)");
    EXPECT_EQ(tree->GetCaption()->GetLabel(), "Inbox (2)");
    auto* inbox = dynamic_cast<CInboxListView*>(Views().GetInboxView());
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->GetItemCount(), 2);
    // The "From" column shows a whole 12-digit number.
    EXPECT_GE(inbox->GetColumnWidth(2), inbox->GetTextExtent("447700900123").x);
    EXPECT_EQ(frame->GetListWindow(), inbox);
    ASSERT_NE(Views().GetMessageView(), nullptr);
    EXPECT_EQ(frame->GetContentWindow(), Views().GetMessageView());
    EXPECT_EQ(frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage), "2 Items");
    // A transfer's text takes the count's place while it runs; the count comes back after.
    frameSession->OnTransferActivity(1, 2);
    EXPECT_EQ(frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage),
              "Retrieving message status reports...");
    frameSession->OnTransferActivity(0, 0);
    EXPECT_EQ(frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage), "2 Items");

    // A view shown another way than through the tree takes the highlight and caption.
    Views().SwitchAppView(view_id::kSentItems);
    EXPECT_EQ(tree->GetSelectedKind(), view_id::kSentItems);
    EXPECT_EQ(tree->GetCaption()->GetLabel(), "Sent Items");
    frameSession->ShowHomePage();
    EXPECT_EQ(tree->GetSelectedKind(), folder_kind::kHome);
}

TEST_F(FolderSessionTest, ASentMessageShowsItsFinalStatusAndItsRecipientReport) {
    OpenProfile();
    FixedClock clock(static_cast<std::int64_t>(std::time(nullptr)));
    SetClock(&clock);
    auto* sentView = Show<CSentboxListView>(view_id::kSentItems);
    ASSERT_NE(sentView, nullptr);
    ASSERT_EQ(sentView->GetItemCount(), 0);
    Show<COutboxListView>(view_id::kOutbox);

    const std::uint32_t id = QueueMessage({"447700900001", "447700900002"}, kSentText);
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return sentView->GetItemCount() == 1 && Idle(); }));
    EXPECT_EQ(session.GetOutbox().GetQueue().GetCount(), 0);
    const FolderListRow& top = sentView->Model().GetRow(0);
    EXPECT_EQ(top.messageId, id);
    EXPECT_EQ(sentView->Model().GetCell(0, sentcol::kMessage), kSentText);
    const auto batches = simulator->Account().Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_TRUE(simulator->Account().SetDeliveryStatus(batches[0].batchId, "447700900002", 50));

    // Once its report is due the timer's tick runs the status thread; the row follows.
    clock.Advance(120);
    ASSERT_TRUE(PumpUntil([&] { return session.GetSentbox().GetIndex().GetCount() == 0 && Idle(); }));
    const CSentboxRow stored = SentRecord(top.position, id);
    EXPECT_NE(stored.statusSummaryCode, kSummaryAwaiting);
    EXPECT_NE(stored.statusSummaryCode, kSummaryDueSoon);
    EXPECT_NE(stored.statusSummaryCode, kSummaryFetching);
    // The status cell reads the stored record, while the row's icon follows the check's
    // notices, which reach the window a moment later: both must come to the final state.
    ASSERT_TRUE(PumpUntil([&] {
        return sentView->Model().GetCell(0, sentcol::kStatus) == GetSentStatusSummaryText(stored) &&
               sentView->Model().GetRow(0).image == GetSentRowImage(stored);
    }));

    // The recipient report lists each recipient with the status the service gave it.
    sentView->SelectOnly(0);
    sentView->ViewMessageStatus();
    CSentItemResultsDlg* report = sentView->GetResultsDialog();
    ASSERT_NE(report, nullptr);
    auto* list = dynamic_cast<wxListCtrl*>(report->FindWindow(CSentItemResultsDlg::IDC_RESULT_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    std::map<std::string, std::string> statuses;
    for (long i = 0; i < 2; ++i)
        statuses[list->GetItemText(i, 1).utf8_string()] = list->GetItemText(i, 2).utf8_string();
    EXPECT_EQ(statuses["447700900001"], "Delivered to mobile");
    EXPECT_EQ(statuses["447700900002"], "Delivery failed");

    // It prints through the message pane: the preview shows the message's report.
    auto* pane = dynamic_cast<CViewMessage*>(Views().GetMessageView());
    ASSERT_NE(pane, nullptr);
    report->OnPreview();
    ASSERT_NE(pane->GetLastPreview(), nullptr);
    EXPECT_GE(pane->GetLastPreviewPageCount(), 1);
    EXPECT_EQ(pane->GetRecipientLines().size(), 2u);
    pane->GetLastPreview()->Destroy();
    report->OnClose();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(sentView->GetResultsDialog(), nullptr);

    // The preview's "Report" button opens the report of the message it shows.
    wxCommandEvent button(wxEVT_TOOL, CViewMessage::kCmdDeliveryReport);
    pane->ProcessWindowEvent(button);
    ASSERT_NE(sentView->GetResultsDialog(), nullptr);
    sentView->GetResultsDialog()->OnClose();
    wxTheApp->ProcessIdle();
}

// Deleted messages of each folder file (the inbox one read) and live inbox message 5,
// written before the profile opens.
void WriteDeletedRecords(const std::string& folder, std::int64_t now) {
    FolderRecords records = DeletedRecords(now);
    records.inbox[0].readFlag = 1;
    CInboxRow kept = records.inbox[0];
    kept.messageId = 5;
    kept.deletedFlag = 0;
    kept.messageText = "still here";
    records.inbox.push_back(kept);
    WriteRecords(folder, records);
}

TEST_F(FolderSessionTest, EmptyDeletedItemsAsksOnceAndPurgesEveryRecord) {
    WriteDeletedRecords(Folder().string(), static_cast<std::int64_t>(std::time(nullptr)));
    OpenProfile();
    boxes.asked.clear();
    // Without the Deleted Items view there is nothing to empty.
    frame->RunCommand(res::ID_EMPTY_DELETED_ITEMS);
    EXPECT_TRUE(boxes.asked.empty());

    auto* deleted = Show<CDeletedItemsListView>(view_id::kDeletedItems);
    ASSERT_NE(deleted, nullptr);
    ASSERT_EQ(deleted->GetItemCount(), 4);
    boxes.answers = {BoxAnswer::No};
    frame->RunCommand(res::ID_EMPTY_DELETED_ITEMS);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], frame_command_texts::kEmptyDeletedItems);
    EXPECT_EQ(deleted->GetItemCount(), 4);

    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(res::ID_EMPTY_DELETED_ITEMS);
    EXPECT_EQ(boxes.asked.size(), 2u);  // one question per command, none per row
    EXPECT_EQ(deleted->GetItemCount(), 0);
    {
        CSentboxManager& sent = session.GetSentbox();
        auto lock = sent.LockFile();
        CSentboxRow row;
        ASSERT_TRUE(sent.GetFile().ReadFirstRow(row));
        EXPECT_EQ(row.purgedFlag, 1);
    }
    {
        CInboxManager& inbox = session.GetInbox();
        auto lock = inbox.LockFile();
        CInboxRow row;
        int purged = 0, live = 0;
        for (bool ok = inbox.GetFile().ReadFirstRow(row); ok; ok = inbox.GetFile().ReadNextRow(row))
            (row.purgedFlag ? purged : live) += 1;
        EXPECT_EQ(purged, 1);
        EXPECT_EQ(live, 1);  // a live message is no deleted item
    }
    {
        COutboxManager& outbox = session.GetOutbox();
        auto lock = outbox.Lock();
        COutboxRow row;
        int purged = 0;
        for (bool ok = outbox.GetFile().ReadFirstRow(row); ok; ok = outbox.GetFile().ReadNextRow(row))
            purged += row.purgedFlag != 0 && row.deletedFlag != 0;
        EXPECT_EQ(purged, 2);
    }
}

TEST_F(FolderSessionTest, CompactionFillsTheLoadedListsAgainAndEmptiesDeletedItems) {
    WriteDeletedRecords(Folder().string(), static_cast<std::int64_t>(std::time(nullptr)));
    OpenProfile();
    auto* deleted = Show<CDeletedItemsListView>(view_id::kDeletedItems);
    ASSERT_NE(deleted, nullptr);
    ASSERT_EQ(deleted->GetItemCount(), 4);
    auto* inbox = Show<CInboxListView>(view_id::kInbox);
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->GetItemCount(), 1);
    const std::int32_t before = inbox->Model().GetRow(0).position;
    EXPECT_GT(before, 0);  // behind the deleted message

    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(res::ID_COMPACT_FOLDERS);
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back(), kCompactQuestion);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, kCompactDoneText);

    // The Inbox list was filled again from the compacted file: its row moved up.
    EXPECT_TRUE(inbox->IsLoaded());
    ASSERT_EQ(inbox->GetItemCount(), 1);
    EXPECT_EQ(inbox->Model().GetRow(0).position, 0);
    EXPECT_EQ(inbox->Model().GetCell(0, inboxcol::kMessage), "still here");
    // Deleted Items is empty and filled again when next shown: the outbox rows stay.
    EXPECT_FALSE(deleted->IsLoaded());
    EXPECT_EQ(deleted->GetItemCount(), 0);
    Show<CDeletedItemsListView>(view_id::kDeletedItems);
    EXPECT_EQ(deleted->GetItemCount(), 2);
}

TEST_F(FolderSessionTest, TheEndOfTheDesktopSessionSavesAndClosesEverything) {
    OpenProfile();
    frame->ComposeWindowOpened();  // an open compose window does not hold the end up
    wxWeakRef<wxWindow> alive(frame);

    boxes.shown.clear();
    wxCloseEvent query(wxEVT_QUERY_END_SESSION);
    query.SetCanVeto(true);
    wxTheApp->ProcessEvent(query);
    EXPECT_FALSE(query.GetVeto());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().first;  // the settings were saved
    EXPECT_TRUE(profiles.IsProfileOpen());

    wxCloseEvent end(wxEVT_END_SESSION);
    wxTheApp->ProcessEvent(end);
    EXPECT_FALSE(profiles.IsProfileOpen());
    EXPECT_FALSE(session.GetInbox().IsOpen());
    EXPECT_FALSE(session.GetContactStores().IsOpen());
    wxTheApp->ProcessIdle();
    EXPECT_EQ(alive.get(), nullptr);
    frame = nullptr;
}

// Show Conversation on a received message opens a window for its sender (who is no
// contact) that shows the message clicked, though it answers nothing sent; a reply
// typed there goes out, the sender's answer arrives in the window as it is received,
// and Exit closes the window.
TEST_F(FolderSessionTest, AConversationOpenedFromTheInboxFollowsTheReplies) {
    OpenProfile();
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return session.GetInbox().GetUnreadCount() == 2; }));
    auto* inbox = Show<CInboxListView>(view_id::kInbox);
    ASSERT_NE(inbox, nullptr);
    inbox->SelectOnly(0);
    frame->RunCommand(res::ID_SHOW_CONVERSATION);
    CConversationWindows& conversations = frameSession->GetConversationWindows();
    ASSERT_EQ(conversations.GetCount(), 1);
    auto* window = dynamic_cast<CConversationViewDlg*>(conversations.GetWindows()[0]);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Conversation with 447700900123");
    EXPECT_EQ(frameSession->GetConversationWindowCount(), 1);  // the tick announces quietly
    ASSERT_EQ(window->GetView()->GetLayout().Items().size(), 1u);
    const ConversationEntry& clicked = window->GetView()->GetLayout().Items()[0];
    EXPECT_EQ(clicked.text, inbox->Model().GetCell(0, inboxcol::kMessage));
    EXPECT_EQ(clicked.direction, kConversationIncoming);

    window->GetEditor()->SetUnicodeText(u"Yes, see you there");
    window->OnSend();
    EXPECT_EQ(session.GetOutbox().GetQueue().GetCount(), 1);
    ASSERT_EQ(window->GetView()->GetLayout().Items().size(), 2u);
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return session.GetOutbox().GetQueue().GetCount() == 0; }));
    SendReceive();
    ASSERT_TRUE(PumpUntil([&] { return window->GetView()->GetLayout().Items().size() == 3; }));
    const ConversationEntry& answer = window->GetView()->GetLayout().Items()[2];
    EXPECT_EQ(answer.text, sim::kDemoReplyText);
    EXPECT_EQ(answer.direction, kConversationIncoming);

    frameSession->Exit();
    EXPECT_EQ(conversations.GetCount(), 0);
    EXPECT_FALSE(session.IsOpen());
    frame = nullptr;  // Exit closed it
    wxTheApp->ProcessIdle();
}

// Exit while a post hangs: it is not refused as busy; the post is stopped, the
// profile closes and the frame goes, and the message stays in the Outbox as it was.
TEST_F(FolderSessionTest, ExitStopsAHangingPostAndTheMessageStaysQueued) {
    const std::string path = "/eapi/submission/send_sms/2/2.0";
    OpenProfile();
    const std::uint32_t id = QueueMessage({"447700900123"}, kSentText);
    simulator->AddFault(sim::SimFault::SlowReply(30'000, path));
    frame->RunCommand(res::ID_SEND_RECEIVE);
    ASSERT_TRUE(PumpUntil([&] { return simulator->RequestsTo(path).size() == 1; }));
    ASSERT_TRUE(session.GetOutbox().IsRunning());
    boxes.shown.clear();

    frameSession->Exit();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().first;
    EXPECT_FALSE(session.IsOpen());
    EXPECT_TRUE(Idle());
    frame = nullptr;  // Exit closed it
    wxTheApp->ProcessIdle();

    COutboxManager outbox;
    outbox.SetFolder(Folder().string());
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    COutboxRow row;
    ASSERT_TRUE(outbox.GetQueue().Lookup(id, row));
    EXPECT_EQ(row.attemptCount, 0);
    EXPECT_EQ(row.lastHttpStatus, 0);
    EXPECT_EQ(row.sentFlag, 0);
    EXPECT_TRUE(outbox.Close());
}

}  // namespace
}  // namespace missivant::test
