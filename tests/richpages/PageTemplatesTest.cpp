// Page templates without a window: list rows, name cleaning, the options rule and
// the preview places, loading a sample or a user template, saving and the
// overwrite question, and the shared-picture test before a template is deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/ImageFiles.h"
#include "richpages/LumicardStore.h"
#include "richpages/PageTemplates.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Looks sizes up by bare file name, so the folder part of a path plays no role. The match is
// case-sensitive, and a picture that is on disk but not in the map still counts as unreadable.
class SizedImages : public IImageFiles {
public:
    std::map<std::string, std::pair<int, int>> sizes;
    bool GetSize(const std::string& path, int& w, int& h) override {
        const auto it = sizes.find(fs::path(path).filename().string());
        if (it == sizes.end()) return false;
        w = it->second.first;
        h = it->second.second;
        return true;
    }
    // Reports success without writing a file, so a test built on this fake cannot look for a
    // scaled picture on disk.
    bool Rescale(const std::string&, const std::string&, int, int) override { return true; }
};

class PageTemplatesTest : public ::testing::Test {
protected:
    // The image reader is set for the whole program, not per test, so it has to be in place before
    // a test loads a template. Both folders are made up front because saving into a missing folder
    // fails, as the overwrite test shows.
    void SetUp() override {
        SetImageFiles(&images);
        rich = (dir.path() / "Profile" / "RichMessages").string();
        common = (dir.path() / "Common Data" / "RT").string();
        fs::create_directories(rich);
        fs::create_directories(common + "/Offer Pics");
        dir.Write("Common Data/RT/Offer Pics/Banner.PNG", "png-bytes");
        dir.Write("Common Data/RT/Logo.gif", "gif-bytes");
        images.sizes = {{"Banner.PNG", {600, 200}}, {"Logo.gif", {64, 48}}};
    }
    // Runs before the fixture's members are destroyed, so the program never keeps a pointer to a
    // fake that is gone.
    void TearDown() override { SetImageFiles(nullptr); }

    TempDir dir;
    SizedImages images;
    std::string rich, common;
};

TEST_F(PageTemplatesTest, ListRowsAreIndentedNamesOfOneExtension) {
    dir.Write("Common Data/RT/Summer Sale.qvrx.rm5513", "<p>x</p>");
    dir.Write("Common Data/RT/Autumn.qvrx.rm5513", "<p>y</p>");
    dir.Write("Common Data/RT/notes.txt", "z");
    dir.Write("Common Data/RT/.qvrx.rm5513", "no name");
    // Four files give two rows: notes.txt has another extension, and the last file has nothing in
    // front of its extension. Autumn was written second yet comes first, so the rows are sorted by
    // name. The leading space belongs to the row text, so code that needs the plain name has to
    // strip it.
    const auto rows = ListPageFiles(common, kLumicardTemplateHtmlExt, kSampleTemplateItem);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, " Autumn");
    EXPECT_EQ(rows[1].text, " Summer Sale");
    EXPECT_EQ(rows[1].data, kSampleTemplateItem);
    // A folder that does not exist yields an empty list instead of an exception.
    EXPECT_TRUE(ListPageFiles(rich + "/missing", kLumicardTemplateExt, kUserTemplateItem).empty());
}

// The two cleaners differ in more than the replacement character. Renaming turns both the slash
// and the colon of a/b:c into underscores, while template cleaning replaces the slash with a tilde
// and leaves the colon alone. Each bad character is replaced by exactly one other, so the length
// stays the same until the limit is reached.
TEST(PageTemplateNames, RenameAndTemplateCleaning) {
    struct Case {
        std::string in, renamed, templated;
    } cases[] = {
        {"Plain name", "Plain name", "Plain name"},
        {"a/b:c", "a_b_c", "a~b:c"},
        {"q?\"<>|*\\", "q_______", "q~~~~~~~"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanRenamedPageName(c.in), c.renamed) << c.in;
        EXPECT_EQ(CleanTemplateName(c.in), c.templated) << c.in;
    }
    // Two bad characters and 118 letters make 120; the cut to 100 leaves two underscores and 98
    // letters.
    const std::string longName = "/:" + std::string(118, 'x');
    const std::string cut = CleanRenamedPageName(longName);
    EXPECT_EQ(cut, "__" + std::string(98, 'x'));
    // 100 characters, not bytes: a two-byte letter is never cut in half.
    std::string accented;
    // 101 two-byte letters take 202 bytes. Cutting to 100 letters leaves 200 bytes, where a cut at
    // 100 bytes would have kept only 50 letters.
    for (int i = 0; i < 101; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(CleanRenamedPageName(accented).size(), 200u);

    // Folder, extension and outer spaces are dropped, while the space inside the name stays. A
    // bare name passes through unchanged.
    EXPECT_EQ(ProposedTemplateName("/home/u/RichMessages/ My Offer .qvrx.rmipm"), "My Offer");
    EXPECT_EQ(ProposedTemplateName("Weekly"), "Weekly");
    EXPECT_EQ(ProposedTemplateName(""), "");
}

TEST_F(PageTemplatesTest, SampleNamesAreRefusedByExistence) {
    dir.Write("Common Data/RT/Summer Sale.qvrx.rm5513", "<p>x</p>");
    // The sample's HTML file on disk is what makes the name taken, so one more character is enough
    // to be accepted. With an empty sample folder there is nothing to collide with, and the same
    // name passes.
    EXPECT_EQ(CheckTemplateName("Summer Sale", common), TemplateNameVerdict::Sample);
    EXPECT_EQ(CheckTemplateName("Summer Sale2", common), TemplateNameVerdict::Ok);
    EXPECT_EQ(CheckTemplateName("", common), TemplateNameVerdict::Empty);
    EXPECT_EQ(CheckTemplateName("Summer Sale", ""), TemplateNameVerdict::Ok);
}

TEST(NewPageOptions, RuleTable) {
    struct Row {
        int choice;
        bool previewCheck, description, list;
        const char* title;
        const char* ok;
    } rows[] = {
        {1, false, true, false, "Blank Message", "OK"},
        {2, false, true, false, "Lumi-card Assistant", "OK"},
        {3, true, false, true, "", "OK"},
        {4, false, true, false, "Attach a PDF Document", "Browse..."},
    };
    for (const Row& r : rows) {
        const NewPageOptionView v = NewPageOptionRule(r.choice);
        EXPECT_EQ(v.choice, r.choice);
        EXPECT_EQ(v.showPreviewCheck, r.previewCheck) << r.choice;
        EXPECT_EQ(v.showDescription, r.description) << r.choice;
        EXPECT_EQ(v.showList, r.list) << r.choice;
        EXPECT_EQ(v.listEnabled, r.choice == 3);
        EXPECT_EQ(v.title, r.title);
        EXPECT_EQ(v.okText, r.ok);
    }
    EXPECT_EQ(NewPageOptionRule(1).text,
              "Creates a new blank message. Ready for you to create that all important Lumi-card.");
    // A choice of 0 has no row in the table and falls back to 1, so the choice in the result can
    // differ from the one passed in.
    EXPECT_EQ(NewPageOptionRule(0).choice, 1);
    EXPECT_EQ(NewPageOptionTitleMarkup(NewPageOptionRule(2)),
              "<span face='Tahoma' weight='bold'>Lumi-card Assistant</span>");
    NewPageOptionView odd;
    odd.text = "a < b & c";
    // The text is placed inside markup, so a raw less-than sign or ampersand has to be escaped or
    // it would be read as part of the markup.
    EXPECT_EQ(NewPageOptionTextMarkup(odd), "<span face='Tahoma'>a &lt; b &amp; c</span>");
}

TEST(NewPageOptions, PreviewPlaces) {
    // Beside the dialog means right + 50 and top - 130: 500 and 200 give 550 and 70. Otherwise the
    // base point is 1920 * 2 / 3 = 1280 and 1100 / 4 = 275, which the same offsets turn into 1330
    // and 145. The last row sits exactly on all four limits (-50, -50, 1820 + 100, 1000 + 100) and
    // still counts as on screen, even though its y becomes -180.
    struct Row {
        int left, top, right, bottom;
        int x, y;
    } rows[] = {
        {100, 200, 500, 600, 550, 70},     // on screen: beside the dialog
        {-51, 200, 500, 600, 1330, 145},   // off the left: from 2/3 across, 1/4 down
        {100, 200, 1821, 600, 1330, 145},  // right + 100 beyond the width
        {100, -51, 500, 600, 1330, 145},   // above the top
        {100, 200, 500, 1001, 1330, 145},  // bottom + 100 beyond the height
        {-50, -50, 1820, 1000, 1870, -180},
    };
    for (const Row& r : rows) {
        const ScreenPoint p = PlaceOptionsPreview(r.left, r.top, r.right, r.bottom, 1920, 1100);
        EXPECT_EQ(p.x, r.x) << r.left << "," << r.top;
        EXPECT_EQ(p.y, r.y) << r.left << "," << r.top;
    }
    // The list preview uses other offsets, 10 to the right and 140 up, and takes no screen size.
    const ScreenPoint beside = PlacePageListPreview(700, 300);
    EXPECT_EQ(beside.x, 710);
    EXPECT_EQ(beside.y, 160);
}

TEST_F(PageTemplatesTest, SampleRebuildsOnePictureRecordPerImage) {
    // Four pictures, two records: the web address is left as it is, and gone.png is neither on
    // disk nor in the size map. The %20 has to be decoded before the Offer Pics folder can be
    // found.
    dir.Write("Common Data/RT/Summer Sale.qvrx.rm5513",
              "<style>body{color:#123}</style><p>Hello</p><img src=\"Offer%20Pics/Banner.PNG\" width=300>"
              "<img src=\"Logo.gif\"><img src=\"https://example.invalid/x.png\"><img src=\"gone.png\">");
    CLumicard page;
    // Two blank records are put in beforehand, the same number the load produces. The count alone
    // would therefore not show that old records were replaced; the path checks below do.
    page.images.resize(2);
    page.sentByText = "Kept";
    const TemplateLoad load = LoadTemplateIntoPage(common, "Summer Sale.qvrx.rm5513", page);
    EXPECT_TRUE(load.Ok());
    EXPECT_FALSE(load.archiveLoaded);
    EXPECT_FALSE(load.propertiesFailed);
    EXPECT_FALSE(load.pdfPage);
    ASSERT_EQ(page.images.size(), 2u);
    const CHtmlImageProperties& banner = page.images[0];
    EXPECT_EQ(banner.imagePath, common + "/Offer Pics/Banner.PNG");
    EXPECT_EQ(banner.outputType, "png");
    EXPECT_EQ(banner.targetWidth, 470);
    EXPECT_EQ(banner.targetHeight, 480);
    EXPECT_EQ(banner.zoomPercent, 150);
    EXPECT_TRUE(banner.zoomOn);
    EXPECT_EQ(banner.creationMark, 2);
    // The tag says width=300, but these four fields hold the 600 by 200 of the picture file
    // itself.
    EXPECT_EQ(banner.insertedWidth, 600);
    EXPECT_EQ(banner.sourceWidth, 600);
    EXPECT_EQ(banner.insertedHeight, 200);
    EXPECT_EQ(banner.sourceHeight, 200);
    EXPECT_EQ(page.images[1].imagePath, common + "/Logo.gif");
    EXPECT_NE(page.pageHtml.find("src=\"" + common + "/Offer Pics/Banner.PNG\""), std::string::npos);
    EXPECT_NE(page.pageHtml.find("src=\"" + common + "/Logo.gif\""), std::string::npos);
    EXPECT_NE(page.pageHtml.find("https://example.invalid/x.png"), std::string::npos);
    // Neither of these two texts may be left in the HTML once the real paths are in place.
    EXPECT_EQ(page.pageHtml.find("image_token"), std::string::npos);
    EXPECT_EQ(page.pageHtml.find("<rmm>"), std::string::npos);
    EXPECT_EQ(page.styleBlock, "<style>body{color:#123}</style>");
    // A sample brings only HTML, so page fields it knows nothing about keep their former values.
    EXPECT_EQ(page.sentByText, "Kept");
}

TEST_F(PageTemplatesTest, UserTemplateArchiveWinsAndDamagedArchiveFallsBack) {
    CLumicard saved;
    saved.pageHtml = "<p>From archive</p>";
    saved.sentByText = "Shop";
    saved.images.resize(1);
    saved.images[0].imagePath = rich + "/pic.png";
    const std::string path = SaveTemplatePage(rich, "Weekly", saved);
    ASSERT_EQ(path, rich + "/Weekly.qvrx.rmipm");
    // The HTML file beside the archive carries different text and the PDF mark, so the checks can
    // tell which source each result came from.
    dir.Write("Profile/RichMessages/Weekly.qvrx.rm5513", "<!--rmmdoctype=fullscreenpdf--><p>old</p>");

    CLumicard page;
    TemplateLoad load = LoadTemplateIntoPage(rich, "Weekly", page);
    EXPECT_TRUE(load.archiveLoaded);
    EXPECT_TRUE(load.pdfPage);  // the HTML only decides the toolbar
    EXPECT_EQ(load.archivePath, path);
    EXPECT_EQ(page.pageHtml, "<p>From archive</p>");
    EXPECT_EQ(page.sentByText, "Shop");
    ASSERT_EQ(page.images.size(), 1u);

    // Ruins the archive while its HTML neighbour stays. The load then still succeeds from the
    // HTML, flags the lost properties and leaves sentByText untouched, so Ok() alone does not tell
    // the caller that everything was read.
    dir.Write("Profile/RichMessages/Weekly.qvrx.rmipm", "\x05\x00");
    CLumicard other;
    other.sentByText = "Before";
    load = LoadTemplateIntoPage(rich, "Weekly", other);
    EXPECT_FALSE(load.archiveLoaded);
    EXPECT_TRUE(load.propertiesFailed);
    EXPECT_TRUE(load.Ok());
    EXPECT_EQ(other.sentByText, "Before");
    EXPECT_EQ(TemplateLoadMessage(true, load.propertiesFailed), "\n\nUnable to load image properties");

    // With neither file present the load fails, yet the three picture records are gone while the
    // HTML remains. A caller that wants to keep the old page after a failure has to load into a
    // copy.
    CLumicard none;
    none.images.resize(3);
    none.pageHtml = "<p>still here</p>";
    load = LoadTemplateIntoPage(rich, "Missing", none);
    EXPECT_FALSE(load.Ok());
    EXPECT_TRUE(none.images.empty());
    EXPECT_EQ(none.pageHtml, "<p>still here</p>");
    EXPECT_EQ(TemplateLoadMessage(load.Ok(), false), "Unable to load the selected message.");
    EXPECT_EQ(TemplateLoadMessage(true, false), "");
}

TEST_F(PageTemplatesTest, OverwriteQuestionOnlyForAnotherExistingTemplate) {
    CLumicard page;
    page.pageHtml = "<p>x</p>";
    const std::string weekly = SaveTemplatePage(rich, "Weekly", page);
    ASSERT_FALSE(weekly.empty());
    // The last argument is the one template path that may be replaced without a question. The user
    // is asked only if the target exists and is a different file; an empty path matches nothing,
    // so an existing target then always leads to the question.
    EXPECT_FALSE(MustAskBeforeOverwrite(rich, "New One", weekly));
    EXPECT_FALSE(MustAskBeforeOverwrite(rich, "Weekly", weekly));
    EXPECT_TRUE(MustAskBeforeOverwrite(rich, "Weekly", ""));
    EXPECT_TRUE(MustAskBeforeOverwrite(rich, "Weekly", rich + "/Other.qvrx.rmipm"));
    // A folder that cannot be written: nothing saved, and the caller hears so.
    EXPECT_EQ(SaveTemplatePage(rich + "/no such folder", "Weekly", page), "");
}

TEST_F(PageTemplatesTest, SharedPicturesBlockDeletionAndDeletionKeepsOutsideFiles) {
    dir.Write("Profile/RichMessages/Mine.png", "png");
    CLumicard tmpl;
    tmpl.images.resize(2);
    tmpl.images[0].imagePath = rich + "/Mine.png";
    tmpl.images[1].imagePath = common + "/Logo.gif";
    const std::string path = SaveTemplatePage(rich, "Shop", tmpl);
    ASSERT_FALSE(path.empty());

    // Pictures are compared as files, not as text: a different letter case and a detour through
    // the parent folder both still match Mine.png. An empty list shares nothing.
    std::vector<CHtmlImageProperties> open(1);
    EXPECT_FALSE(TemplateSharesImages(tmpl, {}));
    open[0].imagePath = rich + "/other.png";
    EXPECT_FALSE(TemplateSharesImages(tmpl, open));
    open[0].imagePath = rich + "/MINE.PNG";
    EXPECT_TRUE(TemplateSharesImages(tmpl, open));
    open[0].imagePath = rich + "/../RichMessages/Mine.png";
    EXPECT_TRUE(TemplateSharesImages(tmpl, open));

    CLumicardStore store;
    store.Open(nullptr, rich, common);
    // The store gets only the path of the template, not the page object. It removes the archive
    // and the picture inside the user's folder, but Logo.gif lies in the common folder and is
    // spared. The shared-picture test has to come first, since Mine.png is gone afterwards.
    EXPECT_TRUE(store.DeletePageFiles(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(rich + "/Mine.png"));
    EXPECT_TRUE(fs::exists(common + "/Logo.gif"));  // a sample's picture stays
}

}  // namespace
}  // namespace missivant
