/*
 * Describes external ODBC sources, stores their definitions in link files and turns their rows
 * into contacts. CXDBDataSources::LoadFolder reads the link files; BuildIndex then has
 * CXDBContactIndex reread the file, connect, count the rows and either index them all or, for a
 * huge list, only divide them into row ranges. The contacts of such a range are read later by
 * LoadSubGroup. The same SQL statement serves both steps, so its row order must stay the same
 * between runs. Builds may run on a worker, so progress and message boxes go through ToUi.
 */
#include "sources/ExternalSources.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "sources/ConnectProtection.h"
#include "sources/OdbcConnection.h"
#include "sources/XDBSnapshot.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Without a dispatcher the caller counts as the UI thread, so ToUi runs its tasks at once.
bool OnUiThread() {
    IUiDispatcher* d = GetUiDispatcher();
    return !d || d->IsUiThread();
}

// Runs `task` at once on the UI thread, or posts it there from a worker.
void ToUi(UiTask task) {
    if (OnUiThread())
        task();
    else
        PostToUi(std::move(task));
}

// Progress steps as the user sees them: every step on the UI thread; from a worker
// only when the step moved by a percent of the range (posting every row would flood
// the UI thread).
class ProgressSteps {
public:
    // The thread is determined once, here, so an object must be stepped on the thread that made
    // it. Row counts are 64-bit and are capped to fit the int that the progress display takes.
    ProgressSteps(std::string text, long long steps) : onUi_(OnUiThread()), steps_(steps) {
        ToUi([text = std::move(text), n = static_cast<int>(std::min<long long>(steps, 0x7fffffff))] {
            Progress().Show(text, n);
        });
    }
    ~ProgressSteps() {
        ToUi([] { Progress().Close(); });
    }
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    void Step(long long step) {
        if (!onUi_) {
            // The step is a hundredth of the range but at least 1000 rows: 50,000 rows are
            // reported every 1000, 400,000 rows every 4000.
            const long long every = std::max<long long>(1000, steps_ / 100);
            if (step - last_ < every) return;
        }
        last_ = step;
        const int n = static_cast<int>(std::min<long long>(step, 0x7fffffff));
        ToUi([n] { Progress().Update(n); });
    }

private:
    bool onUi_;
    long long steps_;
    long long last_ = 0;
};

// Reads a count that a driver returned as text: " 1234.0" gives 1234, and text without a leading
// digit gives 0. Stopping once the number passes 2^40 keeps the multiplication far from overflow,
// however many digits follow.
long long LeadingNumber(const std::string& text) {
    long long n = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > (1LL << 40)) break;
    }
    return n;
}

// Removes each occurrence, not only a leading one, and matches upper case only: "ODBC;DSN=Staff"
// becomes "DSN=Staff".
std::string RemoveOdbcPrefix(std::string text) {
    for (std::size_t at; (at = text.find("ODBC;")) != std::string::npos;) text.erase(at, 5);
    return text;
}

}  // namespace

// --- helpers ------------------------------------------------------------------------

std::string SubGroupName(const std::string& source, int number, int first, int last) {
    // Group 2 of "Staff" with rows 501 to 1000 is "Staff: Group 2 (501 to 1000)".
    // FindSubGroupReference compares this text whole, so a change of the format breaks names kept
    // elsewhere.
    return std::string(source)
        .append(": Group ")
        .append(std::to_string(number))
        .append(" (")
        .append(std::to_string(first))
        .append(" to ")
        .append(std::to_string(last))
        .append(")");
}

// The statement is wrapped whole, so its DISTINCT and conditions still apply to the count. The
// result is empty when the text has no "from" or starts with it, and GetRecordCount then gives up.
// Some databases refuse an ORDER BY inside the parentheses; that error leads GetRecordCount to
// count by reading.
std::string BuildCountQuery(const std::string& statement) {
    const std::string lower = Lower(statement);
    for (const char* word : {"from ", "from\r\n", "from\t", "from"}) {
        const auto at = lower.find(word);
        if (at == std::string::npos) continue;
        if (at > 0) return std::string("SELECT COUNT(*) FROM (").append(statement).append(")");
        return {};
    }
    return {};
}

// Sorting by each column position fixes the row order, which the row ranges of sub-groups depend
// on. Three columns end the statement with " ORDER BY 1, 2, 3"; a count of 0 adds no sorting.
std::string BuildTableStatement(const std::string& table, const std::string& quote, int columnCount) {
    std::string sql = std::string("SELECT DISTINCT * FROM ").append(QuoteSqlIdentifier(table, quote));
    for (int i = 1; i <= columnCount; ++i) sql.append(i == 1 ? " ORDER BY " : ", ").append(std::to_string(i));
    return sql;
}

// Accepts ASCII letters, digits and inner spaces, then optionally one underscore with digits, the
// form LoadFolder gives to duplicates. "Staff" and "Staff_2" pass; "Staff_", "_2", "a_b_2" and "
// Staff" do not. As dots and slashes are refused, a name that passes can become a file name
// without leading to another folder.
bool IsValidSourceName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t end = name.size();
    const auto underscore = name.rfind('_');
    if (underscore != std::string::npos) {
        if (underscore + 1 == name.size()) return false;
        for (std::size_t i = underscore + 1; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        end = underscore;
    }
    if (end == 0) return false;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        if (!ok) return false;
    }
    return name.front() != ' ';
}

std::string MakeLinkFileName(const std::string& uniqueName) {
    if (!IsValidSourceName(uniqueName)) return {};
    return std::string(uniqueName).append(".").append(kLinkFileExtension);
}

// Returns -1 on failure, while 0 is a valid count. If the count query fails, the rows are fetched
// and counted one by one. The text of the first failure stays in `error` even when that second way
// succeeds, so callers must judge by the number, not by the text.
long long GetRecordCount(COdbcConnection& connection, const std::string& statement, std::string& error,
                         const XDBBuildContext& context) {
    const std::string query = BuildCountQuery(statement);
    if (query.empty()) {
        error = "The statement has no FROM clause, so its rows cannot be counted.";
        return -1;
    }
    try {
        COdbcStatement count(connection);
        count.Execute(query);
        if (count.ColumnCount() < 1 || !count.Fetch()) return -1;
        std::string text;
        count.GetText(0, text);
        return LeadingNumber(text);
    } catch (const COdbcError& e) {
        error = std::string("Unable to open recordset. Doing a manual record count: ")
                    .append(e.what())
                    .append("\n\n");
    }
    long long counted = 0;
    try {
        COdbcStatement rows(connection);
        rows.Execute(statement);
        while (rows.Fetch()) {
            ++counted;
            // Tested every 1024 rows, so a cancel takes effect during a long count without a check
            // per row.
            if ((counted & 1023) == 0 && context.IsCancelled()) {
                error.append("The count was cancelled.");
                return -1;
            }
        }
    } catch (const COdbcError& e) {
        error.append("Unable to do manual record count. Doing a manual record count: ").append(e.what());
        return -1;
    }
    return counted;
}

// --- CXDBDataSource ---------------------------------------------------------------

CXDBDataSource::CXDBDataSource(const CXDBDataSource& other) : CSerializeBase(other) {
    *this = other;
}

// Copies the definition but not the index, the failed flag or the error text, so a new copy must
// be built before its contacts can be looked up. The unreadable connect field is carried along, so
// that saving the copy does not lose it.
CXDBDataSource& CXDBDataSource::operator=(const CXDBDataSource& other) {
    if (this == &other) return *this;
    columnMap = other.columnMap;
    connect = other.connect;
    dataSourceName = other.dataSourceName;
    fileName = other.fileName;
    uniqueName = other.uniqueName;
    table = other.table;
    countryCode = other.countryCode;
    diallingCode = other.diallingCode;
    sql = other.sql;
    customSql = other.customSql;
    autoFormat = other.autoFormat;
    hugeList = other.hugeList;
    maxGroupSize = other.maxGroupSize;
    protectionError_ = other.protectionError_;
    storedConnect_ = other.storedConnect_;
    return *this;
}

// Both directions must keep the same order: the connect field, seven strings, three numbers, then
// the column map. The file name is not part of the data; LoadFolder sets it from the directory
// entry.
void CXDBDataSource::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!protectionError_.empty() && connect.empty()) {
            // Unreadable here: the stored field goes back as it was read.
            ar.WriteString(storedConnect_);
        } else if (HasPasswordKey(connect)) {
            // When protecting fails, the exception ends the save, so a connect string with a
            // password is not written in plain form instead.
            std::string protectedText, error;
            if (!ProtectConnectString(connect, protectedText, error)) throw CArchiveException(error);
            ar.WriteString(protectedText);
        } else {
            ar.WriteString(connect);
        }
        for (std::string* s :
             {&dataSourceName, &uniqueName, &sql, &customSql, &table, &countryCode, &diallingCode})
            ar.WriteString(*s);
        ar.WriteI32(autoFormat);
        ar.WriteI32(hugeList);
        ar.WriteI32(maxGroupSize);
        ar.WriteCount(columnMap.size());
        for (const auto& [column, property] : columnMap) {
            ar.WriteI32(column);
            ar.WriteI32(static_cast<std::int32_t>(property));
        }
        return;
    }
    const std::string stored = ar.ReadString();
    std::string plain;
    switch (UnprotectConnectString(stored, plain)) {
        case UnprotectResult::Plain:
        case UnprotectResult::Opened:
            connect = std::move(plain);
            protectionError_.clear();
            storedConnect_.clear();
            break;
        case UnprotectResult::Foreign:
        case UnprotectResult::Failed:
            // The connect string is left empty and the stored field is kept, so a later save can
            // write it back unchanged. ProtectionError is then not empty, which makes Build and
            // ReadRows stop before they connect.
            connect.clear();
            protectionError_ = kProtectedFieldUnreadable;
            storedConnect_ = stored;
            break;
    }
    for (std::string* s :
         {&dataSourceName, &uniqueName, &sql, &customSql, &table, &countryCode, &diallingCode})
        *s = ar.ReadString();
    autoFormat = ar.ReadI32();
    hugeList = ar.ReadI32();
    maxGroupSize = ar.ReadI32();
    const auto count = ar.ReadCount(8);
    // Filled apart and moved in at the end, so a read that throws halfway does not leave a partial
    // map. If a column appears twice, the later entry wins.
    CContactPropertyMap map;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::int32_t column = ar.ReadI32();
        const std::int32_t property = ar.ReadI32();
        map[column] = static_cast<tagQVRX_CONTACT_PROPERTY>(property);
    }
    columnMap = std::move(map);
}

std::string CXDBDataSource::ConnectForDriver() const {
    return RemoveOdbcPrefix(connect);
}

bool CXDBDataSource::BuildIndex(const std::string& dataFolder, const XDBBuildContext& context) {
    std::string error;
    const bool ok = index.Build(*this, dataFolder, error, context);
    failed = ok ? 0 : 1;
    errorText = ok ? std::string() : error;
    return ok;
}

// Sets the failed flag of the whole source, so one sub-group that cannot be read marks the source
// as failed until a later load or build succeeds.
bool CXDBDataSource::LoadSubGroup(CXDBSubGroup& group, const XDBBuildContext& context) {
    std::string error;
    const bool ok = index.LoadSubGroupContacts(*this, group, error, context);
    failed = ok ? 0 : 1;
    errorText = ok ? std::string() : error;
    return ok;
}

void CXDBDataSource::Reset() {
    connect.clear();
    dataSourceName.clear();
    fileName.clear();
    uniqueName.clear();
    table.clear();
    countryCode.clear();
    diallingCode.clear();
    sql.clear();
    customSql.clear();
    autoFormat = 0;
    hugeList = 0;
    failed = 0;
    errorText.clear();
    maxGroupSize = kDefaultMaxGroupSize;
    index.Clear();
    columnMap.clear();
    protectionError_.clear();
    storedConnect_.clear();
}

// --- CXDBContactIndex ----------------------------------------------------------------

void CXDBContactIndex::Clear() {
    contacts.RemoveAll();
    subGroups.clear();
}

void CXDBContactIndex::RecordToContact(const CXDBDataSource& source, COdbcStatement& row,
                                       CContactEntry& contact) {
    // Counting the mapped columns ends the loop early: with columns 0 and 2 mapped, a row of 40
    // columns is read no further than column 2. Mapped columns beyond the row's width are left
    // unset.
    const std::size_t wanted = source.columnMap.size();
    std::size_t mapped = 0;
    const int columns = row.ColumnCount();
    for (int i = 0; i < columns && mapped < wanted; ++i) {
        const auto it = source.columnMap.find(i);
        if (it == source.columnMap.end()) continue;
        std::string text;
        row.GetText(i, text);
        contact.SetProperty(it->second, std::move(text));
        ++mapped;
    }
    // With automatic formatting the numbers count as national and take the source's codes. The
    // source's dialling code goes into the contact's country code, and its country code into the
    // short code.
    if (source.autoFormat) {
        contact.SetInternational(false);
        contact.SetCountryCode(source.diallingCode);
        contact.SetCountryShortCode(source.countryCode);
    } else {
        contact.SetInternational(true);
    }
    // The ID is updated after the properties and number settings are in place. Build and
    // LoadSubGroupContacts use it to decide whether to keep the row.
    contact.UpdateContactID();
    contact.GetDisplayName();
    contact.SetFilePosition(-1);
}

bool CXDBContactIndex::Build(CXDBDataSource& source, const std::string& dataFolder, std::string& error,
                             const XDBBuildContext& context) {
    // The old index goes first, so each failure below leaves the source empty rather than with
    // outdated contacts.
    Clear();
    error.clear();
    const std::string path = (fs::path(dataFolder) / source.fileName).string();
    if (source.fileName.empty() || !source.LoadFromFile(path)) {
        error = std::string("Unable to read the link file ").append(source.fileName).append(".");
        return false;
    }
    if (!source.ProtectionError().empty()) {
        error = source.ProtectionError();
        return false;
    }
    if (!RefreshFileSnapshot(source.ConnectForDriver(), error)) return false;
    COdbcConnection connection;
    if (!connection.Open(source.ConnectForDriver(), error)) return false;
    // `error` may hold text from a failed count query although the count is good. BuildIndex
    // discards it when the build succeeds.
    const long long count = GetRecordCount(connection, source.sql, error, context);
    if (count < 0) {
        if (error.empty()) error = "Unable to count the rows of the data source.";
        return false;
    }
    // A size below 1 would divide by zero or give senseless ranges below.
    if (source.maxGroupSize < 1) source.maxGroupSize = kDefaultMaxGroupSize;
    const long long maximum = source.maxGroupSize;
    // The notice appears only when a build turns the source into a huge list; one already marked
    // is divided without it. From a worker the box is posted, so the build goes on without waiting
    // for an answer.
    if (count > maximum && !source.hugeList) {
        source.hugeList = 1;
        const std::string text =
            std::string("The [")
                // A source linked without a DSN is named by its own name.
                .append(source.dataSourceName.empty() ? source.uniqueName : source.dataSourceName)
                .append(
                    "] external data source item will be treated as a huge list because the number of "
                    "Contacts (")
                .append(
                    FormatNumberGrouped(static_cast<std::uint32_t>(std::min<long long>(count, 0xffffffffLL))))
                .append(") have increased beyond the maximum group size of ")
                .append(FormatNumberGrouped(static_cast<std::uint32_t>(maximum)));
        ToUi([text] { MessageBoxes().Show(text, BoxIcon::Information, ProductTitle()); });
    }
    if (source.hugeList) {
        // With 1200 rows and a maximum of 500 the ranges are 1 to 500, 501 to 1000 and 1001 to
        // 1200. With exactly 1000 rows the third pass starts at 1001 and breaks off, so no empty
        // group is added. With 0 rows there is no group at all.
        for (long long i = 0; i <= count / maximum; ++i) {
            const long long first = i * maximum + 1;
            if (first > count) break;
            const long long last = std::min((i + 1) * maximum, count);
            CXDBSubGroup group;
            group.firstRow = static_cast<std::int32_t>(first);
            group.lastRow = static_cast<std::int32_t>(last);
            group.name =
                SubGroupName(source.uniqueName, static_cast<int>(i + 1), group.firstRow, group.lastRow);
            subGroups.push_back(std::move(group));
        }
        // No row has been turned into a contact yet; each sub-group stays empty until
        // LoadSubGroupContacts reads it.
        return true;
    }
    try {
        COdbcStatement rows(connection);
        rows.Execute(source.sql);
        ProgressSteps progress(std::string("Creating Contact Index for ").append(source.uniqueName), count);
        long long read = 0;
        while (rows.Fetch()) {
            progress.Step(read);
            ++read;
            // Tested every 256 rows. The contacts read so far are dropped, so a cancelled build
            // does not pass for a short but complete one.
            if ((read & 255) == 0 && context.IsCancelled()) {
                Clear();
                error = "The load was cancelled.";
                return false;
            }
            CContactEntry contact;
            RecordToContact(source, rows, contact);
            // IDs 0 and 1 are not kept. When several rows give the same ID, the first one stays,
            // so the index can hold fewer contacts than the count reported.
            if (contact.GetContactID() > 1 && !contacts.Contains(contact.GetContactID()))
                contacts.SetContact(contact);
        }
    } catch (const COdbcError& e) {
        Clear();
        error = e.what();
        return false;
    }
    return true;
}

// Rows are numbered from 1, `first` and `last` are both included, and a `last` of 0 reads to the
// end. The statement runs from its start each time and earlier rows are fetched and passed over,
// so later ranges take longer. Returning false from `each` ends the read as a failure.
bool CXDBContactIndex::ReadRows(const CXDBDataSource& source, long long first, long long last,
                                const std::function<bool(long long row, CContactEntry& contact)>& each,
                                std::string& error, const XDBBuildContext& context) {
    error.clear();
    if (!source.ProtectionError().empty()) {
        error = source.ProtectionError();
        return false;
    }
    COdbcConnection connection;
    if (!connection.Open(source.ConnectForDriver(), error)) return false;
    try {
        COdbcStatement rows(connection);
        rows.Execute(source.sql);
        long long n = 0;
        while (rows.Fetch()) {
            ++n;
            // Comes before the range test, so a cancel also works while earlier rows are being
            // passed over.
            if ((n & 255) == 0 && context.IsCancelled()) {
                error = "The load was cancelled.";
                return false;
            }
            if (n < first) continue;
            if (last > 0 && n > last) break;
            CContactEntry contact;
            RecordToContact(source, rows, contact);
            if (!each(n, contact)) {
                if (error.empty()) error = "The load was cancelled.";
                return false;
            }
        }
    } catch (const COdbcError& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool CXDBContactIndex::LoadSubGroupContacts(CXDBDataSource& source, CXDBSubGroup& group, std::string& error,
                                            const XDBBuildContext& context) {
    // The group's contacts are replaced, not added to, and a failed read empties them again below,
    // so a group holds either its whole range or nothing.
    group.contacts.RemoveAll();
    ProgressSteps opening("Opening data source...", 0);
    std::optional<ProgressSteps> progress;  // once the rows come
    const bool read = ReadRows(
        source, group.firstRow, group.lastRow,
        [&](long long row, CContactEntry& contact) {
            // Made at the first row, so the opening text stays up while the driver connects and
            // runs the statement. The range is the last row, not the group's size, because `row`
            // counts from the start of the statement: group 2 of 500 rows moves from 501 to 1000.
            if (!progress) progress.emplace("Creating Contact Indices...", group.lastRow);
            if (row % 10 == 0) progress->Step(row);
            if (contact.GetContactID() > 1) group.contacts.SetContact(contact);
            return true;
        },
        error, context);
    if (!read) group.contacts.RemoveAll();
    return read;
}

// --- CXDBDataSources --------------------------------------------------------------------

bool CXDBDataSources::LoadFolder(const std::string& folder) {
    // The lists are emptied before the folder is read, so a folder that cannot be read gives false
    // and an empty collection.
    sources.clear();
    references.clear();
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == std::string(".").append(kLinkFileExtension) && it->is_regular_file(ec))
            names.push_back(p.filename().string());
    }
    if (ec) return false;
    // Directory order is not defined. Sorting gives each source the same position on each load and
    // decides which of two equal names keeps its own.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        CXDBDataSource source;
        const std::string path = (fs::path(folder) / name).string();
        if (!source.LoadFromFile(path)) {
            // A damaged file fails this source alone; it is still listed.
            source = CXDBDataSource();
            source.fileName = name;
            source.failed = 1;
            source.errorText = std::string("Unable to read the link file ").append(name).append(".");
            sources.push_back(std::move(source));
            continue;
        }
        source.fileName = name;
        if (FindIndexByName(source.uniqueName) >= 0) {
            const std::string base = source.uniqueName;
            // A second "Staff" becomes "Staff_1" and a third "Staff_2", as the loop takes the
            // first number that is free.
            for (int n = 1;; ++n) {
                std::string candidate = std::string(base).append("_").append(std::to_string(n));
                if (FindIndexByName(candidate) < 0) {
                    source.uniqueName = std::move(candidate);
                    break;
                }
            }
            // Build reads the link file again, so the new name has to be in the file or the old
            // one would come back.
            source.SaveToFile(path);
        }
        sources.push_back(std::move(source));
    }
    return true;
}

int CXDBDataSources::FindIndexByName(const std::string& name) const {
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].IsNamed(name)) return static_cast<int>(i);
    return -1;
}

// An unknown name gives a blank spare source instead of an error. The spare is shared and reset on
// each miss, so nothing written to it lasts, and callers that must tell the difference should use
// FindIndexByName.
CXDBDataSource& CXDBDataSources::GetByName(const std::string& name) {
    const int i = FindIndexByName(name);
    if (i >= 0) return sources[static_cast<std::size_t>(i)];
    spare_.Reset();
    return spare_;
}

// Both sources are taken by value, so they stay intact even if the caller passed the very entry
// that is overwritten here. The entry is found by the new source's name, which must already be in
// the list. BuildIndex rereads the link file, so the new definition has to be saved before this
// call.
bool CXDBDataSources::ReplaceSource(CXDBDataSource oldSource, CXDBDataSource newSource,
                                    const std::string& dataFolder) {
    const int i = FindIndexByName(newSource.uniqueName);
    if (i < 0) return false;
    CXDBDataSource& entry = sources[static_cast<std::size_t>(i)];
    entry = CXDBDataSource();
    entry = newSource;
    if (!entry.IsNamed(newSource.uniqueName)) return false;
    if (!entry.BuildIndex(dataFolder)) return false;
    if (oldSource.uniqueName != entry.uniqueName || oldSource.hugeList != entry.hugeList ||
        oldSource.maxGroupSize != entry.maxGroupSize) {
        // New references are added only where old ones were removed, so a source that had none
        // does not gain any. They go to the end of the list, so its order can differ from that of
        // the sources.
        if (RemoveSubGroupReferences(oldSource)) AddSubGroupReferences(entry, i);
    }
    return true;
}

// Searches the sources themselves, not the references list. Since the name includes the row range,
// "Staff: Group 3 (1001 to 1200)" is no longer found once that group runs to row 1300.
bool CXDBDataSources::FindSubGroupReference(const std::string& name, CXDBSubGroupReference& out) const {
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const CXDBDataSource& source = sources[s];
        if (source.hugeList) {
            const auto& groups = source.index.subGroups;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const std::string text = SubGroupName(source.uniqueName, static_cast<int>(g + 1),
                                                      groups[g].firstRow, groups[g].lastRow);
                if (text != name) continue;
                out.sourceName = source.uniqueName;
                out.groupName = text;
                out.sourceIndex = static_cast<int>(s);
                out.subGroupIndex = static_cast<int>(g);
                // Counts the rows of the range, so rows 1001 to 1200 give 200 even if the group is
                // not loaded or some rows gave no contact.
                out.contactCount = groups[g].lastRow - groups[g].firstRow + 1;
                return true;
            }
        } else if (source.uniqueName == name) {
            out.sourceName = source.uniqueName;
            out.groupName = source.uniqueName;
            out.sourceIndex = static_cast<int>(s);
            // A sub-group index of -1 stands for the whole source.
            out.subGroupIndex = -1;
            out.contactCount = const_cast<CContacts&>(source.index.contacts).GetContactCount();
            return true;
        }
    }
    return false;
}

// A huge list adds one reference per sub-group, so none if it has no rows; another source adds a
// single one with index -1. The caller must remove the old references first, as duplicates are not
// checked.
void CXDBDataSources::AddSubGroupReferences(const CXDBDataSource& source, int sourceIndex) {
    if (source.hugeList) {
        const auto& groups = source.index.subGroups;
        for (std::size_t g = 0; g < groups.size(); ++g)
            references.push_back({source.uniqueName, groups[g].name, sourceIndex, static_cast<int>(g),
                                  groups[g].lastRow - groups[g].firstRow + 1});
        return;
    }
    references.push_back({source.uniqueName, source.uniqueName, sourceIndex, -1,
                          const_cast<CContacts&>(source.index.contacts).GetContactCount()});
}

// Matches by source name, so it must be given the name the references were made with;
// ReplaceSource passes the old source for that reason. The result tells whether there was anything
// to remove.
bool CXDBDataSources::RemoveSubGroupReferences(const CXDBDataSource& source) {
    const auto before = references.size();
    std::erase_if(references,
                  [&](const CXDBSubGroupReference& r) { return r.sourceName == source.uniqueName; });
    return references.size() != before;
}

}  // namespace missivant
