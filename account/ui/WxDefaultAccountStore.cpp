/*
 * Keeps one value, the default account name, in a wxFileConfig file whose path is fixed at
 * construction. Each read or write opens the file anew, so no configuration state is held between
 * calls. An empty path turns reads into an empty name and writes into failure.
 */
#include "account/ui/WxDefaultAccountStore.h"

#include <wx/fileconf.h>

#include <cstdlib>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

wxString Key() {
    return wxString("/") + kGlobalOptionsGroup + "/" + kDefaultAccountValue;
}

std::unique_ptr<wxFileConfig> OpenConfig(const std::string& file) {
    return std::make_unique<wxFileConfig>(wxString::FromUTF8(ProductTitle()), wxEmptyString,
                                          wxString::FromUTF8(file), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace

CWxDefaultAccountStore::CWxDefaultAccountStore(std::string file)
    : file_(file.empty() ? DefaultConfigPath() : std::move(file)) {}

std::string CWxDefaultAccountStore::DefaultConfigPath() {
    fs::path base;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        return {};
    }
    return (base / GetResourceLibrary().LoadString(res::IDS_PRODUCT_FOLDER) / "missivant.conf").string();
}

std::string CWxDefaultAccountStore::GetDefaultAccount() const {
    if (file_.empty()) return {};
    std::error_code ec;
    if (!fs::exists(file_, ec)) return {};
    wxString value;
    OpenConfig(file_)->Read(Key(), &value);
    return value.utf8_string();
}

bool CWxDefaultAccountStore::SetDefaultAccount(const std::string& name) {
    if (file_.empty()) return false;
    std::error_code ec;
    // The folder must exist before Flush can write the file.
    if (!CreatePrivateFolder(fs::path(file_).parent_path(), &ec)) return false;
    auto config = OpenConfig(file_);
    config->SetUmask(077);
    // DeleteEntry's result is dropped, so clearing a name that was not stored still succeeds.
    const bool ok =
        name.empty() ? (config->DeleteEntry(Key()), true) : config->Write(Key(), wxString::FromUTF8(name));
    // Flush comes first so that it runs even after a failed Write.
    return config->Flush() && ok;
}

}  // namespace missivant
