// The reply-link properties dialog on screen against the simulator: its texts,
// a re-submission that steps the bar and reports success or failure, and the
// Cancel question while the worker runs.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/UiServices.h"
#include "richpages/ui/VantiroPropertiesDlg.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "support/ScriptedBoxes.h"
#include "support/ServiceAddress.h"
#include "support/WxPump.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::PumpUntil;
using test::ServiceAddress;

namespace fs = std::filesystem;

// Hands the button event straight to the control, so the dialog's handler has run by the time this
// returns and callers can check its effects on the next line. A missing button ends only this
// helper: the failure is recorded and the calling test goes on.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// The global services hold bare pointers to address_ and boxes_, so TearDown clears both before
// the members are destroyed.
class VantiroPropertiesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Pki().ok);
        sim_ = std::make_unique<sim::ServiceSimulator>(test::SimOptionsWith(test::Pki().good));
        ASSERT_TRUE(sim_->Start());
        // The port is read only after Start has succeeded.
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        GetServiceContext().SetSource(&address_);
        SetMessageBoxes(&boxes_);
        messages_ = dir_.path().string();
        CVantiroOptions o;
        o.onlineMessage = "Online";
        // The base name msg_7 ties the options file, the recipient file and the block's
        // fileBaseName together. The single recipient matches the 1 that the tests pass to the
        // dialog.
        ASSERT_TRUE(o.SaveToFile(messages_ + "/msg_7.vto5149"));
        CRecipientFile file;
        ASSERT_TRUE(file.Open(messages_, MakeRecipientFileName("msg_7")));
        CRecipientRecord r;
        r.number = "27821234567";
        ASSERT_TRUE(file.AddRecipient(r));
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        GetServiceContext().SetSource(nullptr);
    }
    // Builds a fresh block on each call with the simulator's own credentials, so a test can spoil
    // one field without touching the others.
    std::shared_ptr<ResubmitBlock> Block() {
        auto b = std::make_shared<ResubmitBlock>();
        b->messagesFolder = messages_;
        b->fileBaseName = "msg_7";
        b->messageID = 7;
        b->userName = sim_->Options().user;
        b->password = sim_->Options().password;
        b->connection = test::SettingsFor(*sim_, false);
        return b;
    }

    test::TempDir dir_;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    test::ScriptedBoxes boxes_;
    std::string messages_;
};

TEST_F(VantiroPropertiesDlgTest, ResubmitsAndReports) {
    auto* dlg = new CVantiroPropertiesDlg(nullptr, Block(), 1);
    dlg->Show();
    EXPECT_EQ(dlg->GetTitle(), "Vantiro Message Properties");
    auto* header = dynamic_cast<wxStaticText*>(dlg->FindWindow(CVantiroPropertiesDlg::IDC_HEADER));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetLabel(), "Message: 7, Recipients:1");
    EXPECT_FALSE(dlg->GetGauge()->IsShown());
    Click(dlg, wxID_OK);
    EXPECT_FALSE(dlg->GetResubmit()->IsShown());
    // The &Close label marks the end of the run, so the outcome, the status text and the gauge are
    // read only after it appears.
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetCancel()->GetLabel() == "&Close"; }));
    EXPECT_TRUE(dlg->Succeeded());
    EXPECT_EQ(dlg->GetStatus()->GetLabel().utf8_string(), kResubmittedText);
    EXPECT_FALSE(dlg->GetGauge()->IsShown());
    EXPECT_EQ(sim_->RichMessages().ReplyLinkPosts().size(), 1u);
    dlg->Destroy();
}

TEST_F(VantiroPropertiesDlgTest, FailureAndTheCloseQuestion) {
    auto block = Block();
    block->password = "wrong";
    // The slowed reply keeps the worker busy while Cancel is clicked; a run that had already ended
    // would bring up no question.
    sim_->AddFault(sim::SimFault::SlowReply(800, kReplyLinkItemPath));
    auto* dlg = new CVantiroPropertiesDlg(nullptr, block, 1);
    dlg->Show();
    Click(dlg, wxID_OK);
    ASSERT_TRUE(dlg->GetLogic().IsRunning());
    // The answer has to be in place before the click, because the question is asked and answered
    // inside it.
    boxes_.answers = {BoxAnswer::No};
    Click(dlg, wxID_CANCEL);
    ASSERT_EQ(boxes_.asked.size(), 1u);
    EXPECT_EQ(boxes_.asked[0], kCloseWhileRunningText);
    // Answering No leaves the run going and no close pending, so the dialog stays to report the
    // failure from the wrong password.
    EXPECT_FALSE(dlg->GetLogic().ClosePending());
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetCancel()->GetLabel() == "&Close"; }));
    EXPECT_FALSE(dlg->Succeeded());
    EXPECT_EQ(dlg->GetStatus()->GetLabel().utf8_string(), kResubmitFailedText);
    Click(dlg, wxID_CANCEL);  // nothing runs: no question
    EXPECT_EQ(boxes_.asked.size(), 1u);
    dlg->Destroy();
}

TEST_F(VantiroPropertiesDlgTest, YesClosesOnceTheWorkerHasFinished) {
    sim_->AddFault(sim::SimFault::SlowReply(800, kReplyLinkItemPath));
    auto* dlg = new CVantiroPropertiesDlg(nullptr, Block(), 1);
    dlg->Show();
    Click(dlg, wxID_OK);
    boxes_.answers = {BoxAnswer::Yes};
    Click(dlg, wxID_CANCEL);
    // Yes only notes the wish to close. The dialog hides once the worker has ended, and the result
    // of that run still counts as a success.
    EXPECT_TRUE(dlg->GetLogic().ClosePending());
    EXPECT_TRUE(dlg->IsShown()) << "the worker is still running";
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsShown(); }));
    EXPECT_FALSE(dlg->GetLogic().IsRunning());
    EXPECT_TRUE(dlg->Succeeded());
    // Closing only hides the dialog, which is why its state can still be read above and it is
    // destroyed here.
    dlg->Destroy();
}

}  // namespace
}  // namespace missivant
