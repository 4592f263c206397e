// Builds expected record images byte by byte for the golden-layout tests, with
// offsets written out in the tests themselves (never taken from the codecs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace missivant::test {

class Image {
public:
    explicit Image(std::size_t size) : bytes_(size, 0) {}
    Image& Le32(std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    Image& Le64(std::size_t offset, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    // Raw bytes (no NUL added: the image is zero already).
    Image& Text(std::size_t offset, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_.at(offset + i) = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    Image& Marker(std::size_t offset) { return Le32(offset, 15769); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }
    template <class Array>
    Array As() const {
        Array a{};
        std::memcpy(a.data(), bytes_.data(), a.size());
        return a;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Index of the first differing byte, or -1 (gives readable failures on big images).
template <class A, class B>
long FirstDifference(const A& a, const B& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<std::uint8_t>(a[i]) != static_cast<std::uint8_t>(b[i])) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

inline void AppendToFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace missivant::test
