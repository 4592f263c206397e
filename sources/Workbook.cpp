/*
 * Reads the cells of .xlsx, .xls and .ods spreadsheets as text behind one interface.
 * CreateWorkbookForFile picks the reader; Open then lists the worksheets, SelectWorksheet chooses
 * one by its number from 1, and ReadUsedRange calls the format's LoadCells and works out the range
 * that GetCellText reads from, so the calls have to come in that order. The loaders pass cells to
 * the base class, which keeps positions apart from texts: a cell is a row, a column and a slice of
 * a long string. The two zipped formats are walked by XmlWalk as a stream of elements.
 */
#include "sources/Workbook.h"

#include <expat.h>
#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

// The parser is created without namespace handling, so names arrive with the prefix the file
// chose; "r:id" gives "id".
std::string LocalName(const XML_Char* name) {
    std::string n = name;
    const auto colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

// expat passes names and values in turn, ended by a null pointer, hence the step of two. A missing
// attribute and an empty one both give an empty text.
std::string Attribute(const XML_Char** attrs, const std::string& local) {
    for (int i = 0; attrs[i]; i += 2)
        if (LocalName(attrs[i]) == local) return attrs[i + 1];
    return {};
}

// Runs expat over one zip entry, unpacked and parsed in pieces, with start/end/text
// callbacks on local names. A callback may stop the walk.
struct XmlWalk {
    // Stopped is kept apart from Malformed because expat reports both as a failed parse; a caller
    // that stopped the walk itself knows the reason.
    enum class Outcome { Ok, NoEntry, TooLarge, Malformed, Stopped };

    std::function<void(const std::string&, const XML_Char**)> start;
    std::function<void(const std::string&)> end;
    std::function<void(const XML_Char*, int)> text;

    // Ends the parse for good (XML_FALSE means it cannot be resumed). expat may still deliver a
    // few callbacks afterwards, such as the end of an empty element, so callbacks must tolerate
    // being called once more.
    void Stop() {
        if (stopped_ || !parser_) return;
        stopped_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }

    // Walks entry `name`; `unpacked` counts the bytes this import unpacked so far
    // and may not pass kMaxWorkbookUnpackedBytes. With `progressText`, a large entry
    // shows its unpacking on the progress display.
    Outcome Run(zip_t* zip, const std::string& name, std::uint64_t& unpacked, const char* progressText) {
        zip_stat_t st;
        if (zip_stat(zip, name.c_str(), 0, &st) != 0) return Outcome::NoEntry;
        // An entry without a stated size counts as 0 here and is held to the cap by the running
        // count in the loop instead.
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // std::min keeps the unsigned subtraction from wrapping when the count has already passed
        // the cap. With a cap of 100 and 30 used, 70 are left, so a size of 71 is refused.
        if (size > kMaxWorkbookUnpackedBytes - std::min(unpacked, kMaxWorkbookUnpackedBytes))
            return Outcome::TooLarge;  // refused before anything is unpacked
        zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
        if (!file) return Outcome::NoEntry;
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) {
            zip_fclose(file);
            return Outcome::Malformed;
        }
        stopped_ = false;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(
            parser_,
            [](void* u, const XML_Char* n, const XML_Char** a) {
                auto* w = static_cast<XmlWalk*>(u);
                if (w->start) w->start(LocalName(n), a);
            },
            [](void* u, const XML_Char* n) {
                auto* w = static_cast<XmlWalk*>(u);
                if (w->end) w->end(LocalName(n));
            });
        XML_SetCharacterDataHandler(parser_, [](void* u, const XML_Char* s, int len) {
            auto* w = static_cast<XmlWalk*>(u);
            if (w->text) w->text(s, len);
        });
        const bool progress = progressText != nullptr && size >= kSheetProgressBytes;
        // A display that was already open before this walk is left open at the end.
        const bool progressWasShown = progress && Progress().IsShown();
        // Steps are kilobytes: an entry of 10 MB gives 10,240 + 1 steps, and the 1 keeps the total
        // above zero.
        if (progress) Progress().Show(progressText, static_cast<int>(size / 1024) + 1);
        std::vector<char> piece(256 * 1024);
        std::uint64_t read = 0, shown = 0;
        Outcome outcome = Outcome::Ok;
        for (;;) {
            const zip_int64_t n = zip_fread(file, piece.data(), piece.size());
            if (n < 0) {
                outcome = Outcome::Malformed;
                break;
            }
            // Counted before parsing, so the piece that passes the cap is not handed to expat.
            unpacked += static_cast<std::uint64_t>(n);
            read += static_cast<std::uint64_t>(n);
            if (unpacked > kMaxWorkbookUnpackedBytes) {
                outcome = Outcome::TooLarge;  // an entry larger than it said
                break;
            }
            // The empty read at the end is passed on as the final piece; that is when expat
            // reports a document that breaks off early.
            const bool last = n == 0;
            if (XML_Parse(parser_, piece.data(), static_cast<int>(n), last ? 1 : 0) != XML_STATUS_OK) {
                outcome = stopped_ ? Outcome::Stopped : Outcome::Malformed;
                break;
            }
            if (last) break;
            if (progress && read - shown >= 1024 * 1024) {
                shown = read;
                Progress().Update(static_cast<int>(std::min(read, size) / 1024) + 1);
            }
        }
        XML_ParserFree(parser_);
        parser_ = nullptr;
        zip_fclose(file);
        if (progress && !progressWasShown) Progress().Close();
        return outcome;
    }

private:
    XML_Parser parser_ = nullptr;
    bool stopped_ = false;
};

// The largest worksheet of the format: 16,384 columns (A to XFD), 1,048,576 rows.
constexpr long kMaxSheetColumns = 16384;
constexpr long kMaxSheetRows = 1048576;
// A used range may cover at most this many positions, or 64 for each cell that holds
// a text where that is more: the callers walk the range position by position, so a
// few cells far apart must not make them walk (or allocate) billions.
constexpr long long kFreeRangeCells = 65536LL * 256;  // the older format's whole sheet
// This limit takes over above 262,144 cells, as 262,144 * 64 = 16,777,216, the range allowed in
// any case.
constexpr long long kRangeCellsPerCell = 64;

// "BC12" -> column 54 (from 0), row 11 (from 0); false when malformed or outside the
// sheet. At most three letters and seven digits are read.
bool ParseCellRef(const std::string& ref, int& column, int& row) {
    // "BC12" runs as B = 2, then 2 * 26 + 3 = 55, less 1 for column 54. "XFD" gives 16384 and is
    // the last column accepted.
    std::size_t i = 0;
    long col = 0;
    while (i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z') col = col * 26 + (ref[i++] - 'A' + 1);
    const std::size_t letters = i;
    long r = 0;
    while (i < ref.size() && i - letters < 7 && ref[i] >= '0' && ref[i] <= '9') r = r * 10 + (ref[i++] - '0');
    // Anything left over, such as a '$', a lower-case letter or an eighth digit, fails here;
    // column and row are then untouched.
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

// Closes the archive on every way out of the function that holds it. Run closes its entry itself
// before it returns, so no entry is still open at that point.
struct ZipCloser {
    zip_t* zip;
    ~ZipCloser() { zip_close(zip); }
};

}  // namespace

// --- shared ------------------------------------------------------------------------------

std::string CWorkbookBase::NumberText(double value) {
    // Infinity and NaN have no text; the loaders treat the empty result as no cell.
    if (!std::isfinite(value)) return {};
    // Whole numbers are written without a decimal point or exponent, so a long number such as
    // 123456789012 keeps its digits. Below 1e18 the text surely fits the 32 bytes.
    if (value == std::floor(value) && std::fabs(value) < 1e18) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[64];
    // Fifteen digits hide the noise of binary fractions: the sum of 0.1 and 0.2 gives 0.3, not
    // 0.30000000000000004.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {  // a small fraction: fixed form, trailing zeros dropped
        // 0.00001234 first prints as 1.234e-05, then as 0.000012340000000, and ends as 0.00001234.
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

// Every way of adding a cell ends here, so the count limit holds for repeated and shared cells as
// well. On false the reason is in readError_, and the loaders stop.
bool CWorkbookBase::Add(const Cell& cell) {
    if (cells_.size() >= kMaxWorksheetCells) {
        readError_ = workbook_texts::kTooManyCells;
        return false;
    }
    cells_.push_back(cell);
    return true;
}

bool CWorkbookBase::AddCell(int row, int column, std::string_view text) {
    // Numbers may give longer texts than their XML; what is held stays within the cap.
    if (text.size() > kMaxWorkbookUnpackedBytes - texts_.size()) {
        readError_ = workbook_texts::kTooLarge;
        return false;
    }
    Cell cell;
    cell.row = row;
    cell.column = column;
    // The offset is the length before the append below, and the text is appended only once the
    // cell is accepted, so a refused cell leaves no stray text.
    cell.offset = static_cast<std::uint32_t>(texts_.size());
    cell.length = static_cast<std::uint32_t>(text.size());
    if (!Add(cell)) return false;
    texts_.append(text);
    return true;
}

// The copy keeps offset, length and the shared flag, so a value repeated a thousand times is
// stored once. It must follow the AddCell whose text it repeats, with no other cell added in
// between.
bool CWorkbookBase::RepeatLastCell(int row, int column) {
    if (cells_.empty()) return false;
    Cell cell = cells_.back();
    cell.row = row;
    cell.column = column;
    return Add(cell);
}

// Points into the shared strings instead of copying the text, so it adds nothing to texts_.
bool CWorkbookBase::AddSharedCell(int row, int column, std::uint32_t offset, std::uint32_t length) {
    Cell cell;
    cell.row = row;
    cell.column = column;
    cell.offset = offset;
    cell.length = length;
    cell.shared = true;
    return Add(cell);
}

void CWorkbookBase::ClearCells() {
    cells_.clear();
    cells_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
}

// Loads the selected sheet and sets the bounds that GetCellText checks. The result is the number
// of the range's last row, counted from 0: ten rows give 9, and a range of one row gives 0, as
// does a sheet without a range.
int CWorkbookBase::ReadUsedRange() {
    // The bounds go to zero first, so after an early return GetCellText gives empty texts and not
    // those of the sheet read before.
    rows_ = columns_ = firstRow_ = firstColumn_ = 0;
    readError_.clear();
    if (selected_ < 1) return 0;
    ClearCells();
    if (!LoadCells() || cells_.empty()) {
        ClearCells();
        return 0;
    }
    // In row and column order; of two cells at one place the later one stays.
    const auto before = [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    std::stable_sort(cells_.begin(), cells_.end(), before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Equal places now stand side by side in reading order, and a cell followed by its equal
        // is skipped: of A1 "x" and A1 "y" only "y" moves to the kept part. The binary search in
        // GetCellText needs this order.
        if (i + 1 < cells_.size() && !before(cells_[i], cells_[i + 1])) continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    int minR = cells_.front().row, maxR = cells_.back().row, minC = cells_.front().column, maxC = minC;
    for (const Cell& cell : cells_) {
        minC = std::min(minC, cell.column);
        maxC = std::max(maxC, cell.column);
    }
    const int rows = maxR - minR + 1, columns = maxC - minC + 1;
    if (rows <= 1 && columns <= 1) return 0;  // a single cell counts as no range
    // Computed in 64 bits: 1,048,576 rows by 16,384 columns would not fit an int.
    const long long area = static_cast<long long>(rows) * columns;
    if (area > std::max(kFreeRangeCells, kRangeCellsPerCell * static_cast<long long>(cells_.size()))) {
        ClearCells();  // a few cells far apart: refused rather than walked
        return 0;
    }
    firstRow_ = minR;
    firstColumn_ = minC;
    rows_ = rows;
    columns_ = columns;
    return rows_ - 1;
}

// Column comes first here, unlike in AddCell. Both count from the corner of the used range, not of
// the sheet: with a range starting at C5, (0, 0) reads C5. A place without a cell gives an empty
// text.
std::string CWorkbookBase::GetCellText(int column, int row) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
    Cell key;
    key.row = row + firstRow_;
    key.column = column + firstColumn_;
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), key, [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    if (it == cells_.end() || it->row != key.row || it->column != key.column) return {};
    const std::string& texts = it->shared ? sharedTexts_ : texts_;
    return texts.substr(it->offset, it->length);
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
    const ZipCloser closer{zip};
    std::uint64_t unpacked = 0;
    // Relationship ids lead to the parts that hold the sheets, as the workbook part itself gives
    // only a name and an id for each.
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
    // Both parts are needed: a file that lacks either is not taken for a workbook. Nothing has
    // been stored in the object yet, so these exits need no Close().
    for (const auto& [walk, part] : {std::pair<XmlWalk*, const char*>{&relWalk, "xl/_rels/workbook.xml.rels"},
                                     std::pair<XmlWalk*, const char*>{&bookWalk, "xl/workbook.xml"}}) {
        switch (walk->Run(zip, part, unpacked, nullptr)) {
            case XmlWalk::Outcome::Ok:
                continue;
            case XmlWalk::Outcome::NoEntry:
                error = "The file is not a readable .xlsx workbook.";
                return false;
            case XmlWalk::Outcome::TooLarge:
                error = workbook_texts::kTooLarge;
                return false;
            default:
                error = "The workbook's structure could not be read.";
                return false;
        }
    }
    for (const auto& [name, id] : sheets) {
        std::string target = targets[id];
        // A sheet whose id leads nowhere is left out, name and part together, so both lists keep
        // matching indexes.
        if (target.empty()) continue;
        // A target is relative to xl/ unless it starts at the root: "worksheets/sheet1.xml" and
        // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
        target = target[0] == '/' ? target.substr(1) : "xl/" + target;
        sheetNames_.push_back(name);
        sheetParts_.push_back(target);
    }
    // The shared strings, one after the other in the shared texts.
    std::string& texts = SharedTexts();
    bool inSi = false, inT = false, inPhonetic = false;
    std::size_t current = 0;
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char**) {
        if (n == "si") {
            inSi = true;
            current = texts.size();
        } else if (n == "rPh") {
            inPhonetic = true;
        } else if (n == "t") {
            inT = true;
        }
    };
    walk.end = [&](const std::string& n) {
        if (n == "si") {
            // One string may come in several formatted runs, whose texts end up side by side:
            // "Hel" and "lo" from offset 40 give the slice (40, 5). An empty string gets its entry
            // too, since cells refer to strings by position.
            shared_.emplace_back(static_cast<std::uint32_t>(current),
                                 static_cast<std::uint32_t>(texts.size() - current));
            inSi = false;
        } else if (n == "rPh") {
            inPhonetic = false;
        } else if (n == "t") {
            inT = false;
        }
    };
    walk.text = [&](const XML_Char* s, int len) {
        // Phonetic readings are not part of the text that the cell shows.
        if (inSi && inT && !inPhonetic) texts.append(s, static_cast<std::size_t>(len));
    };
    switch (walk.Run(zip, "xl/sharedStrings.xml", unpacked, nullptr)) {
        case XmlWalk::Outcome::Ok:
        // A workbook may do without shared strings, so a missing part is no error.
        case XmlWalk::Outcome::NoEntry:
            break;
        case XmlWalk::Outcome::TooLarge:
            // Sheet names and perhaps strings are already held, so a failure from here on has to
            // clear them.
            Close();
            error = workbook_texts::kTooLarge;
            return false;
        default:
            Close();
            error = "The workbook's shared strings could not be read.";
            return false;
    }
    // LoadCells counts on from here, so what opening and one sheet unpack share a single cap.
    openUnpacked_ = unpacked;
    path_ = path;
    open_ = true;
    return true;
}

void CXlsxWorkbook::Close() {
    open_ = false;
    sheetNames_.clear();
    sheetParts_.clear();
    shared_.clear();
    SharedTexts().clear();
    SharedTexts().shrink_to_fit();
    ClearCells();
    openUnpacked_ = 0;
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
    if (!zip) {
        readError_ = workbook_texts::kUnreadableSheet;
        return false;
    }
    const ZipCloser closer{zip};

    // A row or cell outside the sheet's limits makes the worksheet unreadable: the
    // rest of the part is skipped and the sheet gives no cells.
    int row = -1, nextColumn = 0, column = 0;
    bool outside = false, full = false;
    std::string type, value;
    bool inCell = false, inValue = false, inInline = false, inT = false;
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char** a) {
        if (outside) return;
        if (n == "row") {
            const std::string r = Attribute(a, "r");
            // Rows may come without a number and then follow the one before; starting from -1, the
            // first becomes row 0.
            if (r.empty()) ++row;
            else if (!ParseRowNumber(r, row)) outside = true;
            if (row >= kMaxSheetRows) outside = true;
            nextColumn = 0;
        } else if (n == "c") {
            inCell = true;
            type = Attribute(a, "t");
            value.clear();
            const std::string ref = Attribute(a, "r");
            // Without a reference the cell takes the place after the last one: behind C5 (column
            // 2) it lands in column 3. With one, the reference decides the row as well.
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
        if (outside) walk.Stop();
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
            // After a stop the end of an empty cell may still arrive, and a cell before the first
            // row has no place; neither is added.
            if (row < 0 || outside) return;
            bool added = true;
            if (type == "s") {
                // The value of such a cell is an index into the shared strings; one outside the
                // list adds no cell.
                const long i = std::strtol(value.c_str(), nullptr, 10);
                if (i >= 0 && static_cast<std::size_t>(i) < shared_.size()) {
                    const auto [offset, length] = shared_[static_cast<std::size_t>(i)];
                    if (length > 0) added = AddSharedCell(row, column, offset, length);
                }
            } else if (type == "str" || type == "inlineStr") {
                if (!value.empty()) added = AddCell(row, column, value);
            } else if (type == "b") {
                if (!value.empty()) added = AddCell(row, column, value == "1" ? "TRUE" : "FALSE");
            } else if (type != "e" && !value.empty()) {
                char* end = nullptr;
                const double d = std::strtod(value.c_str(), &end);
                // A value that strtod does not read to its end is kept as written. Error values
                // match no branch and leave their place empty.
                const std::string text = (end && *end == '\0') ? NumberText(d) : value;
                if (!text.empty()) added = AddCell(row, column, text);
            }
            if (!added) {
                full = true;
                walk.Stop();
            }
        }
    };
    walk.text = [&](const XML_Char* s, int len) {
        // expat may deliver one text in several pieces, so they are appended until the cell ends.
        if (inValue || inT) value.append(s, static_cast<std::size_t>(len));
    };
    std::uint64_t unpacked = openUnpacked_;
    const XmlWalk::Outcome outcome =
        walk.Run(zip, sheetParts_[static_cast<std::size_t>(selected_ - 1)], unpacked, workbook_texts::kReadingSheet);
    if (full) return false;  // the cap's text is set
    switch (outcome) {
        case XmlWalk::Outcome::Ok:
            return true;
        case XmlWalk::Outcome::Stopped:
            return false;  // a row or cell outside the sheet
        case XmlWalk::Outcome::TooLarge:
            readError_ = workbook_texts::kTooLarge;
            return false;
        default:
            readError_ = workbook_texts::kUnreadableSheet;
            return false;
    }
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
    // Cleared so that a second Close() does not release the handle again.
    handle_ = nullptr;
    open_ = false;
    sheetNames_.clear();
    ClearCells();
    selected_ = 0;
    rows_ = columns_ = 0;
}

bool CXlsWorkbook::SelectWorksheet(int index) {
    if (!open_ || index < 1 || index > GetWorksheetCount()) return false;
    // FreeXL counts sheets from 0 and remembers the active one in the handle; LoadCells reads
    // whichever is active, so selected_ changes only once this has worked.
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
            // A position that cannot be read is passed over, and the rest of the sheet still
            // loads.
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
            if (!text.empty() && !AddCell(static_cast<int>(r), static_cast<int>(c), text)) return false;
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

long RepeatCount(const XML_Char** attrs, const std::string& name) {
    // A missing attribute reads as 0 and becomes 1, the usual single row or cell.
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
    const ZipCloser closer{zip};
    int depth = 0;  // tables inside a cell are part of that cell
    XmlWalk walk;
    walk.start = [&](const std::string& n, const XML_Char** a) {
        // Sheets are the outermost tables, in document order; LoadCells counts them the same way,
        // so the numbers agree.
        if (n == "table" && depth++ == 0) sheetNames_.push_back(Attribute(a, "name"));
    };
    walk.end = [&](const std::string& n) {
        if (n == "table") --depth;
    };
    std::uint64_t unpacked = 0;
    const XmlWalk::Outcome outcome = walk.Run(zip, "content.xml", unpacked, workbook_texts::kReadingSheet);
    if (outcome != XmlWalk::Outcome::Ok || sheetNames_.empty()) {
        sheetNames_.clear();
        error = outcome == XmlWalk::Outcome::NoEntry    ? kNotOds
                : outcome == XmlWalk::Outcome::TooLarge ? workbook_texts::kTooLarge
                                                        : "The workbook's structure could not be read.";
        return false;
    }
    path_ = path;
    open_ = true;
    return true;
}

void COdsWorkbook::Close() {
    open_ = false;
    sheetNames_.clear();
    ClearCells();
    selected_ = 0;
    rows_ = columns_ = 0;
}

bool COdsWorkbook::LoadCells() {
    int code = 0;
    zip_t* zip = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        readError_ = workbook_texts::kUnreadableSheet;
        return false;
    }
    const ZipCloser closer{zip};

    // Row and column of the next cell; a repeat count says how many rows or cells
    // one element stands for.
    int table = 0, depth = 0, annotation = 0, paragraphs = 0;
    long row = 0, column = 0, rowRepeat = 1, cellRepeat = 1;
    bool inSheet = false, inCell = false, inParagraph = false, full = false;
    std::string type, value, text;
    XmlWalk walk;
    // Spaces written as a count may make a cell's text far longer than its XML.
    const auto tooLong = [&] {
        if (text.size() <= kMaxWorkbookUnpackedBytes) return false;
        readError_ = workbook_texts::kTooLarge;
        full = true;
        walk.Stop();
        return true;
    };
    walk.start = [&](const std::string& n, const XML_Char** a) {
        if (n == "table") {
            if (depth++ == 0) {
                // table counts outer tables from 1, like selected_: with 3 selected, the third one
                // sets inSheet and its end clears it again.
                inSheet = ++table == selected_;
                row = 0;
            }
            return;
        }
        // Elements of a table nested in a cell have a depth of 2 or more and are ignored here, so
        // they cannot disturb the row and column count.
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
            // The paragraphs of a cell's comment must not end up in the cell's text.
            ++annotation;
        } else if (inCell && annotation == 0) {
            if (n == "p" || n == "h") {
                // A break goes between paragraphs, not before the first: two paragraphs give one
                // line break.
                if (paragraphs++ > 0) text += '\n';
                inParagraph = true;
            } else if (inParagraph && n == "s") {
                // One element adds at most 1000 spaces, so the check below runs before the text
                // can grow much past the cap.
                text.append(static_cast<std::size_t>(std::min(RepeatCount(a, "c"), 1000L)), ' ');
                tooLong();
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
                // The stored value wins over the shown text: a cell showing 25% with the value
                // 0.25 gives "0.25". Without a readable number the shown text is used.
                cell = !value.empty() && end && *end == '\0' ? NumberText(d) : text;
            } else if (type == "boolean") {
                cell = value == "true" ? "TRUE" : value == "false" ? "FALSE" : text;
            } else {
                cell = text;  // strings, dates and times as the sheet shows them
            }
            if (!cell.empty()) {
                bool first = true;
                // One element may stand for a block: at row 4, column 2, with 2 rows and 3 columns
                // repeated, it fills rows 4 and 5, columns 2 to 4. Only the first cell stores the
                // text; the other five point to it.
                for (long r = row; r < row + rowRepeat && r < kOdsRows && !full; ++r)
                    for (long c = column; c < column + cellRepeat && c < kOdsColumns && !full; ++c) {
                        const int ri = static_cast<int>(r), ci = static_cast<int>(c);
                        full = !(first ? AddCell(ri, ci, cell) : RepeatLastCell(ri, ci));
                        first = false;
                    }
                if (full) walk.Stop();
            }
            // Empty cells move the position as well, though they add nothing; the bound keeps the
            // sum from growing past the sheet's edge.
            column = std::min(column + cellRepeat, kOdsColumns);
        } else if (n == "table-row") {
            // Moved only at the row's end, since all its cells need the same first row.
            row = std::min(row + rowRepeat, kOdsRows);
        }
    };
    walk.text = [&](const XML_Char* s, int len) {
        if (inSheet && inCell && inParagraph && annotation == 0 && !full) {
            text.append(s, static_cast<std::size_t>(len));
            tooLong();
        }
    };
    std::uint64_t unpacked = 0;
    const XmlWalk::Outcome outcome = walk.Run(zip, "content.xml", unpacked, workbook_texts::kReadingSheet);
    // Tested before the outcome, because the stopped walk would otherwise replace the limit's text
    // by kUnreadableSheet.
    if (full) return false;  // the cap's text is set
    if (outcome == XmlWalk::Outcome::Ok) return true;
    readError_ = outcome == XmlWalk::Outcome::TooLarge ? workbook_texts::kTooLarge : workbook_texts::kUnreadableSheet;
    return false;
}

// --- routing -----------------------------------------------------------------------------

std::unique_ptr<IWorkbook> CreateWorkbookForFile(const std::string& path) {
    // The name decides before the contents, and the result is not opened yet. The extension is
    // accepted with or without its dot.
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
            // The caller has to expect null for a file that is recognised neither by name nor by
            // contents.
            return nullptr;
    }
}

}  // namespace missivant
