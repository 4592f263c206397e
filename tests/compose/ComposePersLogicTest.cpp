// The personalised bulk compose window's decisions without the window: token list,
// live estimate and reply-link replacement as tables; then, on real stores and
// against the simulator, Preview and Send of each variant, the Send-enable rule and
// the template modes.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComposeProfile.h"
#include "compose/ComposePersLogic.h"
#include "compose/RecipientResolving.h"
#include "compose/ScheduleAndTemplates.h"
#include "gateway/SendThread.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferFixture.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// The path under which the simulator's recorded batch submissions are looked up.
constexpr char kSendBatch[] = "/eapi/submission/send_batch/1/1.0";
// 27 characters long, which matters for the length limits in the tests below.
constexpr char kAddress[] = "https://reply.example.test/";

CPersonalisationTokens Tokens() {
    CPersonalisationTokens t;
    // Only the first custom field has a name of its own, so the list test can recognise it as
    // {Club}.
    t.customNames = {u"Club", u"Custom 2", u"Custom 3", u"Custom 4", u"Custom 5"};
    t.signature = u"--Team";  // 6
    t.offerSignature = true;
    return t;
}

TEST(ComposePersRulesTest, TokenListPerVariant) {
    const CPersonalisationTokens tokens = Tokens();
    const auto standard = PersTokenList(tokens, PersVariant::Standard);
    // Entry 0 is the prompt, 1 to 5 are the contact fields from {Title} on, 6 to 10 the five
    // custom names and 11 the signature, which makes 12.
    ASSERT_EQ(standard.size(), 12u);
    EXPECT_EQ(standard.front(), u" <click to select>");
    EXPECT_EQ(standard[1], u"{Title}");
    EXPECT_EQ(standard[6], u"{Club}");
    EXPECT_EQ(standard.back(), u"{Signature}");
    for (const PersVariant v : {PersVariant::ReplyLink, PersVariant::ReplyLinkAuto}) {
        const auto list = PersTokenList(tokens, v);
        // The reply link is added after the signature, so the positions of the other entries stay
        // the same as in the standard list.
        ASSERT_EQ(list.size(), 13u);
        EXPECT_EQ(list.back(), u"{Internet Reply Link}");
    }
    EXPECT_EQ(PersVariantPolicy::For(PersVariant::ReplyLink).caption, "Personalized Bulk Send Message - VT");
    // The compact variant shows no list of rows, which matches its having no Preview in the window
    // test further down.
    EXPECT_FALSE(PersVariantPolicy::For(PersVariant::ReplyLinkAuto).rowList);
}

TEST(ComposePersRulesTest, EstimateTexts) {
    const CPersonalisationTokens tokens = Tokens();
    struct Case {
        PersVariant variant;
        std::u16string body;
        // Characters taken by a footer: 12 turns 160 into 148 in the standard window.
        int footer;
        const char* text;
    };
    // A token is estimated at three quarters of its field's size, rounded down, and makes the text
    // say "Estimated". "{a} {First Name}" costs 5 for {a} with its braces doubled, 1 for the blank
    // and 15 for the name: 160 - 21 = 139. With the Cyrillic letter the limit is 70, so 70 - 1 -
    // 15 = 54. {Signature} costs its own 11 characters plus 4. The written reply-link token costs
    // 21 plus 2 for its braces, leaving 137. The automatic window sets aside 27 for the link and
    // nothing for {First Name}, hence 133, and 0 after 133 letters.
    const Case cases[] = {
        {PersVariant::Standard, u"", 0, "160 characters available"},
        {PersVariant::Standard, u"", 12, "148 characters available"},
        // {Display Name} counts once: 50 * 0.75 = 37; the tokens' text is not counted,
        // nor their braces, which are never sent.
        {PersVariant::Standard, u"Hi {Display Name}{Display Name}", 0, "Estimated 120 characters available"},
        // 160 - 3 - 20 * 0.75: the blank before the token is sent and counted.
        {PersVariant::Standard, u"Hi {First Name}", 0, "Estimated 142 characters available"},
        {PersVariant::Standard, u"Hi {First Name}{First Name}", 0, "Estimated 142 characters available"},
        // An escape character costs one more, a brace outside a token too.
        {PersVariant::Standard, u"a[b", 0, "156 characters available"},
        {PersVariant::Standard, u"{a} {First Name}", 0, "Estimated 139 characters available"},
        {PersVariant::Standard, u"\u0416{First Name}", 0, "Unicode: Estimated 54 characters available"},
        // {Signature} stays in the length and adds its text's length (6 * 0.75 = 4).
        {PersVariant::Standard, u"{Signature}", 0, "Estimated 145 characters available"},
        {PersVariant::Standard, u"{Club}", 0, "Estimated 145 characters available"},
        // The reply-link window adds no footer; its token is counted as written.
        {PersVariant::ReplyLink, u"abc", 12, "157 characters available"},
        {PersVariant::ReplyLink, u"{Internet Reply Link}", 0, "137 characters available"},
        {PersVariant::ReplyLinkAuto, std::u16string(133, u'x'), 0, "Estimated 0 characters available"},
        {PersVariant::ReplyLinkAuto, u"{First Name}", 0, "Estimated 133 characters available"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimatePersCounter(c.body, tokens, c.variant, 160, c.footer).text, c.text)
            << Utf8FromUtf16(c.body);
}

TEST(ComposePersRulesTest, ReplyLinkReplacement) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // The link gets a blank on each side where the text has none, so that it does not run into the
    // neighbouring words. At the very start no blank goes in front, but at the very end one still
    // follows, as in "end L ".
    const Case cases[] = {
        {u"{Internet Reply Link} first", u"L first"},
        {u"a{Internet Reply Link}b", u"a L b"},
        {u"a {Internet Reply Link} b", u"a L b"},
        {u"end {Internet Reply Link}", u"end L "},
        {u"x{Internet Reply Link}y{Internet Reply Link}", u"x L y L "},  // the first one's blanks
        {u"no token", u"no token"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceReplyLink(c.text, u"L"), c.expected) << Utf8FromUtf16(c.text);
    // An empty link only removes the token: the blank already in the text stays and no further one
    // is added.
    EXPECT_EQ(ReplaceReplyLink(u"a {Internet Reply Link}", u""), u"a ");
}

// --- on the stores ------------------------------------------------------------------------

class NoChoice final : public IRecipientChooser {
public:
    // Answers as a user who picks no candidate, so an ambiguous recipient would stay unresolved;
    // the tests use names that need no choice.
    std::optional<RecipientCandidate> Choose(const std::string&, const std::vector<RecipientCandidate>&,
                                             bool) override {
        return std::nullopt;
    }
};

// Plays the template name dialog. The answer starts out empty, which is what a cancelled dialog
// returns; a test fills it in to act as a confirmed one.
class FixedName final : public ITemplateNameAsker {
public:
    std::optional<TemplateNameAnswer> answer;
    std::optional<TemplateNameAnswer> Ask(const std::string&, const std::string&) override { return answer; }
};

// Adds a Team group of two contacts, Anna and Ben, to the compose window profile. Both have a
// first name, so {First Name} gives a valid row for each until a test changes one.
class ComposePersLogicTest : public test::ComposeWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so without this
        // wrapper the lines below would run on a half-made profile.
        ASSERT_NO_FATAL_FAILURE(ComposeWindowTest::SetUp());
        GetSettingsFile().SetValue("ReplyLinkBaseAddress", kAddress);
        anna = stores.AddContact("Anna", "447700900001");
        ben = stores.AddContact("Ben", "447700900002");
        ASSERT_TRUE(stores.SetFirstName(anna, "Anna"));
        ASSERT_TRUE(stores.SetFirstName(ben, "Ben"));
        team = stores.AddGroup("Team", {anna, ben});
        ASSERT_NE(team, 0u);
    }
    void TearDown() override {
        // The address is emptied before the base class takes the profile down.
        GetSettingsFile().SetValue("ReplyLinkBaseAddress", "");
        ComposeWindowTest::TearDown();
    }
    // A new window once it is filled, addressed to the Team group.
    static CComposeBase TeamWindow() {
        CComposeBase base;
        // Set before the group is entered, so that the edit arrives at a window that counts as
        // filled.
        base.ready = true;
        base.OnGroupEdited("Team");
        return base;
    }
    static ComposePersForm Form(std::u16string body) {
        ComposePersForm form;
        form.body = std::move(body);
        return form;
    }
    // The wide entries of a queued message's batch file.
    std::vector<CBatchEntryW> BatchOf(const COutboxRow& row) {
        std::vector<CBatchEntryW> entries;
        CBatchFile file;
        // A file that does not open gives an empty list, so callers assert the size before they
        // index into it.
        if (!file.Open(GetMessagesFolder(data), MakeBatchFileName(row.fileBaseName), false)) return entries;
        CBatchEntryW entry;
        // The first read starts at the beginning and the later ones go on from there until one
        // fails; entry is reused, and push_back keeps a copy of each.
        for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry))
            entries.push_back(entry);
        file.Close();
        return entries;
    }

    NoChoice chooser;
    FixedName asker;
    // Ids given by the stores; SetUp treats a team id of 0 as a failed AddGroup.
    std::uint32_t anna = 0, ben = 0, team = 0;
};

TEST_F(ComposePersLogicTest, APersonalisedMessageGoesOutOneWideLinePerRowWithItsContactsText) {
    CComposeBase base = TeamWindow();
    CComposePersLogic logic(base, Services(), PersVariant::Standard);
    ComposePersForm form = Form(u"Hi {First Name}, see you");
    EXPECT_FALSE(logic.SendEnabled());
    // Send before a Preview does nothing.
    EXPECT_FALSE(logic.Send(form, chooser, asker).outcome.has_value());

    ASSERT_EQ(logic.Preview(form, chooser), RowBuildOutcome::Built);
    EXPECT_TRUE(logic.SendEnabled());
    EXPECT_EQ(logic.TotalsLine(), "2 Rows Displayed. (Total=2, valid=2, invalid=0)");
    // The longest row is "Hi Anna, see you" with 16 characters, so 160 - 16 = 144 remain. After
    // the build real texts are counted, no longer estimates.
    EXPECT_EQ(logic.CounterAfterBuild(), "Actual available characters (based on longest row): 144");
    logic.OnEdited();  // an edit needs a new Preview
    EXPECT_FALSE(logic.SendEnabled());
    // The edit above made the built rows stale, so Send would do nothing without this second
    // build.
    ASSERT_EQ(logic.Preview(form, chooser), RowBuildOutcome::Built);

    // Send asks for confirmation, and the scripted Yes lets it go on to queue the message.
    boxes.answers = {BoxAnswer::Yes};
    const auto sent = logic.Send(form, chooser, asker);
    ASSERT_EQ(sent.outcome, RowSendOutcome::Queued);
    EXPECT_TRUE(sent.closes);
    const auto queued = Queued();
    // Both recipients share a single outbox row; their separate texts are in its batch file.
    ASSERT_EQ(queued.size(), 1u);
    const auto entries = BatchOf(queued[0]);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, u"Hi Anna, see you");
    EXPECT_EQ(entries[1].text, u"Hi Ben, see you");

    // Queueing alone sends nothing: the request reaches the simulator only once the send has run.
    RunSend();
    ASSERT_EQ(sim->RequestsTo(kSendBatch).size(), 1u);
    const std::string body = sim->RequestsTo(kSendBatch)[0].body;
    // Each batch line holds the number and that contact's own text, both quoted, with the text
    // percent-encoded: a blank is %20 and a comma %2c.
    EXPECT_NE(body.find("\"447700900001\",\"Hi%20Anna%2c%20see%20you\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"447700900002\",\"Hi%20Ben%2c%20see%20you\""), std::string::npos) << body;
}

TEST_F(ComposePersLogicTest, AUnicodeRowMakesTheWholeBatchUnicode) {
    ASSERT_TRUE(stores.SetFirstName(ben, "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F"));  // "Женя"
    CComposeBase base = TeamWindow();
    CComposePersLogic logic(base, Services(), PersVariant::Standard);
    ComposePersForm form = Form(u"Hello {First Name}");
    ASSERT_EQ(logic.Preview(form, chooser), RowBuildOutcome::Built);
    EXPECT_TRUE(logic.Rows()->Counts().unicode);
    // "Hello " and a four-letter name make 10 characters in either row, and the Unicode limit is
    // 70, so 60 remain. Anna's row alone would not need Unicode, but the limit holds for the whole
    // batch.
    EXPECT_EQ(logic.CounterAfterBuild(), "Unicode: Actual available characters (based on longest row): 60");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(logic.Send(form, chooser, asker).outcome, RowSendOutcome::Queued);
    ASSERT_EQ(Queued().size(), 1u);
    // The flag found in the rows must pass into the outbox row, as the simulator's batch is
    // expected to be Unicode as well.
    EXPECT_EQ(Queued()[0].unicodeFlag, 1);
    RunSend();
    ASSERT_EQ(sim->Account().Batches().size(), 1u);
    EXPECT_TRUE(sim->Account().Batches()[0].unicode);
}

TEST_F(ComposePersLogicTest, ReplyLinkRowsCarryTheAddressUnlessTheReplyIsSwitchedOff) {
    CComposeBase base = TeamWindow();
    CComposePersLogic logic(base, Services(), PersVariant::ReplyLink);
    // No blank stands before the link token on purpose, so that the rows show whether one is put
    // in.
    ComposePersForm form = Form(u"Hi {First Name}, answer at{Internet Reply Link}");
    form.replyEnabled = false;  // no link: the token goes
    ASSERT_EQ(logic.Preview(form, chooser), RowBuildOutcome::Built);
    EXPECT_EQ(logic.Rows()->Rows()[0].text, u"Hi Anna, answer at");

    form.replyEnabled = true;
    // The rows were built without the link, so they must be built again after the switch changes.
    ASSERT_EQ(logic.Preview(form, chooser), RowBuildOutcome::Built);
    // A blank was put in between "at" and the address; the one that replacement leaves after a
    // link at the end is gone from the finished row.
    EXPECT_EQ(logic.Rows()->Rows()[0].text, u"Hi Anna, answer at https://reply.example.test/");
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_EQ(logic.Send(form, chooser, asker).outcome, RowSendOutcome::Queued);
    const auto entries = BatchOf(Queued().at(0));  // wide entries, as the send thread reads them
    ASSERT_EQ(entries.size(), 2u);
    for (const CBatchEntryW& e : entries)
        EXPECT_NE(e.text.find(u"https://reply.example.test/"), std::u16string::npos) << Utf8FromUtf16(e.text);
    RunSend();
    const std::string body = sim->RequestsTo(kSendBatch).at(0).body;
    // The address is percent-encoded like the rest of the text: the colon is %3a, a slash %2f and
    // a dot %2e.
    EXPECT_NE(body.find("Hi%20Ben%2c%20answer%20at%20https%3a%2f%2freply%2eexample%2etest%2f"),
              std::string::npos)
        << body;
}

TEST_F(ComposePersLogicTest, TheCompactReplyLinkWindowRefusesInvalidRowsAndSendsValidOnes) {
    // Without a first name Ben's row is invalid, and this one row is enough to hold back the whole
    // message, Anna's valid row included.
    ASSERT_TRUE(stores.SetFirstName(ben, ""));
    CComposeBase base = TeamWindow();
    CComposePersLogic logic(base, Services(), PersVariant::ReplyLinkAuto);
    EXPECT_TRUE(logic.SendEnabled());  // nothing disables Send here
    ComposePersForm form = Form(u"Hi {First Name}");
    EXPECT_FALSE(logic.Preview(form, chooser).has_value());  // no Preview in this window
    auto result = logic.Send(form, chooser, asker);
    EXPECT_FALSE(result.outcome.has_value());
    EXPECT_FALSE(result.closes);
    EXPECT_TRUE(Queued().empty());

    // Too long: the length message, nothing queued.
    ASSERT_TRUE(stores.SetFirstName(ben, "Ben"));
    // 150 letters, a blank and "Anna" come to 155 and would fit in 160; the 27 characters of the
    // link take the row over the limit.
    form.body = std::u16string(150, u'x') + u" {First Name}";
    // Emptied so that the last box shown can only come from the Send below.
    boxes.shown.clear();
    result = logic.Send(form, chooser, asker);
    EXPECT_FALSE(result.outcome.has_value());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first.rfind("This message is too long.\n\nThe limit is 160 characters", 0),
              0u)
        << boxes.shown.back().first;
    EXPECT_TRUE(Queued().empty());

    form.body = u"Hi {First Name}";
    boxes.answers = {BoxAnswer::Yes};
    result = logic.Send(form, chooser, asker);
    ASSERT_EQ(result.outcome, RowSendOutcome::Queued);
    EXPECT_TRUE(result.closes);
    const auto entries = BatchOf(Queued().at(0));
    ASSERT_EQ(entries.size(), 2u);
    // The body has no link token, yet the address is there: this variant adds it at the end, after
    // a blank.
    EXPECT_EQ(entries[0].text, u"Hi Anna https://reply.example.test/");
}

TEST_F(ComposePersLogicTest, TemplateModesSaveAndCloseOnlyWhenStored) {
    CComposeBase base;
    // In this mode Send stores the text as a template instead of queueing a message, so no
    // recipients are entered.
    base.mode = kComposeNewTemplate;
    base.ready = true;
    CComposePersLogic logic(base, Services(), PersVariant::Standard);
    EXPECT_TRUE(logic.SendEnabled());
    logic.OnEdited();
    // For a message the same OnEdited call switches Send off until the next Preview; a template
    // has no rows to go stale.
    EXPECT_TRUE(logic.SendEnabled());  // "&Save" stays enabled while editing
    ComposePersForm form;
    form.body = base.body = u"Dear {First Name}";
    // The name dialog cancelled: nothing stored, the window stays.
    auto result = logic.Send(form, chooser, asker);
    EXPECT_FALSE(result.closes);
    EXPECT_TRUE(ListTemplates(templates, true, true).empty());
    asker.answer = TemplateNameAnswer{"Dear", false, 0, 0};
    // The same form is sent again; only the dialog's answer has changed, so the cancelled attempt
    // left the window usable.
    result = logic.Send(form, chooser, asker);
    EXPECT_TRUE(result.closes);
    EXPECT_EQ(ListTemplates(templates, true, false).size(), 1u);  // a personalised template
    // Saving a template must put nothing in the outbox.
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace missivant
