/*
 * Gives a test a set of linked contact sources and attaches them to its contact stores. Open comes
 * first: it keeps the data folder, opens the sources over it and registers them with the stores.
 * LinkSqlite and LinkOdbc then write source descriptions into that folder, and LoadSources and
 * LinkFolders load through the same linked object.
 */
#include "ComposeLinkedSources.h"

#include "contacts/ContactStores.h"
#include "sources/LinkedContactSources.h"
#include "sources/OdbcFixture.h"
#include "storage/SettingsFile.h"

namespace missivant::test {

struct ComposeLinkedSources::Impl {
    FixedKeyStore keys;
    // Holds a pointer to keys, so it is declared after it and destroyed before it.
    ScopedKeyStore scope{&keys};
    CLinkedContactSources linked;
    // Not owned and null until Open; the stores must outlive this object, as the destructor calls
    // them.
    CContactStores* stores = nullptr;
    std::string data;
};

ComposeLinkedSources::ComposeLinkedSources() : impl_(std::make_unique<Impl>()) {}

ComposeLinkedSources::~ComposeLinkedSources() {
    // Detached first, so the stores keep no pointer to sources that are being closed and
    // destroyed.
    if (impl_->stores) impl_->stores->SetLinkedSources(nullptr);
    impl_->linked.Close();
}

bool ComposeLinkedSources::DriverInstalled() {
    return RegisterSqliteOdbc();
}

void ComposeLinkedSources::Open(const std::string& dataFolder, const std::string& folderRoot,
                                CContactStores& stores) {
    impl_->data = dataFolder;
    GetSettingsFile().SetValue(kContactFolderRootKey, folderRoot);
    impl_->linked.Open(dataFolder);
    impl_->stores = &stores;
    stores.SetLinkedSources(&impl_->linked);
}

bool ComposeLinkedSources::LinkSqlite(const std::string& name, const std::filesystem::path& db,
                                      const std::string& sql, int maxGroup) {
    return LinkOdbc(name, SqliteConnect(db), sql, maxGroup);
}

bool ComposeLinkedSources::LinkOdbc(const std::string& name, const std::string& connect,
                                    const std::string& sql, int maxGroup) {
    CXDBDataSource s;
    s.uniqueName = name;
    s.dataSourceName = name;
    s.connect = connect;
    s.sql = sql;
    s.maxGroupSize = maxGroup;
    // Keyed by zero-based column position, so the SQL must select first name, surname and mobile
    // in that order.
    s.columnMap = {
        {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
    s.fileName = MakeLinkFileName(name);
    return s.SaveToFile((std::filesystem::path(impl_->data) / s.fileName).string());
}

bool ComposeLinkedSources::LoadSources() {
    return impl_->linked.Manager().LoadAll(false);
}

bool ComposeLinkedSources::LinkFolders() {
    return impl_->linked.Link().Load();
}

ILinkedContactSources& ComposeLinkedSources::Sources() {
    return impl_->linked;
}

void RunSqliteStatements(const std::filesystem::path& db, std::initializer_list<std::string> statements) {
    RunSql(db, statements);
}

bool RunOdbcStatements(const std::string& connect, std::initializer_list<std::string> statements,
                       std::string& error) {
    COdbcConnection c;
    if (!c.Open(connect, error)) return false;
    // Open reports failure through its result, Execute by throwing; both end as false with error
    // filled. The first failing statement stops the rest.
    try {
        for (const std::string& s : statements) {
            COdbcStatement st(c);
            st.Execute(s);
        }
    } catch (const COdbcError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace missivant::test
