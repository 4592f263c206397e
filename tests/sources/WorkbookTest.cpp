// The workbook readers on files written at test time by foreign tools (openpyxl for
// .xlsx, xlwt for .xls; .ods written as LibreOffice writes it): the same cell texts
// as the CSV they were made from, numeric mobile numbers as plain digits, and the
// import of a workbook into the store.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../contacts/ContactsFixture.h"
#include "platform/UiServices.h"
#include "sources/FieldMapping.h"
#include "sources/ImportEngine.h"
#include "sources/Workbook.h"

namespace missivant::test {
namespace {

// Rows of the fixture: text cells, and numbers where the text is numeric.
const std::vector<std::vector<std::string>> kRows = {
    {"first", "surname", "mobile", "score"},
    {"Ann", "Lee", "447700900123", "2.5"},
    {"Zo\u00eb", "Smith, Jr", "447700900124", "10"},
    {"NoNumber", "", "", "TRUE"},
};

const char* kScript = R"PY(
import sys
rows = [["first","surname","mobile","score"],["Ann","Lee",447700900123,2.5],
        ["Zo\u00eb","Smith, Jr",447700900124,10],["NoNumber",None,None,True]]
kind, path = sys.argv[1], sys.argv[2]
if kind == "ods":
    # As LibreOffice writes it: numbers with the value beside the shown text, repeated
    # empty cells and rows filling the sheet, a comment, a space element.
    import zipfile
    T = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' \
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" ' \
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
    def cell(v):
        if v is None: return '<table:table-cell/>'
        if v is True: return ('<table:table-cell office:value-type="boolean" office:boolean-value="true">'
                              '<text:p>TRUE</text:p></table:table-cell>')
        if isinstance(v, (int, float)):
            return ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%.5G</text:p>'
                    '</table:table-cell>' % (v, v))
        v = v.replace(", ", ",<text:s/>")
        note = '<office:annotation><text:p>a note</text:p></office:annotation>' if v == "Ann" else ''
        return '<table:table-cell office:value-type="string">%s<text:p>%s</text:p></table:table-cell>' % (note, v)
    body = '<table:table table:name="People"><table:table-column table:number-columns-repeated="1024"/>'
    for r in rows:
        body += '<table:table-row>' + ''.join(cell(v) for v in r) + \
                '<table:table-cell table:number-columns-repeated="1020"/></table:table-row>'
    body += '<table:table-row table:number-rows-repeated="1048572"><table:table-cell ' \
            'table:number-columns-repeated="1024"/></table:table-row></table:table>'
    body += '<table:table table:name="Other"><table:table-row><table:table-cell/></table:table-row>' \
            '<table:table-row><table:table-cell/><table:table-cell office:value-type="string">' \
            '<text:p>x</text:p></table:table-cell></table:table-row></table:table>'
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", '<?xml version="1.0" encoding="UTF-8"?><office:document-content %s>'
                   '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
                   '</office:document-content>' % (T, body))
elif kind == "xlsx":
    import openpyxl
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = "People"
    for r in rows: ws.append(r)
    wb.create_sheet("Other")["B2"] = "x"
    wb.save(path)
else:
    import xlwt
    wb = xlwt.Workbook(); ws = wb.add_sheet("People")
    for i, r in enumerate(rows):
        for j, v in enumerate(r):
            # FreeXL reads a boolean cell as the number 1 or 0, so the flag is text here.
            if v is not None: ws.write(i, j, "TRUE" if v is True else v)
    wb.add_sheet("Other").write(1, 1, "x")
    wb.save(path)
)PY";

// Adds the making of workbooks to the contacts fixture, whose store, scripted boxes and temporary
// directory the import tests use.
class WorkbookTest : public ContactsFixture {
protected:
    // The kind serves twice: it chooses the script's branch, and it is the extension by which
    // CreateWorkbookForFile later picks a reader. An empty result means that the script failed,
    // for example because a Python module is missing; the callers skip their test then.
    std::string Make(const std::string& kind) {
        dir.Write("make.py", kScript);
        const std::string path = (dir / ("book." + kind)).string();
        const std::string cmd = "/usr/bin/python3 " + (dir / "make.py").string() + " " + kind + " " + path;
        if (std::system(cmd.c_str()) != 0) return {};
        return path;
    }
};

TEST_F(WorkbookTest, XlsxAndXlsGiveTheCsvTexts) {
    for (const std::string kind : {"xlsx", "xls", "ods"}) {
        const std::string path = Make(kind);
        // GTEST_SKIP returns from the whole test, so the kinds after the first one that cannot be
        // made are not tried.
        if (path.empty()) GTEST_SKIP() << "python3-openpyxl or python3-xlwt is not installed";
        auto book = CreateWorkbookForFile(path);
        ASSERT_TRUE(book) << kind;
        std::string error;
        ASSERT_TRUE(book->Open(path, error)) << kind << ": " << error;
        ASSERT_EQ(book->GetWorksheetCount(), 2) << kind;
        // Worksheets are counted from 1, while the columns and rows of GetCellText are counted
        // from 0.
        ASSERT_TRUE(book->SelectWorksheet(1));
        EXPECT_EQ(book->GetWorksheetName(), "People");
        // The result is the number of rows after the first: the sheet's 4 rows give 3, while
        // GetRowCount gives all 4.
        EXPECT_EQ(book->ReadUsedRange(), 3) << kind;
        ASSERT_EQ(book->GetRowCount(), 4);
        ASSERT_EQ(book->GetColumnCount(), 4);
        // GetCellText takes the column first, and kRows is indexed by row first. The comparison
        // covers the empty cells as well, which must read as "", and the whole number 10, which
        // must not become "10.0".
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(book->GetCellText(c, r), kRows[r][c]) << kind << " r" << r << " c" << c;
        // The second sheet holds a single x in B2. Reading it must also drop the 4 rows kept from
        // the first sheet, so the row count goes back to 0.
        ASSERT_TRUE(book->SelectWorksheet(2));
        EXPECT_EQ(book->ReadUsedRange(), 0);  // a single cell is no range
        EXPECT_EQ(book->GetRowCount(), 0);
        EXPECT_FALSE(book->SelectWorksheet(3));
    }
}

TEST_F(WorkbookTest, NumbersAreNeverInExponentForm) {
    // Twelve digits are more than the six significant ones that a plain %g keeps, which would give
    // 4.477e+11 and lose the number's end.
    EXPECT_EQ(CWorkbookBase::NumberText(447700900123.0), "447700900123");
    // 1e17 lies above 2^53, up to which a double holds every whole number, but this value is
    // itself exact, so all 18 digits can be expected.
    EXPECT_EQ(CWorkbookBase::NumberText(1e17), "100000000000000000");
    EXPECT_EQ(CWorkbookBase::NumberText(2.5), "2.5");
    // Formatting a negative zero with printf gives "-0"; the sign has to be dropped.
    EXPECT_EQ(CWorkbookBase::NumberText(-0.0), "0");
    EXPECT_EQ(CWorkbookBase::NumberText(0.0001), "0.0001");
}

TEST_F(WorkbookTest, ImportsAWorkbookAndRefusesBadFiles) {
    const std::string path = Make("xlsx");
    if (path.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
    CImportEngine engine(contacts(), groups());
    auto& s = engine.Settings();
    s.importType = IMPORT_TYPE_WORKBOOK;
    s.filePath = path;
    s.worksheetIndex = 1;
    s.firstRowHoldsNames = true;
    // Columns are mapped by position from 0. The fourth, score, is left out of the map and so is
    // not imported.
    s.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    // The import asks for confirmation before it stores anything. The scripted Yes lets it go on,
    // and the question stays in boxes.asked for the check below.
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine.RunImport());
    // The heading row is not counted. Of the three rows after it, Ann and Zoë have a mobile number
    // and are ready; NoNumber has none and is skipped, so 2 are inserted.
    EXPECT_NE(boxes.asked[0].find("2 Contacts are ready to be imported.\n1 will be skipped"),
              std::string::npos);
    EXPECT_EQ(engine.Inserted(), 2);
    // The id looked up is a 1 followed by the last nine digits of 447700900124.
    EXPECT_TRUE(contacts().HasContact(1700900124));

    // One engine makes all four failing attempts. CloseWorkbook stands before each change of path,
    // so that an attempt does not meet the workbook of the one before.
    CImportEngine bad(contacts(), groups());
    bad.Settings().importType = IMPORT_TYPE_WORKBOOK;
    bad.Settings().filePath = dir.Write("fake.xlsx", "not a zip").string();
    EXPECT_FALSE(bad.RunImport());
    EXPECT_NE(boxes.shown.back().first.find("Unable to open the file"), std::string::npos);
    bad.CloseWorkbook();
    bad.Settings().filePath = dir.Write("fake.xls", std::string(600, 'x')).string();
    EXPECT_FALSE(bad.RunImport());
    bad.CloseWorkbook();
    bad.Settings().filePath = dir.Write("fake.ods", "not a zip").string();
    EXPECT_FALSE(bad.RunImport());
    // The .ods reader names its own format here, unlike the general text expected for the broken
    // .xlsx above.
    EXPECT_NE(boxes.shown.back().first.find("not a readable OpenDocument spreadsheet"), std::string::npos);
    bad.CloseWorkbook();
    // The path is that of the good workbook again, so the failure can come from the worksheet
    // index alone.
    bad.Settings().filePath = path;
    bad.Settings().worksheetIndex = 0;  // two sheets: one must be chosen
    EXPECT_FALSE(bad.RunImport());
    EXPECT_EQ(boxes.shown.back().first, "Invalid worksheet index");
}

// A one-sheet .xlsx written here, whose sheet part is `sheetData` inside <sheetData>.
std::string MakeSheet(const TempDir& dir, const std::string& name, const std::string& sheetData) {
    const std::string path = (dir / name).string();
    // The reader follows a chain through these parts: the workbook names sheet S with the id rId1,
    // the relationships turn rId1 into worksheets/sheet1.xml, and that target is relative to xl/.
    // A changed id or path in one part must be changed in the others.
    const std::vector<std::pair<const char*, std::string>> parts = {
        {"xl/workbook.xml",
         R"(<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) return {};
    for (const auto& [part, text] : parts) {
        // The last argument, 0, leaves the buffer with the caller: libzip keeps a pointer to the
        // text and reads it in zip_close. That is why the texts are in `parts`, which lives until
        // the function returns, and why the loop takes them by reference.
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        if (!source || zip_file_add(zip, part, source, ZIP_FL_OVERWRITE) < 0) {
            // The archive owns a source once zip_file_add has taken it. Here it was not taken, so
            // it is freed by hand, and the archive is then given up without writing; a null source
            // is accepted.
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    // libzip writes the file in zip_close, so the path is returned only after that has succeeded.
    // An empty string tells the caller of a failure at any step.
    return zip_close(zip) == 0 ? path : std::string();
}

// An inline string keeps the text in the cell itself, so the workbook needs no shared strings
// part. Both arguments go into the XML as they are and must hold no markup characters.
std::string Cell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// References past the sheet's last cell (XFD1048576) make the sheet unreadable, and
// cells far apart are no range to walk: each answer comes at once, whatever the
// references' magnitude.
TEST_F(WorkbookTest, CellReferencesOutsideTheSheetAreRefused) {
    const std::string two = Cell("A1", "name") + Cell("B1", "mobile");
    // The counts expected from each sheet, with 0 for one that is refused. XFD is column 24*676 +
    // 6*26 + 4 = 16384, so XFE is the first column too far. A row that is not written still
    // counts: cells in rows 1 and 3 give 3 rows. The reference with twenty digits has the value 1
    // and is refused for its length. The last case would span 16384 * 1048576 = 17179869184 cells,
    // against 2097152 for "the last cell", which is accepted.
    const struct {
        const char* what;
        std::string sheetData;
        int rows, columns;
    } cases[] = {
        {"inside", "<row r=\"1\">" + two + "</row><row r=\"3\">" + Cell("XFD3", "x") + "</row>", 3, 16384},
        {"the last cell", "<row>" + two + "</row><row r=\"1048576\">" + Cell("A1048576", "x") + "</row>", 1048576,
         2},
        {"column past XFD", "<row>" + two + Cell("XFE1", "x") + "</row>", 0, 0},
        {"four letters", "<row>" + two + Cell("AXFD1", "x") + "</row>", 0, 0},
        {"row past the last", "<row>" + two + Cell("A1048577", "x") + "</row>", 0, 0},
        {"far past both", "<row>" + two + Cell("AXFD10485761", "x") + "</row>", 0, 0},
        {"long digits", "<row>" + two + Cell("A00000000000000000001", "x") + "</row>", 0, 0},
        {"row attribute past the last", "<row>" + two + "</row><row r=\"99999999999\"><c><v>1</v></c></row>", 0,
         0},
        {"columns without references past XFD",
         "<row>" + [] {
             std::string row;
             // The loop includes 16384 and so writes 16385 cells, one more than the columns up to
             // XFD. Without references a cell's column comes from its place in the row, so this
             // tests the counting and not the parsing of letters.
             for (int i = 0; i <= 16384; ++i) row += "<c><v>1</v></c>";
             return row;
         }() + "</row>",
         0, 0},
        // Valid, but two cells spanning the whole sheet: refused rather than walked.
        {"two far corners", "<row>" + Cell("A1", "a") + "</row><row r=\"1048576\">" + Cell("XFD1048576", "z") +
                                "</row>",
         0, 0},
    };
    for (const auto& c : cases) {
        // Every case writes to the same name; ZIP_TRUNCATE makes the archive start empty each
        // time.
        const std::string path = MakeSheet(dir, "hostile.xlsx", c.sheetData);
        ASSERT_FALSE(path.empty()) << c.what;
        CXlsxWorkbook book;
        std::string error;
        // Opening and selecting succeed for the refused sheets too, since a bad reference is met
        // when ReadUsedRange reads the cells.
        ASSERT_TRUE(book.Open(path, error)) << c.what << ": " << error;
        ASSERT_TRUE(book.SelectWorksheet(1)) << c.what;
        // ReadUsedRange gives one less than the row count, and also 0 for a refused sheet, so the
        // row count is checked separately.
        EXPECT_EQ(book.ReadUsedRange(), c.rows > 0 ? c.rows - 1 : 0) << c.what;
        EXPECT_EQ(book.GetRowCount(), c.rows) << c.what;
        EXPECT_EQ(book.GetColumnCount(), c.columns) << c.what;
        // A refused sheet keeps nothing: the cells read before the bad reference, such as "name"
        // in A1, must be gone too.
        if (c.rows > 0) EXPECT_EQ(book.GetCellText(0, 0), "name") << c.what;
        else EXPECT_EQ(book.GetCellText(0, 0), "") << c.what;
    }
}

// A part of `head`, `fill` bytes of blanks and `tail`, made while libzip packs it:
// never held whole, here or there.
struct BlankFilledPart {
    // `at` is the read position in the three pieces laid end to end. With a head of 10 bytes, a
    // fill of 100 and a tail of 5, positions 0 to 9 are the head, 10 to 109 blanks, and 110 to 114
    // the tail's bytes 0 to 4.
    std::string head, tail;
    std::uint64_t fill = 0;
    std::uint64_t at = 0;

    std::uint64_t Size() const { return head.size() + fill + tail.size(); }
    // libzip pulls the part through this function: `state` is the pointer given to
    // zip_source_function, and the meaning of `data` and `len` depends on the command. A negative
    // result reports failure, as for a command not handled here.
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* part = static_cast<BlankFilledPart*>(state);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // Each opening starts from the first byte. If the position were kept, a source
                // opened a second time would look empty.
                part->at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                auto* out = static_cast<char*>(data);
                zip_uint64_t n = 0;
                // Fills the buffer across the borders of the pieces, so one call may deliver the
                // end of the head and the first blanks. At the end of the part the loop does not
                // run, and the 0 returned tells libzip that the data is complete.
                while (n < len && part->at < part->Size()) {
                    const std::uint64_t i = part->at;
                    const std::uint64_t fillEnd = part->head.size() + part->fill;
                    if (i < part->head.size()) {
                        out[n] = part->head[i];
                    } else if (i < fillEnd) {
                        // The run is limited both by the room left in the buffer and by the blanks
                        // left. With len 8192, n 50 and a million blanks to go it is 8142, set in
                        // one step and not byte by byte, which counts for a part of this size.
                        const std::uint64_t run = std::min<std::uint64_t>(len - n, fillEnd - i);
                        std::memset(out + n, ' ', run);
                        n += run;
                        part->at += run;
                        // The run has already moved both counters; falling through to the
                        // increments below would skip a byte of the part and leave one of the
                        // buffer unset.
                        continue;
                    } else {
                        out[n] = part->tail[i - fillEnd];
                    }
                    ++n;
                    ++part->at;
                }
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = part->Size();
                // libzip looks only at fields whose bit is set in `valid`, so the size has to be
                // marked as known.
                st->valid |= ZIP_STAT_SIZE;
                // For this command libzip expects the size of the structure that was filled in,
                // not 0.
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return 2 * sizeof(int);
            case ZIP_SOURCE_FREE:
                // The part is a local variable of MakeBlankFilledSheet, so there is nothing to
                // release here.
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // The list of commands has no count and must end with -1.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return -1;
        }
    }
};

// A one-sheet .xlsx whose sheet part holds `sheetData` followed by `blanks` blanks.
std::string MakeBlankFilledSheet(const TempDir& dir, const std::string& sheetData, std::uint64_t blanks) {
    const std::string path = (dir / "filled.xlsx").string();
    // The braces follow the order of the fields, head, tail, fill, and so the blanks come last
    // although they lie between the other two in the part. `at` keeps its 0.
    BlankFilledPart sheet{"<worksheet><sheetData>" + sheetData, "</sheetData></worksheet>", blanks};
    const std::vector<std::pair<const char*, std::string>> parts = {
        {"xl/workbook.xml",
         R"(<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
    };
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) return {};
    for (const auto& [part, text] : parts) {
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        if (!source || zip_file_add(zip, part, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    // libzip keeps the address of `sheet` and calls back during zip_close, so `sheet` must stay in
    // place until then.
    zip_source_t* source = zip_source_function(zip, &BlankFilledPart::Callback, &sheet);
    // An index of -1 stands for both failures, no source and a source not added, so that one
    // branch cleans up after either.
    const zip_int64_t index = source ? zip_file_add(zip, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        zip_source_free(source);
        zip_discard(zip);
        return {};
    }
    // Deflate turns the long run of blanks into a small file, and level 1 is the quickest, so the
    // test pays little for a part of this size.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    return zip_close(zip) == 0 ? path : std::string();
}

// A progress display that keeps what it was told. Show and Close go into one log, which proves
// their order and that neither came twice; updates are counted, since their number depends on how
// the part is read.
class RecordedProgress final : public IProgressDisplay {
public:
    void Show(const std::string& text, int steps) override {
        shown = true;
        log.push_back("show " + text + " " + std::to_string(steps));
    }
    void Update(int step, const std::string&) override {
        shown = true;
        ++updates;
        last = step;
    }
    void Close() override {
        shown = false;
        log.push_back("close");
    }
    bool IsShown() const override { return shown; }

    std::vector<std::string> log;
    int updates = 0, last = 0;
    bool shown = false;
};

// A sheet part that unpacks to more than an import reads is refused before it is
// unpacked, with the reason, in the preview and in the import alike.
TEST_F(WorkbookTest, ASheetThatUnpacksPastTheCapIsRefusedWithTheReason) {
    // The blanks alone are as long as the cap, and the markup around them takes the part just past
    // it. The two rows are valid, so without the cap they would be read and Ann imported.
    const std::string path =
        MakeBlankFilledSheet(dir, "<row>" + Cell("A1", "name") + Cell("B1", "mobile") + "</row><row>" +
                                      Cell("A2", "Ann") + Cell("B2", "447700900123") + "</row>",
                             kMaxWorkbookUnpackedBytes);
    ASSERT_FALSE(path.empty());
    CXlsxWorkbook book;
    std::string error;
    // Opening does not unpack the sheet part, so it succeeds, and the refusal comes when the
    // preview reads the sheet.
    ASSERT_TRUE(book.Open(path, error)) << error;
    const PreviewTable table = LoadWorkbookPreview(book, 1, true);
    EXPECT_EQ(table.error, workbook_texts::kTooLarge);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(book.GetRowCount(), 0);

    CImportEngine engine(contacts(), groups());
    auto& s = engine.Settings();
    s.importType = IMPORT_TYPE_WORKBOOK;
    s.filePath = path;
    s.worksheetIndex = 1;
    s.firstRowHoldsNames = true;
    s.columnMap = {{0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
    EXPECT_FALSE(engine.RunImport());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, workbook_texts::kTooLarge);
    // The import stops before its question is put to the user, so nothing can have been confirmed
    // or stored.
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_FALSE(contacts().HasContact(1700900123));
}

// A large sheet part is read in pieces (cells across the pieces' borders whole)
// with its unpacking on the progress display, which closes after.
TEST_F(WorkbookTest, ALargeSheetIsReadInPiecesWithProgress) {
    std::string rows = "<row>" + Cell("A1", "name") + Cell("B1", "mobile") + "</row>";
    // This local kRows hides the table of the same name at the top.
    constexpr int kRows = 60000;
    for (int r = 2; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        // Names are inline strings and mobile numbers plain numeric cells. Adding r to 900000
        // keeps six digits for every row: row 2 gives 447700900002 and row 60000 gives
        // 447700960000.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Name " + n +
                "</t></is></c><c r=\"B" + n + "\"><v>447700" + std::to_string(900000 + r) + "</v></c></row>";
    }
    // The blanks alone are kSheetProgressBytes long, so the part is longer than that whatever the
    // rows add.
    const std::string path = MakeBlankFilledSheet(dir, rows, kSheetProgressBytes);
    ASSERT_FALSE(path.empty());
    RecordedProgress progress;
    SetProgressDisplay(&progress);
    CXlsxWorkbook book;
    std::string error;
    ASSERT_TRUE(book.Open(path, error)) << error;
    ASSERT_TRUE(book.SelectWorksheet(1));
    EXPECT_EQ(book.ReadUsedRange(), kRows - 1);
    // The display is a local object and is taken out again before the test ends; later tests would
    // otherwise report to an object that is gone.
    SetProgressDisplay(nullptr);
    EXPECT_EQ(book.GetReadError(), "");
    ASSERT_EQ(book.GetRowCount(), kRows);
    // Steps of 997 check 61 rows spread over the sheet, so that a cell damaged where two pieces
    // meet is likely to show. Row r of the sheet is r - 1 here.
    for (int r = 2; r <= kRows; r += 997) {
        EXPECT_EQ(book.GetCellText(0, r - 1), "Name " + std::to_string(r));
        EXPECT_EQ(book.GetCellText(1, r - 1), "447700" + std::to_string(900000 + r));
    }
    ASSERT_EQ(progress.log.size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the entry is the number of steps,
    // which is left open.
    EXPECT_EQ(progress.log[0].rfind(std::string("show ") + workbook_texts::kReadingSheet, 0), 0u) << progress.log[0];
    EXPECT_EQ(progress.log[1], "close");
    EXPECT_GE(progress.updates, 4);
}

// Repeated cells that would stand for more cells than a sheet may hold: refused
// with the reason rather than expanded.
TEST_F(WorkbookTest, MoreCellsThanASheetMayHoldAreRefusedWithTheReason) {
    const std::string path = (dir / "many.ods").string();
    // One written cell stands for 5001 * 1000 = 5001000 cells, so the file is tiny and the count
    // can be known from the repeat attributes before anything is expanded.
    const std::string content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
        R"(<table:table table:name="Many"><table:table-row table:number-rows-repeated="5001">)"
        R"(<table:table-cell table:number-columns-repeated="1000" office:value-type="string"><text:p>x</text:p>)"
        R"(</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>)"
        R"(</office:document-content>)";
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    // As in MakeSheet the buffer is not copied, so `content` must outlive zip_close.
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(zip, "content.xml", source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
    COdsWorkbook book;
    std::string error;
    ASSERT_TRUE(book.Open(path, error)) << error;
    ASSERT_TRUE(book.SelectWorksheet(1));
    EXPECT_EQ(book.ReadUsedRange(), 0);
    EXPECT_EQ(book.GetRowCount(), 0);
    // A result of 0 rows also comes from a sheet with one cell or none; the read error tells a
    // refusal from those.
    EXPECT_EQ(book.GetReadError(), workbook_texts::kTooManyCells);
}

}  // namespace
}  // namespace missivant::test
