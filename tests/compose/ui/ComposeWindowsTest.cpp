// The compose windows on Xvfb: the body editor's text and menu, the resolve,
// schedule and template dialogs with their texts and results, and the extended
// compose window opened through the openers: titles, controls, counter, tokens,
// notice links, and a message typed and sent into the Outbox.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/timectrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "compose/ComposeOpeners.h"
#include "compose/RichAttachment.h"
#include "compose/RichPageSeam.h"
#include "compose/SenderIdChoice.h"
#include "compose/ui/ComposeDialogs.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/ResolveRecipientDialog.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "gateway/SenderIDManager.h"
#include "platform/OnlineCheck.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ExtendedControls.h"
#include "kit/ui/HtmlCtrl.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/OutboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/compose/ui/ComposeWindowFixture.h"

namespace missivant {
namespace {

// Exercises the extended compose window and the dialogs around it, with the personalised window
// joining in for placement. Dialogs are built directly and confirmed by calling Accept, without a
// modal loop; compose windows come from the openers or the factory and are fetched with
// GetLastWindow. A message travels from the typed lines through Send, or through the row preview
// when it has tokens, into the Outbox, where the tests read it back. Ended windows are deleted at
// idle, so tests call ProcessIdle before they look for their absence. Scripted objects for sender
// ids, the main frame and the page tools are installed globally and must be removed again before
// they die.
class ComposeWindowsTest : public ComposeWindowFixture {
protected:
    void TearDown() override {
        // Destroying asks no question about unsaved text. The fixture's TearDown then processes
        // idle, which deletes the window while the stores it uses are still open.
        if (CComposeExtMsgDlg* open = windows.GetLastWindow()) open->Destroy();
        ComposeWindowFixture::TearDown();
    }
    // The id is read after the template is added, so it is the one the store gave it.
    // `personalised` decides which kind of selection list offers the template.
    std::int32_t AddTemplate(const std::string& name, const std::string& text, bool personalised) {
        CTemplateEntry entry;
        entry.SetName(name);
        entry.SetText(text);
        entry.SetBatch(personalised);
        EXPECT_TRUE(templates.AddTemplate(entry));
        return entry.GetTemplateID();
    }
};

TEST_F(ComposeWindowsTest, TheEditorRoundTripsTextOutsideTheBasicPlaneAndHidesEditingWhenReadOnly) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* editor = new CRichEditCtrlEx(frame, wxID_ANY);
    // Holds a character that needs two UTF-16 units, a line break and the euro sign. An editor
    // that counts characters, or changes line ends, would not give the same string back.
    const std::u16string text = u"Smile \U0001F600 line\nnext \u20AC";
    editor->SetUnicodeText(text);
    EXPECT_EQ(editor->GetUnicodeText(), text);
    int bytes = 0;
    GsmTextAnalysis analysis;
    EXPECT_EQ(editor->AnalyzeText(bytes, analysis), text);
    // The size counts UTF-16 units: 20 in this text, the emoji taking two, so 40 bytes. The emoji
    // is not in the GSM alphabet, which makes the message Unicode.
    EXPECT_EQ(bytes, static_cast<int>(text.size() * 2));
    EXPECT_TRUE(analysis.unicode);
    // Far longer than a single message, to show that the editor does not cut text at some length
    // of its own.
    const std::u16string longText(3000, u'x');
    editor->SetUnicodeText(longText);
    EXPECT_EQ(editor->GetUnicodeText(), longText);
    editor->SetUnicodeText(u"");
    EXPECT_TRUE(editor->GetUnicodeText().empty());

    // The caller owns the menu that is returned, hence the unique_ptr.
    std::unique_ptr<wxMenu> menu(editor->BuildContextMenu());
    EXPECT_NE(menu->FindItem(wxID_PASTE), nullptr);
    EXPECT_NE(menu->FindItem(wxID_UNDO), nullptr);
    editor->SetReadOnly(true);
    // A menu reflects the editor at the time it was built, so it has to be built again after the
    // switch to read-only.
    menu.reset(editor->BuildContextMenu());
    EXPECT_EQ(menu->FindItem(wxID_PASTE), nullptr);
    EXPECT_EQ(menu->FindItem(wxID_CUT), nullptr);
    EXPECT_EQ(menu->FindItem(wxID_UNDO), nullptr);
    EXPECT_NE(menu->FindItem(wxID_COPY), nullptr);
    EXPECT_NE(menu->FindItem(wxID_SELECTALL), nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 4u);  // Copy, Select All and the two separators
    // The editor is a child of the frame and goes with it.
    frame->Destroy();
}

TEST_F(ComposeWindowsTest, TheScheduleDialogEnablesItsPickersWithTheBoxAndReturnsTheLocalTime) {
    // The dialog is never shown modally; the test works its controls and calls Accept, whose
    // result tells whether the dialog would close.
    CDlgSchedule dlg(nullptr, ScheduleChoice{});
    EXPECT_EQ(dlg.GetTitle(), "Message Options");
    EXPECT_FALSE(dlg.GetDatePicker()->IsEnabled());
    dlg.GetScheduledBox()->SetValue(true);
    // Ticking the box from code sends no event, and the pickers are enabled in answer to the
    // event.
    Click(&dlg, CDlgSchedule::IDC_SCHEDULED, wxEVT_CHECKBOX);
    EXPECT_TRUE(dlg.GetDatePicker()->IsEnabled());
    EXPECT_TRUE(dlg.GetTimePicker()->IsEnabled());
    // wxDateTime takes the day first and a named month, while MakeDeliveryTime below takes year,
    // month and day with May as 5. Both have to mean 4 May 2031, a Sunday, as the formatted text
    // confirms.
    dlg.GetDatePicker()->SetValue(wxDateTime(4, wxDateTime::May, 2031));
    dlg.GetTimePicker()->SetTime(9, 30, 0);
    ASSERT_TRUE(dlg.Accept());
    EXPECT_TRUE(dlg.GetChoice().scheduled);
    EXPECT_EQ(dlg.GetChoice().deliveryTime, *MakeDeliveryTime(2031, 5, 4, 9, 30, 0));
    EXPECT_EQ(FormatScheduleText(dlg.GetChoice().deliveryTime), "Will be delivered Sun 2031/05/04 09:30:00");

    // Opened on that schedule, the pickers show it; unticking returns "not scheduled".
    CDlgSchedule again(nullptr, dlg.GetChoice());
    EXPECT_TRUE(again.GetScheduledBox()->GetValue());
    EXPECT_EQ(again.GetDatePicker()->GetValue().GetDay(), 4);
    again.GetScheduledBox()->SetValue(false);
    Click(&again, CDlgSchedule::IDC_SCHEDULED, wxEVT_CHECKBOX);
    EXPECT_FALSE(again.GetTimePicker()->IsEnabled());
    ASSERT_TRUE(again.Accept());
    // Accept succeeds without a schedule too: the cleared box is a valid answer and not a missing
    // one.
    EXPECT_FALSE(again.GetChoice().scheduled);
}

TEST_F(ComposeWindowsTest, TheTemplateDialogsOfferTheirKindAndCheckNames) {
    AddTemplate("Weekly News", "Hello all", false);
    AddTemplate("Personal", "Dear {First Name}", true);
    // One template of each kind is stored. With `false, true` just the ordinary one is offered,
    // and with `false, false` further down neither is, which leaves an empty list.
    CDlgSelectTemplate select(nullptr, templates, false, true);
    EXPECT_EQ(select.GetTitle(), "Open from Template");
    ASSERT_EQ(select.GetList()->GetItemCount(), 1);
    EXPECT_EQ(select.GetList()->GetItemText(0, 0), "Weekly News");
    EXPECT_EQ(select.GetList()->GetItemText(0, 1), "Hello all");
    EXPECT_FALSE(select.Accept());  // nothing selected
    // Sets the selected state in both value and mask, as a click on the row would.
    select.GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(select.Accept());
    EXPECT_EQ(select.GetTemplate().GetText(), "Hello all");
    CDlgSelectTemplate none(nullptr, templates, false, false);
    EXPECT_EQ(none.GetList()->GetItemCount(), 0);
    // A long name shows whole: the column takes the width of its widest text.
    const std::string longName = "Monthly newsletter for the tennis club members";
    // Added before the next dialog is made, so that its list and column width take the long name
    // into account.
    AddTemplate(longName, "Hi all", false);
    CDlgSelectTemplate wide(nullptr, templates, false, true);
    wxListCtrl* list = wide.GetList();
    EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent(Wx(longName)).x);
    EXPECT_EQ(list->GetColumnWidth(2), 0);  // the id column stays hidden

    CDlgTemplateName name(nullptr, templates, "");
    EXPECT_EQ(name.GetTitle(), "Save Template");
    // The sentence wraps inside the dialog: none of it is cut off.
    const wxStaticText* sentence = name.GetDescription();
    // Two character heights mean that the text really runs over at least two lines; the checks
    // after it make sure no line is wider than its label and that the label ends inside the
    // dialog.
    EXPECT_GE(sentence->GetSize().y, 2 * sentence->GetCharHeight());
    EXPECT_GE(sentence->GetSize().x, sentence->GetBestSize().x);
    EXPECT_LE(sentence->GetRect().GetRight(), name.GetClientSize().x);
    EXPECT_FALSE(name.Accept());
    EXPECT_EQ(boxes.shown.back().first, "Please give this template a descriptive name.");
    // Differs from the stored "Weekly News" in case alone and still counts as the same name, so
    // the overwrite question comes.
    name.GetNameBox()->SetValue("weekly news");
    boxes.answers = {BoxAnswer::No};
    // Answering No leaves the dialog unaccepted with the name still in its box, so the next Accept
    // asks again.
    EXPECT_FALSE(name.Accept());
    EXPECT_EQ(boxes.asked.back(), "A template with this name already exists. Overwrite?");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(name.Accept());
    EXPECT_TRUE(name.IsOverwrite());
    // The id of the template found under that name lets the caller replace it where a new one
    // would otherwise be added.
    EXPECT_NE(name.GetExistingId(), 0);
    // Caption and sentence can be given by the caller; without them the dialog uses its own, as
    // checked above.
    CDlgTemplateName described(nullptr, templates, "T", "Caption", "Described");
    EXPECT_EQ(described.GetTitle(), "Caption");
    EXPECT_EQ(described.GetDescription()->GetLabel(), "Described");
}

TEST_F(ComposeWindowsTest, TheResolveDialogShowsTheNameAndReturnsTheChosenSuggestion) {
    // Each candidate starts with the id that comes back as the result, followed by the text for
    // the list.
    const std::vector<RecipientCandidate> candidates = {{11, "Jo Bloggs (+44 7700 900001)", -1},
                                                        {12, "Joanne (+44 7700 900002)", -1}};
    CResolveRecipientDialog dlg(nullptr, stores, candidates, "Jo", false);
    EXPECT_EQ(dlg.GetTitle(), "Resolve Contacts / Groups");
    EXPECT_EQ(dlg.GetNameText()->GetLabel(), "Jo");
    EXPECT_TRUE(dlg.GetChangeRadio()->GetValue());
    ASSERT_EQ(dlg.GetList()->GetItemCount(), 2);
    EXPECT_EQ(dlg.GetList()->GetItemText(1, 1), "Joanne (+44 7700 900002)");
    // The option to change is already ticked, but no suggestion is selected yet, so there is
    // nothing to return and the dialog stays.
    EXPECT_FALSE(dlg.Accept());
    EXPECT_EQ(boxes.shown.back().first, "Nothing has been selected. Select an option, then try again.");
    dlg.GetList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(dlg.Accept());
    // Row 1 is the second candidate, whose id is 12.
    EXPECT_EQ(dlg.GetResult()->id, 12u);

    CResolveRecipientDialog empty(nullptr, stores, {}, "Nobody", true);
    // The text stands in a row of its own so that the list is not blank. The list is disabled and
    // the row is no choice, so Accept refuses while the first option is ticked.
    EXPECT_EQ(empty.GetList()->GetItemText(0, 0), "[No suggestions]");
    EXPECT_FALSE(empty.GetList()->IsEnabled());
    EXPECT_FALSE(empty.Accept());
    empty.GetCreateRadio()->SetValue(true);
    // Takes the place of creating an entry by hand. What it returns becomes the dialog's result,
    // although 99 was never among the suggestions.
    empty.createItem = [] { return std::optional<RecipientCandidate>(RecipientCandidate{99, "Nobody", -1}); };
    ASSERT_TRUE(empty.Accept());
    EXPECT_EQ(empty.GetResult()->id, 99u);
}

TEST_F(ComposeWindowsTest, TheResolveDialogOffersExternalSubGroupsAfterTheGroups) {
    const std::vector<RecipientCandidate> groups = {{21, "Bigwigs", -1}};
    // The last two values are the sub-group's index and its number of members: "1 to 2" is index 0
    // with two, "3 to 3" is index 1 with one.
    const std::vector<CXDBSubGroupReference> subGroups = {{"Big", "Big: Group 1 (1 to 2)", 0, 0, 2},
                                                          {"Big", "Big: Group 2 (3 to 3)", 0, 1, 1}};
    CResolveRecipientDialog dlg(nullptr, stores, groups, "Big", true, subGroups);
    // One group and two sub-groups make three rows. Row 2 is therefore the second sub-group, two
    // places after the start of the list but index 1 in its own vector.
    ASSERT_EQ(dlg.GetList()->GetItemCount(), 3);
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 1), "Bigwigs");
    EXPECT_EQ(dlg.GetList()->GetItemText(2, 0), "External");
    EXPECT_EQ(dlg.GetList()->GetItemText(2, 1), "Big: Group 2 (3 to 3)");
    dlg.GetList()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(dlg.Accept());
    // The choice comes back through one of two results: a sub-group leaves the ordinary one empty,
    // so a caller has to look at both.
    EXPECT_FALSE(dlg.GetResult());
    ASSERT_TRUE(dlg.GetSubGroupResult());
    EXPECT_EQ(dlg.GetSubGroupResult()->subGroupIndex, 1);
}

TEST_F(ComposeWindowsTest, AMessageToLinkedSourcesOpensWithItsGroupLineResolved) {
    const int before = ComposeFrame().GetOpenComposeCount();
    ASSERT_TRUE(OpenMessageToLinkedSources(
        ComposeWindowKind::Extended, {{"Shop", "Shop", 0, -1, 3}, {"Big", "Big: Group 2 (3 to 4)", 1, 1, 2}},
        {{"Contacts", "store", "entry-1", 0}}));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    // Each source adds its label and "; ", the last one included, so another name can be typed
    // straight after it.
    EXPECT_EQ(window->GetGroupLine()->GetValue(), "Shop; Big: Group 2 (3 to 4); Contacts; ");
    const CComposeBase& base = window->GetBase();
    // The sources arrive as references and not as typed names, so nothing is left to look up and
    // no check is pending.
    EXPECT_TRUE(base.groupsResolved);
    EXPECT_FALSE(base.groupCheckPending);
    // Groups and sub-groups share one list of references, while the folder is kept in a list of
    // its own.
    EXPECT_EQ(base.subGroupRefs.size(), 2u);
    ASSERT_EQ(base.folderRefs.size(), 1u);
    EXPECT_EQ(base.groupMemberTotal, 5);         // the folder is not linked here: it counts no contact
    boxes.yesNoCancelAnswers = {BoxAnswer::No};  // not kept as a draft
    ExpectCountedUntilClosed(window, before);
}

TEST_F(ComposeWindowsTest, TheWindowOpensInEachModeWithItsTitleAndControls) {
    const int before = ComposeFrame().GetOpenComposeCount();
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetTitle().StartsWith("Message "));
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Send");
    EXPECT_EQ(window->GetShownCounterText(), "160 characters available");
    EXPECT_NE(window->FindWindow(CComposeExtMsgDlg::IDC_SCHEDULE_BUTTON), nullptr);
    EXPECT_TRUE(window->FindWindow(CComposeExtMsgDlg::IDC_SCHEDULE_BUTTON)->IsShown());
    // A real token is at index 0, as this list has no prompt entry.
    EXPECT_EQ(window->GetTokenList()->GetString(0), "{Title}");
    ExpectCountedUntilClosed(window, before);

    CTemplateEntry templ;
    templ.SetName("Weekly");
    templ.SetText("Template text");
    // The same window edits a template: Send turns into Save and scheduling is hidden, because a
    // template is stored and not delivered.
    ASSERT_TRUE(OpenTemplate(kComposeEditTemplate, templ, ComposeWindowKind::Extended));
    window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Edit Message Template: Weekly");
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Save");
    EXPECT_FALSE(window->FindWindow(CComposeExtMsgDlg::IDC_SCHEDULE_BUTTON)->IsShown());
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Template text");
    ExpectCountedUntilClosed(window, before);  // a template window counts itself

    ASSERT_TRUE(ReplyOrForwardMessage(kComposeReply, std::string("447700900123"), u"Are you coming?", 160));
    window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Reply to message received from 447700900123");
    EXPECT_EQ(window->GetToLine()->GetValue(), "447700900123");
    // The quoted text is short enough to stay whole, yet the dots still follow it; they do not
    // tell whether something was cut.
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"\n\nReplying to >> Are you coming?...");
}

TEST_F(ComposeWindowsTest, AComposeWindowIsAWindowOfItsOwnCentredOnTheScreen) {
    // Marked as a dialog without an owner, a window is kept above every window of the
    // program by the window manager (openbox): the main window the user clicks, and a
    // notice that opens on it, would stay hidden behind the compose window.
    for (ComposeWindowKind kind : {ComposeWindowKind::Personalised, ComposeWindowKind::Extended}) {
        // Names the kind in a failure message, since both go through the same checks.
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(OpenNewMessage(kind));
        CComposeWindowBase* window = nullptr;
        // Searches by the common base class, because GetLastWindow returns the extended window
        // type and would not give the personalised one.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* open = dynamic_cast<CComposeWindowBase*>(w); open != nullptr && !open->IsEnded()) window = open;
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetParent(), nullptr);
        EXPECT_FALSE(window->HasExtraStyle(wxTOPLEVEL_EX_DIALOG));
        // The client area leaves out panels and docks of the desktop, so it is the space the
        // window may really use.
        const wxRect screen = wxDisplay(window).GetClientArea();
        // Centred (the frame the desktop adds is guessed until the window is mapped).
        const wxRect rect = window->GetScreenRect();
        EXPECT_TRUE(screen.Contains(rect)) << rect.GetX() << "," << rect.GetY();
        EXPECT_TRUE(rect.Contains(wxPoint(screen.GetX() + screen.GetWidth() / 2, screen.GetY() + screen.GetHeight() / 2)))
            << rect.GetX() << "," << rect.GetY();
        // The middle may be up to 30 pixels off, which allows for the guessed size of the frame.
        EXPECT_NEAR(rect.GetX() + rect.GetWidth() / 2, screen.GetX() + screen.GetWidth() / 2, 30);
        EXPECT_NEAR(rect.GetY() + rect.GetHeight() / 2, screen.GetY() + screen.GetHeight() / 2, 30);
        // This fixture's TearDown destroys the extended window alone. The personalised one has to
        // go here, also so that the next pass does not find it. The extended window comes last and
        // can stay open for TearDown.
        if (auto* personalised = dynamic_cast<CComposeMsgPersDlg*>(window)) {
            personalised->SetOnEnded(nullptr);
            personalised->Destroy();
            wxTheApp->ProcessIdle();
        }
    }
}

TEST_F(ComposeWindowsTest, TypingUpdatesTheCounterAndTokensGoInAtTheCaret) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    window->GetBody()->SetValue("Hello");  // sends the change event
    // Once something is typed the label changes from the plain "available" form to used, limit and
    // remaining: 160 - 5 = 155.
    EXPECT_EQ(window->GetShownCounterText(), "5 of 160 characters. 155 remaining");
    // Ten characters more than a single message holds, which brings up the long-message box and
    // the notice.
    window->GetBody()->SetValue(wxString('a', 170));
    EXPECT_TRUE(window->GetLongCheck()->IsShown());
    EXPECT_TRUE(window->GetNotice()->IsShown());
    // The notice's link turns long messages on.
    window->RunNoticeLink("hlink_lm");
    EXPECT_TRUE(window->GetLongCheck()->GetValue());
    EXPECT_FALSE(window->GetNotice()->IsShown());
    // A part of a long message holds 153 characters because the joining data takes some of its
    // room. 170 is more than 153 and less than 306, so two parts; 918 is six parts.
    EXPECT_EQ(window->GetShownCounterText(),
              "Enable Long Messages at additional cost. Using 170 of 918 characters in 2 message parts");

    window->GetLongCheck()->SetValue(false);
    window->GetBody()->SetValue("one\ntwo");
    // Position 4 lies just after "one" and the line break, so the token should land at the start
    // of the second line.
    window->GetBody()->SetInsertionPoint(4);
    window->InsertTokenAt(1);  // {First Name}
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"one\n{First Name}two");
    // The caret moves behind the inserted token: 4 + 12 characters = 16.
    EXPECT_EQ(window->GetBody()->GetInsertionPoint(), 16);
    // The dots show that another step follows: with a token in the text, Send opens the row
    // preview first.
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Send...");
}

TEST_F(ComposeWindowsTest, AMessageTypedToANumberAndAContactGoesToTheOutbox) {
    AddContact("Anna", "447700900001");
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    // A name and a bare number in one line, so the message has to combine a stored contact with a
    // number that has none.
    window->GetToLine()->SetValue("Anna; 447700900555");
    EXPECT_EQ(window->FindWindow(CComposeExtMsgDlg::IDC_TO_BUTTON)->GetLabel(), "Check...");
    window->GetBody()->SetValue("See you at noon");
    window->GetBody()->SetFocus();
    // Counted while the window is open, so the value after sending is one less.
    const int before = ComposeFrame().GetOpenComposeCount();
    // The text has no token, so this sends at once, without a preview and without a scripted
    // answer.
    Click(window, CComposeExtMsgDlg::IDC_SEND);
    EXPECT_TRUE(window->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    EXPECT_EQ(ComposeFrame().GetOpenComposeCount(), before - 1);
    // The window has ended at this point but still exists; it is deleted here, and only then does
    // the factory report no window.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(windows.GetLastWindow(), nullptr);
    std::vector<COutboxRow> queued;
    COutboxRow row;
    // Walks the whole queue, to prove that the message is there exactly once and not once per
    // recipient.
    for (bool ok = outbox.GetQueue().GetFirst(row); ok; ok = outbox.GetQueue().GetNext(row))
        queued.push_back(row);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].recipientCount, 2);
    EXPECT_EQ(queued[0].messageText, "See you at noon");
    EXPECT_EQ(outbox.IsSendPending(), 1);
}

TEST_F(ComposeWindowsTest, SaveDraftClosesTheWindowAndTheDraftReopens) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    window->GetToLine()->SetValue("447700900555");
    window->GetBody()->SetValue("Later");
    ASSERT_TRUE(window->SaveDraft());
    // Lets the closed window be deleted, so that GetLastWindow later returns the reopened draft.
    wxTheApp->ProcessIdle();
    // Find the draft and open it again.
    COutboxRow draft;
    {
        // Held just while the file is read. The block ends before the draft is opened, because the
        // opener is handed the same Outbox.
        auto lock = outbox.Lock();
        ASSERT_TRUE(outbox.GetFile().ReadFirstRow(draft));
    }
    EXPECT_EQ(draft.draftFlag, 1);
    ASSERT_TRUE(OpenOutboxMessage(outbox, draft, ComposeWindowKind::Extended));
    window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    // The reopened window knows that it edits a draft and did not start as a new message.
    EXPECT_EQ(window->GetBase().mode, kComposeEditDraft);
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Later");
    EXPECT_EQ(window->GetToLine()->GetValue(), "447700900555");
}

TEST_F(ComposeWindowsTest, PreviewOpensTheRowPreviewWithItsRowsAndSendsFromIt) {
    // The id is kept to check later which contact a double click opens.
    const std::uint32_t anna = AddContact("Anna", "447700900001");
    AddContact("Ben", "447700900002");
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    window->GetToLine()->SetValue("Anna; Ben");
    window->GetBody()->SetValue("Hi {Display Name}");
    window->GetBody()->SetFocus();
    // The token makes Send open the preview; nothing is queued yet.
    Click(window, CComposeExtMsgDlg::IDC_SEND);
    CComposeExtMsgPreviewDlg* preview = window->GetRowPreview();
    ASSERT_NE(preview, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    EXPECT_TRUE(preview->IsShown());
    ASSERT_EQ(preview->GetRowCount(), 2u);
    wxVariant value;
    // Item 1 is the first row, counted from 1, and column 2 the finished text. These contacts have
    // no first name, hence the display name token.
    preview->GetRowList()->GetModel()->GetValue(value, wxDataViewItem(reinterpret_cast<void*>(1)), 2);
    EXPECT_EQ(value.GetString(), "Hi Anna");
    EXPECT_FALSE(window->GetBody()->IsEnabled());  // the message waits while it is previewed

    // Double click edits the contact of the row.
    std::vector<std::uint32_t> edited;
    // Replaces the contact editor by one that notes the id and reports success, as if the user had
    // saved the contact.
    window->SetContactEditor([&](std::uint32_t id) {
        edited.push_back(id);
        return true;
    });
    // An event made by hand for row 1. It has to carry the row's item, because that is how the
    // preview finds the contact behind the row.
    wxDataViewEvent activate(wxEVT_DATAVIEW_ITEM_ACTIVATED, preview->GetRowList(),
                             wxDataViewItem(reinterpret_cast<void*>(1)));
    preview->GetRowList()->ProcessWindowEvent(activate);
    EXPECT_EQ(edited, std::vector<std::uint32_t>{anna});
    // After the edit the listed text may be out of date, so the preview now offers to build its
    // rows again.
    EXPECT_TRUE(preview->FindWindow(CComposeExtMsgPreviewDlg::IDC_REFRESH)->IsShown());

    // Cancel gives the message back; a second preview sends it.
    Click(preview, wxID_CANCEL);
    EXPECT_EQ(window->GetRowPreview(), nullptr);
    EXPECT_TRUE(window->GetBody()->IsEnabled());
    // Deletes the cancelled preview before another is opened.
    wxTheApp->ProcessIdle();
    window->GetBody()->SetFocus();
    Click(window, CComposeExtMsgDlg::IDC_SEND);
    // Fetched anew, since the earlier pointer refers to the deleted dialog.
    preview = window->GetRowPreview();
    ASSERT_NE(preview, nullptr);
    boxes.answers = {BoxAnswer::Yes};  // "about to be sent to 2 Contacts"
    // Confirming the preview sends the message and ends the compose window as well, not just the
    // preview.
    Click(preview, wxID_OK);
    EXPECT_TRUE(window->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(windows.GetLastWindow(), nullptr);
    std::vector<COutboxRow> queued;
    COutboxRow row;
    for (bool ok = outbox.GetQueue().GetFirst(row); ok; ok = outbox.GetQueue().GetNext(row))
        queued.push_back(row);
    ASSERT_EQ(queued.size(), 1u);
    // Text with tokens is queued as a batch: still one row, with both recipients counted in it.
    EXPECT_EQ(queued[0].batchFlag, 1);
    EXPECT_EQ(queued[0].recipientCount, 2);
    EXPECT_EQ(outbox.IsSendPending(), 1);
}

// Reports no connection, so that the ids come from the file the test has written.
class Offline final : public IOnlineCheck {
public:
    bool IsOnline() override { return false; }
};

// Acts as the settings page: it counts how often it is opened and runs `onShow` before returning,
// in place of the changes a user would make there.
class ScriptedSenderIdPage final : public ISenderIdSettingsPage {
public:
    std::function<void()> onShow;
    int shown = 0;
    bool ShowSenderIdPage() override {
        ++shown;
        if (onShow) onShow();
        return true;
    }
};

// Writes the ids to the file the manager reads, scrambled before saving. A failed ASSERT leaves
// this helper but not the calling test.
void StoreSenderIds(const std::string& folder, const std::vector<std::string>& ids) {
    CSenderIDs stored;
    stored.ids = ids;
    stored.Scramble();
    ASSERT_TRUE(stored.SaveToFile(folder + "/" + CSenderIDManager::kFileName));
}

TEST_F(ComposeWindowsTest, TheSenderListHoldsTheAccountsIdsFromRefillsItAndTheChoiceIsSent) {
    Offline offline;
    SetOnlineCheck(&offline);  // the stored list, no fetch
    CSenderIDManager manager;
    manager.SetDataFolder(data);
    StoreSenderIds(data, {"Acme", "Beta"});
    // Services() copies this pointer when the factory asks for the services, so it has to be set
    // before the window is opened.
    senderIds = &manager;
    GetSettingsFile().SetValue(settings_keys::kDefaultSenderId, "Beta");

    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    wxChoice* list = window->GetSenderList();
    // The reply-able number comes first and the two stored ids follow, so index 2 is "Beta".
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), "<reply-able number>");
    EXPECT_EQ(list->GetString(2), "Beta");
    EXPECT_EQ(list->GetStringSelection(), "Beta");  // the default sender id

    // From... opens the sender-id page; the list comes back with the page's changes.
    ScriptedSenderIdPage page;
    // Stores a third id and has the manager load the file again. Both happen while the page is
    // open, so the window finds the new list when the page returns.
    page.onShow = [&] {
        StoreSenderIds(data, {"Acme", "Beta", "Cara"});
        manager.LoadFromFile(nullptr);
    };
    SetSenderIdSettingsPage(&page);
    Click(window, CComposeExtMsgDlg::IDC_FROM_BUTTON);
    EXPECT_EQ(page.shown, 1);
    ASSERT_EQ(list->GetCount(), 4u);
    // The list was refilled, yet the choice is kept by its name.
    EXPECT_EQ(list->GetStringSelection(), "Beta");
    // Index 3 is the new id "Cara", after the reply-able number, "Acme" and "Beta".
    list->SetSelection(3);

    window->GetToLine()->SetValue("447700900555");
    window->GetBody()->SetValue("From Cara");
    window->GetBody()->SetFocus();
    Click(window, CComposeExtMsgDlg::IDC_SEND);
    EXPECT_TRUE(window->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();
    COutboxRow row;
    ASSERT_TRUE(outbox.GetQueue().GetFirst(row));
    EXPECT_EQ(row.senderId, "Cara");

    // An Outbox message opened again selects its own sender.
    ASSERT_TRUE(OpenOutboxMessage(outbox, row, ComposeWindowKind::Extended));
    window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSenderList()->GetStringSelection(), "Cara");
    // Open from Template takes the template's sender.
    CTemplateEntry templ;
    templ.SetText("From a template");
    templ.SetSenderID("Acme");
    // The template's sender takes the place of "Cara", which came from the Outbox row.
    window->OpenFromTemplate(templ);
    EXPECT_EQ(window->GetSenderList()->GetStringSelection(), "Acme");
    // Destroyed here and not left to TearDown: `manager`, `page` and `offline` are locals that die
    // when the test body ends, and the window must not outlive the manager it was given.
    window->Destroy();
    wxTheApp->ProcessIdle();
    // Both global pointers refer to locals of this test, so they are cleared before those go.
    SetSenderIdSettingsPage(nullptr);
    SetOnlineCheck(nullptr);
}

// The main frame as the window sees it: hidden in the tray or shown.
class TrayFrame final : public IComposeFrame {
public:
    // Can be changed during a test, to compare the two states with the same window.
    bool hidden = true;
    int open = 0;
    void AddOpenCompose(int delta) override { open += delta; }
    int NextMessageNumber() override { return 1; }
    int GetOpenComposeCount() const override { return open; }
    bool IsMainWindowHidden() const override { return hidden; }
};

TEST_F(ComposeWindowsTest, AnActiveWindowOverAHiddenMainWindowUpdatesItsControlsOnItsOwnTimer) {
    TrayFrame frame;
    // Installed before the window opens, so opening and closing are both counted in this frame.
    SetComposeFrame(&frame);
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    int updates = 0;
    // Counts the updates and skips the event, so the window's own update handlers still run.
    window->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& event) {
        ++updates;
        event.Skip();
    });

    frame.hidden = false;
    // With the main window visible the window leaves updating to the normal idle handling and
    // starts no timer.
    window->OnActivated(true);
    EXPECT_FALSE(window->IsIdleTimerRunning());
    frame.hidden = true;
    // The frame's state is looked at on activation, so changing `hidden` takes effect with this
    // second call.
    window->OnActivated(true);
    ASSERT_TRUE(window->IsIdleTimerRunning());
    // Only timer events run here (no idle handling): the updates come from the timer.
    {
        // Makes sure an event loop is active, as GetActive below would otherwise return null.
        wxEventLoopGuarantor loop;
        wxStopWatch watch;
        // Stops at the first update; the two minutes are just a limit for a very slow machine.
        while (updates == 0 && watch.Time() < 120'000) {
            // Handles timer events and leaves the other categories waiting, so idle processing
            // cannot produce the update that is being counted.
            wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_TIMER);
            wxMilliSleep(5);
        }
    }
    EXPECT_GT(updates, 0);
    window->OnActivated(false);
    EXPECT_FALSE(window->IsIdleTimerRunning());

    // Activates the window once more, closes it, and removes `frame` as the current frame before
    // this local ends.
    ExpectTheEndStopsTheIdleTimer(window);
}

// --- the Lumi-card strip ------------------------------------------------------------------

class StripSeam final : public IRichPageSeam {
public:
    bool CanAttach() const override { return true; }
    // Builds a readable code from the page id, so page 7 can be recognised as "code7" in a link.
    std::string EncodeLinkCode(std::int32_t id, const std::string&, int) override {
        return "code" + std::to_string(id);
    }
    bool LoadSequenceNo(const std::string&, int& n) override {
        n = 1;
        return true;
    }
    SequenceAdvance AdvanceSequenceNo(const std::string&) override { return SequenceAdvance::Advanced; }
    bool WritesBatchRecord() const override { return false; }
    bool WriteBatchRecord(const std::string&, const RichBatchRecord&) override { return true; }
};

// Scripted page tools: a test sets what the editor, the chooser and the validation return, and
// reads back which attachments were edited and how often a page was validated.
class StripTools final : public IRichPageTools {
public:
    bool Available() const override { return true; }
    // Returns `publish` as the outcome of the editor; left empty, it means that the editor was
    // closed without publishing.
    std::optional<RichAttachment> RunEditor(const RichAttachment& a, const std::u16string&, bool) override {
        edited.push_back(a);
        return publish;
    }
    std::optional<RichAttachment> ChoosePage() override { return chosen; }
    LumicardValidity Validate(std::int32_t) override {
        ++validations;
        return validity;
    }
    // Knows one page, 42, and gives an empty name for the others.
    std::string PageName(std::int32_t id) override { return id == 42 ? "Spring" : ""; }
    std::optional<RichAttachment> publish, chosen;
    LumicardValidity validity = LumicardValidity::Valid;
    std::vector<RichAttachment> edited;
    int validations = 0;
};

class ComposeStripTest : public ComposeWindowsTest {
protected:
    void SetUp() override {
        // The base comes first. Page support is then in place before a test opens a window, which
        // decides at that point whether to offer the strip.
        ComposeWindowsTest::SetUp();
        SetRichPageSeam(&seam);
        SetRichPageTools(&tools);
    }
    void TearDown() override {
        // The reverse order of SetUp: the window goes while the tools and the seam are still
        // installed, and they are removed afterwards.
        ComposeWindowsTest::TearDown();
        SetRichPageTools(nullptr);
        SetRichPageSeam(nullptr);
    }
    // The form of the link kept in the text while it is edited. With `false` in place of `true`,
    // as used in the tests below, GetLinkHost gives the host of the real link.
    static std::u16string Placeholder(bool tagline) {
        return Utf16FromUtf8(GetLinkHost(CurrentPersonalisationTokens(), true, tagline));
    }
    StripSeam seam;
    StripTools tools;
};

// Uses the plain fixture, which installs neither seam nor tools.
TEST_F(ComposeWindowsTest, WithoutRichPagesTheStripIsNotOffered) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetAttachCheck()->IsShown());
    EXPECT_FALSE(window->GetComposerButton()->IsShown());
    EXPECT_FALSE(window->GetStrip()->IsShown());
    // The notice link for pages must have no effect here either: it shows no message and does not
    // tick the hidden box.
    window->RunNoticeLink("hlink_rm");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(window->GetAttachCheck()->GetValue());
}

TEST_F(ComposeStripTest, APublishedPageIsAttachedPreviewedAndDetached) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->GetAttachCheck()->IsShown());
    // Without a page the button has the short menu with two commands; attaching one switches it to
    // the menu with five.
    EXPECT_EQ(window->GetComposerMenuId(), CComposeExtMsgDlg::IDM_RM_DROPDOWN_NEW);
    std::unique_ptr<wxMenu> menu = window->MakeComposerMenu();
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItem(CComposeExtMsgDlg::ID_RM_SELECT)->GetItemLabelText(),
              "Select an existing Lumi-card...");
    window->GetBody()->SetValue("Spring menu");
    // The width before the strip opens, to compare with the wider window afterwards.
    const int narrow = window->GetSize().x;

    // Ticked with no page yet: the strip shows, the text keeps no link.
    window->GetAttachCheck()->SetValue(true);
    // Setting the box from code sends no event, so its handler is called directly.
    window->OnAttachLumicard();
    EXPECT_TRUE(window->GetStrip()->IsShown());
    const int wide = window->GetSize().x;
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Spring menu");
    ASSERT_NE(window->GetPhonePreview(), nullptr);
    // The empty preview says how to pick a page.
    ASSERT_NE(window->GetPickHint(), nullptr);
    EXPECT_TRUE(window->GetPickHint()->IsShown());
    EXPECT_NE(window->GetPickHint()->GetLabelText().Find("Lumi-card Composer..."), wxNOT_FOUND);

    // A new page published: its link at the end, the preview on its link, the menu with editing.
    tools.publish = RichAttachment{true, 7, "Card"};
    // Runs the scripted editor, which returns page 7 as published.
    window->RunComposerCommand(CComposeExtMsgDlg::ID_RM_NEW);
    ASSERT_EQ(tools.edited.size(), 1u);
    EXPECT_EQ(tools.edited[0].richMessageId, 0);  // a new page
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Spring menu\n\n" + Placeholder(true));
    // The state with a page attached; a draft whose page passes validation reaches the same one.
    EXPECT_EQ(window->GetComposerState(), 2);
    const std::string host = GetLinkHost(CurrentPersonalisationTokens(), false, true);
    // The preview goes to the real address, made of the real host and the page's code, while the
    // body keeps the placeholder.
    EXPECT_EQ(window->GetPreviewShown(), "https://" + host + "/code7");
    EXPECT_EQ(window->GetComposerMenuId(), CComposeExtMsgDlg::IDM_RM_DROPDOWN);
    EXPECT_EQ(window->MakeComposerMenu()->GetMenuItemCount(), 5u);
    EXPECT_FALSE(window->GetPickHint()->IsShown());
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Send...");
    EXPECT_TRUE(window->GetNotice()->IsShown());  // published and ready to send
    // The link shows as a link.
    wxTextAttr style;
    // "Spring menu" has 11 characters and the two line breaks make 13, so the link starts at 13
    // and this position is two characters into it.
    const long at = 13 + 2;  // inside the link after "Spring menu\n\n"
    ASSERT_TRUE(window->GetBody()->GetStyle(at, style));
    // The underline may be reported in the font or in the attribute itself, so either is accepted.
    EXPECT_TRUE(style.GetFont().GetUnderlined() || style.GetFontUnderlined());

    // The tagline switch swaps the host in place.
    window->GetTaglineCheck()->SetValue(false);
    // Changes the host in the existing link; the text before it and the line breaks stay as they
    // are.
    window->OnTaglineCheck();
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Spring menu\n\n" + Placeholder(false));

    // Previewed, every row carries its own click link of the short host, and the bar tells the cost.
    AddContact("Anna", "447700900001");
    window->GetToLine()->SetValue("Anna");
    window->GetBody()->SetFocus();
    window->OnPreview();
    CComposeExtMsgPreviewDlg* preview = window->GetRowPreview();
    ASSERT_NE(preview, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    ASSERT_EQ(preview->GetRowCount(), 1u);
    wxVariant value;
    preview->GetRowList()->GetModel()->GetValue(value, wxDataViewItem(reinterpret_cast<void*>(1)), 2);
    const std::string shortHost = GetLinkHost(CurrentPersonalisationTokens(), false, false);
    // In the row the placeholder has become a full link with the page's code. The tagline is off,
    // so the host is the short one.
    EXPECT_NE(value.GetString().utf8_string().find("https://" + shortHost + "/code7"), std::string::npos)
        << value.GetString();
    EXPECT_EQ(preview->GetMessageBar()->GetShownTitle(), "TAGLINE DISCOUNT DISABLED");
    // A forced close cannot be refused. The idle call then deletes the preview, and the window can
    // be used again.
    preview->Close(true);
    wxTheApp->ProcessIdle();

    // Editing opens the attached page; cleared, the link goes and the window narrows again.
    tools.publish.reset();
    // With nothing to return, the editor counts as cancelled and the page stays attached. The
    // button itself opens page 7 for editing now, where the menu command before started a new
    // page.
    window->OnComposerButton();
    ASSERT_EQ(tools.edited.size(), 2u);
    EXPECT_EQ(tools.edited[1].richMessageId, 7);
    window->GetAttachCheck()->SetValue(false);
    window->OnAttachLumicard();
    // Detaching also removes the two line breaks added with the link, so exactly the typed text is
    // left.
    EXPECT_EQ(window->GetBody()->GetUnicodeText(), u"Spring menu");
    EXPECT_FALSE(window->GetStrip()->IsShown());
    EXPECT_LT(window->GetSize().x, wide);
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Send");
}

TEST_F(ComposeStripTest, ADraftWithAPageIsValidatedAtOpeningAndClosesWhenItCannotBeUsed) {
    COutboxRow row;
    row.draftFlag = 1;
    row.messageText = "Spring menu";
    row.attachedRichPageId = 42;
    const int before = ComposeFrame().GetOpenComposeCount();
    tools.validity = LumicardValidity::NotValidated;
    ComposeRequest request;
    request.mode = kComposeEditDraft;
    request.row = row;
    request.title = "Draft";
    // The request goes straight to the factory and past the openers, so the test counts the window
    // in itself. The close takes it out again, which is why the count ends at `before`.
    ComposeFrame().AddOpenCompose(1);
    // Open reports success even though the window ends itself during opening; a caller cannot tell
    // from the result that a window remains.
    ASSERT_TRUE(windows.Open(request));
    EXPECT_EQ(tools.validations, 1);
    EXPECT_EQ(windows.GetLastWindow(), nullptr);  // ended at once
    EXPECT_EQ(boxes.shown.back().second, BoxIcon::Warning);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(ComposeFrame().GetOpenComposeCount(), before);

    tools.validity = LumicardValidity::Valid;
    // The first window's close used up the earlier count, so the second one is counted in again.
    ComposeFrame().AddOpenCompose(1);
    ASSERT_TRUE(windows.Open(request));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetAttachCheck()->GetValue());
    EXPECT_TRUE(window->GetStrip()->IsShown());
    // The row holds just the page id 42; the name is looked up through the tools.
    EXPECT_EQ(window->GetRichLogic().Attachment().name, "Spring");
    EXPECT_EQ(window->GetComposerState(), 2);
    EXPECT_EQ(window->GetSendButton()->GetLabel(), "Send...");
}

TEST_F(ComposeStripTest, ThePhonePreviewDoesNotFollowALinkInsideThePage) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    CComposeExtMsgDlg* window = windows.GetLastWindow();
    ASSERT_NE(window, nullptr);
    window->GetAttachCheck()->SetValue(true);
    window->OnAttachLumicard();
    CHtmlCtrl* phone = window->GetPhonePreview();
    ASSERT_NE(phone, nullptr);
    const std::filesystem::path page = dir.path() / "page.html";
    const std::filesystem::path other = dir.path() / "other.html";
    // The stream is a temporary and closes at the end of the statement, so the page is complete on
    // disk before it is loaded.
    std::ofstream(page) << "<html><body><a id=\"go\" href=\"other.html\">go</a></body></html>";
    std::ofstream(other) << "<html><body>other</body></html>";
    const std::string url = "file://" + page.string();
    // Handles events until the condition holds or the time is up, with a short sleep to keep the
    // processor free, and returns the condition as it is at the end.
    const auto pumpUntil = [](const std::function<bool()>& done, int ms) {
        wxStopWatch watch;
        while (!done() && watch.Time() < ms) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        return done();
    };
    std::vector<std::string> loaded;
    // Load events are command events and rise from the preview to its parents, so they can be
    // caught on the strip.
    window->GetStrip()->Bind(EVT_HTML_DOCUMENT_LOADED, [&](wxCommandEvent& event) {
        loaded.push_back(event.GetString().utf8_string());
    });
    window->NavigatePreview(url);
    // Waits for this very address and not just for some load, since the preview may have loaded
    // something else before.
    ASSERT_TRUE(
        pumpUntil([&] { return std::find(loaded.begin(), loaded.end(), url) != loaded.end(); }, 120'000))
        << phone->GetCurrentUrl();
    // Taken once the page is there, so that a further load would show as a higher number.
    const int loads = phone->GetLoadCount();
    // A click from script follows the link as a user's would. The line after it asks for the other
    // page directly, and neither may replace the one shown.
    phone->GetWebView()->RunScript("document.getElementById('go').click();");
    phone->GetWebView()->LoadURL("file://" + other.string());  // nor any other navigation
    // Running out of time is the expected outcome, so the result is not checked. The 1.5 seconds
    // give an unwanted load the chance to happen before the address is compared.
    pumpUntil([&] { return phone->GetLoadCount() > loads; }, 1500);
    EXPECT_EQ(phone->GetCurrentUrl(), url);
}

}  // namespace
}  // namespace missivant
