// Long messages in the compose window of the main frame, as the application wires
// them: 100,000 characters pasted are analysed once and laid out wrapping at any
// character; a draft ten times longer than the Outbox record's text field, saved on
// closing, reopens from Drafts whole.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

#include <string>

#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "kit/ListIds.h"
#include "platform/TextCodec.h"
#include "res/Commands.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ViewDrafts.h"
#include "shell/ui/ViewManager.h"

namespace missivant::test {
namespace {

class LongMessageWiringTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService());
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
    }
    // The compose window open and not ended, the last one opened.
    static CComposeExtMsgDlg* OpenComposeWindow() {
        CComposeExtMsgDlg* found = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* compose = dynamic_cast<CComposeExtMsgDlg*>(window); compose && !compose->IsEnded())
                found = compose;
        return found;
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    }
};

// Word wrapping lays a long run without blanks out again for each line it fills;
// the pasted text is laid out wrapping at any character instead, and the counter
// analyses it once.
TEST_F(LongMessageWiringTest, APastedRunOf100000CharactersIsAnalysedOnceAndWrapsAtCharacters) {
    frame->RunCommand(res::ID_NEW_MESSAGE);
    CComposeExtMsgDlg* compose = OpenComposeWindow();
    ASSERT_NE(compose, nullptr);
    CRichEditCtrlEx* body = compose->GetBody();
    Settle();
    EXPECT_FALSE(body->WrapsAtCharacters());
    int changes = 0;
    compose->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
        if (event.GetEventObject() == body) ++changes;
        event.Skip();
    });
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString(100000, 'x')));
    wxTheClipboard->Close();
    body->SetFocus();
    body->Paste();
    Settle();
    EXPECT_EQ(body->GetLastPosition(), 100000);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(body->WrapsAtCharacters());
    EXPECT_EQ(compose->GetShownCounterText(),
              "Enable Long Messages at additional cost. 100000 of 160 characters. -99840 available");
    // Words wrap as words again once the run is gone.
    body->SetValue("Back to a short message");
    EXPECT_FALSE(body->WrapsAtCharacters());
    EXPECT_EQ(changes, 2);
    boxes.yesNoCancelAnswers = {BoxAnswer::No};  // closing: not kept as a draft
    EXPECT_TRUE(compose->RequestClose());
    wxTheApp->ProcessIdle();
}

// A plain text far longer than the Outbox record's text field, kept as a draft
// when the window closes, reopens from the Drafts folder whole.
TEST_F(LongMessageWiringTest, ALongDraftSavedOnClosingReopensWhole) {
    std::string text;
    for (int i = 0; text.size() < 10000; ++i) text += "Line " + std::to_string(i) + " of a long draft.\n";
    text.resize(9000);
    text += std::string(1000, 'y');  // wraps at characters
    frame->RunCommand(res::ID_NEW_MESSAGE);
    CComposeExtMsgDlg* compose = OpenComposeWindow();
    ASSERT_NE(compose, nullptr);
    compose->GetToLine()->SetValue("447700900555");
    compose->GetBody()->SetValue(wxString::FromUTF8(text));
    boxes.yesNoCancelAnswers = {BoxAnswer::Yes};  // closing: "save it in Drafts?"
    EXPECT_TRUE(compose->RequestClose()) << (boxes.shown.empty() ? "" : boxes.shown.back().first) << " / "
                                         << (boxes.asked.empty() ? "" : boxes.asked.back());
    wxTheApp->ProcessIdle();
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first.rfind("This message has been saved as a Draft.", 0), 0u)
        << boxes.shown.back().first;
    EXPECT_EQ(frame->GetOpenComposeWindows(), 0);

    CViewManager& views = frameSession->GetViewManager();
    views.SwitchAppView(view_id::kDrafts);
    views.LoadView(view_id::kDrafts, {});
    auto* drafts = dynamic_cast<CViewDrafts*>(views.GetDraftsView());
    ASSERT_NE(drafts, nullptr);
    ASSERT_EQ(drafts->GetItemCount(), 1);
    drafts->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Settle();
    wxCommandEvent edit(wxEVT_MENU, listids::kCmdEditDraft);
    drafts->GetEventHandler()->ProcessEvent(edit);
    CComposeExtMsgDlg* reopened = OpenComposeWindow();
    ASSERT_NE(reopened, nullptr);
    const std::string shown = reopened->GetBody()->GetValue().utf8_string();
    EXPECT_EQ(shown.size(), text.size());
    EXPECT_TRUE(shown == text) << shown.substr(0, 80);
    EXPECT_EQ(reopened->GetToLine()->GetValue(), "447700900555");
    EXPECT_TRUE(reopened->GetBody()->WrapsAtCharacters());
    EXPECT_TRUE(reopened->RequestClose());  // nothing changed: no question
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace missivant::test
