/*
 * Checks the wording, buttons, icon and answers of a prompt as plain data, so no dialog is opened.
 * Question() and Notice() build the two kinds of request; CPromptRules::Layout turns a request
 * into what would be shown, and CPromptRules::End turns the way it was closed into an answer plus
 * the check box state. Later tests send the same requests through IMessageBoxes::Prompt, where a
 * class with no prompt dialog falls back on its simple boxes. Two smaller tests cover the cancel
 * flag of the progress state and the fixed look of the wait window.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/UiServices.h"
#include "kit/GenericDialogRules.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Leaves informMode and systemIcon at their defaults, and the tests rely on that default meaning a
// question. Each call returns a fresh request, so a test can change its copy without touching
// another's.
PromptRequest Question() {
    PromptRequest r;
    r.caption = "Add Contact to Group";
    r.heading = "Dragging and then dropping Contacts onto a group is an easy and quick way.";
    r.text = "Would you like to add these contacts to this Group?";
    r.okCaption = "&Yes";
    r.cancelCaption = "&No";
    r.resourceIconId = 10050;
    return r;
}

// Sets neither text nor button captions, so the fallback box text for a notice is its heading
// alone.
PromptRequest Notice() {
    PromptRequest r;
    r.caption = "Inbox Message";
    r.heading = "You have 1 new incoming SMS text message";
    r.resourceIconId = 10068;
    r.informMode = true;
    return r;
}

TEST(PromptRules, AQuestionShowsBothButtonsWithTheCallersCaptions) {
    const CPromptLayout layout = CPromptRules::Layout(Question());
    EXPECT_EQ(layout.title, "Add Contact to Group");
    EXPECT_EQ(layout.heading, Question().heading);
    EXPECT_EQ(layout.text, Question().text);
    EXPECT_EQ(layout.checkLabel, "Don't ask me again");
    EXPECT_TRUE(layout.firstButtonShown);
    EXPECT_EQ(layout.firstButtonCaption, "&Yes");
    EXPECT_EQ(layout.secondButtonCaption, "&No");
}

// The one button of a notice is the second button, not the first, so code that closes a notice has
// to work with PromptEnd::SecondButton. The captions are filled in on purpose, to prove that the
// layout drops them.
TEST(PromptRules, ANoticeShowsOneOkButtonAndDontTellMeAgain) {
    PromptRequest notice = Notice();
    notice.okCaption = "&Yes";  // ignored in a notice
    notice.cancelCaption = "&No";
    const CPromptLayout layout = CPromptRules::Layout(notice);
    EXPECT_EQ(layout.checkLabel, "Don't tell me again");
    EXPECT_FALSE(layout.firstButtonShown);
    EXPECT_EQ(layout.secondButtonCaption, "&OK");
}

// An empty caption means that the dialog's own button text is kept, so clearing both captions must
// not give blank buttons.
TEST(PromptRules, AQuestionWithoutCaptionsKeepsTheDialogsButtonTexts) {
    PromptRequest r = Question();
    r.okCaption.clear();
    r.cancelCaption.clear();
    const CPromptLayout layout = CPromptRules::Layout(r);
    EXPECT_EQ(layout.firstButtonCaption, "Ok/Yes");
    EXPECT_EQ(layout.secondButtonCaption, "Cancel/No");
}

// A resource id of 0 counts as no resource icon. Warning with 10050 gives System, None with 10050
// gives Resource, and None with 0 gives no icon at all.
TEST(PromptRules, TheSystemIconTakesPrecedenceOverTheResourceIcon) {
    struct Case {
        BoxIcon system;
        int resource;
        PromptIconSource source;
    };
    const Case cases[] = {{BoxIcon::Warning, 10050, PromptIconSource::System},
                          {BoxIcon::Warning, 0, PromptIconSource::System},
                          {BoxIcon::None, 10050, PromptIconSource::Resource},
                          {BoxIcon::None, 0, PromptIconSource::None}};
    for (const Case& c : cases) {
        PromptRequest r = Question();
        r.systemIcon = c.system;
        r.resourceIconId = c.resource;
        const CPromptLayout layout = CPromptRules::Layout(r);
        EXPECT_EQ(layout.iconSource, c.source) << c.resource;
        // An icon field is compared only when it is the chosen source; what the layout holds in
        // the other field is left open.
        if (c.source == PromptIconSource::System) {
            EXPECT_EQ(layout.systemIcon, c.system);
        }
        if (c.source == PromptIconSource::Resource) {
            EXPECT_EQ(layout.resourceIconId, c.resource);
        }
    }
}

// The check box state must come back unchanged from each ending, Cancel and Escape included, while
// the answer depends on the mode as well. Escape with a ticked box, for example, gives Cancel for
// a question and Ok for a notice, with checked true both times.
TEST(PromptRules, EveryEndingStoresTheCheckBoxAndAnswersByMode) {
    struct Case {
        bool inform;
        PromptEnd how;
        bool checked;
        BoxAnswer answer;
    };
    const Case cases[] = {
        {false, PromptEnd::FirstButton, false, BoxAnswer::Ok},
        {false, PromptEnd::FirstButton, true, BoxAnswer::Ok},
        // Ticking the check box and pressing Cancel answers Cancel with the box ticked.
        {false, PromptEnd::SecondButton, true, BoxAnswer::Cancel},
        {false, PromptEnd::Escape, true, BoxAnswer::Cancel},
        {false, PromptEnd::CloseBox, false, BoxAnswer::Cancel},
        // A notice answers Ok however it is closed.
        {true, PromptEnd::SecondButton, false, BoxAnswer::Ok},
        {true, PromptEnd::Escape, true, BoxAnswer::Ok},
        {true, PromptEnd::CloseBox, true, BoxAnswer::Ok},
    };
    for (const Case& c : cases) {
        const PromptResult result = CPromptRules::End(c.inform ? Notice() : Question(), c.how, c.checked);
        EXPECT_EQ(result.answer, c.answer) << c.inform << " " << static_cast<int>(c.how);
        EXPECT_EQ(result.checked, c.checked) << c.inform << " " << static_cast<int>(c.how);
    }
}

// RequestCancel returns whether the request was accepted. While Cancel is visible it sets the flag
// and returns true; once Cancel is hidden it returns false and must leave the flag clear, so a
// step that can't be interrupted is not reported as cancelled.
TEST(UIProgressState, CancelOnlySetsTheFlagAndNothingOnceCancelIsHidden) {
    CUIProgressState state;
    state.Open();
    EXPECT_FALSE(state.IsCancelRequested());
    EXPECT_EQ(state.GetMessage(), CUIProgressState::kDefaultMessage);
    EXPECT_TRUE(state.RequestCancel());
    EXPECT_TRUE(state.IsCancelRequested());
    state.Open();  // opening clears the flag
    EXPECT_FALSE(state.IsCancelRequested());

    // The second argument hides Cancel. Hiding is one-way between messages: passing false later
    // does not bring the button back.
    state.SetMessage("Please wait, validating Lumi-card...", true);
    EXPECT_EQ(state.GetMessage(), "Please wait, validating Lumi-card...");
    EXPECT_TRUE(state.IsCancelHidden());
    EXPECT_FALSE(state.RequestCancel());
    EXPECT_FALSE(state.IsCancelRequested());
    state.SetMessage("Please wait, loading image...", false);  // a later message keeps it hidden
    EXPECT_TRUE(state.IsCancelHidden());
}

// Pins the constants themselves, so a change to the look has to be made here as well. The texts
// use EXPECT_STREQ because they are C strings, which EXPECT_EQ would compare by address.
TEST(PleaseWaitLook, IsTheBlueGradientWithWhiteText) {
    EXPECT_EQ(CPleaseWaitLook::kTopColour, 0x0134CDu);
    EXPECT_EQ(CPleaseWaitLook::kBottomColour, 0x3265FEu);
    EXPECT_EQ(CPleaseWaitLook::kTextColour, 0xFFFFFFu);
    EXPECT_STREQ(CPleaseWaitLook::kText, "Please wait...");
    EXPECT_EQ(CPleaseWaitLook::kTextPointSize, 18);
    EXPECT_EQ(CPleaseWaitLook::kSecondLinePointSize, 13);
    EXPECT_EQ(CStaticMessageRules::kRaiseIntervalMs, 500);
    EXPECT_STREQ(CStaticMessageRules::kDefaultText, "Please wait...");
}

// Boxes without a prompt dialog of their own: a notice is a plain box, a question
// an OK/Cancel box; the check box stays clear.
class PlainBoxes final : public IMessageBoxes {
public:
    // Separate lists show which kind of box a prompt ended up in, while captions is shared by both
    // and so keeps the order of the calls across them.
    std::vector<std::string> shown, asked;
    std::vector<std::string> captions;
    // The answer AskOkCancel gives next; a test changes it between prompts.
    BoxAnswer okCancel = BoxAnswer::Ok;
    void Show(const std::string& text, BoxIcon, const std::string& caption) override {
        shown.push_back(text);
        captions.push_back(caption);
    }
    // These two record nothing, so a prompt wrongly sent to one of them leaves shown and asked
    // short, and the size checks fail.
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
    BoxAnswer AskOkCancel(const std::string& text, BoxIcon, const std::string& caption) override {
        asked.push_back(text);
        captions.push_back(caption);
        return okCancel;
    }
};

// PlainBoxes does not override Prompt, so this runs the inherited version, which must pick Show
// for a notice and AskOkCancel for a question and pass on the answer of the latter.
TEST(MessageBoxesPrompt, WithoutAPromptDialogANoticeIsABoxAndAQuestionAnOkCancelBox) {
    PlainBoxes boxes;
    const PromptResult notice = boxes.Prompt(Notice());
    EXPECT_EQ(notice.answer, BoxAnswer::Ok);
    EXPECT_FALSE(notice.checked);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "You have 1 new incoming SMS text message");

    const PromptResult yes = boxes.Prompt(Question());
    EXPECT_EQ(yes.answer, BoxAnswer::Ok);
    ASSERT_EQ(boxes.asked.size(), 1u);
    // Heading and text are joined by a blank line, since a plain box has only one text to show.
    EXPECT_EQ(boxes.asked[0], Question().heading + "\n\n" + Question().text);
    boxes.okCancel = BoxAnswer::Cancel;
    EXPECT_EQ(boxes.Prompt(Question()).answer, BoxAnswer::Cancel);
    // One notice followed by two questions gives three captions in that order.
    EXPECT_EQ(boxes.captions,
              (std::vector<std::string>{"Inbox Message", "Add Contact to Group", "Add Contact to Group"}));
}

// Passing nullptr puts the silent default in place whatever an earlier test installed. It answers
// without showing anything, so a question must get Cancel: nobody has agreed to the action.
TEST(MessageBoxesPrompt, TheSilentDefaultAnswersANoticeOkAndAQuestionCancel) {
    SetMessageBoxes(nullptr);
    EXPECT_EQ(MessageBoxes().Prompt(Notice()).answer, BoxAnswer::Ok);
    EXPECT_EQ(MessageBoxes().Prompt(Question()).answer, BoxAnswer::Cancel);
    EXPECT_FALSE(MessageBoxes().Prompt(Question()).checked);
}

TEST(MessageBoxesPrompt, TheScriptedFakeRecordsPromptsAndAnswersFromItsScript) {
    test::ScriptedBoxes boxes;
    // Cancel is also what a question gets once the script is used up, so the ticked box is what
    // ties the first answer to this entry.
    boxes.promptAnswers.push_back({BoxAnswer::Cancel, true});
    const PromptResult first = boxes.Prompt(Question());
    EXPECT_EQ(first.answer, BoxAnswer::Cancel);
    EXPECT_TRUE(first.checked);
    EXPECT_EQ(boxes.Prompt(Question()).answer, BoxAnswer::Cancel);  // script used up
    EXPECT_EQ(boxes.Prompt(Notice()).answer, BoxAnswer::Ok);
    // Prompts answered after the script ran out are recorded too, so all three are here, in call
    // order.
    ASSERT_EQ(boxes.prompted.size(), 3u);
    EXPECT_EQ(boxes.prompted[0].caption, "Add Contact to Group");
    EXPECT_TRUE(boxes.prompted[2].informMode);
}

// The blank line appears only when both parts are present. The four steps cover neither part, text
// only, both, and heading only; a lone part must come back without leading or trailing line
// breaks.
TEST(MessageBoxesPrompt, PromptBoxTextJoinsHeadingAndText) {
    PromptRequest r;
    EXPECT_EQ(IMessageBoxes::PromptBoxText(r), "");
    r.text = "b";
    EXPECT_EQ(IMessageBoxes::PromptBoxText(r), "b");
    r.heading = "a";
    EXPECT_EQ(IMessageBoxes::PromptBoxText(r), "a\n\nb");
    r.text.clear();
    EXPECT_EQ(IMessageBoxes::PromptBoxText(r), "a");
}

}  // namespace
}  // namespace missivant
