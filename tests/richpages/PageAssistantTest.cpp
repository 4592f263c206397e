// The assistant's placeholder rule, buttons and its preview and finished builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/ImageFiles.h"
#include "richpages/PageAssistant.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Each of the six replaceable parts sits in an element named after its placeholder and holds
// sample content. The picture elements stand outside the paragraphs, so removing one leaves no
// empty tags behind.
constexpr char kTemplate[] =
    "<H1><UPPER_HEADING>Big Sale</UPPER_HEADING></H1><P><UPPER_SUBHEADING>Today only</UPPER_SUBHEADING></P>"
    "<UPPER_IMAGE><IMG src=\"main.jpg\"></UPPER_IMAGE>"
    "<H2><LOWER_HEADING>Fresh fruit</LOWER_HEADING></H2><P><LOWER_SUBHEADING>Picked "
    "daily</LOWER_SUBHEADING></P>"
    "<LOWER_IMAGE><IMG src=\"lower.jpg\"></LOWER_IMAGE>";

// Covers both ways of replacing: with the flag clear the element's tags stay and only the content
// changes, with it set the tags go too. Markup that does not form a proper element comes back
// unchanged.
TEST(ReplacePlaceholderElementTest, Table) {
    struct Case {
        std::string html;
        std::string replacement;
        // True replaces the tags along with the content, so "a<X>old</X>b" with "new" becomes
        // "anewb" and not "a<X>new</X>b".
        bool whole;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a<X>old</X>b", "new", false, "a<X>new</X>b"},
        {"a<X>old</X>b", "new", true, "anewb"},
        {"a<X>old</X>b", "", true, "ab"},
        {"<X></X>", "n", false, "<X>n</X>"},
        // Only the first element is filled.
        {"<X>1</X><X>2</X>", "n", true, "n<X>2</X>"},
        // No opening tag, no closing tag, or closing before opening: unchanged.
        {"a old</X>b", "n", true, "a old</X>b"},
        {"a<X>old b", "n", false, "a<X>old b"},
        {"</X>a<X>", "n", true, "</X>a<X>"},
        // The name must match exactly.
        {"<XY>old</XY>", "n", true, "<XY>old</XY>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacePlaceholderElement(c.html, "X", c.replacement, c.whole), c.expected) << c.html;
}

// A name without any path gets the folder in front, so "a.jpg" becomes "/c/a.jpg". An absolute
// path and a web address already say where the picture is and are left alone.
TEST(ResolveSamplePicturesTest, BareNamesGetTheFolder) {
    EXPECT_EQ(
        ResolveSamplePictures("<IMG src=\"a.jpg\"><IMG src=\"/x/b.jpg\"><IMG src=\"http://h/c.jpg\">", "/c"),
        "<IMG src=\"/c/a.jpg\"><IMG src=\"/x/b.jpg\"><IMG src=\"http://h/c.jpg\">");
    EXPECT_EQ(ResolveSamplePictures("no pictures", "/c"), "no pictures");
}

// The first page has the same button state as the plain rule above it. The second page enables the
// button that was off and changes the caption to "Finished".
TEST(AssistantButtonsTest, RuleAndPages) {
    EXPECT_EQ(AssistantButtonRule(false, true, false), (AssistantButtons{false, true, "Next"}));
    // "Just insert": Next reads Finished at once and stays enabled.
    EXPECT_EQ(AssistantButtonRule(false, false, true), (AssistantButtons{false, true, "Finished"}));
    EXPECT_EQ(AssistantPageButtons(0), (AssistantButtons{false, true, "Next"}));
    EXPECT_EQ(AssistantPageButtons(1), (AssistantButtons{true, true, "Finished"}));
    // The part constants index one table that joins the placeholder name in the template with the
    // edit control's ID, so reordering the parts would affect both.
    EXPECT_STREQ(AssistantPartOf(kLowerImage).placeholder, "LOWER_IMAGE");
    EXPECT_EQ(AssistantPartOf(kUpperImage).editId, 247);
}

// Answers sizes from a map and records the rescale calls without creating a file. The tests can
// therefore check which pictures were prepared, and at what size, but not the content of the
// result.
class FakeImages : public IImageFiles {
public:
    std::map<std::string, std::pair<int, int>> sizes;
    std::vector<std::string> rescales;
    bool GetSize(const std::string& path, int& w, int& h) override {
        // Looks up by file name alone, so the entries do not depend on the temporary folder. A
        // picture without an entry counts as unreadable.
        const auto it = sizes.find(std::filesystem::path(path).filename().string());
        if (it == sizes.end()) return false;
        w = it->second.first;
        h = it->second.second;
        return true;
    }
    bool Rescale(const std::string& s, const std::string& t, int w, int h) override {
        // One line per call, holding source, target and size. The number of lines tells how many
        // pictures were prepared.
        rescales.push_back(std::filesystem::path(s).filename().string() + " -> " +
                           std::filesystem::path(t).filename().string() + " " + std::to_string(w) + "x" +
                           std::to_string(h));
        return true;
    }
};

class AssistantBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetImageFiles(&images);
        folders.commonDataFolder = (dir.path() / "Common").string();
        folders.richMessagesFolder = (dir.path() / "RichMessages").string();
        // This number ends up in the names of prepared pictures, as in "image77_1.png".
        folders.openingSequenceId = 77;
        std::filesystem::create_directories(folders.richMessagesFolder);
        std::filesystem::create_directories(folders.commonDataFolder);
        // A template's "main.jpg" is looked for as "generic.qvrx.main.jpg" in the common folder,
        // so the samples are created under the longer names.
        for (const char* name :
             {"Common/generic.qvrx.main.jpg", "Common/generic.qvrx.lower.jpg", "wide.png", "small.jpg"})
            dir.Write(name, "picture");
        // The first picture is too large and has to be halved; the second already fits and must
        // keep its size.
        images.sizes = {{"wide.png", {636, 400}}, {"small.jpg", {200, 100}}};
    }
    // The hook holds a pointer to the images member, which is destroyed after this.
    void TearDown() override { SetImageFiles(nullptr); }

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    test::TempDir dir;
    FakeImages images;
    AssistantFolders folders;
    // The slots carry a prepared picture from one build to the next. A test that passes the same
    // pair again can therefore see whether work is repeated.
    AssistantImageSlot upper, lower;
};

// Shows the three outcomes for a part: typed text is escaped and fills the element, a cleared box
// empties it, and a checked box without text keeps the sample. A preview leaves the placeholder
// tags in place in all three.
TEST_F(AssistantBuildTest, PreviewFillsKeepsOrEmptiesEachPart) {
    AssistantInput in;
    in.text[kUpperHeading] = "Spring <Offer> & more";
    in.checked[kUpperSubheading] = false;
    in.text[kLowerHeading] = "";  // checked, empty: the template's sample stays
    // The file does not exist, so the preview falls back to the template's sample picture, with
    // its name resolved to the common folder.
    in.text[kUpperImage] = Path("missing.png");
    in.checked[kLowerImage] = false;
    const std::string page = BuildAssistantPreview(kTemplate, in, folders, upper, lower);
    EXPECT_NE(page.find("<UPPER_HEADING>Spring &lt;Offer&gt; &amp; more</UPPER_HEADING>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("<UPPER_SUBHEADING></UPPER_SUBHEADING>"), std::string::npos);
    EXPECT_NE(page.find("<LOWER_HEADING>Fresh fruit</LOWER_HEADING>"), std::string::npos);
    EXPECT_NE(page.find("<UPPER_IMAGE><IMG src=\"" + folders.commonDataFolder +
                        "/generic.qvrx.main.jpg\"></UPPER_IMAGE>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<LOWER_IMAGE></LOWER_IMAGE>"), std::string::npos);
    // The template itself is not changed by a preview: the next build starts again from it.
    in.text[kUpperHeading] = "Other";
    const std::string again = BuildAssistantPreview(kTemplate, in, folders, upper, lower);
    EXPECT_NE(again.find("<UPPER_HEADING>Other</UPPER_HEADING>"), std::string::npos);
}

// Fitting halves 636 x 400 to 318 x 200, while 200 x 100 is small enough and is not enlarged. The
// slots keep the fitted size and the prepared path.
TEST_F(AssistantBuildTest, PreviewFitsAndPreparesANewPictureOnce) {
    AssistantInput in;
    in.text[kUpperImage] = Path("wide.png");
    in.text[kLowerImage] = Path("small.jpg");
    std::string page = BuildAssistantPreview(kTemplate, in, folders, upper, lower);
    EXPECT_EQ(upper.properties.targetWidth, 318);
    EXPECT_EQ(upper.properties.targetHeight, 200);
    EXPECT_EQ(upper.properties.zoomPercent, 100);
    EXPECT_EQ(upper.properties.outputType, "png");
    EXPECT_EQ(lower.properties.targetWidth, 200);
    EXPECT_EQ(lower.properties.targetHeight, 100);
    // The name joins the opening sequence number, the slot number and the output type: 77, 1 and
    // png here, and 77, 2 and jpg for the lower picture.
    const std::string prepared = folders.richMessagesFolder + "/image77_1.png";
    EXPECT_EQ(upper.token.path, prepared);
    EXPECT_NE(page.find("<UPPER_IMAGE><IMG src=\"" + prepared + "\"></UPPER_IMAGE>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("image77_2.jpg"), std::string::npos);
    ASSERT_EQ(images.rescales.size(), 2u);
    EXPECT_EQ(images.rescales[0], "wide.png -> image77_1.png 318x200");
    // Typing elsewhere rebuilds the page but prepares no picture again.
    in.text[kUpperHeading] = "x";
    page = BuildAssistantPreview(kTemplate, in, folders, upper, lower);
    // Still two, because the second build received the same slots with the same pictures. Passing
    // fresh slots would not test this.
    EXPECT_EQ(images.rescales.size(), 2u);
    EXPECT_NE(page.find(prepared), std::string::npos);
}

// On the finished page a cleared part loses its whole element, where the preview only empties it.
// No picture may be handed to the callback for such a part.
TEST_F(AssistantBuildTest, FinishedWithEveryBoxClearedHasNoPlaceholder) {
    AssistantInput in;
    in.checked.fill(false);
    int added = 0;
    const std::string page = BuildAssistantFinished(
        kTemplate, 1, in, folders.commonDataFolder,
        [&](const std::string&, const CHtmlImageProperties&, std::string&) { return ++added, true; });
    EXPECT_EQ(added, 0);
    // Searches for the bare name, so a leftover opening or closing tag would both be found.
    for (int i = 0; i < kAssistantPartCount; ++i)
        EXPECT_EQ(page.find(AssistantPartOf(i).placeholder), std::string::npos) << page;
    // What remains is the markup around the parts. The two pictures leave nothing, as their
    // elements were not wrapped in anything else.
    EXPECT_EQ(page, "<H1></H1><P></P><H2></H2><P></P>");
}

// Step 0 inserts the template with its samples, so typed text is ignored. Both sample pictures go
// through the callback, upper first, and the page must use the paths that the callback returns.
TEST_F(AssistantBuildTest, FinishedJustInsertAddsBothSamples) {
    AssistantInput in;
    in.text[kUpperHeading] = "ignored on step 1";
    std::vector<std::string> paths;
    const std::string page = BuildAssistantFinished(
        kTemplate, 0, in, folders.commonDataFolder,
        [&](const std::string& path, const CHtmlImageProperties& p, std::string& copy) {
            // These are the properties offered for a sample. The zoom is 175 here, while the
            // editor's own defaults use 150, so the two sets must not be merged.
            EXPECT_EQ(p.targetWidth, 470);
            EXPECT_EQ(p.targetHeight, 480);
            EXPECT_EQ(p.zoomPercent, 175);
            EXPECT_TRUE(p.zoomOn);
            EXPECT_EQ(p.creationMark, 2);
            paths.push_back(path);
            // The callback's output parameter. The number in the path shows which call supplied
            // which picture on the page.
            copy = "/copies/" + std::to_string(paths.size()) + ".file";
            return true;
        });
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], folders.commonDataFolder + "/generic.qvrx.main.jpg");
    EXPECT_EQ(paths[1], folders.commonDataFolder + "/generic.qvrx.lower.jpg");
    // An untouched heading keeps its placeholder tags, but an inserted picture replaces its
    // element entirely, which is why the next check finds the image directly in front of the H2.
    EXPECT_NE(page.find("<UPPER_HEADING>Big Sale</UPPER_HEADING>"), std::string::npos);
    EXPECT_NE(page.find("<IMG src=\"/copies/1.file\"><H2>"), std::string::npos) << page;
    EXPECT_EQ(page.find("UPPER_IMAGE"), std::string::npos);
    EXPECT_EQ(page.find("LOWER_IMAGE"), std::string::npos);
}

// Covers two failures with the same outcome: the upper file is missing, and the lower one exists
// but the callback turns it down. In both cases the template's element has to survive whole.
TEST_F(AssistantBuildTest, FinishedKeepsTheTemplateWhereAPictureFails) {
    AssistantInput in;
    in.text[kUpperHeading] = "Sale";
    in.text[kUpperImage] = Path("missing.png");  // does not exist
    in.text[kLowerImage] = Path("small.jpg");    // the editor refuses it
    const std::string page = BuildAssistantFinished(
        kTemplate, 1, in, folders.commonDataFolder,
        [&](const std::string&, const CHtmlImageProperties&, std::string&) { return false; });
    // A filled heading loses its placeholder tags on the finished page, unlike in the preview.
    EXPECT_NE(page.find("<H1>Sale</H1>"), std::string::npos) << page;
    // Checked with empty text: the sample content stays with its element.
    EXPECT_NE(page.find("<LOWER_HEADING>Fresh fruit</LOWER_HEADING>"), std::string::npos);
    // The address is still the bare "main.jpg" from the template; the finished build does not
    // resolve it to the common folder here as the preview does.
    EXPECT_NE(page.find("<UPPER_IMAGE><IMG src=\"main.jpg\"></UPPER_IMAGE>"), std::string::npos);
    EXPECT_NE(page.find("<LOWER_IMAGE><IMG src=\"lower.jpg\"></LOWER_IMAGE>"), std::string::npos);
}

}  // namespace
}  // namespace missivant
