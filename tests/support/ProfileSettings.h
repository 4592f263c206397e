// The settings of an open profile for tests that use a profile's files without
// opening it through the profile manager.
#pragma once

#include <filesystem>
#include <string>

#include "storage/SettingsFile.h"

namespace missivant::test {

// While it lives, the settings say a profile of `user` is open with its files in
// `folder` (made when missing); they are cleared again at the end. Folder managers
// declared after it close before it ends.
class ScopedProfileSettings {
public:
    explicit ScopedProfileSettings(const std::filesystem::path& folder, const std::string& user = "anna") {
        std::filesystem::create_directories(folder);
        CSettingsFile& settings = GetSettingsFile();
        settings.Clear(true);
        settings.SetDataFolder(folder.string());
        if (!user.empty()) settings.SetUsername(user);
        settings.SetProfileOpenCheck([] { return true; });
    }
    ~ScopedProfileSettings() {
        GetSettingsFile().SetProfileOpenCheck(nullptr);
        GetSettingsFile().Clear(true);
    }
    ScopedProfileSettings(const ScopedProfileSettings&) = delete;
    ScopedProfileSettings& operator=(const ScopedProfileSettings&) = delete;
};

}  // namespace missivant::test
