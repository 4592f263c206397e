/*
 * Copies a text or workbook file into an SQLite database and decides from a connect string whether
 * that copy must be made again. A reader first loads the whole source into Sheet values in memory;
 * Database then writes them as tables inside a single transaction. BuildFileSnapshot directs this
 * on a temporary file, which replaces the target after the database has been closed.
 * RefreshFileSnapshot takes both paths from the connect string, compares their file times and
 * calls BuildFileSnapshot when the copy is missing or older. Failures come back as false with a
 * text in `error`.
 */
#include "sources/XDBSnapshot.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "sources/ImportSources.h"
#include "sources/OdbcConnection.h"
#include "sources/TextRecords.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One table to be written. Rows may differ in length: the longest one sets the number of columns,
// and WriteSheet pads the shorter ones with NULL.
struct Sheet {
    std::string name;
    Rows rows;  // the first row names the columns
};

bool ReadTextSheet(const std::string& path, Sheet& sheet, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("Unable to open the file ").append(path).append(".");
        return false;
    }
    sheet.name = fs::path(path).stem().string();
    CTextRecordReader reader(in, 0);
    std::vector<std::string> values;
    // A record with no values or a single empty one, such as a blank line, is dropped, so it can
    // neither become the heading row nor add an empty data row. A record of two or more empty
    // values is kept.
    while (reader.Next(values))
        if (!values.empty() && !(values.size() == 1 && values[0].empty()))
            sheet.rows.push_back(std::move(values));
    // The loop ends alike at the end of the file and on an error, so the error is asked for
    // afterwards. Without this a half-read file would pass for a complete one.
    if (!reader.Error().empty()) {
        error = reader.ReadFailed() ? std::string("Unable to read the file ").append(path).append(".")
                                    : reader.Error();
        return false;
    }
    return true;
}

// Worksheets are numbered from 1, cells from 0 with the column first. A worksheet that cannot be
// selected is skipped, but a read error in one fails the whole workbook.
bool ReadWorkbookSheets(const std::string& path, std::vector<Sheet>& sheets, std::string& error) {
    std::unique_ptr<IWorkbook> book = CreateWorkbookForFile(path);
    if (!book || !book->Open(path, error)) {
        if (error.empty()) error = std::string("Unable to open the file ").append(path).append(".");
        return false;
    }
    for (int s = 1; s <= book->GetWorksheetCount(); ++s) {
        if (!book->SelectWorksheet(s)) continue;
        Sheet sheet;
        sheet.name = book->GetWorksheetName();
        book->ReadUsedRange();
        if (const std::string why = book->GetReadError(); !why.empty()) {
            error = why;
            book->Close();
            return false;
        }
        const int rows = book->GetRowCount();
        const int columns = book->GetColumnCount();
        for (int r = 0; r < rows && columns > 0; ++r) {
            std::vector<std::string> row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) row[static_cast<std::size_t>(c)] = book->GetCellText(c, r);
            sheet.rows.push_back(std::move(row));
        }
        // A worksheet without rows or columns gives no table. A workbook of nothing but such
        // worksheets still counts as read and leaves `sheets` empty.
        if (!sheet.rows.empty()) sheets.push_back(std::move(sheet));
    }
    book->Close();
    return true;
}

// The column names of a sheet: its first row, an empty or repeated name as "F<n>".
std::vector<std::string> ColumnNames(const Rows& rows) {
    // The widest row decides, not the heading row: with 2 headings and a later row of 5 cells,
    // columns 3 to 5 are named F3, F4 and F5 and their values are kept.
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::size_t c = 0; c < width; ++c) {
        std::string name = rows.empty() || c >= rows[0].size() ? std::string() : rows[0][c];
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        // SQLite ignores case in column names, so "Name" and "NAME" would clash in CREATE TABLE.
        // The set therefore holds lower-case forms, while the column keeps its own spelling.
        std::string lower;
        for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The headings "Name", "" and "NAME" become Name, F2 and F3. The made-up name joins the
        // set too, so a later heading "f2" counts as repeated.
        if (name.empty() || !seen.insert(lower).second) {
            name = std::string("F").append(std::to_string(c + 1));
            seen.insert(std::string("f").append(std::to_string(c + 1)));
        }
        names.push_back(name);
    }
    return names;
}

// Owns one SQLite connection and closes it in the destructor. BuildFileSnapshot relies on this by
// ending the object's scope before it renames the file.
class Database {
public:
    ~Database() {
        if (db_) sqlite3_close(db_);
    }
    bool Open(const std::string& path, std::string& error) {
        // SQLite usually hands back a handle even when opening fails. It carries the error
        // message, and the destructor still has to close it.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            error = db_ ? sqlite3_errmsg(db_) : "Unable to create the snapshot database.";
            return false;
        }
        return true;
    }
    bool Exec(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(db_);
        // The message was allocated by SQLite and must be released by SQLite's own function, which
        // accepts null.
        sqlite3_free(message);
        return false;
    }
    bool WriteSheet(const Sheet& sheet, std::string& error) {
        const std::vector<std::string> names = ColumnNames(sheet.rows);
        // SQLite has no tables without columns, so a sheet that yields no names is passed over as
        // a success.
        if (names.empty()) return true;
        const std::string table = QuoteSqlIdentifier(sheet.name.empty() ? "Sheet" : sheet.name, "\"");
        // For a sheet List with the columns A and B the two texts grow to CREATE TABLE "List" ("A"
        // TEXT, "B" TEXT) and INSERT INTO "List" VALUES (?, ?).
        std::string create = std::string("CREATE TABLE ").append(table).append(" (");
        std::string insert = std::string("INSERT INTO ").append(table).append(" VALUES (");
        for (std::size_t c = 0; c < names.size(); ++c) {
            create.append(c ? ", " : "").append(QuoteSqlIdentifier(names[c], "\"")).append(" TEXT");
            insert.append(c ? ", ?" : "?");
        }
        create.append(")");
        insert.append(")");
        if (!Exec(create, error)) return false;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        bool ok = true;
        // Starts at 1 because row 0 became the column names. SQLite numbers parameters from 1,
        // hence c + 1 in the binding calls.
        for (std::size_t r = 1; r < sheet.rows.size() && ok; ++r) {
            const auto& row = sheet.rows[r];
            for (std::size_t c = 0; c < names.size(); ++c) {
                if (c < row.size())
                    sqlite3_bind_text(stmt, static_cast<int>(c + 1), row[c].c_str(),
                                      static_cast<int>(row[c].size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(stmt, static_cast<int>(c + 1));
            }
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            if (!ok) error = sqlite3_errmsg(db_);
            // The same prepared statement serves the next row, and it must be reset before it
            // accepts new bindings.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        sqlite3_finalize(stmt);
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

bool IsSnapshotConnect(const std::string& connect) {
    return !GetConnectValue(connect, "SOURCEFILE").empty();
}

bool BuildFileSnapshot(const std::string& source, const std::string& snapshot, std::string& error) {
    std::vector<Sheet> sheets;
    switch (DetectFileType(source, true)) {
        case ImportFileType::ExcelXlsx:
        case ImportFileType::CompoundDocument:
        case ImportFileType::OpenDocumentSpreadsheet:
            if (!ReadWorkbookSheets(source, sheets, error)) return false;
            break;
        // The type is asked for again with the flag off, so a compound or OpenDocument file that
        // the first call did not report as such goes to the workbook reader instead of being read
        // as text.
        default: {
            // Anything else linked as a file is text (an unknown extension was judged by its contents).
            if (const ImportFileType type = DetectFileType(source, false);
                type == ImportFileType::CompoundDocument || type == ImportFileType::OpenDocumentSpreadsheet) {
                if (!ReadWorkbookSheets(source, sheets, error)) return false;
                break;
            }
            Sheet sheet;
            if (!ReadTextSheet(source, sheet, error)) return false;
            sheets.push_back(std::move(sheet));
        }
    }
    const fs::path target(snapshot);
    const fs::path temporary = fs::path(std::string(snapshot).append(".new"));
    std::error_code ec;
    // A file left by an interrupted run would be opened with its old tables still inside, and
    // CREATE TABLE would then fail on them.
    fs::remove(temporary, ec);
    {
        // The inner block closes the database before the rename; Windows does not let a file be
        // renamed while SQLite holds it open.
        Database db;
        // One transaction spans all sheets, which also spares a disk write for each inserted row.
        if (!db.Open(temporary.string(), error) || !db.Exec("BEGIN", error)) {
            fs::remove(temporary, ec);
            return false;
        }
        for (const Sheet& sheet : sheets)
            if (!db.WriteSheet(sheet, error)) {
                fs::remove(temporary, ec);
                return false;
            }
        if (!db.Exec("COMMIT", error)) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        // The text is built before the removal below, because that call overwrites `ec`.
        error = std::string("Unable to write the file ").append(snapshot).append(": ").append(ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool RefreshFileSnapshot(const std::string& connect, std::string& error) {
    const std::string source = GetConnectValue(connect, "SOURCEFILE");
    const std::string snapshot = GetConnectValue(connect, "Database");
    // Without an original this is not a snapshot link. True lets the caller go on and open it as
    // it stands.
    if (source.empty()) return true;
    if (snapshot.empty()) {
        error = "The link names no snapshot database.";
        return false;
    }
    std::error_code ec;
    const bool haveCopy = fs::exists(snapshot, ec);
    if (!fs::exists(source, ec)) {
        if (haveCopy) return true;
        error = std::string("The linked file ").append(source).append(" does not exist.");
        return false;
    }
    if (haveCopy) {
        const auto copyTime = fs::last_write_time(snapshot, ec);
        // Equal times count as up to date. If either time cannot be read, the copy is made again.
        if (!ec) {
            const auto sourceTime = fs::last_write_time(source, ec);
            if (!ec && sourceTime <= copyTime) return true;
        }
    }
    return BuildFileSnapshot(source, snapshot, error);
}

}  // namespace missivant
