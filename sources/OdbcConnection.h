// A thin wrapper of the ODBC driver manager (unixODBC) for the external sources:
// one connection opened DSN-less or through a DSN with SQLDriverConnect and no
// prompt, forward-only statements run as written, every column read back as text
// with SQLGetData, and errors as the diagnostic records of the driver.
//
// A connection and its statements belong to one thread at a time. Statement errors
// raise COdbcError (the driver's diagnostics as its text); opening a connection
// returns false with that text instead.
#pragma once

#include <stdexcept>
#include <string>

namespace missivant {

class COdbcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The driver's diagnostic records of an ODBC handle (`handleType` SQL_HANDLE_ENV,
// _DBC or _STMT), "<state>: <message>" one a line, at most `records` of them;
// `fallback` when the handle has none.
std::string OdbcDiagnostics(short handleType, void* handle, const char* fallback = "Unknown ODBC error",
                            int records = 19);

// Connects a new environment and connection handle pair with `connect` (the driver
// never prompts); `readOnly` asks the driver for a read-only connection. On success
// `env` and `dbc` hold the handles and `completed` (`completedSize` bytes) the
// connect string as the driver completed it, its length in `completedLength` (the
// size or more when it did not fit). False with the diagnostics in `error` and no
// handle held.
bool OdbcDriverConnect(const char* connect, bool readOnly, unsigned char* completed, short completedSize,
                       short& completedLength, void*& env, void*& dbc, std::string& error);
// Disconnects and frees a pair made by OdbcDriverConnect; both end null.
void OdbcDisconnect(void*& env, void*& dbc);

class COdbcConnection {
public:
    COdbcConnection() = default;
    ~COdbcConnection();
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    // Connects with `connect` ("DRIVER=...;DATABASE=..." or "DSN=..."); the driver
    // never prompts. False with the driver's diagnostics in `error`.
    bool Open(const std::string& connect, std::string& error);
    void Close();
    bool IsOpen() const { return dbc_ != nullptr; }

    // The driver's identifier quote character (SQL_IDENTIFIER_QUOTE_CHAR); a blank
    // when the driver quotes none; '"' when it cannot say.
    std::string IdentifierQuote();

    void* Handle() const { return dbc_; }

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
};

// One forward-only statement on an open connection.
class COdbcStatement {
public:
    explicit COdbcStatement(COdbcConnection& connection);
    ~COdbcStatement();
    COdbcStatement(const COdbcStatement&) = delete;
    COdbcStatement& operator=(const COdbcStatement&) = delete;

    // Runs `sql` as written. Throws COdbcError.
    void Execute(const std::string& sql);
    // Moves to the next row; false after the last. Throws COdbcError.
    bool Fetch();
    // Columns of the result (0 when the statement yields no result set).
    int ColumnCount();
    std::string ColumnName(int column);
    // The value of a column of the current row (0-based) as text; NULL gives "".
    // False (and "") when the driver cannot give it.
    bool GetText(int column, std::string& out);
    void Close();

private:
    void* stmt_ = nullptr;
    int columns_ = -1;
};

// The value of a key of a connect string (case-insensitive key); "" when absent. The
// value runs to the next ';' or the end of the string.
std::string GetConnectValue(const std::string& connect, const std::string& key);

// A value fit for a connect string: as it is when it holds no ';', '{', '}' or
// outer blanks, otherwise in braces with every '}' doubled.
std::string OdbcConnectValue(const std::string& value);

// `name` as an identifier quoted with the driver's quote character `quote` (every
// quote inside it doubled). A blank or empty quote leaves the name unquoted only when
// it is letters, digits and '_'; otherwise '"' is used.
std::string QuoteSqlIdentifier(const std::string& name, const std::string& quote);

}  // namespace missivant
