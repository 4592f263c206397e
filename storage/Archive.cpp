/*
 * Encodes values into, or decodes them from, one in-memory byte string. Writes end in WriteBytes,
 * which appends, and reads go through Take, which checks the bounds and advances pos_. Both check
 * the direction first, so using an archive the wrong way throws. Counts and string lengths use
 * escape values that lead to wider fields, and the readers must follow the same steps as the
 * writers.
 */
#include "storage/Archive.h"

#include <cstring>

#include "platform/Bytes.h"
#include "platform/TextCodec.h"

namespace missivant {

void CArchive::RequireStoring() const {
    if (!IsStoring()) throw CArchiveException("write to a loading archive");
}

// Returns a pointer into data_, valid as long as the archive lives, because loading never changes
// the string. Comparing with Remaining() instead of adding to pos_ avoids overflow for huge sizes.
// A failed call leaves pos_ unchanged.
const std::uint8_t* CArchive::Take(std::size_t size) {
    if (IsStoring()) throw CArchiveException("read from a storing archive");
    if (size > Remaining()) throw CArchiveException("archive ends early");
    const auto* p = reinterpret_cast<const std::uint8_t*>(data_.data()) + pos_;
    pos_ += size;
    return p;
}

void CArchive::WriteBytes(const void* data, std::size_t size) {
    RequireStoring();
    data_.append(static_cast<const char*>(data), size);
}

void CArchive::WriteByte(std::uint8_t v) {
    WriteBytes(&v, 1);
}

void CArchive::WriteU16(std::uint16_t v) {
    std::uint8_t b[2];
    PutU16(b, v);
    WriteBytes(b, sizeof b);
}

void CArchive::WriteU32(std::uint32_t v) {
    std::uint8_t b[4];
    PutU32(b, v);
    WriteBytes(b, sizeof b);
}

void CArchive::WriteU64(std::uint64_t v) {
    std::uint8_t b[8];
    PutU64(b, v);
    WriteBytes(b, sizeof b);
}

void CArchive::WriteFloat(float v) {
    std::uint32_t bits;
    // Copying the bits keeps the exact pattern and avoids reading a float through an integer
    // pointer.
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(bits);
}

void CArchive::WriteDouble(double v) {
    std::uint8_t b[8];
    PutF64(b, v);
    WriteBytes(b, sizeof b);
}

void CArchive::WriteCount(std::uint64_t count) {
    // 0xFFFF itself cannot be stored in the short form, since it announces the wider one: 65534
    // takes 2 bytes, 65535 takes 6.
    if (count < 0xFFFF) {
        WriteU16(static_cast<std::uint16_t>(count));
        return;
    }
    WriteU16(0xFFFF);
    if (count < 0xFFFFFFFFu) {
        WriteU32(static_cast<std::uint32_t>(count));
        return;
    }
    WriteU32(0xFFFFFFFFu);
    WriteU64(count);
}

void CArchive::WriteStringLength(std::uint64_t length, bool wide) {
    if (wide) {
        WriteByte(0xFF);
        WriteU16(0xFFFE);
    }
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        // The limit is 0xFFFE, not 0xFFFF as in WriteCount, because 0xFFFE after 0xFF marks a wide
        // string. A length of 254 takes 1 byte, 300 takes 3, and 65534 already takes 7.
        WriteByte(0xFF);
        WriteU16(static_cast<std::uint16_t>(length));
    } else if (length < 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(length));
    } else {
        WriteByte(0xFF);
        WriteU16(0xFFFF);
        WriteU32(0xFFFFFFFFu);
        WriteU64(length);
    }
}

void CArchive::WriteString(std::string_view text) {
    WriteStringLength(text.size(), false);
    WriteBytes(text.data(), text.size());
}

void CArchive::WriteWideString(std::u16string_view text) {
    WriteStringLength(text.size(), true);
    const std::string bytes = Utf16LeBytes(text);
    WriteBytes(bytes.data(), bytes.size());
}

std::uint8_t CArchive::ReadByte() {
    return *Take(1);
}
std::uint16_t CArchive::ReadU16() {
    return GetU16(Take(2));
}
std::uint32_t CArchive::ReadU32() {
    return GetU32(Take(4));
}
std::uint64_t CArchive::ReadU64() {
    return GetU64(Take(8));
}

float CArchive::ReadFloat() {
    const std::uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double CArchive::ReadDouble() {
    return GetF64(Take(8));
}

void CArchive::ReadBytes(void* data, std::size_t size) {
    const auto* p = Take(size);
    // memcpy must not get a null pointer even for zero bytes, so an empty read skips it.
    if (size) std::memcpy(data, p, size);
}

std::uint64_t CArchive::ReadCount(std::size_t minElementBytes) {
    std::uint64_t count = ReadU16();
    if (count == 0xFFFF) {
        count = ReadU32();
        if (count == 0xFFFFFFFFu) count = ReadU64();
    }
    // Dividing avoids the overflow a multiplication could have. With 10 bytes left and 4 per
    // element, 10 / 4 = 2, so a count of 3 is refused. Passing 0 turns the check off.
    if (minElementBytes > 0 && count > Remaining() / minElementBytes)
        throw CArchiveException("archive count larger than the data left");
    return count;
}

std::uint64_t CArchive::ReadStringLength(bool& wide) {
    wide = false;
    std::uint8_t b = ReadByte();
    if (b < 0xFF) return b;
    std::uint16_t w = ReadU16();
    // The marker is followed by a complete length prefix of its own, so decoding restarts with a
    // new byte. A second 0xFFFE is then an ordinary value and is returned as the length.
    if (w == 0xFFFE) {
        wide = true;
        b = ReadByte();
        if (b < 0xFF) return b;
        w = ReadU16();
    }
    if (w < 0xFFFF) return w;
    const std::uint32_t d = ReadU32();
    if (d < 0xFFFFFFFFu) return d;
    return ReadU64();
}

std::string CArchive::ReadString() {
    bool wide;
    const std::uint64_t length = ReadStringLength(wide);
    const std::uint64_t bytes = wide ? length * 2 : length;
    // The halved comparison comes first because length * 2 can wrap: a wide length of 2^63 would
    // give 0 bytes and pass the second test alone.
    if ((wide && length > Remaining() / 2) || bytes > Remaining())
        throw CArchiveException("archive string longer than the data left");
    const auto* p = Take(static_cast<std::size_t>(bytes));
    if (wide) return Utf8FromUtf16(Utf16FromLeBytes(p, static_cast<std::size_t>(bytes)));
    std::string text(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bytes));
    return IsValidUtf8(text) ? text : Utf8FromWindows1252(text);
}

std::u16string CArchive::ReadWideString() {
    bool wide;
    const std::uint64_t length = ReadStringLength(wide);
    if ((wide && length > Remaining() / 2) || (!wide && length > Remaining()))
        throw CArchiveException("archive string longer than the data left");
    // Doubling is harmless here, as the check above has already limited length to half the bytes
    // left.
    const std::size_t bytes = static_cast<std::size_t>(wide ? length * 2 : length);
    const auto* p = Take(bytes);
    if (wide) return Utf16FromLeBytes(p, bytes);
    // Narrow bytes are decoded as UTF-8 directly, without the Windows-1252 fallback that
    // ReadString applies.
    return Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(p), bytes));
}

}  // namespace missivant
