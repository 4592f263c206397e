/*
 * Checks how page HTML becomes a document with numbered tokens for its images and PDFs, and how
 * action links are read from and written to anchors. The fixture makes a folder of small files and
 * installs a fake image reader, so sizes come from a map and a rescale is just noted. Composer
 * tests set the source, compose, and then ask for the document, in that order. The link tests need
 * no fixture: they parse an anchor, compare the fields and often build the anchor again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ImageFiles.h"
#include "richpages/ActionLink.h"
#include "richpages/HtmlComposer.h"
#include "richpages/Lumicard.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::TempDir;

// Image sizes by file name; rescales recorded.
class FakeImages : public IImageFiles {
public:
    // Keyed by bare file name with its case, so "My Pics/Logo.PNG" is found under "Logo.PNG"
    // whatever its folder.
    std::map<std::string, std::pair<int, int>> sizes;
    std::vector<std::string> rescales;
    // An unlisted name fails and leaves w and h as they were; the file's bytes are not looked at.
    bool GetSize(const std::string& path, int& w, int& h) override {
        const auto it = sizes.find(std::filesystem::path(path).filename().string());
        if (it == sizes.end()) return false;
        w = it->second.first;
        h = it->second.second;
        return true;
    }
    // No target file is written. The request is kept as "source -> target WxH" and success is
    // reported, so tests check what was asked for.
    bool Rescale(const std::string& s, const std::string& t, int w, int h) override {
        rescales.push_back(s + " -> " + t + " " + std::to_string(w) + "x" + std::to_string(h));
        return true;
    }
};

class HtmlComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetImageFiles(&images);
        rich = (dir.path() / "RichMessages").string();
        std::filesystem::create_directories(rich + "/My Pics");
        // Ten bytes of plain digits are enough, because sizes come from the fake; the length
        // returns as fileSize 10 for the PDF.
        for (const char* name : {"A.png", "B.JPG", "Doc.pdf", "My Pics/Logo.PNG"})
            dir.Write(std::string("RichMessages/") + name, "0123456789");
        images.sizes = {{"A.png", {1000, 800}}, {"B.JPG", {300, 150}}, {"Logo.PNG", {64, 32}}};
    }
    // The installed pointer refers to a member of this fixture, so it is cleared before that
    // member is destroyed.
    void TearDown() override { SetImageFiles(nullptr); }

    TempDir dir;
    std::string rich;
    FakeImages images;
};

TEST_F(HtmlComposerTest, TokensAndDocument) {
    CHtmlComposer composer(rich);
    // The four tags take numbers 1 to 4 in source order. "missing.png" uses up number 2 without
    // getting a token, so later numbers show a gap. The text before the style block does not reach
    // the document.
    composer.SetSource(
        "junk<STYLE>p{color:red}</STYLE><P>Hi <IMG src=\"A.png\" width=470 height=376> "
        "<img src=\"missing.png\"> <img SRC=\"file://" +
        rich +
        "/B.JPG\"></P>"
        "<iframe src=\"Doc.pdf\"></iframe><p>end</p>");
    // One image cannot be found here and the result is 1; the sources in the next test have no
    // missing file and give 0.
    EXPECT_EQ(composer.Compose(), 1);
    EXPECT_EQ(composer.style, "<STYLE>p{color:red}</STYLE>");
    ASSERT_EQ(composer.Tokens().size(), 3u);
    EXPECT_EQ(composer.Tokens()[0].number, 1);
    EXPECT_EQ(composer.Tokens()[1].number, 3);
    EXPECT_EQ(composer.Tokens()[2].number, 4);
    EXPECT_EQ(composer.Tokens()[0].pixelWidth, 1000);
    // The type is lower-cased from ".JPG", while the path keeps its case.
    EXPECT_EQ(composer.Tokens()[1].type, "jpg");
    EXPECT_EQ(composer.Tokens()[2].GetTokenText(), "<pdf_token:4>");
    EXPECT_EQ(composer.Tokens()[2].fileSize, 10);
    // Set after Compose and still present in the result, so GetDocument puts the parts together
    // when it is called.
    composer.footer = "<rmmfooter>f</rmmfooter>";
    composer.sentByBlock = "<rmmsentby>s</rmmsentby>";
    // Found images get a standard set of attributes and keep their own width and height when they
    // had them. The missing image's tag stays as it was typed.
    EXPECT_EQ(
        composer.GetDocument(),
        "<rmm><rmmdoctype><!--rmmdoctype=htmlcontent--></rmmdoctype><rmmstyle><STYLE>p{color:red}</STYLE>"
        "</rmmstyle><rmmcontent><P>Hi <IMG border=0 hspace=0 alt=\"\" align=baseline src=<image_token:1> "
        "width=470 height=376> <img src=\"missing.png\"> <IMG border=0 hspace=0 alt=\"\" align=baseline "
        "src=<image_token:3>></P><iframe src=<pdf_token:4> width=\"100%\" height=\"100%\" scrolling=\"no\" "
        "class=\"restricted\"><p>end</p></rmmcontent><rmmfooter>f</rmmfooter><rmmsentby>s</rmmsentby></rmm>");
    CHtmlImageToken t;
    // The composer remembers the place of the walk: GetFirstToken starts it, and GetNextToken
    // returns false once the third token has been handed out.
    ASSERT_TRUE(composer.GetFirstToken(t));
    EXPECT_EQ(t.number, 1);
    ASSERT_TRUE(composer.GetNextToken(t));
    ASSERT_TRUE(composer.GetNextToken(t));
    EXPECT_FALSE(composer.GetNextToken(t));
}

TEST_F(HtmlComposerTest, FullScreenPdfAndUnclosedTags) {
    CHtmlComposer pdf(rich);
    // The doctype marker is matched whatever its case and written back in lower case. In this mode
    // the bare PDF token replaces the iframe, and empty parts such as style and footer leave no
    // element behind.
    pdf.SetSource("<!--RMMDOCTYPE=FullScreenPdf--><iframe src=\"Doc.pdf\"></iframe>");
    EXPECT_EQ(pdf.Compose(), 0);
    EXPECT_EQ(
        pdf.GetDocument(),
        "<rmm><rmmdoctype><!--rmmdoctype=fullscreenpdf--></rmmdoctype><rmmcontent><pdf_token:1></rmmcontent>"
        "</rmm>");

    CHtmlComposer open(rich);
    // An iframe without its closing tag is left as text. Taking it as a token could swallow
    // everything up to the end of the page, so the tail is checked too.
    open.SetSource("<p>a</p><img src=\"A.png\"><p>b</p><iframe src=\"Doc.pdf\"><p>tail kept</p>");
    EXPECT_EQ(open.Compose(), 0);
    EXPECT_NE(open.content.find("<p>tail kept</p>"), std::string::npos) << open.content;
    EXPECT_NE(open.content.find("<iframe src=\"Doc.pdf\">"), std::string::npos);
}

TEST_F(HtmlComposerTest, PathsFollowPosixRules) {
    struct Case {
        const char* src;
        std::string path;
    };
    // Percent codes are decoded, outer blanks trimmed and ".." folded by text alone: "sub" does
    // not exist, yet " sub/../A.png " resolves to A.png. Relative sources start at the page
    // folder; absolute ones ignore it.
    const Case cases[] = {
        {"My%20Pics/Logo.PNG", rich + "/My Pics/Logo.PNG"},
        {"file:///srv/Art/Sun.jpg", "/srv/Art/Sun.jpg"},
        {"/abs/Case.Jpg", "/abs/Case.Jpg"},
        {" sub/../A.png ", rich + "/A.png"},
        {"%7Bx%7D.gif", rich + "/{x}.gif"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveTokenPath(rich, c.src), c.path) << c.src;
    CHtmlImageToken logo(rich, 1, "<img src=\"My%20Pics/Logo.PNG\">");
    EXPECT_TRUE(logo.IsValid());
    EXPECT_EQ(logo.type, "png");
    CHtmlImageToken lower(rich, 2, "<img src=\"my%20pics/logo.png\">");
    EXPECT_FALSE(lower.IsValid()) << "case is kept";
    EXPECT_EQ(lower.GetTokenText(), "<error_invalid_token>");
    // A web image is valid but has no token text, and its markup comes back unchanged, so it stays
    // a link to the web.
    CHtmlImageToken web(rich, 3, "<img src=\"https://example.com/x.png\">");
    EXPECT_TRUE(web.IsValid());
    EXPECT_EQ(web.GetTokenText(), "");
    EXPECT_EQ(web.GetMarkup(), "<img src=\"https://example.com/x.png\">");
    EXPECT_TRUE(SameFilePath(rich + "/./A.png", rich + "/My Pics/../A.png"));
    EXPECT_FALSE(SameFilePath(rich + "/A.png", rich + "/a.png"));
}

TEST_F(HtmlComposerTest, PreparedSizes) {
    struct Case {
        int tagW, tagH, srcW, srcH, zoom;
        bool zoomOn;
        int scale, w, h;
    };
    // Zoom comes first and is cut to whole pixels, then the scale: 235 * 150% = 352.5, cut to 352,
    // times 2 = 704. Scaling first would give 705. A tag size of 0 starts from the source size,
    // and the result is capped there: 400 * 150% = 600 falls back to 400.
    const Case cases[] = {
        {470, 235, 2000, 1000, 150, true, 2, 1410, 704},
        {470, 235, 2000, 1000, 150, false, 2, 940, 470},
        {470, 235, 300, 150, 150, false, 2, 300, 150},
        {0, 0, 400, 200, 150, true, 1, 400, 200},  // never beyond the source
        {0, 0, 400, 200, 50, true, 1, 200, 100},
    };
    for (const Case& c : cases) {
        CHtmlImageToken token(
            rich, 7,
            "<img src=\"A.png\" width=" + std::to_string(c.tagW) + " height=" + std::to_string(c.tagH) + ">");
        CHtmlImageProperties props;
        // The limit comes from these properties, not from the file: A.png is 1000 wide in the
        // fake, yet the first case reaches 1410.
        props.sourceWidth = c.srcW;
        props.sourceHeight = c.srcH;
        props.zoomPercent = c.zoom;
        props.zoomOn = c.zoomOn;
        props.scaleFactor = c.scale;
        int w = 0, h = 0;
        ASSERT_TRUE(token.PreparedSize(props, w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    CHtmlImageToken token(rich, 7, "<img src=\"A.png\" width=470 height=376>");
    CHtmlImageProperties props;
    props.imagePath = rich + "/A.png";
    props.sourceWidth = 1000;
    props.sourceHeight = 800;
    // Asking for "bmp" still produces a ".jpg" file. Its name joins the sequence ID and the token
    // number, 114400 and 7, and the token's path then points to the new file.
    props.outputType = "bmp";
    props.sequenceID = 114400;
    ASSERT_TRUE(token.PrepareImageFile(props, rich));
    EXPECT_EQ(token.path, rich + "/image114400_7.jpg");
    EXPECT_EQ(images.rescales.back(), rich + "/A.png -> " + rich + "/image114400_7.jpg 470x376");
}

TEST_F(HtmlComposerTest, FitToWidth) {
    images.sizes["Wide.png"] = {940, 400};
    images.sizes["Odd.png"] = {1000, 800};
    dir.Write("RichMessages/Wide.png", "x");
    dir.Write("RichMessages/Odd.png", "x");
    int w = 0, h = 0;
    // Wider images shrink in proportion: 940 to 470 halves 400 to 200, and 1000 to 470 takes 800
    // to 376. B.JPG, at 300, is not enlarged.
    ASSERT_TRUE(FitImageToWidth(470, 480, w, h, rich + "/Wide.png"));
    EXPECT_EQ(w, 470);
    EXPECT_EQ(h, 200);
    ASSERT_TRUE(FitImageToWidth(470, 480, w, h, rich + "/B.JPG"));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 150);
    ASSERT_TRUE(FitImageToWidth(470, 480, w, h, rich + "/Odd.png"));
    EXPECT_EQ(w, 470);
    EXPECT_EQ(h, 376);
    w = h = 0;
    EXPECT_FALSE(FitImageToWidth(470, 480, w, h, rich + "/none.png"));
}

TEST(ActionLinkTest, ReadsTheWrittenForm) {
    CRMActionLink link;
    // The semicolon belongs to the value, so "ual;" is read with it; an "&" ends the value, and
    // "cp=" reads as empty.
    link.ParseAnchor(
        "<a href=\"rmaction.aspx?av=Yes%20please&af=ual;&rm=Thanks&rt=Continue&rr=self;&cp=&ss=\">Yes</a>");
    EXPECT_EQ(link.linkText, "Yes");
    EXPECT_EQ(link.av, "Yes please");
    EXPECT_EQ(link.af, "ual;");
    EXPECT_EQ(link.rm, "Thanks");
    EXPECT_EQ(link.rt, "Continue");
    EXPECT_EQ(link.rr, "self;");
    EXPECT_EQ(link.cp, "");
}

TEST(ActionLinkTest, RoundTripsKeepEveryValueWhole) {
    CRMActionLink link;
    link.linkText = "Order";
    // Holds the characters that would break a query string or the quoted attribute if they were
    // written raw: "&", "=", "%", "#", "+" and the quote.
    link.av = "Fish & Chips = 5% #1 +more \"now\"";
    link.af = "ual;confirm;";
    link.rm = "Thanks, see https://x.example/a?b=c";
    link.rt = "Continue";
    link.rr = "page;1234;";
    link.cp = "Sure?";
    const std::string anchor = link.BuildAnchor();
    // Semicolons stay unescaped in af and rr, where they separate the parts of a value.
    EXPECT_NE(anchor.find("af=ual;confirm;&"), std::string::npos) << anchor;
    EXPECT_NE(anchor.find("rr=page;1234;&"), std::string::npos) << anchor;
    CRMActionLink back;
    back.ParseAnchor(anchor);
    EXPECT_EQ(back.av, link.av);
    EXPECT_EQ(back.af, link.af);
    EXPECT_EQ(back.rm, link.rm);
    EXPECT_EQ(back.rr, link.rr);
    EXPECT_EQ(back.cp, link.cp);
    EXPECT_EQ(back.linkText, "Order");

    CRMActionLink empty;
    empty.linkText = "x";
    // An empty af is written as "na", so such a link does not read back with an empty af.
    EXPECT_NE(empty.BuildAnchor().find("&af=na&"), std::string::npos);

    // The editor's HTML writes "&" in attributes as "&amp;".
    CRMActionLink amp;
    // The "&amp;" must be undone before the query is split; otherwise the second key would be read
    // as "amp;af".
    amp.ParseAnchor("<A href=\"rmaction.aspx?av=No&amp;af=ual;&amp;rm=Bye\">No</A>");
    EXPECT_EQ(amp.av, "No");
    EXPECT_EQ(amp.af, "ual;");
    EXPECT_EQ(amp.rm, "Bye");
}

TEST(ActionLinkTest, WebAndMailLinks) {
    CRMActionLink web;
    // The scheme goes to af and the rest to av. Just the host is lower-cased, since path and query
    // may depend on case.
    web.ParseAnchor("<a href=\"https://WWW.Example.COM/Path/File.HTML?Q=A&amp;b=C\">Site</a>");
    EXPECT_EQ(web.af, "https:");
    EXPECT_EQ(web.av, "www.example.com/Path/File.HTML?Q=A&b=C");
    EXPECT_EQ(web.BuildAnchor(), "<a href=\"https://www.example.com/Path/File.HTML?Q=A&b=C\">Site</a>");
    CRMActionLink plain;
    plain.ParseAnchor("<a href=\"http://Example.com/X\">X</a>");
    EXPECT_EQ(plain.BuildAnchor(), "<a href=\"http://example.com/X\">X</a>");

    CRMActionLink mail;
    // For mail links av holds the address and rm the subject, which is decoded on reading and
    // encoded again on writing.
    mail.ParseAnchor("<a href=\"mailto:ann@example.com?subject=Hello%20there\">Mail</a>");
    EXPECT_EQ(mail.af, "mailto:");
    EXPECT_EQ(mail.av, "ann@example.com");
    EXPECT_EQ(mail.rm, "Hello there");
    EXPECT_EQ(mail.BuildAnchor(), "<a href=\"mailto:ann@example.com?subject=Hello%20there\">Mail</a>");

    CRMActionLink image;
    image.ParseAnchor("<a href=\"rmaction.aspx?av=1&af=ual;\"><IMG src=\"x.png\"></a>");
    // "[image]" stands in for the missing text; the anchor is rebuilt from imageTag, so the
    // placeholder does not end up in the page.
    EXPECT_EQ(image.linkText, "[image]");
    EXPECT_EQ(image.imageTag, "<IMG src=\"x.png\">");
    EXPECT_NE(image.BuildAnchor().find("\"><IMG src=\"x.png\"></a>"), std::string::npos);
}

}  // namespace
}  // namespace missivant
