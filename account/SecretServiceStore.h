// CSecretServiceStore: the settings file's passwords (ISecretStore) in the desktop's
// Secret Service through libsecret, one item per profile and key in the default
// collection, found by the attributes "profile" (the profile's data folder) and
// "key" (the settings key). Nothing it keeps is logged or shown.
//
// ConnectSecretService gives a store only when a Secret Service answers on the
// session bus; without one the passwords stay in settings.dat (0600) under the
// settings scramble. A store whose Store fails (a locked or missing collection) makes
// the settings file keep that password in the file the same way.
#pragma once

#include <memory>
#include <string>

#include "storage/SecretStore.h"

namespace missivant {

class CSecretServiceStore final : public ISecretStore {
public:
    bool Store(const std::string& profile, const std::string& key, const std::string& secret) override;
    bool Lookup(const std::string& profile, const std::string& key, std::string& secret) override;
    bool Remove(const std::string& profile, const std::string& key) override;
};

// A store over the session's Secret Service, or null when none answers (no session
// bus, no service, or a program built without libsecret).
std::unique_ptr<ISecretStore> ConnectSecretService();

}  // namespace missivant
