// The Lumi-card attachment without the window: the placeholder on bodies of every
// shape, the host swap, the attach switch against long messages, and the
// validation outcomes at opening and from the menu with a fake rich-page library.
#include <gtest/gtest.h>

#include <deque>

#include "compose/RichAttachment.h"
#include "platform/UiServices.h"
#include "support/ScriptedBoxes.h"

namespace missivant {
namespace {

// The two hosts must agree with kLong and kShort below, which spell out the placeholders expected
// for them.
CPersonalisationTokens Tokens() {
    CPersonalisationTokens t;
    t.clickLinkHost = "lc.example.test";
    t.shortLinkHost = "l.ex.test";
    return t;
}

constexpr char16_t kLong[] = u"{https://lc.example.test/link}";
constexpr char16_t kShort[] = u"{https://l.ex.test/link}";

// Inserting sets the link off with two newlines unless the body already ends in a blank or a
// newline, and does nothing when the link is there. Removing takes out every copy of the link for
// the chosen host. The newlines before a link at the end go with it, but blanks around it stay,
// which leaves the double space in "Hello  and ".
TEST(RichAttachmentRulesTest, PlaceholderOnBodiesOfEveryShape) {
    const CPersonalisationTokens tokens = Tokens();
    const std::u16string p = kLong;
    struct Case {
        std::u16string body;
        bool insert;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", true, u"\n\n" + p},
        {u"A", true, u"A\n\n" + p},
        {u"Hello", true, u"Hello\n\n" + p},
        {u"Hello ", true, u"Hello " + p},
        {u"Hello\n", true, u"Hello\n" + p},
        {u"Hi " + p + u" there", true, u"Hi " + p + u" there"},  // already there
        {u"Hello\n\n" + p, false, u"Hello"},
        {u"Hello " + p + u" and " + p, false, u"Hello  and "},
        {u"Hello " + std::u16string(kShort), false,
         u"Hello " + std::u16string(kShort)},  // the other host stays
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateLinkPlaceholder(c.body, tokens, c.insert, true), c.expected);
    // The last argument chooses the host: true gives the click-link host, false the short one.
    EXPECT_EQ(UpdateLinkPlaceholder(u"Hi", tokens, true, false), u"Hi\n\n" + std::u16string(kShort));
    EXPECT_EQ(ValidityFromCode(2), LumicardValidity::Valid);
    EXPECT_EQ(ValidityFromCode(3), LumicardValidity::Expired);
    EXPECT_EQ(ValidityFromCode(5), LumicardValidity::NetworkFailure);
    EXPECT_EQ(ValidityFromCode(1), LumicardValidity::NotValidated);
}

// Gives fixed answers that permit attaching, so the outcomes in these tests depend on the tools,
// the answers and the body.
class FakeSeam final : public IRichPageSeam {
public:
    bool CanAttach() const override { return true; }
    std::string EncodeLinkCode(std::int32_t, const std::string&, int) override { return "c"; }
    bool LoadSequenceNo(const std::string&, int& n) override {
        n = 1;
        return true;
    }
    SequenceAdvance AdvanceSequenceNo(const std::string&) override { return SequenceAdvance::Advanced; }
    bool WritesBatchRecord() const override { return false; }
    bool WriteBatchRecord(const std::string&, const RichBatchRecord&) override { return true; }
};

// Plays the editor, the page picker and the validation service. It keeps what the editor was
// started with, so a test can check both the page and the text handed over.
class FakeTools final : public IRichPageTools {
public:
    bool Available() const override { return true; }
    std::optional<RichAttachment> RunEditor(const RichAttachment& a, const std::u16string& text,
                                            bool again) override {
        edited.push_back(a);
        republished.push_back(again);
        startText = text;
        // An unset publish acts as an editor closed without publishing. The value is not used up,
        // so later runs return it again.
        return publish;
    }
    std::optional<RichAttachment> ChoosePage() override { return chosen; }
    LumicardValidity Validate(std::int32_t) override {
        ++validations;
        return validity;
    }
    std::optional<RichAttachment> publish, chosen;
    LumicardValidity validity = LumicardValidity::Valid;
    std::vector<RichAttachment> edited;
    std::vector<bool> republished;
    std::u16string startText;
    int validations = 0;
};

// Installs the boxes, the seam and the tools globally for each test.
class RichAttachmentTest : public testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetRichPageSeam(&seam);
        SetRichPageTools(&tools);
    }
    void TearDown() override {
        // The globals point at members of this fixture and have to be cleared before those are
        // destroyed.
        SetRichPageTools(nullptr);
        SetRichPageSeam(nullptr);
        SetMessageBoxes(nullptr);
    }
    static RichAttachment Page(std::int32_t id, const char* name) { return RichAttachment{true, id, name}; }

    test::ScriptedBoxes boxes;
    FakeSeam seam;
    FakeTools tools;
    CRichAttachmentLogic logic{Tokens()};
};

TEST_F(RichAttachmentTest, WithoutTheLibraryNothingIsOfferedAndAStoredPageIsKept) {
    // The seam still says that a page can be attached, so this shows that the missing tools alone
    // are enough to withdraw the offer.
    SetRichPageTools(nullptr);
    EXPECT_FALSE(CRichAttachmentLogic::Offered());
    std::u16string body = u"Hello";
    EXPECT_FALSE(logic.OnAttach(true, false, body).ticked);
    EXPECT_FALSE(logic.OpenComposer(false, body));
    EXPECT_TRUE(boxes.shown.empty());
    logic.SetAttachment(Page(42, "Spring"));  // from a draft: kept untouched
    EXPECT_EQ(logic.Attachment().richMessageId, 42);
    EXPECT_EQ(body, u"Hello");
}

// The second argument of OnAttach says that long messages are on. The two features exclude each
// other, so the user is asked: No leaves both as they were, Yes ticks the card and turns long
// messages off.
TEST_F(RichAttachmentTest, AttachAgainstLongMessagesAndDetach) {
    std::u16string body = u"Hello";
    boxes.answers = {BoxAnswer::No};
    auto result = logic.OnAttach(true, true, body);
    EXPECT_FALSE(result.ticked);
    EXPECT_FALSE(result.longMessagesOff);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].rfind("You cannot attach a Lumi-card while the Long Message feature", 0), 0u);

    boxes.answers = {BoxAnswer::Yes};
    result = logic.OnAttach(true, true, body);
    EXPECT_TRUE(result.ticked);
    EXPECT_TRUE(result.longMessagesOff);
    // OnAttach does not start the editor itself; the flag tells the caller to go on with
    // OpenComposer.
    EXPECT_TRUE(result.opensEditor);
    // Converting: the editor starts from the text; the long text is cut after it.
    body = std::u16string(150, u'x');
    tools.publish = Page(7, "Card");
    ASSERT_TRUE(logic.OpenComposer(true, body));
    EXPECT_EQ(tools.startText, std::u16string(150, u'x'));
    // The editor received all 150 letters, while the body keeps 100 of them, the four characters
    // "... " and the 30-character link, 134 in all.
    EXPECT_EQ(body, std::u16string(100, u'x') + u"... " + kLong);
    EXPECT_EQ(logic.Attachment().richMessageId, 7);

    // The tagline switch swaps the host in place; detaching takes the link out.
    logic.OnTagline(false, body);
    EXPECT_EQ(body, std::u16string(100, u'x') + u"... " + kShort);
    logic.OnAttach(false, false, body);
    // Only the link goes. The text cut off at conversion does not come back, and the dots stay.
    EXPECT_EQ(body, std::u16string(100, u'x') + u"... ");
    EXPECT_FALSE(logic.Attachment().attached);
}

// A valid page keeps the window open. An expired one does so only when the user agrees and the
// editor publishes it anew; the two failures close the window with a warning.
TEST_F(RichAttachmentTest, ValidationOutcomesAtOpening) {
    struct Case {
        LumicardValidity validity;
        std::deque<BoxAnswer> answers;
        bool published;
        bool staysOpen;
        const char* caption;
    };
    const Case cases[] = {
        {LumicardValidity::Valid, {}, false, true, ""},
        {LumicardValidity::Expired, {BoxAnswer::Yes}, true, true, ""},  // re-published
        {LumicardValidity::Expired, {BoxAnswer::No}, false, false, ""},
        {LumicardValidity::NetworkFailure, {}, false, false, "Possible Internet Connection Problem"},
        {LumicardValidity::NotValidated, {}, false, false, "Lumi-card not validated"},  // other, or timed out
    };
    for (const Case& c : cases) {
        // A new object for each case, so that a page published again as 43 does not reach the next
        // one.
        CRichAttachmentLogic opened{Tokens()};
        opened.SetAttachment(Page(42, "Spring"));
        tools.validity = c.validity;
        tools.publish = c.published ? std::optional(Page(43, "Spring")) : std::nullopt;
        boxes.answers = c.answers;
        boxes.shown.clear();
        std::u16string body = u"Hi";
        EXPECT_EQ(opened.CheckAtOpening(body), c.staysOpen) << static_cast<int>(c.validity);
        if (c.published) {
            EXPECT_EQ(opened.Attachment().richMessageId, 43);
            // Calling back() on an empty vector is undefined, hence the fatal check first.
            ASSERT_FALSE(tools.republished.empty());
            EXPECT_TRUE(tools.republished.back());  // published again under a new id
            EXPECT_EQ(tools.edited.back().richMessageId, 42);
        }
        // A non-empty caption marks the cases that must end with a warning box.
        if (*c.caption != 0) {
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_EQ(boxes.shown.back().second, BoxIcon::Warning);
        }
    }
}

// From the menu a page that could not be validated is attached all the same, unlike at opening,
// where the same two results close the window. Only an expired page that the user declines to
// publish again is refused.
TEST_F(RichAttachmentTest, AChosenPageIsValidatedAndAttachedUnlessExpiredAndDeclined) {
    std::u16string body = u"Hi";
    EXPECT_FALSE(logic.SelectExisting(body));  // nothing chosen
    tools.chosen = Page(9, "Menu");
    for (const LumicardValidity v : {LumicardValidity::NotValidated, LumicardValidity::NetworkFailure}) {
        tools.validity = v;
        // Reset in each pass, because a body that already holds the link would be left unchanged
        // and prove nothing.
        body = u"Hi";
        EXPECT_TRUE(logic.SelectExisting(body));  // attached all the same
        EXPECT_EQ(body, u"Hi\n\n" + std::u16string(kLong));
    }
    // The first object already has page 9 attached, so a fresh one is needed to see that declining
    // attaches nothing.
    CRichAttachmentLogic other{Tokens()};
    tools.validity = LumicardValidity::Expired;
    boxes.answers = {BoxAnswer::No};
    body = u"Hi";
    EXPECT_FALSE(other.SelectExisting(body));
    EXPECT_FALSE(other.Attachment().attached);
    EXPECT_EQ(body, u"Hi");
}

}  // namespace
}  // namespace missivant
