// What the benchmark programs share: a scratch folder of its own for each run (on the
// disk that MISSIVANT_BENCH_DIR names, else the temporary folder), removed afterwards,
// or a fixture folder kept for the next run; the peak memory of the process, and the
// median of repeated measurements.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// A fixture folder kept between runs (on the disk that MISSIVANT_BENCH_DIR names, else
// the temporary folder), for fixtures of so many files that making and removing them
// would cost more than the measurement. Ready() tells whether an earlier run finished
// making it; otherwise the folder is emptied for the caller to fill, who then calls
// MarkReady(). Bump the name when the fixture's content changes.
class KeptFixtureDir {
public:
    explicit KeptFixtureDir(const std::string& name) {
        const char* base = std::getenv("MISSIVANT_BENCH_DIR");
        const std::filesystem::path root =
            base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        path_ = root / name;
        ready_ = std::filesystem::exists(path_ / kReadyMark);
        if (ready_) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    bool Ready() const { return ready_; }
    void MarkReady() {
        std::FILE* mark = std::fopen((path_ / kReadyMark).c_str(), "w");
        if (mark) std::fclose(mark);
        ready_ = mark != nullptr;
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    static constexpr const char* kReadyMark = "fixture-complete";
    std::filesystem::path path_;
    bool ready_ = false;
};

// Peak resident memory of the process so far, in KiB (getrusage's ru_maxrss on Linux).
inline long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads a whole file in 1 MiB blocks with read(): the yardstick of the passes over
// files. Gives the bytes read (0 when it cannot be opened).
inline std::size_t ReadAll(const std::string& path) {
    static std::vector<char> block(1 << 20);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;)
        total += static_cast<std::size_t>(got);
    ::close(fd);
    return total;
}

// The median of `values` (0 when empty): what a shared machine's repeated runs agree on.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

}  // namespace missivant::bench
