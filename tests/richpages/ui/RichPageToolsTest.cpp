// The rich-page tools of the compose windows: the editor's request for a new, an
// attached and an expired page, a page that can no longer be opened, the page
// list's choice, the name of a published id, and validation behind the please-wait
// box (its outcomes and limits, a wait given up at the time limit and a wait
// cancelled by the user, whose workers are joined afterwards).
#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gateway/ServiceContext.h"
#include "platform/UiServices.h"
#include "richpages/Lumicard.h"
#include "richpages/RichPageEditor.h"
#include "richpages/ui/RichPageTools.h"
#include "kit/ui/UIProgressDlg.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class FakeEditor final : public IRichPageEditor {
public:
    bool IsAvailable() const override { return true; }
    RichPageEditResult Edit(const RichPageEditRequest& request) override {
        requests.push_back(request);
        return result;
    }
    std::vector<RichPageEditRequest> requests;
    RichPageEditResult result;
};

std::atomic<int> gStarted{0};

int ValidWork(ValidateBlock& block) {
    block.maxGroupSize = 250;
    block.maxSizeKB = 9000;  // out of range: ignored
    return kValidateValid;
}
int ExpiredWork(ValidateBlock&) {
    return kValidateExpired;
}
int NetworkWork(ValidateBlock&) {
    return kValidateNetwork;
}
int OtherWork(ValidateBlock&) {
    return kValidateFailed;
}
// Answers only when cancelled (the request under way is aborted).
int HangingWork(ValidateBlock& block) {
    ++gStarted;
    while (!block.IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return kValidateValid;
}

// Waits until `count` hanging workers have started: a worker thread is scheduled when
// the machine lets it, so the test waits for the state instead of assuming it. The
// deadline only guards against a worker that never starts.
bool WaitForStartedWorkers(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gStarted.load() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RichPageToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetRichPageEditor(&editor);
        tools = std::make_unique<CRichPageTools>([this](RichEditorEnvironment& env) {
            env.richMessagesFolder = folder.path().string();
            return true;
        });
    }
    void TearDown() override {
        tools.reset();
        SetPublishedPagePicker({});
        SetRichPageEditor(nullptr);
        SetMessageBoxes(nullptr);
    }
    void WritePage(const std::string& name, std::int32_t id) {
        CLumicard page;
        page.richMessageID = id;
        ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(folder.path().string(), name)));
    }

    test::ScriptedBoxes boxes;
    FakeEditor editor;
    test::TempDir folder;
    std::unique_ptr<CRichPageTools> tools;
};

TEST_F(RichPageToolsTest, TheEditorIsAskedForANewAnAttachedAndAnExpiredPage) {
    WritePage("Spring", 42);
    editor.result.ok = true;
    editor.result.richMessageId = 43;
    editor.result.name = "Spring";
    EXPECT_TRUE(tools->Available());

    auto page = tools->RunEditor(RichAttachment{}, u"Fish & <chips>\nnow", false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->richMessageId, 43);
    EXPECT_EQ(page->name, "Spring");
    EXPECT_EQ(editor.requests[0].mode, 1);
    EXPECT_TRUE(editor.requests[0].fromText);
    EXPECT_EQ(editor.requests[0].initialHtml, "Fish &amp; &lt;chips&gt;<br>now");

    ASSERT_TRUE(tools->RunEditor(RichAttachment{true, 42, "Spring"}, u"", false));
    EXPECT_EQ(editor.requests[1].mode, 2);
    EXPECT_EQ(editor.requests[1].richMessageId, 42);
    EXPECT_EQ(editor.requests[1].pagePath, MakeLumicardPagePath(folder.path().string(), "Spring"));
    EXPECT_FALSE(editor.requests[1].fromText);
    ASSERT_TRUE(tools->RunEditor(RichAttachment{true, 42, "Spring"}, u"", true));
    EXPECT_EQ(editor.requests[2].mode, 5);

    // A page whose file is gone, or whose name leads out of the folder, is not opened.
    for (const char* name : {"Gone", "../Spring", "a/b"}) {
        boxes.shown.clear();
        EXPECT_FALSE(tools->RunEditor(RichAttachment{true, 42, name}, u"", false)) << name;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first.rfind("This Rich Media message is not editable", 0), 0u);
    }
    EXPECT_EQ(editor.requests.size(), 3u);

    // Cancelled, or saved without a published id: nothing to attach.
    editor.result.ok = false;
    EXPECT_FALSE(tools->RunEditor(RichAttachment{}, u"", false));
}

TEST_F(RichPageToolsTest, APageIsChosenFromTheListAndFoundByItsId) {
    WritePage("Menu", 9);
    WritePage("Other", 11);
    EXPECT_FALSE(tools->ChoosePage());  // no list yet: nothing chosen, nothing said
    EXPECT_TRUE(boxes.shown.empty());
    SetPublishedPagePicker([](wxWindow*) { return std::string("Menu"); });
    const auto chosen = tools->ChoosePage();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->richMessageId, 9);
    EXPECT_EQ(chosen->name, "Menu");
    SetPublishedPagePicker([](wxWindow*) { return std::string(); });
    EXPECT_FALSE(tools->ChoosePage());  // cancelled

    EXPECT_EQ(tools->PageName(11), "Other");
    EXPECT_EQ(tools->PageName(12), "");
    tools->SetNameLookup([](std::int32_t id) { return id == 12 ? std::string("Stored") : std::string(); });
    EXPECT_EQ(tools->PageName(12), "Stored");
}

TEST_F(RichPageToolsTest, ValidationOutcomesAndTheServiceLimits) {
    GetServiceContext().SetMaxRichGroupSize(5000);
    GetServiceContext().SetMaxRichMessageSizeKB(100);
    struct Case {
        CRichPageTools::ValidateWork work;
        LumicardValidity expected;
    };
    const Case cases[] = {{&ValidWork, LumicardValidity::Valid},
                          {&ExpiredWork, LumicardValidity::Expired},
                          {&NetworkWork, LumicardValidity::NetworkFailure},
                          {&OtherWork, LumicardValidity::NotValidated}};
    for (const Case& c : cases) {
        tools->SetValidateWork(c.work);
        EXPECT_EQ(tools->Validate(42), c.expected);
        EXPECT_EQ(tools->GetWaitBox(), nullptr);
    }
    EXPECT_EQ(GetServiceContext().GetMaxRichGroupSize(), 250);
    EXPECT_EQ(GetServiceContext().GetMaxRichMessageSizeKB(), 100);
    EXPECT_EQ(tools->Validate(0), LumicardValidity::NotValidated);  // no page
}

TEST_F(RichPageToolsTest, AWaitGivenUpOrCancelledIsNotValidatedAndItsWorkerIsJoined) {
    gStarted = 0;
    tools->SetValidateWork(&HangingWork);
    tools->SetValidateTimeLimit(std::chrono::milliseconds(200));
    EXPECT_EQ(tools->Validate(42), LumicardValidity::NotValidated);
    // The given-up worker still runs (until its cancel reaches the request).
    EXPECT_TRUE(WaitForStartedWorkers(1));

    // The user's Cancel on the please-wait box, pressed once the second worker runs.
    tools->SetValidateTimeLimit(std::chrono::seconds(60));
    bool offered = false;
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(WaitForStartedWorkers(2));
        auto* wait = dynamic_cast<CUIProgressDlg*>(tools->GetWaitBox());
        ASSERT_NE(wait, nullptr);
        wxWindow* cancel = wait->FindWindow(CUIProgressDlg::IDCANCEL_BUTTON);
        ASSERT_NE(cancel, nullptr);
        offered = cancel->IsShown();
        wxCommandEvent click(wxEVT_BUTTON, CUIProgressDlg::IDCANCEL_BUTTON);
        click.SetEventObject(cancel);
        cancel->ProcessWindowEvent(click);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tools->Validate(42), LumicardValidity::NotValidated);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(offered);
    EXPECT_EQ(gStarted.load(), 2);
    // The abandoned workers end (cancelled) and are joined by their owner.
    tools.reset();
}

}  // namespace
}  // namespace missivant
