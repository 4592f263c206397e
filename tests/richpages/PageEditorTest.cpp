// The editor's rules without a window: names, failure texts, preview placement,
// picture fitting, file routines and the style block.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "richpages/LumicardWorkers.h"
#include "richpages/PageEditor.h"
#include "richpages/PageStyle.h"
#include "richpages/RichPageEditor.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::IsGuidName;

namespace fs = std::filesystem;

// 2026-03-05 14:07:09 UTC (the tests run with TZ=UTC).
constexpr std::int64_t kStamp = 1772719629;

// The title comes from the first block of text, with a non-breaking space turned into a plain one.
// A body without text, or one whose title contains double quotes, gives an untitled name. The date
// uses dots in the time so that the name has no colons.
TEST(PageEditorNameTest, PublishedPageNames) {
    struct Case {
        const char* body;
        const char* name;
    };
    // Ten characters over the limit: the title is cut to 50.
    const std::string sixty(60, 'x');
    // The row with "a/b:c*d?e|f\g" shows the replacements: a slash becomes a hyphen, a colon a
    // dot, and the star, question mark, bar and backslash become underscores. Accented UTF-8
    // letters pass through unchanged.
    const Case cases[] = {
        {"<h1>Spring&nbsp;Offer</h1><p>more</p>", "Lumi-card 2026-03-05 14.07.09 - Spring Offer"},
        {"<p>Say \"hi\"</p>", "Untitled Lumi-card 2026-03-05 14.07.09"},
        {"", "Untitled Lumi-card 2026-03-05 14.07.09"},
        {"<p>a/b:c*d?e|f\\g</p>", "Lumi-card 2026-03-05 14.07.09 - a-b.c_d_e_f_g"},
        {"<p>Caf\xC3\xA9 \xC3\xA9t\xC3\xA9</p>",
         "Lumi-card 2026-03-05 14.07.09 - Caf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildPublishedPageName(c.body, kStamp), c.name) << c.body;
    EXPECT_EQ(BuildPublishedPageName("<p>" + sixty + "</p>", kStamp),
              "Lumi-card 2026-03-05 14.07.09 - " + std::string(50, 'x'));

    // Modes 2, 3 and 5 keep a page file; a template path or no path gets a new page name.
    const std::string page = "/r/Old.qvrx.rp5510";
    EXPECT_EQ(PublishedPagePath(2, page, "/r", "<p>x</p>", kStamp), page);
    EXPECT_EQ(PublishedPagePath(5, page, "/r", "<p>x</p>", kStamp), page);
    // The mode alone does not decide: the path ends in the template extension, so even mode 2
    // makes a new page and leaves the template alone.
    EXPECT_EQ(PublishedPagePath(2, "/r/T.qvrx.rmipm", "/r", "<p>x</p>", kStamp),
              "/r/Lumi-card 2026-03-05 14.07.09 - x.qvrx.rp5510");
    // Mode 1 makes a new page although an existing page path is given, and the empty body makes it
    // untitled.
    EXPECT_EQ(PublishedPagePath(1, page, "/r", "", kStamp),
              "/r/Untitled Lumi-card 2026-03-05 14.07.09.qvrx.rp5510");
    // After a publish, modes 1 and 5 continue as 2, and mode 2 moves on to 3. Mode 3 is final and
    // maps to itself.
    const std::pair<int, int> modes[] = {{1, 2}, {5, 2}, {2, 3}, {3, 3}};
    for (auto [in, out] : modes) EXPECT_EQ(ModeAfterPublish(in), out) << in;
}

TEST(PageEditorFailureTest, FailureTexts) {
    // 3072000 bytes are 3000 KB. Against the PDF limit of 2000 KB that is 1000 over, or 50 %. The
    // 64 passed as the message limit plays no part for a PDF.
    const PublishFailure pdf = DescribePublishFailure(kPublishTooLarge, true, 3072000, 64, 0);
    EXPECT_EQ(pdf.title, "Unable to publish this message");
    EXPECT_EQ(pdf.instruction, "PDF size too large.");
    EXPECT_EQ(pdf.content,
              "This message is 50.00 % over the limit.\n\nReduce the size of the message, then try to "
              "publish again.");
    EXPECT_EQ(pdf.details,
              "The size of the attached PDF file in this message cannot exceed 2,000kb. Your current "
              "PDF is 3,000kb.\n\nYou must reduce the size of the message.");
    EXPECT_TRUE(pdf.information);
    EXPECT_TRUE(pdf.detailsToggle);

    // 100 KB against a limit of 64 KB is 36 over, and 36 / 64 gives 56.25 %.
    const PublishFailure big = DescribePublishFailure(kPublishTooLarge, false, 100 * 1024, 64, 3);
    EXPECT_EQ(big.instruction, "Combined image size too large.");
    EXPECT_EQ(big.content.substr(0, 33), "This message is 56.25 % over the ");
    EXPECT_NE(big.details.find("cannot exceed 64kb. Your current message has 3 image(s) totalling 100kb."),
              std::string::npos);
    // With a size of 0 no percentage can be given, so the text merely says that the message is too
    // large.
    EXPECT_EQ(DescribePublishFailure(kPublishTooLarge, false, 0, 64, 1).content.substr(0, 45),
              "This message is larger than the maximum limit");

    struct Case {
        int result;
        bool pdf;
        const char* instruction;
        // Some failures are explained by their instruction alone and must leave the details empty;
        // others need them filled.
        bool hasDetails;
    };
    const Case cases[] = {
        {kPublishInvalidContent, false, "Invalid Content", false},
        {kPublishAuthenticationError, false, "Authentication Error", false},
        {kPublishNoRichMessageID, false, "No Lumi-card ID", false},
        {kPublishServiceUnavailable, false, "Service not available. Please try again.", true},
        {kPublishUploadFailed, true, "PDF upload failure.", true},
        {kPublishUploadFailed, false, "Image upload failure.", true},
        {kPublishPreparationFailed, false, "Image resize/copy failure.", true},
        {kPublishDocumentRefused, false, "Unspecified error", true},
        {0, false, "Unspecified error", true},
        {kRichWorkCancelled, false, "The message was not published.", false},
    };
    // A refused document and an unexpected 0 share the general text. The upload failure depends on
    // the PDF flag, which is why that code appears twice.
    for (const Case& c : cases) {
        const PublishFailure f = DescribePublishFailure(c.result, c.pdf, 0, 64, 0);
        EXPECT_EQ(f.instruction, c.instruction) << c.result;
        EXPECT_EQ(!f.details.empty(), c.hasDetails) << c.result;
        EXPECT_FALSE(f.information) << c.result;
    }
}

// The preview goes on the preferred side of its owner and switches to the other if there is no
// room. If neither side has room, it is held at the screen edge, and the owner moves aside when
// that is allowed and would help.
TEST(PageEditorPreviewTest, PlacementBesideTheOwnerInsideTheScreen) {
    struct Case {
        const char* name;
        // A side of 2 means right of the owner and 0 means left.
        int x, y, width, previewHeight, side;
        bool moveOwner;
        int left, top, height, sideAfter;
        bool ownerMoved;
        // Compared only for rows where the owner moves; the 0 in the others is a filler.
        int ownerLeft;
    };
    // Work area 1366 x 740 from (0, 28); preview 380 wide, 10 pixels from its owner, its
    // top 10 below the owner's; owners 400 high.
    const Case cases[] = {
        {"right side has room", 100, 100, 600, 600, 2, false, 710, 110, 600, 2, false, 0},
        {"left side has room", 700, 100, 600, 600, 0, false, 310, 110, 600, 0, false, 0},
        {"right full: the left", 800, 100, 500, 600, 2, false, 410, 110, 600, 0, false, 0},
        {"kept inside the bottom", 100, 300, 600, 600, 2, false, 710, 168, 600, 2, false, 0},
        {"kept inside the top", 100, 0, 600, 600, 2, false, 710, 28, 600, 2, false, 0},
        {"taller than the area", 100, 100, 600, 900, 2, false, 710, 28, 740, 2, false, 0},
        {"no room: the owner moves left", 303, 100, 760, 600, 2, true, 986, 110, 600, 2, true, 216},
        {"no room: the owner moves right", 303, 100, 760, 600, 0, true, 0, 110, 600, 0, true, 390},
        {"no room, owner kept: inside the screen", 303, 100, 760, 600, 2, false, 986, 110, 600, 2, false, 0},
        {"too wide for both: inside the screen", 100, 100, 1200, 600, 2, true, 0, 110, 600, 0, false, 0},
    };
    // The right edge is 1366 and the bottom 28 + 740 = 768. With the owner at 100 and 600 wide,
    // the preview starts at 100 + 600 + 10 = 710. A preview 600 high that would begin at 310 is
    // pulled up to 768 - 600 = 168.
    const PreviewRect area{0, 28, 1366, 740};
    for (const Case& c : cases) {
        // The call changes the side it is given, so it works on a copy and the result is compared
        // with sideAfter.
        int side = c.side;
        const PreviewPlace p = PlacePreviewBeside(PreviewRect{c.x, c.y, c.width, 400}, 380, c.previewHeight,
                                                  10, 10, area, c.moveOwner, side);
        EXPECT_EQ(p.preview.x, c.left) << c.name;
        EXPECT_EQ(p.preview.y, c.top) << c.name;
        EXPECT_EQ(p.preview.width, 380) << c.name;
        EXPECT_EQ(p.preview.height, c.height) << c.name;
        EXPECT_EQ(side, c.sideAfter) << c.name;
        // For the owner at 303, 760 wide, the right side would need 303 + 760 + 10 + 380 = 1453
        // pixels and the left starts below 0. The preview takes 1366 - 380 = 986 and the owner
        // moves to 986 - 10 - 760 = 216. An owner 1200 wide would not fit beside the preview at
        // all, so it stays.
        EXPECT_EQ(p.moveOwner, c.ownerMoved) << c.name;
        if (c.ownerMoved) {
            EXPECT_EQ(p.ownerLeft, c.ownerLeft) << c.name;
        }
        // Whatever the row expects, the preview must lie fully inside the work area.
        EXPECT_GE(p.preview.x, area.x) << c.name;
        EXPECT_LE(p.preview.Right(), area.Right()) << c.name;
        EXPECT_GE(p.preview.y, area.y) << c.name;
        EXPECT_LE(p.preview.Bottom(), area.Bottom()) << c.name;
    }
}

// One factor is used for both sides: 1000 x 800 is limited by its width, 470 / 1000 = 0.47, and
// 800 x 0.47 gives 376. For 300 x 960 the height decides, 480 / 960 = 0.5. False means that no
// fitting is needed, which includes a picture exactly as large as the box, or that a side is zero.
TEST(PageEditorPictureTest, FittingInSinglePrecision) {
    struct Case {
        int w, h;
        bool fits;
        int fw, fh;
    };
    const Case cases[] = {
        {1000, 800, true, 470, 376}, {400, 300, false, 0, 0}, {470, 480, false, 0, 0},
        {300, 960, true, 150, 480},  {0, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        int fw = 0, fh = 0;
        EXPECT_EQ(FitPictureSize(470, 480, c.w, c.h, fw, fh), c.fits) << c.w << "x" << c.h;
        // The fitted size has a meaning only when the function returned true.
        if (c.fits) {
            EXPECT_EQ(fw, c.fw) << c.w << "x" << c.h;
            EXPECT_EQ(fh, c.fh) << c.w << "x" << c.h;
        }
    }
    const CHtmlImageProperties p = DefaultPictureProperties();
    EXPECT_EQ(p.targetWidth, 470);
    EXPECT_EQ(p.targetHeight, 480);
    EXPECT_EQ(p.zoomPercent, 150);
    EXPECT_TRUE(p.zoomOn);
    EXPECT_EQ(p.creationMark, 2);
}

TEST(PageEditorFilesTest, NamesAddressesAndTextFiles) {
    std::string a, b;
    ASSERT_TRUE(MakeUniqueAttachmentName(a));
    ASSERT_TRUE(MakeUniqueAttachmentName(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsGuidName(a, ".file")) << a;
    // The extension is passed without its dot, and the function adds it.
    ASSERT_TRUE(MakeUniqueFileName(a, "pdf"));
    EXPECT_TRUE(IsGuidName(a, ".pdf")) << a;

    // Surrounding blanks and a localhost host are dropped, and percent codes are decoded to bytes,
    // so %25 becomes a percent sign and %C3%A9 one UTF-8 letter. A plain path comes back as it
    // was.
    const std::pair<const char*, const char*> urls[] = {
        {"file:///Home/Ann/My%20Pages/%7BAB12%7D.file", "/Home/Ann/My Pages/{AB12}.file"},
        {"  file://localhost/tmp/A%25B.png ", "/tmp/A%B.png"},
        {"/plain/Path.PNG", "/plain/Path.PNG"},
        {"file:///tmp/caf%C3%A9.png", "/tmp/caf\xC3\xA9.png"},
    };
    for (auto [url, path] : urls) EXPECT_EQ(FileUrlToPath(url), path) << url;

    test::TempDir dir;
    // Marks the output string so that the loop can tell whether a failed load left it alone.
    const std::string text = "keep";
    struct Case {
        std::size_t size;
        bool ok;
    };
    // The largest file accepted has 99999 bytes. One byte more is refused, and so is an empty
    // file.
    for (const Case c : {Case{99999, true}, Case{100000, false}, Case{0, false}}) {
        const std::string path = dir.Write("f" + std::to_string(c.size), std::string(c.size, 'a'));
        std::string out = text;
        EXPECT_EQ(LoadTextFile(path, out), c.ok) << c.size;
        EXPECT_EQ(out.size(), c.ok ? c.size : text.size());
    }
    std::string out;
    // The explicit length of 5 is needed to get the zero byte into the file. Loading ends the text
    // at that byte, so "cd" is lost although the call succeeds.
    ASSERT_TRUE(LoadTextFile(dir.Write("z", std::string("ab\0cd", 5)), out));
    EXPECT_EQ(out, "ab");
    EXPECT_FALSE(LoadTextFile(dir.path().string() + "/missing", out));

    // Copies never replace a file.
    const std::string src = dir.Write("src", "one");
    EXPECT_TRUE(CopyFileNoReplace(src, dir.path().string() + "/copy"));
    dir.Write("copy2", "two");
    EXPECT_FALSE(CopyFileNoReplace(src, dir.path().string() + "/copy2"));
    // The failed copy must not have touched the existing file either.
    EXPECT_EQ(test::ReadFile(dir.path() / "copy2"), "two");

    // The remembered sent-by text: at most 260 characters; empty deletes the file.
    const std::string rich = dir.path().string();
    // No text has been saved in this folder yet, so there is nothing to load.
    EXPECT_FALSE(LoadDefaultSentBy(rich, out));
    ASSERT_TRUE(SaveDefaultSentBy(rich, std::string(300, 's')));
    ASSERT_TRUE(LoadDefaultSentBy(rich, out));
    EXPECT_EQ(out, std::string(260, 's'));
    ASSERT_TRUE(SaveDefaultSentBy(rich, ""));
    EXPECT_FALSE(fs::exists(DefaultSentByPath(rich)));
}

TEST(PageEditorDocumentTest, DocumentsAndFooter) {
    const std::string doc = BuildEditorDocument("<style>b{}</style>", "<p>x</p>");
    EXPECT_NE(doc.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(doc.find("<style>b{}</style></head><body><p>x</p></body>"), std::string::npos);
    const std::string pdf = BuildPdfPageHtml("/r/{A}.pdf");
    // A PDF page is already a whole document and is returned as it is, without the style or
    // another body around it.
    EXPECT_EQ(BuildEditorDocument("<style></style>", pdf), pdf);
    EXPECT_TRUE(IsPdfPageHtml(pdf));
    // The marker's words alone do not make a PDF page; here they appear outside the markup that
    // BuildPdfPageHtml writes.
    EXPECT_FALSE(IsPdfPageHtml("rmmdoctype=fullscreenpdf"));
    // Reads back the path that the page was built from, so the writer and the reader of the iframe
    // must change together.
    EXPECT_EQ(PdfPathOfPage(pdf), "/r/{A}.pdf");
    EXPECT_NE(pdf.find("<iframe src=\"/r/{A}.pdf\" width=\"100%\" height=\"100%\" scrolling=\"no\""),
              std::string::npos);

    const std::string footer = BuildLumicardFooterHtml("Ann <&> Co", "user1");
    // Searching back from position 0 checks that the footer begins with this element, not merely
    // that it contains it.
    EXPECT_EQ(footer.rfind("<div class=\"footer\">", 0), 0u);
    EXPECT_NE(footer.find(">This message was sent by Ann &lt;&amp;&gt; Co</font>"), std::string::npos);
    EXPECT_NE(
        footer.find("<A href=\"about:rmaction.aspx?av=stop: UNSUBSCRIBE&af=confirm;optout;multiselect;"),
        std::string::npos);
    EXPECT_NE(footer.find("_powered_by_v01.01_"), std::string::npos);
    // Without a sender's name the footer shows the user name instead.
    EXPECT_NE(BuildLumicardFooterHtml("", "user1").find("sent by user1<"), std::string::npos);
}

TEST(PageEditorCommandsTest, CommandTableAndMenu) {
    const std::pair<int, const char*> commands[] = {
        {edit_cmd::kBold, "bold"},
        {edit_cmd::kItalic, "italic"},
        {edit_cmd::kUnderline, "underline"},
        {edit_cmd::kCentre, "justifyCenter"},
        {edit_cmd::kBulletList, "insertUnorderedList"},
        {edit_cmd::kUndo, "undo"},
    };
    for (auto [id, name] : commands) {
        ASSERT_NE(FindEditCommand(id), nullptr) << id;
        EXPECT_STREQ(FindEditCommand(id)->documentCommand, name);
    }
    // The page style has no matching document command, so the lookup gives null and callers must
    // handle it before reading the command's name.
    EXPECT_EQ(FindEditCommand(edit_cmd::kPageStyle), nullptr);
    EXPECT_FALSE(EditCommandModifies(edit_cmd::kCopy));
    EXPECT_TRUE(EditCommandModifies(edit_cmd::kPaste));
    std::vector<int> ids;
    for (const EditMenuItem& item : EditorContextMenu()) ids.push_back(item.id);
    // The order of the entries is checked too, including where the zero entries fall between the
    // commands.
    EXPECT_EQ(ids, (std::vector<int>{57643, 0, 57635, 57634, 57637, 0, 57642}));
    EXPECT_EQ(PdfToolbar().back().id, edit_cmd::kAttachPdf);
    // Adding or removing a toolbar entry means changing this count as well.
    EXPECT_EQ(PageToolbar().size(), 27u);
}

// The controls a style block sets, in one line: the text and background colours,
// the family and size entries chosen (-1: none), padding on or off with its edit,
// then the alignment boxes (L, C, R) and the emphasis boxes (B, I, U), '-' for a
// box left clear.
std::string Controls(const PageStyleForm& f) {
    // Two digits per channel keep small values readable: 26, 43, 60 gives "#1a2b3c".
    const auto hex = [](const StyleColour& c) {
        char text[32];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
        return std::string(text);
    };
    const auto box = [](bool on, char letter) { return on ? letter : '-'; };
    return "text " + hex(f.text) + " on " + hex(f.background) + ", family " + std::to_string(f.familyIndex) +
           ", size " + std::to_string(f.sizeIndex) + ", padding " + (f.paddingEnabled ? "on" : "off") + " '" +
           f.padding + "', align " + box(f.alignLeft, 'L') + box(f.alignCentre, 'C') +
           box(f.alignRight, 'R') + ", " + box(f.bold, 'B') + box(f.italic, 'I') + box(f.underline, 'U');
}

// Unknown or malformed values fall back: a five-digit or non-hex colour reads as black, and a
// family or size that is not in the lists gives -1. A family must match an entry, so "courier" is
// not found while "courier new" is. Padding of 0 turns the box off, but a missing padding key
// leaves it on with an empty edit. Two alignments in one block set both boxes.
TEST(PageStyleTest, ReadingTheBlock) {
    const std::pair<const char*, const char*> cases[] = {
        {"<style><!--body{background: #ffffff; padding:5px;}--></style>",
         "text #000000 on #ffffff, family -1, size -1, padding on '5', align ---, ---"},
        {"<style><!--body{ font-family: Arial, Helvetica, sans-serif; text-decoration: underline; "
         "font-style: italic; font-weight: bold; font-size:14pt; color: #1a2b3c; background: #0000ff;  "
         "text-align: center; text-align: right; padding: 0;}--></style>",
         "text #1a2b3c on #0000ff, family 3, size 3, padding off '', align -CR, BIU"},
        {"<style>body{color: #12345; background: #zz0000; font-family: Wingdings; font-size:7pt;}</style>",
         "text #000000 on #000000, family -1, size -1, padding on '', align ---, ---"},
        {"<style>body{font-family: courier;text-align: left;}</style>",
         "text #000000 on #000000, family -1, size -1, padding on '', align L--, ---"},
        {"<style>body{font-family: \"courier new\";}</style>",
         "text #000000 on #000000, family 11, size -1, padding on '', align ---, ---"},
    };
    for (auto [style, controls] : cases) EXPECT_EQ(Controls(ReadStyleBlock(style)), controls) << style;
}

TEST(PageStyleTest, WritingTheBlock) {
    // The default style read and written again. The run of blanks after the family is where the
    // underline, italic and bold settings would stand.
    EXPECT_EQ(WriteStyleBlock(ReadStyleBlock(std::string(kLumicardDefaultStyle))),
              "<style><!--body{ font-family: Verdana, Geneva, sans-serif;    font-size:10pt; color: #000000; "
              "background: #ffffff;  text-align: left; padding: 5px;}--></style>");
    PageStyleForm f =
        ReadStyleBlock("<style>body{color: #1a2b3c; text-align: center; text-align: right;}</style>");
    // Five characters are the longest size written as given; the six tried further down fall back
    // to 10pt. The family of 101 characters is too long and falls back to Verdana.
    f.size = "12345";
    f.family = std::string(101, 'f');
    f.bold = f.italic = f.underline = true;
    f.paddingEnabled = true;  // no padding key: an empty edit writes 0
    const std::string written = WriteStyleBlock(f);
    // Both the centre and the right box are set in the form, but one alignment is written, and
    // centre wins.
    EXPECT_EQ(written,
              "<style><!--body{ font-family: Verdana, Geneva, sans-serif; text-decoration: underline; "
              "font-style: italic; font-weight: bold; font-size:12345; color: #1a2b3c; background: #000000;  "
              "text-align: center; padding: 0px;}--></style>");
    f.size = "123456";
    // Padding that is switched off is written as a plain 0 without a unit, which the reader turns
    // back into a cleared box.
    f.paddingEnabled = false;
    const std::string second = WriteStyleBlock(f);
    EXPECT_NE(second.find("font-size:10pt;"), std::string::npos);
    EXPECT_NE(second.find(" padding: 0;}"), std::string::npos);
    // What the manager writes reads back the same.
    const PageStyleForm back = ReadStyleBlock(written);
    EXPECT_EQ(back.text, (StyleColour{0x1a, 0x2b, 0x3c}));
    EXPECT_TRUE(back.alignCentre);
    EXPECT_FALSE(back.alignRight);
    // The index belongs to Verdana, which replaced the overlong family in the first write.
    EXPECT_EQ(back.familyIndex, 10);
    EXPECT_NE(BuildStyleSample(written).find("Hello World!"), std::string::npos);
}

// With no opener installed, an edit request must fail without side effects: ok is false and the
// mode comes back as it was sent, so a caller can carry on with its own value.
TEST(RichPageEditorOpenerTest, NullOpenerEditsNothing) {
    EXPECT_FALSE(RichPageEditor().IsAvailable());
    RichPageEditRequest request;
    request.mode = 2;
    const RichPageEditResult result = RichPageEditor().Edit(request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.mode, 2);
}

}  // namespace
}  // namespace missivant
