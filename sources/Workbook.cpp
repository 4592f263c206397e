#include "sources/Workbook.h"

#include <expat.h>
#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "storage/FileUtils.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

std::string LocalName(const XML_Char* name) {
    std::string n = name;
    const auto colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

std::string Attribute(const XML_Char** attrs, const std::string& local) {
    for (int i = 0; attrs[i]; i += 2)
        if (LocalName(attrs[i]) == local) return attrs[i + 1];
    return {};
}

// Runs expat over `xml` with start/end/text callbacks on local names.
struct XmlWalk {
    std::function<void(const std::string&, const XML_Char**)> start;
    std::function<void(const std::string&)> end;
    std::function<void(const XML_Char*, int)> text;

    bool Run(const std::string& xml) {
        XML_Parser p = XML_ParserCreate(nullptr);
        if (!p) return false;
        XML_SetUserData(p, this);
        XML_SetElementHandler(
            p,
            [](void* u, const XML_Char* n, const XML_Char** a) {
                auto* w = static_cast<XmlWalk*>(u);
                if (w->start) w->start(LocalName(n), a);
            },
            [](void* u, const XML_Char* n) {
                auto* w = static_cast<XmlWalk*>(u);
                if (w->end) w->end(LocalName(n));
            });
        XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
            auto* w = static_cast<XmlWalk*>(u);
            if (w->text) w->text(s, len);
        });
        const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        return ok;
    }
};

bool ReadEntry(zip_t* zip, const std::string& name, std::string& out) {
    zip_stat_t st;
    if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    if (st.size > 512u * 1024u * 1024u) return false;  // no worksheet part is that large
    zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
    if (!f) return false;
    out.assign(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size);
}

// The largest worksheet of the format: 16,384 columns (A to XFD), 1,048,576 rows.
constexpr long kMaxSheetColumns = 16384;
constexpr long kMaxSheetRows = 1048576;
// A used range may cover at most this many positions, or 64 for each cell that holds
// a text where that is more: the callers walk the range position by position, so a
// few cells far apart must not make them walk (or allocate) billions.
constexpr long long kFreeRangeCells = 65536LL * 256;  // the older format's whole sheet
constexpr long long kRangeCellsPerCell = 64;

// "BC12" -> column 54 (from 0), row 11 (from 0); false when malformed or outside the
// sheet. At most three letters and seven digits are read.
bool ParseCellRef(const std::string& ref, int& column, int& row) {
    std::size_t i = 0;
    long col = 0;
    while (i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z') col = col * 26 + (ref[i++] - 'A' + 1);
    const std::size_t letters = i;
    long r = 0;
    while (i < ref.size() && i - letters < 7 && ref[i] >= '0' && ref[i] <= '9') r = r * 10 + (ref[i++] - '0');
    if (letters == 0 || i == letters || i != ref.size()) return false;
    if (col > kMaxSheetColumns || r < 1 || r > kMaxSheetRows) return false;
    column = static_cast<int>(col - 1);
    row = static_cast<int>(r - 1);
    return true;
}

// A row number attribute ("1" to "1048576") as a row from 0; false otherwise.
bool ParseRowNumber(const std::string& text, int& row) {
    if (text.empty() || text.size() > 7) return false;
    long r = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        r = r * 10 + (ch - '0');
    }
    if (r < 1 || r > kMaxSheetRows) return false;
    row = static_cast<int>(r - 1);
    return true;
}

}  // namespace

// --- shared ------------------------------------------------------------------------------

std::string CWorkbookBase::NumberText(double value) {
    if (!std::isfinite(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e18) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {  // a small fraction: fixed form, trailing zeros dropped
        std::snprintf(buf, sizeof buf, "%.15f", value);
        s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

bool CWorkbookBase::SelectWorksheet(int index) {
    if (!open_ || index < 1 || index > GetWorksheetCount()) return false;
    selected_ = index;
    return true;
}

int CWorkbookBase::ReadUsedRange() {
    rows_ = columns_ = firstRow_ = firstColumn_ = 0;
    if (selected_ < 1) return 0;
    cells_.clear();
    if (!LoadCells() || cells_.empty()) {
        cells_.clear();
        return 0;
    }
    int minR = cells_.begin()->first.first, maxR = minR, minC = cells_.begin()->first.second, maxC = minC;
    for (const auto& [rc, text] : cells_) {
        (void)text;
        minR = std::min(minR, rc.first);
        maxR = std::max(maxR, rc.first);
        minC = std::min(minC, rc.second);
        maxC = std::max(maxC, rc.second);
    }
    const int rows = maxR - minR + 1, columns = maxC - minC + 1;
    if (rows <= 1 && columns <= 1) return 0;  // a single cell counts as no range
    const long long area = static_cast<long long>(rows) * columns;
    if (area > std::max(kFreeRangeCells, kRangeCellsPerCell * static_cast<long long>(cells_.size()))) {
        cells_.clear();  // a few cells far apart: refused rather than walked
        return 0;
    }
    firstRow_ = minR;
    firstColumn_ = minC;
    rows_ = rows;
    columns_ = columns;
    return rows_ - 1;
}

std::string CWorkbookBase::GetCellText(int column, int row) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
    auto it = cells_.find({row + firstRow_, column + firstColumn_});
    return it == cells_.end() ? std::string() : it->second;
}

// --- xlsx --------------------------------------------------------------------------------

bool CXlsxWorkbook::Open(const std::string& path, std::string& error) {
    Close();
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        error = "The file is not a readable .xlsx workbook.";
        return false;
    }
    std::string workbook, rels, shared;
    if (!ReadEntry(zip, "xl/workbook.xml", workbook) || !ReadEntry(zip, "xl/_rels/workbook.xml.rels", rels)) {
        zip_close(zip);
        error = "The file is not a readable .xlsx workbook.";
        return false;
    }
    const bool haveShared = ReadEntry(zip, "xl/sharedStrings.xml", shared);
    zip_close(zip);

    std::map<std::string, std::string> targets;
    XmlWalk relWalk;
    relWalk.start = [&](const std::string& n, const XML_Char** a) {
        if (n == "Relationship") targets[Attribute(a, "Id")] = Attribute(a, "Target");
    };
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
    XmlWalk bookWalk;
    bookWalk.start = [&](const std::string& n, const XML_Char** a) {
        if (n == "sheet") sheets.emplace_back(Attribute(a, "name"), Attribute(a, "id"));
    };
    if (!relWalk.Run(rels) || !bookWalk.Run(workbook)) {
        error = "The workbook's structure could not be read.";
        return false;
    }
    for (const auto& [name, id] : sheets) {
        std::string target = targets[id];
        if (target.empty()) continue;
        target = target[0] == '/' ? target.substr(1) : "xl/" + target;
        sheetNames_.push_back(name);
        sheetParts_.push_back(target);
    }
    if (haveShared) {
        bool inSi = false, inT = false, inPhonetic = false;
        std::string current;
        XmlWalk walk;
        walk.start = [&](const std::string& n, const XML_Char**) {
            if (n == "si") {
                inSi = true;
                current.clear();
            } else if (n == "rPh") {
                inPhonetic = true;
            } else if (n == "t") {
                inT = true;
            }
        };
        walk.end = [&](const std::string& n) {
            if (n == "si") {
                shared_.push_back(current);
                inSi = false;
            } else if (n == "rPh") {
                inPhonetic = false;
            } else if (n == "t") {
                inT = false;
            }
        };
        walk.text = [&](const XML_Char* s, int len) {
            if (inSi && inT && !inPhonetic) current.append(s, static_cast<std::size_t>(len));
        };
        if (!walk.Run(shared)) {
            error = "The workbook's shared strings could not be read.";
            return false;
        }
    }
    path_ = path;
    open_ = true;
    return true;
}

void CXlsxWorkbook::Close() {
    open_ = false;
    sheetNames_.clear();
    sheetParts_.clear();
    shared_.clear();
    cells_.clear();
    selected_ = 0;
    rows_ = columns_ = 0;
}

bool CXlsxWorkbook::SelectWorksheet(int index) {
    if (!open_ || index < 1 || index > GetWorksheetCount()) return false;
    selected_ = index;
    return true;
}

bool CXlsxWorkbook::LoadCells() {
    int code = 0;
    zip_t* zip = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip) return false;
    std::string xml;
    const bool read = ReadEntry(zip, sheetParts_[static_cast<std::size_t>(selected_ - 1)], xml);
    zip_close(zip);
    if (!read) return false;

    // A row or cell outside the sheet's limits makes the worksheet unreadable: the
    // rest of the part is skipped and the sheet gives no cells.
    int row = -1, nextColumn = 0, column = 0;
    bool outside = false;
    std::string type, value;
    bool inCell = false, inValue = false, inInline = false, inT = false;
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char** a) {
        if (outside) return;
        if (n == "row") {
            const std::string r = Attribute(a, "r");
            if (r.empty()) ++row;
            else if (!ParseRowNumber(r, row)) outside = true;
            if (row >= kMaxSheetRows) outside = true;
            nextColumn = 0;
        } else if (n == "c") {
            inCell = true;
            type = Attribute(a, "t");
            value.clear();
            const std::string ref = Attribute(a, "r");
            int c = nextColumn, r = row;
            if (!ref.empty() && !ParseCellRef(ref, c, r)) outside = true;
            if (c >= kMaxSheetColumns) outside = true;
            column = c;
            row = r;
            nextColumn = c + 1;
        } else if (inCell && n == "v") {
            inValue = true;
        } else if (inCell && n == "is") {
            inInline = true;
        } else if (inInline && n == "t") {
            inT = true;
        }
    };
    walk.end = [&](const std::string& n) {
        if (n == "v") {
            inValue = false;
        } else if (n == "t") {
            inT = false;
        } else if (n == "is") {
            inInline = false;
        } else if (n == "c" && inCell) {
            inCell = false;
            std::string text;
            if (type == "s") {
                const long i = std::strtol(value.c_str(), nullptr, 10);
                if (i >= 0 && static_cast<std::size_t>(i) < shared_.size())
                    text = shared_[static_cast<std::size_t>(i)];
            } else if (type == "str" || type == "inlineStr") {
                text = value;
            } else if (type == "b") {
                text = value == "1" ? "TRUE" : value.empty() ? "" : "FALSE";
            } else if (type == "e") {
                text.clear();
            } else if (!value.empty()) {
                char* end = nullptr;
                const double d = std::strtod(value.c_str(), &end);
                text = (end && *end == '\0') ? NumberText(d) : value;
            }
            if (!text.empty() && row >= 0 && !outside) cells_[{row, column}] = text;
        }
    };
    walk.text = [&](const XML_Char* s, int len) {
        if (inValue || inT) value.append(s, static_cast<std::size_t>(len));
    };
    return walk.Run(xml) && !outside;
}

// --- xls ---------------------------------------------------------------------------------

bool CXlsWorkbook::Open(const std::string& path, std::string& error) {
    Close();
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        error = "The file is not a readable .xls workbook.";
        return false;
    }
    handle_ = handle;
    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle_, i, &name);
        sheetNames_.push_back(name ? name : "");
    }
    open_ = true;
    return true;
}

void CXlsWorkbook::Close() {
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
    open_ = false;
    sheetNames_.clear();
    cells_.clear();
    selected_ = 0;
    rows_ = columns_ = 0;
}

bool CXlsWorkbook::SelectWorksheet(int index) {
    if (!open_ || index < 1 || index > GetWorksheetCount()) return false;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index - 1)) != FREEXL_OK)
        return false;
    selected_ = index;
    return true;
}

bool CXlsWorkbook::LoadCells() {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) return false;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle_, r, c, &cell) != FREEXL_OK) continue;
            std::string text;
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = std::to_string(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = cell.value.text_value ? cell.value.text_value : "";
                    break;
                default:
                    break;
            }
            if (!text.empty()) cells_[{static_cast<int>(r), static_cast<int>(c)}] = text;
        }
    }
    return true;
}

// --- ods ---------------------------------------------------------------------------------

namespace {

constexpr char kNotOds[] = "The file is not a readable OpenDocument spreadsheet.";
// A spreadsheet application's own bounds; repeated rows and cells beyond them (saved
// to fill a sheet's empty rest) are never expanded.
constexpr long kOdsRows = 1048576, kOdsColumns = 16384;
constexpr std::size_t kOdsCells = 5'000'000;

long RepeatCount(const XML_Char** attrs, const std::string& name) {
    const long n = std::strtol(Attribute(attrs, name).c_str(), nullptr, 10);
    return n < 1 ? 1 : std::min(n, kOdsRows * kOdsColumns);
}

}  // namespace

bool COdsWorkbook::Open(const std::string& path, std::string& error) {
    Close();
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        error = kNotOds;
        return false;
    }
    std::string content;
    const bool read = ReadEntry(zip, "content.xml", content);
    zip_close(zip);
    if (!read) {
        error = kNotOds;
        return false;
    }
    int depth = 0;  // tables inside a cell are part of that cell
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char** a) {
        if (n == "table" && depth++ == 0) sheetNames_.push_back(Attribute(a, "name"));
    };
    walk.end = [&](const std::string& n) {
        if (n == "table") --depth;
    };
    if (!walk.Run(content) || sheetNames_.empty()) {
        sheetNames_.clear();
        error = "The workbook's structure could not be read.";
        return false;
    }
    path_ = path;
    open_ = true;
    return true;
}

void COdsWorkbook::Close() {
    open_ = false;
    sheetNames_.clear();
    cells_.clear();
    selected_ = 0;
    rows_ = columns_ = 0;
}

bool COdsWorkbook::LoadCells() {
    int code = 0;
    zip_t* zip = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip) return false;
    std::string content;
    const bool read = ReadEntry(zip, "content.xml", content);
    zip_close(zip);
    if (!read) return false;

    // Row and column of the next cell; a repeat count says how many rows or cells
    // one element stands for.
    int table = 0, depth = 0, annotation = 0, paragraphs = 0;
    long row = 0, column = 0, rowRepeat = 1, cellRepeat = 1;
    bool inSheet = false, inCell = false, inParagraph = false, tooMany = false;
    std::string type, value, text;
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char** a) {
        if (n == "table") {
            if (depth++ == 0) {
                inSheet = ++table == selected_;
                row = 0;
            }
            return;
        }
        if (!inSheet || depth != 1) return;
        if (n == "table-row") {
            rowRepeat = RepeatCount(a, "number-rows-repeated");
            column = 0;
        } else if (n == "table-cell" || n == "covered-table-cell") {
            inCell = true;
            cellRepeat = RepeatCount(a, "number-columns-repeated");
            type = Attribute(a, "value-type");
            value = type == "boolean" ? Attribute(a, "boolean-value") : Attribute(a, "value");
            text.clear();
            paragraphs = 0;
        } else if (inCell && n == "annotation") {
            ++annotation;
        } else if (inCell && annotation == 0) {
            if (n == "p" || n == "h") {
                if (paragraphs++ > 0) text += '\n';
                inParagraph = true;
            } else if (inParagraph && n == "s") {
                text.append(static_cast<std::size_t>(std::min(RepeatCount(a, "c"), 1000L)), ' ');
            } else if (inParagraph && n == "tab") {
                text += '\t';
            } else if (inParagraph && n == "line-break") {
                text += '\n';
            }
        }
    };
    walk.end = [&](const std::string& n) {
        if (n == "table") {
            if (--depth == 0) inSheet = false;
            return;
        }
        if (!inSheet || depth != 1) return;
        if (n == "p" || n == "h") {
            inParagraph = false;
        } else if (n == "annotation") {
            --annotation;
        } else if (n == "table-cell" || n == "covered-table-cell") {
            inCell = false;
            std::string cell;
            if (type == "float" || type == "percentage" || type == "currency") {
                char* end = nullptr;
                const double d = std::strtod(value.c_str(), &end);
                cell = !value.empty() && end && *end == '\0' ? NumberText(d) : text;
            } else if (type == "boolean") {
                cell = value == "true" ? "TRUE" : value == "false" ? "FALSE" : text;
            } else {
                cell = text;  // strings, dates and times as the sheet shows them
            }
            if (!cell.empty()) {
                for (long r = row; r < row + rowRepeat && r < kOdsRows && !tooMany; ++r)
                    for (long c = column; c < column + cellRepeat && c < kOdsColumns; ++c) {
                        cells_[{static_cast<int>(r), static_cast<int>(c)}] = cell;
                        if (cells_.size() > kOdsCells) {
                            tooMany = true;
                            break;
                        }
                    }
            }
            column = std::min(column + cellRepeat, kOdsColumns);
        } else if (n == "table-row") {
            row = std::min(row + rowRepeat, kOdsRows);
        }
    };
    walk.text = [&](const XML_Char* s, int len) {
        if (inSheet && inCell && inParagraph && annotation == 0) text.append(s, static_cast<std::size_t>(len));
    };
    return walk.Run(content) && !tooMany;
}

// --- routing -----------------------------------------------------------------------------

std::unique_ptr<IWorkbook> CreateWorkbookForFile(const std::string& path) {
    const std::string ext = GetFileExtensionLower(path);
    if (ext == "xlsx" || ext == ".xlsx") return std::make_unique<CXlsxWorkbook>();
    if (ext == "xls" || ext == ".xls") return std::make_unique<CXlsWorkbook>();
    if (ext == "ods" || ext == ".ods") return std::make_unique<COdsWorkbook>();
    // Any other name: the file's contents tell.
    switch (DetectFileType(path, false)) {
        case ImportFileType::CompoundDocument:
            return std::make_unique<CXlsWorkbook>();
        case ImportFileType::OpenDocumentSpreadsheet:
            return std::make_unique<COdsWorkbook>();
        default:
            return nullptr;
    }
}

}  // namespace missivant
