// The import wizard's step rules, buttons, drop routing and page texts, headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/ImportWizardFlow.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

using Flow = CImportWizardFlow;

// Checks the wizard's decisions without opening a window, mostly from tables of inputs and
// expected answers. An import type selects a sequence of pages, a step is an index into that
// sequence, and the page together with the state so far decides the buttons. Dropped files enter
// through RouteDroppedFile, which yields a type and a start page. The later tests cover the texts
// built from a file on disk, from a CIWizInfo or from the result counts. Files are really written
// to a TempDir, because routing and describing take a path.
TEST(ImportWizardFlowTest, PageSequencesIndexOfPageAndDoneStep) {
    struct Case {
        int type;
        bool defaultBook;
        std::vector<int> pages;
        int mapIndex, groupsIndex, doneStep;
    };
    // The two index columns are not a plain search of the page list. Type 0 has page 5 at index 4
    // and expects groupsIndex 4, but type 6 lists page 5 first and still expects -1. Keep this
    // difference when changing PageSequence or IndexOfPage.
    const Case cases[] = {
        {0, false, {7, 0, 3, 4, 5, 6, 8}, 3, 4, 6},
        {1, false, {7, 0, 3, 4, 5, 6, 8}, 3, 4, 6},
        {2, true, {7, 0, 3, 4, 5, 6, 8}, 3, 4, 6},
        {3, true, {7, 0, 2, 5, 6, 8}, -1, -1, 5},
        {3, false, {7, 0, 2, 3, 5, 6, 8}, -1, 4, 6},
        {4, false, {7, 0, 1, 5, 6, 8}, -1, -1, 5},
        {5, false, {}, -1, -1, 0},
        {6, false, {5, 6, 8}, -1, -1, 0},
        {7, false, {5, 6, 8}, -1, -1, 0},
        {9, false, {}, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Flow::PageSequence(c.type, c.defaultBook), c.pages);
        for (std::size_t s = 0; s < c.pages.size(); ++s)
            EXPECT_EQ(Flow::PageOfStep(c.type, c.defaultBook, static_cast<int>(s)), c.pages[s]);
        // Step 20 lies beyond the longest sequence, which has seven pages; such a step falls back
        // to the intro page instead of failing.
        EXPECT_EQ(Flow::PageOfStep(c.type, c.defaultBook, 20), IMPORT_PAGE_INTRO);
        EXPECT_EQ(Flow::IndexOfPage(c.type, c.defaultBook, IMPORT_PAGE_MAP_FIELDS), c.mapIndex);
        EXPECT_EQ(Flow::IndexOfPage(c.type, c.defaultBook, IMPORT_PAGE_TAG_GROUPS), c.groupsIndex);
        EXPECT_EQ(Flow::GetDoneStep(c.type, c.defaultBook), c.doneStep);
        // A done step of 0 means there is none to look up. The guard is needed because types 5 and
        // 9 have no pages to index, and for types 6 and 7 entry 0 is page 5 although page 8 ends
        // their list.
        if (c.doneStep > 0) {
            EXPECT_EQ(c.pages[static_cast<std::size_t>(c.doneStep)], IMPORT_PAGE_DONE);
        }
    }
    // Type 5 shows the intro page at every step.
    EXPECT_EQ(Flow::PageOfStep(5, false, 0), IMPORT_PAGE_INTRO);
    EXPECT_EQ(Flow::PageOfStep(5, false, 3), IMPORT_PAGE_INTRO);
}

TEST(ImportWizardFlowTest, StartAndBackSteps) {
    struct Case {
        int type;
        int step;
    };
    // Read against the sequences in the test above, step 3 of types 1 and 2 is page 4, the field
    // mapping, while step 1 of types 0 and 4 is page 0.
    const Case starts[] = {{0, 1}, {1, 3}, {2, 3}, {3, 4}, {4, 1}, {5, 0}, {6, 0}, {7, 0}};
    for (const Case& c : starts) EXPECT_EQ(Flow::InitialStep(c.type, false, true), c.step) << c.type;
    EXPECT_EQ(Flow::BackStep(0, true), 1);  // an opened rule goes back to the intro page
    EXPECT_EQ(Flow::BackStep(3, true), 1);
    // Without an opened rule, going back is one step less, held at 0: 3 gives 2 and 0 stays 0.
    // With a rule the answer is 1 from either step tried.
    EXPECT_EQ(Flow::BackStep(3, false), 2);
    EXPECT_EQ(Flow::BackStep(0, false), 0);
}

TEST(ImportWizardFlowTest, ButtonStates) {
    struct Case {
        int page, type;
        bool file, mapped, rule;
        bool ruleShown;
        const char* ruleLabel;
        bool back, nextShown, nextEnabled;
        const char* cancel;
    };
    // Next stays visible but disabled while its page lacks something: a file on page 3, a mapping
    // on page 4. On page 8 it disappears and the cancel button reads "&Finish". A hidden rule
    // button can still carry its label, as on page 8 with a rule already in use, so visibility
    // must be taken from ruleShown and not from an empty label.
    const Case cases[] = {
        {0, 1, false, false, false, true, "Open Saved Rule...", false, true, true, ""},
        {3, 1, true, false, false, false, "", true, true, true, "&Cancel"},
        {3, 1, false, false, false, false, "", true, true, false, ""},
        {4, 1, true, true, false, false, "", true, true, true, "&Cancel"},
        {4, 1, true, false, false, false, "", true, true, false, ""},
        {8, 1, true, true, false, true, "Save as a Rule", false, false, false, "&Finish"},
        {8, 1, true, true, true, false, "Save as a Rule", false, false, false, "&Finish"},
        {7, 1, true, true, true, false, "", true, true, true, "&Cancel"},
        {5, 2, true, true, false, false, "", true, true, true, "&Cancel"},
        {8, 7, false, false, false, false, "Save as a Rule", false, false, false, "&Finish"},
        {0, 6, false, false, false, false, "Open Saved Rule...", false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.type));
        const auto b = Flow::ButtonsFor(c.page, c.type, c.file, c.mapped, c.rule);
        EXPECT_EQ(b.ruleShown, c.ruleShown);
        EXPECT_EQ(b.ruleLabel, c.ruleLabel);
        EXPECT_EQ(b.backShown, c.back);
        EXPECT_EQ(b.nextShown, c.nextShown);
        EXPECT_EQ(b.nextEnabled, c.nextEnabled);
        EXPECT_EQ(b.cancelLabel, c.cancel);
    }
    // One button serves for opening and for saving. On the intro page it opens a rule; on the done
    // page the second argument decides.
    EXPECT_TRUE(Flow::RuleButtonOpens(IMPORT_PAGE_INTRO, false));
    EXPECT_TRUE(Flow::RuleButtonOpens(IMPORT_PAGE_DONE, true));
    EXPECT_FALSE(Flow::RuleButtonOpens(IMPORT_PAGE_DONE, false));
    // The extension is added when the name has none; another extension, such as .dat, is left as
    // typed.
    EXPECT_EQ(Flow::RuleFileName("/tmp/rule"), "/tmp/rule.irf");
    EXPECT_EQ(Flow::RuleFileName("/tmp/rule.dat"), "/tmp/rule.dat");
}

TEST(ImportWizardFlowTest, DropRoutingByContentAndExtension) {
    TempDir dir;
    CIWizInfo rule;
    rule.importType = IMPORT_TYPE_TEXT;
    // Taken from the real writer, so these drop cases follow any change to the rule format.
    const std::string ruleBytes = rule.ToBytes();
    // The explicit length 8 keeps the zero bytes, at which a plain C string would end.
    const std::string zip = std::string("PK\x03\x04\x14\0\0\0", 8) + std::string(40, '\x01');
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10);
    struct Case {
        const char* name;
        std::string bytes;
        int type;
        int page;
    };
    // Neither name nor content decides alone. The same zip bytes are a workbook as .xlsx but
    // nothing importable as .zip, compound bytes count as a workbook even without an extension,
    // and plain text named book.xls still goes to the workbook import. A rule is known by its
    // content: saved-no-ext is accepted, while short.irf, whose length byte promises 16 characters
    // and has 8 behind it, is not.
    const Case cases[] = {
        {"list.csv", "a,b\r\n1,2\r\n", 1, IMPORT_PAGE_MAP_FIELDS},
        {"list.dat", "name\tmobile\n", 1, IMPORT_PAGE_MAP_FIELDS},
        {"book.xlsx", zip, 2, IMPORT_PAGE_MAP_FIELDS},
        {"book.XLS", compound, 2, IMPORT_PAGE_MAP_FIELDS},
        {"old-book", compound, 2, IMPORT_PAGE_MAP_FIELDS},
        {"book.xls", "plain text really", 2, IMPORT_PAGE_MAP_FIELDS},
        {"friends.wab", std::string("\x9C\xCB\xCB\x8D\0\0", 6), 3, IMPORT_PAGE_TAG_GROUPS},
        {"saved.irf", ruleBytes, 5, IMPORT_PAGE_RULE_PREVIEW},
        {"saved-no-ext", ruleBytes, 5, IMPORT_PAGE_RULE_PREVIEW},
        {"archive.zip", zip, 0, IMPORT_PAGE_INTRO},
        {"doc.pdf", std::string("%PDF-1.3\n%\x01\x02", 12), 0, IMPORT_PAGE_INTRO},
        {"prog.exe", std::string("MZ\x90\0\x01", 5), 0, IMPORT_PAGE_INTRO},
        {"short.irf", std::string("\x10quorvex", 8) + std::string(1, '\x01'), 0, IMPORT_PAGE_INTRO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes).string();
        const DroppedFileRoute route = RouteDroppedFile(path);
        EXPECT_EQ(route.importType, c.type);
        EXPECT_EQ(route.startPage, c.page);
    }
    EXPECT_EQ(RouteDroppedFile((dir / "missing.txt").string()).importType, 0);
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    EXPECT_EQ(ManualImportQuestion("/x/doc.pdf").rfind("/x/doc.pdf cannot be imported because", 0), 0u);
}

TEST(ImportWizardFlowTest, SelectFilePageTexts) {
    // The parts are 11, 58 and 8 characters long, 77 together.
    const std::string path76 = "/home/user/" + std::string(58, 'd') + "/abc.csv";
    ASSERT_EQ(path76.size(), 77u);
    // What remains is the first 15 characters, "/home/user/" and four of the d's, then three dots,
    // then the last slash and the file name.
    EXPECT_EQ(ShortenPath(path76), "/home/user/dddd.../abc.csv");
    const std::string path75 = path76.substr(0, 75);
    EXPECT_EQ(ShortenPath(path75), path75);

    for (int kind : {0, 1, 6, 7}) EXPECT_FALSE(FileKindTextsFor(kind).warning.empty()) << kind;
    for (int kind : {2, 3, 4, 5, 8}) {
        EXPECT_FALSE(FileKindTextsFor(kind).typeText.empty()) << kind;
        EXPECT_TRUE(FileKindTextsFor(kind).warning.empty()) << kind;
    }
    // Kind 9 has neither a type text nor a warning, so callers must cope with both being empty.
    EXPECT_TRUE(FileKindTextsFor(9).typeText.empty());
    EXPECT_TRUE(FileKindTextsFor(9).warning.empty());

    TempDir dir;
    const std::string csv = dir.Write("c.csv", std::string(1234, 'a')).string();
    const FileDetails d = DescribeFile(csv);
    EXPECT_EQ(d.name, csv);
    EXPECT_EQ(d.size, "File Size: 1,234 bytes");
    EXPECT_EQ(d.type, "File Type: Text (General)");
    EXPECT_TRUE(d.warning.empty());
    // The time differs from run to run, so the fixed label in front is all that can be compared.
    EXPECT_EQ(d.modified.rfind("Date / Time Last Modified: ", 0), 0u);
    // A recognised type does not rule out a warning: this file gets both, while the three unknown
    // bytes below get neither.
    const FileDetails pdf = DescribeFile(dir.Write("d.pdf", std::string("%PDF-1.3\n%\x01", 11)).string());
    EXPECT_EQ(pdf.type, "File Type: Adobe PDF");
    EXPECT_FALSE(pdf.warning.empty());
    const FileDetails other = DescribeFile(dir.Write("e.bin", std::string("\x01\x02\x03", 3)).string());
    EXPECT_TRUE(other.type.empty());
    EXPECT_TRUE(other.warning.empty());
}

TEST(ImportWizardFlowTest, RuleSummaryAndDoneTexts) {
    CIWizInfo info;
    info.importType = IMPORT_TYPE_TEXT;
    info.filePath = "/data/list.csv";
    info.tagGroups = {{4, "Club"}, {9, "Team"}};
    info.updateExisting = true;
    info.autoFormat = true;
    info.diallingCode = "44";
    // Groups are listed in key order, and each name is followed by "; ", the last one included.
    RuleSummary s = SummariseRule(info);
    EXPECT_EQ(s.source, "Source: /data/list.csv");
    EXPECT_EQ(s.groups, "Groups: Club; Team; ");
    EXPECT_EQ(s.formatting, "Formatting: Update existing Contacts; Auto Format for: 44");
    info.importType = IMPORT_TYPE_ADDRESS_BOOK;
    info.filePath.clear();
    info.updateExisting = false;
    // The dialling code is still 44 here; with autoFormat off it no longer appears in the text.
    info.autoFormat = false;
    s = SummariseRule(info);
    EXPECT_EQ(s.source, "Source: Windows Address Book");
    EXPECT_EQ(s.formatting, "Formatting: Skip existing Contacts; No country formatting");
    info.importType = IMPORT_TYPE_CONTACT_FOLDERS;
    EXPECT_EQ(SummariseRule(info).source, "Source: Contact Folders");

    // The total is the sum of the four counts, 3 + 1 + 0 + 2 = 6. Some of the lines end in a
    // space, and the comparison is exact.
    const DoneTexts ok = MakeDoneTexts(true, 3, 1, 0, 2, {}, false);
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.headline,
              "The import has successfully completed. See the results below for more information.");
    EXPECT_EQ(ok.total, "6 contacts in import file");
    EXPECT_EQ(ok.inserted, "Inserted: 3");
    EXPECT_EQ(ok.updated, "Updated: 1 ");
    EXPECT_EQ(ok.skipped, "Skipped: 0 ");
    EXPECT_EQ(ok.failed, "Failed (Invalid Mobile No): 2 ");
    EXPECT_EQ(ok.cut, "");
    EXPECT_TRUE(ok.showRuleNote);
    // The optional last argument counts shortened values; left out, as above, the line stays
    // empty.
    EXPECT_EQ(MakeDoneTexts(true, 1500, 0, 0, 0, {}, false, 1200).cut,
              "Shortened (values longer than their contact fields): 1,200");
    const DoneTexts bad = MakeDoneTexts(false, 12000, 0, 0, 0, "Unable to update group Club", true);
    EXPECT_EQ(bad.headline, "The import was not successful. See the results below for more information.");
    EXPECT_EQ(bad.total, "12,000 contacts in import file");
    EXPECT_EQ(bad.failure, "Unable to update group Club");
    EXPECT_FALSE(bad.showRuleNote);
}

TEST(ImportWizardFlowTest, MappingSummaryShowsMappedColumns) {
    CIWizInfo info;
    info.columnCount = 3;
    info.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME},
                      {1, CONTACT_PROPERTY_NONE},
                      {2, CONTACT_PROPERTY_MOBILE_NO},
                      {5, CONTACT_PROPERTY_TITLE}};  // beyond the column count
    const auto rows = MappingSummary(info, {"Company", "B", "C", "D", "E"});
    // Six fixed fields are followed by the five names passed in, which is why "Company" is found
    // at row 6.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].name, "Title");
    // Title is mapped from column 5, but columnCount is 3, so that entry is ignored and the row
    // stays blank.
    EXPECT_EQ(rows[0].column, "");
    // Map keys count from 0 and the shown numbers from 1: key 0 is "Column 1" and key 2 is "Column
    // 3".
    EXPECT_EQ(rows[1].column, "Column 1");
    EXPECT_EQ(rows[4].name, "Mobile Number");
    EXPECT_EQ(rows[4].column, "Column 3");
    EXPECT_EQ(rows[6].name, "Company");
    EXPECT_EQ(IsoCodeOfCountryItem("United Kingdom (GB)"), "GB");
    // With the file's headings, the columns go by them (a blank heading by its number).
    const auto named = MappingSummary(info, {"Company", "B", "C", "D", "E"}, {"Given", "Sex", "  "});
    EXPECT_EQ(named[1].column, "Given");
    EXPECT_EQ(named[4].column, "Column 3");
}

// A workbook import is offered only a file that opens as a workbook: random bytes
// under a workbook's name are refused on the select-file page.
TEST(ImportWizardFlowTest, AFileThatIsNoWorkbookIsRefusedAtOnce) {
    TempDir dir;
    std::string noise;
    // The bytes are computed, so every run writes the same file. They begin 13, 151, 38 and repeat
    // after 251.
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
    for (const char* name : {"noise.xlsx", "noise.ods", "noise.xls"}) {
        // Passing the import type asks for the workbook check, which the calls in
        // SelectFilePageTexts leave out. It matters because drop routing accepts a workbook's name
        // without a workbook's content.
        const FileDetails d = DescribeFile(dir.Write(name, noise).string(), IMPORT_TYPE_WORKBOOK);
        EXPECT_TRUE(d.refused) << name;
        EXPECT_EQ(d.warning, import_texts::kNotAWorkbook) << name;
    }
}

}  // namespace
}  // namespace missivant::test
