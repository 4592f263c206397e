// The export wizard's rules, headless: sequences, buttons, field map, file types,
// the extension question and the remembered destinations.
#include <gtest/gtest.h>

#include "sources/ExportWizardFlow.h"

namespace missivant::test {
namespace {

using Flow = CExportWizardFlow;

// Types 0 to 3 have a page list. Types 4 and -1 lie outside it and get an empty one, so their
// inner loop makes no step and step 0 must already answer -1.
TEST(ExportWizardFlowTest, SequencesAndButtons) {
    struct Case {
        int type;
        std::vector<int> pages;
    };
    const Case cases[] = {{0, {0, 2, 3, 4}}, {1, {2, 3, 4}}, {2, {0, 1, 2, 3, 4}},
                          {3, {3, 4}},       {4, {}},        {-1, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Flow::PageSequence(c.type), c.pages) << c.type;
        for (std::size_t s = 0; s < c.pages.size(); ++s)
            EXPECT_EQ(Flow::PageOfStep(c.type, int(s)), c.pages[s]);
        // One step past the end gives -1 rather than a page: type 3 shows pages 3 and 4, so steps
        // 0 and 1 resolve and step 2 does not.
        EXPECT_EQ(Flow::PageOfStep(c.type, int(c.pages.size())), -1);
    }
    struct ButtonCase {
        int page, step;
        bool back, next;
        const char* finish;
    };
    // The buttons depend on the step as well as the page. Page 2 at step 0 opens the wizard for
    // type 1 and has no Back button and an empty finish label; page 2 at step 1, as in type 0, has
    // Back and Cancel.
    const ButtonCase buttons[] = {
        {0, 0, false, true, ""},       {2, 0, false, true, ""},       {3, 0, false, true, ""},
        {2, 1, true, true, "&Cancel"}, {1, 1, true, true, "&Cancel"}, {4, 2, true, false, "&Finish"},
    };
    for (const ButtonCase& b : buttons) {
        const auto got = Flow::ButtonsFor(b.page, b.step);
        EXPECT_EQ(got.backShown, b.back) << b.page << "/" << b.step;
        EXPECT_EQ(got.nextEnabled, b.next);
        EXPECT_EQ(got.finishLabel, b.finish);
    }
    EXPECT_TRUE(Flow::IsPerGroup(0, true));
    EXPECT_TRUE(Flow::IsPerGroup(2, true));
    // Type 1 stays a single contacts file even with the flag on, type 0 becomes one once the flag
    // is off, and type 3 is not a contacts file at all.
    EXPECT_FALSE(Flow::IsPerGroup(1, true));
    EXPECT_TRUE(Flow::IsSingleFileContacts(1, true));
    EXPECT_TRUE(Flow::IsSingleFileContacts(0, false));
    EXPECT_FALSE(Flow::IsSingleFileContacts(3, false));
}

TEST(ExportWizardFlowTest, RememberedDestinationsAreShorterThan47Characters) {
    EXPECT_TRUE(Flow::ShouldRemember(std::string(46, 'a')));
    EXPECT_FALSE(Flow::ShouldRemember(std::string(47, 'a')));
    // Characters, not bytes.
    std::string accented;
    // These two bytes are one UTF-8 character, so the text has 46 characters in 92 bytes; a limit
    // on bytes would refuse it.
    for (int i = 0; i < 46; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(Flow::ShouldRemember(accented));
}

TEST(ExportWizardFlowTest, FieldMap) {
    const std::vector<std::string> custom = {"Company Name", "B", "C", "D", "E"};
    std::array<bool, 12> all;
    all.fill(true);
    const auto full = BuildExportFieldMap(all, false, custom);
    EXPECT_EQ(full.size(), 12u);
    EXPECT_EQ(full.at(1), "formatted_no");
    EXPECT_EQ(full.at(2), "mobile_no");
    EXPECT_EQ(full.at(8), "company_name");
    std::array<bool, 12> none{};
    EXPECT_TRUE(BuildExportFieldMap(none, false, custom).empty());
    std::array<bool, 12> surname{};
    // The array index and the map key are different numberings: flag 2 comes back under key 6.
    surname[2] = true;
    EXPECT_EQ(BuildExportFieldMap(surname, false, custom), (std::map<int, std::string>{{6, "surname"}}));
    // The second argument adds keys 1, 5 and 6 by itself, with no flag set.
    EXPECT_EQ(BuildExportFieldMap(none, true, custom),
              (std::map<int, std::string>{{1, "formatted_no"}, {5, "first_name"}, {6, "surname"}}));
}

TEST(ExportWizardFlowTest, FileTypesAndTheExtensionQuestion) {
    EXPECT_EQ(FileTypeItems(true).size(), 1u);
    EXPECT_EQ(FileTypeItems(false).size(), 3u);
    // The result is a position in the file type list, and 0 is also the answer for an extension
    // that is not recognised.
    EXPECT_EQ(FileTypeItemOfPath("/x/a.xml"), 2);
    EXPECT_EQ(FileTypeItemOfPath("/x/a.txt"), 1);
    EXPECT_EQ(FileTypeItemOfPath("/x/a.XML"), 0);  // compared case-sensitively
    EXPECT_EQ(FileTypeItemOfPath(""), 0);
    EXPECT_EQ(ReplaceExtension("/x/a.csv", "txt"), "/x/a.txt");
    EXPECT_EQ(ReplaceExtension("/x/a", "xml"), "/x/a.xml");

    struct Case {
        int exportType;
        bool perGroup, web;
        int item;
        const char* path;
        std::vector<bool> answers;
        int type;
        int asked;
    };
    // With item 0 chosen and a path ending in .xml, yes gives type 3 and no gives 0, which is no
    // type. Upper case and a trailing blank still count as a text extension here, unlike in
    // FileTypeItemOfPath.
    const Case cases[] = {
        {1, false, false, 0, "/x/contacts.csv", {}, 1, 0},
        {1, false, false, 0, "/x/contacts.xml", {true}, 3, 1},
        {1, false, false, 0, "/x/contacts.xml", {false}, 0, 1},
        {0, false, false, 2, "/x/CONTACTS.TXT ", {true}, 2, 1},
        {0, false, true, 2, "/x/contacts.txt", {}, 2, 0},
        {1, false, true, 0, "/x/contacts.csv", {true}, 1, 1},
        {1, false, false, 1, "/x/txt-files/csvdump", {true, true}, 2, 2},  // no dot: the whole path
        {0, true, false, 0, "/x/contacts.xml", {}, 1, 0},                  // per group: no question
        {3, false, true, 1, "/x/messages.xml", {}, 2, 0},                  // messages: no question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::size_t at = 0;
        int asked = 0;
        const int type =
            ResolveExportFileType(c.exportType, c.perGroup, c.web, c.item, c.path, [&](const std::string& q) {
                EXPECT_EQ(q, export_texts::kExtensionMismatch);
                ++asked;
                // Questions beyond the scripted answers get a no, and asked has already counted
                // them, so a surplus question shows up in the count.
                return at < c.answers.size() && c.answers[at++];
            });
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(ExportWizardFlowTest, OutputTexts) {
    EXPECT_TRUE(OutputTexts(true, 0).folderEdit);
    EXPECT_EQ(OutputTexts(true, 2).label, "Save Exported files to this folder:");
    EXPECT_FALSE(OutputTexts(false, 1).folderEdit);
    EXPECT_NE(OutputTexts(false, 3).intro.find("export your messages"), std::string::npos);
    EXPECT_NE(OutputTexts(false, 1).intro.find("destination file,"), std::string::npos);
}

}  // namespace
}  // namespace missivant::test
