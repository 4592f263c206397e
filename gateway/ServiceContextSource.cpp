/*
 * Two sources feed the service context: one answers from built-in strings and the process
 * environment, the other forwards to the resource library and the settings file. The second
 * inherits what it does not replace, such as the address override and the program path.
 */
#include "gateway/ServiceContextSource.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"

namespace missivant {

std::string DefaultServiceContextSource::LoadString(int id) const {
    return std::string(res::BuiltinString(id));
}

std::string DefaultServiceContextSource::GetAppDataFolder() const {
    // A relative XDG_DATA_HOME is ignored and HOME is tried next, as the XDG rules require an
    // absolute path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return {};
}

std::string DefaultServiceContextSource::GetCommonAppDataFolder() const {
    return GetAppDataFolder();
}

std::string DefaultServiceContextSource::GetServiceUrlOverride() const {
    const char* url = std::getenv(kServiceUrlVariable);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return url ? url : "";
}

std::string DefaultServiceContextSource::GetProgramPath() const {
    std::error_code ec;
    // On Linux this link names the running executable. The error_code form reports failure without
    // throwing.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

bool ProfileServiceContextSource::IsResourceLibraryLoaded() const {
    return GetResourceLibrary().IsLibraryLoaded();
}

std::string ProfileServiceContextSource::LoadString(int id) const {
    return GetResourceLibrary().LoadString(id);
}

std::string ProfileServiceContextSource::GetSetting(std::string_view key) const {
    return GetSettingsFile().GetValue(key);
}

std::string ProfileServiceContextSource::GetDataFolder() const {
    return GetSettingsFile().GetDataFolder();
}

std::string ProfileServiceContextSource::GetCommonAppDataFolder() const {
    // The namespace qualifier is essential: the bare name would find this member and recurse
    // forever.
    return missivant::GetCommonAppDataFolder();
}

std::string ProfileServiceContextSource::GetAppDataFolder() const {
    return missivant::GetAppDataFolder();
}

}  // namespace missivant
