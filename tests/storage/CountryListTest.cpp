/*
 * Tests how the country and time-zone lists are turned into combo box content, which list file is
 * chosen, and how a new country list is written. The fixture gives each of its tests a fresh
 * temporary folder with a profile root and a program folder beneath it, and records warnings in
 * place of message boxes. A typical test writes list bytes, builds the content and compares texts,
 * item data and selection. The last two tests instead read the real lists beside the test program,
 * check each line with the parsers defined here, and then load the same lists through the code
 * under test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/UiServices.h"
#include "storage/CountryList.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Takes the place of the real message boxes: a warning is kept in order of arrival so that tests
// can compare its wording and count. An icon other than Warning fails the test. The two questions
// are answered with No and Cancel and leave no trace in the list.
class WarningRecorder final : public IMessageBoxes {
public:
    std::vector<std::string> warnings;
    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        EXPECT_EQ(icon, BoxIcon::Warning);
        warnings.push_back(text);
    }
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
};

// The recorder is a member of the fixture and is installed by pointer, so TearDown has to take it
// out again before the object goes away; otherwise the next message would go through a dangling
// pointer. root() holds downloaded lists and app() the shipped ones.
class CountryListTest : public testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes_);
        fs::create_directories(root());
        fs::create_directories(app());
    }
    void TearDown() override { SetMessageBoxes(nullptr); }
    fs::path root() const { return dir_.path() / "Profiles"; }
    fs::path app() const { return dir_.path() / "program"; }
    ListFolders folders() const { return {root(), app()}; }
    // Binary mode keeps the bytes and the size exactly as given, which the tests on line ends and
    // on the 4096-byte limit need. An existing file is replaced, not extended.
    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::vector<std::string> Texts(const ComboContent& c) {
        std::vector<std::string> out;
        for (const auto& item : c.items) out.push_back(item.text);
        return out;
    }

    test::TempDir dir_;
    WarningRecorder boxes_;
};

// The prompt takes index 0 of the combo, so a line's index is its place here counted from 1: GB 2,
// GG 3, US 4, CA 5. GB and GG share 44, and US and CA share 1, which lets the tests see how ties
// are settled.
const std::string kShippedFixture =
    "AD\t376\tAndorra\r\n"
    "GB\t44\tUnited Kingdom\r\n"
    "GG\t44\tGuernsey\r\n"
    "US\t1\tUnited States\r\n"
    "CA\t1\tCanada\r\n";

TEST(GetTextInBrackets, Table) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"United Kingdom (GB)", "GB"},
        {"Cocos (Keeling) Islands (CC)", "CC"},
        {"Saint Martin (French part) (MF)", "MF"},
        {"abc)", "abc"},
        {"abc", ""},
        {"(x", ""},
        {"a)b(c", ""},
        {"()", ""},
        {"<select your country>", ""},
        {"", ""},
    };
    // The last pair of brackets counts, so brackets inside a country name do no harm. A missing
    // opening bracket yields the text from the start (\"abc)\" gives \"abc\"), while a missing
    // closing one yields nothing.
    for (const auto& c : cases) EXPECT_EQ(GetTextInBrackets(c.text), c.expected) << c.text;
}

TEST_F(CountryListTest, ItemsAndSelection) {
    WriteFile(app() / "countries.dat", kShippedFixture);
    // The last two arguments are the dialling code and the short code, in that order.
    const ComboContent byCode = MakeCountryComboContent("countries.dat", folders(), "", "GB");
    EXPECT_EQ(Texts(byCode),
              (std::vector<std::string>{"<select your country>", "Andorra (AD)", "United Kingdom (GB)",
                                        "Guernsey (GG)", "United States (US)", "Canada (CA)"}));
    EXPECT_EQ(byCode.items[0].data, 0);
    // Item data is the dialling code as a number; the prompt has 0.
    EXPECT_EQ(byCode.items[2], (ComboItem{"United Kingdom (GB)", 44}));
    EXPECT_EQ(byCode.items[4].data, 1);
    EXPECT_EQ(byCode.selection, 2);

    // Without a short code the dialling code decides; the first in file order wins.
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "44", "").selection, 2);
    // US (index 4) and CA (index 5) both have 1, so the earlier line is chosen until the short
    // code CA settles it.
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "1", "").selection, 4);
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "1", "CA").selection, 5);
    // A short code that no item carries selects nothing, whatever the dialling code.
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "44", "XX").selection, -1);
    // Nothing to go by: the prompt (item data 0).
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "", "").selection, 0);
    // An unknown dialling code gives -1 and does not fall back to the prompt, unlike the case with
    // no codes.
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "999", "").selection, -1);
    EXPECT_TRUE(boxes_.warnings.empty());
}

TEST_F(CountryListTest, DownloadedListIsUsedOnlyAbove4096Bytes) {
    WriteFile(app() / "countries.dat", kShippedFixture);
    const std::string updated = "FR\t33\tFrance\r\n";
    const auto write = [&](std::size_t size) {
        // Pads the one 14-byte line with line feeds up to the wanted size: 4082 of them for 4096.
        // Blank lines yield no items, so the padding changes the size and nothing else. The size
        // must not be below that of the line, or the unsigned subtraction wraps.
        WriteFile(root() / "countries_updated.dat", updated + std::string(size - updated.size(), '\n'));
    };
    EXPECT_EQ(CountryListPath("countries.dat", folders()), app() / "countries.dat");  // none downloaded
    // Exactly 4096 bytes is still too small; one byte more makes the downloaded list win.
    write(4096);
    EXPECT_EQ(CountryListPath("countries.dat", folders()), app() / "countries.dat");
    EXPECT_EQ(MakeCountryComboContent("countries.dat", folders(), "", "GB").selection, 2);
    write(4097);
    EXPECT_EQ(CountryListPath("countries.dat", folders()), root() / "countries_updated.dat");
    // The shipped countries are gone from the result: the downloaded list replaces them and is not
    // merged with them.
    const ComboContent c = MakeCountryComboContent("countries.dat", folders(), "33", "");
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"<select your country>", "France (FR)"}));
    EXPECT_EQ(c.selection, 1);
}

TEST_F(CountryListTest, MissingListWarnsAndKeepsOnlyThePrompt) {
    const ComboContent c = MakeCountryComboContent("countries.dat", folders(), "", "GB");
    EXPECT_EQ(Texts(c), std::vector<std::string>{"<select your country>"});
    // The short code GB was given and no item carries it, so not even the prompt is selected.
    EXPECT_EQ(c.selection, -1);
    ASSERT_EQ(boxes_.warnings.size(), 1u);
    // With neither list on disk, the warning names the path in the program folder.
    EXPECT_EQ(boxes_.warnings[0], "Warning. Unable to load file " + (app() / "countries.dat").string());

    // An empty file name means no list at all: no prompt and no further warning, so the count
    // below stays at 1.
    const ComboContent none = MakeCountryComboContent("", folders(), "44", "GB");
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.selection, -1);
    EXPECT_EQ(boxes_.warnings.size(), 1u);
}

TEST_F(CountryListTest, LinesAreCutTrimmedAndDecoded) {
    const std::string longName(150, 'N');
    WriteFile(app() / "countries.dat",
              "  GB\t44\tUnited Kingdom  \r\n"
              "\r\n"
              "no tabs here\r\n"
              "XY\t12\t" +
                  longName +
                  "\r\n"
                  "CI\t225\tC\xF4te d'Ivoire\r\n"  // written on Windows (Windows-1252)
                  "RE\t262\tR\xC3\xA9union\n"      // UTF-8, LF only
                  "ZZ\t\tNowhere");
    const ComboContent c = MakeCountryComboContent("countries.dat", folders(), "", "");
    // The prompt and five lines. The blank line and the one without tabs yield no items.
    ASSERT_EQ(c.items.size(), 6u);
    EXPECT_EQ(c.items[1].text, "United Kingdom (GB)");
    // Only 99 bytes of a line are read: "XY\t12\t" and 93 letters; the rest is dropped.
    EXPECT_EQ(c.items[2].text, std::string(93, 'N') + " (XY)");
    EXPECT_EQ(c.items[2].data, 12);
    // The lone byte F4 followed by a letter is not valid UTF-8, so the line is taken as
    // Windows-1252 and F4 becomes C3 B4. The next line is valid UTF-8 already and keeps its bytes.
    EXPECT_EQ(c.items[3].text, "C\xC3\xB4te d'Ivoire (CI)");
    EXPECT_EQ(c.items[4].text, "R\xC3\xA9union (RE)");
    // The last line needs no line end, and an empty dialling code becomes 0.
    EXPECT_EQ(c.items[5], (ComboItem{"Nowhere (ZZ)", 0}));
    EXPECT_EQ(c.selection, 0);  // no codes given: the prompt, item data 0
}

TEST_F(CountryListTest, SaveCountriesWritesTheListFormat) {
    const std::vector<CountryEntry> table = {
        {"United Kingdom", "44", "GB"},
        {"", "99", "XX"},  // no name: left out
        {"Bad\tName", "1\r\n", "US"},
    };
    ASSERT_TRUE(SaveCountries(root(), "countries_updated.dat", table));
    // Tabs and line ends inside a field would break the format, so each such character becomes one
    // space: \"1\\r\\n\" is written as \"1\" and two spaces.
    EXPECT_EQ(test::ReadFile(root() / "countries_updated.dat"),
              "GB\t44\tUnited Kingdom\r\nUS\t1  \tBad Name\r\n");
    EXPECT_TRUE(boxes_.warnings.empty());

    // A full list replaces the old one and is then read instead of the shipped list.
    WriteFile(app() / "countries.dat", kShippedFixture);
    // 300 lines of at least 23 bytes come to 6900 or more, well above the 4096 bytes a downloaded
    // list must exceed to be used. Entry i has dialling code i + 1, so C7 is expected with 8.
    std::vector<CountryEntry> full;
    for (int i = 0; i < 300; ++i)
        full.push_back({std::string("Country number ").append(std::to_string(i)), std::to_string(i + 1),
                        std::string("C").append(std::to_string(i))});
    ASSERT_TRUE(SaveCountries(root(), "countries_updated.dat", full));
    const ComboContent c = MakeCountryComboContent("countries.dat", folders(), "", "C7");
    ASSERT_EQ(c.items.size(), 301u);
    EXPECT_EQ(c.items[c.selection], (ComboItem{"Country number 7 (C7)", 8}));
    // Nothing but the list is left in the folder (no temporary files).
    int files = 0;
    // The shipped list lies in app(), beside this folder, and is not counted.
    for (const auto& e : fs::directory_iterator(root())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(CountryListTest, SaveCountriesFailureWarns) {
    const auto notAFolder = dir_.path() / "file";
    WriteFile(notAFolder, "x");
    // A regular file stands where the folder should be, so the system reports ENOTDIR, which is 20
    // on Linux and appears in the warning.
    EXPECT_FALSE(SaveCountries(notAFolder, "countries_updated.dat", {{"France", "33", "FR"}}));
    ASSERT_EQ(boxes_.warnings.size(), 1u);
    EXPECT_EQ(boxes_.warnings[0], "Warning. Unable to write file " +
                                      (notAFolder / "countries_updated.dat").string() + " (Error 20)");
    // An empty folder fails too, with a warning of its own.
    EXPECT_FALSE(SaveCountries("", "countries_updated.dat", {{"France", "33", "FR"}}));
    EXPECT_EQ(boxes_.warnings.size(), 2u);
}

TEST_F(CountryListTest, TimeZones) {
    WriteFile(app() / "timezones.dat",
              "(UTC+00:00) London\r\n  (UTC+01:00) Berlin \r\n\r\n(UTC+02:00) Athens");
    const ComboContent c = MakeTimeZoneComboContent("timezones.dat", folders(), "(UTC+01:00) Berlin");
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"<select your time zone>", "(UTC+00:00) London",
                                                  "(UTC+01:00) Berlin", "(UTC+02:00) Athens"}));
    for (const auto& item : c.items) EXPECT_EQ(item.data, 0);
    EXPECT_EQ(c.selection, 2);
    // The match is case-sensitive. A zone that is not found selects the prompt, where an unknown
    // country code gives -1.
    EXPECT_EQ(MakeTimeZoneComboContent("timezones.dat", folders(), "(UTC+01:00) berlin").selection, 0);
    EXPECT_EQ(MakeTimeZoneComboContent("timezones.dat", folders(), "Mars").selection, 0);
    EXPECT_EQ(MakeTimeZoneComboContent("timezones.dat", folders(), "").selection, 0);
    EXPECT_TRUE(boxes_.warnings.empty());

    const ComboContent missing = MakeTimeZoneComboContent("other.dat", folders(), "x");
    EXPECT_EQ(Texts(missing), std::vector<std::string>{"<select your time zone>"});
    // The same difference holds for a missing file: the prompt stays selected here.
    EXPECT_EQ(missing.selection, 0);
    ASSERT_EQ(boxes_.warnings.size(), 1u);
    EXPECT_EQ(boxes_.warnings[0], "Warning. Unable to load file " + (app() / "other.dat").string());
    EXPECT_TRUE(MakeTimeZoneComboContent("", folders(), "x").items.empty());
}

// The lists shipped beside the program (and beside this test program).
fs::path ProgramFolder() {
    // On Linux this link leads to the running executable, so the lists are found whatever the
    // working directory is.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// True for an empty text, so callers that need at least one character must check the length
// themselves.
bool AllOf(const std::string& text, bool (*pred)(char)) {
    for (char c : text)
        if (!pred(c)) return false;
    return true;
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// Splits a country line "CC\tDIGITS\tName" (without its line end); false when malformed.
bool ParseCountryLine(const std::string& line, std::string& code, std::string& dialling, std::string& name) {
    const auto t1 = line.find('\t');
    // Without a first tab, t2 becomes npos as well, so one test below catches both a missing first
    // and a missing second tab.
    const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) return false;
    code = line.substr(0, t1);
    dialling = line.substr(t1 + 1, t2 - t1 - 1);
    name = line.substr(t2 + 1);
    // For \"GB\\t44\\tUnited Kingdom\" the tabs are at 2 and 5, giving \"GB\", \"44\" and the
    // rest. The output strings are already set when this check fails, so use them on true alone.
    return code.size() == 2 && AllOf(code, IsUpper) && !dialling.empty() && dialling.size() <= 4 &&
           dialling[0] != '0' && AllOf(dialling, IsDigitChar) && !name.empty() &&
           name.find_first_of("\t\r") == std::string::npos && name.front() != ' ' && name.back() != ' ';
}

// The UTC offset in minutes of a time-zone line "(UTC+hh:mm) Town"; false when malformed.
bool ParseZoneLine(const std::string& line, int& offset) {
    // The length check must come first, since the others index into the line. 13 is the 12
    // characters of \"(UTC+01:00) \" and at least one of the town.
    if (line.size() < 13 || line.compare(0, 4, "(UTC") != 0 || (line[4] != '+' && line[4] != '-') ||
        line[7] != ':' || line.compare(10, 2, ") ") != 0 || line.find('\r') != std::string::npos)
        return false;
    const std::string hh = line.substr(5, 2), mm = line.substr(8, 2);
    if (!AllOf(hh, IsDigitChar) || !AllOf(mm, IsDigitChar)) return false;
    // The sign applies to hours and minutes together: -05:00 gives -300, and -03:30 gives -210,
    // not -150.
    offset = (line[4] == '-' ? -1 : 1) * (std::stoi(hh) * 60 + std::stoi(mm));
    return true;
}

TEST(ShippedLists, CountriesCoverIso3166WithDiallingCodes) {
    const std::string data = test::ReadFile(ProgramFolder() / "countries.dat");
    ASSERT_FALSE(data.empty());
    ASSERT_GT(data.size(), kMinUpdatedCountriesBytes);
    std::set<std::string> codes;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const auto end = data.find("\r\n", pos);
        // The scan has to stop here: npos + 2 wraps around to 1 and would send it back to the
        // start of the data.
        ASSERT_NE(end, std::string::npos) << "last line without CR LF";
        const std::string text = data.substr(pos, end - pos);
        std::string code, dialling, name;
        ASSERT_TRUE(ParseCountryLine(text, code, dialling, name)) << text;
        EXPECT_TRUE(codes.insert(code).second) << "twice: " << code;
        // Reading cuts long lines, which would cost a country the end of its name.
        EXPECT_LE(text.size(), kMaxCountryLineBytes);
        pos = end + 2;
    }
    // ISO 3166-1 assigns 249 two-letter codes; with the prompt that makes the 250 items expected
    // below.
    EXPECT_EQ(codes.size(), 249u);

    SetMessageBoxes(nullptr);
    const ListFolders folders{"", ProgramFolder()};
    const ComboContent c = MakeCountryComboContent(kCountriesFile, folders, "", "GB");
    ASSERT_EQ(c.items.size(), 250u);
    ASSERT_GE(c.selection, 0);
    EXPECT_EQ(c.items[c.selection], (ComboItem{"United Kingdom (GB)", 44}));
    const std::set<std::pair<std::string, long>> wanted = {{"US", 1},  {"DE", 49}, {"ZA", 27},
                                                           {"IN", 91}, {"AU", 61}, {"IT", 39}};
    for (const auto& [code, dialling] : wanted) {
        const ComboContent s = MakeCountryComboContent(kCountriesFile, folders, "", code);
        // At least 1 rules out both no selection and the prompt, and makes the index below valid.
        ASSERT_GE(s.selection, 1) << code;
        EXPECT_EQ(s.items[s.selection].data, dialling) << code;
    }
    // Every item gives its short code back, names with brackets included.
    for (std::size_t i = 1; i < c.items.size(); ++i) {
        const std::string code = GetTextInBrackets(c.items[i].text);
        // Getting exactly i back also shows that no earlier item carries the same code.
        EXPECT_EQ(MakeCountryComboContent(kCountriesFile, folders, "", code).selection, static_cast<int>(i));
    }
    // By dialling code alone, the first country with that code in file order.
    const ComboContent by44 = MakeCountryComboContent(kCountriesFile, folders, "44", "");
    ASSERT_GE(by44.selection, 1);
    // Several countries share 44, so the check is on the code and not on which of them comes first
    // in the file.
    EXPECT_EQ(by44.items[by44.selection].data, 44);
}

TEST(ShippedLists, TimeZonesFillACompleteList) {
    const std::string data = test::ReadFile(ProgramFolder() / "timezones.dat");
    std::set<std::string> seen;
    // Minus 1440 minutes lies below real offsets such as -12:00 (-720), so the first line passes
    // the order check.
    int lastOffset = -24 * 60;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const auto end = data.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string text = data.substr(pos, end - pos);
        int offset = 0;
        ASSERT_TRUE(ParseZoneLine(text, offset)) << text;
        // Equal offsets are allowed, as several towns can share one.
        EXPECT_GE(offset, lastOffset) << text;  // in order of offset
        lastOffset = offset;
        EXPECT_TRUE(seen.insert(text).second) << text;
        // The chosen line is stored in the TimeZone setting, whose values hold 49 bytes.
        EXPECT_LE(text.size(), 49u) << text;
        pos = end + 2;
    }
    SetMessageBoxes(nullptr);
    const ListFolders folders{"", ProgramFolder()};
    const ComboContent c = MakeTimeZoneComboContent(kTimeZonesFile, folders, "(UTC+01:00) Berlin");
    EXPECT_GT(c.items.size(), kCompleteTimeZoneItems);
    // One item for each line and one for the prompt, so no shipped line is lost in loading.
    EXPECT_EQ(c.items.size(), seen.size() + 1);
    ASSERT_GE(c.selection, 1);
    EXPECT_EQ(c.items[c.selection].text, "(UTC+01:00) Berlin");
    // A zone missing from the list would select the prompt at 0, so 1 or more proves that this
    // exact text is shipped.
    EXPECT_GE(MakeTimeZoneComboContent(kTimeZonesFile, folders, "(UTC+00:00) London").selection, 1);
    EXPECT_GE(MakeTimeZoneComboContent(kTimeZonesFile, folders, "(UTC-05:00) New York").selection, 1);
}

}  // namespace
}  // namespace missivant
