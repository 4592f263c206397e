/*
 * Drives the recipient report window of a sent message through real wx controls and real files in
 * a temporary profile folder. The fixture first writes a recipient file and a sent row, closes
 * both, and then opens the manager through which the window reads them. Tests find controls by id,
 * send them hand-built events or call the handlers directly, and read the result from the controls
 * or from a recording print pane. Windows are released with Destroy, which merely queues them, so
 * the idle passes in TearDown have to run before the next test starts.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/SentboxManager.h"
#include "gateway/ui/SentItemResultsDlg.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Destroy on a top-level window puts it on a pending list that wx empties during idle processing.
// No event loop runs in these tests, so idle time is made by hand; the second pass picks up work
// queued during the first. Code that counts top-level windows has to call this beforehand.
void FinishDestroying() {
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
}

// The cast gives null both for an id that is absent and for a control of another class, so the
// lookup checks the control's type as well. The expectation does not stop the test and null is
// still returned to the caller.
template <class T>
T* Find(wxWindow* dlg, int id) {
    auto* window = dynamic_cast<T*>(dlg->FindWindow(id));
    EXPECT_NE(window, nullptr) << id;
    return window;
}

// Rows and columns count from 0. The text is converted to UTF-8 so that it compares directly with
// the narrow literals in the tests.
std::string Cell(wxListCtrl* list, long row, int column) {
    return list->GetItemText(row, column).utf8_string();
}

// The profile's contact stores as the window sees them: one contact.
class OneContact final : public IContactLookup {
public:
    explicit OneContact(CContactEntry entry) : entry_(std::move(entry)) {}
    bool FindContact(std::uint32_t contactId, CContactEntry& entry) override {
        // On a miss the caller's entry stays as it was; it is written only when the id matches.
        if (contactId != entry_.GetContactID()) return false;
        entry = entry_;
        return true;
    }

private:
    CContactEntry entry_;
};

// Records what the window sends to the printing pane: the recipient lines in their order, and
// separate counts of prints and previews, so that a test can tell one from the other. The
// remaining setters ignore their values.
class CountingPane final : public IMessagePanePrinter {
public:
    bool IsAvailable() override { return true; }
    void SetSkipRecipientResults(bool) override {}
    void ClearRecipientLines() override { lines.clear(); }
    void AddRecipientLine(const std::string& line) override { lines.push_back(line); }
    // Derived from the stored lines, so it follows both adding and clearing without a counter of
    // its own.
    int GetRecipientLineCount() override { return static_cast<int>(lines.size()); }
    void SetShownMessageKind(int) override {}
    std::string GetShownMessageText() override { return {}; }
    void ShowSentRow(const CSentboxRow&) override {}
    void Print() override { ++prints; }
    void PrintPreview() override { ++previews; }
    std::vector<std::string> lines;
    int prints = 0;
    int previews = 0;
};

// A profile folder with one sent message (id 42, batch 777) of three recipients:
// Anna (a contact, delivered), an unknown number (failed) and one without a report.
class SentItemResultsDlgTest : public ::testing::Test {
protected:
    // Each step is asserted, because a half-written profile would make the later checks fail for
    // misleading reasons. Both files are closed before the manager opens the sent list.
    void SetUp() override {
        const std::string folder = dir.path().string();
        // The recipient file is opened in this subfolder, which a new temporary folder does not
        // have yet.
        std::filesystem::create_directories(GetMessagesFolder(folder));
        CRecipientFile recipients;
        // The base name carries 42, the id given to the message below and passed by the tests when
        // they open the window.
        ASSERT_TRUE(recipients.Open(GetMessagesFolder(folder), MakeRecipientFileName("msg_42")));
        // The three statuses give three different outcomes in the report: 11 reads as delivered,
        // 50 as failed, and -1 leaves the status cell empty and counts as unknown. The keys differ
        // from each other because the list keeps them as item data.
        const struct {
            std::int32_t key;
            const char* number;
            std::int32_t status;
        } rows[] = {{1700900001, "447700900001", 11},
                    {1700900002, "447700900002", 50},
                    {1700900003, "447700900003", -1}};
        for (const auto& r : rows) {
            CRecipientRecord record;
            record.key = r.key;
            record.number = r.number;
            record.status = r.status;
            ASSERT_TRUE(recipients.AddRecipient(record));
        }
        ASSERT_TRUE(recipients.Close());

        CSentboxFile sent;
        ASSERT_TRUE(sent.Open(folder, CSentboxFile::kFileName));
        message.messageId = 42;
        message.serverMessageId = 777;
        message.messageText = "Meeting at 10";
        message.recipientCount = 3;
        message.statusSummaryCode = 15;
        // The row is a member rather than a local, since the tests ask it for its record position
        // after it has been added.
        ASSERT_TRUE(sent.AddRow(message));
        ASSERT_TRUE(sent.Close());
        // Open receives a bare file name, so the folder has to be set first.
        manager.SetFolder(folder);
        ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    }
    // Runs before the fixture's members are destroyed, so windows queued by a test are deleted
    // while the manager and the contact lookup they were given still exist.
    void TearDown() override {
        manager.Close();
        FinishDestroying();
    }

    // A window opened the way the Sent Items view opens one.
    CSentItemResultsDlg* OpenDialog() {
        // The lookup and the folder are set before ShowMessage because that call fills the list;
        // set later, they would need another LoadResults. The caller has to release the window
        // with Destroy or by its Close button.
        auto* dlg = new CSentItemResultsDlg(nullptr);
        dlg->SetContactLookup(&contacts);
        dlg->SetDataFolder(dir.path().string());
        // An ASSERT needs a function returning void, so a failure here is reported but the window
        // is still returned.
        EXPECT_TRUE(dlg->ShowMessage(manager, 42, message.GetRecordPosition()));
        dlg->Show();
        return dlg;
    }

    // UpdateContactID comes last, once the name and number are in place, because the lookup
    // compares against the id it leaves in the entry.
    static CContactEntry Anna() {
        CContactEntry anna;
        anna.SetDisplayName("Anna Smith");
        anna.SetMobileNumber("447700900001");
        anna.UpdateContactID();
        return anna;
    }

    // Declared first and therefore destroyed last, after the manager that works on files inside
    // it.
    test::TempDir dir;
    CSentboxRow message;
    CSentboxManager manager;
    OneContact contacts{Anna()};
};

// Looks at a window that was given no message: it is built hidden, with its columns, filter
// entries and labels in place, and its envelope heading shows message ID 0.
TEST_F(SentItemResultsDlgTest, ShowsItsTextsColumnsAndFilterEntries) {
    auto* dlg = new CSentItemResultsDlg(nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Sent Message Recipient Report");
    EXPECT_EQ(dlg->GetId(), 1015);
    EXPECT_FALSE(dlg->IsShown());
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    ASSERT_EQ(list->GetColumnCount(), 3);
    wxListItem column;
    const char* names[] = {"Contact Display Name", "Mobile Number", "Status"};
    const int widths[] = {130, 90, 220};
    for (int i = 0; i < 3; ++i) {
        // GetColumn fills just the fields named in the mask, so the text bit must be set before
        // the call for the name to be compared.
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(list->GetColumn(i, column));
        EXPECT_EQ(column.GetText(), names[i]);
        EXPECT_EQ(list->GetColumnWidth(i), widths[i]);
    }
    auto* filter = Find<wxChoice>(dlg, CSentItemResultsDlg::IDC_FILTER);
    // Asserted because entry 4 is read below, which needs five entries.
    ASSERT_EQ(filter->GetCount(), 5u);
    EXPECT_EQ(filter->GetSelection(), 0);
    EXPECT_EQ(filter->GetString(0), "All recipients");
    EXPECT_EQ(filter->GetString(4), "Recipients where the status of the message is unknown");
    EXPECT_EQ(Find<wxButton>(dlg, CSentItemResultsDlg::IDC_PRINT)->GetLabel(), "Print...");
    EXPECT_EQ(Find<wxButton>(dlg, CSentItemResultsDlg::IDC_PREVIEW)->GetLabel(), "Preview...");
    EXPECT_EQ(Find<wxButton>(dlg, CSentItemResultsDlg::IDC_CLOSE)->GetLabel(), "&Close");
    EXPECT_TRUE(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_ALL)->GetValue());
    EXPECT_EQ(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_SELECTED)->GetLabel(),
              "Only print for the selected Contact ");
    EXPECT_EQ(Find<wxStaticBox>(dlg, CSentItemResultsDlg::IDC_STATUSES_GROUP)->GetLabel(),
              "Individual Mobile Statuses ");
    EXPECT_EQ(Find<wxStaticBox>(dlg, CSentItemResultsDlg::IDC_PRINT_GROUP)->GetLabel(),
              "Message Report Print Options");
    EXPECT_EQ(Find<wxStaticBox>(dlg, CSentItemResultsDlg::IDC_ENVELOPE_GROUP)->GetLabel(),
              "Overall Envelope Status for Message ID:0");
    dlg->Destroy();
}

// Follows the file data into the window. Only the recipient known to the lookup gets a name, the
// second row keeps an empty name cell, and the third has an empty status.
TEST_F(SentItemResultsDlgTest, OpenListsTheRecipientsWithTotalsAndEnvelopeStatus) {
    auto* dlg = CSentItemResultsDlg::Open(nullptr, manager, 42, message.GetRecordPosition(), contacts);
    ASSERT_NE(dlg, nullptr);
    dlg->SetDataFolder(dir.path().string());
    dlg->LoadResults();  // Open read the settings' data folder; this test's folder is its own
    EXPECT_TRUE(dlg->IsShown());
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(list, 0, 0), "Anna Smith (447700900001)");
    EXPECT_EQ(Cell(list, 0, 1), "447700900001");
    EXPECT_EQ(Cell(list, 0, 2), "Delivered to mobile");
    EXPECT_EQ(Cell(list, 1, 0), "");
    EXPECT_EQ(Cell(list, 1, 2), "Delivery failed");
    EXPECT_EQ(Cell(list, 2, 2), "");
    // The item data holds the recipient's key, which ties a row to its recipient whatever position
    // sorting gives it.
    EXPECT_EQ(list->GetItemData(1), 1700900002);
    // Statuses 11, 50 and -1 add one each to Successful, Failed and Unknown, which together make
    // the total of 3.
    EXPECT_EQ(Find<wxStaticText>(dlg, CSentItemResultsDlg::IDC_TOTALS)->GetLabel(),
              "Total: 3  ( Del to Network: 0, Unknown: 1, Failed: 1, Successful: 1 )");
    // The heading shows the server's message id, 777, and not the local id 42 that was used to
    // open the window.
    EXPECT_EQ(Find<wxStaticBox>(dlg, CSentItemResultsDlg::IDC_ENVELOPE_GROUP)->GetLabel(),
              "Overall Envelope Status for Message ID:777");
    EXPECT_FALSE(Find<wxStaticText>(dlg, CSentItemResultsDlg::IDC_ENVELOPE_STATUS)->GetLabel().empty());
    dlg->Destroy();
}

// The position belongs to message 42 but id 43 is asked for. The mismatch must give null rather
// than a report on the wrong message, and no window may be left behind.
TEST_F(SentItemResultsDlgTest, AStaleRecordPositionOpensNothing) {
    EXPECT_EQ(CSentItemResultsDlg::Open(nullptr, manager, 43, message.GetRecordPosition(), contacts),
              nullptr);
    // A window given up during Open would still be counted until idle processing deletes it.
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST_F(SentItemResultsDlgTest, ChoosingAFilterReloadsTheList) {
    auto* dlg = OpenDialog();
    auto* filter = Find<wxChoice>(dlg, CSentItemResultsDlg::IDC_FILTER);
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    // SetSelection changes the control without sending an event, so the choice event a user would
    // cause is built below. The filter constant serves as the index of the entry too.
    filter->SetSelection(CSentItemResults::kFailed);
    wxCommandEvent choice(wxEVT_CHOICE, filter->GetId());
    choice.SetInt(CSentItemResults::kFailed);
    choice.SetEventObject(filter);
    // ProcessEvent runs the handler before it returns, so the list can be checked at once.
    filter->GetEventHandler()->ProcessEvent(choice);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(Cell(list, 0, 1), "447700900002");
    EXPECT_TRUE(list->IsShown());
    EXPECT_TRUE(filter->IsEnabled());
    EXPECT_TRUE(Find<wxButton>(dlg, CSentItemResultsDlg::IDC_CLOSE)->IsEnabled());
    // One row: printing covers the list, the other choice is disabled.
    EXPECT_TRUE(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_ALL)->GetValue());
    EXPECT_FALSE(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_SELECTED)->IsEnabled());
    // The filter narrows the list to one row, while the totals go on counting the three recipients
    // of the message.
    EXPECT_EQ(Find<wxStaticText>(dlg, CSentItemResultsDlg::IDC_TOTALS)->GetLabel(),
              "Total: 3  ( Del to Network: 0, Unknown: 1, Failed: 1, Successful: 1 )");
    dlg->Destroy();
}

TEST_F(SentItemResultsDlgTest, HeaderClicksSortTheList) {
    auto* dlg = OpenDialog();
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    // Builds the event of a header click, with the column number in m_col, and sends it through
    // the list so that the window's own event binding is exercised.
    const auto click = [&](int column) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
        event.m_col = column;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    };
    click(1);
    EXPECT_EQ(Cell(list, 0, 1), "447700900001");
    // A second click on the same column reverses the order, which brings the number ending in 003
    // to the top. The item data checked below has to move along with its row.
    click(1);
    EXPECT_EQ(Cell(list, 0, 1), "447700900003");
    EXPECT_EQ(list->GetItemData(0), 1700900003);
    EXPECT_EQ(dlg->GetResults().GetSortColumn(), 1);
    dlg->Destroy();
}

TEST_F(SentItemResultsDlgTest, SelectingARowChoosesItForPrinting) {
    auto* dlg = OpenDialog();
    CountingPane pane;
    dlg->SetMessagePane(&pane);
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    // The last argument is the mask of state bits to change, the one before it their new values;
    // both bits are set here.
    list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Called directly, so the result does not depend on whether the list sends an event for a
    // selection made in code.
    dlg->OnResultItemChanged(1);
    EXPECT_TRUE(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_SELECTED)->GetValue());
    EXPECT_FALSE(Find<wxRadioButton>(dlg, CSentItemResultsDlg::IDC_PRINT_ALL)->GetValue());

    auto* print = Find<wxButton>(dlg, CSentItemResultsDlg::IDC_PRINT);
    wxCommandEvent pressed(wxEVT_BUTTON, print->GetId());
    pressed.SetEventObject(print);
    print->GetEventHandler()->ProcessEvent(pressed);
    EXPECT_EQ(pane.prints, 1);
    // One line, for the selected row alone. This recipient has no contact name, so the text begins
    // with the space that precedes the bracket.
    EXPECT_EQ(pane.lines, std::vector<std::string>{" (447700900002) : Delivery failed"});
    dlg->OnPreview();
    EXPECT_EQ(pane.previews, 1);
    dlg->Destroy();
}

TEST_F(SentItemResultsDlgTest, SortingKeepsTheSelectedRecipientSelectedForPrinting) {
    auto* dlg = OpenDialog();
    CountingPane pane;
    dlg->SetMessagePane(&pane);
    auto* list = Find<wxListCtrl>(dlg, CSentItemResultsDlg::IDC_RESULT_LIST);
    list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    dlg->OnResultItemChanged(1);
    for (int clicks = 0; clicks < 2; ++clicks) {  // number ascending, then descending
        wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
        event.m_col = 1;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
        // Starting from -1 includes row 0 in the search, and -1 comes back if nothing is selected.
        // The assertion below therefore guards the cell lookup.
        const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        ASSERT_GE(selected, 0) << clicks;
        // The recipient is recognised by number and not by row index, since the index is what a
        // sort may change.
        EXPECT_EQ(Cell(list, static_cast<int>(selected), 1), "447700900002") << clicks;
    }
    dlg->OnPrint();
    EXPECT_EQ(pane.lines, std::vector<std::string>{" (447700900002) : Delivery failed"});

    // Selecting the row again after a sort is not a choice of the user's.
    dlg->GetResults().SetPrintAll(true);
    dlg->OnHeaderClick(0);
    EXPECT_TRUE(dlg->GetResults().IsPrintAll());
    dlg->Destroy();
}

TEST_F(SentItemResultsDlgTest, CloseTellsTheOwnerAndDestroysTheWindow) {
    auto* dlg = OpenDialog();
    int closed = 0;
    // The callback captures a local by reference, which works because the Close button is pressed
    // while the test body is still running.
    dlg->SetOnClosed([&] { ++closed; });
    auto* close = Find<wxButton>(dlg, CSentItemResultsDlg::IDC_CLOSE);
    wxCommandEvent pressed(wxEVT_BUTTON, close->GetId());
    pressed.SetEventObject(close);
    close->GetEventHandler()->ProcessEvent(pressed);
    // The owner is told during the button event, before idle processing deletes the window. Close
    // also releases the window, so this test makes no Destroy call.
    EXPECT_EQ(closed, 1);
    FinishDestroying();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

}  // namespace
}  // namespace missivant
