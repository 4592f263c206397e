/*
 * Reads the update token and the expected publisher from a configuration file, falling back to the
 * default settings when there is no file.
 */
#include "account/ui/WxUpdateSettings.h"

#include <wx/fileconf.h>

#include <filesystem>

#include "account/ui/WxDefaultAccountStore.h"

namespace missivant {

CUpdateSettings LoadUpdateSettings(const std::string& file) {
    CUpdateSettings settings;
    const std::string path = file.empty() ? CWxDefaultAccountStore::DefaultConfigPath() : file;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return settings;
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(path), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    auto read = [&config](const char* name) {
        wxString value;
        config.Read(wxString("/") + kUpdatesGroup + "/" + name, &value);
        // Blanks at both ends are dropped, so a token of blanks counts as empty.
        return value.Trim(true).Trim(false).utf8_string();
    };
    // Only a non-empty token replaces the default; the publisher fields below take whatever was
    // read, even an empty text.
    if (std::string token = read(kSecurityTokenValue); !token.empty()) settings.securityToken = token;
    settings.publisher.organisation = read(kPublisherOrganisationValue);
    settings.publisher.commonName = read(kPublisherCommonNameValue);
    settings.publisher.fingerprints = SplitFingerprints(read(kPublisherFingerprintsValue));
    return settings;
}

}  // namespace missivant
