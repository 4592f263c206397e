// Records of delimited text files: quoted values as RFC 4180 writes them, files
// without quotes read line by line as before, and the checks of empty and binary files.
#include <gtest/gtest.h>

#include <sstream>

#include "sources/TextRecords.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(const std::string& text, std::uint8_t separator, std::string* error = nullptr) {
    std::istringstream in(text);
    CTextRecordReader reader(in, separator);
    Records out;
    std::vector<std::string> values;
    while (reader.Next(values)) out.push_back(values);
    if (error) *error = reader.Error();
    return out;
}

TEST(TextRecordsTest, QuotedAndUnquotedValues) {
    struct Case {
        const char* text;
        std::uint8_t separator;
        Records records;
    };
    const Case cases[] = {
        // Unquoted: trimmed values, one record per line (an empty line an empty one).
        {"a, b ,c\n1,2,3\n", 0, {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b\r\n\r\nc,d\r\n", 0, {{"a", "b"}, {}, {"c", "d"}}},
        {"a,b\n\nc,d", 0, {{"a", "b"}, {}, {"c", "d"}}},
        {"\xEF\xBB\xBFName\tMobile\nZo\xC3\xAB\t0770\n", 0, {{"Name", "Mobile"}, {"Zo\xC3\xAB", "0770"}}},
        {"a\tb,c\n", 0, {{"a", "b,c"}}},
        {"a;b\n", 0, {{"a;b"}}},
        {"a;b\n", ';', {{"a", "b"}}},
        {"5\" screen,x\n", 0, {{"5\" screen", "x"}}},
        // A separator ending a line is followed by an empty value (RFC 4180); a
        // quoted empty value stays.
        {"First,Mobile,\nAnn,0770,\n", 0, {{"First", "Mobile", ""}, {"Ann", "0770", ""}}},
        {"a,,\n", 0, {{"a", "", ""}}},
        {"a,b,\r\n", 0, {{"a", "b", ""}}},
        {"a\tb\t\n", 0, {{"a", "b", ""}}},
        {"a,\"\"\n", 0, {{"a", ""}}},
        // Quoted: separators, doubled quotes and line breaks inside the quotes.
        {"\"Smith, Jones & Co\",07700900123\n", 0, {{"Smith, Jones & Co", "07700900123"}}},
        {"\"He said \"\"hi\"\"\",x\r\n", 0, {{"He said \"hi\"", "x"}}},
        {"\"line one\nline two\",x\ny,z\n", 0, {{"line one\nline two", "x"}, {"y", "z"}}},
        {"\"a;b\";c\n", ';', {{"a;b", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(ReadAll(c.text, c.separator, &error), c.records);
        EXPECT_EQ(error, "");
    }
}

TEST(TextRecordsTest, AQuoteNeverClosedIsAnErrorAndNotOneHugeValue) {
    std::string error;
    ReadAll("a,b\n\"Ann,0770\nBob,0771\n", 0, &error);
    EXPECT_EQ(error, text_record_texts::kOpenQuote);
    // Far longer than any value: stopped early rather than held whole.
    std::string text = "a,\"b\n";
    text.append(3 * 1024 * 1024, 'x');
    text += "\nc,d\n";
    ReadAll(text, 0, &error);
    EXPECT_EQ(error, text_record_texts::kOpenQuote);
}

// A value that ended but is longer than the limit stops the reading with its row
// named, quoted or not; the rows before it were read.
TEST(TextRecordsTest, AValueOverTheLimitNamesItsRow) {
    const std::string huge(kLongestTextValue + 1, 'x');
    const struct {
        const char* what;
        std::string text;
        std::int64_t row;
        std::size_t before;
    } cases[] = {
        {"unquoted", "name,mobile\nAnn,0770\n" + huge + ",0771\nCy,0772\n", 3, 2},
        {"quoted", "name,mobile\nAnn,0770\n\"" + huge + "\",0771\nCy,0772\n", 3, 2},
        {"last, no line break", "name,mobile\nAnn,0770\nBob," + huge, 3, 2},
        {"the column names", huge + ",mobile\nAnn,0770\n", 1, 0},
        {"after an empty line", "a,b\n\nc," + huge + "\n", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(ReadAll(c.text, 0, &error).size(), c.before);
        EXPECT_EQ(error, LongValueText(c.row));
    }
    std::string error;
    EXPECT_EQ(ReadAll("a,b\n" + std::string(kLongestTextValue, 'x') + ",y\n", 0, &error).size(), 2u);
    EXPECT_EQ(error, "");
}

TEST(TextRecordsTest, TheSeparatorFoundAndTheBytesCounted) {
    std::istringstream in("a\tb\n1\t2\n");
    CTextRecordReader reader(in, 0);
    std::vector<std::string> values;
    ASSERT_TRUE(reader.Next(values));
    EXPECT_EQ(reader.Separator(), '\t');
    while (reader.Next(values)) {
    }
    EXPECT_EQ(reader.BytesRead(), 8);
}

TEST(TextRecordsTest, EmptyAndBinaryFilesAreNamed) {
    TempDir dir;
    struct Case {
        std::string content;
        std::string fault;
    };
    const Case cases[] = {
        {"", text_record_texts::kNoRows},
        {" \r\n\n\t\n", text_record_texts::kNoRows},
        {"\xEF\xBB\xBF\n", text_record_texts::kNoRows},
        {std::string("PK\x03\x04\0\0binary", 12), text_record_texts::kNotText},
        {"Name,Mobile\nAnn,0770\n", ""},
        {std::string(70'000, ' ') + "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        EXPECT_EQ(CheckTextFile(dir.Write("f.csv", c.content).string(), "cannot open"), c.fault);
    }
    EXPECT_EQ(CheckTextFile((dir / "missing.csv").string(), "cannot open"), "cannot open");
}

}  // namespace
}  // namespace missivant::test
