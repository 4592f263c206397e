// The default profile of the local user: the profile that start-up offers first
// and the log-in dialog preselects. It is kept outside every profile, in the
// program's configuration file (group "GlobalOptions", value "DefaultAccount");
// the wx layer installs a store over wxFileConfig. Headless code and tests use
// the in-memory store, which is also what answers while none is installed.
#pragma once

#include <mutex>
#include <string>

namespace missivant {

inline constexpr const char* kGlobalOptionsGroup = "GlobalOptions";
inline constexpr const char* kDefaultAccountValue = "DefaultAccount";

class IDefaultAccountStore {
public:
    virtual ~IDefaultAccountStore() = default;
    // The stored name; empty when none is stored.
    virtual std::string GetDefaultAccount() const = 0;
    // Stores the name (empty removes it); false when it could not be written.
    virtual bool SetDefaultAccount(const std::string& name) = 0;
};

// Keeps the name in memory only.
class CMemoryDefaultAccountStore final : public IDefaultAccountStore {
public:
    std::string GetDefaultAccount() const override;
    bool SetDefaultAccount(const std::string& name) override;

private:
    mutable std::mutex mutex_;
    std::string name_;
};

// The installed store; never null (an in-memory one while none is installed).
IDefaultAccountStore& DefaultAccountStore();
// Installs `store` (nullptr returns to the in-memory one); it must outlive its use.
void SetDefaultAccountStore(IDefaultAccountStore* store);

}  // namespace missivant
