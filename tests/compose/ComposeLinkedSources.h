// The linked sources of a compose test profile (external sources over the SQLite ODBC
// driver, a linked vCard folder tree), behind a small front so that a test file can
// also include the box managers' headers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace missivant {
class CContactStores;
class ILinkedContactSources;
}  // namespace missivant

namespace missivant::test {

class ComposeLinkedSources {
public:
    ComposeLinkedSources();
    ~ComposeLinkedSources();
    // False when the SQLite ODBC driver is not installed.
    static bool DriverInstalled();
    // Opens the sources over the profile's data folder, with `folderRoot` (may be
    // empty) as the vCard folder tree, and hands them to the contact stores.
    void Open(const std::string& dataFolder, const std::string& folderRoot, CContactStores& stores);
    // Links the SQLite database `db` as the source `name` reading `sql` (columns: first
    // name, surname, mobile), cut into sub-groups of `maxGroup` rows when it has more.
    bool LinkSqlite(const std::string& name, const std::filesystem::path& db, const std::string& sql,
                    int maxGroup);
    // The same over any ODBC connect string (a PostgreSQL server, ...).
    bool LinkOdbc(const std::string& name, const std::string& connect, const std::string& sql, int maxGroup);
    // Loads every linked source in the foreground.
    bool LoadSources();
    // Links the vCard folders.
    bool LinkFolders();
    ILinkedContactSources& Sources();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs statements on a SQLite database (creating it) through the ODBC driver.
void RunSqliteStatements(const std::filesystem::path& db, std::initializer_list<std::string> statements);
// Runs statements over an ODBC connect string; false with `error` when one fails.
bool RunOdbcStatements(const std::string& connect, std::initializer_list<std::string> statements,
                       std::string& error);

}  // namespace missivant::test
