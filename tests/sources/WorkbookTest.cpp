// The workbook readers on files written at test time by foreign tools (openpyxl for
// .xlsx, xlwt for .xls; .ods written as LibreOffice writes it): the same cell texts
// as the CSV they were made from, numeric mobile numbers as plain digits, and the
// import of a workbook into the store.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../contacts/ContactsFixture.h"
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

class WorkbookTest : public ContactsFixture {
protected:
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
        if (path.empty()) GTEST_SKIP() << "python3-openpyxl or python3-xlwt is not installed";
        auto book = CreateWorkbookForFile(path);
        ASSERT_TRUE(book) << kind;
        std::string error;
        ASSERT_TRUE(book->Open(path, error)) << kind << ": " << error;
        ASSERT_EQ(book->GetWorksheetCount(), 2) << kind;
        ASSERT_TRUE(book->SelectWorksheet(1));
        EXPECT_EQ(book->GetWorksheetName(), "People");
        EXPECT_EQ(book->ReadUsedRange(), 3) << kind;
        ASSERT_EQ(book->GetRowCount(), 4);
        ASSERT_EQ(book->GetColumnCount(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(book->GetCellText(c, r), kRows[r][c]) << kind << " r" << r << " c" << c;
        ASSERT_TRUE(book->SelectWorksheet(2));
        EXPECT_EQ(book->ReadUsedRange(), 0);  // a single cell is no range
        EXPECT_EQ(book->GetRowCount(), 0);
        EXPECT_FALSE(book->SelectWorksheet(3));
    }
}

TEST_F(WorkbookTest, NumbersAreNeverInExponentForm) {
    EXPECT_EQ(CWorkbookBase::NumberText(447700900123.0), "447700900123");
    EXPECT_EQ(CWorkbookBase::NumberText(1e17), "100000000000000000");
    EXPECT_EQ(CWorkbookBase::NumberText(2.5), "2.5");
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
    s.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    boxes.answers = {BoxAnswer::Yes};
    ASSERT_TRUE(engine.RunImport());
    EXPECT_NE(boxes.asked[0].find("2 Contacts are ready to be imported.\n1 will be skipped"),
              std::string::npos);
    EXPECT_EQ(engine.Inserted(), 2);
    EXPECT_TRUE(contacts().HasContact(1700900124));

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
    EXPECT_NE(boxes.shown.back().first.find("not a readable OpenDocument spreadsheet"), std::string::npos);
    bad.CloseWorkbook();
    bad.Settings().filePath = path;
    bad.Settings().worksheetIndex = 0;  // two sheets: one must be chosen
    EXPECT_FALSE(bad.RunImport());
    EXPECT_EQ(boxes.shown.back().first, "Invalid worksheet index");
}

// A one-sheet .xlsx written here, whose sheet part is `sheetData` inside <sheetData>.
std::string MakeSheet(const TempDir& dir, const std::string& name, const std::string& sheetData) {
    const std::string path = (dir / name).string();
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
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        if (!source || zip_file_add(zip, part, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    return zip_close(zip) == 0 ? path : std::string();
}

std::string Cell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// References past the sheet's last cell (XFD1048576) make the sheet unreadable, and
// cells far apart are no range to walk: each answer comes at once, whatever the
// references' magnitude.
TEST_F(WorkbookTest, CellReferencesOutsideTheSheetAreRefused) {
    const std::string two = Cell("A1", "name") + Cell("B1", "mobile");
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
        const std::string path = MakeSheet(dir, "hostile.xlsx", c.sheetData);
        ASSERT_FALSE(path.empty()) << c.what;
        CXlsxWorkbook book;
        std::string error;
        ASSERT_TRUE(book.Open(path, error)) << c.what << ": " << error;
        ASSERT_TRUE(book.SelectWorksheet(1)) << c.what;
        EXPECT_EQ(book.ReadUsedRange(), c.rows > 0 ? c.rows - 1 : 0) << c.what;
        EXPECT_EQ(book.GetRowCount(), c.rows) << c.what;
        EXPECT_EQ(book.GetColumnCount(), c.columns) << c.what;
        if (c.rows > 0) EXPECT_EQ(book.GetCellText(0, 0), "name") << c.what;
        else EXPECT_EQ(book.GetCellText(0, 0), "") << c.what;
    }
}

}  // namespace
}  // namespace missivant::test
