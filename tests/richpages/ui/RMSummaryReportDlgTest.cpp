// The read report over a batch file and a scripted batch summary in the simulator:
// rows, times and chart; selections handed out as contacts; a late result dropped.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>

#include <chrono>
#include <thread>

#include "gateway/SentboxRow.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "gateway/XmlText.h"
#include "platform/TextCodec.h"
#include "platform/ui/WxDispatcher.h"
#include "richpages/ui/RMSummaryReportDlg.h"
#include "kit/ui/UIProgressDlg.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/TextUtils.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"
#include "support/WxPump.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::DialogDeleter;
using test::PumpUntil;
using test::ServiceAddress;

// These three ids are used for the batch record as well as for the simulator's stored batch and
// reads, so the report's request finds matching data.
constexpr std::int32_t kRichId = 5100;
constexpr int kSequence = 3;
constexpr std::int32_t kMessageId = 41;
// The third number gets no read record in SetUp. With all four in the batch file, three rows are
// read and one is unread.
const std::vector<std::string> kNumbers = {"61400000011", "61400000012", "61400000013", "61400000014"};

class ReadReportDlgTest : public ::testing::Test {
protected:
    // Starts the simulator first, because the address needs the port it was given. The service
    // source, dispatcher and message boxes are members of the fixture, installed as shared
    // pointers and taken out again in TearDown.
    void SetUp() override {
        ASSERT_TRUE(test::Pki().ok);
        sim_ = std::make_unique<sim::ServiceSimulator>(test::SimOptionsWith(test::Pki().good));
        ASSERT_TRUE(sim_->Start());
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        GetServiceContext().SetSource(&address_);
        SetUiDispatcher(&dispatcher_);
        SetMessageBoxes(&boxes_);
        messages_ = dir_.path().string();
        row_.messageId = kMessageId;
        batch_.attached = 1;
        batch_.richMessageID = kRichId;
        batch_.messageID = kMessageId;
        batch_.sequenceNo = kSequence;
        sim_->RichMessages().StoreBatch({kRichId, kMessageId, kSequence, "61400000011,61400000012"});
        for (const char* n : {"61400000011", "61400000012", "61400000014"})
            sim_->RichMessages().AddRead(kRichId, kSequence, {n, "2026-03-04 10:11:12", 1});
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        SetUiDispatcher(nullptr);
        GetServiceContext().SetSource(nullptr);
    }

    // Writes one entry for each number under the file name derived from row_, the same sent row
    // that the report is given. The order of the numbers becomes the order of the rows, on which
    // the index checks rely.
    void WriteBatch(const std::vector<std::string>& numbers) {
        CBatchFile file;
        ASSERT_TRUE(file.Open(messages_, MakeBatchFileName(row_.SideFileBaseName())));
        for (const std::string& n : numbers) {
            CBatchEntryW e;
            e.number = Utf16FromUtf8(n);
            e.text = u"See our page";
            ASSERT_TRUE(file.AddEntryW(e));
        }
    }

    using Report = std::unique_ptr<CRMSummaryReportDlg, DialogDeleter>;
    // Opens the report and pumps events until no retrieval is running. Without a batch record the
    // rows are still loaded from the file, but nothing is requested, so a test can prepare its own
    // first retrieval.
    Report OpenReport(bool withBatch = true) {
        ReadReportEnvironment env;
        env.messagesFolder = messages_;
        env.account = {sim_->Options().user, sim_->Options().password, 3};
        env.connection = test::SettingsFor(*sim_, false);
        Report dlg(new CRMSummaryReportDlg(nullptr, env));
        dlg->sentRow = &row_;
        dlg->batch = withBatch ? &batch_ : nullptr;
        // Counts the questions and reads agree_ at the time of each call, so a test can change the
        // answer while the report is open.
        dlg->askMissingContacts = [this] {
            ++asked_;
            return agree_;
        };
        dlg->Show();
        dlg->Open();
        EXPECT_TRUE(PumpUntil([&] { return !dlg->IsRetrieving(); }));
        return dlg;
    }

    // Delays one summary reply by 1500 ms. The fault is used up by a single request, so each slow
    // retrieval needs a new one and the next request is answered without delay.
    static sim::SimFault SlowSummary() {
        sim::SimFault f = sim::SimFault::SlowReply(1500, "/plovenda_api.asmx/GetBatchSummary");
        f.times = 1;
        return f;
    }
    static std::string Cell(wxListCtrl* list, long row, int column) {
        return list->GetItemText(row, column).utf8_string();
    }
    // Only the fields named in the mask are filled in, so the image has to be asked for
    // explicitly. A row without an image gives -1.
    static int Image(wxListCtrl* list, long row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        return item.GetImage();
    }

    test::TempDir dir_;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    test::ScriptedBoxes boxes_;
    WxDispatcher dispatcher_;
    std::string messages_;
    CSentboxRow row_;
    CRichMessageBatch batch_;
    int asked_ = 0;
    bool agree_ = true;
};

TEST_F(ReadReportDlgTest, ShowsReadAndUnreadRowsWithTimesAndTheChart) {
    WriteBatch(kNumbers);
    auto dlg = OpenReport();
    EXPECT_EQ(dlg->GetTitle(), "Lumi-card Status Summary");
    EXPECT_EQ(dlg->GetRetrievalCount(), 1);
    EXPECT_TRUE(boxes_.shown.empty());
    wxListCtrl* list = dlg->GetList();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetColumnCount(), 3);
    // The expected text goes through the same parsing and formatting helpers that the program has.
    // The literal on the next line pins their result, so a mistake in them can't hide by appearing
    // on both sides.
    const std::string readAt = FormatDateTime(XmlGetTagTime("<d>2026-03-04 10:11:12</d>", "d"));
    EXPECT_EQ(readAt, "2026/03/04 10:11:12");
    for (long i = 0; i < 4; ++i) {
        const bool read = i != 2;
        EXPECT_EQ(Cell(list, i, 1), kNumbers[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Cell(list, i, 2), read ? readAt : "");
        EXPECT_EQ(Image(list, i), read ? kReadImage : kUnreadImage);
        // The row data holds an id calculated from the number, which ties a row to its contact
        // without depending on its position.
        EXPECT_EQ(list->GetItemData(i), CContactEntry::CalcContactID(kNumbers[static_cast<std::size_t>(i)]));
    }
    // Three of four recipients have read the page: 3/4 gives 75.00% and the remaining 1/4 gives
    // 25.00%.
    const ReadReportChart& chart = dlg->GetChartPanel()->GetChart();
    EXPECT_EQ(chart.readValue, 3);
    EXPECT_EQ(chart.unreadValue, 1);
    EXPECT_EQ(chart.readText, "75.00% Read");
    EXPECT_EQ(chart.unreadText, "25.00% Unread");
    dlg->GetChartPanel()->Update();  // paints with the graphics context

    // The read recipients go to the export wizard as number-only contacts after one question.
    EXPECT_EQ(dlg->SelectRows(ReportSelection::Read), 3);
    std::vector<std::string> exported;
    // Replaces the export wizard and walks the collection with the first/next pair, which reports
    // false once no contact is left. The collection is used only during the call; the numbers are
    // copied out for the check below.
    dlg->runExport = [&](IQVRXContactCollection* contacts) {
        EXPECT_EQ(contacts->GetContactCount(), 3);
        CContactEntry c;
        for (bool ok = contacts->GetFirstContact(c); ok; ok = contacts->GetNextContact(c))
            exported.push_back(c.GetMobileNumber());
    };
    dlg->OnExportSelected();
    EXPECT_EQ(exported, (std::vector<std::string>{"61400000011", "61400000012", "61400000014"}));
    EXPECT_EQ(asked_, 1);

    // The unread one goes to the group assignment; declining hands out nothing.
    EXPECT_EQ(dlg->SelectRows(ReportSelection::Unread), 1);
    // From here the question is answered with no. The callback must then not receive a contact,
    // and the count stays at zero.
    agree_ = false;
    int assigned = 0;
    dlg->runAssignment = [&](IQVRXContactCollection* contacts) {
        CContactEntry c;
        for (bool ok = contacts->GetFirstContact(c); ok; ok = contacts->GetNextContact(c)) ++assigned;
    };
    dlg->OnManageSelected();
    EXPECT_EQ(assigned, 0);
    EXPECT_EQ(asked_, 2) << "each action asks again";
    agree_ = true;
    // The same selection is still in place after the refusal, so agreeing now hands out its one
    // contact.
    dlg->OnManageSelected();
    EXPECT_EQ(assigned, 1);

    EXPECT_EQ(dlg->SelectRows(ReportSelection::None), 0);
    dlg->OnManageSelected();
    // No box has been shown before this point, so the single entry must come from managing an
    // empty selection.
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first,
              "Nothing selected.\n\nFirst select the Contacts you wish to manage, then try again.");
    EXPECT_EQ(dlg->SelectRows(ReportSelection::All), 4);
}

TEST_F(ReadReportDlgTest, NoRecipientsShowZeroPercentNeverNan) {
    // The simulator does have reads for this batch, but without a batch file there are no rows to
    // match. The share would be 0 divided by 0, and the chart has to show 0.00% for both parts.
    auto dlg = OpenReport();  // no batch file
    EXPECT_EQ(dlg->GetList()->GetItemCount(), 0);
    const ReadReportChart& chart = dlg->GetChartPanel()->GetChart();
    EXPECT_EQ(chart.readText, "0.00% Read");
    EXPECT_EQ(chart.unreadText, "0.00% Unread");
    dlg->GetChartPanel()->Update();
    // Without a batch record nothing is fetched and the rows stay without image.
    WriteBatch({"61400000011"});
    auto plain = OpenReport(false);
    // No request at all was made, which differs from a request that returned no reads. The row is
    // therefore neither read nor unread and has no image.
    EXPECT_EQ(plain->GetRetrievalCount(), 0);
    ASSERT_EQ(plain->GetList()->GetItemCount(), 1);
    EXPECT_EQ(Image(plain->GetList(), 0), -1);
    EXPECT_EQ(plain->GetChartPanel()->GetChart().readValue, 0);
}

TEST_F(ReadReportDlgTest, ALateResultIsDroppedAfterTheWaitLimitAndAfterCancel) {
    WriteBatch(kNumbers);
    // Opened without a batch so that the rows are loaded while no retrieval has run. The batch and
    // the short limit are then set before the first request goes out.
    auto dlg = OpenReport(false);
    dlg->batch = &batch_;
    // The limit of 300 ms runs out about 1200 ms before the delayed reply is due.
    dlg->retrievalWaitMs = 300;
    sim_->AddFault(SlowSummary());
    dlg->RefreshReport();
    // Checked before events are pumped again, so the retrieval can't have finished yet and the
    // waiting state is visible.
    EXPECT_TRUE(dlg->IsRetrieving());
    EXPECT_FALSE(dlg->GetList()->IsEnabled()) << "the report waits disabled";
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsRetrieving(); }));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first,
              "Unable to retrieve online report information. Contact support if errors persist.");
    EXPECT_TRUE(dlg->GetList()->IsEnabled());
    // The slow answer arrives later and changes nothing.
    PumpUntil([] { return false; }, 2000);
    // The extra 2000 ms of pumping outlast the 1500 ms delay, so the reply has had time to come
    // in. The row must still look as it did before the request.
    EXPECT_EQ(Cell(dlg->GetList(), 0, 2), "");
    EXPECT_EQ(Image(dlg->GetList(), 0), -1);

    // Cancel on the please-wait box: dropped without a message.
    sim_->AddFault(SlowSummary());
    // A limit of one minute can't run out during this part, so only the Cancel button can end the
    // retrieval.
    dlg->retrievalWaitMs = 60000;
    dlg->RefreshReport();
    ASSERT_NE(dlg->GetProgress(), nullptr);
    EXPECT_EQ(dlg->GetProgress()->GetMessage(), "Please wait, loading image...");
    wxCommandEvent cancel(wxEVT_BUTTON, CUIProgressDlg::IDCANCEL_BUTTON);
    wxWindow* button = dlg->GetProgress()->FindWindow(CUIProgressDlg::IDCANCEL_BUTTON);
    ASSERT_NE(button, nullptr);
    // Sends the click directly to the button's handler, so cancelling doesn't depend on the
    // pointer or on window placement.
    button->GetEventHandler()->ProcessEvent(cancel);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsRetrieving(); }));
    PumpUntil([] { return false; }, 2000);
    // Still the one box from the expired limit: cancelling is the user's own choice and adds no
    // message.
    EXPECT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(Image(dlg->GetList(), 0), -1);
    // A retrieval that is let run fills the rows.
    dlg->RefreshReport();
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsRetrieving(); }));
    EXPECT_EQ(Image(dlg->GetList(), 0), kReadImage);
}

}  // namespace
}  // namespace missivant
