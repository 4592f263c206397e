/*
 * Wraps the ODBC C interface in a connection and a statement that free their handles when
 * destroyed. OdbcDriverConnect and OdbcDisconnect do the handle work for COdbcConnection, and a
 * COdbcStatement is made from an open connection, then executed, fetched and read column by
 * column. Connecting reports failure through an error text, while the statement mostly throws
 * COdbcError. Statements must be closed before their connection, because disconnecting frees their
 * handles too. The functions at the end read and build the pieces of connect strings and SQL
 * names.
 */
#include "sources/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Accepts ASCII letters, digits and underscores only, so a blank or an accented letter makes a
// name need quotes. An empty name is not plain either.
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string OdbcDiagnostics(short handleType, void* handle, const char* fallback, int records) {
    std::string text;
    // ODBC numbers diagnostic records from 1. The loop stops at the first one missing, and the
    // fallback is used when there was none. A message longer than the buffer still counts as
    // success and is added cut short.
    for (SQLSMALLINT i = 1; i <= records; ++i) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, i, state, &native, message, sizeof message, &length)))
            break;
        if (!text.empty()) text += "\n";
        text.append(reinterpret_cast<const char*>(state)).append(": ");
        text.append(reinterpret_cast<const char*>(message));
    }
    return text.empty() ? std::string(fallback) : text;
}

COdbcConnection::~COdbcConnection() {
    Close();
}

bool OdbcDriverConnect(const char* connect, bool readOnly, unsigned char* completed, short completedSize,
                       short& completedLength, void*& env, void*& dbc, std::string& error) {
    // Both outputs are cleared first and set only after the connect succeeded, so after a failure
    // the caller holds null and has nothing to free.
    env = nullptr;
    dbc = nullptr;
    SQLHENV newEnv = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &newEnv))) {
        error = "Unable to start the ODBC driver manager.";
        return false;
    }
    // The version must be set before a connection handle is allocated; the driver manager refuses
    // the allocation otherwise.
    SQLSetEnvAttr(newEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC newDbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, newEnv, &newDbc))) {
        // The diagnostics belong to the handle, so they are read before it is freed. Here they
        // come from the environment, as there is no connection handle yet.
        error = OdbcDiagnostics(SQL_HANDLE_ENV, newEnv);
        SQLFreeHandle(SQL_HANDLE_ENV, newEnv);
        return false;
    }
    if (readOnly)
        SQLSetConnectAttr(newDbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    completedLength = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog, so a connect string that lacks
    // something needed fails instead of asking the user.
    const SQLRETURN rc =
        SQLDriverConnect(newDbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect)), SQL_NTS,
                         completed, completedSize, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        error = OdbcDiagnostics(SQL_HANDLE_DBC, newDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, newDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, newEnv);
        return false;
    }
    env = newEnv;
    dbc = newDbc;
    return true;
}

// ODBC requires this order: disconnect, free the connection, then free the environment. Setting
// the handles to null lets Close run again, as the destructor does, without freeing twice.
void OdbcDisconnect(void*& env, void*& dbc) {
    if (dbc) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc));
        dbc = nullptr;
    }
    if (env) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env));
        env = nullptr;
    }
}

bool COdbcConnection::Open(const std::string& connect, std::string& error) {
    // An open connection is closed first, so its handles are not lost when new ones are stored. A
    // failed Open therefore leaves the object closed.
    Close();
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    return OdbcDriverConnect(connect.c_str(), false, out, sizeof out, outLength, env_, dbc_, error);
}

void COdbcConnection::Close() {
    OdbcDisconnect(env_, dbc_);
}

// Falls back to the double quote when there is no connection or the driver does not answer. A
// driver without quoting answers with one blank, which QuoteSqlIdentifier understands.
std::string COdbcConnection::IdentifierQuote() {
    if (!dbc_) return "\"";
    SQLCHAR buffer[16] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(dbc_), SQL_IDENTIFIER_QUOTE_CHAR, buffer,
                                  sizeof buffer, &length)))
        return "\"";
    return std::string(reinterpret_cast<const char*>(buffer));
}

COdbcStatement::COdbcStatement(COdbcConnection& connection) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!connection.IsOpen() ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.Handle()), &stmt)))
        throw COdbcError(connection.IsOpen()
                             ? OdbcDiagnostics(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection.Handle()))
                             : std::string("The connection is not open."));
    stmt_ = stmt;
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
}

COdbcStatement::~COdbcStatement() {
    Close();
}

void COdbcStatement::Close() {
    if (stmt_) {
        SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(stmt_));
        stmt_ = nullptr;
    }
}

// The text is copied because SQLExecDirect takes a pointer to non-const characters; the added 0
// ends it for SQL_NTS.
void COdbcStatement::Execute(const std::string& sql) {
    if (!stmt_) throw COdbcError("The statement is closed.");
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    // The cached count belongs to the previous result, so it is dropped before the new statement
    // runs.
    columns_ = -1;
    const SQLRETURN rc = SQLExecDirect(static_cast<SQLHSTMT>(stmt_), text.data(), SQL_NTS);
    // SQL_NO_DATA is what an update or delete that touched no rows returns, so it is not treated
    // as an error.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw COdbcError(OdbcDiagnostics(SQL_HANDLE_STMT, stmt_));
}

bool COdbcStatement::Fetch() {
    const SQLRETURN rc = SQLFetch(static_cast<SQLHSTMT>(stmt_));
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) throw COdbcError(OdbcDiagnostics(SQL_HANDLE_STMT, stmt_));
    return true;
}

// Asks the driver once per Execute and keeps the answer; -1 means not asked yet. A failed question
// is kept as 0 columns.
int COdbcStatement::ColumnCount() {
    if (columns_ < 0) {
        SQLSMALLINT n = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(static_cast<SQLHSTMT>(stmt_), &n))) n = 0;
        columns_ = n;
    }
    return columns_;
}

std::string COdbcStatement::ColumnName(int column) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // Columns count from 0 here and from 1 in ODBC, hence the + 1, as in GetText.
    if (!SQL_SUCCEEDED(SQLDescribeCol(static_cast<SQLHSTMT>(stmt_), static_cast<SQLUSMALLINT>(column + 1),
                                      name, sizeof name, &length, &type, &size, &digits, &nullable)))
        return {};
    return std::string(reinterpret_cast<const char*>(name));
}

// Collects a value of any length in pieces, as repeated SQLGetData calls continue where the last
// one stopped. A NULL gives true with an empty text, just like an empty value; false means that
// the read failed, and a part already read is dropped.
bool COdbcStatement::GetText(int column, std::string& out) {
    out.clear();
    char buffer[512];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(static_cast<SQLHSTMT>(stmt_), static_cast<SQLUSMALLINT>(column + 1),
                                        SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) {
            out.clear();
            return false;
        }
        if (indicator == SQL_NULL_DATA) return true;
        std::size_t got = 0;
        // The indicator tells the length still left before this call, and the closing 0 takes one
        // byte of the buffer. A value of 1200 bytes reports 1200, 689 and 178, and adds 511, 511
        // and 178.
        if (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
            got = sizeof buffer - 1;
        else
            got = static_cast<std::size_t>(indicator);
        out.append(buffer, got);
        if (rc == SQL_SUCCESS) return true;
    }
}

// Finds the first part whose key matches, ignoring ASCII case and blanks around the key. Only the
// first '=' separates, so "DSN=Sales; uid =a=b" asked for "UID" gives "a=b". A missing key and an
// empty value both give an empty text.
std::string GetConnectValue(const std::string& connect, const std::string& key) {
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string wanted = lower(key);
    std::size_t start = 0;
    while (start < connect.size()) {
        std::size_t end = connect.find(';', start);
        if (end == std::string::npos) end = connect.size();
        const std::string part = connect.substr(start, end - start);
        const auto eq = part.find('=');
        if (eq != std::string::npos && lower(TrimBlanks(part.substr(0, eq))) == wanted)
            return part.substr(eq + 1);
        start = end + 1;
    }
    return {};
}

// Puts a value in braces when it holds ';' or a brace, or has a blank at either end, and doubles
// each '}' inside. For example, a;b}c becomes {a;b}}c}.
std::string OdbcConnectValue(const std::string& value) {
    const bool plain = value.find_first_of(";{}") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain) return value;
    std::string out = "{";
    for (const char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string QuoteSqlIdentifier(const std::string& name, const std::string& quote) {
    const bool none = quote.empty() || quote == " ";
    if (none && IsPlainIdentifier(name)) return name;
    // From here on q is not empty, which the loop needs: an empty quote would match at each
    // position and never move i forward.
    const std::string q = none ? std::string(1, '"') : quote;
    std::string out(q);
    for (std::size_t i = 0; i < name.size();) {
        // A quote inside the name is doubled so that it does not end the name early: a"b becomes
        // "a""b". The whole of q is compared, as a quote may be longer than one character.
        if (name.compare(i, q.size(), q) == 0) {
            out.append(q).append(q);
            i += q.size();
        } else {
            out += name[i++];
        }
    }
    out.append(q);
    return out;
}

}  // namespace missivant
