// A minimal PE32 image for the signature tests and benchmarks: headers and one
// section, written to a file. Header-only, so the benchmarks can use it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace missivant::test {

// A minimal PE32 image (headers and one section of `sectionBytes` bytes, a
// multiple of 512) written to `path`.
inline void WritePe(const std::filesystem::path& path, std::size_t sectionBytes = 512, char fill = 'A') {
    std::vector<unsigned char> b(0x200, 0);
    auto put16 = [&b](std::size_t at, unsigned v) {
        b[at] = static_cast<unsigned char>(v);
        b[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    b[0] = 'M';
    b[1] = 'Z';
    put32(0x3c, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    const std::size_t coff = 0x44;
    put16(coff, 0x14c);      // i386
    put16(coff + 2, 1);      // one section
    put16(coff + 16, 0xe0);  // optional header size
    put16(coff + 18, 0x0102);
    const std::size_t opt = coff + 20;
    put16(opt, 0x10b);
    put32(opt + 4, static_cast<std::uint32_t>(sectionBytes));  // size of code
    put32(opt + 16, 0x1000);                                   // entry point
    put32(opt + 20, 0x1000);                                   // base of code
    put32(opt + 28, 0x400000);                                 // image base
    put32(opt + 32, 0x1000);                                   // section alignment
    put32(opt + 36, 0x200);                                    // file alignment
    put16(opt + 40, 4);                                        // OS version
    put16(opt + 48, 4);                                        // subsystem version
    put32(opt + 56, static_cast<std::uint32_t>(0x1000 + ((sectionBytes + 0xfff) & ~std::size_t(0xfff))));
    put32(opt + 60, 0x200);  // size of headers
    put16(opt + 68, 2);      // GUI subsystem
    put32(opt + 72, 0x100000);
    put32(opt + 76, 0x1000);
    put32(opt + 80, 0x100000);
    put32(opt + 84, 0x1000);
    put32(opt + 92, 16);  // data directories
    const std::size_t section = opt + 0xe0;
    const char name[] = ".text";
    for (int i = 0; i < 5; ++i) b[section + i] = static_cast<unsigned char>(name[i]);
    put32(section + 8, static_cast<std::uint32_t>(sectionBytes));
    put32(section + 12, 0x1000);
    put32(section + 16, static_cast<std::uint32_t>(sectionBytes));
    put32(section + 20, 0x200);
    put32(section + 36, 0x60000020);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    std::string body(sectionBytes, fill);
    body[0] = '\xc3';  // ret
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

}  // namespace missivant::test
