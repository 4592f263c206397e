/*
 * Keeps passwords in the desktop's Secret Service through libsecret's blocking calls, or compiles
 * to stubs that refuse every request when MISSIVANT_HAVE_LIBSECRET is not defined. Store, Lookup
 * and Remove share one static schema and name an item by the same two attributes, so a secret is
 * found again only under the profile and key it was stored with. Each call gets a fresh GError,
 * which Succeeded frees and turns into a bool. ConnectSecretService looks for a bus and then for
 * the service before it hands out a store.
 */
#include "account/SecretServiceStore.h"

#include <cstdlib>
#include <filesystem>

#ifdef MISSIVANT_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace missivant {

#ifdef MISSIVANT_HAVE_LIBSECRET

namespace {

// Built on the first call and kept for the life of the program, so the returned pointer stays
// valid. With SECRET_SCHEMA_NONE the schema name takes part in matching: a changed name or
// attribute leaves items already stored unfound.
const SecretSchema* PasswordSchema() {
    // Every field not set here is zero; the attribute list ends at its first unnamed entry.
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.missivant.Password";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// False (and the error dropped: its text may quote what was asked) when `error` is set.
bool Succeeded(GError* error) {
    // Takes ownership of `error`, so the caller must not read it afterwards.
    if (!error) return true;
    g_error_free(error);
    return false;
}

// Whether the session has a bus to ask: libsecret would otherwise try to start one.
bool HasSessionBus() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return true;
    // Without an address in the environment, a "bus" entry in the runtime directory counts. The
    // error_code overload makes an unreadable path answer false instead of throwing.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

}  // namespace

bool CSecretServiceStore::Store(const std::string& profile, const std::string& key, const std::string& secret) {
    GError* error = nullptr;
    const std::string label = "Missivant " + key + " (" + std::filesystem::path(profile).filename().string() + ")";
    // The label is only for people to read; an item with the same attributes is replaced. The last
    // nullptr ends the attribute list and must stay.
    const gboolean stored =
        secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, &error, "profile", profile.c_str(), "key", key.c_str(), nullptr);
    return Succeeded(error) && stored != FALSE;
}

bool CSecretServiceStore::Lookup(const std::string& profile, const std::string& key, std::string& secret) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "profile", profile.c_str(),
                                               "key", key.c_str(), nullptr);
    // No matching item gives null without an error, so both are tested; `secret` is then left as
    // it was.
    if (!Succeeded(error) || !found) {
        if (found) secret_password_free(found);
        return false;
    }
    secret = found;
    secret_password_free(found);
    return true;
}

bool CSecretServiceStore::Remove(const std::string& profile, const std::string& key) {
    GError* error = nullptr;
    secret_password_clear_sync(PasswordSchema(), nullptr, &error, "profile", profile.c_str(), "key", key.c_str(),
                               nullptr);
    return Succeeded(error);  // nothing to clear is no failure
}

std::unique_ptr<ISecretStore> ConnectSecretService() {
    if (!HasSessionBus()) return nullptr;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    if (!Succeeded(error) || !service) {
        if (service) g_object_unref(service);
        return nullptr;
    }
    // Only the answer mattered: the store's calls pass no service and use libsecret's default one.
    g_object_unref(service);
    return std::make_unique<CSecretServiceStore>();
}

#else

bool CSecretServiceStore::Store(const std::string&, const std::string&, const std::string&) {
    return false;
}

bool CSecretServiceStore::Lookup(const std::string&, const std::string&, std::string&) {
    return false;
}

bool CSecretServiceStore::Remove(const std::string&, const std::string&) {
    return false;
}

std::unique_ptr<ISecretStore> ConnectSecretService() {
    return nullptr;
}

#endif

}  // namespace missivant
