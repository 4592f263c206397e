// The personalised bulk compose window and its reply-link forms on Xvfb: opened
// through the openers with their captions and controls, the estimate while typing,
// Preview filling the row list, and Send queueing the message.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "compose/ComposeOpeners.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "platform/UiServices.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/WxPump.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/compose/ui/ComposeWindowFixture.h"

namespace missivant {
namespace {

// Opens the bulk compose windows through the openers and drives them as a user would. Contacts go
// into the fixture's stores, the opener makes the window through the installed factory, and the
// window is then found again among wxWidgets' top-level windows. Control values are set directly,
// and Click sends the matching event to make the window react. Results are read back from labels,
// the row list and the Outbox queue. Windows must end before the fixture closes the stores and the
// Outbox they were given, so TearDown closes them first.
CComposeMsgPersDlg* LastPersonalisedWindow() {
    CComposeMsgPersDlg* found = nullptr;
    // The scan runs to the end of the list, so the last live window wins. Ended windows are
    // skipped because wxWidgets deletes a destroyed top-level window later, at idle, and until
    // then it is still listed.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<CComposeMsgPersDlg*>(w); dlg != nullptr && !dlg->IsEnded()) found = dlg;
    return found;
}

class ComposeMsgPersDlgTest : public ComposeWindowFixture {
protected:
    // Runs inside SetUp after the profile exists and before the window factory is installed, so
    // each window a test opens finds the address already set.
    void ConfigureSettings(CSettingsFile& settings) override {
        settings.SetValue("ReplyLinkBaseAddress", "https://reply.example.test/");
    }
    void TearDown() override {
        // Every pass has to get rid of one window or the loop would not finish: when the close is
        // refused the window is destroyed outright, and the idle call deletes it, so the next scan
        // no longer finds it.
        while (CComposeMsgPersDlg* open = LastPersonalisedWindow()) {
            open->SetOnEnded(nullptr);
            // Assigning replaces whatever answers the test left over, so closing each window
            // starts from the same two.
            boxes.answers = {BoxAnswer::No, BoxAnswer::Yes};
            if (!open->RequestClose()) open->Destroy();
            wxTheApp->ProcessIdle();
        }
        // Comes last because it closes the stores, templates and Outbox that an open window still
        // points to.
        ComposeWindowFixture::TearDown();
    }
    // The tokens here read the contacts' first names.
    std::uint32_t AddContact(const std::string& first, const std::string& number) {
        // The same text becomes display name and first name, so an empty `first` makes a contact
        // with neither and only its number identifies it.
        return ComposeWindowFixture::AddContact(first, number, true);
    }
};

TEST_F(ComposeMsgPersDlgTest, EachFormOpensWithItsControls) {
    struct Case {
        ComposeWindowKind kind;
        int dialogId;
        bool rowList;
        bool replyBox;
        const char* lastToken;
        const char* counter;
    };
    // The first two forms start with the full 160 characters. The automatic one opens with 27
    // fewer (160 - 133) although its body is empty; 27 is also the length of the address set in
    // ConfigureSettings.
    const Case cases[] = {
        {ComposeWindowKind::Personalised, 1034, true, false, "{Custom 5}", "160 characters available"},
        {ComposeWindowKind::ReplyLink, 1118, true, true, "{Internet Reply Link}", "160 characters available"},
        {ComposeWindowKind::ReplyLinkAuto, 1120, false, false, "{Internet Reply Link}",
         "Estimated 133 characters available"},
    };
    // Taken once for all three forms, since each pass closes its window and brings the count back
    // to this value.
    const int before = ComposeFrame().GetOpenComposeCount();
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenNewMessage(c.kind));
        CComposeMsgPersDlg* window = LastPersonalisedWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetId(), c.dialogId);
        EXPECT_TRUE(window->GetTitle().StartsWith("Message "));
        // Entry 0 is a prompt and not a token, so the tokens start at index 1.
        EXPECT_EQ(window->GetTokenList()->GetString(0), " <click to select>");
        EXPECT_EQ(window->GetTokenList()->GetString(window->GetTokenList()->GetCount() - 1), c.lastToken);
        // Unlike IsShown, IsShownOnScreen also looks at the parents, so a list inside a hidden
        // panel counts as not shown.
        EXPECT_EQ(window->GetRowList()->IsShownOnScreen(), c.rowList);
        EXPECT_EQ(window->GetPreviewButton()->IsShown(), c.rowList);
        // A form may lack the reply box or merely hide it; both count as not offering it.
        EXPECT_EQ(window->GetEnableReply() != nullptr && window->GetEnableReply()->IsShown(), c.replyBox);
        EXPECT_EQ(window->GetSendButton()->IsEnabled(), !c.rowList);  // Send waits for a Preview
        EXPECT_EQ(window->GetCounter()->GetLabel(), c.counter);
        ExpectCountedUntilClosed(window, before);
    }

    CTemplateEntry templ;
    templ.SetName("Weekly");
    templ.SetText("Dear {First Name}");
    // A template is saved and not sent, so the same window offers Save at once and has no Preview
    // to wait for. It stays open here and TearDown closes it.
    ASSERT_TRUE(OpenTemplate(kComposeEditTemplate, templ, ComposeWindowKind::Personalised));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Edit Message Template: Weekly");
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "&Save");
    EXPECT_TRUE(window->GetSendButton()->IsEnabled());
    EXPECT_FALSE(window->GetPreviewButton()->IsShown());
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Dear {First Name}");
}

TEST_F(ComposeMsgPersDlgTest, TypingEstimatesAndPreviewFillsTheRowList) {
    AddContact("Anna", "447700900001");
    AddContact("Ben", "447700900002");
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Personalised));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    window->GetToLine()->SetValue("Anna; Ben");
    window->GetBody()->SetValue("Hi ");
    // Index 2 because of the prompt at 0; in the extended window, whose list has no prompt, the
    // same token is at 1. Selecting from code sends no event, so the choice event follows by hand.
    window->GetTokenList()->SetSelection(2);  // {First Name}
    Click(window, CComposeMsgPersDlg::IDC_TOKENS, wxEVT_CHOICE);
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Hi {First Name}");
    // "Hi " takes 3 characters and the remaining 15 fall to the token: 160 - 3 - 15 = 142. That is
    // neither the token's 12 typed characters nor the length of Anna or Ben, which is why the
    // label says estimated.
    EXPECT_EQ(window->GetCounter()->GetLabel(), "Estimated 142 characters available");

    window->GetBody()->SetFocus();
    Click(window, CComposeMsgPersDlg::IDC_PREVIEW);
    // When the Preview is refused, the text of the last message box is printed with the failure,
    // as it usually tells the reason.
    ASSERT_EQ(window->GetRowCount(), 2u) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxVariant value;
    // Items carry the row number counted from 1, because a null item means the root in
    // wxDataViewCtrl. Item 2 is therefore Ben, and model column 2 holds the text with the tokens
    // filled in.
    window->GetRowList()->GetModel()->GetValue(value, wxDataViewItem(reinterpret_cast<void*>(2)), 2);
    EXPECT_EQ(value.GetString(), "Hi Ben");
    EXPECT_EQ(window->GetTotals()->GetLabel(), "2 Rows Displayed. (Total=2, valid=2, invalid=0)");
    EXPECT_TRUE(window->GetSendButton()->IsEnabled());
    // A check box rebuilds the listed rows with its filter: Send is ready again
    // without another Preview.
    window->GetOnlyInvalid()->SetValue(true);
    // SetValue on a check box sends no event, so the window learns of the change from this one.
    Click(window, CComposeMsgPersDlg::IDC_ONLY_INVALID, wxEVT_CHECKBOX);
    // The rebuild is not finished when the click returns, hence the pumping. Both rows are valid,
    // so showing only invalid ones leaves none.
    ASSERT_TRUE(test::PumpUntil([&] { return window->GetRowCount() == 0u; }));
    window->GetOnlyInvalid()->SetValue(false);
    window->GetRemoveInvalid()->SetValue(true);
    // Only this box's event is sent, yet the two rows return, so one rebuild has to take in the
    // state of both filters. Removing invalid rows drops nothing here.
    Click(window, CComposeMsgPersDlg::IDC_REMOVE_INVALID, wxEVT_CHECKBOX);
    // Waits for the rows and the button together, since the rows could be back before Send is
    // enabled.
    ASSERT_TRUE(
        test::PumpUntil([&] { return window->GetRowCount() == 2u && window->GetSendButton()->IsEnabled(); }));

    boxes.answers = {BoxAnswer::Yes};  // "about to be sent to 2 Contacts"
    Click(window, CComposeMsgPersDlg::IDC_SEND);
    EXPECT_TRUE(window->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    COutboxRow queued;
    ASSERT_TRUE(outbox.GetQueue().GetFirst(queued));
    // The two recipients share one queued row marked as a batch; they do not become two messages.
    EXPECT_EQ(queued.batchFlag, 1);
    EXPECT_EQ(queued.recipientCount, 2);
}

// After a Preview the totals line shows whole beside the filters, and the window
// stays within a 1366 x 768 screen.
TEST_F(ComposeMsgPersDlgTest, TheTotalsLineShowsWholeAfterAPreview) {
    AddContact("Anna", "447700900001");
    AddContact("", "447700900002");  // no first name: an invalid row
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Personalised));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    // The second contact has no name to type, so it is addressed by its number.
    window->GetToLine()->SetValue("Anna; 447700900002");
    window->GetBody()->SetValue("Hi {First Name}");
    window->GetBody()->SetFocus();
    Click(window, CComposeMsgPersDlg::IDC_PREVIEW);
    ASSERT_EQ(window->GetRowCount(), 2u) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxStaticText* totals = window->GetTotals();
    // With both filters off an invalid row stays listed: two rows displayed, one of them counted
    // as invalid.
    EXPECT_EQ(totals->GetLabel(), "2 Rows Displayed. (Total=2, valid=1, invalid=1)");
    // The best size is what the label needs for its current text; a smaller width would cut the
    // line off.
    EXPECT_GE(totals->GetSize().x, totals->GetBestSize().x);
    // Screen coordinates let rectangles of controls with different parents be compared.
    const wxRect line = totals->GetScreenRect();
    const wxRect inside = window->GetOnlyInvalid()->GetParent()->GetScreenRect();
    EXPECT_TRUE(inside.Contains(line)) << line.x << "+" << line.width << " in " << inside.x << "+"
                                       << inside.width;
    for (wxWindow* filter : {static_cast<wxWindow*>(window->GetOnlyInvalid()),
                             static_cast<wxWindow*>(window->GetRemoveInvalid())})
        EXPECT_FALSE(filter->GetScreenRect().Intersects(line));
    EXPECT_LE(window->GetSize().x, 1366);
    EXPECT_LE(window->GetSize().y, 768);
}

// After a Preview the Mobile No column shows the longest number whole.
TEST_F(ComposeMsgPersDlgTest, TheMobileNoColumnShowsTheLongestNumberWhole) {
    AddContact("Anna", "447700900001");
    // This number has 13 digits against Anna's 12, so it decides the width the column needs.
    AddContact("Bob", "4915123456789");
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Personalised));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    window->GetToLine()->SetValue("Anna; Bob");
    window->GetBody()->SetValue("Hi {First Name}");
    window->GetBody()->SetFocus();
    Click(window, CComposeMsgPersDlg::IDC_PREVIEW);
    ASSERT_EQ(window->GetRowCount(), 2u) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxDataViewCtrl* list = window->GetRowList();
    wxDataViewColumn* column = list->GetColumn(1);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetTitle(), "Mobile No");
    // The text and the cell's margins on both sides.
    const int needed = list->GetTextExtent("4915123456789").x + 8;
    // The column's width on screen is known once the list is laid out again.
    EXPECT_TRUE(test::PumpUntil([&] { return column->GetWidth() >= needed; }, 10'000))
        << column->GetWidth() << " < " << needed;
    EXPECT_LE(window->GetSize().x, 1366);
}

TEST_F(ComposeMsgPersDlgTest, TheSenderListTheCountry27LayoutAndTheIdleTimer) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Personalised));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(window->GetSenderList()->GetCount(), 1u);
    EXPECT_EQ(window->GetSenderList()->GetString(0), "<reply-able number>");
    EXPECT_EQ(window->GetSenderList()->GetSelection(), 0);
    EXPECT_TRUE(window->GetSenderList()->IsShown());
    // Measured with the From row present, as the height the second window has to exceed.
    const int bodyHeight = window->GetBody()->GetMinSize().y;
    EXPECT_TRUE(window->RequestClose());
    wxTheApp->ProcessIdle();

    // No sender ids with the dialling code 27: the From row goes and the body grows by its room.
    GetSettingsFile().SetCountryCode("27");
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Personalised));
    window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetSenderList()->IsShown());
    // The button is still found by its id, so the row is hidden and not left out of the window.
    EXPECT_FALSE(window->FindWindow(CComposeMsgPersDlg::IDC_FROM_BUTTON)->IsShown());
    EXPECT_GT(window->GetBody()->GetMinSize().y, bodyHeight);

    // Active over a hidden main window, it updates its controls on its own timer.
    class Hidden final : public IComposeFrame {
    public:
        void AddOpenCompose(int delta) override { count += delta; }
        int NextMessageNumber() override { return ++number; }
        int GetOpenComposeCount() const override { return count; }
        bool IsMainWindowHidden() const override { return true; }
        // Starts at 1 because the window was opened under the previous frame; closing it then
        // brings this count to 0 and not below.
        int count = 1, number = 0;
    } hidden;
    SetComposeFrame(&hidden);
    // Called directly, so the test does not depend on the desktop delivering activation events.
    window->OnActivated(true);
    EXPECT_TRUE(window->IsIdleTimerRunning());
    window->OnActivated(false);
    EXPECT_FALSE(window->IsIdleTimerRunning());
    // Also takes `hidden` away again as the current frame, which has to happen before this local
    // object goes out of scope.
    ExpectTheEndStopsTheIdleTimer(window);
}

TEST_F(ComposeMsgPersDlgTest, AnInboxReplyWithAReplyLinkOpensTheWindowThatAppendsTheLink) {
    ASSERT_TRUE(ReplyWithReplyLink("447700900123", u"Are you coming to the meeting tomorrow?"));
    CComposeMsgPersDlg* window = LastPersonalisedWindow();
    ASSERT_NE(window, nullptr);
    // The id of the automatic reply-link form in the table of the first test.
    EXPECT_EQ(window->GetId(), 1120);
    EXPECT_EQ(window->GetTitle(), "Reply to message received from 447700900123");
    EXPECT_EQ(window->GetToLine()->GetValue(), "447700900123");
    // The quote is cut after 35 characters, in the middle of "tomorrow", and the dots are added.
    // The two line breaks leave room above it for the answer.
    EXPECT_EQ(window->GetBody()->GetUnicodeText(),
              u"\n\nReplying to >> Are you coming to the meeting tomor...");
}

}  // namespace
}  // namespace missivant
