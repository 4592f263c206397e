// The data sources and drivers of the machine's ODBC driver manager and the connect
// strings built from them, for the "Data Source" chooser (sources/ui/XDBSelectODBCDlg.h)
// and the connect-database dialog:
// - listing data source names (full length) and installed drivers;
// - opening a data source read-only to learn its complete connect string, and
//   testing a connect string;
// - building a DSN-less connect string from a driver's keys, with every value fit
//   for ODBC syntax; masking and restoring password values for display.
// No connect string is logged, and no message built here holds one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace missivant {

namespace odbc_texts {
inline constexpr const char* kPasswordHint =
    "This datasource seems to be password protected. You should add the following to the Connect String, "
    "replacing the password (and user ID if necessary) with your own.\n\n;UID=sa;PWD=your_password;\n\n";
inline constexpr const char* kPasswordMask = "********";
}  // namespace odbc_texts

using ConnectPairs = std::vector<std::pair<std::string, std::string>>;

// "ODBC;" removed from the front of a connect string (any case).
std::string StripOdbcPrefix(const std::string& connect);

// Splits a connect string into its key/value pairs; braced values keep their
// braces, "}}" inside them included. A last pair without ';' runs to the end.
ConnectPairs SplitConnectString(const std::string& connect);
std::string JoinConnectString(const ConnectPairs& pairs);
// A value without its braces ("}}" back to "}").
std::string UnbraceConnectValue(const std::string& value);
// The value of a key (case-insensitive), unbraced; "" when absent. A key that ends
// the string (no ';' after it) is read to the end.
std::string FindConnectValue(const std::string& connect, const std::string& key);
// Whether the key names a password (PWD, Password; any case).
bool IsPasswordKey(const std::string& key);
// The connect string with every password value replaced by the mask.
std::string MaskConnectPasswords(const std::string& connect);
// `edited` with every password value that still reads as the mask given back the
// value of the same key in `original` (the clear string the mask was made from).
std::string RestoreConnectPasswords(const std::string& edited, const std::string& original);

// `text` (a driver's message) with every password value of `connect` in it replaced
// by the mask, so that no box shows one.
std::string ScrubConnectSecrets(const std::string& text, const std::string& connect);

// Names of the ODBC data sources (user and system) in the driver manager's order;
// false when no ODBC environment can be allocated.
bool ListOdbcDataSources(std::vector<std::string>& names);

struct OdbcDriverInfo {
    std::string name;
    ConnectPairs attributes;  // of its odbcinst.ini section (Driver, Setup, ...)
};
// The installed drivers; false when no ODBC environment can be allocated.
bool ListOdbcDrivers(std::vector<OdbcDriverInfo>& drivers);
// The keys the new-connection dialog asks for with a driver, by the kind of driver
// its name or library shows (SQLite, PostgreSQL, MySQL/MariaDB, Access, other).
std::vector<std::string> DriverConnectKeys(const OdbcDriverInfo& driver);
// "DRIVER={name};key=value;..." with the pairs whose value is not empty.
std::string BuildDriverConnect(const std::string& driver, const ConnectPairs& values);

// Opens the data source `dsn` read-only, without prompting, and gives the complete
// connect string of the connection; false with the driver's error text.
bool OpenOdbcDataSource(const std::string& dsn, std::string& connect, std::string& error);
// The same for a connect string (the new-connection dialog's result).
bool OpenOdbcConnectString(const std::string& in, std::string& connect, std::string& error);
// Whether a connection can be made with `connect` ("ODBC;" dropped). False with the
// driver's error text, or the password hint when the error carries "-1905"; an
// empty string is false with no text.
bool TestConnection(const std::string& connect, std::string& error);

}  // namespace missivant
