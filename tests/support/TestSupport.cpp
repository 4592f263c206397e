/*
 * Backs the test programs with throw-away folders, whole-file reads, the path of the source tree,
 * waiting on a condition and a check of GUID-shaped names. A temporary folder lives exactly as
 * long as its object, so paths taken from it must not outlast it. Setup that cannot succeed
 * throws, while waiting and name checks report through their result.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace missivant::test {

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto candidate = fs::temp_directory_path() / ("missivant-test-" + std::to_string(rd()));
        // False means the folder already exists, so another number is tried; other errors throw at
        // once.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    const auto p = path_ / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path SourceDir() {
    // CTest names it; a test program started by hand finds the tree above itself.
    if (const char* named = std::getenv("MISSIVANT_SOURCE_DIR"); named != nullptr && *named != '\0')
        return fs::path(named);
    std::error_code ec;
    // The root has no relative path, which ends the climb; its parent is itself.
    for (fs::path at = fs::read_symlink("/proc/self/exe", ec); !ec && at.has_relative_path();
         at = at.parent_path()) {
        if (fs::exists(at / "tests" / "support" / "TestSupport.h", ec)) return at;
    }
    throw std::runtime_error("the source tree is not known: set MISSIVANT_SOURCE_DIR");
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds ceiling) {
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool IsGuidName(const std::string& name, const std::string& suffix) {
    // 38 is two braces, 32 digits and 4 dashes; checking the size first keeps the fixed indexes in
    // range.
    if (name.size() != 38 + suffix.size() || name.front() != '{' || name[37] != '}') return false;
    if (name.compare(38, std::string::npos, suffix) != 0) return false;
    for (int i = 1; i < 37; ++i) {
        const char c = name[static_cast<std::size_t>(i)];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace missivant::test
