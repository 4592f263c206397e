// ISecretStore: where the settings file keeps passwords when the desktop offers a
// secret service. The settings file asks it for the passwords of a profile after a
// load and hands them to it at each save; what it holds never reaches settings.dat.
// Without an installed store the passwords stay in settings.dat (0600) under the
// settings scramble. Implementations must not log or show what they keep.
#pragma once

#include <string>

namespace missivant {

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Keeps `secret` for (profile, key), replacing what was kept; false when it cannot.
    virtual bool Store(const std::string& profile, const std::string& key, const std::string& secret) = 0;
    // The secret kept for (profile, key); false when none is kept or the store fails.
    virtual bool Lookup(const std::string& profile, const std::string& key, std::string& secret) = 0;
    // Forgets the secret of (profile, key); true also when none was kept.
    virtual bool Remove(const std::string& profile, const std::string& key) = 0;
};

}  // namespace missivant
