// Where the service context reads its inputs: the resource strings, the
// settings of the open profile, the system folders and the environment.
// `DefaultServiceContextSource` serves the program's own string table and the
// process environment, with no profile (headless tools and tests start from it);
// `ProfileServiceContextSource` reads the resource library and the settings file.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

class IServiceContextSource {
public:
    virtual ~IServiceContextSource() = default;

    // True when a resource library file beside the program was loaded.
    virtual bool IsResourceLibraryLoaded() const = 0;
    // A string of the resource module (the library's, else the program's own); empty when none.
    virtual std::string LoadString(int id) const = 0;
    // A settings value by key, as text ("%d" for numbers); empty when missing.
    virtual std::string GetSetting(std::string_view key) const = 0;
    // The profile's data folder; empty while no profile is open.
    virtual std::string GetDataFolder() const = 0;
    // The all-users and the user's application-data folders; empty when unknown.
    virtual std::string GetCommonAppDataFolder() const = 0;
    virtual std::string GetAppDataFolder() const = 0;
    // The service address that replaces the configured one (MISSIVANT_SERVICE_URL); empty when none.
    virtual std::string GetServiceUrlOverride() const = 0;
    // The file that serves the HTML resources when it has one of that name, and the program's own file.
    virtual bool HasHtmlResource(std::string_view name) const = 0;
    virtual std::string GetResourceModulePath() const = 0;
    virtual std::string GetProgramPath() const = 0;
    // The screen scale in percent.
    virtual int GetScreenScalePercent() const = 0;
};

class DefaultServiceContextSource : public IServiceContextSource {
public:
    bool IsResourceLibraryLoaded() const override { return false; }
    std::string LoadString(int id) const override;
    std::string GetSetting(std::string_view) const override { return {}; }
    std::string GetDataFolder() const override { return {}; }
    // Both are the user's XDG data folder ($XDG_DATA_HOME, else ~/.local/share).
    std::string GetCommonAppDataFolder() const override;
    std::string GetAppDataFolder() const override;
    std::string GetServiceUrlOverride() const override;
    bool HasHtmlResource(std::string_view) const override { return false; }
    std::string GetResourceModulePath() const override { return GetProgramPath(); }
    std::string GetProgramPath() const override;
    int GetScreenScalePercent() const override { return 100; }
};

// The running program's source: resource library, settings file of the open
// profile, XDG folders and the environment.
class ProfileServiceContextSource : public DefaultServiceContextSource {
public:
    bool IsResourceLibraryLoaded() const override;
    std::string LoadString(int id) const override;
    std::string GetSetting(std::string_view key) const override;
    std::string GetDataFolder() const override;
    std::string GetCommonAppDataFolder() const override;
    std::string GetAppDataFolder() const override;
};

// The environment variable that points the program at another service address
// (scripts/run.sh sets it to the local service simulator).
inline constexpr const char* kServiceUrlVariable = "MISSIVANT_SERVICE_URL";

}  // namespace missivant
