// The field mapping rules, headless: previews, separators, Best Guess and the
// collection of the headers with its refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <streambuf>

#include "sources/FieldMapping.h"
#include "sources/ImportSources.h"
#include "sources/TextRecords.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

// Checks how the columns of a text file or worksheet become contact fields. Previews are built
// from in-memory streams or a fake workbook, so a test can see both the resulting table and how
// far the source was read. Heading names then go through BestGuess to integer property codes, one
// per column with 0 for unmapped, and CollectMapping turns such codes into the column map or
// refuses them. The custom field names in this list are shared by the guess, name and choice
// tests; the first of them belongs to code 8.
const std::vector<std::string> kCustom = {"Company", "Custom 2", "Custom 3", "Custom 4", "Custom 5"};

// Gives `head`, then fails any further read (a tail that cannot be read).
class FailingTail final : public std::streambuf {
public:
    explicit FailingTail(std::string head) : head_(std::move(head)) {
        // The get area points into head_ itself, not into the constructor's argument, which has
        // been moved from by now. head_ must stay unchanged while the stream reads, or these
        // pointers dangle.
        setg(head_.data(), head_.data(), head_.data() + head_.size());
    }

protected:
    // The stream calls this once the get area is used up, so the first request after the last byte
    // of the head throws.
    int_type underflow() override { throw std::runtime_error("the tail was read"); }

private:
    std::string head_;
};

TEST(FieldMappingTest, TextPreviewReadsOnlyTheRowsItShows) {
    std::string head = "name,mobile_no\n";
    // Rows 1 to 29 and the heading make 30 lines, five more than the preview takes. Row 1 becomes
    // N1,07700901001.
    for (int i = 1; i < 30; ++i)
        head += "N" + std::to_string(i) + ",0770090" + std::to_string(1000 + i) + "\n";
    // The first 25 lines end well before the buffer's end; nothing after them is read.
    FailingTail buffer(head);
    std::istream in(&buffer);
    PreviewTable t;
    ASSERT_NO_THROW(t = LoadTextPreview(in, 0, true));
    EXPECT_TRUE(t.error.empty());
    EXPECT_EQ(t.columnCount, 2);
    EXPECT_EQ(t.columnNames, (std::vector<std::string>{"name", "mobile_no"}));
    // The heading counts towards the 25 lines, so 24 remain when the first row is ignored.
    ASSERT_EQ(t.rows.size(), 24u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"N1", "07700901001"}));
}

TEST(FieldMappingTest, TextPreviewSeparatorsAndCleaning) {
    struct Case {
        const char* text;
        std::uint8_t separator;
        bool ignoreFirst;
        std::vector<std::string> names;
        std::vector<std::vector<std::string>> rows;
    };
    // The names come from the first row even when that row also shows as data, as in the first
    // case. Separator 0 means detection: there the tab wins over the comma, while a semicolon is
    // not detected, so a;b stays one column until ';' is given. The first row also sets the width:
    // "extra" is dropped as a third field, and the lone 1 is filled up with an empty value. A
    // leading byte order mark, quotes and blanks round a value are removed.
    const Case cases[] = {
        {"a\tb,c\r\n1\t2,3\r\n", 0, false, {"a", "b,c"}, {{"a", "b,c"}, {"1", "2,3"}}},
        {"\xEF\xBB\xBF\"a\",b\n 1 , 2 ,extra\n", 0, true, {"a", "b"}, {{"1", "2"}}},
        {"a;b\n1;2\n", 0, false, {"a;b"}, {{"a;b"}, {"1;2"}}},
        {"a;b\n1;2\n", ';', false, {"a", "b"}, {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1\n", ',', false, {"a", "b"}, {{"a", "b"}, {"1", ""}}},
        // A separator ending a line is followed by an empty field, as the import reads it.
        {"a,b,\nx,y,z\n", 0, false, {"a", "b", ""}, {{"a", "b", ""}, {"x", "y", "z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        const PreviewTable t = LoadTextPreview(in, c.separator, c.ignoreFirst);
        EXPECT_EQ(t.columnNames, c.names);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.columnCount, static_cast<int>(c.names.size()));
    }
    // 600 commas make 601 fields in one row, which is refused as too many columns.
    std::istringstream wide(std::string(600, ','));
    EXPECT_EQ(LoadTextPreview(wide, ',', false).error, mapping_texts::kTooManyColumns);
    EXPECT_EQ(LoadTextPreview("/nonexistent/x.csv", 0, false).error, mapping_texts::kCannotOpen);
}

// Bytes that are no UTF-8 show as U+FFFD, the rest of the value as it stands.
TEST(FieldMappingTest, TextPreviewShowsBytesThatAreNoUtf8AsReplacementCharacters) {
    // E9 is followed by a blank, so it gives one replacement character; FF and FE give one each,
    // and the valid pair C3 BC passes unchanged. The last C3 has no second byte before the comma,
    // and replacing it must not swallow that separator, or 0770 would no longer be the second
    // value.
    std::istringstream in("Name,Mobile\nJos\xE9 \xFF\xFEM\xC3\xBCller,07700900123\nZo\xC3\xAB\xC3,0770\n");
    const PreviewTable t = LoadTextPreview(in, 0, true);
    EXPECT_TRUE(t.error.empty());
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][0], "Jos\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBDM\xC3\xBCller");
    EXPECT_EQ(t.rows[1][0], "Zo\xC3\xAB\xEF\xBF\xBD");
    EXPECT_EQ(t.rows[1][1], "0770");
}

// A value over the reader's limit: the rows before it show, and the message names
// its row (not a quote never closed, nor too many columns).
TEST(FieldMappingTest, TextPreviewOfAValueOverTheLimitNamesItsRow) {
    std::string text = "Name,Mobile\nAnn,07700900123\n";
    // One byte past the longest value allowed, so the shortest length that must be refused.
    text.append(kLongestTextValue + 1, 'x');
    text += ",07700900124\nCy,07700900125\n";
    // With a tab as separator no line splits, so the oversized value is the whole third line; the
    // outcome has to be the same.
    for (const std::uint8_t separator : {std::uint8_t(0), std::uint8_t(','), std::uint8_t('\t')}) {
        SCOPED_TRACE(int(separator));
        std::istringstream in(text);
        const PreviewTable t = LoadTextPreview(in, separator, true);
        // Rows count from 1 with the heading included: the heading is 1, Ann 2 and the long value
        // 3.
        EXPECT_EQ(t.error, LongValueText(3));
        EXPECT_EQ(t.rows.size(), 1u);
    }
}

// A worksheet of `rows` rows; reading a row at or past 25 fails the test.
class PreviewBook final : public IWorkbook {
public:
    explicit PreviewBook(int rows) : rows_(rows) {}
    bool Open(const std::string&, std::string&) override { return true; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    int GetWorksheetCount() const override { return 2; }
    bool SelectWorksheet(int index) override {
        // Stored before the range check, so a test sees which index was asked for even if it is
        // refused. Sheets count from 1.
        selected = index;
        return index >= 1 && index <= 2;
    }
    std::string GetWorksheetName() const override { return "Sheet"; }
    // The index of the last row, one less than GetRowCount because rows count from 0.
    int ReadUsedRange() override { return rows_ - 1; }
    int GetRowCount() const override { return rows_; }
    int GetColumnCount() const override { return 2; }
    std::string GetCellText(int column, int row) const override {
        // ADD_FAILURE records the failure and carries on. The ASSERT macros return without a
        // value, so they would not compile in this function.
        if (row >= kPreviewRows) ADD_FAILURE() << "row " << row << " was read";
        return row == 0 ? (column == 0 ? "Name" : "Mobile_No") : "r" + std::to_string(row);
    }
    int selected = 0;

private:
    int rows_;
};

TEST(FieldMappingTest, WorkbookPreview) {
    PreviewBook book(1000);
    PreviewTable t = LoadWorkbookPreview(book, 2, false);
    EXPECT_EQ(book.selected, 2);
    EXPECT_EQ(t.columnNames, (std::vector<std::string>{"Name", "Mobile_No"}));
    EXPECT_EQ(t.rows.size(), 25u);
    // The fake refuses sheet 0, so the preview has to turn it into the first sheet before
    // selecting. Row 0 gives the names, which leaves 24 of the 25 rows read.
    t = LoadWorkbookPreview(book, 0, true);
    EXPECT_EQ(book.selected, 1);
    EXPECT_EQ(t.rows.size(), 24u);
    PreviewBook one(1);
    t = LoadWorkbookPreview(one, 1, false);
    EXPECT_TRUE(t.rows.empty());  // a single row shows nothing
    EXPECT_EQ(t.columnCount, 2);
}

TEST(FieldMappingTest, SeparatorList) {
    EXPECT_EQ(SeparatorItems(0), (std::vector<std::string>{"Auto Detect", "{TAB}", "{COMMA}"}));
    EXPECT_EQ(SeparatorItems(';').back(), ";");
    // A separator without a fixed item of its own comes last as a fourth, which is why ';' and '|'
    // both have index 3. The value 200 is outside ASCII and falls back to Auto Detect.
    const struct {
        std::uint8_t sep;
        int index;
    } cases[] = {{0, 0}, {200, 0}, {'\t', 1}, {',', 2}, {';', 3}, {'|', 3}};
    for (const auto& c : cases) EXPECT_EQ(SeparatorItemIndex(c.sep), c.index) << int(c.sep);
    // The first character of a free text decides, so "|x" gives '|'. Empty text gives 0, the value
    // for detection.
    for (const auto& [text, sep] : std::vector<std::pair<std::string, int>>{
             {"Auto Detect", 0}, {"{TAB}", 9}, {"{COMMA}", ','}, {";", ';'}, {"|x", '|'}, {"", 0}})
        EXPECT_EQ(SeparatorOfText(text), sep) << text;
}

TEST(FieldMappingTest, BestGuessTable) {
    struct Case {
        std::vector<std::string> names;
        std::vector<int> expected;
        const char* report;
    };
    // Matching ignores case, and a full match is needed: mobile_no_2 stays at 0. formatted_no
    // stands in for the mobile number, code 2, when no better column exists; beside mobile_no it
    // stays unmapped. Two columns may both get code 5, as first_name and name do. The report
    // depends on whether a name, a number or anything at all was found.
    const Case cases[] = {
        {{"title", "first_name", "surname", "mobile_no"}, {4, 5, 6, 2}, mapping_texts::kGuessDone},
        {{"full_name", "Name", "MOBILE_NO"}, {0, 5, 2}, mapping_texts::kGuessDone},
        {{"mobile_no", "mobile_no_2", "formatted_no"}, {2, 0, 0}, mapping_texts::kGuessNoName},
        // An export's columns: the number as stored, not the formatted one.
        {{"formatted_no", "mobile_no", "country_code", "first_name"},
         {0, 2, 3, 5},
         mapping_texts::kGuessDone},
        {{"formatted_no", "first_name"}, {2, 5}, mapping_texts::kGuessDone},
        {{"display_name", "Country_Code", "company", "custom_2"},
         {7, 3, 8, 9},
         mapping_texts::kGuessNoMobile},
        {{"first_name", "name", "mobile"}, {5, 5, 2}, mapping_texts::kGuessDone},
        // Headings as people write them: blanks for underscores, a plain "Mobile".
        {{"Title", "First Name", "Surname", "Mobile"}, {4, 5, 6, 2}, mapping_texts::kGuessDone},
        {{"Display Name", "Mobile Number", "Country Code"}, {7, 2, 3}, mapping_texts::kGuessDone},
        {{"a", "b"}, {0, 0}, mapping_texts::kGuessNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        const std::vector<int> headers = BestGuess(c.names, {}, kCustom);
        EXPECT_EQ(headers, c.expected);
        EXPECT_EQ(GuessReport(headers), c.report);
    }
    // A guess keeps what was mapped by hand in columns it does not map.
    EXPECT_EQ(BestGuess({"x", "mobile_no"}, {7, 0}, kCustom), (std::vector<int>{7, 2}));
}

TEST(FieldMappingTest, CollectMappingRefusals) {
    struct Case {
        std::vector<int> headers;
        int columns;
        bool generate;
        MappingCheck result;
    };
    // An import needs a mobile number and a name. Display name, 7, is enough as the name, and with
    // generate set {2} passes without one. Nothing stands in for the number, so {5, 6} is refused
    // even then. Two columns with code 2 are a duplicate, with or without generate.
    const Case cases[] = {
        {{5, 2}, 2, false, MappingCheck::Ok},
        {{0, 2, 7}, 3, false, MappingCheck::Ok},
        {{2, 2}, 2, false, MappingCheck::Duplicate},
        {{2, 5, 2}, 3, true, MappingCheck::Duplicate},
        {{2}, 1, false, MappingCheck::Insufficient},
        {{2}, 1, true, MappingCheck::Ok},
        {{5, 6}, 2, true, MappingCheck::Insufficient},
        {{}, 0, true, MappingCheck::Insufficient},
        {{5, 0, 2}, 2, false, MappingCheck::Insufficient},  // the mobile column is beyond the count
    };
    for (const Case& c : cases) {
        CContactPropertyMap map;
        EXPECT_EQ(CollectMapping(c.headers, c.columns, c.generate, map), c.result);
        // The map gets an entry for each column within the count even when the mapping is refused,
        // so callers must go by the result and not by a filled map.
        EXPECT_EQ(static_cast<int>(map.size()), c.columns);
    }
    CContactPropertyMap map;
    ASSERT_EQ(CollectMapping({0, 5, 2}, 3, false, map), MappingCheck::Ok);
    EXPECT_EQ(map, (CContactPropertyMap{{0, CONTACT_PROPERTY_NONE},
                                        {1, CONTACT_PROPERTY_FIRST_NAME},
                                        {2, CONTACT_PROPERTY_MOBILE_NO}}));
    // Column 3 is absent from the map and reads back as 0, unmapped.
    EXPECT_EQ(HeadersOfMap(map, 4), (std::vector<int>{0, 5, 2, 0}));
}

TEST(FieldMappingTest, NamesAndChoices) {
    EXPECT_EQ(PropertyName(2, kCustom), "Mobile No");
    EXPECT_EQ(PropertyName(8, kCustom), "Company");
    // The five custom names take codes 8 to 12, so 13 is the first code past them.
    EXPECT_EQ(PropertyName(13, kCustom), "");
    const auto choices = FieldChoices(kCustom);
    ASSERT_EQ(choices.size(), 12u);
    EXPECT_EQ(choices.front().first, mapping_texts::kHide);
    // The loop starts by comparing the hide entry with the first field, so that entry has to fit
    // the sort order too.
    for (std::size_t i = 1; i < choices.size(); ++i) EXPECT_LE(choices[i - 1].first, choices[i].first);
    EXPECT_EQ(UnmappedCaption(3), " (3) Click to map");
}

}  // namespace
}  // namespace missivant::test
