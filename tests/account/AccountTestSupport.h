// What the account tests share: fresh XDG folders for each test (the profiles
// root then lies in a temporary folder), settings files written byte for byte,
// and a profile chooser that sorts its items like a sorted combo box.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "account/ProfileManager.h"
#include "gateway/ServiceContext.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant::test {

// Points HOME and XDG_DATA_HOME at a fresh folder for the scope; restores them after.
class ScopedXdgHome {
public:
    ScopedXdgHome() {
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_CONFIG_HOME");
        setenv("HOME", dir_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        GetSettingsFile().Clear(true);
        GetServiceContext().Reset();
    }
    ~ScopedXdgHome() {
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetProfilesRoot("");
        for (const auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        GetServiceContext().Reset();
    }
    const std::filesystem::path& path() const { return dir_.path(); }
    // <XDG data>/<product folder>/Profiles
    std::filesystem::path ProfilesRoot() const {
        return dir_.path() / "data" / "Quorvex Missivant" / "Profiles";
    }
    std::filesystem::path ProductFolder() const { return dir_.path() / "data" / "Quorvex Missivant"; }

private:
    void Save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, std::make_pair(v != nullptr, v ? std::string(v) : std::string()));
    }
    TempDir dir_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// Writes a settings file holding `values` into `folder` (created), whatever the names.
inline void WriteSettings(const std::filesystem::path& folder, const CSettingsFile::Map& values,
                          const char* name = "settings.dat") {
    std::filesystem::create_directories(folder);
    const std::string image = CSettingsFile::PackFile(values);
    FILE* f = std::fopen((folder / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

// The values stored in a settings file, as the file holds them.
inline CSettingsFile::Map ReadSettings(const std::filesystem::path& folder) {
    CSettingsFile::Map values;
    CSettingsFile::ParseFile(ReadFile(folder / "settings.dat"), values);
    return values;
}

// A chooser that keeps its items sorted by text, like a sorted combo box.
class SortedCombo : public IProfileCombo {
public:
    std::vector<std::pair<std::string, int>> items;
    int selected = -2;

    void Clear() override {
        items.clear();
        selected = -2;
    }
    int Append(const std::string& text, int data) override {
        auto it = std::upper_bound(items.begin(), items.end(), text,
                                   [](const std::string& t, const auto& item) { return t < item.first; });
        const int position = static_cast<int>(it - items.begin());
        items.insert(it, {text, data});
        return position;
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    std::string GetText(int p) const override { return items.at(static_cast<std::size_t>(p)).first; }
    int GetData(int p) const override { return items.at(static_cast<std::size_t>(p)).second; }
    void Select(int p) override { selected = p; }
    std::string SelectedText() const { return selected >= 0 ? GetText(selected) : std::string("(none)"); }
};

}  // namespace missivant::test
