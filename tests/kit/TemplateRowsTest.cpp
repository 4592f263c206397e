/*
 * Checks that a list of templates and the template file behind it stay in step when rows are
 * shown, deleted and renamed. The fixture stores two templates, keeps a copy of each with its id
 * and file position, and builds the list rows from these copies. The tests act through the list
 * and then read the record back from the file by its position, so a change made in the list alone
 * would not pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/FolderListModel.h"
#include "kit/TemplateRows.h"
#include "storage/TemplateEntry.h"
#include "storage/TemplateManager.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

TEST(TemplateDeleteQuestion, OneOrMany) {
    EXPECT_EQ(TemplateDeleteQuestion(1), "The selected Template is about to be deleted. Continue?");
    EXPECT_EQ(TemplateDeleteQuestion(3), "You have selected 3 Templates for deletion. Continue?");
}

class TemplateRowsTest : public testing::Test {
protected:
    void SetUp() override {
        templates.SetDataFolder(dir.path().string());
        ASSERT_TRUE(templates.Open());
        Add("Plain", "hello there", false);
        Add("Wide", "", true);
        for (CTemplateEntry& e : entries) list.Append(MakeTemplateListRow(e));
    }
    void TearDown() override { templates.Close(); }
    void Add(const std::string& name, const std::string& text, bool unicode) {
        CTemplateEntry e;
        e.SetName(name);
        e.SetText(text);
        if (unicode) {
            e.SetUnicode(true);
            e.SetUnicodeText(u"\u00e9t\u00e9");
        }
        ASSERT_TRUE(templates.AddTemplate(e));
        // The copy is taken after AddTemplate, because SideFile and Stored later read the template
        // id and the file position from it.
        entries.push_back(e);
    }
    // Path of the separate text file, whose name is derived from the template id. The Unicode
    // template at index 1 has such a file.
    std::filesystem::path SideFile(int i) {
        return dir.path() / GetTemplateTextFileName(entries[static_cast<std::size_t>(i)].GetTemplateID());
    }
    // Reads the record into a fresh entry that knows nothing but the position. This also works for
    // a deleted record, which is how the tests can ask for IsDeleted after a deletion.
    CTemplateEntry Stored(int i) {
        CTemplateEntry e;
        e.SetFilePosition(entries[static_cast<std::size_t>(i)].GetFilePosition());
        EXPECT_TRUE(templates.ReloadTemplate(e));
        return e;
    }

    test::TempDir dir;
    CTemplateManager templates;
    std::vector<CTemplateEntry> entries;
    CFolderListModel list{TemplatesListTable()};
};

TEST_F(TemplateRowsTest, RowsShowNameDescriptionAndId) {
    EXPECT_EQ(list.GetCell(0, templatecol::kName), "Plain");
    EXPECT_EQ(list.GetCell(0, templatecol::kDescription), "hello there");
    EXPECT_EQ(list.GetCell(0, templatecol::kTemplateId), "1");
    EXPECT_EQ(list.GetCell(1, templatecol::kDescription), "\u00e9t\u00e9");
    EXPECT_EQ(list.GetRow(1).image, -1);
}

TEST_F(TemplateRowsTest, DeleteWithAndWithoutASideFile) {
    ASSERT_TRUE(std::filesystem::exists(SideFile(1)));
    list.SelectAll();
    EXPECT_EQ(DeleteSelectedTemplates(templates, list), 2);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(Stored(0).IsDeleted());
    EXPECT_TRUE(Stored(1).IsDeleted());
    EXPECT_FALSE(std::filesystem::exists(SideFile(1)));
}

TEST_F(TemplateRowsTest, AStaleRowIsNeitherDeletedNorRenamed) {
    FolderListRow stale = list.GetRow(0);
    list.RemoveAt(0);
    stale.messageId = 9;  // its record carries id 1
    list.InsertTop(stale);
    list.SetSelected(0, true);
    // The row's position is valid but its id does not match the record found there, so the count
    // is 0, the row stays selected and the record stays as it was.
    EXPECT_EQ(DeleteSelectedTemplates(templates, list), 0);
    EXPECT_TRUE(list.IsSelected(0));
    EXPECT_FALSE(Stored(0).IsDeleted());
    EXPECT_FALSE(RenameListedTemplate(templates, list, 0, "New", false));
    EXPECT_EQ(Stored(0).GetName(), "Plain");
    CTemplateEntry e;
    // The position is the same in both calls, so it is the id that decides: 9 is refused, 1 is
    // accepted.
    EXPECT_FALSE(ReloadListedTemplate(templates, stale.position, 9, e));
    EXPECT_TRUE(ReloadListedTemplate(templates, stale.position, 1, e));
}

TEST_F(TemplateRowsTest, Rename) {
    struct Case {
        const char* text;
        bool cancelled;
        bool renamed;
        const char* shown;
    } cases[] = {
        {"Greeting", false, true, "Greeting"}, {"Ignored", true, false, "Greeting"}, {"", false, true, ""}};
    // The cases work on the same row, so their order matters: the cancelled one must still find
    // "Greeting" from the case before it. An empty text that is not cancelled counts as a real
    // rename.
    for (const Case& c : cases) {
        EXPECT_EQ(RenameListedTemplate(templates, list, 0, c.text, c.cancelled), c.renamed) << c.text;
        EXPECT_EQ(list.GetCell(0, templatecol::kName), c.shown);
        EXPECT_EQ(Stored(0).GetName(), c.shown);
    }
    // The list has two rows, so row 5 is out of range and gives false.
    EXPECT_FALSE(RenameListedTemplate(templates, list, 5, "x", false));
}

}  // namespace
}  // namespace missivant
