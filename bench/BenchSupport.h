// What the benchmark programs share: a scratch folder of its own for each run (on the
// disk that MISSIVANT_BENCH_DIR names, else the temporary folder), removed afterwards,
// and the peak memory of the process.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace missivant::bench {

class BenchDir {
public:
    explicit BenchDir(const std::string& prefix = "missivant-bench-") {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        const std::filesystem::path root =
            base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        path_ = root / (prefix + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Peak resident memory of the process so far, in KiB (getrusage's ru_maxrss on Linux).
inline long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace missivant::bench
