// The rules of action links in the page editor and their dialogs: the decision
// over the selection, the ready-made answers, the selector's presets, the
// properties dialog's layouts and OK rule, the advanced dialog's flags, the page
// linker's link text, and anchors read back after each dialog wrote them.
#include <gtest/gtest.h>

#include <filesystem>

#include "richpages/LinkEditing.h"
#include "richpages/Lumicard.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Characters of a UTF-8 text.
std::size_t CharCount(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of "é" (C3 A9)
    // count as one character.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Reading into a fresh link means that a field the anchor does not carry comes back empty instead
// of keeping its old value.
CRMActionLink Reparsed(const CRMActionLink& link) {
    CRMActionLink back;
    back.ParseAnchor(link.BuildAnchor());
    return back;
}

// --- The decision over the selection ------------------------------------------------

struct PlanCase {
    // Shown on failure, and also read by the test: a name that begins with "styled" expects the
    // question to be asked once.
    const char* name;
    SelectionType type;
    bool haveSelection;
    const char* text;
    const char* html;
    // The reporting code offered for a new link; a link that already exists keeps the one in its
    // anchor.
    const char* code;
    // What the callback answers if the plan has to ask before going on; the default true plays no
    // part in cases that do not ask.
    bool hiddenAnswer;
    LumicardActionStep step;
    const char* linkText;
    const char* av;
    const char* af;
    // The picture's own tag, without the paragraph or anchor around it.
    const char* imageTag;
};

TEST(LinkEditingTest, ActionDecisionCoversEverySelectionCase) {
    // The code inside is percent-encoded, so av reads back as "Q1: Yes" although the case passes
    // an empty code.
    const char* choice =
        "<a href=\"rmaction.aspx?av=Q1%3A%20Yes&af=ual;&rm=&rt=Continue&rr=self;&cp=&ss=\">Yes</a>";
    const char* advanced = "<a href=\"rmaction.aspx?av=X&af=confirm;&rm=&rt=&rr=&cp=Sure%3F&ss=\">Go</a>";
    const char* page = "<a href=\"rmaction.aspx?av=4711&af=pagelink;\">Menu</a>";
    const char* mail = "<a href=\"mailto:ann@example.com?subject=Hi\">Mail</a>";
    const char* web = "<a href=\"https://example.com/x\">Site</a>";
    // The anchor sits inside a paragraph, so the plan must find the link within the selected HTML
    // and not just at its start.
    const char* imageLink =
        "<p><a href=\"rmaction.aspx?av=Q1%3Aimage&af=ual;&rm=&rt=Continue&rr=message;&cp=&ss=\">"
        "<img src=\"a.png\"></a></p>";
    // The kind of link decides the dialog: page links go to the page linker, "confirm;" alone to
    // the advanced dialog, and choice, mail and web links to the properties. New text is trimmed
    // and gets av ":Hello" even when the code is "Q1", whereas a new picture takes the code at
    // once, as "Q1:image".
    const PlanCase cases[] = {
        {"clicked picture", SelectionType::Control, false, "", "", "", true, LumicardActionStep::ImageAdvice,
         "", "", "", ""},
        {"no range", SelectionType::None, false, "", "", "", true, LumicardActionStep::Nothing, "", "", "",
         ""},
        {"plain word", SelectionType::Text, true, " Hello ", "Hello\r\n", "Q1", true,
         LumicardActionStep::Selector, "Hello", ":Hello", "ual;", ""},
        {"word in a tag", SelectionType::Text, true, "Hello", "<b>Hello</b>", "", true,
         LumicardActionStep::Selector, "Hello", ":Hello", "ual;", ""},
        {"caret", SelectionType::None, true, "", "", "", true, LumicardActionStep::Selector, "", "", "", ""},
        {"picture dragged", SelectionType::Text, true, "", "<img src=\"a.png\" width=\"10\">", "Q1", true,
         LumicardActionStep::LinkInfo, "", "Q1:image", "ual;", "<img src=\"a.png\" width=\"10\">"},
        {"picture in paragraph", SelectionType::Text, true, "", "<P><IMG src=\"b.png\"></P>", "", true,
         LumicardActionStep::LinkInfo, "", ":image", "ual;", "<IMG src=\"b.png\">"},
        {"linked picture", SelectionType::Text, true, "", imageLink, "", true, LumicardActionStep::LinkInfo,
         "[image]", "Q1:image", "ual;", "<img src=\"a.png\">"},
        {"choice link", SelectionType::Text, true, "Yes", choice, "", true, LumicardActionStep::LinkInfo,
         "Yes", "Q1: Yes", "ual;", ""},
        {"e-mail link", SelectionType::Text, true, "Mail", mail, "", true, LumicardActionStep::LinkInfo,
         "Mail", "ann@example.com", "mailto:", ""},
        {"web link", SelectionType::Text, true, "Site", web, "", true, LumicardActionStep::LinkInfo, "Site",
         "example.com/x", "https:", ""},
        {"page link", SelectionType::Text, true, "Menu", page, "", true, LumicardActionStep::PageLinker,
         "Menu", "4711", "pagelink;", ""},
        {"other action", SelectionType::Text, true, "Go", advanced, "", true, LumicardActionStep::Advanced,
         "Go", "X", "confirm;", ""},
        {"formatted text", SelectionType::Text, true, "Big offer", "<b>Big</b> offer", "", true,
         LumicardActionStep::FormattedLink, "<b>Big</b> offer", "", "", ""},
        {"styled paragraphs, go on", SelectionType::Text, true, "One Two",
         "<p style=\"color:red\">One</p><p>Two</p>", "", true, LumicardActionStep::Selector, "One Two",
         ":One Two", "ual;", ""},
        {"styled paragraphs, cancelled", SelectionType::Text, true, "One Two",
         "<p style=\"color:red\">One</p><p>Two</p>", "", false, LumicardActionStep::Nothing, "", "", "", ""},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the callback's calls, because asking the user needlessly or twice would be as
        // wrong as a bad step.
        int asked = 0;
        const LumicardActionPlan plan =
            PlanLumicardAction(c.type, c.haveSelection, c.text, c.html, c.code, [&] {
                ++asked;
                return c.hiddenAnswer;
            });
        EXPECT_EQ(plan.step, c.step);
        EXPECT_EQ(plan.link.linkText, c.linkText);
        EXPECT_EQ(plan.link.av, c.av);
        EXPECT_EQ(plan.link.af, c.af);
        EXPECT_EQ(plan.link.imageTag, c.imageTag);
        EXPECT_EQ(asked, std::string(c.name).rfind("styled", 0) == 0 ? 1 : 0);
        // The caret case also leads to the selector, but without text there is no link to fill
        // with defaults, so it is left out here.
        if (c.step == LumicardActionStep::Selector && *c.text != '\0') {
            EXPECT_EQ(plan.link.rt, "Continue");
            EXPECT_EQ(plan.link.rr, "message;");
            EXPECT_TRUE(plan.link.rm.empty());
        }
    }
    // The page id is taken from av, "4711". No callback is passed, which works because a page link
    // raises no question.
    EXPECT_EQ(PlanLumicardAction(SelectionType::Text, true, "Menu", page, "").pageId, 4711u);
}

TEST(LinkEditingTest, FormattedSelectionAnswersWithTheCodeAndPlainText) {
    // The link text keeps the markup, while av is built from the plain text after the code and ":
    // ", so that reports hold no tags.
    const CRMActionLink link = FormattedSelectionLink("Big offer", "<b>Big</b> offer", "Golf");
    EXPECT_EQ(link.linkText, "<b>Big</b> offer");
    EXPECT_EQ(link.av, "Golf: Big offer");
    EXPECT_EQ(link.rt, "Continue");
    EXPECT_EQ(link.rr, "message;");
    EXPECT_TRUE(link.af.empty() && link.rm.empty() && link.cp.empty());
    const CRMActionLink back = Reparsed(link);
    EXPECT_EQ(back.av, "Golf: Big offer");
    // The empty af checked above is written as "na" and so comes back as "na".
    EXPECT_EQ(back.af, "na");
    // At most 200 characters of the text, never half a character.
    std::string longText;
    // Gives 300 characters in 450 bytes. A limit counted in bytes would stop after 133 characters,
    // so expecting 200 proves that characters are counted.
    for (int i = 0; i < 150; ++i) longText += "\xC3\xA9x";
    const std::string av = FormattedSelectionLink(longText, "<i>x</i>", "C").av;
    // "C: " takes three bytes, so the text under test starts at offset 3.
    EXPECT_EQ(av.substr(0, 3), "C: ");
    EXPECT_EQ(CharCount(av.substr(3)), 200u);
}

// --- Ready-made answers ----------------------------------------------------------------

TEST(LinkEditingTest, CannedAnswersBuildTheirLinks) {
    // The code lands in a different place per answer: before the text for "Yes" and "No", after
    // "STOP:" for the opt-out, and nowhere for "Message Us". Answers with "confirm;" in af also
    // carry the question in cp.
    struct Case {
        int item;
        const char *text, *av, *af, *rm, *cp;
    } const cases[] = {
        {canned::kYes, "Yes", "Q1: Yes", "ual;", "Thank you for your feedback.", ""},
        {canned::kNo, "No", "Q1: No", "confirm;ual;", "Thank you for your feedback.", "Are you sure?"},
        {canned::kMessageUs, "Message Us", "message;", "mul;", "Thank you for your feedback.", ""},
        {canned::kOptOut, "Opt-Out", "STOP:Q1", "confirm;optout;multiselect;",
         "You have been opted-out and will not receive any more messages from us.", "Are you sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRMActionLink link;
        ASSERT_TRUE(CannedAnswerLink(c.item, "Q1", link));
        // Compared after a trip through the anchor, since the anchor is what the page stores.
        const CRMActionLink back = Reparsed(link);
        EXPECT_EQ(back.linkText, c.text);
        EXPECT_EQ(back.av, c.av);
        EXPECT_EQ(back.af, c.af);
        EXPECT_EQ(back.rm, c.rm);
        EXPECT_EQ(back.rt, "Continue");
        EXPECT_EQ(back.rr, "message;");
        EXPECT_EQ(back.cp, c.cp);
        EXPECT_TRUE(back.imageTag.empty());
    }
    CRMActionLink none;
    // These menu rows insert no ready-made answer, so the caller has to handle them when the
    // function returns false.
    for (int item : {canned::kTitle, canned::kPageLink, canned::kCancel})
        EXPECT_FALSE(CannedAnswerLink(item, "Q1", none));
    // The order counts as well as the number: index 0 is the title and index 3 the "No" with a
    // prompt.
    ASSERT_EQ(CannedAnswerMenu().size(), 10u);
    EXPECT_EQ(CannedAnswerMenu()[0].id, canned::kTitle);
    EXPECT_STREQ(CannedAnswerMenu()[3].label, "Insert 'No' with prompt option");
}

// --- Page links ---------------------------------------------------------------------------

TEST(LinkEditingTest, PageLinksAndPageIds) {
    // Unlike the other action links, a page link writes just av and af; the page id travels in av.
    EXPECT_EQ(PageLinkAnchor(4711, "Our menu"),
              "<a href=\"rmaction.aspx?av=4711&af=pagelink;\">Our menu</a>");
    CRMActionLink back;
    back.ParseAnchor(PageLinkAnchor(4711, "Our menu"));
    EXPECT_EQ(back.af, "pagelink;");
    EXPECT_EQ(LeadingPageId(back.av), 4711u);
    // Leading digits are read up to the first other character. Zero means no id, both when there
    // is no leading digit and when the number is too large to hold.
    EXPECT_EQ(LeadingPageId("12x"), 12u);
    EXPECT_EQ(LeadingPageId("x12"), 0u);
    EXPECT_EQ(LeadingPageId("99999999999"), 0u);

    test::TempDir dir;
    const std::string folder = dir.path().string();
    CLumicard page;
    // The id is stored in the page file itself, so the lookup by name has to open and read that
    // file.
    page.richMessageID = 5150;
    ASSERT_TRUE(page.SaveToFile(MakeLumicardPagePath(folder, "Spring Offer")));
    EXPECT_EQ(GetLumicardIDByName(folder, "Spring Offer"), 5150);
    EXPECT_EQ(GetLumicardIDByName(folder, "Missing"), 0);
    // The file stands exactly where the page "Broken" is looked for, but cannot be read as a page;
    // the answer is 0, as for a missing one.
    dir.Write(std::filesystem::path(MakeLumicardPagePath(folder, "Broken")).filename().string(),
              "not a page");
    EXPECT_EQ(GetLumicardIDByName(folder, "Broken"), 0);
}

// --- Selector ---------------------------------------------------------------------------------

TEST(LinkEditingTest, SelectorPresetsPerType) {
    // The same values that the selection plan gives for a plain selected word, so this is the link
    // the selector usually starts from.
    CRMActionLink selected;
    selected.linkText = "Hello";
    selected.av = ":Hello";
    selected.rt = "Continue";
    selected.rr = "message;";
    selected.af = "ual;";
    SelectorPresets presets;

    CRMActionLink link = selected;
    // Type 0 sets the labels and leaves the selected link as it is.
    ASSERT_TRUE(PrepareSelectorLink(0, link, presets));
    EXPECT_EQ(presets.label1Text, "Link Text");
    EXPECT_EQ(presets.label2Text, "Response Message");
    EXPECT_EQ(link.af, "ual;");
    EXPECT_EQ(link.av, ":Hello");

    CRMActionLink empty;
    // Type 1 is refused for an empty link, whereas types 2 to 5 accept one.
    EXPECT_FALSE(PrepareSelectorLink(1, empty, presets));

    link = CRMActionLink();
    // A message link needs no response, so rr, rt and rm stay empty, and av is the fixed
    // "message;".
    ASSERT_TRUE(PrepareSelectorLink(2, link, presets));
    EXPECT_EQ(link.linkText, "Message Us");
    EXPECT_EQ(link.af, "mul;");
    EXPECT_EQ(link.av, "message;");
    EXPECT_TRUE(link.rr.empty() && link.rt.empty() && link.rm.empty());

    // A new opt-out keeps what is typed; only empty fields get defaults.
    link = CRMActionLink();
    // Typed before the type is chosen, so a preset that overwrote rm would lose the user's words.
    link.rm = "Bye";
    ASSERT_TRUE(PrepareSelectorLink(3, link, presets));
    EXPECT_EQ(link.linkText, "Opt-Out");
    EXPECT_EQ(link.rm, "Bye");
    EXPECT_EQ(link.av, "STOP:");
    EXPECT_EQ(link.af, "optout;confirm;multiselect;");
    EXPECT_EQ(link.cp,
              "You have requested to Opt-Out from this distribution list. Are you sure you want to Opt-Out?");
    EXPECT_EQ(link.rt, "Continue");
    EXPECT_EQ(link.rr, "message;");

    link = selected;
    // Switching the selected word to mail keeps its text but clears av and the response fields: av
    // will hold the address, and ":Hello" would be taken for one.
    ASSERT_TRUE(PrepareSelectorLink(4, link, presets));
    EXPECT_EQ(link.linkText, "Hello");
    EXPECT_EQ(link.af, "mailto:");
    EXPECT_TRUE(link.av.empty() && link.rr.empty() && link.rt.empty() && link.rm.empty());
    link = CRMActionLink();
    // With no text to keep, the type supplies its own.
    ASSERT_TRUE(PrepareSelectorLink(4, link, presets));
    EXPECT_EQ(link.linkText, "E-Mail Us");

    link = selected;
    ASSERT_TRUE(PrepareSelectorLink(5, link, presets));
    // The address starts out empty, so the old answer ":Hello" cannot turn into a web address.
    EXPECT_EQ(link.af, "http:");
    EXPECT_TRUE(link.av.empty());
    EXPECT_FALSE(PrepareSelectorLink(6, link, presets));

    for (int type = 0; type < kSelectorLinkTypes; ++type) {
        // A help page name that has no embedded page behind it would give an empty text here.
        EXPECT_FALSE(EmbeddedLinkHelpPage(SelectorHelpPage(type)).empty()) << SelectorHelpPage(type);
    }
    EXPECT_STREQ(SelectorHelpPage(0), "user_action_link.htm");
    EXPECT_STREQ(SelectorTypeLabel(4), "E-Mail Link");
}

// --- Link properties ---------------------------------------------------------------------------

TEST(LinkEditingTest, LinkPropertiesLayoutPerKind) {
    // Knows page 77 alone and returns an empty name for other ids.
    auto names = [](std::int64_t id) { return id == 77 ? std::string("Menu Page") : std::string(); };
    // The flags in af pick the layout. The last row has an empty af and so shows the labels passed
    // by the caller, "L1" to "L3", and the advanced button.
    struct Case {
        const char* af;
        const char* caption;
        const char* label2;
        const char* label3;
        bool secondShown, thirdShown, advanced, label2Shown, label3Shown;
    } const cases[] = {
        {"mul;", "Internet Message Link", "", "", false, false, false, false, false},
        {"mailto:", "E-Mail Link", "E-Mail Address", "Subject", true, true, false, true, true},
        {"optout;confirm;", "Opt-Out Link", "Response Message", "Reporting Code", true, true, false, true,
         true},
        {"http:", "Custom Link", "Web Address (http://www.example.com)", "", true, false, false, true, false},
        {"", "", "L2", "L3", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.af);
        CRMActionLink link;
        link.linkText = "Go";
        link.af = c.af;
        link.av = "AV";
        link.rm = "RM";
        const LinkInfoView view = OpenLinkInfo(link, "L1", "L2", "L3", "third", names);
        EXPECT_EQ(view.caption, c.caption);
        EXPECT_EQ(view.label1, *c.af ? "Link Text:" : "L1");
        // The text of a hidden label does not matter, so it is compared just where the label is
        // shown.
        if (c.label2Shown) {
            EXPECT_EQ(view.label2, c.label2);
        }
        if (c.label3Shown) {
            EXPECT_EQ(view.label3, c.label3);
        }
        EXPECT_EQ(view.label2Shown, c.label2Shown);
        EXPECT_EQ(view.label3Shown, c.label3Shown);
        EXPECT_EQ(view.secondShown, c.secondShown);
        EXPECT_EQ(view.thirdShown, c.thirdShown);
        EXPECT_EQ(view.advancedShown, c.advanced);
        EXPECT_FALSE(view.comboShown);
        EXPECT_FALSE(view.browseEnabled);
        EXPECT_EQ(view.linkText, "Go");
    }
    CRMActionLink mail;
    mail.af = "mailto:";
    mail.av = "ann@example.com";
    mail.rm = "Hi";
    LinkInfoView view = OpenLinkInfo(mail, "", "", "", "", names);
    // For mail, the second edit is av, the address, and the third is rm, the subject.
    EXPECT_EQ(view.second, "ann@example.com");
    EXPECT_EQ(view.third, "Hi");
    CRMActionLink opt;
    opt.af = "optout;";
    opt.av = "STOP:";
    opt.rm = "Bye";
    view = OpenLinkInfo(opt, "", "", "", "", names);
    // An opt-out swaps the two: the second edit shows rm, the message, and the third av, the code.
    // Reading them back the mail way would exchange message and code.
    EXPECT_EQ(view.second, "Bye");
    EXPECT_EQ(view.third, "STOP:");

    // A choice link: the combo's row from rr, the page name of a page row, the address of a web row.
    CRMActionLink choice;
    choice.af = "ual;";
    // The id between the semicolons is kept in selectedPageId for writing back, and the third edit
    // shows the page's name, "Menu Page", in its place.
    choice.rr = "page;77;";
    view = OpenLinkInfo(choice, "", "", "", "", names);
    EXPECT_EQ(view.caption, "User Selection Link");
    EXPECT_EQ(view.label2, "After selection:");
    EXPECT_TRUE(view.comboShown);
    EXPECT_FALSE(view.secondShown);
    EXPECT_EQ(view.row, kAfterPage);
    EXPECT_EQ(view.third, "Menu Page");
    EXPECT_EQ(view.selectedPageId, 77);
    EXPECT_TRUE(view.browseShown && view.browseEnabled);
    EXPECT_EQ(view.label3, "Click the (...) button to select an existing Page");
    // The edit shows the address without "url;" in front and the semicolon at the end; accepting
    // the dialog adds both again.
    choice.rr = "url;shop.example.com/a;";
    view = OpenLinkInfo(choice, "", "", "", "", names);
    EXPECT_EQ(view.row, kAfterUrl);
    EXPECT_EQ(view.third, "shop.example.com/a");
    EXPECT_EQ(view.label3, "Web Address (http://www.example.com)");
    EXPECT_FALSE(view.browseShown);
    for (const char* rr : {"self;", "message;", ""}) {
        choice.rr = rr;
        view = OpenLinkInfo(choice, "", "", "", "", names);
        // Just "self;" begins with "s", so "message;" and an empty rr both expect the master row.
        EXPECT_EQ(view.row, *rr == 's' ? kAfterSelf : kAfterMaster);
        EXPECT_FALSE(view.thirdShown || view.label3Shown || view.browseShown);
    }
    // Changing the row by hand clears the third edit and shows a hint on what to type, not the
    // label used when an existing web link is opened.
    ApplyAfterRow(view, kAfterUrl);
    EXPECT_EQ(view.label3, "Type the internet address in the form 'http://www.example.com'");
    EXPECT_TRUE(view.thirdShown && view.third.empty());

    // A picture link shows "[image]" in a disabled edit.
    CRMActionLink picture;
    picture.af = "ual;";
    // linkText is left unset: the tag alone makes the view show "[image]" and lock the edit, so
    // that the placeholder cannot be edited as if it were text.
    picture.imageTag = "<img src=\"a.png\">";
    view = OpenLinkInfo(picture, "", "", "", "", names);
    EXPECT_EQ(view.linkText, "[image]");
    EXPECT_FALSE(view.linkTextEnabled);
    EXPECT_EQ(AfterRowText(kAfterUrl), "go to the specified Web Address (http://www.example.com)");
}

TEST(LinkEditingTest, LinkPropertiesOkPathsAndRoundTrips) {
    // Passes no page names, so a page link opened this way has no name to show, but its id is
    // still read.
    auto open = [](const CRMActionLink& link) { return OpenLinkInfo(link, "", "", "", "", {}); };

    // E-mail: address and subject; an empty subject stays empty.
    CRMActionLink mail;
    mail.af = "mailto:";
    LinkInfoView view = open(mail);
    view.linkText = "Write";
    view.second = "ann@example.com";
    // An empty string means that the link was written; any other result is the text to show to the
    // user.
    ASSERT_EQ(AcceptLinkInfo(view, mail), "");
    CRMActionLink back = Reparsed(mail);
    EXPECT_EQ(back.linkText, "Write");
    EXPECT_EQ(back.af, "mailto:");
    EXPECT_EQ(back.av, "ann@example.com");
    EXPECT_EQ(back.rm, "");

    // Opt-out: edit 1605 the message, edit 1606 the code.
    CRMActionLink opt;
    SelectorPresets presets;
    // Fills in the message that is checked below. The second edit is not touched, so the default
    // must pass through the view unchanged.
    PrepareSelectorLink(3, opt, presets);
    view = open(opt);
    view.third = "STOP: NEWS";
    ASSERT_EQ(AcceptLinkInfo(view, opt), "");
    back = Reparsed(opt);
    EXPECT_EQ(back.av, "STOP: NEWS");
    EXPECT_EQ(back.rm, "You have been opted-out and will not receive any more messages from us.");
    EXPECT_EQ(back.af, "optout;confirm;multiselect;");

    // Web link.
    CRMActionLink web;
    web.af = "http:";
    view = open(web);
    view.linkText = "Shop";
    // Typed without a scheme, since af supplies it. The host comes back in lower case and the path
    // as typed.
    view.second = "Shop.Example.com/Sale";
    ASSERT_EQ(AcceptLinkInfo(view, web), "");
    back = Reparsed(web);
    EXPECT_EQ(back.linkText, "Shop");
    EXPECT_EQ(back.av, "shop.example.com/Sale");

    // Message link: no second field needed.
    CRMActionLink message;
    // The preset text "Message Us" is enough to accept this dialog, as its second and third fields
    // are hidden.
    PrepareSelectorLink(2, message, presets);
    view = open(message);
    ASSERT_EQ(AcceptLinkInfo(view, message), "");
    EXPECT_EQ(Reparsed(message).af, "mul;");

    // Choice link: the rows write rr; an empty av becomes ":" + text.
    struct RowCase {
        // The row decides what goes into rr. A leftover page id of 77 is ignored for "self;", and
        // the page row writes the id and not the name "Menu", giving "page;0;" when no page was
        // picked.
        int row;
        std::int64_t page;
        const char* third;
        const char* rr;
    } const rows[] = {{kAfterSelf, 77, "", "self;"},
                      {kAfterPage, 77, "Menu", "page;77;"},
                      {kAfterPage, 0, "", "page;0;"},
                      {kAfterMaster, 0, "", "message;"},
                      {kAfterUrl, 0, "shop.example.com", "url;shop.example.com;"}};
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.rr);
        CRMActionLink choice;
        choice.af = "ual;";
        // Starts from a page target on purpose, so a row that failed to replace rr would be
        // noticed.
        choice.rr = "page;77;";
        view = open(choice);
        view.linkText = "Book";
        // Must come before the page id and third text are set, because changing the row can clear
        // the third edit.
        ApplyAfterRow(view, r.row);
        view.selectedPageId = r.page;
        view.third = r.third;
        ASSERT_EQ(AcceptLinkInfo(view, choice), "");
        back = Reparsed(choice);
        EXPECT_EQ(back.rr, r.rr);
        // The link had no av, so it becomes a colon followed by the text. An av that is already
        // set is not replaced.
        EXPECT_EQ(back.av, ":Book");
        EXPECT_EQ(back.linkText, "Book");
    }

    // Required fields: nothing is written.
    CRMActionLink untouched;
    // A recognisable old address shows whether a refused OK changed the link; the checks must run
    // before any field is written.
    untouched.af = "mailto:";
    untouched.av = "old@example.com";
    view = open(untouched);
    view.linkText = "Mail";
    view.second = "";
    EXPECT_EQ(AcceptLinkInfo(view, untouched), kRequiredFieldsText);
    EXPECT_EQ(untouched.av, "old@example.com");
    // Now the address is filled and the text is empty, so both fields are shown to be required on
    // their own.
    view.linkText = "";
    view.second = "x@example.com";
    EXPECT_EQ(AcceptLinkInfo(view, untouched), kRequiredFieldsText);
    CRMActionLink choice;
    choice.af = "ual;";
    view = open(choice);
    EXPECT_EQ(AcceptLinkInfo(view, choice), kRequiredFieldsText);

    // Advanced: the edited link comes back; a choice link's text is shown again.
    CRMActionLink edited;
    edited.af = "ual;";
    edited.linkText = "Sure";
    view = open(choice);
    // Copies the edited link over the open one and refreshes the view. The edited link has no av,
    // so the same rule as on OK gives ":Sure".
    AfterAdvanced(view, choice, edited);
    EXPECT_EQ(view.linkText, "Sure");
    EXPECT_EQ(choice.av, ":Sure");
}

// --- Advanced properties ---------------------------------------------------------------------------

TEST(LinkEditingTest, AdvancedFieldsKeepTheirFlagsInOrder) {
    CRMActionLink link;
    link.linkText = "Yes";
    link.av = "Q1: Yes";
    // The flags are deliberately not in the order in which they are written, so the fixed order of
    // the result can be seen.
    link.af = "optout;pagelink;ual;multiselect;";
    link.rt = "Continue";
    link.rr = "self;";
    link.rm = "Thanks";
    link.cp = "Sure?";
    ActionFields f = OpenActionFields(link);
    EXPECT_EQ(f.actionText, "Yes");
    EXPECT_EQ(f.reportingCode, "Q1: Yes");
    EXPECT_TRUE(f.multiple);
    EXPECT_FALSE(f.confirm);
    // With this set of flags the code edit and the check boxes are locked; the picture link below
    // has "confirm;" alone and leaves the boxes usable.
    EXPECT_FALSE(f.reportingCodeEnabled);
    EXPECT_FALSE(f.checksEnabled);
    EXPECT_TRUE(f.actionTextEnabled);
    f.confirm = true;
    f.responseMessage = "Thank you";
    AcceptActionFields(f, link);
    // The two boxes control "confirm;" and "multiselect;". The flags without a box, "ual;",
    // "pagelink;" and "optout;", must survive the dialog, or the link would change its kind.
    EXPECT_EQ(link.af, "confirm;multiselect;ual;pagelink;optout;");
    EXPECT_EQ(link.rm, "Thank you");
    const CRMActionLink back = Reparsed(link);
    EXPECT_EQ(back.af, "confirm;multiselect;ual;pagelink;optout;");
    EXPECT_EQ(back.cp, "Sure?");
    EXPECT_EQ(back.rr, "self;");

    CRMActionLink picture;
    // The placeholder text alone locks the edit here, as imageTag is not set.
    picture.linkText = "[image]";
    picture.af = "confirm;";
    f = OpenActionFields(picture);
    EXPECT_FALSE(f.actionTextEnabled);
    EXPECT_TRUE(f.confirm);
    EXPECT_TRUE(f.checksEnabled);
    f.confirm = false;
    AcceptActionFields(f, picture);
    // With its one flag cleared, af is empty rather than a lone semicolon.
    EXPECT_EQ(picture.af, "");
}

// --- Page linker ----------------------------------------------------------------------------------

TEST(LinkEditingTest, PageLinkerShortensPublishedNames) {
    const std::string stamp29 = "Lumi-card 2026-12-17 14-33-0";  // 28 characters
    ASSERT_EQ(stamp29.size(), 28u);
    // A name is shortened when " - " begins after 26 to 34 characters, which fits a stamp in front
    // of the title. At 25 or 35 the dash counts as part of the name. If nothing follows the
    // separator, the trimmed name is used whole, so the link text does not become empty.
    struct Case {
        std::string name;
        std::string text;
    } const cases[] = {
        {stamp29 + "X - Spring Offer", "Spring Offer"},                        // separator at 29
        {std::string(26, 'a') + " - Tail", "Tail"},                            // at 26
        {std::string(34, 'a') + " - Tail ", "Tail"},                           // at 34
        {std::string(25, 'a') + " - Tail", std::string(25, 'a') + " - Tail"},  // at 25
        {std::string(35, 'a') + " - Tail", std::string(35, 'a') + " - Tail"},  // at 35
        {std::string(29, 'a') + " -   ", std::string(29, 'a') + " -"},         // nothing follows
        {" Plain name ", "Plain name"},
        {std::string(14, 'a') + "\xC3\xA9\xC3\xA9" + std::string(12, 'b') + " - Caf\xC3\xA9",
         "Caf\xC3\xA9"},  // 28 characters before it in 30 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(LinkTextOfPageName(c.name), c.text) << c.name;

    std::string linkText, pageName;
    // An empty link text is filled from the page name and the result is false. The page name
    // itself is kept in full, stamp included, because it still has to identify the page.
    EXPECT_FALSE(PageLinkerPageChosen(linkText, pageName, stamp29 + "X - Spring Offer"));
    EXPECT_EQ(linkText, "Spring Offer");
    EXPECT_EQ(pageName, stamp29 + "X - Spring Offer");
    linkText = "Click Here";
    // Text that is already there is kept and the result is true, so choosing another page does not
    // overwrite the user's wording.
    EXPECT_TRUE(PageLinkerPageChosen(linkText, pageName, "Other"));
    EXPECT_EQ(linkText, "Click Here");
    EXPECT_EQ(pageName, "Other");

    // Both fields are required; an empty result means OK, as with the properties dialog.
    EXPECT_EQ(AcceptPageLinker("Other", "Click Here"), "");
    EXPECT_EQ(AcceptPageLinker("", "Click Here"), kPageLinkerRequiredText);
    EXPECT_EQ(AcceptPageLinker("Other", ""), kPageLinkerRequiredText);
}

}  // namespace
}  // namespace missivant
