/*
 * Opens the search window over a small real data set and checks its presets, its changing inputs
 * and its results. The fixture writes contacts, a group, a sent message and its recipient list to
 * a temporary folder, then hands the window pointers to the opened stores through context_. Tests
 * work the page's controls directly and call the handlers themselves, then read rows and status
 * text from the window. The files must be written before the stores that read them are opened, and
 * the windows must be gone before those stores are closed.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "contacts/ContactStores.h"
#include "contacts/ui/SearchDlg.h"
#include "gateway/SentboxManager.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using namespace search;

class SearchDlgTest : public testing::Test {
protected:
    void SetUp() override {
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        // With country code 44, a number typed as 07700 900111 is matched as 447700900111, the
        // form in which the contacts and the recipient are stored.
        settings.SetCountryCode("44");
        settings.SetDataFolder(dir_.path().string());
        settings.SetProfileOpenCheck([] { return true; });
        SetMessageBoxes(&boxes_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "owner");
        ASSERT_TRUE(stores_.Open(dir_.path().string()));
        ann_ = AddContact("447700900111", "Ann");
        bob_ = AddContact("447700900222", "Bob");
        CGroupEntry g;
        g.SetGroupID(stores_.Groups().NextGroupID());
        g.SetName("Team");
        ASSERT_TRUE(stores_.Groups().AddGroup(g));
        // Ann alone joins the group, which leaves Bob as the single hit for a search of contacts
        // without one.
        ASSERT_TRUE(stores_.Groups().UpdateGroupMembership(g.GetGroupID(), ann_, true));
        {
            // The inner scope destroys this file object before sent_ opens the same file further
            // down.
            CSentboxFile file;
            ASSERT_TRUE(file.Open(dir_.path().string(), CSentboxFile::kFileName));
            CSentboxRow row;
            row.messageId = 1;
            row.recipientsText = "Ann";
            row.messageText = "hello Ann";
            row.timeStamp = 1750032000;
            ASSERT_TRUE(file.AddRow(row));
        }
        // The messages folder has to exist before the recipient file is created in it. That file's
        // name carries the 1 of the message id stored above.
        std::filesystem::create_directories(GetMessagesFolder(dir_.path().string()));
        CRecipientFile recipients;
        ASSERT_TRUE(recipients.Open(GetMessagesFolder(dir_.path().string()), "msg_1.rlst"));
        CRecipientRecord r;
        r.key = static_cast<std::int32_t>(ann_);
        r.number = "447700900111";
        r.status = 22;
        ASSERT_TRUE(recipients.AddRecipient(r));
        recipients.Close();
        sent_.SetFolder(dir_.path().string());
        ASSERT_TRUE(sent_.Open(CSentboxFile::kFileName));
        context_.contacts = &stores_;
        context_.sent = &sent_;
        context_.dataFolder = dir_.path().string();
        // The stream is a temporary, so it is flushed and closed at the end of the statement and
        // the file is complete before a window can read it.
        std::ofstream(dir_ / "countries.dat", std::ios::binary)
            << "GB\t44\tUnited Kingdom\r\nUS\t1\tUnited States\r\n";
        // The fixture does not create the first folder; countries.dat lies in the second, so a
        // lookup has to get past the missing one.
        context_.folders = ListFolders{dir_ / "none", dir_.path()};
    }
    void TearDown() override {
        frame_->Destroy();
        // Destroying a top-level window only queues it for deletion. Idle processing carries that
        // out here, while the stores its child windows point to are still open.
        wxTheApp->ProcessIdle();
        sent_.Close();
        stores_.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().SetProfileOpenCheck(nullptr);
        GetSettingsFile().Clear(true);
    }
    std::uint32_t AddContact(const std::string& number, const std::string& name) {
        CContactEntry c;
        c.SetMobileNumber(number);
        c.SetDisplayName(name);
        EXPECT_TRUE(stores_.Contacts().AddContact(c, true));
        return c.GetContactID();
    }
    CSearchDlg* Open(const CSearchFilterParameters* preset) {
        return CSearchDlg::Open(frame_, context_, preset);
    }
    // Each entry's client data is an integer code kept in the pointer itself, not an address,
    // hence the cast through intptr_t. Tests can so compare codes and not list positions; -1 means
    // nothing is selected.
    static int Data(wxChoice* choice) {
        const int i = choice->GetSelection();
        return i < 0 ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(choice->GetClientData(i)));
    }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
    CContactStores stores_;
    CSentboxManager sent_;
    SearchDlgContext context_;
    std::uint32_t ann_ = 0, bob_ = 0;
    wxFrame* frame_ = nullptr;
};

TEST_F(SearchDlgTest, PlainFindOpensWithDefaultsAndDoesNotSearch) {
    CSearchDlg* dlg = Open(nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Find and Manage");
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->GetTabs()->GetPageCount(), 3u);
    EXPECT_EQ(dlg->GetTabs()->GetPageText(0), "Quick Find");
    // The dash and kModeNone together show that no search has run: a finished one would leave a
    // "Found" text and a result mode.
    EXPECT_EQ(dlg->GetStatusText(), "-");
    EXPECT_EQ(dlg->GetModel().GetResultMode(), kModeNone);
    auto* page = dlg->GetCriteriaPage();
    EXPECT_EQ(Data(page->type_), kTypeContacts);
    EXPECT_EQ(Data(page->criterion_), kCritDisplayName);
    EXPECT_EQ(Data(dlg->GetOptionsPage()->scope_), kScopeAllBooks);
    EXPECT_TRUE(page->text_->IsShown());
    dlg->Close();
}

// The toolkit's warnings and criticals, counted (the writer is set once for the program
// and passes every message on).
int g_toolkitComplaints = 0;
GLogWriterOutput CountComplaints(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    // level is a set of bits that can carry flags beside the severity, so it is tested with a mask
    // and not for equality.
    if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0) ++g_toolkitComplaints;
    return g_log_writer_default(level, fields, count, data);
}

// The toolkit places the pages when the window shows: every group box of every page must
// then already be as large as its caption, frame and controls need, or the toolkit
// complains of a negative height for what the box holds.
TEST_F(SearchDlgTest, OpensWithoutAToolkitComplaint) {
    // GLib lets the log writer be set only once per process. The static keeps the call to one even
    // when the test is repeated in the same run.
    static const bool installed = [] {
        g_log_set_writer_func(CountComplaints, nullptr, nullptr);
        return true;
    }();
    ASSERT_TRUE(installed);
    // The writer stays installed after the test, so the count may hold complaints from elsewhere
    // and starts again from zero.
    g_toolkitComplaints = 0;
    CSearchDlg* dlg = Open(nullptr);
    // Layout happens while pending events are handled, so the count means something only after
    // this call.
    wxYield();
    EXPECT_EQ(g_toolkitComplaints, 0);
    dlg->Close();
}

TEST_F(SearchDlgTest, AFolderContactsSourceShowsAsContactFolders) {
    CSearchDlg* dlg = Open(nullptr);
    CSearchResultsModel& model = dlg->GetModel();
    model.SetResultMode(kModeContacts);
    CSearchResultRow row;
    row.cells = {"", resultcol::kFolderSourceKey, "Ann"};
    // The row goes straight into the model without a search, so the list has to be told to reload.
    // Its source cell holds a key, which the list must show as readable words.
    model.InsertRow(0, row);
    dlg->GetResultList()->Reload();
    EXPECT_EQ(dlg->GetResultList()->GetItemText(0, resultcol::kSource), "Contact Folders");
    dlg->Close();
}

TEST_F(SearchDlgTest, PresetsSearchAtOnceOnTheirCriterion) {
    // This preset asks for contacts whose fail count is greater than 0. Ann meets it and Bob does
    // not, so the one row carries her id.
    CSearchFilterParameters failed;
    failed.searchType = kTypeContacts;
    failed.valueKind = kKindFailPreset;
    failed.op = kOpGreater;
    failed.value = "0";
    CSearchDlg* a = Open(&failed);
    EXPECT_EQ(Data(a->GetCriteriaPage()->criterion_), kCritFailCount);
    EXPECT_EQ(Data(a->GetCriteriaPage()->operator_), kOpGreater);
    EXPECT_EQ(a->GetCriteriaPage()->number_->GetValue(), "0");
    EXPECT_EQ(a->GetModel().GetRowCount(), 1);
    EXPECT_EQ(a->GetModel().GetRow(0).itemData, ann_);
    EXPECT_EQ(a->GetStatusText(), "Found 1 item");

    CSearchFilterParameters unallocated;
    unallocated.searchType = kTypeContacts;
    // A criterion without a value needs no operator either, so the window must pick the "no group"
    // criterion and hide the operator choice.
    unallocated.valueKind = kKindNoValue;
    unallocated.op = kOpNoGroup;
    CSearchDlg* b = Open(&unallocated);
    EXPECT_EQ(Data(b->GetCriteriaPage()->criterion_), kCritNoGroup);
    EXPECT_FALSE(b->GetCriteriaPage()->operator_->IsShown());
    ASSERT_EQ(b->GetModel().GetRowCount(), 1);
    EXPECT_EQ(b->GetModel().GetRow(0).itemData, bob_);

    CContactEntry ann;
    ASSERT_TRUE(stores_.Contacts().GetContacts().Lookup(ann_, ann));
    // A preset made from a contact searches messages, not contacts. The row's itemData is
    // therefore the message id 1 and not Ann's contact id.
    const CSearchFilterParameters fromView = MakeContactFindPreset(&ann);
    CSearchDlg* c = Open(&fromView);
    EXPECT_EQ(Data(c->GetCriteriaPage()->type_), kTypeMessages);
    EXPECT_EQ(Data(c->GetCriteriaPage()->criterion_), kCritSentOrReceived);
    EXPECT_EQ(Data(c->GetCriteriaPage()->operator_), kOpThisContact);
    EXPECT_EQ(c->GetCriteriaPage()->contactName_->GetValue(), "Ann (447700900111)");
    ASSERT_EQ(c->GetModel().GetRowCount(), 1);
    EXPECT_EQ(c->GetModel().GetRow(0).itemData, 1u);
    EXPECT_EQ(c->GetStatusText(), "Found 1 item");
    EXPECT_TRUE(boxes_.shown.empty());
    // All three windows stay open until here, so each preset is also checked beside the windows
    // opened before it.
    for (CSearchDlg* d : {a, b, c}) d->Close();
}

TEST_F(SearchDlgTest, InputsSwitchWithTheOperator) {
    CSearchDlg* dlg = Open(nullptr);
    auto* page = dlg->GetCriteriaPage();
    page->criterion_->SetSelection(3);  // where the Mobile No: text or number
    // Setting a selection from code raises no event, so the handler that a user's choice would
    // trigger is called by hand, here and after the other selections.
    page->OnChangeCriterion();
    EXPECT_TRUE(page->text_->IsShown());
    EXPECT_FALSE(page->number_->IsShown());
    page->operator_->SetSelection(3);  // is greater than
    page->ShowValueInputs();
    EXPECT_FALSE(page->text_->IsShown());
    EXPECT_TRUE(page->number_->IsShown());
    EXPECT_EQ(page->header_->GetLabel(), "Enter the number you wish to search for");

    page->type_->SetSelection(1);
    // The switch to messages also refills the criteria and changes the scope on the options page,
    // so the positions used below count in a different list.
    page->OnChangeSearchType(true);
    EXPECT_EQ(Data(page->criterion_), kCritMessageText);
    EXPECT_EQ(Data(dlg->GetOptionsPage()->scope_), kScopeInboxAndSentbox);
    page->criterion_->SetSelection(7);  // where the date sent
    page->OnChangeCriterion();
    EXPECT_TRUE(page->start_->IsShown());
    EXPECT_FALSE(page->header_->IsShown());
    page->criterion_->SetSelection(0);  // that were sent to: this Contact
    page->OnChangeCriterion();
    EXPECT_TRUE(page->contactName_->IsShown());
    page->operator_->SetSelection(1);  // this Mobile No
    page->ShowValueInputs();
    EXPECT_TRUE(page->mobile_->IsShown());
    // SetValue, unlike ChangeValue, raises the text event that updates the formatted box: the
    // space is dropped, the leading 0 becomes 44, and the result is shown after one blank.
    page->mobile_->SetValue("07700 900111");
    EXPECT_EQ(page->formatted_->GetValue(), " 447700900111");
    dlg->OnFind();
    EXPECT_EQ(dlg->GetModel().GetRowCount(), 1);
    dlg->Close();
}

TEST_F(SearchDlgTest, TwoWindowsStayIndependent) {
    CSearchDlg* first = Open(nullptr);
    CSearchDlg* second = Open(nullptr);
    first->OnFind();
    // ChangeValue sends no event, so the text takes effect only when OnFind reads it. "Bob" gives
    // 1 row here, while the first window's empty text matched both contacts.
    second->GetCriteriaPage()->text_->ChangeValue("Bob");
    second->OnFind();
    EXPECT_EQ(first->GetModel().GetRowCount(), 2);
    EXPECT_EQ(second->GetModel().GetRowCount(), 1);
    first->Close();
    // Idle processing completes any deletion that Close left pending, so the second window
    // searches again with the first one really gone.
    wxTheApp->ProcessIdle();
    second->GetCriteriaPage()->text_->ChangeValue("");
    second->OnFind();
    EXPECT_EQ(second->GetModel().GetRowCount(), 2);
    EXPECT_EQ(second->GetStatusText(), "Found 2 items");
    // Switching the type over contact rows, answered No, keeps rows and type.
    boxes_.answers = {BoxAnswer::No};
    second->GetCriteriaPage()->type_->SetSelection(1);
    // The choice already shows the new type when the handler asks its question, so on No it has to
    // put the old selection back as well as keep the rows.
    second->GetCriteriaPage()->OnChangeSearchType(true);
    EXPECT_EQ(Data(second->GetCriteriaPage()->type_), kTypeContacts);
    EXPECT_EQ(second->GetModel().GetRowCount(), 2);
    second->Close();
}

}  // namespace
}  // namespace missivant
