// The rules of the connect-database dialog and of the sub-group viewer without
// their windows: the connection-name checks, the table list of a connection's
// catalogue, the statement of a selection, the row preview (a bounded number of
// rows plus the row count: the whole table is never read), the group-size rule,
// the file link (a connect string per kind of file; text and workbook files go
// through an SQLite snapshot, sources/XDBSnapshot.h), the DSN attribute block of
// the ODBC installer and the sub-group viewer's column plan.
//
// A table name reaches SQL only quoted with the driver's quote character
// (QuoteSqlIdentifier); the user's own statement runs as written. A connection
// name becomes a file name only after CheckConnectionName accepted it.
#pragma once

#include <string>
#include <vector>

#include "sources/ExternalSources.h"
#include "storage/SystemUtils.h"

namespace missivant {

class COdbcConnection;

namespace xdb_texts {
inline constexpr char kCaption[] = "Connect to an external database";
inline constexpr char kPlaceholder[] = "<short descriptive name here>";
inline constexpr char kNoData[] = "<this source has no available data>";
inline constexpr char kClickToSelect[] = "<click to select data table>";
inline constexpr char kNameEmpty[] =
    "Please give this connection a short descriptive name, E.g. 'mycontacts'";
inline constexpr char kNameTooLong[] = "The connection name may not exceed %d characters.";
inline constexpr char kNameExists[] =
    "A connection with this name already exists.\n\nPlease type a unique name.";
inline constexpr char kNameCharacters[] =
    "Please only use characters a-z, A-Z, 0-9\n\nA Connection name cannot contain any special characters, "
    "such as []/~!@#$%^&*()_=- etc.";
inline constexpr char kUnableToOpen[] = "Unable to open data source.\n\n";
inline constexpr char kPasswordProtected[] =
    "This datasource seems to be password protected. You should click the 'Select ODBC...' button, then add "
    "the following to the Connect String, replacing the password (and user ID if necessary) with your "
    "own.\n\n;UID=sa;PWD=your_password;\n\n";
inline constexpr char kCannotLinkDirectly[] =
    "Unable to link to the selected file directly.\n\nYou should use ODBC to configure and connect to the "
    "required datasource.\n\nClick the [ODBC...] button after closing this screen.";
inline constexpr char kUnsafePath[] =
    "The path of the selected file cannot be used for a data source: it holds one of the characters ; = { } "
    "which ODBC reserves.\n\nPlease rename the file or its folder, then try again.";
inline constexpr char kFileLinkFailed[] =
    "Unable to open to the selected file.\n\nThis could be because a required package has not been installed "
    "on this computer or the name of the file is too long or contains invalid characters.";
inline constexpr char kMappingHint[] =
    "Click the 'Unmapped' column headings to map the fields. The mobile number field must be mapped.";
inline constexpr char kHugeNotice[] =
    "The [%s] external data source item will be treated as a huge list because the number of Contacts (%s) "
    "is greater than the maximum group size of %s";
inline constexpr char kSaveFailed[] =
    "Unable to save these connection settings.\n\nPlease ensure that the disk has available free space and "
    "that it is not write protected.";
inline constexpr char kFileFilter[] =
    "All Supported Files (*.csv, *.txt, *.xls, *.xlsx, *.ods, *.mdb, *.accdb, *.db, *.sqlite, "
    "*.sqlite3)|*.csv;*.txt;*.xls;*.xlsx;*.ods;*.mdb;*.accdb;*.db;*.sqlite;*.sqlite3|"
    "Text and CSV Files (*.csv, *.txt)|*.csv;*.txt|Spread Sheets (*.xls, *.xlsx, *.ods)|*.xls;*.xlsx;*.ods|"
    "MS Access Files "
    "(*.mdb,*.accdb)|*.mdb;*.accdb|SQLite Databases (*.db, *.sqlite, *.sqlite3)|*.db;*.sqlite;*.sqlite3|"
    "All Files (*.*)|*.*";
}  // namespace xdb_texts

inline constexpr int kConnectionNameMax = 32;
inline constexpr int kPreviewRowLimit = 50;
inline constexpr int kCustomSqlShown = 140;

// --- Names ---------------------------------------------------------------------------

// Letters, digits and spaces only (ASCII).
bool IsAlnumOrSpace(const std::string& text);

enum class ConnectionNameCheck { Ok, Empty, TooLong, Duplicate, BadCharacters };
// The checks of a typed connection name (already trimmed), in the dialog's order:
// empty or the placeholder, longer than 32, held by another source of `sources`
// (one whose unique name is `ownName`, the source being edited, does not count),
// any character that is not a letter, a digit or a space.
ConnectionNameCheck CheckConnectionName(const std::string& name, const CXDBDataSources* sources,
                                        const std::string& ownName);
// The message of a failed check ("" for Ok).
std::string ConnectionNameMessage(ConnectionNameCheck check);

// A value that may go into an ODBC attribute or connect string as it is: no ';',
// '=', '{', '}' or NUL.
bool IsSafeAttributeValue(const std::string& value);

// --- Tables and statements -------------------------------------------------------------

// A catalogue name the table list leaves out: lower case begins with "sys", "msys" or "~".
bool IsSkippedCatalogueTable(const std::string& name);
// The names of the tables and views of the connection's catalogue, in catalogue
// order, without the skipped ones. False with the driver's text when the catalogue
// cannot be read.
bool ListCatalogueTables(COdbcConnection& connection, std::vector<std::string>& tables, std::string& error);

// "<custom SQL: " followed by the first 140 characters of `sql` and "...".
std::string CustomSqlEntryText(const std::string& sql);
// Whether a table-list entry is the custom statement's (its first 11 characters).
bool IsCustomSqlEntry(const std::string& text);
// The preview statement of a table: every distinct row, the name quoted.
std::string TablePreviewStatement(const std::string& table, const std::string& quote);

// The statement of the table-list selection. False for the first entry or none.
struct SelectedQuery {
    std::string table;      // empty for the custom statement
    std::string statement;  // what the preview runs
    bool custom = false;
};
bool GetSelectedQuery(int selection, const std::string& entryText, const CXDBDataSource& definition,
                      const std::string& quote, SelectedQuery& out);

// --- Preview ---------------------------------------------------------------------------

struct XDBPreview {
    std::vector<std::string> columns;  // the driver's column names
    std::vector<std::vector<std::string>> rows;
    long long rowCount = -1;
};
// Counts the statement's rows, then reads at most `rowLimit` rows (0: all) with
// the column names. False with the error text (at most 259 characters) when the
// count or the statement fails; `out` then keeps what it held.
bool FillXDBPreview(COdbcConnection& connection, const std::string& statement, int rowLimit, XDBPreview& out,
                    std::string& error);
// The text of an open failure: the password hint when the driver's text holds
// "-1905", else the text itself.
std::string OpenFailureText(const std::string& driverText);

// --- Numbers ---------------------------------------------------------------------------

// A number with thousands separators ("20,001").
std::string WithThousands(long long value);
// The group-size rule: the typed text as a number, 20000 when above 20000 or below 1.
int ClampGroupSize(const std::string& text);
// "%s rows".
std::string RowCountText(long long rows);

// --- Files -----------------------------------------------------------------------------

enum class FileLinkKind { Snapshot, Access, SQLite, Unsupported, UnsafePath };
struct FileLinkPlan {
    FileLinkKind kind = FileLinkKind::Unsupported;
    ImportFileType type = ImportFileType::Unreadable;
    std::string connect;       // what the definition keeps
    std::string snapshotPath;  // for a snapshot
};
// The SQLite ODBC driver that opens snapshots (default "SQLite3", the name the
// Debian package registers) and the Access driver of odbc-mdbtools (default "MDBTools").
void SetSnapshotDriverName(const std::string& name);
const std::string& SnapshotDriverName();
void SetAccessDriverName(const std::string& name);
const std::string& AccessDriverName();
// The link of a chosen file named `name` (a checked connection name): by the file's
// extension, or by its contents for any other extension. Text, CSV and workbooks
// become an SQLite snapshot "<name>.sqlite" in `dataFolder` ("<name> 2.sqlite" and so on
// when taken) opened through the SQLite
// driver; .mdb and .accdb go through the Access driver. The connect string keeps the
// DRIVERID of the kind (27 text, 790 .xls, 1046 .xlsx, 25 Access). An SQLite database
// (.db, .sqlite, .sqlite3 or an SQLite file by its header) is opened in place through
// the SQLite driver, which is told never to create it.
FileLinkPlan PlanFileLink(const std::string& path, const std::string& name, const std::string& dataFolder);
// The file that a link made by PlanFileLink reads, from its connect string: a
// snapshot's original, or the SQLite or Access file opened in place. Empty for a
// link to a data source chosen through ODBC.
std::string LinkedFileOf(const std::string& connect);

// The attribute block of SQLConfigDataSource: each "key=value" ended by a NUL and
// the block by a second NUL. False when a key or value cannot be carried.
bool BuildDsnAttributes(const std::vector<std::pair<std::string, std::string>>& pairs, std::string& block);
// Adds a user data source with the ODBC installer. False with the installer's text.
bool AddUserDataSource(const std::string& driver,
                       const std::vector<std::pair<std::string, std::string>>& pairs, std::string& error);

// --- Sub-group viewer ------------------------------------------------------------------

enum class SubgroupValue {
    Mobile,
    UseAs,
    Title,
    FirstName,
    Surname,
    DisplayName,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Custom5
};
struct SubgroupColumn {
    SubgroupValue value = SubgroupValue::Mobile;
    std::string caption;
    int width = 100;
    bool operator==(const SubgroupColumn&) const = default;
};
// The viewer's columns: for each column of the map in order whose property is not
// 0: mobile number -> "Mobile No" and "Use As"; title (40 wide); first name;
// surname; display name; custom 1 to 5 titled by `customNames`. The formatted number
// and the country code get none, nor does a property seen before.
std::vector<SubgroupColumn> PlanSubgroupColumns(const CContactPropertyMap& map,
                                                const std::vector<std::string>& customNames);
// A contact's text for a column.
std::string SubgroupCellText(const CContactEntry& contact, SubgroupValue value);
// "External Contact Group - " followed by the sub-group's name.
std::string SubgroupCaption(const std::string& groupName);

}  // namespace missivant
