// The extended compose window's decisions without the window: counter texts,
// token insertion, unsaved changes, and its commands on real stores: a message
// to a typed number queued and posted to the simulator, the extended-character
// question, drafts saved, reopened and sent, Outbox messages edited, templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ComposeProfile.h"
#include "compose/ComposeExtMsgLogic.h"
#include "compose/RecipientResolving.h"
#include "compose/RichAttachment.h"
#include "compose/RichPageSeam.h"
#include "compose/ScheduleAndTemplates.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/TemplateManager.h"
#include "storage/WideCharacterStorageFile.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// Tests the compose logic in two layers. The pure rules feed tables of forms and lengths to the
// counter, the token functions and CComposeBase. The store tests build a CComposeBase as the
// window's state and pass it to CComposeExtMsgLogic, which reads and changes it, so base.row tells
// afterwards which record was written. Plain text goes through Send; text with tokens or an
// attached page goes through BuildRows and then SendPreviewed. Both ways end in an Outbox row, and
// RunSend then posts it to the simulator, where the requests and batches are examined.
constexpr char kSendSms[] = "/eapi/submission/send_sms/2/2.0";
constexpr char kSendBatch[] = "/eapi/submission/send_batch/1/1.0";

// --- pure rules -----------------------------------------------------------------------

TEST(ComposeCounterTest, TextsFollowTheCalculator) {
    struct Case {
        int length, signature, unicode, personalised, longOn, maxParts;
        bool templateMode;
        const char* text;
    };
    // The remainder is the part size minus text and signature: 160 - (10 + 5) = 145, and it goes
    // negative past the limit, 160 - 170 = -10. With long messages on, 6 parts of 153 characters
    // give 918, and 200 characters need 2 of them. The offer to enable long messages appears for
    // plain text but not in template mode, nor for the Unicode text of 80 characters.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, false, "160 characters available"},
        {0, 0, 1, 0, 0, 1, false, "Unicode: 70 characters available"},
        {10, 5, 0, 0, 0, 1, false, "15 of 160 characters. 145 remaining"},
        {10, 0, 1, 0, 0, 1, false, "Unicode: 10 of 70 characters. 60 remaining"},
        {170, 0, 0, 0, 0, 1, false,
         "Enable Long Messages at additional cost. 170 of 160 characters. -10 available"},
        {170, 0, 0, 0, 0, 1, true, "Over limit: 170 of 160 characters. -10 available"},
        {80, 0, 1, 0, 0, 1, false, "Over limit: 80 of 70 characters. -10 available"},
        {200, 0, 0, 0, 1, 6, false,
         "Enable Long Messages at additional cost. Using 200 of 918 characters in 2 message parts"},
        {20, 0, 0, 1, 0, 1, false, "Personalized: 140 estimated characters available"},
        {20, 0, 1, 1, 0, 1, false, "Unicode, personalized: Estimated 50 characters available"},
    };
    for (const Case& c : cases) {
        // A fresh calculator for every row, so no value carries over from the row before.
        CMessageLengthCalculator calc;
        calc.textLength = c.length;
        calc.signatureLength = c.signature;
        calc.unicode = c.unicode;
        calc.personalised = c.personalised;
        calc.longEnabled = c.longOn;
        calc.maxParts = c.maxParts;
        EXPECT_EQ(GetCounterText(calc, c.templateMode), c.text) << c.length << "/" << c.unicode;
    }
}

TEST(ComposeCounterTest, WhereTheTextGoesAndTheSendCaption) {
    ComposeExtForm form;
    form.body = u"Hello";
    ComposeCounter shown = ComputeCounter(form, kComposeNew);
    EXPECT_FALSE(shown.showLongCheck);
    EXPECT_FALSE(shown.overLength);
    EXPECT_EQ(shown.sendCaption, "Send");
    // Ten characters more than the 160 a single plain part holds.
    form.body = std::u16string(170, u'a');
    shown = ComputeCounter(form, kComposeNew);
    EXPECT_TRUE(shown.showLongCheck);  // over one part: the text is the switch's caption
    EXPECT_TRUE(shown.overLength);
    shown = ComputeCounter(form, kComposeEditTemplate);
    EXPECT_FALSE(shown.overLength);  // templates never show the notice
    EXPECT_EQ(shown.sendCaption, "Save");
    form.body = u"Hi {First Name}";
    shown = ComputeCounter(form, kComposeNew);
    // The dots mark the way through the preview: a text with a token is sent by BuildRows and
    // SendPreviewed, not by Send.
    EXPECT_EQ(shown.sendCaption, "Send...");
    EXPECT_EQ(shown.calc.textLength, 3);  // the token is not counted; the blank before it is sent
    form.body = u"Hi";
    form.signature = u"--Me";
    form.signatureTicked = true;
    // The signature counts once it is ticked and joins the text without a separator: 2 for the
    // body and 4 for the signature make 6, and 160 - 6 = 154.
    EXPECT_EQ(ComputeCounter(form, kComposeNew).text, "6 of 160 characters. 154 remaining");
}

// A personalised text leaves room for what its tokens add: each kind present once,
// weighted and cut to a whole number after times 0.65.
TEST(ComposeCounterTest, APersonalisedTextKeepsRoomForWhatItsTokensAdd) {
    struct Case {
        const char16_t* body;
        const char* text;
    };
    // The weighted sum is cut, not rounded, before it is subtracted. 20 x 0.65 is exactly 13, so
    // 160 - 3 - 13 = 144; 50 x 0.65 is 32.5 and becomes 32, so 160 - 4 - 32 = 124 and not 123.
    const Case cases[] = {
        // 160 - 3 - 20 x 0.65: the blank before the token is sent and counted
        {u"Hi {First Name}", "Personalized: 144 estimated characters available"},
        // a kind counts once however often it occurs, and no token's braces count
        {u"Hi {First Name}{First Name}", "Personalized: 144 estimated characters available"},
        // 160 - 4 - 50 x 0.65
        {u"Hi {Display Name} {Display Name}", "Personalized: 124 estimated characters available"},
        // the text is trimmed at its ends before the tokens go: 160 - 3 - 20 x 0.65
        {u"  Hi {First Name} \r\n", "Personalized: 144 estimated characters available"},
        // braces that are not a token's stay escapes: 160 - 5 - 2 - 20 x 0.65
        {u"Hi [{First Name}]", "Personalized: 140 estimated characters available"},
        // 160 - 0 - (10 + 20 + 20) x 0.65
        {u"{Title}{Surname}{Mobile No}", "Personalized: 128 estimated characters available"},
        // Unicode: 70 - 3 - 20 x 0.65
        {u"\u041f\u0440 {First Name}", "Unicode, personalized: Estimated 54 characters available"},
    };
    for (const Case& c : cases) {
        ComposeExtForm form;
        form.body = c.body;
        EXPECT_EQ(ComputeCounter(form, kComposeNew).text, c.text) << Utf8FromUtf16(c.body);
    }
}

TEST(ComposeTokensTest, InsertedAtTheCaret) {
    struct Case {
        const char16_t* body;
        long caret;
        const char16_t* expected;
        long caretAfter;
    };
    // The caret is an offset into the text in which a line break counts as one character, so 13 is
    // the end of the three-line text. It moves on by the 7 characters of the token: 5 becomes 12.
    // A caret past the end is pulled back first, so 99 in a text of two characters inserts at 2
    // and ends at 9.
    const Case cases[] = {
        {u"", 0, u"{Title}", 7},
        {u"one\ntwo\nthree", 0, u"{Title}one\ntwo\nthree", 7},
        {u"one\ntwo\nthree", 13, u"one\ntwo\nthree{Title}", 20},
        {u"one\ntwo", 5, u"one\nt{Title}wo", 12},
        {u"ab", 99, u"ab{Title}", 9},
    };
    for (const Case& c : cases) {
        const TokenInsertion out = InsertToken(c.body, c.caret, u"{Title}");
        EXPECT_EQ(out.body, c.expected);
        EXPECT_EQ(out.caret, c.caretAfter);
    }
    // The settings file is shared by the whole process; emptying it keeps a value left by an
    // earlier test from changing the token list.
    GetSettingsFile().Clear(true);
    const auto tokens = PersonalisationTokens(false);
    ASSERT_EQ(tokens.size(), 10u);
    EXPECT_EQ(tokens[0], u"{Title}");
    EXPECT_EQ(tokens[4], u"{Mobile No}");
    // Passing true adds the signature token, and it goes at the end of the list, so the positions
    // checked above do not move.
    EXPECT_EQ(PersonalisationTokens(true).back(), u"{Signature}");
    EXPECT_TRUE(HoldsPersonalisationToken(u"Dear {First Name}"));
    // Braces alone do not make a token; the name between them has to be a known one.
    EXPECT_FALSE(HoldsPersonalisationToken(u"Braces {alone}"));
}

TEST(ComposeBaseTest, UnsavedChangesAndLineCaptions) {
    CComposeBase base;
    base.modified = true;
    EXPECT_FALSE(base.HasUnsavedChanges());  // a new, empty message has nothing to keep
    base.ready = true;
    // Typing in a line changes its caption to the check prompt and leaves a check pending;
    // emptying it brings the line's own caption back. The group line follows the same rule.
    EXPECT_EQ(base.OnToEdited("Jo"), "Check...");
    EXPECT_TRUE(base.toCheckPending);
    EXPECT_TRUE(base.HasUnsavedChanges());
    EXPECT_EQ(base.OnToEdited(""), "To...");
    EXPECT_EQ(base.OnGroupEdited("Team"), "Check...");
    EXPECT_EQ(base.OnGroupEdited(""), "Group...");

    CComposeBase edited;
    edited.mode = kComposeEditOutbox;
    // An opened message has content from the start, so text alone must not count as a change here,
    // unlike in a new message.
    edited.body = u"text";
    EXPECT_FALSE(edited.HasUnsavedChanges());  // only an edit counts
    edited.modified = true;
    EXPECT_TRUE(edited.HasUnsavedChanges());
}

// --- commands on the stores -------------------------------------------------------------

class NoChoice final : public IRecipientChooser {
public:
    // Lets a test prove that a name or number was resolved without asking: the count must still be
    // 0.
    int asked = 0;
    // Always answers that nobody was picked, so a name that really needs the chooser stays
    // unresolved.
    std::optional<RecipientCandidate> Choose(const std::string&, const std::vector<RecipientCandidate>&,
                                             bool) override {
        ++asked;
        return std::nullopt;
    }
};

// Plays the user in the template name prompt: it returns whatever answer the test has set and
// keeps the name and description it was offered for checking. Until an answer is set it returns
// none.
class FixedName final : public ITemplateNameAsker {
public:
    std::optional<TemplateNameAnswer> answer;
    std::string preset, description;
    std::optional<TemplateNameAnswer> Ask(const std::string& p, const std::string& d) override {
        preset = p;
        description = d;
        return answer;
    }
};

// Adds two contacts and a group holding both to the stores of ComposeWindowTest. The helpers open
// windows in the states the tests need and read back what reached the Outbox and the service.
class ComposeExtMsgLogicTest : public test::ComposeWindowTest {
protected:
    void SetUp() override {
        // A fatal assertion in the base SetUp would just return from that function; the wrapper
        // stops this one too, so that nothing runs on half-made stores.
        ASSERT_NO_FATAL_FAILURE(ComposeWindowTest::SetUp());
        anna = stores.AddContact("Anna", "447700900001");
        ben = stores.AddContact("Ben", "447700900002");
        team = stores.AddGroup("Team", {anna, ben});
        // An id of 0 means that the group could not be added.
        ASSERT_NE(team, 0u);
    }

    // A new message window once it is filled, with its To and Group lines typed.
    static CComposeBase NewWindow(const std::string& to = "", const std::string& group = "") {
        // An empty argument skips the edit call altogether, so that line keeps its untouched state
        // and no check is left pending for it.
        CComposeBase base;
        base.ready = true;
        if (!to.empty()) base.OnToEdited(to);
        if (!group.empty()) base.OnGroupEdited(group);
        return base;
    }
    // A window opened on a stored message (an Outbox row or a draft) addressed to `to`.
    static CComposeBase ReopenWindow(ComposeMode mode, const COutboxRow& row, const std::string& to) {
        CComposeBase base = NewWindow();
        base.mode = mode;
        base.row = row;
        // Assigned directly and not through OnToEdited, because filling in a stored address is not
        // an edit by the user.
        base.toText = to;
        return base;
    }
    static ComposeExtForm Form(std::u16string body) {
        ComposeExtForm form;
        form.body = std::move(body);
        return form;
    }
    // Sends `body` to `to` from a new window: the row the Outbox then holds, alone.
    std::optional<COutboxRow> QueuePlain(const std::string& to, const std::u16string& body) {
        CComposeBase base = NewWindow(to);
        CComposeExtMsgLogic logic(base, Services());
        if (!logic.Send(Form(body), chooser)) return std::nullopt;
        const auto rows = Queued();
        if (rows.size() != 1) return std::nullopt;
        return rows[0];
    }
    // Reads the row again from the Outbox file.
    bool Reload(COutboxRow& row) {
        auto lock = outbox.Lock();
        return outbox.GetFile().ReloadRow(row);
    }
    // The texts of the batches the service took, in order.
    std::vector<std::string> BatchTexts() const {
        std::vector<std::string> texts;
        for (const auto& batch : sim->Account().Batches()) texts.push_back(batch.text);
        return texts;
    }
    // The last message shown, to explain a failed step.
    std::string LastShown() const { return boxes.shown.empty() ? "" : boxes.shown.back().first; }

    NoChoice chooser;
    std::uint32_t anna = 0, ben = 0, team = 0;
};

using Texts = std::vector<std::string>;

TEST_F(ComposeExtMsgLogicTest, AMessageToATypedNumberIsQueuedAndPostedToTheService) {
    // This number belongs to neither stored contact. It must still be accepted as typed, without a
    // visit to the chooser.
    CComposeBase base = NewWindow("447700900555");
    CComposeExtMsgLogic logic(base, Services());
    ASSERT_TRUE(logic.Send(Form(u"Meet at noon"), chooser)) << LastShown();
    EXPECT_TRUE(logic.Finished());
    EXPECT_EQ(chooser.asked, 0);
    ASSERT_EQ(Queued().size(), 1u);
    // Send stores the message and marks sending as pending; nothing is posted until RunSend does
    // the work.
    EXPECT_EQ(outbox.IsSendPending(), 1);
    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_NE(sends[0].body.find("msisdn=447700900555"), std::string::npos) << sends[0].body;
    EXPECT_EQ(BatchTexts(), Texts{"Meet at noon"});
}

TEST_F(ComposeExtMsgLogicTest, ContactAndGroupAskBeforeGoingToTheGroupAndReachEachNumberOnce) {
    // Anna is named in the To line and is a member of Team as well. Duplicates are dropped before
    // the question, which therefore speaks of 2 contacts and not 3.
    CComposeBase base = NewWindow("Anna", "Team");
    CComposeExtMsgLogic logic(base, Services());
    const ComposeExtForm form = Form(u"Hello all");
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(logic.Send(form, chooser));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "This message is about to be sent to 2 Contacts. Continue?");
    // Answering No must leave the queue empty, so the same window can send the same form once the
    // answer is Yes.
    EXPECT_TRUE(Queued().empty());
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(logic.Send(form, chooser));
    RunSend();
    const auto sends = sim->RequestsTo(kSendSms);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_NE(sends[0].body.find("msisdn=447700900001,447700900002"), std::string::npos) << sends[0].body;
}

TEST_F(ComposeExtMsgLogicTest, RefusalsBeforeBuilding) {
    // One window goes through all the refusals. Each step mends the cause of the one before and
    // adds a new one, so a refusal must leave the window fit for another try.
    CComposeBase base = NewWindow();
    CComposeExtMsgLogic logic(base, Services());
    ComposeExtForm form = Form(u"Hello");
    EXPECT_FALSE(logic.Send(form, chooser));
    EXPECT_EQ(LastShown(), "This message cannot be sent because no Contacts have been specified.");
    // The group exists but has no members, so its name resolves and the refusal comes from its
    // being empty.
    const std::uint32_t empty = stores.AddGroup("Empty", {});
    ASSERT_NE(empty, 0u);
    base.OnGroupEdited("Empty");
    EXPECT_FALSE(logic.Send(form, chooser));
    EXPECT_NE(LastShown().find("one or more of the selected Contact Groups are empty"), std::string::npos);
    base.OnGroupEdited("");
    base.OnToEdited("Anna");
    form.senderIndex = 1;  // a sender chosen whose text is empty
    EXPECT_FALSE(logic.Send(form, chooser));
    EXPECT_EQ(LastShown(),
              "No Sender ID has been selected.\n\nPlease make a selection by clicking the [From...] list.");
    form.senderIndex = 0;
    // Send takes no text with a token; such a form has to go through BuildRows and SendPreviewed.
    form.body = u"Hi {First Name}";
    EXPECT_FALSE(logic.Send(form, chooser));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ComposeExtMsgLogicTest, TheExtendedCharacterQuestionKeepsItsCheckBoxWhateverTheAnswer) {
    struct Case {
        int silenced;                        // the check box as stored before
        std::optional<PromptResult> answer;  // none: nobody is asked
        const char* to;
        const char16_t* body;
        bool sent;
        int stored;
    };
    // The square brackets are extended GSM characters and set off the question. In the first row
    // the user cancels but ticks the box: the message is not sent, yet the stored value changes
    // from 0 to 1.
    const Case cases[] = {
        {0, PromptResult{BoxAnswer::Cancel, true}, "Anna", u"Price [10]", false, 1},
        {0, PromptResult{BoxAnswer::Ok, false}, "Anna", u"Price [10]", true, 0},
        {1, std::nullopt, "Ben", u"Price [20]", true, 1},  // once silenced, nobody is asked
    };
    for (const Case& c : cases) {
        // Set again for every row, because the row before may have changed the stored value.
        GetSettingsFile().SetInt(settings_keys::kDontWarnOnXGSM, c.silenced);
        boxes.prompted.clear();
        boxes.promptAnswers.clear();
        // Where no answer is expected none is scripted, and the count of prompts below must then
        // be 0.
        if (c.answer) boxes.promptAnswers = {*c.answer};
        CComposeBase base = NewWindow(c.to);
        CComposeExtMsgLogic logic(base, Services());
        EXPECT_EQ(logic.Send(Form(c.body), chooser), c.sent) << c.to;
        ASSERT_EQ(boxes.prompted.size(), c.answer ? 1u : 0u) << c.to;
        if (c.answer) {
            EXPECT_NE(boxes.prompted[0].heading.find("extended GSM characters"), std::string::npos);
        }
        EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontWarnOnXGSM), c.stored) << c.to;
    }
}

TEST_F(ComposeExtMsgLogicTest, ADraftIsSavedReopenedAndSent) {
    CComposeBase base = NewWindow("Anna");
    CComposeExtMsgLogic logic(base, Services());
    ASSERT_TRUE(logic.SaveDraft(Form(u"Draft text \u0416")));  // a Unicode draft keeps its UTF-16 text
    EXPECT_EQ(
        LastShown(),
        "This message has been saved as a Draft.\n\nGo to the Drafts folder if you want to continue working on "
        "the message.");
    EXPECT_TRUE(Queued().empty());
    // Saving writes the new message id and record position back into the window's row; the copy is
    // kept to find the same record again.
    const COutboxRow saved = base.row;
    ASSERT_NE(saved.messageId, 0);

    // Opened again from Drafts.
    COutboxRow row;
    row.messageId = saved.messageId;
    row.recordPosition = saved.recordPosition;
    ASSERT_TRUE(Reload(row));
    EXPECT_EQ(row.draftFlag, 1);
    EXPECT_EQ(row.recipientsText, "Anna");
    std::u16string wide;
    // The name of the side file is derived from the row's base name, so the row has to be reloaded
    // before the text can be found.
    CWideCharacterStorageFile::ReadText(GetMessagesFolder(data), MakeUnicodeTextFileName(row.fileBaseName),
                                        wide);
    EXPECT_EQ(wide, u"Draft text \u0416");
    CComposeBase again = ReopenWindow(kComposeEditDraft, row, row.recipientsText);
    CComposeExtMsgLogic sender(again, Services());
    ASSERT_TRUE(sender.Send(Form(u"Draft now sent"), chooser)) << LastShown();
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].messageId, saved.messageId);
    EXPECT_EQ(queued[0].recordPosition, saved.recordPosition);  // the draft's record became the Outbox row
    EXPECT_EQ(queued[0].draftFlag, 0);
    RunSend();
    EXPECT_EQ(BatchTexts(), Texts{"Draft now sent"});
}

// A plain draft longer than the record's text field keeps its whole text in the
// side file, the first save and an update alike; the record keeps its start.
TEST_F(ComposeExtMsgLogicTest, ADraftLongerThanTheRecordIsKeptWhole) {
    std::u16string text;
    // Numbered lines make the text differ along its whole length, so a lost, repeated or shifted
    // piece shows up in the comparison, which a run of one letter would hide.
    for (int i = 0; text.size() < 100000; ++i) text += u"line " + Utf16FromUtf8(std::to_string(i)) + u" of the draft\n";
    text.resize(100000);
    CComposeBase base = NewWindow("Anna");
    CComposeExtMsgLogic logic(base, Services());
    ASSERT_TRUE(logic.SaveDraft(Form(text)));
    const COutboxRow saved = base.row;
    // The first round checks the first save and then updates the draft; the second checks the
    // update and stops. Both look up the same id and position, so an update that wrote a new
    // record would be noticed.
    for (const std::u16string& expected : {text, text + u" and more"}) {
        COutboxRow row;
        row.messageId = saved.messageId;
        row.recordPosition = saved.recordPosition;
        ASSERT_TRUE(Reload(row));
        // The side file is used here for the length alone: the text is not marked as Unicode.
        EXPECT_EQ(row.sideFileFlag, 1);
        EXPECT_EQ(row.unicodeFlag, 0);
        // The text is plain ASCII, so bytes and characters agree and the record holds its first
        // 1023 characters. The update appends at the end, so this start is the same in both
        // rounds.
        EXPECT_EQ(row.messageText, Utf8FromUtf16(text).substr(0, 1023));
        const std::u16string* whole = row.GetUnicodeText(data);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->size(), expected.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of 100000
        // characters.
        EXPECT_TRUE(*whole == expected);
        if (expected != text) break;
        // Opened again and saved with more text: the side file follows.
        CComposeBase again = ReopenWindow(kComposeEditDraft, row, row.recipientsText);
        CComposeExtMsgLogic update(again, Services());
        ASSERT_TRUE(update.SaveDraft(Form(text + u" and more")));
        EXPECT_EQ(LastShown(), "This Draft message has been updated.");
    }
}

TEST_F(ComposeExtMsgLogicTest, AnEditedOutboxMessageLeavesTheQueueUntilSentOrReleased) {
    const std::optional<COutboxRow> stored = QueuePlain("Anna", u"First text");
    ASSERT_TRUE(stored);

    CComposeBase edit = ReopenWindow(kComposeEditOutbox, *stored, "Anna");
    CComposeExtMsgLogic logic(edit, Services());
    // Taking the row out of the queue keeps the old text from being sent while it is being edited.
    // ReleaseEditedRow puts it back unchanged.
    logic.TakeEditedRow();
    EXPECT_TRUE(Queued().empty());
    // Save Draft is refused for a message in the Outbox.
    EXPECT_FALSE(logic.SaveDraft(Form(u"First text")));
    EXPECT_EQ(LastShown(), "A message that is already in the Outbox cannot be saved as a Draft message.");
    logic.ReleaseEditedRow();
    ASSERT_EQ(Queued().size(), 1u);

    // The release above ended the first edit, so the row has to be taken again before the new text
    // is sent.
    logic.TakeEditedRow();
    ASSERT_TRUE(logic.Send(Form(u"Second text"), chooser));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // The same id and position show that the edited message replaced its own record instead of
    // being added as a second one.
    EXPECT_EQ(queued[0].messageId, stored->messageId);
    EXPECT_EQ(queued[0].recordPosition, stored->recordPosition);
    RunSend();
    EXPECT_EQ(BatchTexts(), Texts{"Second text"});
}

// --- the personalised road --------------------------------------------------------------

TEST_F(ComposeExtMsgLogicTest, APersonalisedMessageIsPreviewedAndSentOneLinePerValidRow) {
    ASSERT_TRUE(stores.SetFirstName(anna, "Anna"));  // Ben has none: his row misses a field
    // Anna comes in twice, by name and through Team, but is counted once: two unique recipients,
    // one with a first name and one without.
    CComposeBase base = NewWindow("Anna", "Team");
    CComposeExtMsgLogic logic(base, Services());
    const ComposeExtForm form = Form(u"Hi {First Name} now");
    ASSERT_TRUE(CComposeExtMsgLogic::TakesRowRoad(form));

    // With the last argument false, the incomplete row stays in the preview beside the valid one,
    // and SendPreviewed then refuses to queue anything.
    ASSERT_EQ(logic.BuildRows(form, chooser, false, false), RowBuildOutcome::Built);
    ASSERT_NE(logic.Rows(), nullptr);
    const RowCounts& counts = logic.Rows()->Counts();
    EXPECT_EQ(counts.unique, 2);
    EXPECT_EQ(counts.valid, 1);
    EXPECT_EQ(counts.missing, 1);
    ASSERT_EQ(logic.Rows()->Rows().size(), 2u);
    EXPECT_EQ(logic.SendPreviewed(form, false, false), RowSendOutcome::InvalidRows);
    EXPECT_TRUE(Queued().empty());

    // Building again replaces the earlier rows. With the last argument true the row with the
    // missing field is left out, and SendPreviewed is called with the same value, so Anna's
    // message alone goes ahead.
    ASSERT_EQ(logic.BuildRows(form, chooser, false, true), RowBuildOutcome::Built);
    ASSERT_EQ(logic.Rows()->Rows().size(), 1u);
    EXPECT_EQ(logic.Rows()->Rows()[0].text, u"Hi Anna now");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(logic.SendPreviewed(form, false, true), RowSendOutcome::Queued) << LastShown();
    EXPECT_TRUE(logic.Finished());
    ASSERT_EQ(boxes.asked.size(), 1u);
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a test of how the question begins.
    EXPECT_EQ(boxes.asked[0].rfind("This message is about to be sent to 1 of 2 Contacts.", 0), 0u)
        << boxes.asked[0];
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].batchFlag, 1);
    // Counts the rows that are sent, not the recipients named: Ben was resolved but his row was
    // dropped.
    EXPECT_EQ(queued[0].recipientCount, 1);
    EXPECT_EQ(queued[0].recipientsText, base.toText);  // the resolved To line
    EXPECT_EQ(queued[0].groupsText, base.groupText);
    EXPECT_EQ(outbox.IsSendPending(), 1);

    RunSend();
    const auto sends = sim->RequestsTo(kSendBatch);
    ASSERT_EQ(sends.size(), 1u);
    // A batch line holds the quoted number and the quoted text, with the text percent-encoded, so
    // a blank appears as %20.
    EXPECT_NE(sends[0].body.find("\"447700900001\",\"Hi%20Anna%20now\""), std::string::npos) << sends[0].body;
    EXPECT_EQ(sends[0].body.find("447700900002"), std::string::npos) << sends[0].body;
    EXPECT_EQ(BatchTexts(), Texts{"Hi Anna now"});
}

TEST_F(ComposeExtMsgLogicTest, TheRowRoadRefusesLongMessagesBeforeResolvingAndCleansUpWhenCancelled) {
    // A name that no contact has would lead to the chooser. The count of 0 below therefore shows
    // that the length refusal comes before the names are looked up.
    CComposeBase base = NewWindow("Nobody known");
    CComposeExtMsgLogic logic(base, Services());
    ComposeExtForm form = Form(u"Hi {First Name}");
    form.longMessages = true;
    EXPECT_EQ(logic.BuildRows(form, chooser, false, false), std::nullopt);
    EXPECT_EQ(LastShown(),
              "Unable to send long messages when Lumi-cards or Personalization has been enabled");
    EXPECT_EQ(chooser.asked, 0);
    EXPECT_EQ(logic.Rows(), nullptr);

    // A built preview of a window that is then cancelled leaves no file behind.
    base.OnToEdited("Anna");
    form.longMessages = false;
    ASSERT_EQ(logic.BuildRows(form, chooser, false, true), RowBuildOutcome::Built);
    // Cancelling also discards what the preview wrote. The messages folder must end up empty,
    // since this window had no stored message whose files could remain.
    logic.ReleaseEditedRow();
    EXPECT_TRUE(std::filesystem::is_empty(GetMessagesFolder(data)));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ComposeExtMsgLogicTest, APersonalisedDraftSentFromThePreviewLeavesTheDrafts) {
    ASSERT_TRUE(stores.SetFirstName(anna, "Anna"));
    CComposeBase base = NewWindow("Anna");
    CComposeExtMsgLogic first(base, Services());
    const ComposeExtForm form = Form(u"Hi {First Name}");
    ASSERT_TRUE(first.SaveDraft(form));
    const COutboxRow saved = base.row;
    // Counted after the save, so the draft itself is included and must be missing from the count
    // once it has been sent.
    const int drafts = outbox.GetDraftsCount();

    // The draft is opened in a second window with its own state, as when the user comes back to it
    // from the Drafts folder.
    CComposeBase again = ReopenWindow(kComposeEditDraft, saved, saved.recipientsText);
    CComposeExtMsgLogic logic(again, Services());
    logic.TakeEditedRow();
    ASSERT_EQ(logic.BuildRows(form, chooser, false, false), RowBuildOutcome::Built);
    ASSERT_EQ(logic.SendPreviewed(form, false, false), RowSendOutcome::Queued) << LastShown();
    EXPECT_EQ(outbox.GetDraftsCount(), drafts - 1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // The draft's record is turned into the queued batch. Id and position stay, the draft flag
    // goes and the batch flag is set.
    EXPECT_EQ(queued[0].messageId, saved.messageId);
    EXPECT_EQ(queued[0].recordPosition, saved.recordPosition);
    EXPECT_EQ(queued[0].draftFlag, 0);
    EXPECT_EQ(queued[0].batchFlag, 1);
    RunSend();
    EXPECT_EQ(BatchTexts(), Texts{"Hi Anna"});
}

TEST_F(ComposeExtMsgLogicTest, AFailedOutboxMessageSentAgainFromThePreviewKeepsItsStateOnNo) {
    ASSERT_TRUE(stores.SetFirstName(anna, "Anna"));
    std::optional<COutboxRow> stored = QueuePlain("Anna", u"Plain first");
    ASSERT_TRUE(stored);
    // Gives the stored message a failed state. It has to be written to the Outbox here, because
    // the answer No is expected to leave this value in the record.
    stored->lastHttpStatus = 500;
    ASSERT_TRUE(outbox.UpdateRow(*stored));

    CComposeBase edit = ReopenWindow(kComposeEditOutbox, *stored, "Anna");
    CComposeExtMsgLogic logic(edit, Services());
    logic.TakeEditedRow();
    EXPECT_TRUE(Queued().empty());
    const ComposeExtForm form = Form(u"Now {First Name}");
    ASSERT_EQ(logic.BuildRows(form, chooser, false, false), RowBuildOutcome::Built);
    boxes.answers = {BoxAnswer::No};
    // The outcome is Queued even though the answer is No: the new content has been stored, and the
    // answer just decides whether the failed state is lifted for another try.
    ASSERT_EQ(logic.SendPreviewed(form, false, false), RowSendOutcome::Queued);
    EXPECT_EQ(boxes.asked.back(), "Would you like to try to send this message again?");
    COutboxRow reread = *stored;
    ASSERT_TRUE(Reload(reread));
    EXPECT_EQ(reread.messageId, stored->messageId);
    EXPECT_EQ(reread.lastHttpStatus, 500);  // rewritten with the new content, still failed
    EXPECT_EQ(reread.batchFlag, 1);
    // The record keeps the text as written, with its token; the personalised wording is part of
    // the batch rows.
    EXPECT_EQ(reread.messageText, "Now {First Name}");
}

TEST_F(ComposeExtMsgLogicTest, TemplatesAreSavedOverwrittenAndOpenedWithTheirUnicodeText) {
    CComposeBase base = NewWindow();
    CComposeExtMsgLogic logic(base, Services());
    FixedName asker;
    ComposeExtForm form;
    EXPECT_FALSE(logic.SaveAsTemplate(form, asker));
    EXPECT_EQ(LastShown(), "A template cannot be created from a blank message.");

    // The text is set on the window and on the form, since both were blank when the save was
    // refused.
    base.body = form.body = u"Weekly \u0416 news";
    base.OnToEdited("Anna");
    // The name is new, so the overwrite flag is false and there is no id or position of an
    // existing template to give.
    asker.answer = TemplateNameAnswer{"Weekly", false, 0, 0};
    ASSERT_TRUE(logic.SaveAsTemplate(form, asker));
    // With no template saved from this window yet, a numbered name is offered. After a save the
    // last name used is offered instead, as the second round shows.
    EXPECT_EQ(asker.preset, "Template1");
    EXPECT_EQ(logic.lastTemplateName, "Weekly");

    std::vector<TemplateChoice> listed = ListTemplates(templates, false, true);
    ASSERT_EQ(listed.size(), 1u);
    // Overwrite the same name.
    form.body = u"Weekly \u0416 news, again";
    // The name differs from the stored one in case alone. The flag, id and position point at the
    // existing template, and the list must still hold a single entry afterwards.
    asker.answer = TemplateNameAnswer{"weekly", true, listed[0].id, listed[0].position};
    ASSERT_TRUE(logic.SaveAsTemplate(form, asker));
    EXPECT_EQ(asker.preset, "Weekly");
    listed = ListTemplates(templates, false, true);
    ASSERT_EQ(listed.size(), 1u);
    CTemplateEntry chosen;
    // The list entry holds what is needed to locate the template; the full entry is read from the
    // store before it is opened.
    ASSERT_TRUE(ReloadChosenTemplate(templates, listed[0], chosen));

    CComposeBase opened;
    opened.row.messageId = 77;
    CComposeExtMsgLogic other(opened, Services());
    EXPECT_EQ(other.OpenFromTemplate(chosen), u"Weekly \u0416 news, again");
    EXPECT_EQ(opened.toText, "Anna");
    EXPECT_EQ(opened.row.messageId, 77);  // the window's own message keeps its id
    // The recipients come from the template as text, so they still have to be checked against the
    // contacts.
    EXPECT_TRUE(opened.toCheckPending);
}

TEST_F(ComposeExtMsgLogicTest, ClearAndCloseAsk) {
    CComposeBase base = NewWindow("Anna");
    base.body = u"text";
    CComposeExtMsgLogic logic(base, Services());
    // No must leave the recipients as they were, which the repeated call with Yes relies on.
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(logic.Clear());
    EXPECT_EQ(base.toText, "Anna");
    boxes.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(logic.Clear());
    EXPECT_TRUE(base.toText.empty());
    EXPECT_FALSE(base.modified);
    boxes.asked.clear();
    EXPECT_TRUE(logic.Clear());  // nothing changed since: no question
    EXPECT_TRUE(boxes.asked.empty());

    EXPECT_EQ(logic.AskOnClose(), CloseChoice::Discard);  // empty: nothing to keep
    // The body is set without marking the window as modified: in a new message the text itself is
    // enough to bring up the question on closing.
    base.body = u"kept?";
    EXPECT_EQ(logic.AskOnClose(), CloseChoice::StayOpen);  // the scripted box answers Cancel
}

// --- a Lumi-card attached ------------------------------------------------------------------

// Published pages and link codes as the rich-page library gives them: each code
// names its recipient, and the batch record is kept as the engine hands it over.
class PublishedPages final : public IRichPageSeam {
public:
    bool CanAttach() const override { return true; }
    // For page 1700, sequence 4 and a number ending in 001 the code is p1700s4n001, so a test can
    // tell from the link whose it is and which send it belongs to. The number must have at least
    // three characters.
    std::string EncodeLinkCode(std::int32_t id, const std::string& number, int sequenceNo) override {
        return "p" + std::to_string(id) + "s" + std::to_string(sequenceNo) + "n" +
               number.substr(number.size() - 3);
    }
    // Knows the one page name the tests use; for another name it fails and leaves the output
    // argument unset.
    bool LoadSequenceNo(const std::string& name, int& sequenceNo) override {
        if (name != "Spring") return false;
        sequenceNo = sequence;
        return true;
    }
    // Moves on by one per call, so a later send of the same page gets different codes for the same
    // recipients.
    SequenceAdvance AdvanceSequenceNo(const std::string&) override {
        ++sequence;
        return SequenceAdvance::Advanced;
    }
    bool WritesBatchRecord() const override { return true; }
    // Keeps a copy for the test and also writes a real file, because the test checks that one
    // exists under the name derived from the queued row. The result is the state of the stream, so
    // a path that cannot be opened is reported as a failure.
    bool WriteBatchRecord(const std::string& path, const RichBatchRecord& r) override {
        records.push_back(r);
        std::ofstream out(path);
        out << r.attachment.richMessageId << ';' << r.messageId << ';' << r.batchText;
        return static_cast<bool>(out);
    }
    int sequence = 4;
    std::vector<RichBatchRecord> records;
};

// A line of a batch as the service reads it: the text is percent-encoded.
std::string PercentDecoded(const std::string& encoded) {
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // An escape needs two more characters, so a percent sign too near the end is copied as it
        // is. For %20 the two digits give 32, a blank, and the extra step of 2 lands on the last
        // digit before the loop moves on.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            text += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += encoded[i];
        }
    }
    return text;
}

TEST_F(ComposeExtMsgLogicTest, AMessageWithALumicardSendsEachContactALinkOfItsOwnAndListsThemInItsRecord) {
    PublishedPages pages;
    // The seam is a global pointer to a local object, so it is cleared again at the end of the
    // test.
    SetRichPageSeam(&pages);
    const std::uint32_t cleo = stores.AddContact("Cleo", "447700900003");
    ASSERT_NE(cleo, 0u);
    CComposeBase base = NewWindow("Cleo", "Team");
    CComposeExtMsgLogic logic(base, Services());
    // With the first flag true the function gives the placeholder that stands in the text while
    // composing; further down, with false, it gives the host that appears in the links sent.
    const std::u16string placeholder = Utf16FromUtf8(GetLinkHost(CurrentPersonalisationTokens(), true, true));
    ComposeExtForm form = Form(u"Spring menu\n\n" + placeholder);
    form.attachment = RichAttachment{true, 1700, "Spring"};
    ASSERT_TRUE(CComposeExtMsgLogic::TakesRowRoad(form));  // no token, but a page
    EXPECT_EQ(ComputeCounter(form, kComposeNew).sendCaption, "Send...");

    ASSERT_EQ(logic.BuildRows(form, chooser, false, false), RowBuildOutcome::Built) << LastShown();
    // Cleo by name and the two members of Team make three rows.
    ASSERT_EQ(logic.Rows()->Rows().size(), 3u);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    ASSERT_EQ(logic.SendPreviewed(form, false, false), RowSendOutcome::Queued) << LastShown();
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].attachedRichPageId, 1700);
    ASSERT_EQ(pages.records.size(), 1u);
    const RichBatchRecord& record = pages.records[0];
    EXPECT_TRUE(record.attachment.attached);
    EXPECT_EQ(record.attachment.richMessageId, 1700);
    // The record carries the number its codes were made with, 4; the page's counter has moved on
    // to 5 by the time the send is queued.
    EXPECT_EQ(record.sequenceNo, 4);
    EXPECT_EQ(record.rowCount, 3);
    for (const char* number : {"447700900001", "447700900002", "447700900003"})
        EXPECT_NE(record.batchText.find(number), std::string::npos) << record.batchText;
    EXPECT_TRUE(std::filesystem::exists(GetMessagesFolder(data) + "/" +
                                        MakeLumicardBatchFileName(queued[0].fileBaseName)));
    EXPECT_EQ(pages.sequence, 5);  // the page's next send has codes of its own

    RunSend();
    const auto sends = sim->RequestsTo(kSendBatch);
    ASSERT_EQ(sends.size(), 1u);
    const std::string& body = sends[0].body;
    const std::string host = GetLinkHost(CurrentPersonalisationTokens(), false, true);
    ASSERT_FALSE(host.empty());
    for (const char* tail : {"001", "002", "003"}) {
        const std::string line = std::string("\"447700900") + tail + "\",\"";
        const std::size_t at = body.find(line);
        ASSERT_NE(at, std::string::npos) << body;
        // Cuts the one batch line from its number to the line break and decodes it, so the checks
        // below cannot be met by another recipient's link. On a last line without a break the
        // length is so large that substr takes the rest.
        const std::string text = PercentDecoded(body.substr(at, body.find('\n', at) - at));
        EXPECT_NE(text.find("Spring menu\n\n https://" + host + "/"), std::string::npos) << text;
        EXPECT_NE(text.find(host), std::string::npos) << text;
        // The code must end in the digits of this very recipient, for example p1700s4n001 for the
        // first number.
        EXPECT_NE(text.find(std::string("p1700s4n") + tail), std::string::npos) << text;
        // An opening brace before the address would mean that the placeholder was left in the text
        // that is sent.
        EXPECT_EQ(text.find("{https"), std::string::npos) << text;
    }
    SetRichPageSeam(nullptr);
}

// A page whose one attachment is a PDF is questioned before it goes to more than
// one recipient; Cancel builds nothing.
TEST_F(ComposeExtMsgLogicTest, APdfPageIsQuestionedOnlyForMoreThanOneRecipient) {
    class PdfPageTools final : public IRichPageTools {
    public:
        bool Available() const override { return true; }
        std::optional<RichAttachment> RunEditor(const RichAttachment&, const std::u16string&, bool) override {
            return std::nullopt;
        }
        std::optional<RichAttachment> ChoosePage() override { return std::nullopt; }
        LumicardValidity Validate(std::int32_t) override { return LumicardValidity::Valid; }
        // Says yes for any page, so the number of recipients alone decides whether the question is
        // asked.
        bool IsSinglePdfPage(const RichAttachment&) override { return true; }
    } tools;
    PublishedPages pages;
    SetRichPageSeam(&pages);
    SetRichPageTools(&tools);
    ASSERT_NE(stores.AddContact("Cleo", "447700900003"), 0u);
    ComposeExtForm form = Form(u"Menu");
    form.attachment = RichAttachment{true, 1700, "Spring"};

    struct Case {
        const char* to;
        std::deque<BoxAnswer> answers;
        std::size_t asked;
        bool built;
    };
    // Recipients in the To line are separated by a semicolon. The first row scripts no answer and
    // expects no question at all.
    const Case cases[] = {
        {"Anna", {}, 0, true},                        // one recipient: no question
        {"Anna; Cleo", {BoxAnswer::Cancel}, 1, false},  // Cancel ends the preview
        {"Anna; Cleo", {BoxAnswer::Ok}, 1, true},
    };
    for (const Case& c : cases) {
        CComposeBase base = NewWindow(c.to);
        CComposeExtMsgLogic logic(base, Services());
        boxes.okCancelAsked.clear();
        boxes.okCancelAnswers = c.answers;
        // An outcome that is not Built covers the cancelled preview, so one comparison serves all
        // the rows.
        const auto outcome = logic.BuildRows(form, chooser, false, false);
        EXPECT_EQ(outcome == RowBuildOutcome::Built, c.built) << c.to << ": " << LastShown();
        ASSERT_EQ(boxes.okCancelAsked.size(), c.asked) << c.to;
        if (c.asked != 0) {
            EXPECT_EQ(boxes.okCancelAsked[0].rfind("PDF attachments might not be viewable on all phones", 0), 0u);
        }
    }
    SetRichPageTools(nullptr);
    SetRichPageSeam(nullptr);
}

TEST_F(ComposeExtMsgLogicTest, AnAttachedPageWithoutAnIdIsRefusedAndADraftKeepsItsPage) {
    PublishedPages pages;
    SetRichPageSeam(&pages);
    CComposeBase base = NewWindow("Anna");
    CComposeExtMsgLogic logic(base, Services());
    ComposeExtForm form = Form(u"Spring menu");
    // Marked as attached but with id 0 and no name: such a page is refused with a message before
    // any rows are built.
    form.attachment = RichAttachment{true, 0, ""};
    EXPECT_EQ(logic.BuildRows(form, chooser, false, false), std::nullopt);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(LastShown().rfind("No Lumi-card attached.", 0), 0u);
    // Cleared here and not at the end, because the second half has to run without rich pages on
    // offer.
    SetRichPageSeam(nullptr);

    // Where rich pages cannot be offered, a draft's page stays with it.
    CComposeBase draft = NewWindow();
    // The page id is set on the window's row while the form carries no attachment, so the saved
    // draft can have it from that row alone.
    draft.row.attachedRichPageId = 1700;
    CComposeExtMsgLogic saver(draft, Services());
    ASSERT_TRUE(saver.SaveDraft(Form(u"Kept")));
    COutboxRow stored;
    stored.messageId = draft.row.messageId;
    stored.recordPosition = draft.row.recordPosition;
    ASSERT_TRUE(Reload(stored));
    EXPECT_EQ(stored.draftFlag, 1);
    EXPECT_EQ(stored.attachedRichPageId, 1700);
}

}  // namespace
}  // namespace missivant
