// External contact sources: read-only address books in an ODBC database, each
// defined by a CXDBDataSource kept alone in its link file "<name>.qxdb" in the
// profile's data folder. CXDBContactIndex reads a source's rows into contacts, or,
// for a source above its maximum group size (a huge list), cuts it into
// CXDBSubGroup ranges of rows that are read on demand. CXDBDataSources is the
// collection with the list of sub-group references through which other code names
// external groups; CXDBManager (sources/ExternalSourceManager.h) owns it.
//
// SQL: the user's own statement runs as written; a table name reaches SQL only as
// an identifier quoted with the driver's quote character (BuildTableStatement). No
// other outside value is spliced into SQL.
//
// Link file, archive encoding, no header (integers 32-bit little-endian):
//   connect string, data source name, unique name, SQL, custom SQL, table, country
//   code, dialling code (8 strings); auto-format, huge list, maximum group size
//   (3 int32); column map: count, then (column int32, property int32) per entry.
// A connect string with a password key is stored protected (sources/ConnectProtection.h);
// plain connect strings of older files still load.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/ContactsManager.h"
#include "contacts/LinkedSources.h"
#include "sources/OdbcConnection.h"
#include "storage/ContactEntry.h"
#include "storage/SerializeBase.h"

namespace missivant {

class CXDBDataSource;
class COdbcConnection;
class COdbcStatement;

inline constexpr int kDefaultMaxGroupSize = 20000;
inline constexpr const char* kLinkFileExtension = "qxdb";

// One range of rows of a huge list; its contacts are loaded on demand (an empty map
// means not loaded yet).
class CXDBSubGroup {
public:
    std::string name;  // "<source>: Group n (first to last)"
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
    CContacts contacts;
};

// How an index build reports while it runs and how it is stopped. On a worker the
// progress and notices are posted to the UI thread; on the UI thread they run at once.
struct XDBBuildContext {
    const std::atomic<bool>* cancel = nullptr;
    bool IsCancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

class CXDBContactIndex {
public:
    CContacts contacts;                   // a source that is not a huge list
    std::vector<CXDBSubGroup> subGroups;  // a huge list, in row order

    void Clear();
    // Builds the index of `source` from the data folder's copy of its definition.
    // False with `error` when the link file cannot be read, the connection cannot be
    // opened, the rows cannot be counted, or the build was cancelled.
    bool Build(CXDBDataSource& source, const std::string& dataFolder, std::string& error,
               const XDBBuildContext& context = {});
    // Fills one sub-group from its rows (the last row of a contact id wins).
    bool LoadSubGroupContacts(CXDBDataSource& source, CXDBSubGroup& group, std::string& error,
                              const XDBBuildContext& context = {});
    // Reads rows `first` to `last` (counted from 1; `last` 0: to the end) of the
    // source's statement and hands each as a contact, with its row number, to `each`;
    // false from `each` stops the read. Nothing of the index changes. False with
    // `error` when the source cannot be opened or read, or the read was stopped.
    static bool ReadRows(const CXDBDataSource& source, long long first, long long last,
                         const std::function<bool(long long row, CContactEntry& contact)>& each,
                         std::string& error, const XDBBuildContext& context = {});
    // One row of an open statement to one contact.
    static void RecordToContact(const CXDBDataSource& source, COdbcStatement& row, CContactEntry& contact);
};

// The statement that counts the rows of `statement`: "SELECT COUNT(*) FROM (...)"
// when the statement has the word "from" after its start; "" otherwise.
std::string BuildCountQuery(const std::string& statement);
// Rows the statement yields; -1 on failure. A count query that fails falls back to
// counting by reading (the error text says so); an interrupted count is a failure.
long long GetRecordCount(COdbcConnection& connection, const std::string& statement, std::string& error,
                         const XDBBuildContext& context = {});
// The statement of a source defined by a table: every distinct row, ordered by all
// `columnCount` columns so that sub-group ranges stay the same rows between loads.
std::string BuildTableStatement(const std::string& table, const std::string& quote, int columnCount);
// A source name the user may give: letters, digits and spaces, optionally followed by
// the "_<n>" that the duplicate repair appends.
bool IsValidSourceName(const std::string& name);
// "<name>.qxdb" for a valid name; "" otherwise.
std::string MakeLinkFileName(const std::string& uniqueName);

class CXDBDataSource : public CSerializeBase {
public:
    CXDBDataSource() = default;
    // Copies the texts, the stored integers and the column map; never the index, the
    // failed flag or the error text.
    CXDBDataSource(const CXDBDataSource& other);
    CXDBDataSource& operator=(const CXDBDataSource& other);
    CXDBDataSource(CXDBDataSource&&) = default;
    CXDBDataSource& operator=(CXDBDataSource&&) = default;
    ~CXDBDataSource() override = default;

    void Serialize(CArchive& ar) override;

    bool IsNamed(const std::string& name) const { return uniqueName == name; }
    // Builds the index; keeps failed and the error text.
    bool BuildIndex(const std::string& dataFolder, const XDBBuildContext& context = {});
    // Loads one sub-group of this source's index.
    bool LoadSubGroup(CXDBSubGroup& group, const XDBBuildContext& context = {});
    void Reset();
    // The connect string without "ODBC;" (what the driver manager gets).
    std::string ConnectForDriver() const;
    // Why the stored connect string could not be read ("" when it could).
    const std::string& ProtectionError() const { return protectionError_; }

    CContactPropertyMap columnMap;
    CXDBContactIndex index;
    std::string connect;  // clear text in memory only
    std::string dataSourceName;
    std::string fileName;  // of the link file in the data folder; not stored in it
    std::string uniqueName;
    std::string table;
    std::string countryCode;
    std::string diallingCode;
    std::string sql;
    std::string customSql;
    std::int32_t autoFormat = 0;
    std::int32_t hugeList = 0;
    std::int32_t maxGroupSize = kDefaultMaxGroupSize;
    std::int32_t failed = 0;
    std::string errorText;

private:
    std::string protectionError_;
    std::string storedConnect_;  // the field as read, when it could not be opened
};

class CXDBDataSources {
public:
    std::vector<CXDBDataSource> sources;
    std::vector<CXDBSubGroupReference> references;

    int Count() const { return static_cast<int>(sources.size()); }
    // Reads every "*.qxdb" of the folder (in name order); a file that cannot be read
    // is listed with failed set and its file name; duplicate names get "_1", "_2", ...
    // until unique, written back to their files. False when the folder cannot be listed.
    bool LoadFolder(const std::string& folder);
    int FindIndexByName(const std::string& name) const;
    CXDBDataSource& GetByName(const std::string& name);
    bool ReplaceSource(CXDBDataSource oldSource, CXDBDataSource newSource, const std::string& dataFolder);
    bool FindSubGroupReference(const std::string& name, CXDBSubGroupReference& out) const;
    void AddSubGroupReferences(const CXDBDataSource& source, int sourceIndex);
    bool RemoveSubGroupReferences(const CXDBDataSource& source);

private:
    CXDBDataSource spare_;
};

// "%s: Group %d (%d to %d)".
std::string SubGroupName(const std::string& source, int number, int first, int last);

}  // namespace missivant
