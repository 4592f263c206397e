/*
 * Runs a statement for preview, collecting column names and text rows up to a limit, then finds
 * the total either from the rows read or through a separate count query.
 */
#include "sources/SqlEditor.h"

#include "sources/ExternalSources.h"
#include "sources/OdbcConnection.h"
#include "storage/TextUtils.h"

namespace missivant {

bool RunSqlPreview(COdbcConnection& connection, const std::string& sql, int rowLimit, SqlPreview& out) {
    out = SqlPreview{};
    try {
        // The statement lives only in this block, so it is destroyed before the count query uses
        // the same connection.
        COdbcStatement statement(connection);
        statement.Execute(sql);
        const int columns = statement.ColumnCount();
        for (int c = 0; c < columns; ++c) out.columns.push_back(statement.ColumnName(c));
        long long read = 0;
        // The limit is tested before Fetch, so a limit of 50 never asks for row 51.
        while ((rowLimit <= 0 || read < rowLimit) && statement.Fetch()) {
            std::vector<std::string> row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) statement.GetText(c, row[static_cast<std::size_t>(c)]);
            out.rows.push_back(std::move(row));
            ++read;
        }
        if (rowLimit <= 0) {
            out.rowCount = read;
            return true;
        }
    } catch (const COdbcError& e) {
        out.error = e.what();
        return false;
    }
    std::string error;
    out.rowCount = GetRecordCount(connection, sql, error);
    // The preview rows stay in `out` even though the result is false.
    if (out.rowCount < 0) {
        // A statement without a FROM clause cannot be counted: no driver text then.
        out.error = BuildCountQuery(sql).empty() ? std::string() : error;
        return false;
    }
    return true;
}

std::string FormatRecordCount(long long count) {
    // Clamped before the cast, which would wrap: 4294967296 would show as 0.
    const auto shown =
        static_cast<std::uint32_t>(count < 0 ? 0 : (count > 0xffffffffLL ? 0xffffffffLL : count));
    return FormatNumberGrouped(shown).append(" records");
}

bool IsAcceptableStatement(const std::string& text) {
    return !TrimBlanks(text).empty();
}

}  // namespace missivant
