/*
 * Drives the inbox and outbox list views over real box files in a temporary profile folder and
 * checks what the user would notice: cell texts, images, selection, prompts and clipboard. A test
 * first writes its rows to a box file, then the manager opens that file, and only then is the view
 * built in the frame and loaded from the manager. Actions on the view are checked at several ends,
 * in the list, in the manager's counts or queue, in the file itself, and in the fakes that record
 * pane calls, deleted items and message boxes. The outbox tests reuse the inbox fixture, so the
 * managers are set up and closed in one place.
 */
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/ContactLookup.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/ListIds.h"
#include "kit/MessagePane.h"
#include "shell/ui/FolderViewFixture.h"
#include "shell/ui/ViewInbox.h"
#include "shell/ui/ViewOutbox.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class MapLookup : public IContactLookup {
public:
    // Keyed by a number that fits 32 bits: the digit 1 followed by the last nine digits of the
    // phone number, so 447700900123 is found under 1700900123.
    std::map<std::uint32_t, CContactEntry> contacts;
    bool FindContact(std::uint32_t id, CContactEntry& entry) override {
        auto it = contacts.find(id);
        // On a miss the entry is left untouched, so a caller has to go by the return value.
        if (it == contacts.end()) return false;
        entry = it->second;
        return true;
    }
};

// Builds a row that is unread unless the caller passes a read flag, so the unread counts in the
// tests equal the number of rows made without one. The file position is not set here; ReadInbox
// takes it from the view's model.
CInboxRow InRow(std::int32_t id, std::string sender, std::string text, std::int64_t t,
                std::int32_t read = 0) {
    CInboxRow row;
    row.messageId = id;
    row.senderNumber = std::move(sender);
    row.messageText = std::move(text);
    row.timeStamp = t;
    row.encoding = 7;
    row.readFlag = read;
    return row;
}

// Holds the three managers as members and builds the inbox view on demand, since its rows differ
// per test. The view pointer stays null until OpenInbox runs, and the frame, as the parent window,
// owns the view, so no test deletes it.
class FolderViewsTest : public test::FolderViewFixture {
protected:
    void SetUp() override {
        // The base goes first because it installs the clock, message boxes and UI thread that the
        // code under test looks up globally.
        FolderViewFixture::SetUp();
        views.ExistAndLoad({kViewInbox, kViewOutbox, kViewDeletedItems});
        inbox.SetFolder(profile.string());
        inbox.SetViews(&views);
        outbox.SetFolder(profile.string());
        outbox.SetViews(&views);
        sent.SetFolder(profile.string());
        sent.SetViews(&views);
        CContactEntry ann;
        ann.SetDisplayName("Ann");
        ann.SetFormattedNumber("+44 7700 900123");
        // Ann is the one known contact. A sender ending in 700900123 shows her name, and any other
        // sender leaves the name column empty.
        contacts.contacts[1700900123] = ann;
    }
    void TearDown() override {
        // The frame goes before the managers close, because its views were built on those
        // managers.
        FolderViewFixture::TearDown();
        inbox.Close();
        outbox.Close();
        sent.Close();
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return; the result is
    // handed over through the view member instead.
    void OpenInbox(std::vector<CInboxRow> rows) {
        {
            // The rows are written through a separate file object that is closed before the
            // manager opens the same file, so the manager starts from finished contents, as it
            // would with an existing profile.
            CInboxFile file;
            ASSERT_TRUE(file.Open(profile.string(), CInboxFile::kFileName));
            for (auto& row : rows) ASSERT_TRUE(file.AddRow(row));
            file.Close();
        }
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        view = new CViewInbox(frame, inbox, contacts);
        view->SetMessagePane(&pane);
        view->SetBoxViews(&views);
        // Only the latest status text is kept, so a test calls UpdateStatusBarCount right before
        // it looks.
        view->SetStatusSink([this](const std::string& s) { status = s; });
        view->LoadInbox(inbox.GetMessageCount());
    }

    // Reads a row back from the file rather than from the view, which proves that a change was
    // stored. It needs both the id and the record position; the lock is held until the function
    // returns, so the reload happens under it.
    CInboxRow ReadInbox(std::int32_t id, std::int32_t position) {
        auto lock = inbox.LockFile();
        CInboxRow row;
        row.messageId = id;
        row.recordPosition = position;
        // EXPECT and not ASSERT, since this function returns a value.
        EXPECT_TRUE(inbox.GetFile().ReloadRow(row));
        return row;
    }

    std::string Text(wxListCtrl* list, long row, int column) {
        return list->GetItemText(row, column).utf8_string();
    }

    MapLookup contacts;
    test::RecordingPane pane;
    CInboxManager inbox;
    COutboxManager outbox;
    CSentboxManager sent;
    CViewInbox* view = nullptr;
    std::string status;
};

TEST_F(FolderViewsTest, InboxFillsNewestFirstWithItsColumnTexts) {
    CInboxRow gone = InRow(3, "447700900555", "gone", kNow);
    // Written to the file like the others but already flagged as deleted, so the list below must
    // hold two rows and not three.
    gone.deletedFlag = 1;
    // Three days of 86400 seconds before Sunday 15 June gives 12 June at the same time of day. The
    // older row is added first, so file order alone would not put the newest on top.
    OpenInbox({InRow(1, "447700900123", "first {one}", kNow - 86400 * 3, 1),
               InRow(2, "447700900999", "second", kNow), gone});
    ASSERT_EQ(view->GetItemCount(), 2);
    ASSERT_EQ(view->GetColumnCount(), 6);
    EXPECT_EQ(Text(view, 0, 2), "447700900999");
    EXPECT_EQ(Text(view, 0, 3), "");
    EXPECT_EQ(Text(view, 0, 4), "second");
    EXPECT_EQ(Text(view, 0, 5), "Sun 2025/06/15 15:06:40");
    EXPECT_EQ(Text(view, 1, 2), "447700900123");
    EXPECT_EQ(Text(view, 1, 3), "Ann (+44 7700 900123)");
    EXPECT_EQ(Text(view, 1, 4), "first {one}");
    EXPECT_EQ(Text(view, 1, 5), "Thr 2025/06/12 15:06:40");
    EXPECT_TRUE(view->IsLoaded());
    view->UpdateStatusBarCount();
    // With no selection the status counts the whole list; with one it counts the selected rows, as
    // the select-all test shows.
    EXPECT_EQ(status, "2 Items");

    // "Received" sorts by the hidden key: oldest first ascending.
    view->SortByColumn(inboxcol::kReceived, true);
    EXPECT_EQ(Text(view, 0, 4), "first {one}");
}

TEST_F(FolderViewsTest, SelectingAnUnreadRowMarksItReadOnceAndShowsTheReply) {
    CInboxRow reply = InRow(2, "447700900123", "yes please", kNow);
    // This id ties the received row to the sent row stored below with the same value; that match
    // makes the pane show both.
    reply.serverMessageId = 777;
    OpenInbox({InRow(1, "447700900999", "older", kNow - 60), reply});
    {
        CSentboxFile file;
        ASSERT_TRUE(file.Open(profile.string(), CSentboxFile::kFileName));
        CSentboxRow s;
        s.messageId = 40;
        s.serverMessageId = 777;
        s.messageText = "want some?";
        s.recipientsText = "447700900123";
        ASSERT_TRUE(file.AddRow(s));
        file.Close();
    }
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    // Has to be set before the first selection, which is when the sent message is looked up.
    view->SetSentboxManager(&sent);
    ASSERT_EQ(inbox.GetUnreadCount(), 2);

    view->SelectOnly(0);  // the reply, on top
    EXPECT_EQ(inbox.GetUnreadCount(), 1);
    EXPECT_EQ(views.labels["Inbox"], "Inbox (1)");
    // Checked in the file as well as in the count, since marking as read must survive a restart.
    EXPECT_EQ(ReadInbox(2, view->Model().GetRow(0).position).readFlag, 1);
    // Image 0 goes with a read row and 1 with an unread one.
    EXPECT_EQ(view->Model().GetRow(0).image, 0);
    ASSERT_FALSE(pane.calls.empty());
    // The pane records the received id and then the sent id, with 0 for a missing one: row 2 is
    // shown together with sent row 40.
    EXPECT_EQ(pane.calls.back(), "message 2 40");

    view->SelectOnly(1);  // no reply: the received message alone
    EXPECT_EQ(pane.calls.back(), "message 1 0");
    EXPECT_EQ(inbox.GetUnreadCount(), 0);
    view->SelectOnly(0);  // read already: the count stays
    EXPECT_EQ(inbox.GetUnreadCount(), 0);
}

TEST_F(FolderViewsTest, SelectAllMarksNothingRead) {
    OpenInbox({InRow(1, "447700900999", "a", kNow), InRow(2, "447700900998", "b", kNow)});
    // Selecting several rows at once is not reading them: the count stays 2 and the unread image
    // stays, unlike with SelectOnly.
    view->SelectAll();
    EXPECT_EQ(view->GetSelectedItemCount(), 2);
    EXPECT_EQ(inbox.GetUnreadCount(), 2);
    EXPECT_EQ(view->Model().GetRow(0).image, 1);
    view->UpdateStatusBarCount();
    EXPECT_EQ(status, "2 items selected");
    view->ClearSelection();
    EXPECT_EQ(view->GetSelectedItemCount(), 0);
}

TEST_F(FolderViewsTest, DeleteMovesTheSelectedRowsToDeletedItems) {
    OpenInbox({InRow(1, "447700900999", "a", kNow), InRow(2, "447700900998", "b", kNow),
               InRow(3, "447700900997", "c", kNow)});
    // Taken before the delete, because afterwards the model no longer has the row. With equal
    // times the row added last comes first, so row 0 is id 3.
    const std::int32_t p3 = view->Model().GetRow(0).position;
    view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    view->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    view->DeleteSelected();
    // Rows 0 and 2 are ids 3 and 1, reported in list order; id 2 between them stays.
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{3, 1}));
    ASSERT_EQ(view->GetItemCount(), 1);
    EXPECT_EQ(Text(view, 0, 4), "b");
    // Deleting flags the record but leaves it in the file, so it can still be read at its old
    // position.
    EXPECT_EQ(ReadInbox(3, p3).deletedFlag, 1);
    EXPECT_EQ(inbox.GetMessageCount(), 1);
    EXPECT_EQ(pane.calls.back(), "none");
}

TEST_F(FolderViewsTest, MarkReadAndUnreadChangeTheCountOnce) {
    // One row starts read and one unread. Marking both read takes the count from 1 to 0, and
    // marking both unread takes it to 2, so a row already in the wanted state is not counted
    // again.
    OpenInbox({InRow(1, "447700900999", "a", kNow, 1), InRow(2, "447700900998", "b", kNow)});
    view->SelectAll();
    view->MarkSelected(true);
    EXPECT_EQ(inbox.GetUnreadCount(), 0);
    view->MarkSelected(false);
    EXPECT_EQ(inbox.GetUnreadCount(), 2);
    view->DeselectAll();
    view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // selecting reads it
    EXPECT_EQ(inbox.GetUnreadCount(), 1);
    // The two flags are worked out from the current selection by this call, so it is repeated
    // after the selected row's state changes.
    view->ComputeMayMarkFlags();
    EXPECT_FALSE(view->MayMarkRead());
    EXPECT_TRUE(view->MayMarkUnread());
    view->MarkSelected(false);
    view->ComputeMayMarkFlags();
    EXPECT_TRUE(view->MayMarkRead());
    EXPECT_FALSE(view->MayMarkUnread());
    EXPECT_EQ(inbox.GetUnreadCount(), 2);
}

TEST_F(FolderViewsTest, CopyPutsTheSelectedRowsOnTheClipboard) {
    OpenInbox({InRow(1, "447700900123", "one", kNow - 86400 * 3), InRow(2, "447700900999", "two", kNow)});
    EXPECT_FALSE(view->CopySelectedRows());  // nothing selected: nothing happens
    view->SelectAll();
    ASSERT_TRUE(view->CopySelectedRows());
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    // Rows come in list order, newest first, with tabs between the fields and a line end after the
    // last row too. The time has no weekday here, unlike the list, and an unknown sender leaves an
    // empty field, hence the two tabs in the first line.
    EXPECT_EQ(data.GetText().utf8_string(),
              "2025/06/15 15:06:40\t447700900999\t\ttwo\r\n"
              "2025/06/12 15:06:40\t447700900123\tAnn (+44 7700 900123)\tone\r\n");
}

TEST_F(FolderViewsTest, SenderNamesAndTheContactCollectionFollowTheRows) {
    OpenInbox({InRow(1, "+44 7700 900555", "a", kNow), InRow(2, "447700900999", "b", kNow),
               InRow(3, "07700900555", "c", kNow)});
    // The key stands for the last nine digits, 700900555, so one call renames both spellings of
    // the number. All times are equal, so the list runs 3, 2, 1 and the matches are rows 0 and 2.
    view->UpdateSenderNames(1700900555, "Bob (07700 900555)");
    EXPECT_EQ(Text(view, 0, 3), "Bob (07700 900555)");  // 07700900555
    EXPECT_EQ(Text(view, 1, 3), "");
    EXPECT_EQ(Text(view, 2, 3), "Bob (07700 900555)");  // +44 7700 900555: the same nine digits

    view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    view->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(view->GetContactCount(), 2);
    CContactEntry entry;
    // GetFirstContact starts the walk over the selected rows and GetNextContact continues it,
    // returning false after the last one.
    ASSERT_TRUE(view->GetFirstContact(entry));
    EXPECT_EQ(entry.GetMobileNumber(), "07700900555");
    EXPECT_TRUE(entry.IsInternational());
    ASSERT_TRUE(view->GetNextContact(entry));
    EXPECT_EQ(entry.GetMobileNumber(), "447700900999");
    EXPECT_FALSE(view->GetNextContact(entry));
    EXPECT_FALSE(view->RemoveContact(entry));
}

// Inherits the inbox fixture for its outbox manager, fakes and teardown order; the inbox itself
// stays unopened here.
class OutboxViewTest : public FolderViewsTest {
protected:
    COutboxRow OutRow(std::int32_t id, std::int64_t t, std::string to) {
        COutboxRow row;
        row.messageId = id;
        row.timeStamp = t;
        row.recipientsText = std::move(to);
        row.messageText = "text " + std::to_string(id);
        row.fileBaseName = "msg_" + std::to_string(id);
        return row;
    }
    void OpenOutbox(std::vector<COutboxRow> rows) {
        {
            COutboxFile file;
            ASSERT_TRUE(file.Open(profile.string(), COutboxFile::kFileName));
            for (auto& row : rows) ASSERT_TRUE(file.AddRow(row));
            file.Close();
        }
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        out = new CViewOutbox(frame, outbox, profile.string());
        out->SetMessagePane(&pane);
        out->SetBoxViews(&views);
        out->LoadOutbox();
    }
    CViewOutbox* out = nullptr;
};

TEST_F(OutboxViewTest, FillsByCreationTimeWithItsColumnTexts) {
    // Sorted by time, newest first, the ids run 12, 13, 11. That is neither the order of adding
    // nor of ids, so a wrong sort key would show.
    OpenOutbox({OutRow(12, kNow - 10, "447700900123"), OutRow(11, kNow - 30, "447700900124"),
                OutRow(13, kNow - 20, "447700900125")});
    ASSERT_EQ(out->GetItemCount(), 3);
    ASSERT_EQ(out->GetColumnCount(), 8);
    EXPECT_EQ(Text(out, 0, 2), "447700900123");
    EXPECT_EQ(Text(out, 0, 3), "text 12");
    EXPECT_EQ(Text(out, 0, 4), "Sun 2025/06/15 15:06:30");
    EXPECT_EQ(Text(out, 0, 5), "Unsent");
    EXPECT_EQ(Text(out, 0, 6), "12");
    EXPECT_EQ(Text(out, 0, 7), "0");
    EXPECT_EQ(Text(out, 1, 6), "13");
    EXPECT_EQ(Text(out, 2, 6), "11");
    EXPECT_EQ(out->Model().GetRow(0).image, 9);

    out->SelectOnly(1);
    EXPECT_EQ(pane.calls.back(), "outbox 13");
}

TEST_F(OutboxViewTest, SendPhasesChangeStatusAndImage) {
    OpenOutbox({OutRow(21, kNow, "447700900123")});
    // Phase 2 is sent before phase 1 on purpose of the check: the text and image follow the phase
    // just reported, not a fixed sequence.
    out->OnSendProgress(2, 21);
    EXPECT_EQ(Text(out, 0, 5), "Sending message...");
    EXPECT_EQ(out->Model().GetRow(0).image, 5);
    out->OnSendProgress(1, 21);
    EXPECT_EQ(Text(out, 0, 5), "Building message for sending...");
    EXPECT_EQ(out->Model().GetRow(0).image, 10);
    out->OnSendProgress(3, 21);
    EXPECT_EQ(Text(out, 0, 5), "");
    EXPECT_EQ(out->Model().GetRow(0).image, 9);
    out->OnSendProgress(2, 99);  // not queued: nothing changes
    EXPECT_EQ(Text(out, 0, 5), "");
    COutboxRow row;
    // The row is fetched from the queue first, because the sent notice takes a whole row and not
    // an id.
    ASSERT_TRUE(outbox.GetQueue().Lookup(21, row));
    out->OnOutboxRowSent(row);
    EXPECT_EQ(out->GetItemCount(), 0);
}

TEST_F(OutboxViewTest, DeleteAsksOnceAndMovesTheRowsToDeletedItems) {
    OpenOutbox({OutRow(31, kNow - 2, "a"), OutRow(32, kNow - 1, "b"), OutRow(33, kNow, "c")});
    out->DeleteSelected();  // nothing selected: no question
    EXPECT_TRUE(boxes.asked.empty());
    out->SelectAll();
    // Answering No keeps all three rows; this is the first of the two questions counted below.
    boxes.answers = {BoxAnswer::No};
    out->DeleteSelected();
    EXPECT_EQ(out->GetItemCount(), 3);
    out->DeselectAll();
    out->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    out->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    boxes.answers = {BoxAnswer::Yes};
    out->DeleteSelected();
    // One question per delete, however many rows are selected: none for the empty selection, one
    // answered No and one answered Yes.
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1], "Are you sure you want to delete the selected messages?");
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{33, 31}));
    ASSERT_EQ(out->GetItemCount(), 1);
    EXPECT_EQ(Text(out, 0, 6), "32");
    // The queue must drop the deleted row along with the list, while the unselected row 32 stays
    // queued.
    EXPECT_FALSE(outbox.GetQueue().Contains(33));
    EXPECT_TRUE(outbox.GetQueue().Contains(32));
    EXPECT_EQ(pane.calls.back(), "none");
}

// The compose windows the Inbox asks for.
class RecordingWindows final : public IComposeWindowFactory {
public:
    bool Open(const ComposeRequest& request) override {
        // Keeps a copy, so the test can look at the request after the command has finished.
        requests.push_back(request);
        return true;
    }
    std::vector<ComposeRequest> requests;
};

TEST_F(FolderViewsTest, AReplyWithAReplyLinkOpensTheWindowThatAppendsTheLinkToTheSender) {
    RecordingWindows windows;
    SetComposeWindowFactory(&windows);
    OpenInbox({InRow(1, "447700900123", "Are you coming?", kNow)});
    // The menu event names only the command and the view, so the message to answer comes from the
    // selection.
    view->SelectOnly(0);
    wxCommandEvent command(wxEVT_MENU, listids::kCmdReplyWithLink);
    command.SetEventObject(view);
    // Handled synchronously, so the request is recorded by the time this returns and no event loop
    // is needed.
    view->ProcessWindowEvent(command);
    // Reset before the assertions: a failed ASSERT returns at once, and the global factory would
    // then point at a local object that is gone.
    SetComposeWindowFactory(nullptr);
    ASSERT_EQ(windows.requests.size(), 1u);
    const ComposeRequest& request = windows.requests[0];
    EXPECT_EQ(request.kind, ComposeWindowKind::ReplyLinkAuto);
    EXPECT_EQ(request.mode, kComposeReply);
    EXPECT_EQ(request.toText, "447700900123");
    EXPECT_EQ(request.body, u"Are you coming?");
    EXPECT_EQ(request.title, "Reply to message received from 447700900123");
}

}  // namespace
}  // namespace missivant
