/*
 * Converts text between UTF-8, Windows-1252 and UTF-16 and moves it in and out of fixed-width,
 * NUL-terminated record fields. DecodeUtf8 and AppendUtf8 do the work one code point at a time,
 * and the other conversions loop over them. Input that is not UTF-8 is not an error: the loops
 * take the offending byte as Windows-1252 and go on with the next one. The functions share no
 * state but a constant table.
 */
#include "platform/TextCodec.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace missivant {
namespace {

// Code points of Windows-1252 bytes 0x80-0x9F (0 = undefined, read as the C1 control).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// The caller must make sure that `pos` is inside the text, since the first byte is read unchecked.
// On failure `pos` stays where it was, so callers can handle that one byte themselves, but `cp`
// may already have been overwritten.
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + len > s.size()) return false;
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC,
        // the euro sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte sequence
    // must reach. Surrogates and values past U+10FFFF are not valid in UTF-8 either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos += len;
    return true;
}

// The value is not checked: a surrogate would come out as three bytes that DecodeUtf8 refuses, so
// callers must replace unpaired ones first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t cp;
    while (pos < text.size())
        if (!DecodeUtf8(text, pos, cp)) return false;
    return true;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Step back over the continuation bytes of the character that the cut would
    // split (three at most). Stray bytes that are no UTF-8 form no character: a run
    // of them is cut at the width, not stepped through to the start of the text.
    auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // `end` indexes the first byte left out. Cutting 61 C3 A9 to two bytes finds A9 there, steps
    // back to C3, which starts a character, and returns just 61.
    std::size_t end = maxBytes;
    while (end > 0 && maxBytes - end < 3 && continues(end)) --end;
    return continues(end) ? text.substr(0, maxBytes) : text.substr(0, end);
}

void WriteNarrowField(std::uint8_t* field, std::size_t width, std::string_view text) {
    if (width == 0) return;
    const auto nul = text.find('\0');
    // A reader stops at the first NUL, so text behind an embedded one is dropped before the cut.
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    // One byte is kept back for the NUL, so the index cut.size() below is at most width - 1.
    const std::string_view cut = CutUtf8(text, width - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = 0;
}

void AssignNarrowField(std::string& out, const std::uint8_t* field, std::size_t width) {
    // Folder scans read every text field of every record: the end of the text and
    // whether it is plain ASCII (the usual case, which needs no UTF-8 check) are
    // found in one pass over the field.
    if (width == 0 || field[0] == 0) {  // an empty field, the most common kind
        out.clear();
        return;
    }
    std::size_t len = 0;
    unsigned high = 0;  // non-zero once a byte of 0x80 or above is met
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Only whole 16-byte blocks that lie inside the field are loaded, so nothing past `width` is
    // read. With a width of 40, two blocks go through here and the last eight bytes through the
    // loop below.
    for (; len + 16 <= width; len += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + len));
        // Each mask has one bit per byte, the lowest for the first byte: `nuls` marks zero bytes,
        // `tops` marks bytes of 0x80 or above.
        const auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        const auto tops = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (nuls != 0) {
            const auto at = static_cast<unsigned>(std::countr_zero(nuls));
            // Whatever follows the NUL may be left over from an earlier, longer text and must not
            // affect the encoding check. With a NUL at byte 5 the mask is 31, which keeps bytes 0
            // to 4.
            high |= tops & ((1u << at) - 1);  // only the bytes before the NUL
            len += at;
            width = len;  // the text ends here
            break;
        }
        high |= tops;
    }
#endif
    // Handles the tail shorter than a block, or the whole field without SSE2. After a NUL was
    // found above, len equals width and the loop does not run.
    for (; len < width && field[len] != 0; ++len) high |= field[len] & 0x80u;
    const std::string_view raw(reinterpret_cast<const char*>(field), len);
    if (high == 0 || IsValidUtf8(raw))
        out.assign(raw);  // into the buffer `out` already has when it is large enough
    else
        out = Utf8FromWindows1252(raw);
}

std::string ReadNarrowField(const std::uint8_t* field, std::size_t width) {
    std::string text;
    AssignNarrowField(text, field, width);
    return text;
}

std::string Utf8FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        // The undefined bytes keep their own value, so 0x81 becomes U+0081, while 0x80 becomes
        // U+20AC.
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) cp = kCp1252High[b - 0x80];
        AppendUtf8(out, cp);
    }
    return out;
}

int Windows1252ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // The zero entries cannot match here, because code points below 0x80 have already returned.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp) return 0x80 + i;
    // Mirrors the decoder for undefined bytes, so that they survive a round trip: U+0081 gives
    // 0x81, but U+0080 gives -1 because byte 0x80 means the euro sign.
    if (cp >= 0x80 && cp <= 0x9F && kCp1252High[cp - 0x80] == 0) return static_cast<int>(cp);
    return -1;
}

std::string Windows1252FromUtf8(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        if (!DecodeUtf8(text, pos, cp)) {
            // Not UTF-8: the byte is taken to be Windows-1252 already.
            out += text[pos++];
            continue;
        }
        const int b = Windows1252ByteOf(cp);
        out += b >= 0 ? static_cast<char>(b) : replacement;
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    AssignUtf16FromUtf8(out, text);
    return out;
}

void AssignUtf16FromUtf8(std::u16string& out, std::string_view text) {
    out.clear();
    // UTF-16 never needs more units than the input has bytes: four bytes make at most two units
    // when valid and one unit each when not.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        if (!DecodeUtf8(text, pos, cp)) {
            const auto b = static_cast<unsigned char>(text[pos++]);
            cp = (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80]) ? kCp1252High[b - 0x80] : b;
        }
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls to the branch below and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half has been used up; without this step it would be read again as an
            // unpaired surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view text) {
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Writing the bytes one by one gives little-endian output whatever the byte order of the
        // machine.
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

std::u16string Utf16FromLeBytes(const void* data, std::size_t bytes) {
    // Reading through a byte pointer means that `data` needs no alignment.
    const auto* p = static_cast<const unsigned char*>(data);
    std::u16string out(bytes / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return out;
}

}  // namespace missivant
