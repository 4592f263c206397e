// A secret store that keeps what it is given in memory, by "profile|key", and counts
// the changes it was asked for.
#pragma once

#include <map>
#include <string>

#include "storage/SecretStore.h"

namespace missivant::test {

class MemorySecretStore : public ISecretStore {
public:
    std::map<std::string, std::string> kept;
    int calls = 0;  // Store and Remove

    bool Store(const std::string& profile, const std::string& key, const std::string& secret) override {
        ++calls;
        kept[profile + "|" + key] = secret;
        return true;
    }
    bool Lookup(const std::string& profile, const std::string& key, std::string& secret) override {
        const auto it = kept.find(profile + "|" + key);
        if (it == kept.end()) return false;
        secret = it->second;
        return true;
    }
    bool Remove(const std::string& profile, const std::string& key) override {
        ++calls;
        kept.erase(profile + "|" + key);
        return true;
    }
};

}  // namespace missivant::test
