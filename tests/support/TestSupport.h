// Shared helpers of the test programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace missivant::test {

namespace fs = std::filesystem;

// A fresh folder under the system temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // Writes `bytes` to a file in the folder and returns its path.
    fs::path Write(const std::string& name, const std::string& bytes) const;

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& path);

// The source tree (fixtures under tests/).
fs::path SourceDir();

// Calls `done` every few milliseconds until it holds; false when `ceiling` passed first.
// Tests wait for the state a thread or the service brings about, never for a time:
// the ceiling only guards against a state that never comes, so it is generous.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds ceiling = std::chrono::milliseconds(120'000));

// Whether `name` is "{8-4-4-4-12 upper-case hex}" followed by `suffix`.
bool IsGuidName(const std::string& name, const std::string& suffix);

}  // namespace missivant::test
