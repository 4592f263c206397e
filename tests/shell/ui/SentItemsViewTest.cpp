/*
 * Exercises the sent items list from disk to screen: rows are written to a sent file, the manager
 * opens it, and the view lists them newest first. Selecting, activating or sending a command to
 * the view then leads to the message pane, the report dialog or the manager's index of messages
 * awaiting a status. Fakes record those effects in order, and the tests compare the records with
 * the rows. The file has to be written and closed before the manager opens it, and the view is
 * created last because it is built on the open manager.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/RichAttachment.h"
#include "compose/RichPageSeam.h"
#include "gateway/BoxViews.h"
#include "gateway/ContactLookup.h"
#include "gateway/FakeBoxViews.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/SentboxManager.h"
#include "gateway/StatusTexts.h"
#include "gateway/ui/SentItemResultsDlg.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/FolderListModel.h"
#include "kit/ListIds.h"
#include "kit/MessagePane.h"
#include "shell/ui/FolderViewFixture.h"
#include "shell/ui/SentLumicardReport.h"
#include "shell/ui/ViewSentbox.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

constexpr std::int64_t kNow = 1750000000;  // Sun 2025/06/15 15:06:40 UTC
// In the status test a row that starts with code 0 is in the awaited index and leaves it once
// updated to this code.
constexpr int kDone = 5;

// Every lookup fails and leaves the entry untouched, so the recipient column shows the stored
// number rather than a contact's name.
class NoContacts : public IContactLookup {
public:
    bool FindContact(std::uint32_t, CContactEntry&) override { return false; }
};

// Stands in for both the pane and its printer, so calls made through either interface land in one
// log in the order they happen. Text starting with "report" comes from the printer interface,
// which keeps the dialog's printing apart from the pane's own "print" and "preview".
class FakePane : public IMessagePane, public IMessagePanePrinter {
public:
    std::vector<std::string> calls;
    void ShowMessage(const CInboxRow*, const CSentboxRow* sent, bool) override {
        // A null row is logged as "sent 0", so a test can tell it from a real message.
        calls.push_back("sent " + std::to_string(sent ? sent->messageId : 0));
    }
    void ShowOutboxRow(const COutboxRow*, bool) override {}
    void ShowNoMessage() override { calls.push_back("none"); }
    void PrintShown() override { calls.push_back("print"); }
    void PreviewShown() override { calls.push_back("preview"); }
    bool IsAvailable() override { return true; }
    void SetSkipRecipientResults(bool) override {}
    void ClearRecipientLines() override {}
    void AddRecipientLine(const std::string&) override {}
    int GetRecipientLineCount() override { return 0; }
    void SetShownMessageKind(int) override {}
    std::string GetShownMessageText() override { return {}; }
    void ShowSentRow(const CSentboxRow& row) override {
        calls.push_back("report " + std::to_string(row.messageId));
    }
    void Print() override { calls.push_back("report print"); }
    void PrintPreview() override { calls.push_back("report preview"); }
};

class SentItemsViewTest : public test::FolderViewFixture {
protected:
    void SetUp() override {
        FolderViewFixture::SetUp();
        views.ExistAndLoad({kViewSentItems, kViewDeletedItems});
        views.currentView = kViewSentItems;
        sent.SetFolder(profile.string());
        sent.SetViews(&views);
    }
    // The view is built on the manager, so the manager is closed only after the base fixture has
    // torn down.
    void TearDown() override {
        FolderViewFixture::TearDown();
        sent.Close();
    }
    // Goes through a real file, so the rows the view shows have been stored and read back. With
    // load false the view exists but its list stays unfilled, which lets a test act before
    // loading.
    void Open(std::vector<CSentboxRow> rows, bool load = true) {
        {
            CSentboxFile file;
            ASSERT_TRUE(file.Open(profile.string(), CSentboxFile::kFileName));
            for (auto& row : rows) ASSERT_TRUE(file.AddRow(row));
            file.Close();
        }
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        // The parent frame owns the view, as with any wxWidgets child window, so the tests never
        // delete it.
        view = new CViewSentbox(frame, sent, profile.string(), contacts);
        view->SetMessagePane(&pane, &pane);
        view->SetBoxViews(&views);
        view->SetStatusSink([this](const std::string& s) { status = s; });
        if (load) view->LoadSentItems();
    }
    // The id shapes the texts, so an expectation can name its row: id 2 gives the number
    // 447700900122 and the text "text 2". The time is in seconds since 1970, UTC.
    static CSentboxRow Row(std::int32_t id, std::uint32_t serverId, int code, std::int64_t t) {
        CSentboxRow row;
        row.messageId = id;
        row.serverMessageId = serverId;
        row.statusSummaryCode = code;
        row.timeStamp = t;
        row.recipientsText = "44770090012" + std::to_string(id % 10);
        row.messageText = "text " + std::to_string(id);
        row.fileBaseName = "msg_" + std::to_string(id);
        return row;
    }
    std::string Text(long row, int column) { return view->GetItemText(row, column).utf8_string(); }
    // Finds a row's current position by message id, or -1 when it is not listed. Positions depend
    // on the sort order, and rows with equal times have no obvious one.
    int IndexOf(std::int32_t id) {
        for (int i = 0; i < view->GetItemCount(); ++i)
            if (view->Model().GetRow(i).messageId == static_cast<std::uint32_t>(id)) return i;
        return -1;
    }

    NoContacts contacts;
    FakePane pane;
    CSentboxManager sent;
    CViewSentbox* view = nullptr;
    std::string status;
};

TEST_F(SentItemsViewTest, FillsNewestFirstWithItsColumnTextsAndSortsSentByServerId) {
    // Has the newest time as well, so it would appear near the top if deleted rows were listed;
    // the count of 2 shows it is left out.
    CSentboxRow gone = Row(3, 30, kDone, kNow);
    gone.deletedFlag = 1;
    Open({Row(1, 10, kDone, kNow - 86400 * 3), Row(2, 2, kDone, kNow), gone});
    ASSERT_EQ(view->GetItemCount(), 2);
    ASSERT_EQ(view->GetColumnCount(), 6);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(view->GetColumn(5, column));
    EXPECT_EQ(column.GetText().utf8_string(), "Message Status (double click the message to see detail)");
    EXPECT_EQ(Text(0, 2), "447700900122");
    EXPECT_EQ(Text(0, 3), "text 2");
    EXPECT_EQ(Text(0, 4), "Sun 2025/06/15 15:06:40");
    CSentboxRow shown = Row(2, 2, kDone, kNow);
    EXPECT_EQ(Text(0, 5), GetSentStatusSummaryText(shown));
    EXPECT_EQ(Text(1, 3), "text 1");
    EXPECT_EQ(Text(1, 4), "Thr 2025/06/12 15:06:40");
    EXPECT_TRUE(view->IsLoaded());

    // "Sent" sorts by the server id as a number: 2 before 10.
    view->SortByColumn(sentcol::kSent, true);
    // Compared as text, "10" would come before "2" and this would fail. The list already began in
    // this order, so the descending sort below is what shows that the rows move.
    EXPECT_EQ(Text(0, 3), "text 2");
    view->SortByColumn(sentcol::kSent, false);
    EXPECT_EQ(Text(0, 3), "text 1");
}

TEST_F(SentItemsViewTest, StatusUpdatesWaitForTheListAndFollowThePositionMap) {
    Open({Row(1, 10, 0, kNow - 60), Row(2, 20, kDone, kNow)}, false);
    CSentboxRow row;
    // The new code is stored in the index's row first, since OnSentStatus is given only the code
    // and the id.
    ASSERT_TRUE(sent.GetIndex().Lookup(1, row));
    row.statusSummaryCode = kDone;
    sent.GetIndex().SetAt(row);
    view->OnSentStatus(kDone, 1);  // not loaded yet: nothing happens
    CSentboxIndexEntry entry;
    EXPECT_TRUE(sent.GetIndex().LookupEntry(1, entry));

    view->LoadSentItems();
    view->OnSentStatus(kDone, 99);  // unknown id
    view->OnSentStatus(kDone, 1);
    // The entry survived the call made before loading, so its removal here comes from the call
    // made after it.
    EXPECT_FALSE(sent.GetIndex().LookupEntry(1, entry));
    EXPECT_EQ(Text(IndexOf(1), 5), GetSentStatusSummaryText(row));
}

TEST_F(SentItemsViewTest, DoubleClickOpensTheReportWhichFollowsTheSelectionAndPrints) {
    Open({Row(1, 10, kDone, kNow - 60), Row(2, 20, kDone, kNow)});
    view->SelectOnly(0);
    // Position 0 holds id 2, the newer row by 60 seconds.
    EXPECT_EQ(pane.calls.back(), "sent 2");
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, view->GetId());
    activate.SetEventObject(view);
    activate.m_itemIndex = 0;
    view->GetEventHandler()->ProcessEvent(activate);
    CSentItemResultsDlg* dlg = view->GetResultsDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->GetResults().Message().messageId, 2);

    view->SelectOnly(1);
    // The open dialog is reused: the pointer stays the same while its message changes from 2 to 1.
    EXPECT_EQ(view->GetResultsDialog(), dlg);
    EXPECT_EQ(dlg->GetResults().Message().messageId, 1);

    dlg->OnPrint();
    EXPECT_EQ(pane.calls.back(), "report print");

    // The pane's toolbar runs View Message Status on the same window.
    view->OnPaneCommand(34011);
    EXPECT_EQ(view->GetResultsDialog(), dlg);

    // Closing clears the view's pointer to the dialog, so dlg must not be used after this.
    dlg->OnClose();
    EXPECT_EQ(view->GetResultsDialog(), nullptr);
}

TEST_F(SentItemsViewTest, TheLumicardReportCommandOpensTheSelectedRowsReport) {
    Open({Row(1, 10, kDone, kNow - 60), Row(2, 20, kDone, kNow)});
    std::vector<std::int32_t> opened;
    view->SetLumicardReportOpener(
        [&opened](wxWindow*, const CSentboxRow& row) { opened.push_back(row.messageId); });
    view->OnPaneCommand(34012);
    EXPECT_TRUE(opened.empty()) << "nothing without a selection";
    view->SelectOnly(1);
    view->OnPaneCommand(34012);
    // Position 1 is the older row, id 1. The earlier call without a selection added nothing to the
    // list.
    EXPECT_EQ(opened, (std::vector<std::int32_t>{1}));
}

// The sample command shows the selected row's page; its link carries the page's
// code for the stand-in number, on the click-link host.
TEST_F(SentItemsViewTest, TheLumicardSampleCommandOpensTheSelectedRowsPage) {
    Open({Row(1, 10, kDone, kNow - 60), Row(2, 20, kDone, kNow)});
    std::vector<std::int32_t> opened;
    view->SetLumicardSampleOpener(
        [&opened](wxWindow*, const CSentboxRow& row) { opened.push_back(row.messageId); });
    view->OnPaneCommand(34014);
    EXPECT_TRUE(opened.empty()) << "nothing without a selection";
    view->SelectOnly(0);
    view->OnPaneCommand(34014);
    EXPECT_EQ(opened, (std::vector<std::int32_t>{2}));

    class Seam final : public IRichPageSeam {
    public:
        bool CanAttach() const override { return true; }
        // Puts each argument into the code in plain form, so the link can be checked: page 1700,
        // number 100000000000 and sequence 1 give "p1700n100000000000m1".
        std::string EncodeLinkCode(std::int32_t id, const std::string& number, int sequenceNo) override {
            return "p" + std::to_string(id) + "n" + number + "m" + std::to_string(sequenceNo);
        }
        bool LoadSequenceNo(const std::string&, int&) override { return false; }
        SequenceAdvance AdvanceSequenceNo(const std::string&) override { return SequenceAdvance{}; }
        bool WritesBatchRecord() const override { return false; }
        bool WriteBatchRecord(const std::string&, const RichBatchRecord&) override { return false; }
    } seam;
    SetRichPageSeam(&seam);
    const std::string link = LumicardPreviewLink(1700, true);
    // The seam is a local object, so the global pointer to it is cleared before the test ends.
    SetRichPageSeam(nullptr);
    EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
    EXPECT_NE(link.find("/p1700n100000000000m1"), std::string::npos) << link;
    EXPECT_EQ(LumicardPreviewLink(0, true), "");
}

TEST_F(SentItemsViewTest, DeleteMovesSelectedRowsWithoutAQuestion) {
    Open({Row(1, 10, 0, kNow - 60), Row(2, 20, kDone, kNow), Row(3, 30, kDone, kNow)});
    view->DeleteSelected();  // nothing selected
    EXPECT_TRUE(views.deletedItems.empty());
    // Adds to the selection, where SelectOnly would leave just one row selected.
    view->SetItemState(IndexOf(1), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    view->SetItemState(IndexOf(3), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent del(wxEVT_MENU, listids::kCmdDelete);
    view->GetEventHandler()->ProcessEvent(del);
    EXPECT_TRUE(boxes.asked.empty());
    // Row 1 was selected first, yet 3 is deleted first: the order follows the list from the top,
    // where the older row 1 comes last.
    EXPECT_EQ(views.deletedItems, (std::vector<std::int32_t>{3, 1}));
    ASSERT_EQ(view->GetItemCount(), 1);
    EXPECT_EQ(Text(0, 3), "text 2");
    CSentboxIndexEntry entry;
    // Row 1 had code 0 and was still awaited; deleting it also ends the wait.
    EXPECT_FALSE(sent.GetIndex().LookupEntry(1, entry));
    EXPECT_EQ(pane.calls.back(), "none");
}

TEST_F(SentItemsViewTest, GetDeliveryReportAsksOnlineAndIndexesTheRow) {
    Open({Row(1, 10, kDone, kNow)});
    int asked = 0;
    // The comma expression counts the call and then answers that the program is online.
    view->SetOnlineCheck([&asked] { return ++asked, true; });
    view->SelectOnly(0);
    views.currentView = kViewInbox;
    view->GetDeliveryReport();
    // With another view current, the request stops before the online check.
    EXPECT_EQ(asked, 0);
    views.currentView = kViewSentItems;
    view->GetDeliveryReport();
    EXPECT_EQ(asked, 1);
    CSentboxIndexEntry entry;
    ASSERT_TRUE(sent.GetIndex().LookupEntry(1, entry));
    EXPECT_EQ(entry.nextStatusCheckTime, kNow);
    view->GetDeliveryReport();  // awaited already
    // The first request put the row in the awaited index, so the second returns without asking
    // again.
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace missivant
