/*
 * Turns what the ODBC driver manager lists and what a user enters into connect strings, and tries
 * those strings on a real connection. Editing a string means splitting it into ordered key/value
 * pairs, changing the pairs and joining them again; a braced value keeps its braces while in a
 * pair and loses them for lookup and scrubbing. Opening goes through CDatabaseEx and hands back a
 * string that can connect again, while a test gives only a result and an error text. No state is
 * kept between calls.
 */
#include "sources/OdbcDataSources.h"

#include <sql.h>
#include <sqlext.h>

#include "sources/DatabaseEx.h"
#include "sources/OdbcConnection.h"

namespace missivant {

namespace {

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Only `text` is folded, so `word` must be given in lower case or it can never match.
bool Contains(const std::string& text, const char* word) {
    return Lower(text).find(word) != std::string::npos;
}

// An ODBC environment freed on scope exit.
class OdbcEnvironment {
public:
    // A failed allocation leaves the handle null; callers test get() before they list anything.
    OdbcEnvironment() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            return;
        }
        // The version must be set before the environment is used for anything else, or the driver
        // manager refuses the calls as out of sequence. The number itself travels in the pointer
        // argument, not its address.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~OdbcEnvironment() {
        if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    // A copy would free the same handle a second time.
    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;
    SQLHENV get() const { return env_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
};

// The connection's completed connect string. Some drivers give back a DSN-less string
// without its DRIVER (and an empty DSN), which could not connect again: then the
// string we connected with is kept.
bool OpenAndComplete(const std::string& in, std::string& connect, std::string& error) {
    // `connect` is written only after a successful open, so a failure leaves the caller's string
    // as it was.
    CDatabaseEx database;
    std::string copy = in;
    if (!database.OpenEx(copy, CDatabaseEx::kReadOnly | CDatabaseEx::kNoOdbcDialog, error)) return false;
    std::string completed = database.GetConnect();
    database.Close();
    // One non-empty DSN or DRIVER is enough to connect again. "DSN=;DATABASE=x" has neither, so it
    // takes the fallback below.
    const bool reusable =
        !FindConnectValue(completed, "dsn").empty() || !FindConnectValue(completed, "driver").empty();
    if (reusable) {
        connect = std::move(completed);
    } else {
        // The rejected string may carry a password, so it goes through WipeString before it is
        // dropped.
        WipeString(completed);
        connect = StripOdbcPrefix(in);
    }
    return true;
}

}  // namespace

std::string StripOdbcPrefix(const std::string& connect) {
    if (connect.size() >= 5 && Lower(connect.substr(0, 5)) == "odbc;") return connect.substr(5);
    return connect;
}

// Pairs keep their order and duplicates. "ODBC;PWD={a;b};UID=x" gives ("ODBC", ""), ("PWD",
// "{a;b}") and ("UID", "x").
ConnectPairs SplitConnectString(const std::string& connect) {
    ConnectPairs pairs;
    std::size_t i = 0;
    const std::size_t n = connect.size();
    while (i < n) {
        // Whichever of '=' and ';' comes first decides: a ';' means the part has no value.
        const std::size_t eq = connect.find_first_of("=;", i);
        if (eq == std::string::npos || connect[eq] == ';') {
            // A part without '=' (or a trailing word): kept as a key with no value.
            const std::size_t end = eq == std::string::npos ? n : eq;
            const std::string word = Trim(connect.substr(i, end - i));
            if (!word.empty()) pairs.emplace_back(word, std::string());
            i = end + 1;
            continue;
        }
        std::string key = Trim(connect.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < n && connect[j] == ' ') ++j;
        std::string value;
        // Inside braces a ';' is data, so the end is the first '}' that is not doubled. In
        // "{a}}b}" the pair at the middle is skipped and the last '}' closes the value.
        if (j < n && connect[j] == '{') {
            std::size_t k = j + 1;
            while (k < n) {
                if (connect[k] == '}') {
                    if (k + 1 < n && connect[k + 1] == '}') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // One past the closing brace, or the end of the string when the brace is never closed.
            // Text between the brace and the next ';' is dropped.
            const std::size_t close = k < n ? k + 1 : n;
            value = connect.substr(j, close - j);
            const std::size_t semi = connect.find(';', close);
            i = semi == std::string::npos ? n : semi + 1;
        } else {
            const std::size_t semi = connect.find(';', j);
            const std::size_t end = semi == std::string::npos ? n : semi;
            value = Trim(connect.substr(j, end - j));
            i = end + 1;
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

// A lone word comes back with '=' after it, and blanks trimmed by the split are not restored, so
// the result can differ in spelling from the string that was split.
std::string JoinConnectString(const ConnectPairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += ';';
        out += key;
        if (!value.empty() || !key.empty()) out.append("=").append(value);
    }
    return out;
}

std::string UnbraceConnectValue(const std::string& value) {
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        out += value[i];
        // The second '}' of a pair is skipped, but the bound keeps the closing brace from counting
        // as one: "{a}}b}" gives "a}b".
        if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}') ++i;
    }
    return out;
}

std::string FindConnectValue(const std::string& connect, const std::string& key) {
    const std::string wanted = Lower(key);
    // The first pair with the key wins when it is repeated.
    for (const auto& [k, v] : SplitConnectString(connect))
        if (Lower(k) == wanted) return UnbraceConnectValue(v);
    return {};
}

bool IsPasswordKey(const std::string& key) {
    const std::string k = Lower(Trim(key));
    return k == "pwd" || k == "password";
}

std::string MaskConnectPasswords(const std::string& connect) {
    ConnectPairs pairs = SplitConnectString(connect);
    bool any = false;
    for (auto& [key, value] : pairs)
        if (IsPasswordKey(key) && !value.empty()) {
            value = odbc_texts::kPasswordMask;
            any = true;
        }
    // Without a password the input is returned untouched instead of rejoined, which keeps its
    // exact spelling.
    return any ? JoinConnectString(pairs) : connect;
}

std::string RestoreConnectPasswords(const std::string& edited, const std::string& original) {
    ConnectPairs pairs = SplitConnectString(edited);
    const ConnectPairs before = SplitConnectString(original);
    bool any = false;
    for (auto& [key, value] : pairs) {
        // A password the user has retyped no longer equals the mask and is kept as entered.
        if (!IsPasswordKey(key) || value != odbc_texts::kPasswordMask) continue;
        for (const auto& [k, v] : before)
            if (Lower(k) == Lower(key)) {
                // The value is copied with its braces, so one holding ';' still joins into a valid
                // string. PWD is restored from PWD only, not from Password.
                value = v;
                any = true;
                break;
            }
    }
    return any ? JoinConnectString(pairs) : edited;
}

std::string ScrubConnectSecrets(const std::string& text, const std::string& connect) {
    std::string out = text;
    for (const auto& [key, value] : SplitConnectString(connect)) {
        if (!IsPasswordKey(key)) continue;
        // A driver may quote the password as written in the string or as it received it, so both
        // forms are looked for. They differ for "{a;b}" and "a;b".
        for (const std::string& secret : {value, UnbraceConnectValue(value)}) {
            if (secret.empty()) continue;
            const std::string mask = odbc_texts::kPasswordMask;
            // The search resumes after the inserted mask; otherwise a password made of asterisks
            // would be found inside it without end.
            for (auto at = out.find(secret); at != std::string::npos; at = out.find(secret, at + mask.size()))
                out.replace(at, secret.size(), mask);
        }
    }
    return out;
}

bool ListOdbcDataSources(std::vector<std::string>& names) {
    names.clear();
    OdbcEnvironment env;
    if (env.get() == SQL_NULL_HENV) return false;
    // Buffers wide enough for any name the driver manager keeps, so none is cut.
    std::vector<SQLCHAR> name(1024), description(1024);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        const SQLRETURN rc = SQLDataSources(
            env.get(), direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
            description.data(), static_cast<SQLSMALLINT>(description.size()), &descriptionLength);
        // SQL_NO_DATA ends the list, and so does an error: the names read up to then are kept and
        // the result is true.
        if (!SQL_SUCCEEDED(rc)) break;
        names.emplace_back(reinterpret_cast<const char*>(name.data()));
        direction = SQL_FETCH_NEXT;
    }
    return true;
}

bool ListOdbcDrivers(std::vector<OdbcDriverInfo>& drivers) {
    drivers.clear();
    OdbcEnvironment env;
    if (env.get() == SQL_NULL_HENV) return false;
    std::vector<SQLCHAR> name(1024), attributes(8192);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        const SQLRETURN rc =
            SQLDrivers(env.get(), direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                       attributes.data(), static_cast<SQLSMALLINT>(attributes.size()), &attributesLength);
        if (!SQL_SUCCEEDED(rc)) break;
        OdbcDriverInfo info;
        info.name = reinterpret_cast<const char*>(name.data());
        // "key=value\0key=value\0\0"
        const char* p = reinterpret_cast<const char*>(attributes.data());
        const char* end = p + attributes.size();
        // Each entry ends in a NUL and an empty entry ends the list, so stepping by the length
        // plus one reaches the next entry. Entries without '=' are skipped.
        while (p < end && *p) {
            const std::string pair(p);
            const auto eq = pair.find('=');
            if (eq != std::string::npos)
                info.attributes.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
            p += pair.size() + 1;
        }
        drivers.push_back(std::move(info));
        direction = SQL_FETCH_NEXT;
    }
    return true;
}

std::vector<std::string> DriverConnectKeys(const OdbcDriverInfo& driver) {
    std::string library;
    for (const auto& [key, value] : driver.attributes)
        if (Lower(key) == "driver") library = value;
    // The library counts as well as the name, so a driver under a custom name is still recognised
    // by a file such as psqlodbcw.so.
    auto is = [&](const char* word) { return Contains(driver.name, word) || Contains(library, word); };
    if (is("sqlite")) return {"Database"};
    if (is("postgres") || is("psqlodbc")) return {"Servername", "Port", "Database", "UID", "PWD"};
    if (is("mysql") || is("maria")) return {"Server", "Port", "Database", "UID", "PWD"};
    if (is("mdb")) return {"DBQ"};
    return {"Server", "Database", "UID", "PWD"};
}

std::string BuildDriverConnect(const std::string& driver, const ConnectPairs& values) {
    std::string out = "DRIVER={";
    // Doubling '}' keeps it from closing the name early: "A}B" becomes "DRIVER={A}}B}".
    for (const char c : driver) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    for (const auto& [key, value] : values) {
        if (value.empty() || key.empty()) continue;
        out.append(";").append(key).append("=").append(OdbcConnectValue(value));
    }
    return out;
}

bool OpenOdbcDataSource(const std::string& dsn, std::string& connect, std::string& error) {
    if (dsn.empty()) {
        error = "No data source was chosen.";
        return false;
    }
    return OpenAndComplete(std::string("DSN=").append(OdbcConnectValue(dsn)), connect, error);
}

bool OpenOdbcConnectString(const std::string& in, std::string& connect, std::string& error) {
    return OpenAndComplete(in, connect, error);
}

bool TestConnection(const std::string& connect, std::string& error) {
    std::string plain = StripOdbcPrefix(connect);
    if (Trim(plain).empty()) {
        error.clear();
        return false;
    }
    CDatabaseEx database;
    std::string driverError;
    // Opened without kReadOnly, unlike the opens that fetch a completed string. `error` is not
    // touched on success.
    if (database.OpenEx(plain, CDatabaseEx::kNoOdbcDialog, driverError)) {
        database.Close();
        return true;
    }
    error = driverError.find("-1905") != std::string::npos ? std::string(odbc_texts::kPasswordHint)
                                                           : ScrubConnectSecrets(driverError, connect);
    return false;
}

}  // namespace missivant
