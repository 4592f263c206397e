/*
 * Gathers the checks, statements and connect strings behind external contact sources reached
 * through ODBC. Names and values are tested first, because they end up in file names, connect
 * strings and installer attribute blocks where some characters act as separators. PlanFileLink
 * turns a picked file into a connect string and LinkedFileOf reads the file back out of such a
 * string, so both must agree on the keys. A table choice goes through GetSelectedQuery to a
 * statement, which FillXDBPreview counts and then reads. The two driver names are process-wide
 * state and shape only the plans made after they are set.
 */
#include "sources/XDBConnect.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "sources/OdbcConnection.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A static inside the function is built at first use, so the name is ready even for a caller
// running during static initialisation. The reference lets the setter write to the same string;
// there is no lock around it.
std::string& SnapshotDriver() {
    static std::string name = "SQLite3";
    return name;
}

std::string& AccessDriver() {
    static std::string name = "MDBTools";
    return name;
}

// An SQLite database file starts with these 16 bytes.
bool IsSQLiteDatabase(const std::string& path) {
    // A file that is missing, unreadable or shorter than 16 bytes fails the read and gives false.
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    // The length of 16 takes in the literal's closing zero byte: 15 visible characters plus the
    // zero that is part of the header.
    return in.read(head, sizeof head) &&
           std::string_view(head, sizeof head) == std::string_view("SQLite format 3", 16);
}

}  // namespace

// --- Names ---------------------------------------------------------------------------

bool IsAlnumOrSpace(const std::string& text) {
    // Plain ASCII ranges keep the answer independent of the locale, so every byte of an accented
    // UTF-8 letter is refused. An empty text passes, so callers test for that separately.
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    });
}

// The order of the tests decides which message a name with several problems gets: empty, too long,
// duplicate, then characters. The length is counted in bytes.
ConnectionNameCheck CheckConnectionName(const std::string& name, const CXDBDataSources* sources,
                                        const std::string& ownName) {
    if (name.empty() || name == xdb_texts::kPlaceholder) return ConnectionNameCheck::Empty;
    if (name.size() > static_cast<std::size_t>(kConnectionNameMax)) return ConnectionNameCheck::TooLong;
    // A source being edited may keep its own name, so a name equal to ownName skips the lookup. An
    // empty ownName makes every match a duplicate, and null sources switch this test off.
    if (sources != nullptr && (ownName.empty() || name != ownName) && sources->FindIndexByName(name) >= 0)
        return ConnectionNameCheck::Duplicate;
    if (!IsAlnumOrSpace(name)) return ConnectionNameCheck::BadCharacters;
    return ConnectionNameCheck::Ok;
}

std::string ConnectionNameMessage(ConnectionNameCheck check) {
    switch (check) {
        case ConnectionNameCheck::Ok:
            return {};
        case ConnectionNameCheck::Empty:
            return xdb_texts::kNameEmpty;
        case ConnectionNameCheck::TooLong:
            return std::string("The connection name may not exceed ")
                .append(std::to_string(kConnectionNameMax))
                .append(" characters.");
        case ConnectionNameCheck::Duplicate:
            return xdb_texts::kNameExists;
        case ConnectionNameCheck::BadCharacters:
            return xdb_texts::kNameCharacters;
    }
    // Reached only by a value outside the enumeration.
    return {};
}

bool IsSafeAttributeValue(const std::string& value) {
    // The length of 5 is given so that the zero byte joins the set; without it the string would
    // end after the closing brace. A semicolon, equals sign or brace would break up a connect
    // string, and a zero byte would end an entry of the attribute block early.
    return value.find_first_of(std::string(";={}\0", 5)) == std::string::npos;
}

// --- Tables and statements -------------------------------------------------------------

bool IsSkippedCatalogueTable(const std::string& name) {
    // Only the start of the name counts, in any case: "MSysObjects" and "~TMP1" are skipped,
    // "my_sys" is kept.
    const std::string lower = Lower(name);
    return lower.starts_with("sys") || lower.starts_with("msys") || lower.starts_with("~");
}

bool ListCatalogueTables(COdbcConnection& connection, std::vector<std::string>& tables, std::string& error) {
    // Cleared before anything can fail, so a caller never sees an earlier list. If a fetch fails
    // later, the names read up to then stay in the list although the result is false.
    tables.clear();
    if (!connection.IsOpen()) {
        error = "Unable to open the selected datasource";
        return false;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.Handle()), &stmt))) {
        error = "Unable to create table/view recordset";
        return false;
    }
    // Null for catalogue, schema, table and type sets no restriction, so views are listed along
    // with tables.
    bool ok = SQL_SUCCEEDED(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    if (ok) {
        for (;;) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) {
                ok = false;
                break;
            }
            // Column 3 of the SQLTables result is the table name. A row whose name is null or
            // cannot be read is passed over and the listing goes on.
            char name[512] = {};
            SQLLEN length = 0;
            if (!SQL_SUCCEEDED(SQLGetData(stmt, 3, SQL_C_CHAR, name, sizeof name, &length)) ||
                length == SQL_NULL_DATA)
                continue;
            const std::string text(name);
            if (!text.empty() && !IsSkippedCatalogueTable(text)) tables.push_back(text);
        }
    }
    // The diagnostics belong to the statement handle, so they must be read before it is freed.
    if (!ok) error = OdbcDiagnostics(SQL_HANDLE_STMT, stmt, "Unable to read the tables/views", 9);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

// The opening words must stay in step with IsCustomSqlEntry, which recognises the entry by them.
// The SQL is shortened for display, so the statement to run can't be taken back from this text.
std::string CustomSqlEntryText(const std::string& sql) {
    return std::string("<custom SQL: ").append(sql.substr(0, kCustomSqlShown)).append("...");
}

bool IsCustomSqlEntry(const std::string& text) {
    // "<custom SQL" is 11 characters long, so searching the first 11 can match only at the very
    // start. A shorter text simply finds nothing.
    return text.substr(0, 11).find("<custom SQL") != std::string::npos;
}

std::string TablePreviewStatement(const std::string& table, const std::string& quote) {
    return BuildTableStatement(table, quote, 0);
}

bool GetSelectedQuery(int selection, const std::string& entryText, const CXDBDataSource& definition,
                      const std::string& quote, SelectedQuery& out) {
    // A selection of 0 or below counts as no choice, and `out` is then left as it was.
    if (selection <= 0 || entryText.empty()) return false;
    out = {};
    if (IsCustomSqlEntry(entryText)) {
        // The entry shows only a shortened statement, so the full one comes from the definition:
        // customSql first, sql when that is empty. If both are empty the result is false, with
        // `custom` already set.
        out.statement = definition.customSql.empty() ? definition.sql : definition.customSql;
        out.custom = true;
        return !out.statement.empty();
    }
    out.table = entryText;
    out.statement = TablePreviewStatement(entryText, quote);
    return true;
}

// --- Preview ---------------------------------------------------------------------------

namespace {

// The row count of a statement without reading its rows: the wrapped count with an
// alias for the sub-query first (servers such as PostgreSQL require one), then the
// engine's count, which tries it without the alias and counts by reading last.
long long CountPreviewRows(COdbcConnection& connection, const std::string& statement, std::string& error) {
    const std::string wrapped = BuildCountQuery(statement);
    if (!wrapped.empty()) {
        try {
            COdbcStatement count(connection);
            count.Execute(std::string(wrapped).append(" xdb_rows"));
            std::string text;
            if (count.Fetch() && count.GetText(0, text) && !text.empty()) {
                long long value = -1;
                // Parsing stops at the first character that is not a digit, so a count delivered
                // as "42.0" still gives 42. An unreadable or negative value falls through to
                // GetRecordCount.
                const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (ec == std::errc() && value >= 0) return value;
            }
        } catch (const COdbcError&) {
            // The engine's count below tries the other forms.
        }
    }
    return GetRecordCount(connection, statement, error);
}

}  // namespace

// The statement is counted first and then run again for its rows. The result is built in a local
// preview and moved to `out` at the end, so a failure midway leaves no half-filled table there.
bool FillXDBPreview(COdbcConnection& connection, const std::string& statement, int rowLimit, XDBPreview& out,
                    std::string& error) {
    const long long count = CountPreviewRows(connection, statement, error);
    if (count < 0) {
        if (error.size() > 259) error.resize(259);
        return false;
    }
    XDBPreview preview;
    preview.rowCount = count;
    try {
        COdbcStatement rows(connection);
        rows.Execute(statement);
        const int columns = rows.ColumnCount();
        for (int c = 0; c < columns; ++c) preview.columns.push_back(rows.ColumnName(c));
        // The limit is tested before Fetch, so with a limit of 2 no third row is requested. A
        // limit of 0 or below reads all rows.
        while ((rowLimit <= 0 || static_cast<int>(preview.rows.size()) < rowLimit) && rows.Fetch()) {
            // Each row has one text per column, whatever GetText reports, so a cell can be
            // addressed by column index. A cell without a value becomes empty text.
            std::vector<std::string> row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                if (!rows.GetText(c, row[static_cast<std::size_t>(c)]))
                    row[static_cast<std::size_t>(c)].clear();
            preview.rows.push_back(std::move(row));
        }
        rows.Close();
    } catch (const COdbcError& e) {
        error = e.what();
        if (error.size() > 259) error.resize(259);
        // The count is known even though reading failed, so it is passed on; the columns and rows
        // in `out` keep their former content.
        out.rowCount = count;
        return false;
    }
    out = std::move(preview);
    return true;
}

std::string OpenFailureText(const std::string& driverText) {
    // The code is looked for anywhere in the driver's text, since it stands in the middle of a
    // longer message. Other texts pass through unchanged.
    if (driverText.find("-1905") != std::string::npos) return xdb_texts::kPasswordProtected;
    return driverText;
}

// --- Numbers ---------------------------------------------------------------------------

std::string WithThousands(long long value) {
    const bool negative = value < 0;
    // The sign is kept out of the digits, or -123456 would come out as "-,123,456".
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three. For 1234567 that is
        // before index 1 (six left) and index 4 (three left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    if (negative) out.insert(0, "-");
    return out;
}

// Whatever is not a usable size becomes kDefaultMaxGroupSize, not the nearest bound: "0", "-5",
// "abc", blank text and a number too large for the type all give the maximum.
int ClampGroupSize(const std::string& text) {
    long long value = 0;
    // std::from_chars does not skip spaces, so leading ones are passed over here. Text after the
    // digits is ignored: "12 people" reads as 12.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return kDefaultMaxGroupSize;
    const char* first = text.data() + start;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || ptr == first) return kDefaultMaxGroupSize;
    if (value > kDefaultMaxGroupSize || value < 1) return kDefaultMaxGroupSize;
    return static_cast<int>(value);
}

std::string RowCountText(long long rows) {
    return WithThousands(rows).append(" rows");
}

// --- Files -----------------------------------------------------------------------------

void SetSnapshotDriverName(const std::string& name) {
    SnapshotDriver() = name;
}
const std::string& SnapshotDriverName() {
    return SnapshotDriver();
}
void SetAccessDriverName(const std::string& name) {
    AccessDriver() = name;
}
const std::string& AccessDriverName() {
    return AccessDriver();
}

// Only plans the link: it may read the file to find its type, but creates nothing. The kind tells
// the caller which fields are filled; snapshotPath is set for Snapshot alone.
FileLinkPlan PlanFileLink(const std::string& path, const std::string& name, const std::string& dataFolder) {
    FileLinkPlan plan;
    // The path goes unquoted into a connect string, and the name becomes a file name below
    // dataFolder, where a slash or dot could lead to another folder.
    if (!IsSafeAttributeValue(path) || !IsSafeAttributeValue(dataFolder) || !IsAlnumOrSpace(name) ||
        name.empty()) {
        plan.kind = FileLinkKind::UnsafePath;
        return plan;
    }
    const std::string ext = Lower(fs::path(path).extension().string());
    if (ext == ".db" || ext == ".sqlite" || ext == ".sqlite3" || IsSQLiteDatabase(path)) {
        // Linked as it is, read-only, through the SQLite driver; never created.
        plan.kind = FileLinkKind::SQLite;
        plan.connect = std::string("DRIVER={")
                           .append(SnapshotDriverName())
                           .append("};Database=")
                           .append(path)
                           .append(";NoCreat=1");
        return plan;
    }
    // For an extension outside the list below, this first answer is dropped and detection runs
    // again with the flag off.
    ImportFileType type = DetectFileType(path, true);
    const bool known =
        ext == ".csv" || ext == ".txt" || ext == ".xls" || ext == ".xlsx" || ext == ".ods" || ext == ".mdb" ||
        ext == ".accdb";
    if (!known) type = DetectFileType(path, false);
    plan.type = type;
    int driverId = 0;
    switch (type) {
        case ImportFileType::CommaSeparated:
        case ImportFileType::TabDelimited:
        case ImportFileType::Text:
            driverId = 27;
            break;
        case ImportFileType::CompoundDocument:
            driverId = 790;
            break;
        case ImportFileType::ExcelXlsx:
        case ImportFileType::OpenDocumentSpreadsheet:
            driverId = 1046;
            break;
        case ImportFileType::AccessMdb:
        case ImportFileType::AccessAccdb:
            // Access files are linked directly and leave here, before the snapshot steps.
            // LinkedFileOf recognises them by the DRIVERID of 25, so the two must change together.
            plan.kind = FileLinkKind::Access;
            plan.connect = std::string("DRIVER={")
                               .append(AccessDriverName())
                               .append("};DBQ=")
                               .append(path)
                               .append(";READONLY=1;DRIVERID=25");
            return plan;
        default:
            plan.kind = FileLinkKind::Unsupported;
            return plan;
    }
    plan.kind = FileLinkKind::Snapshot;
    // A copy never replaces another source's: a renamed source keeps its copy's name.
    std::error_code ec;
    // For "Leads" the candidates are "Leads.sqlite", "Leads 2.sqlite", "Leads 3.sqlite" and so on.
    // The error_code form of exists does not throw, and gives false on an error, which ends the
    // search.
    fs::path snapshot = fs::path(dataFolder) / std::string(name).append(".sqlite");
    for (int n = 2; fs::exists(snapshot, ec); ++n)
        snapshot =
            fs::path(dataFolder) / std::string(name).append(" ").append(std::to_string(n)).append(".sqlite");
    plan.snapshotPath = snapshot.string();
    // Database names the copy, while SOURCEFILE keeps the path of the original file for
    // LinkedFileOf.
    plan.connect = std::string("DRIVER={")
                       .append(SnapshotDriverName())
                       .append("};Database=")
                       .append(plan.snapshotPath)
                       .append(";SOURCEFILE=")
                       .append(path)
                       .append(";DRIVERID=")
                       .append(std::to_string(driverId));
    return plan;
}

std::string LinkedFileOf(const std::string& connect) {
    // SOURCEFILE has to be asked first, since a snapshot's Database names the copy, not the user's
    // file. NoCreat marks an SQLite file linked as it is, where Database is that file. A connect
    // string with none of these marks gives empty text.
    if (std::string source = GetConnectValue(connect, "SOURCEFILE"); !source.empty()) return source;
    if (!GetConnectValue(connect, "NoCreat").empty()) return GetConnectValue(connect, "Database");
    if (GetConnectValue(connect, "DRIVERID") == "25") return GetConnectValue(connect, "DBQ");
    return {};
}

// Each pair becomes "key=value" and a zero byte, and one more zero closes the list: DSN=Leads and
// Database=x give "DSN=Leads\0Database=x\0\0". The block holds zero bytes, so its size() must be
// used, not a C string length. After a refusal it may hold the pairs before the bad one.
bool BuildDsnAttributes(const std::vector<std::pair<std::string, std::string>>& pairs, std::string& block) {
    block.clear();
    for (const auto& [key, value] : pairs) {
        if (key.empty() || !IsSafeAttributeValue(key) || !IsSafeAttributeValue(value)) return false;
        block.append(key).append("=").append(value);
        block.push_back('\0');
    }
    block.push_back('\0');
    return true;
}

bool AddUserDataSource(const std::string& driver,
                       const std::vector<std::pair<std::string, std::string>>& pairs, std::string& error) {
    std::string block;
    if (!BuildDsnAttributes(pairs, block)) {
        error = xdb_texts::kUnsafePath;
        return false;
    }
    // The installer reads on to the double zero, so passing c_str() hands over all pairs. The null
    // window handle keeps the driver from showing a dialog.
    if (SQLConfigDataSource(nullptr, ODBC_ADD_DSN, driver.c_str(), block.c_str())) return true;
    // Cleared so that the installer's messages are not added to text left from an earlier call.
    error.clear();
    // The installer numbers its errors from 1 and keeps at most eight; the first number without
    // one ends the loop. Several messages are joined by line breaks.
    for (WORD i = 1; i <= 8; ++i) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD length = 0;
        if (SQLInstallerError(i, &code, message, sizeof message, &length) != SQL_SUCCESS) break;
        if (!error.empty()) error += "\n";
        error += message;
    }
    if (error.empty()) error = "The data source could not be added.";
    return false;
}

// --- Sub-group viewer ------------------------------------------------------------------

std::vector<SubgroupColumn> PlanSubgroupColumns(const CContactPropertyMap& map,
                                                const std::vector<std::string>& customNames) {
    // Columns follow the order of the map, and properties without a case below add none.
    std::vector<SubgroupColumn> plan;
    std::set<int> seen;
    for (const auto& [column, property] : map) {
        (void)column;
        // insert reports false for a property already seen, so two source columns mapped to the
        // same property give one viewer column.
        if (property == CONTACT_PROPERTY_NONE || !seen.insert(property).second) continue;
        switch (property) {
            case CONTACT_PROPERTY_MOBILE_NO:
                // One mapped property gives two columns here: the number as held and the number as
                // formatted for use.
                plan.push_back({SubgroupValue::Mobile, "Mobile No", 100});
                plan.push_back({SubgroupValue::UseAs, "Use As", 100});
                break;
            case CONTACT_PROPERTY_TITLE:
                plan.push_back({SubgroupValue::Title, "Title", 40});
                break;
            case CONTACT_PROPERTY_FIRST_NAME:
                plan.push_back({SubgroupValue::FirstName, "First Name", 100});
                break;
            case CONTACT_PROPERTY_SURNAME:
                plan.push_back({SubgroupValue::Surname, "Surname", 100});
                break;
            case CONTACT_PROPERTY_DISPLAY_NAME:
                plan.push_back({SubgroupValue::DisplayName, "Display Name", 100});
                break;
            case CONTACT_PROPERTY_CUSTOM_1:
            case CONTACT_PROPERTY_CUSTOM_2:
            case CONTACT_PROPERTY_CUSTOM_3:
            case CONTACT_PROPERTY_CUSTOM_4:
            case CONTACT_PROPERTY_CUSTOM_5: {
                // The third custom property gives n = 2, so its caption is customNames[2], or
                // "Custom 3" when the list is shorter. An empty name in the list is used as it is.
                const int n = property - CONTACT_PROPERTY_CUSTOM_1;
                const std::string caption = static_cast<std::size_t>(n) < customNames.size()
                                                ? customNames[static_cast<std::size_t>(n)]
                                                : std::string("Custom ").append(std::to_string(n + 1));
                // Adding n works only while the Custom values of SubgroupValue, like the custom
                // properties, follow each other without gaps. SubgroupCellText takes the same
                // offset off again.
                plan.push_back(
                    {static_cast<SubgroupValue>(static_cast<int>(SubgroupValue::Custom1) + n), caption, 100});
                break;
            }
            default:
                break;
        }
    }
    return plan;
}

std::string SubgroupCellText(const CContactEntry& contact, SubgroupValue value) {
    switch (value) {
        case SubgroupValue::Mobile:
            return contact.GetMobileNumber();
        case SubgroupValue::UseAs: {
            // Formatting works on a copy, so the caller's contact cannot be changed by it.
            CContactEntry copy = contact;
            return copy.GetFormattedNumber();
        }
        case SubgroupValue::Title:
            return contact.GetTitle();
        case SubgroupValue::FirstName:
            return contact.GetFirstName();
        case SubgroupValue::Surname:
            return contact.GetSurname();
        case SubgroupValue::DisplayName:
            return contact.DisplayName();
        default:
            // Every value not named above is taken as a custom one and turned into an index from
            // 0: Custom1 + 2 asks for field 2. A new value in SubgroupValue therefore needs its
            // own case.
            return contact.GetCustomField(static_cast<int>(value) - static_cast<int>(SubgroupValue::Custom1));
    }
}

std::string SubgroupCaption(const std::string& groupName) {
    return std::string("External Contact Group - ").append(groupName);
}

}  // namespace missivant
