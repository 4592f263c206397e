// The throw-away PostgreSQL server of the CTest fixture (tests/fixtures/postgres-server.sh):
// MISSIVANT_PG_SOCKET names its socket folder. The fixture writes the file "unavailable"
// there, with the reason, when the machine has no PostgreSQL; only then, or when the
// program runs outside the fixture, are the tests over it skipped.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sources/OdbcConnection.h"

namespace missivant::test {

// Why the tests over PostgreSQL cannot run here; empty when the fixture's server is up.
inline std::string PostgresSkipReason(const std::string& ctestName) {
    const char* socket = std::getenv("MISSIVANT_PG_SOCKET");
    if (socket == nullptr || *socket == '\0')
        return "no PostgreSQL server (run through ctest -R " + ctestName + ")";
    std::ifstream marker(std::filesystem::path(socket) / "unavailable");
    if (!marker) return {};
    std::ostringstream why;
    why << marker.rdbuf();
    return "the PostgreSQL fixture says: " + why.str();
}

// DSN-less connection to the fixture's server through the driver RegisterSqliteOdbc registers.
inline std::string PostgresConnect() {
    const char* socket = std::getenv("MISSIVANT_PG_SOCKET");
    return std::string("DRIVER={MissivantPostgreSQL};Servername=")
        .append(OdbcConnectValue(socket ? socket : ""))
        .append(";Port=5432;Database=postgres;UID=postgres");
}

}  // namespace missivant::test
