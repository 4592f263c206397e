// The SQL editor's rules without its window: a test run of the user's statement
// (the first rows and the statement's row count, never reading the whole result for
// a limited preview) and OK's check. The statement runs as the user wrote it.
#pragma once

#include <string>
#include <vector>

namespace missivant {

class COdbcConnection;

namespace sql_editor_texts {
inline constexpr const char* kCaption = "Edit SQL";
inline constexpr const char* kRunFailed =
    "An error occurred trying to execute the SQL statement. Correct the error then try again.\n\nSee below "
    "for "
    "more details.\n\n%s";
inline constexpr const char* kEmptyStatement =
    "Please enter a custom SQL statement or click Cancel to ignore any changes and close the underlying "
    "screen.";
inline constexpr const char* kFirstRows = "Only show the first 50 Rows";
inline constexpr const char* kRunQuery = "Run SQL Query";
}  // namespace sql_editor_texts

inline constexpr int kSqlPreviewRows = 50;

struct SqlPreview {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    long long rowCount = -1;  // every row of the statement
    std::string error;        // the driver's text on failure
};

// Runs `sql` on `connection` and reads at most `rowLimit` rows (0: every row, which
// are then the count); with a limit the count comes from a count statement, falling
// back to reading. False with the error text (empty when the rows cannot be counted).
bool RunSqlPreview(COdbcConnection& connection, const std::string& sql, int rowLimit, SqlPreview& out);

// "%s records" with thousands separators.
std::string FormatRecordCount(long long count);

// OK's check: a statement is there (not only blanks).
bool IsAcceptableStatement(const std::string& text);

}  // namespace missivant
