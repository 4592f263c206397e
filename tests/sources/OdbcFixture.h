// The SQLite ODBC driver registered for the test program alone: an odbcinst.ini of
// our own (ODBCSYSINI) names it, and sources connect DSN-less. Also a protection key
// store with a fixed key.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sources/ConnectProtection.h"
#include "sources/OdbcConnection.h"

namespace missivant::test {

inline const char* SqliteOdbcDriverPath() {
    static const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                                       "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                                       "/usr/lib/odbc/libsqlite3odbc.so"};
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return nullptr;
}

// Registers the driver once per process; false when the driver is not installed.
inline bool RegisterSqliteOdbc() {
    static const bool ok = [] {
        const char* driver = SqliteOdbcDriverPath();
        if (!driver) return false;
        const auto dir =
            std::filesystem::temp_directory_path() / ("missivant-odbc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream ini(dir / "odbcinst.ini");
        ini << "[MissivantSQLite3]\nDescription=SQLite3\nDriver=" << driver << "\nThreading=2\n";
        for (const char* pg :
             {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so"})
            if (std::filesystem::exists(pg))
                ini << "[MissivantPostgreSQL]\nDescription=PostgreSQL\nDriver=" << pg << "\n";
        ini.close();
        std::ofstream(dir / "odbc.ini") << "";
        ::setenv("ODBCSYSINI", dir.c_str(), 1);
        ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
        ::setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        return true;
    }();
    return ok;
}

inline std::string SqliteConnect(const std::filesystem::path& db) {
    return "DRIVER={MissivantSQLite3};Database=" + OdbcConnectValue(db.string());
}

// Runs statements on a database (creating it).
inline void RunSql(const std::filesystem::path& db, std::initializer_list<std::string> statements) {
    COdbcConnection c;
    std::string error;
    ASSERT_TRUE(c.Open(SqliteConnect(db), error)) << error;
    for (const std::string& s : statements) {
        COdbcStatement st(c);
        st.Execute(s);
    }
}

class FixedKeyStore final : public IProtectionKeyStore {
public:
    explicit FixedKeyStore(std::uint8_t fill = 0x5a) { key_.fill(fill); }
    bool GetKey(ProtectionKey& key, std::string&) override {
        key = key_;
        return true;
    }

private:
    ProtectionKey key_{};
};

class ScopedKeyStore {
public:
    explicit ScopedKeyStore(IProtectionKeyStore* s) { SetProtectionKeyStore(s); }
    ~ScopedKeyStore() { SetProtectionKeyStore(nullptr); }
};

}  // namespace missivant::test
