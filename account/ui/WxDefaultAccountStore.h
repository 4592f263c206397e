// The default profile kept in the program's configuration file (wxFileConfig):
// group "GlobalOptions", value "DefaultAccount". The file lies in the user's
// configuration folder (<XDG config home>/<product folder>/missivant.conf, the
// folder 0700, the file 0600). The application installs one at start-up
// (SetDefaultAccountStore).
#pragma once

#include <string>

#include "account/DefaultAccount.h"

namespace missivant {

class CWxDefaultAccountStore final : public IDefaultAccountStore {
public:
    // `file` empty: DefaultConfigPath().
    explicit CWxDefaultAccountStore(std::string file = {});

    std::string GetDefaultAccount() const override;
    bool SetDefaultAccount(const std::string& name) override;

    const std::string& GetFile() const { return file_; }
    static std::string DefaultConfigPath();

private:
    std::string file_;
};

}  // namespace missivant
