// CArchive: the reader and writer of the framework's archive byte format, the
// form in which the inbox rules, sender IDs, rich pages, reply-link options and
// external sources keep their objects (each object in a file of its own, written
// by its Serialize with no header or class tag). Every archive-saved object uses
// these primitives, so that files written by the Windows program load here.
//
// The format, all numbers little-endian, no separators, no alignment:
//
//   byte, bool      1 byte (a bool is 0 or 1; any non-zero byte reads as true)
//   int16/uint16    2 bytes
//   int32/uint32    4 bytes (the framework's int, long, BOOL, DWORD)
//   int64/uint64    8 bytes
//   float, double   4 and 8 bytes, IEEE 754
//   count           uint16 when below 0xFFFF; else 0xFFFF and a uint32 when below
//                   0xFFFFFFFF; else 0xFFFF, 0xFFFFFFFF and a uint64
//   length          the length prefix of a string:
//                     below 0xFF         1 byte
//                     below 0xFFFE       0xFF, uint16
//                     below 0xFFFFFFFF   0xFF, 0xFFFF, uint32
//                     otherwise          0xFF, 0xFFFF, 0xFFFFFFFF, uint64
//   narrow string   length (in bytes), then the bytes, no terminator
//   wide string     0xFF, 0xFFFE (the marker of a UTF-16 string), then a length in
//                   UTF-16 code units, then the code units (UTF-16LE)
//
// Narrow strings are UTF-8 in memory. Loading accepts both string forms for either
// kind of string: a wide string read as narrow is converted to UTF-8, and narrow bytes
// that are not valid UTF-8 (written by the Windows program) are read as Windows-1252.
//
// A loading archive works on the whole file in memory; every read is bounded by the
// bytes left, so a truncated or corrupt file raises CArchiveException, never a crash
// or a huge allocation. A storing archive collects the bytes in memory; the owner
// writes them to the file in one crash-safe step (CSerializeBase::SaveToFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace missivant {

// The one error of archive reading and writing: the data ends early or a value is
// malformed. CSerializeBase::LoadFromFile turns it into FALSE.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchive {
public:
    enum class Mode { Load, Store };

    // A storing archive, empty.
    CArchive() : mode_(Mode::Store) {}
    // A loading archive over `data` (the whole content of a file).
    explicit CArchive(std::string data) : mode_(Mode::Load), data_(std::move(data)) {}

    bool IsLoading() const { return mode_ == Mode::Load; }
    bool IsStoring() const { return mode_ == Mode::Store; }

    // The bytes stored so far (storing), or the whole input (loading).
    const std::string& Data() const { return data_; }
    // Bytes not yet read (loading).
    std::size_t Remaining() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }

    // Storing. Each throws CArchiveException on a loading archive.
    void WriteByte(std::uint8_t v);
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteU16(std::uint16_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteU64(std::uint64_t v);
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBytes(const void* data, std::size_t size);
    void WriteCount(std::uint64_t count);
    void WriteStringLength(std::uint64_t length, bool wide);
    // Narrow form (UTF-8 bytes).
    void WriteString(std::string_view text);
    // Wide form (0xFF 0xFFFE marker, UTF-16LE code units).
    void WriteWideString(std::u16string_view text);

    // Loading. Each throws CArchiveException when the data ends early or is malformed.
    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::uint16_t ReadU16();
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::uint32_t ReadU32();
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::uint64_t ReadU64();
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadFloat();
    double ReadDouble();
    void ReadBytes(void* data, std::size_t size);
    // A count of elements that each take at least `minElementBytes` bytes in the file:
    // a count that the bytes left cannot hold is refused.
    std::uint64_t ReadCount(std::size_t minElementBytes = 1);
    // A string length prefix; `wide` tells whether the marker of a UTF-16 string preceded it.
    std::uint64_t ReadStringLength(bool& wide);
    // Either form, as UTF-8.
    std::string ReadString();
    // Either form, as UTF-16.
    std::u16string ReadWideString();

    // Symmetric helpers for Serialize: store or load one value by the archive's direction.
    void Transfer(std::uint8_t& v) { IsStoring() ? WriteByte(v) : void(v = ReadByte()); }
    void Transfer(bool& v) { IsStoring() ? WriteBool(v) : void(v = ReadBool()); }
    void Transfer(std::int16_t& v) { IsStoring() ? WriteI16(v) : void(v = ReadI16()); }
    void Transfer(std::uint16_t& v) { IsStoring() ? WriteU16(v) : void(v = ReadU16()); }
    void Transfer(std::int32_t& v) { IsStoring() ? WriteI32(v) : void(v = ReadI32()); }
    void Transfer(std::uint32_t& v) { IsStoring() ? WriteU32(v) : void(v = ReadU32()); }
    void Transfer(std::int64_t& v) { IsStoring() ? WriteI64(v) : void(v = ReadI64()); }
    void Transfer(std::uint64_t& v) { IsStoring() ? WriteU64(v) : void(v = ReadU64()); }
    void Transfer(float& v) { IsStoring() ? WriteFloat(v) : void(v = ReadFloat()); }
    void Transfer(double& v) { IsStoring() ? WriteDouble(v) : void(v = ReadDouble()); }
    void Transfer(std::string& v) { IsStoring() ? WriteString(v) : void(v = ReadString()); }
    void Transfer(std::u16string& v) { IsStoring() ? WriteWideString(v) : void(v = ReadWideString()); }

private:
    const std::uint8_t* Take(std::size_t size);
    void RequireStoring() const;

    Mode mode_;
    std::string data_;
    std::size_t pos_ = 0;
};

}  // namespace missivant
